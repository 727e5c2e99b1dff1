#include "archive/page_operations.h"

#include <new>

#include "archive/page_directory.h"
#include "archive/page_file.h"
#include "archive/page_index.h"
#include "common/message_sink.h"
#include "platform/dos_files.h"
#include "platform/file_system.h"

namespace zz {

namespace {

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string withoutTrailingBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

std::string pageListItem(std::string_view name, bool withMarks, bool undersized) {
    const std::string padded = paddedPageName(name);
    if (withMarks) return std::string(1, ' ') + (undersized ? '?' : ' ') + padded;
    return undersized ? padded + " ?" : padded;
}

bool itemMarked(std::string_view item) { return !item.empty() && item[0] == kPageMark; }

std::string flipMark(std::string item) {
    if (item.empty()) item = " ";
    item[0] = itemMarked(item) ? ' ' : kPageMark;
    return item;
}

std::string itemPageName(std::string_view item, bool withMarks) {
    if (withMarks) item = item.size() > 2 ? item.substr(2) : std::string_view();
    return withoutTrailingBlanks(std::string(item.substr(0, kPageNameLength)));
}

std::vector<std::string> fillPageList(PageDirectory& pages, bool withMarks) {
    std::vector<std::string> items;
    const PageIndex& index = pages.index();
    try {
        items.reserve(static_cast<size_t>(index.count()));
        for (int i = 0; i < index.count(); ++i)
            items.push_back(pageListItem(index.at(i).name, withMarks, pages.pageKind(i) == PageKind::Undersized));
    } catch (const std::bad_alloc&) {
        pages.messages().showMessage(BoxError, MessageListNoMemory);
    }
    return items;
}

bool copyPageTo(PageDirectory& source, const std::string& targetIndexPath, int position) {
    FileSystem& files = source.files();
    MessageSink& messages = source.messages();
    auto fail = [&](uint16_t cause) {
        if (cause) messages.showMessage(BoxError, cause);
        messages.showMessage(BoxError, MessagePagesNotCopied);
        return false;
    };
    if (!source.isOpen() || position < 0 || position >= source.index().count()) return fail(0);
    const std::string targetDirectory = directoryOf(targetIndexPath);
    // The source's index in memory would not know the copies: a copy into
    // the directory itself, under whatever spelling, is refused.
    if (files.sameFile(targetDirectory, source.path())) return fail(0);

    std::string bytes;
    PageIndex target;
    if (files.readFile(targetIndexPath, bytes) != DosOk || target.decode(bytes) != IndexReadResult::Ok)
        return fail(0);
    if (target.full()) return fail(MessageTargetFull);
    const auto pageIn = [&](int n) { return targetDirectory + "/" + PageDirectory::pageFileNameOf(n); };
    // A number whose file is there already is passed over, never replaced.
    const int number = target.freeNumber([&](int n) { return files.exists(pageIn(n)); });
    if (number == 0) return fail(MessagePageFileNotCreated);

    const PageIndexEntry entry = source.index().at(position);
    const std::string sourcePath = source.pagePath(entry.number);
    std::string page;
    // One byte more than a page may have tells a file that is too large.
    if (files.readFile(sourcePath, page, kMaxPageFileBytes + 1) != DosOk || page.size() > kMaxPageFileBytes)
        return fail(MessagePageFileNotOpened);
    int64_t modified = 0;
    const bool dated = files.modificationTime(sourcePath, modified);

    // The copy is whole and checked under its temporary name before it
    // takes its own, and only then does the target's index name it.
    const std::string temporary = targetDirectory + "/" + PageDirectory::temporaryNameOf(number);
    const std::string copy = pageIn(number);
    std::string check;
    if (files.writeFile(temporary, page) != DosOk || files.readFile(temporary, check) != DosOk || check != page ||
        (dated && files.setModificationTime(temporary, modified) != DosOk) ||
        files.renameFile(temporary, copy, false) != DosOk) {
        files.removeFile(temporary);
        return fail(MessagePageFileNotCreated);
    }
    if (!target.append(PageIndexEntry{entry.name, entry.time, static_cast<uint16_t>(number)}) ||
        files.replaceFile(targetIndexPath, target.encode()) != DosOk) {
        // Undone: no index names the copy, so it may go.
        files.removeFile(copy);
        return fail(MessageIndexNotWritten);
    }
    return true;
}

bool renamePage(PageDirectory& pages, int position, std::string_view name, bool sortByName) {
    if (!pages.isOpen() || position < 0 || position >= pages.index().count()) return false;
    FileSystem& files = pages.files();
    MessageSink& messages = pages.messages();
    PageIndexEntry& entry = pages.index().at(position);
    const std::string newName = paddedPageName(name);
    const std::string oldName = entry.name;
    const std::string path = pages.pagePath(entry.number);

    std::string page;
    if (files.readFile(path, page, kMaxPageFileBytes) != DosOk) {
        messages.showMessage(BoxError, MessagePageFileNotCreated);
        return false;
    }
    PageFileHeader header;
    const bool stored = readPageFileHeader(page, header);
    int64_t modified = 0;
    const bool dated = files.modificationTime(path, modified);
    // The header is replaced with the whole file, so that a kill leaves the
    // old name or the new one, never half a file; the file keeps its date.
    auto writeName = [&](const std::string& n) {
        page.replace(1, kPageNameLength, n);
        if (files.replaceFile(path, page) != DosOk) return false;
        if (dated) files.setModificationTime(path, modified);
        return true;
    };
    if (stored && !writeName(newName)) {
        messages.showMessage(BoxError, MessagePageFileNotCreated);
        return false;
    }
    const uint16_t number = entry.number;
    entry.name = newName;
    pages.sortPageIndex(sortByName);
    if (pages.writePageIndex()) return true;
    // The index keeps the old name; so does the header.
    const int moved = pages.index().findByNumber(number);
    if (moved >= 0) pages.index().at(moved).name = oldName;
    pages.sortPageIndex(sortByName);
    if (stored) writeName(oldName);
    return false;
}

}  // namespace zz
