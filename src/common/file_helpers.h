#pragma once
// Directory and file helpers on top of the DOS file layer: the path check,
// the directory browser's lists, the line reader and the file copy.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos_files.h"

namespace zz {

class MessageSink;

// The drive B: is never a second floppy drive here.
constexpr char kMissingFloppyDrive = 'B';
// The directory browser holds at most this many entries.
constexpr size_t kMaxFileListEntries = 230;
// The line reader reads at most this many characters of a line.
constexpr int kMaxLineLength = 256;

// Message shown when a drive chosen in the browser cannot be read.
constexpr uint16_t kMessageDriveError = 910;

// Negative: a critical disk error (or drive B:); 0: the directory exists and
// has entries ("." and ".." count); positive: the DOS error of the search.
int checkPath(const DosFileSystem& fs, std::string_view directory);

// 1 when the directory can be used, creating it when it is missing.
int ensureDirectory(const DosFileSystem& fs, std::string_view directory);

// One entry of a file list: the text shown, and for drive entries ("[-C-]")
// the drive letter. Only drive entries have a letter, so a file or directory
// whose name begins with "[" is never taken for a drive.
struct FileListEntry {
    std::string text;
    char drive = 0;
    bool isDrive() const { return drive != 0; }
};

// The list box that shows a file list.
class FileListSink {
public:
    virtual ~FileListSink() = default;
    // Takes the entries as the list's items, selects the first and redraws.
    // False when the list cannot take them.
    virtual bool setFileEntries(std::vector<FileListEntry> entries) = 0;
    // The selected entry, or nullptr when there is none.
    virtual const FileListEntry* selectedFileEntry() const = 0;
};

// A FileListSink over any list box: keeps the entries with their drive
// marks and hands their texts to the box through `setItems` (which answers
// false when the box cannot take them); `current` answers the box's current
// index.
class FileListBinding : public FileListSink {
public:
    FileListBinding(std::function<bool(const std::vector<std::string>&)> setItems, std::function<int()> current)
        : setItems_(std::move(setItems)), current_(std::move(current)) {}
    bool setFileEntries(std::vector<FileListEntry> entries) override;
    const FileListEntry* selectedFileEntry() const override;
    const std::vector<FileListEntry>& entries() const { return entries_; }

private:
    std::function<bool(const std::vector<std::string>&)> setItems_;
    std::function<int()> current_;
    std::vector<FileListEntry> entries_;
};

enum FileListFlags : int {
    FileListDrives = 1,       // one "[-X-]" entry per drive
    FileListDirectories = 2,  // subdirectories in small letters, ".." included
};

// The entries of a file list: files matching `pattern` (none when empty),
// sorted; then the subdirectories (flag 2), sorted; then the drives (flag 1);
// at most kMaxFileListEntries in all.
std::vector<FileListEntry> buildFileList(const DosFileSystem& fs, std::string_view directory,
                                         std::string_view pattern, int flags);
// Fills the list with buildFileList; 1 filled, 0 when out of memory or the
// list refused the entries.
int fillFileList(FileListSink& list, const DosFileSystem& fs, std::string_view directory,
                 std::string_view pattern, int flags);

// Follows the list's selected entry from `browsePath` (which ends in "\"):
// ".." goes up, a drive goes to its root when it can be read, a directory
// goes down. 1 when the path changed or stays and the list is to be refilled,
// 0 after a drive error (message 910 shown) or with nothing selected.
int enterBrowseEntry(FileListSink& list, const DosFileSystem& fs, std::string& browsePath,
                     MessageSink& messages);

// Reads the next line (at most `maximum` characters, at most 256) into
// `buffer` and moves behind its line end, skipping the rest of a longer line.
// The line ends at CR LF, CR or LF; with `keepLineEnd` the line end stays in
// the line. Answers the count, or -1 (and an empty buffer) at the end of file.
int readLine(DosFile& file, std::string& buffer, int maximum, bool keepLineEnd);

// Copies source to target (created or emptied) with the source's date and
// time. 1 copied; 0 when either file cannot be opened, when both name the same
// file (nothing changes), or when reading or writing fails (the partial
// target is removed).
int copyFile(const DosFileSystem& fs, std::string_view source, std::string_view target);

}  // namespace zz
