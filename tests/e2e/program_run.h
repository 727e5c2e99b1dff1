#pragma once
// Runs the real executable headless in a temporary home directory that holds
// a copy of the generated fixed files.
#include <filesystem>
#include <string>
#include <vector>

namespace zz::e2e {

struct RunResult {
    int exitCode = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

class RunDirectory {
public:
    // Copies every fixed file of the build's run directory except `left out` ones.
    explicit RunDirectory(const std::vector<std::string>& leftOut = {});
    ~RunDirectory();
    const std::filesystem::path& path() const { return dir_; }
    std::filesystem::path file(const std::string& name) const { return dir_ / name; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    // Runs the program with the given script and arguments from this directory.
    RunResult run(const std::string& script, const std::vector<std::string>& args = {}) const;

private:
    std::filesystem::path dir_;
};

}  // namespace zz::e2e
