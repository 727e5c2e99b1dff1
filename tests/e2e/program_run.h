#pragma once
// Runs the real executable headless in a temporary home directory that holds
// a copy of the generated fixed files.
#include <filesystem>
#include <string>
#include <vector>

#include "temp_directory.h"

namespace zz::e2e {

struct RunResult {
    int exitCode = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

class RunDirectory : public testing::TempDirectory {
public:
    // Copies every fixed file of the build's run directory except `left out` ones.
    explicit RunDirectory(const std::vector<std::string>& leftOut = {});
    // Runs the program with the given script and arguments from this directory.
    RunResult run(const std::string& script, const std::vector<std::string>& args = {}) const;
};

}  // namespace zz::e2e
