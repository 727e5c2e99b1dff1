#include "program_run.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

namespace zz::e2e {

namespace fs = std::filesystem;

RunDirectory::RunDirectory(const std::vector<std::string>& leftOut) : TempDirectory("zz-e2e") {
    for (const auto& entry : fs::directory_iterator(ZZ_RUN_DIR)) {
        std::string name = entry.path().filename().string();
        if (name == "ZOZIZOZU.INI") continue;
        bool skip = false;
        for (const std::string& l : leftOut) skip = skip || l == name;
        if (!skip) fs::copy(entry.path(), path() / name, fs::copy_options::recursive);
    }
}

static std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

RunResult RunDirectory::run(const std::string& script, const std::vector<std::string>& args) const {
    write("test.script", script);
    std::string cmd = "cd " + quote(path().string()) + " && timeout -k 5 60 " + quote(ZZ_EXECUTABLE) +
                      " --headless --script=test.script";
    for (const std::string& a : args) cmd += " " + quote(a);
    cmd += " 2>" + quote(file("stderr.txt").string());
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = read("stderr.txt");
    return r;
}

}  // namespace zz::e2e
