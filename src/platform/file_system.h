#pragma once
// The program's whole-file access to the host, behind one interface: the
// program works on the real file system, tests and fuzz targets on one held
// in memory. Paths are host paths; results are DOS error codes (DosError).
// Both may be used from several threads at once.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_replace_file.h"

namespace zz {

// One name in a directory and what it is. Kind File is a regular file, also
// behind a symbolic link; Directory is a real directory, never a link to one,
// so that walking down a tree cannot run in a circle; Other is anything else
// (devices, pipes, links to directories, dangling links).
struct DirectoryEntry {
    enum class Kind { File, Directory, Other };
    std::string name;
    Kind kind = Kind::Other;
    bool operator==(const DirectoryEntry&) const = default;
};

class FileSystem {
public:
    static constexpr std::size_t NoLimit = std::numeric_limits<std::size_t>::max();

    virtual ~FileSystem() = default;

    // Reads a regular file, at most `limit` bytes of it, into `bytes`.
    // 0; 2 or 3 when it is missing; 5 when it is no regular file (a directory,
    // or a pipe or device that could block the program) or cannot be opened;
    // 30 on a read error. `bytes` is empty unless the result is 0. A failed
    // allocation passes on as std::bad_alloc, for the caller to report.
    virtual int readFile(const std::string& hostPath, std::string& bytes,
                         std::size_t limit = NoLimit) const = 0;
    // Creates or truncates the file and writes `bytes`. 0, 2 or 3 (directory
    // missing), 5 (a directory, or a read-only file), 29 (a write failed).
    virtual int writeFile(const std::string& hostPath, std::string_view bytes) = 0;
    // Replaces the file whole: a temporary file beside it takes its place only
    // when every byte is written (DosReplaceFile). 0, or the reason as above;
    // on failure the old file is unchanged and no temporary file stays.
    virtual int replaceFile(const std::string& hostPath, std::string_view bytes,
                            const ReplaceRules& rules = {}) = 0;

    virtual bool exists(const std::string& hostPath) const = 0;
    virtual bool isFile(const std::string& hostPath) const = 0;  // a regular file
    virtual bool isDirectory(const std::string& hostPath) const = 0;
    // Creates the directory and any missing parents; true when it exists afterwards.
    virtual bool makeDirectories(const std::string& hostPath) = 0;
    // The names in a directory (without "." and ".."), sorted by their bytes.
    // 0; 3 when it is missing or no directory; 5 when it cannot be read.
    virtual int listDirectory(const std::string& hostPath, std::vector<DirectoryEntry>& entries) const = 0;

    // Renames a regular file within its file system. Without `replace` a
    // target that exists refuses the rename (80), checked and renamed in one
    // step; with it the target is replaced in one step. 0, 2 or 3 (source or
    // directory missing), 5 (no regular file, or not allowed), 80.
    virtual int renameFile(const std::string& from, const std::string& to, bool replace) = 0;
    // Removes a regular file: 0, 2 or 3 when missing, 5 when it is no regular
    // file or cannot be removed.
    virtual int removeFile(const std::string& hostPath) = 0;
    // Removes an empty directory: 0, 3 when missing, 5 when not empty or not allowed.
    virtual int removeDirectory(const std::string& hostPath) = 0;
    // The time a regular file was last written, in seconds since 1970 (UTC).
    virtual bool modificationTime(const std::string& hostPath, int64_t& seconds) const = 0;
    // Gives a regular file that time of last writing, as a copy keeps its
    // original's date: 0; 2 or 3 when it is missing; 5 when it is no regular
    // file or the time cannot be set.
    virtual int setModificationTime(const std::string& hostPath, int64_t seconds) = 0;
    // True when both paths name one existing file or directory, however they
    // are spelt ("a/./b", "a//b", "x/../a/b", and on the host links too).
    virtual bool sameFile(const std::string& first, const std::string& second) const = 0;
};

}  // namespace zz
