#include "common/file_helpers.h"

#include <algorithm>
#include <new>

#include "common/message_sink.h"
#include "platform/ascii_case.h"

namespace zz {
namespace {

bool endsInSeparator(std::string_view path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

std::string withSeparator(std::string_view directory) {
    std::string s(directory);
    if (!endsInSeparator(s)) s += '\\';
    return s;
}

bool namesDriveB(std::string_view path) {
    return path.size() >= 2 && (path[0] == 'B' || path[0] == 'b') && path[1] == ':';
}

// Reads exactly `count` bytes; false on a short read or an error.
bool readFully(DosFile& file, char* buffer, long count) {
    while (count > 0) {
        long n = file.read(buffer, static_cast<size_t>(count));
        if (n <= 0) return false;
        buffer += n;
        count -= n;
    }
    return true;
}

}  // namespace

bool FileListBinding::setFileEntries(std::vector<FileListEntry> entries) {
    std::vector<std::string> texts;
    texts.reserve(entries.size());
    for (const auto& e : entries) texts.push_back(e.text);
    if (!setItems_ || !setItems_(texts)) {
        entries_.clear();
        return false;
    }
    entries_ = std::move(entries);
    return true;
}

const FileListEntry* FileListBinding::selectedFileEntry() const {
    int index = current_ ? current_() : -1;
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return nullptr;
    return &entries_[static_cast<size_t>(index)];
}

int checkPath(const DosFileSystem& fs, std::string_view directory) {
    // No second floppy drive: never touch B:.
    if (namesDriveB(directory)) return DosCriticalUnknownUnit;
    DosFind find;
    DosDirEntry entry;
    return find.first(fs, withSeparator(directory) + "*.*", DosAttrHidden | DosAttrSystem | DosAttrDirectory, entry);
}

int ensureDirectory(const DosFileSystem& fs, std::string_view directory) {
    int r = checkPath(fs, directory);
    if (r < 0) return 0;
    if (r == 0) return 1;
    std::string path(directory);
    while (endsInSeparator(path) && path.size() > 1 && path[path.size() - 2] != ':') path.pop_back();
    if (fs.makeDirectory(path) == DosOk) return 1;
    // An empty drive root has no entries at all, yet it can be used.
    return fs.directoryExists(path) ? 1 : 0;
}

std::vector<FileListEntry> buildFileList(const DosFileSystem& fs, std::string_view directory,
                                         std::string_view pattern, int flags) {
    std::vector<FileListEntry> files, directories;
    const std::string base = withSeparator(directory);
    size_t total = 0;
    DosFind find;
    DosDirEntry entry;
    if (!pattern.empty()) {
        for (int r = find.first(fs, base + std::string(pattern), 0, entry);
             r == DosOk && total < kMaxFileListEntries; r = find.next(entry)) {
            files.push_back({entry.name, 0});
            ++total;
        }
    }
    if (flags & FileListDirectories) {
        for (int r = find.first(fs, base + "*.*", DosAttrDirectory, entry);
             r == DosOk && total < kMaxFileListEntries; r = find.next(entry)) {
            if (!(entry.attributes & DosAttrDirectory) || entry.name == ".") continue;
            directories.push_back({asciiLower(entry.name), 0});
            ++total;
        }
    }
    auto byText = [](const FileListEntry& a, const FileListEntry& b) { return a.text < b.text; };
    std::sort(files.begin(), files.end(), byText);
    std::sort(directories.begin(), directories.end(), byText);
    files.insert(files.end(), std::make_move_iterator(directories.begin()),
                 std::make_move_iterator(directories.end()));
    if (flags & FileListDrives) {
        for (char letter : fs.mappedDrives()) {
            if (letter == kMissingFloppyDrive) continue;
            if (total >= kMaxFileListEntries) break;
            files.push_back({std::string{'[', '-', letter, '-', ']'}, letter});
            ++total;
        }
    }
    return files;
}

int fillFileList(FileListSink& list, const DosFileSystem& fs, std::string_view directory,
                 std::string_view pattern, int flags) {
    try {
        return list.setFileEntries(buildFileList(fs, directory, pattern, flags)) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int enterBrowseEntry(FileListSink& list, const DosFileSystem& fs, std::string& browsePath,
                     MessageSink& messages) {
    const FileListEntry* entry = list.selectedFileEntry();
    if (!entry) return 0;
    if (entry->isDrive()) {
        std::string root{entry->drive, ':', '\\'};
        int r = checkPath(fs, root);
        if (r < 0) {
            messages.showMessage(BoxError, kMessageDriveError);
            return 0;
        }
        // A readable root becomes the browse path, even when it is empty.
        if (r == 0 || fs.directoryExists(root)) browsePath = root;
        return 1;
    }
    if (!endsInSeparator(browsePath)) browsePath += '\\';
    if (entry->text == "..") {
        size_t last = browsePath.size() - 1;
        size_t previous = last == 0 ? std::string::npos : browsePath.find_last_of("\\/", last - 1);
        if (previous != std::string::npos) browsePath.resize(previous + 1);
        return 1;
    }
    browsePath += entry->text;
    browsePath += '\\';
    return 1;
}

int readLine(DosFile& file, std::string& buffer, int maximum, bool keepLineEnd) {
    buffer.clear();
    const size_t limit = static_cast<size_t>(std::clamp(maximum, 0, kMaxLineLength));
    long position = file.tell();
    if (position < 0) return -1;
    char block[kMaxLineLength];
    std::string line;
    bool any = false;
    for (;;) {
        long n = file.read(block, sizeof block);
        if (n <= 0) {
            // A last line without line end reaches to the end of the file.
            if (!any) return -1;
            break;
        }
        any = true;
        long k = 0;
        while (k < n && block[k] != '\r' && block[k] != '\n') ++k;
        if (line.size() < limit) line.append(block, std::min(static_cast<size_t>(k), limit - line.size()));
        if (k == n) {
            position += n;
            continue;  // the rest of a longer line is skipped
        }
        std::string lineEnd(1, block[k]);
        long after = position + k + 1;
        if (block[k] == '\r') {
            char next = 0;
            bool haveNext = false;
            if (k + 1 < n) {
                next = block[k + 1];
                haveNext = true;
            } else if (file.seek(after) == after && file.read(&next, 1) == 1) {
                haveNext = true;
            }
            if (haveNext && next == '\n') {
                lineEnd += '\n';
                ++after;
            }
        }
        if (keepLineEnd) line += lineEnd;
        file.seek(after);
        break;
    }
    if (line.size() > limit) line.resize(limit);
    buffer = std::move(line);
    return static_cast<int>(buffer.size());
}

int copyFile(const DosFileSystem& fs, std::string_view source, std::string_view target) {
    if (fs.sameFile(source, target)) return 0;
    DosFile in;
    if (in.open(fs, source, DosOpenMode::Read) != DosOk) return 0;
    DosDateTime stamp;
    bool ok = in.getDateTime(stamp);
    long size = in.size();
    if (size < 0) return 0;
    DosFile out;
    if (out.open(fs, target, DosOpenMode::Create) != DosOk) return 0;
    char block[1024];
    for (long left = size; ok && left > 0;) {
        long part = std::min<long>(left, sizeof block);
        ok = readFully(in, block, part) && out.write(block, static_cast<size_t>(part));
        left -= part;
    }
    ok = ok && out.setDateTime(stamp);
    ok = out.close() && ok;
    if (!ok) {
        out.discard();
        return 0;
    }
    return 1;
}

}  // namespace zz
