/*
 * Holds a macro file in memory and finds its lines by byte offset. The read functions fill a
 * MacroFile, and callers then walk it by passing each line's next to lineAt() until that returns
 * false. Both readers assign the result only on success, so a failed read leaves the caller's file
 * unchanged.
 */
#include "macro/macro_file.h"

#include <cstring>
#include <new>
#include <utility>

#include "macro/macro_errors.h"
#include "platform/dos_files.h"
#include "platform/file_system.h"

namespace zz {

MacroFile::MacroFile(std::string bytes) : bytes_(std::move(bytes)) {
    textLength_ = std::strlen(bytes_.c_str());
}

// Takes position as a line start. used points into this object's bytes and is valid only as long
// as they are.
bool MacroFile::lineAt(std::size_t position, MacroLine& line) const {
    if (position >= textLength_) return false;
    const std::string_view rest = text().substr(position);
    const std::size_t feed = rest.find('\n');
    line.start = position;
    line.length = feed == std::string_view::npos ? rest.size() : feed + 1;
    line.next = position + line.length;
    line.used = rest.substr(0, line.length < kMacroLineLimit ? line.length : kMacroLineLimit);
    return true;
}

std::size_t MacroFile::lineStartOf(std::size_t position) const {
    if (position > textLength_) position = textLength_;
    // Searching from position - 1 counts a line feed to the line it ends: in AB LF CD, 2 gives 0
    // and 3 gives 3.
    const std::size_t feed = position == 0 ? std::string_view::npos : text().rfind('\n', position - 1);
    return feed == std::string_view::npos ? 0 : feed + 1;
}

std::string macroFileName(std::string_view name) {
    std::string out(name);
    if (out.find('.') == std::string::npos) out += ".BPM";
    return out;
}

int readMacroFileHost(const FileSystem& files, const std::string& hostPath, MacroFile& file) {
    std::string bytes;
    try {
        // One byte more than allowed is asked for, so a file that is too large shows by its size.
        const int r = files.readFile(hostPath, bytes, kMaxMacroFileBytes + 1);
        if (r != DosOk) return MacroErrorFileNotOpened;
        if (bytes.size() > kMaxMacroFileBytes) return MacroErrorNoMemoryForFile;
        file = MacroFile(std::move(bytes));
    } catch (const std::bad_alloc&) {
        return MacroErrorNoMemoryForFile;
    }
    return MacroOk;
}

int readMacroFile(const DosFileSystem& dos, const FileSystem& files, std::string_view dosPath, MacroFile& file) {
    std::string host;
    if (dos.resolve(dosPath, false, host) != DosOk) return MacroErrorFileNotOpened;
    return readMacroFileHost(files, host, file);
}

}  // namespace zz
