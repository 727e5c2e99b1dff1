#pragma once
// The current page directory: a host directory with the index 0000.INX and
// the page files, and the index in memory that every archive operation
// works on.
//
// Files are written so that a kill at any moment keeps every page the index
// named and leaves an index naming only files that exist: page files are
// written under a temporary name and renamed into place before the index
// names them, the index is replaced whole, and removing a page changes the
// index before the file goes.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/page_index.h"

namespace zz {

class FileSystem;
class MessageSink;
struct CalendarTime;

// Message numbers of the page directories.
enum PageDirectoryMessage : uint16_t {
    MessageIndexNotCreated = 100,
    MessageIndexNotWritten = 101,
    MessageDirectoryUnusable = 102,
    MessageDirectoryNotDeleted = 103,
    MessagePageFileNotOpened = 104,
    MessageDirectoryFull = 150,
    MessagePageFileNotCreated = 155,
};

// What a page file holds, as lists, printing and the slide show tell pages
// apart.
enum class PageKind {
    Text,        // a T page
    Graphic,     // an S or D page, or a raw CEPT page
    Undersized,  // missing, unreadable, empty, or shorter than its header promises
};

// A stored page is never larger than this; a bigger file is not read whole.
constexpr size_t kMaxPageFileBytes = 4u << 20;

constexpr const char* kIndexFileName = "0000.INX";

// The time the index keeps: local time as seconds since 1970, so that the
// listing shows the clock time of storing whatever the time zone.
uint32_t indexTime(const CalendarTime& local);
uint32_t indexTimeOfHostTime(int64_t utcSeconds);

// The index path (DOS form, capitals) a page directory path names: a path
// ending in 0000.INX is one already; any other names the directory, taken
// from the working directory (which ends in "\\") unless it holds a drive,
// or from the working drive's root when it starts with "\\".
std::string pageIndexPath(std::string_view path, std::string_view workingDirectory);

enum class OpenResult {
    Opened,   // the index was read
    Created,  // the directory or its index was new (or held nothing to lose)
    Broken,   // the index cannot be read; the directory is current, holds no
              // entries and stores nothing until it is restored
    Failed,   // a message was shown; the previous directory stays current
};

class PageDirectory {
public:
    PageDirectory(FileSystem& files, MessageSink& messages) : files_(files), messages_(messages) {}

    // Makes the host directory current, creating it and an empty index when
    // they are missing. A broken index is never replaced by an empty one
    // while page files lie beside it: the caller offers the restore.
    OpenResult open(const std::string& hostDirectory, bool sortByName);
    bool isOpen() const { return !directory_.empty(); }
    bool broken() const { return broken_; }
    const std::string& path() const { return directory_; }
    // The directory's last path component, as shown to the user.
    std::string name() const;
    std::string indexPath() const { return directory_ + "/" + kIndexFileName; }
    std::string pagePath(int number) const { return directory_ + "/" + pageFileNameOf(number); }
    // The page file of the entry at `position`; empty for no such entry.
    std::string pageFilePath(int position) const;

    PageIndex& index() { return index_; }
    const PageIndex& index() const { return index_; }
    int findPageByName(std::string_view name) const { return index_.findByName(name); }
    void sortPageIndex(bool byName) { index_.sort(byName); }
    // Replaces the index file whole; message 101 when that fails.
    bool writePageIndex();

    // The page shown or chosen last; it follows its file number when the
    // index is sorted again. 0 after opening.
    int currentPosition() const;
    void setCurrentPosition(int position);

    // A free file number whose page file does not exist yet, or 0 with
    // message 150 when 512 pages are stored (155 when every number has a
    // file). The number is taken only when an entry with it is added, so a
    // failed store leaks nothing.
    int allocatePageNumber();

    // Removes the entry at `position` and then its page file. When the index
    // cannot be written the entry comes back and the file stays (message 155
    // after 101). When the removed page was the current one, the page before
    // it becomes current. False when the page is still there or its file
    // could not be deleted (the entry is gone all the same).
    bool deletePage(int position);

    // The page file of the entry, at most kMaxPageFileBytes; false with
    // message 104 when it cannot be read.
    bool readPageFile(int position, std::string& data);
    // What the entry's page file holds; reads only as much as it needs.
    PageKind pageKind(int position) const;

    // Rebuilds the index from the page files (names containing ".BLD"): a
    // stored page keeps the name in its header, a raw CEPT file is named
    // after its file name, and the time is the file's. Files already named
    // by a free number keep it; the others get the lowest numbers no file
    // holds, by renames that never replace a file, all before the index is
    // written. False after a message (104, 101).
    bool restorePageDirectory(bool sortByName);

    // Removes the index, the page files 1001.BLD-2008.BLD and the program's
    // own temporary files, then the directory when nothing else is left in
    // it. Refuses any directory in `refused` (the root, the home and working
    // directories). False when anything stays; the caller shows message 103.
    // Afterwards no directory is current. `deleting` hears of each file
    // before it goes.
    bool deletePageDirectory(const std::vector<std::string>& refused,
                             const std::function<void(const std::string& fileName)>& deleting = {});

    FileSystem& files() { return files_; }
    MessageSink& messages() { return messages_; }

    static std::string pageFileNameOf(int number);
    // The name of the temporary page file that becomes `number`'s page file.
    static std::string temporaryNameOf(int number);

private:
    // True when the directory holds anything a restore would find.
    bool holdsPageFiles(const std::string& directory) const;

    FileSystem& files_;
    MessageSink& messages_;
    std::string directory_;
    PageIndex index_;
    bool broken_ = false;
    int currentNumber_ = 0;
};

}  // namespace zz
