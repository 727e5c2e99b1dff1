#pragma once
// DOS files and directories on top of the host file system.
//
// DOS paths (drive letter, "\" or "/" separators, case-insensitive names in
// code page 437) are mapped onto host paths through a drive table; by default
// drive C: is the host root "/". Results are DOS error codes: 0 for success,
// a positive DOS error (DosError), or a negative critical error (unmapped
// drive, drive not ready) that the caller reports itself; nothing ever asks
// the user.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zz {

enum DosError : int {
    DosOk = 0,
    DosFileNotFound = 2,
    DosPathNotFound = 3,
    DosTooManyOpenFiles = 4,
    DosAccessDenied = 5,
    DosInvalidHandle = 6,
    DosInvalidDrive = 15,
    DosRemoveCurrentDirectory = 16,
    DosNotSameDevice = 17,
    DosNoMoreFiles = 18,
    DosWriteFault = 29,
    DosReadFault = 30,
    DosFileExists = 80,
    // Critical errors: never shown as a prompt, always answered as a result.
    DosCriticalUnknownUnit = -1,  // drive letter not in the drive table
    DosCriticalNotReady = -2,     // the drive's host root is missing or unreadable
};

inline bool isCriticalError(int result) { return result < 0; }

// Attribute bits of directory entries.
enum DosAttribute : uint8_t {
    DosAttrReadOnly = 0x01,
    DosAttrHidden = 0x02,
    DosAttrSystem = 0x04,
    DosAttrVolume = 0x08,
    DosAttrDirectory = 0x10,
    DosAttrArchive = 0x20,
};

// DOS packed date and time: date = (year - 1980) << 9 | month << 5 | day,
// time = hour << 11 | minute << 5 | second / 2.
struct DosDateTime {
    uint16_t date = (0 << 9) | (1 << 5) | 1;  // 1 Jan 1980
    uint16_t time = 0;
};

uint16_t packDosDate(int year, int month, int day);
uint16_t packDosTime(int hour, int minute, int second);
// The current local date and time, packed.
DosDateTime dosNow();

// One result of a directory search.
struct DosDirEntry {
    std::string name;  // code page 437, upper case, as DOS shows it
    uint8_t attributes = 0;
    uint32_t size = 0;
    DosDateTime stamp;
};

class DosFileSystem;

// A directory search in progress (find first / find next).
class DosFind {
public:
    // Starts a search for `pattern` (a path whose last component may hold "*"
    // and "?"). Entries with the hidden, system or directory attribute are
    // found only when `attributes` holds that bit; a mask of exactly the
    // volume bit finds nothing (there are no volume labels). Answers 0 with
    // the first entry, 3 when the directory does not exist, 18 (with
    // wildcards) or 2 (without) when nothing matches, or a critical error.
    int first(const DosFileSystem& fs, std::string_view pattern, uint8_t attributes, DosDirEntry& entry);
    // Answers 0 with the next entry, or 18 when there are no more.
    int next(DosDirEntry& entry);

private:
    std::vector<DosDirEntry> found_;
    size_t position_ = 0;
};

// DOS 8.3 wildcard matching, case-insensitive: name and pattern are split at
// their last "."; "?" matches any character or the end, "*" matches the rest
// of its part. Longer host names are matched by the same rule.
bool dosNameMatches(std::string_view pattern, std::string_view name);

class DosFileSystem {
public:
    DosFileSystem();

    // The drive table. Mapping a letter resets that drive's current
    // directory to its root. Letters are A-Z in either case.
    bool setDrive(char letter, std::string hostRoot);
    void removeDrive(char letter);
    bool isDriveMapped(char letter) const;
    // The mapped letters in order, upper case ("C", "CD", ...).
    std::string mappedDrives() const;
    std::optional<std::string> driveRoot(char letter) const;

    // Current drive (upper-case letter) and its current directory.
    char currentDrive() const { return current_; }
    // "C:\DIR\SUB\" for the current drive, or for `letter`; always with the
    // trailing backslash.
    std::string currentDirectory() const;
    std::string currentDirectory(char letter) const;
    // Changes the current directory of the drive named in `dosPath` (or of
    // the current drive); the current drive stays. 0, 3 or a critical error.
    int changeDirectory(std::string_view dosPath);
    // 0, or 15 when the letter is not mapped.
    int changeDrive(char letter);
    // Makes the drive and directory holding `hostDirectory` current (the
    // program starts in the host's working directory). 0, or 3 when no drive
    // maps that directory.
    int adoptHostDirectory(const std::string& hostDirectory);

    // The host path of a DOS path: relative paths start from the drive's
    // current directory, "." and ".." are followed (never above the drive
    // root), and each existing component is found without regard to case.
    // With `forCreate` the last component may be missing and is then taken as
    // typed. Nothing when the path cannot be resolved.
    std::optional<std::string> hostPath(std::string_view dosPath, bool forCreate = false) const;
    // The same with the reason: 0, 2 (last component missing), 3 (a directory
    // on the way missing or not a directory, or an invalid name), or a critical
    // error.
    int resolve(std::string_view dosPath, bool forCreate, std::string& hostPathOut) const;

    // The DOS form of a host path under one of the drives (the drive with the
    // longest matching root), upper-cased as DOS shows it: /work/run gives
    // C:\WORK\RUN\ (trailing backslash for directories). Empty when no drive
    // maps the path.
    std::string dosPathOf(const std::string& hostPath) const;
    // The host's working directory (the program's start-up directory).
    static std::string hostWorkingDirectory();

    // Directory operations. Each answers 0 or a DOS error / critical error.
    int remove(std::string_view dosPath) const;  // files only; read-only gives 5
    int rename(std::string_view from, std::string_view to) const;  // target must not exist
    int makeDirectory(std::string_view dosPath) const;
    int removeDirectory(std::string_view dosPath) const;  // must be empty, not current
    int getAttributes(std::string_view dosPath, uint8_t& attributes) const;
    // Only the read-only bit changes anything on the host; the directory and
    // volume bits cannot be set (5).
    int setAttributes(std::string_view dosPath, uint8_t attributes) const;
    int getDateTime(std::string_view dosPath, DosDateTime& stamp) const;
    int setDateTime(std::string_view dosPath, DosDateTime stamp) const;

    bool fileExists(std::string_view dosPath) const;       // an existing file (not a directory)
    bool directoryExists(std::string_view dosPath) const;  // an existing directory
    // True when both paths name the same existing file.
    bool sameFile(std::string_view a, std::string_view b) const;

private:
    friend class DosFind;
    struct Drive {
        std::optional<std::string> root;  // host path without trailing "/" ("" for "/")
        std::vector<std::string> cwd;     // host names of the current directory's components
    };
    // Splits off the drive; answers the upper-case letter or 0 when invalid.
    char driveOf(std::string_view& path) const;
    int resolveComponents(std::string_view dosPath, bool forCreate, char& drive,
                          std::vector<std::string>& components, bool& lastMissing) const;
    std::string joinHost(char drive, const std::vector<std::string>& components) const;

    std::array<Drive, 26> drives_;
    char current_ = 'C';
};

// Create: create or truncate, read-write. CreateNew: create, read-write,
// failing with DosFileExists when the name is taken.
enum class DosOpenMode { Read, Write, ReadWrite, Create, CreateNew };

enum class DosSeek { Begin, Current, End };

// An open file; closed by the destructor. Move-only.
class DosFile {
public:
    DosFile() = default;
    ~DosFile();
    DosFile(DosFile&& other) noexcept;
    DosFile& operator=(DosFile&& other) noexcept;
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;

    // 0, or 2/3 (missing), 5 (a directory or anything but a plain file, or a
    // read-only file opened for writing), 4 (too many open files), or a
    // critical error.
    int open(const DosFileSystem& fs, std::string_view dosPath, DosOpenMode mode);
    // The same on a host path (files of the home directory).
    int openHost(const std::string& hostPath, DosOpenMode mode);

    bool isOpen() const { return fd_ >= 0; }
    // Bytes read (0 at the end), or -1 on a read error or when not open.
    long read(void* buffer, size_t count);
    // True only when all bytes were written.
    bool write(const void* data, size_t count);
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
    // The new position, or -1 (a position before the start is an error).
    long seek(long offset, DosSeek from = DosSeek::Begin);
    long tell() const;
    long size() const;
    bool truncate(long length);
    // Writes the file's data through to the disk.
    bool flush();
    // The file's date and time; a set date is kept when the file is closed.
    bool getDateTime(DosDateTime& stamp) const;
    bool setDateTime(DosDateTime stamp);
    // False when closing fails (or the date could not be set).
    bool close();
    // Closes the file (if still open) and removes the file last opened: the
    // partial result of a failed write.
    bool discard();
    const std::string& hostPath() const { return hostPath_; }

private:
    int fd_ = -1;
    std::string hostPath_;
    std::optional<DosDateTime> pendingStamp_;
};

}  // namespace zz
