// Writes the empty user data file STANDARD.BPT that a new installation starts
// with, so that the first start finds the user named by the default USERNAME.
#include <cstdio>
#include <string>

#include "config/user_data.h"
#include "platform/host_file_system.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkuserdata TARGET.BPT\n");
        return 2;
    }
    zz::UserDataStore store;
    zz::HostFileSystem files;
    if (!store.saveUserData(files, std::string(argv[1]))) {
        std::fprintf(stderr, "mkuserdata: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
