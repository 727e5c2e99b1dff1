#include "archive/page_directory.h"

#include <algorithm>
#include <set>

#include "archive/page_file.h"
#include "common/message_sink.h"
#include "decoder/cept_decoder.h"
#include "decoder/page_memory.h"
#include "common/text_helpers.h"
#include "platform/code_page.h"
#include "platform/dos_files.h"
#include "platform/file_system.h"
#include "platform/tick_clock.h"

namespace zz {

namespace {

uint32_t clampedSeconds(int64_t seconds) {
    return static_cast<uint32_t>(std::clamp<int64_t>(seconds, 0, UINT32_MAX));
}

bool containsBld(std::string_view name) {
    for (size_t i = 0; i + 4 <= name.size(); ++i)
        if (name[i] == '.' && dosUpper(name[i + 1]) == 'B' && dosUpper(name[i + 2]) == 'L' &&
            dosUpper(name[i + 3]) == 'D')
            return true;
    return false;
}

// The number of a file named exactly like a page file ("1001.BLD"), else 0.
int numberOfPageFileName(std::string_view name) {
    if (name.size() != 8 || name.substr(4) != ".BLD") return 0;
    int n = 0;
    for (size_t i = 0; i < 4; ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n >= kFirstPageNumber && n <= kLastPageNumber ? n : 0;
}

// Temporary files this program leaves behind when killed: page files being
// stored ("~1001.TMP") and the index being replaced (".~0000.INX.<pid>.<n>").
bool isOwnTemporary(std::string_view name) {
    if (name.rfind(".~0000.INX.", 0) == 0) return true;
    return name.size() == 9 && name[0] == '~' && name.substr(5) == ".TMP" &&
           numberOfPageFileName(std::string(name.substr(1, 4)) + ".BLD") != 0;
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

uint32_t indexTime(const CalendarTime& local) {
    return clampedSeconds(calendarSeconds(local));
}

uint32_t indexTimeOfHostTime(int64_t utcSeconds) { return indexTime(localCalendarTime(utcSeconds)); }

std::string pageIndexPath(std::string_view path, std::string_view workingDirectory) {
    std::string p(trimmedView(path));
    if (sameFileName(p, kIndexFileName)) return dosUpper(p);
    if (p.find(':') == std::string::npos) {
        std::string base(workingDirectory);
        if (!p.empty() && (p[0] == '\\' || p[0] == '/')) {
            base = base.substr(0, base.find(':') == std::string::npos ? 0 : base.find(':') + 1);
        } else if (!base.empty() && base.back() != '\\') {
            base += '\\';
        }
        p = base + p;
    }
    if (p.empty() || (p.back() != '\\' && p.back() != '/')) p += '\\';
    return dosUpper(p + kIndexFileName);
}

std::string PageDirectory::pageFileNameOf(int number) { return pageFileName(number); }

std::string PageDirectory::temporaryNameOf(int number) { return "~" + std::to_string(number) + ".TMP"; }

std::string PageDirectory::name() const {
    const size_t slash = directory_.rfind('/');
    return slash == std::string::npos ? directory_ : directory_.substr(slash + 1);
}

std::string PageDirectory::pageFilePath(int position) const {
    if (position < 0 || position >= index_.count()) return {};
    return pagePath(index_.at(position).number);
}

bool PageDirectory::holdsPageFiles(const std::string& directory) const {
    std::vector<DirectoryEntry> entries;
    if (files_.listDirectory(directory, entries) != DosOk) return true;  // cannot tell: assume so
    return std::any_of(entries.begin(), entries.end(), [](const DirectoryEntry& e) { return containsBld(e.name); });
}

OpenResult PageDirectory::open(const std::string& hostDirectory, bool sortByName) {
    const std::string directory = withoutTrailingSlash(hostDirectory);
    if (directory.empty() || !files_.makeDirectories(directory)) {
        messages_.showMessage(BoxError, MessageDirectoryUnusable);
        return OpenResult::Failed;
    }
    const std::string indexFile = directory + "/" + kIndexFileName;
    std::string bytes;
    const int read = files_.readFile(indexFile, bytes);
    PageIndex loaded;
    const bool usable = read == DosOk && loaded.decode(bytes) == IndexReadResult::Ok;
    const bool missing = read == DosFileNotFound || read == DosPathNotFound;
    OpenResult result = OpenResult::Opened;
    if (!usable && (missing || (read == DosOk && !holdsPageFiles(directory)))) {
        // Nothing that an empty index could hide.
        if (files_.replaceFile(indexFile, std::string(kIndexHeaderBytes, '\0')) != DosOk) {
            messages_.showMessage(BoxError, MessageIndexNotCreated);
            return OpenResult::Failed;
        }
        result = OpenResult::Created;
    } else if (!usable) {
        result = OpenResult::Broken;
    }
    directory_ = directory;
    index_ = std::move(loaded);
    index_.sort(sortByName);
    broken_ = result == OpenResult::Broken;
    setCurrentPosition(0);
    return result;
}

bool PageDirectory::writePageIndex() {
    if (!isOpen() || broken_ || files_.replaceFile(indexPath(), index_.encode(), ReplaceRules{.lockDirectory = true}) != DosOk) {
        messages_.showMessage(BoxError, MessageIndexNotWritten);
        return false;
    }
    return true;
}

int PageDirectory::currentPosition() const {
    const int position = index_.findByNumber(currentNumber_);
    return position < 0 ? 0 : position;
}

void PageDirectory::setCurrentPosition(int position) {
    currentNumber_ = position >= 0 && position < index_.count() ? index_.at(position).number : 0;
}

int PageDirectory::allocatePageNumber() {
    if (index_.full()) {
        messages_.showMessage(BoxInformation, MessageDirectoryFull);
        return 0;
    }
    const int number = index_.freeNumber([this](int n) { return files_.exists(pagePath(n)); });
    if (number == 0) messages_.showMessage(BoxError, MessagePageFileNotCreated);
    return number;
}

bool PageDirectory::deletePage(int position) {
    if (!isOpen() || position < 0 || position >= index_.count()) return false;
    const PageIndexEntry removed = index_.at(position);
    const bool wasCurrent = removed.number == currentNumber_;
    index_.remove(position);
    // The index goes first: a kill between the two steps leaves a file that
    // no entry names, never an entry without its file.
    if (!writePageIndex()) {
        index_.insert(position, removed);
        messages_.showMessage(BoxError, MessagePageFileNotCreated);
        return false;
    }
    if (wasCurrent) setCurrentPosition(std::max(0, position - 1));
    const int removedFile = files_.removeFile(pagePath(removed.number));
    return removedFile == DosOk || removedFile == DosFileNotFound || removedFile == DosPathNotFound;
}

bool PageDirectory::readPageFile(int position, std::string& data) {
    const std::string path = pageFilePath(position);
    if (path.empty() || files_.readFile(path, data, kMaxPageFileBytes) != DosOk) {
        data.clear();
        messages_.showMessage(BoxError, MessagePageFileNotOpened);
        return false;
    }
    return true;
}

PageKind PageDirectory::pageKind(int position) const {
    const std::string path = pageFilePath(position);
    std::string head;
    // The longest content a header promises: a snapshot's state and cells.
    constexpr size_t kLongestPromise = kPageHeaderBytes + kStateBlockBytes + kPageBlockBytes;
    if (path.empty() || files_.readFile(path, head, kLongestPromise) != DosOk || head.empty())
        return PageKind::Undersized;
    PageFileHeader header;
    if (!readPageFileHeader(head, header)) return PageKind::Graphic;  // a raw CEPT page
    size_t needed = kPageHeaderBytes;
    if (header.format == PageText) needed += static_cast<size_t>(header.rows) * kPageColumns;
    else if (header.format == PageSnapshot) needed = kLongestPromise;
    else needed += kStateBlockBytes;
    if (head.size() < needed) return PageKind::Undersized;
    return header.format == PageText ? PageKind::Text : PageKind::Graphic;
}

bool PageDirectory::restorePageDirectory(bool sortByName) {
    if (!isOpen()) return false;
    std::vector<DirectoryEntry> listing;
    if (files_.listDirectory(directory_, listing) != DosOk) {
        messages_.showMessage(BoxError, MessagePageFileNotOpened);
        return false;
    }
    struct Planned {
        std::string from;
        int number = 0;
        PageIndexEntry entry;
    };
    std::vector<Planned> plan;
    std::set<int> kept;
    for (const DirectoryEntry& e : listing) {
        if (plan.size() >= static_cast<size_t>(kMaxPages)) break;
        if (e.kind != DirectoryEntry::Kind::File || !containsBld(e.name)) continue;
        const std::string path = directory_ + "/" + e.name;
        std::string head;
        if (files_.readFile(path, head, kPageHeaderBytes) != DosOk) {
            messages_.showMessage(BoxError, MessagePageFileNotOpened);
            return false;
        }
        Planned p;
        p.from = e.name;
        PageFileHeader header;
        if (readPageFileHeader(head, header)) {
            p.entry.name = header.name;
        } else {
            std::string stem = e.name.substr(0, e.name.rfind('.'));
            p.entry.name = paddedPageName(utf8ToCp437Lossy(stem));
        }
        int64_t modified = 0;
        files_.modificationTime(path, modified);
        p.entry.time = indexTimeOfHostTime(modified);
        p.number = numberOfPageFileName(e.name);
        if (p.number && !kept.insert(p.number).second) p.number = 0;
        plan.push_back(std::move(p));
    }
    // New numbers only where no file of that name exists, so no rename ever
    // replaces a file, and the old index keeps naming files that exist.
    int next = kFirstPageNumber;
    for (Planned& p : plan) {
        if (p.number) continue;
        while (next <= kLastPageNumber && (kept.count(next) || files_.exists(pagePath(next)))) ++next;
        if (next > kLastPageNumber) break;
        p.number = next;
        kept.insert(next);
    }
    PageIndex rebuilt;
    bool allMoved = true;
    for (Planned& p : plan) {
        if (!p.number) continue;
        const std::string target = pageFileNameOf(p.number);
        if (p.from != target && files_.renameFile(directory_ + "/" + p.from, pagePath(p.number), false) != DosOk) {
            allMoved = false;
            continue;
        }
        p.entry.number = static_cast<uint16_t>(p.number);
        rebuilt.append(p.entry);
    }
    rebuilt.sort(sortByName);
    const PageIndex previous = std::move(index_);
    const bool wasBroken = broken_;
    index_ = std::move(rebuilt);
    broken_ = false;
    if (!writePageIndex()) {
        index_ = previous;
        broken_ = wasBroken;
        return false;
    }
    setCurrentPosition(0);
    if (!allMoved) messages_.showMessage(BoxError, MessagePageFileNotOpened);
    return allMoved;
}

bool PageDirectory::deletePageDirectory(const std::vector<std::string>& refused,
                                        const std::function<void(const std::string& fileName)>& deleting) {
    if (!isOpen()) return false;
    for (const std::string& r : refused)
        if (withoutTrailingSlash(r) == directory_) return false;
    // The index goes first: from then on it can name no file that is missing.
    if (files_.exists(indexPath()) && files_.removeFile(indexPath()) != DosOk) return false;
    index_.clear();
    broken_ = false;
    const std::string directory = directory_;
    directory_.clear();
    currentNumber_ = 0;
    std::vector<DirectoryEntry> listing;
    if (files_.listDirectory(directory, listing) != DosOk) return false;
    bool ok = true;
    for (const DirectoryEntry& e : listing) {
        if (e.kind != DirectoryEntry::Kind::File) continue;
        if (!numberOfPageFileName(e.name) && !isOwnTemporary(e.name)) continue;
        if (deleting) deleting(e.name);
        if (files_.removeFile(directory + "/" + e.name) != DosOk) ok = false;
    }
    return files_.removeDirectory(directory) == DosOk && ok;
}

}  // namespace zz
