#include "program_run.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace zz::e2e {

namespace fs = std::filesystem;

RunDirectory::RunDirectory(const std::vector<std::string>& leftOut) {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("zz-e2e-" + std::to_string(rd()));
    fs::create_directories(dir_);
    for (const auto& entry : fs::directory_iterator(ZZ_RUN_DIR)) {
        std::string name = entry.path().filename().string();
        if (name == "ZOZIZOZU.INI") continue;
        bool skip = false;
        for (const std::string& l : leftOut) skip = skip || l == name;
        if (!skip) fs::copy(entry.path(), dir_ / name, fs::copy_options::recursive);
    }
}

RunDirectory::~RunDirectory() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void RunDirectory::write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
}

std::string RunDirectory::read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

static std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

RunResult RunDirectory::run(const std::string& script, const std::vector<std::string>& args) const {
    write("test.script", script);
    std::string cmd = "cd " + quote(dir_.string()) + " && timeout -k 5 60 " + quote(ZZ_EXECUTABLE) +
                      " --headless --script=test.script";
    for (const std::string& a : args) cmd += " " + quote(a);
    cmd += " 2>" + quote((dir_ / "stderr.txt").string());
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
