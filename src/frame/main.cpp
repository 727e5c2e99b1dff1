// Program entry.
#include <string>
#include <vector>

#include "frame/program.h"
#include "frame/start_options.h"

// Parses the arguments after the program's own name; what run returns becomes the exit status.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    zz::Program program(zz::parseCommandLine(args));
    return program.run();
}
