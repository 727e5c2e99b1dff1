#include "platform/shell.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace zz {

int runShell(const std::string& command) {
    // Without a terminal an interactive shell would read nothing and hang.
    if (command.empty() && !isatty(STDIN_FILENO)) return 2;
    const char* shellEnv = std::getenv("SHELL");
    std::string shell = shellEnv && shellEnv[0] == '/' ? shellEnv : "/bin/sh";
    pid_t pid = fork();
    if (pid < 0) return errno == ENOMEM || errno == EAGAIN ? 1 : 2;
    if (pid == 0) {
        if (command.empty()) execl(shell.c_str(), shell.c_str(), static_cast<char*>(nullptr));
        else execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return 2;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return 2;
    return 0;
}

}  // namespace zz
