#include "platform/host_file_system.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace zz {

namespace {

bool statOf(const std::string& hostPath, struct stat& st) { return ::stat(hostPath.c_str(), &st) == 0; }

}  // namespace

int HostFileSystem::readFile(const std::string& hostPath, std::string& bytes, std::size_t limit) const {
    bytes.clear();
    DosFile file;
    // Opening refuses directories, pipes and devices before they are opened.
    int r = file.openHost(hostPath, DosOpenMode::Read);
    if (r != DosOk) return r;
    char chunk[16384];
    while (bytes.size() < limit) {
        long got = file.read(chunk, std::min(sizeof chunk, limit - bytes.size()));
        if (got < 0) {
            bytes.clear();
            return DosReadFault;
        }
        if (got == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return DosOk;
}

int HostFileSystem::writeFile(const std::string& hostPath, std::string_view bytes) {
    DosFile file;
    int r = file.openHost(hostPath, DosOpenMode::Create);
    if (r != DosOk) return r;
    bool written = file.write(bytes);
    written = file.close() && written;
    return written ? DosOk : DosWriteFault;
}

int HostFileSystem::replaceFile(const std::string& hostPath, std::string_view bytes, const ReplaceRules& rules) {
    DosReplaceFile replace;
    int r = replace.beginHost(hostPath, rules);
    if (r != DosOk) return r;
    replace.write(bytes);
    return replace.commit() ? DosOk : DosWriteFault;
}

bool HostFileSystem::exists(const std::string& hostPath) const {
    struct stat st;
    return statOf(hostPath, st);
}

bool HostFileSystem::isFile(const std::string& hostPath) const {
    struct stat st;
    return statOf(hostPath, st) && S_ISREG(st.st_mode);
}

bool HostFileSystem::isDirectory(const std::string& hostPath) const {
    struct stat st;
    return statOf(hostPath, st) && S_ISDIR(st.st_mode);
}

bool HostFileSystem::makeDirectories(const std::string& hostPath) {
    std::error_code error;
    std::filesystem::create_directories(hostPath, error);
    return isDirectory(hostPath);
}

}  // namespace zz
