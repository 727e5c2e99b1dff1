#pragma once
// The page commands' side of the page archive: the current page directory's
// pages found, stored, deleted, renamed and copied by the archive's own
// operations. Showing a page, the time and the copy target come from the
// program.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tick_clock.h"

namespace zz {

class Decoder;
class PageDirectory;
class PageStore;
struct Settings;

struct MacroArchiveParts {
    PageDirectory& pages;
    PageStore& store;
    Settings& settings;
    const Decoder& decoder;
    std::function<CalendarTime()> now;
    // The received bytes of the page on screen, when they were recorded.
    std::function<const std::string*()> recording;
    // Shows the stored page at the index; false when it could not be read.
    std::function<bool(int index)> showPage;
    // The host path of the index of the directory named (made ready as a
    // copy target), or empty after a message.
    std::function<std::string(const std::string& directory)> prepareCopyTarget;
    // The host path of the external text file EXTERN names.
    std::function<std::optional<std::string>(std::string_view dosPath)> exportPath;
    // Makes the page directory of a DOS path current; false after its message.
    std::function<bool(const std::string& dosPath)> openDirectory;
    // The working directory (DOS form, with its backslash) and the host
    // directories that are never deleted as a page directory.
    std::function<std::string()> workingDirectory;
    std::function<std::vector<std::string>()> refusedDirectories;
};

// Results: 0, or 104 after the operation's own message.
class MacroArchivePages {
public:
    explicit MacroArchivePages(MacroArchiveParts parts) : p_(std::move(parts)) {}

    int pageCount() const;
    int findPage(std::string_view name) const;  // -1 when none
    int currentPage() const;                    // within the pages
    int showPage(int index);
    // Stores the page on screen in the storage format: a page file, the rows
    // FROM to TO in the external text file (format 3), nothing for TIFF.
    int storePage(std::string_view name);
    int deletePage(int index);
    int renamePage(int index, std::string_view newName);
    int copyPage(int index, std::string_view directory);
    int changeDirectory(std::string_view name);
    // Deletes the current page directory with its pages, then makes the
    // working directory's page directory current.
    int deleteDirectory();
    // Rebuilds the index from the page files and reads it again.
    int restoreDirectory();

private:
    MacroArchiveParts p_;
};

}  // namespace zz
