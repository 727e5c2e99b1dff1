#include "platform/host_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace zz {

namespace {

bool statOf(const std::string& hostPath, struct stat& st) { return ::stat(hostPath.c_str(), &st) == 0; }

// One file object per thread, kept: it holds its path, and a batch of
// thousands of files then allocates nothing for it after the first.
DosFile& threadFile() {
    thread_local DosFile file;
    return file;
}

}  // namespace

int HostFileSystem::readFile(const std::string& hostPath, std::string& bytes, std::size_t limit) const {
    bytes.clear();
    DosFile& file = threadFile();
    // Opening refuses directories, pipes and devices before they are opened.
    int r = file.openHost(hostPath, DosOpenMode::Read);
    if (r != DosOk) return r;
    char chunk[16384];
    while (bytes.size() < limit) {
        long got = file.read(chunk, std::min(sizeof chunk, limit - bytes.size()));
        if (got < 0) {
            bytes.clear();
            file.close();
            return DosReadFault;
        }
        if (got == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    file.close();
    return DosOk;
}

int HostFileSystem::writeFile(const std::string& hostPath, std::string_view bytes) {
    DosFile& file = threadFile();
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

int HostFileSystem::listDirectory(const std::string& hostPath, std::vector<DirectoryEntry>& entries) const {
    entries.clear();
    DIR* dir = ::opendir(hostPath.c_str());
    if (!dir) return errno == EACCES ? DosAccessDenied : DosPathNotFound;
    const int fd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        DirectoryEntry entry{std::string(name), DirectoryEntry::Kind::Other};
        struct stat st;
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(st.st_mode)) entry.kind = DirectoryEntry::Kind::Directory;
            // A link counts as what it points to, unless that is a directory.
            if (S_ISLNK(st.st_mode) && ::fstatat(fd, e->d_name, &st, 0) != 0) st.st_mode = 0;
            if (S_ISREG(st.st_mode)) entry.kind = DirectoryEntry::Kind::File;
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return DosOk;
}

namespace {

int hostError(int error, int missing = DosFileNotFound) {
    switch (error) {
    case ENOENT: return missing;
    case ENOTDIR: return DosPathNotFound;
    case EEXIST: return DosFileExists;
    default: return DosAccessDenied;
    }
}

}  // namespace

int HostFileSystem::renameFile(const std::string& from, const std::string& to, bool replace) {
    struct stat st;
    if (!statOf(from, st)) return hostError(errno);
    if (!S_ISREG(st.st_mode)) return DosAccessDenied;
    if (replace) {
        if (statOf(to, st) && !S_ISREG(st.st_mode)) return DosAccessDenied;
        return std::rename(from.c_str(), to.c_str()) == 0 ? DosOk : hostError(errno);
    }
    // The check and the rename in one step, so that a file appearing in
    // between is never replaced.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return DosOk;
    if (errno != EINVAL && errno != ENOSYS) return hostError(errno);
    // File systems without that rename: a hard link refuses an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) return hostError(errno);
    ::unlink(from.c_str());
    return DosOk;
}

int HostFileSystem::removeFile(const std::string& hostPath) {
    struct stat st;
    if (::lstat(hostPath.c_str(), &st) != 0) return hostError(errno);
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return DosAccessDenied;
    return ::unlink(hostPath.c_str()) == 0 ? DosOk : hostError(errno);
}

int HostFileSystem::removeDirectory(const std::string& hostPath) {
    return ::rmdir(hostPath.c_str()) == 0 ? DosOk : hostError(errno, DosPathNotFound);
}

bool HostFileSystem::modificationTime(const std::string& hostPath, int64_t& seconds) const {
    struct stat st;
    if (!statOf(hostPath, st) || !S_ISREG(st.st_mode)) return false;
    seconds = static_cast<int64_t>(st.st_mtime);
    return true;
}

int HostFileSystem::setModificationTime(const std::string& hostPath, int64_t seconds) {
    struct stat st;
    if (!statOf(hostPath, st)) return errno == ENOTDIR ? DosPathNotFound : errno == ENOENT ? DosFileNotFound : DosAccessDenied;
    if (!S_ISREG(st.st_mode)) return DosAccessDenied;
    // The access time stays as it is.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
    return ::utimensat(AT_FDCWD, hostPath.c_str(), times, 0) == 0 ? DosOk : DosAccessDenied;
}

bool HostFileSystem::sameFile(const std::string& first, const std::string& second) const {
    struct stat a, b;
    return statOf(first, a) && statOf(second, b) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace zz
