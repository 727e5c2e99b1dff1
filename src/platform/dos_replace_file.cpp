#include "platform/dos_replace_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace zz {

int DosReplaceFile::begin(const DosFileSystem& fs, std::string_view dosPath, const ReplaceRules& rules) {
    abandon();
    std::string host;
    int r = fs.resolve(dosPath, true, host);
    if (r != DosOk) return r;
    return beginHost(host, rules);
}

int DosReplaceFile::beginHost(const std::string& hostPath, const ReplaceRules& rules) {
    abandon();
    struct stat st;
    if (::stat(hostPath.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return DosAccessDenied;
        if (rules.readOnlyRefuses && !(st.st_mode & S_IWUSR)) return DosAccessDenied;
    }
    size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos) return DosPathNotFound;
    if (rules.lockDirectory && !lock(slash == 0 ? std::string("/") : hostPath.substr(0, slash))) return DosAccessDenied;
    // A leading point keeps the temporary file out of directory listings.
    const std::string stem = hostPath.substr(0, slash + 1) + ".~" + hostPath.substr(slash + 1) + "." +
                             std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        int r = file_.openHost(stem + std::to_string(attempt), DosOpenMode::CreateNew);
        if (r == DosFileExists) continue;
        if (r != DosOk) {
            unlock();
            return r;
        }
        if (rules.permissions == ReplacedPermissions::OwnerOnly &&
            ::chmod(file_.hostPath().c_str(), S_IRUSR | S_IWUSR) != 0) {
            file_.discard();
            unlock();
            return DosAccessDenied;
        }
        target_ = hostPath;
        rules_ = rules;
        failed_ = false;
        return DosOk;
    }
    unlock();
    return DosAccessDenied;
}

bool DosReplaceFile::lock(const std::string& directory) {
    lockFd_ = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lockFd_ < 0) return errno == EACCES;  // a directory we may not read: nothing to share it with
    // Writers hold the lock for one file write; 3 s means one is stuck.
    for (int tries = 0; tries < 300; ++tries) {
        if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        const timespec pause{0, 10'000'000};
        ::nanosleep(&pause, nullptr);
    }
    unlock();
    return false;
}

void DosReplaceFile::unlock() {
    if (lockFd_ >= 0) ::close(lockFd_);  // closing releases the lock
    lockFd_ = -1;
}

bool DosReplaceFile::write(const void* data, size_t count) {
    if (!file_.isOpen() || failed_) return false;
    if (!file_.write(data, count)) failed_ = true;
    return !failed_;
}

bool DosReplaceFile::commit() {
    if (!file_.isOpen()) return false;
    std::string temporary = file_.hostPath();
    bool ok = !failed_ && file_.flush();
    struct stat st;
    const bool keepOld = rules_.permissions == ReplacedPermissions::KeepOld;
    if (ok && keepOld && ::stat(target_.c_str(), &st) == 0) ok = ::chmod(temporary.c_str(), st.st_mode & 07777) == 0;
    ok = file_.close() && ok;
    if (ok) ok = std::rename(temporary.c_str(), target_.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    target_.clear();
    unlock();
    return ok;
}

void DosReplaceFile::abandon() {
    if (file_.isOpen()) file_.discard();
    unlock();
    target_.clear();
    failed_ = false;
}

}  // namespace zz
