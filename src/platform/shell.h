#pragma once
// The DOS shell of the PC: the user's shell, or one command, on the terminal
// the program was started from.
#include <string>

namespace zz {

// Runs `command` with /bin/sh -c, or the user's shell ($SHELL when it is an
// absolute path, else /bin/sh) when the command is empty, and waits for it.
// 0 done, 1 not enough memory to start it, 2 no terminal or not started.
int runShell(const std::string& command);

}  // namespace zz
