#pragma once
// The operations on single stored pages of the current page directory that
// the page dialogs and the macro language share: the page list, copying a
// page into another directory and renaming a page.
//
// Both keep the archive whole through a kill at any moment: a copy writes
// the target's page file under a temporary name, checks it and renames it
// before the target's index names it; a rename changes the page file's
// header (replaced whole) before the index.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zz {

class PageDirectory;

// Message numbers of the page operations.
enum PageOperationMessage : uint16_t {
    MessageNoCopyTarget = 105,
    MessageTargetFull = 152,
    MessageListNoMemory = 153,
    MessagePagesNotCopied = 156,
    MessageNotAllDeleted = 157,
    MessageDeleteMarkedPages = 158,
};

// The page list's item of a page: its 17-character name; with marks, the
// mark (blank: not marked) and a blank before it. A page whose file is
// missing or shorter than its header promises is flagged with "?": after
// the name and a blank without marks, in place of the blank after the mark
// with them, so that the name stays readable and the mark where it is.
std::string pageListItem(std::string_view name, bool withMarks, bool undersized);
constexpr char kPageMark = '*';
bool itemMarked(std::string_view item);
// The item with its mark flipped.
std::string flipMark(std::string item);
// The page name an item shows, trailing blanks removed.
std::string itemPageName(std::string_view item, bool withMarks);

// One item per index entry, in index order. When memory runs out, message
// 153 and the items made so far.
std::vector<std::string> fillPageList(PageDirectory& pages, bool withMarks);

// Copies the page at `position` of the current directory `source` into the
// directory whose index file is `targetIndexPath` (a host path), as a new
// page with the source entry's name and time and the source file's date,
// appended to the target's index. False after its messages:
// - 156 when the target's index cannot be read (missing or broken) or names
//   the source directory itself, however spelt;
// - 152 and 156 when the target holds 512 pages already;
// - 104 and 156 when the page file cannot be read, 155 and 156 when its copy
//   cannot be written, 101 and 156 when the target's index cannot be: the
//   copy is undone (its file removed, the target's index as before).
bool copyPageTo(PageDirectory& source, const std::string& targetIndexPath, int position);

// Gives the page at `position` the name `name` (cut or padded to 17
// characters), keeping its time and number: first in the page file's header
// when it is a stored page (a raw CEPT file keeps its bytes), then in the
// index, sorted again and written. False with message 155 when the page
// file cannot be read or rewritten, 101 when the index cannot be written
// (the old name then stays, in the header too).
bool renamePage(PageDirectory& pages, int position, std::string_view name, bool sortByName);

}  // namespace zz
