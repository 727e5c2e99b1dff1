#pragma once
// Writing a whole file safely: the new contents go to a temporary file in the
// same directory, which takes the file's place only when every write
// succeeded. A failed write leaves the old file as it was.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/dos_files.h"

namespace zz {

// The permissions the new contents get.
enum class ReplacedPermissions {
    KeepOld,    // those of the file replaced (a new file's when there was none)
    AsNewFile,  // those of any newly created file
    OwnerOnly,  // read and write for the owner alone, set before anything is written
};

struct ReplaceRules {
    ReplacedPermissions permissions = ReplacedPermissions::KeepOld;
    // A file without write permission is read-only as on DOS and refused (5).
    // Without this only the directory decides, as for any renamed file.
    bool readOnlyRefuses = true;
    // Another program replacing a file in the same directory waits while
    // this one writes (flock on the directory); a lock held longer than a
    // few seconds refuses the replacement (5).
    bool lockDirectory = false;
};

class DosReplaceFile {
public:
    DosReplaceFile() = default;
    ~DosReplaceFile() { abandon(); }
    DosReplaceFile(const DosReplaceFile&) = delete;
    DosReplaceFile& operator=(const DosReplaceFile&) = delete;

    // Starts writing the file. 0, or why it cannot be written: 2 or 3
    // (directory missing), 5 (a directory, or a read-only file of that name
    // when the rules refuse it), or a critical error.
    int begin(const DosFileSystem& fs, std::string_view dosPath, const ReplaceRules& rules = {});
    int beginHost(const std::string& hostPath, const ReplaceRules& rules = {});

    // Writes that fail are remembered and make commit() fail.
    bool write(const void* data, size_t count);
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
    // The temporary file itself, for seeking and reading back. A caller that
    // writes through it checks the results and calls markFailed() on failure.
    DosFile& file() { return file_; }
    void markFailed() { failed_ = true; }
    bool failed() const { return failed_; }

    // Puts the new contents in place (permissions as the rules say). False
    // when a write failed or the replacement did: then the old file is
    // unchanged and the temporary file removed.
    bool commit();
    // Drops the new contents.
    void abandon();

    const std::string& targetHostPath() const { return target_; }

private:
    bool lock(const std::string& directory);
    void unlock();

    DosFile file_;
    int lockFd_ = -1;
    std::string target_;
    ReplaceRules rules_;
    bool failed_ = false;
};

}  // namespace zz
