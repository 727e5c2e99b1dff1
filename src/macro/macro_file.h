#pragma once
// A macro file (.BPM) as read into memory, and the walk over its lines.
//
// The text is the file's bytes up to the first zero byte (the terminator the
// text always has after its last byte). Lines end with a line feed; the last
// line needs none. A line is looked at only when it is longer than 2 bytes
// counting its line feed, and only its first 127 bytes are used.
#include <cstddef>
#include <string>
#include <string_view>

#include "macro/fixed_text.h"

namespace zz {

class DosFileSystem;
class FileSystem;

constexpr std::size_t kMacroLineLimit = 127;
// Files beyond this size are refused as if memory had run out (999); the
// original limit of 65,533 bytes is not kept.
constexpr std::size_t kMaxMacroFileBytes = 32u << 20;

// One line of the text: where it starts, how long it is counting its line
// feed, and where the next one starts.
struct MacroLine {
    std::size_t start = 0;
    std::size_t length = 0;
    std::size_t next = 0;
    std::string_view used;  // the first min(length, 127) bytes, line feed included

    // Lines of up to 2 bytes (CR LF, one character and LF) are skipped.
    bool isLookedAt() const { return length > 2; }
};

class MacroFile {
public:
    MacroFile() = default;
    // The file's bytes; the text ends at the first zero byte among them.
    explicit MacroFile(std::string bytes);

    std::string_view text() const { return std::string_view(bytes_).substr(0, textLength_); }
    std::size_t size() const { return textLength_; }
    bool empty() const { return textLength_ == 0; }

    // The line starting at `position`; false when the text ends there.
    bool lineAt(std::size_t position, MacroLine& line) const;
    // True when another line starts at `position` (the buffer does not end there).
    bool hasLineAt(std::size_t position) const { return position < textLength_; }
    // The start of the line holding `position` (for showing the following lines).
    std::size_t lineStartOf(std::size_t position) const;

private:
    std::string bytes_;
    std::size_t textLength_ = 0;
};

// "NAME" becomes "NAME.BPM"; a name holding a "." stays as it is.
std::string macroFileName(std::string_view name);

// Reads a macro file named by a DOS path (relative to the current directory,
// its name found without regard to case). 0; 401 when it cannot be opened
// (missing, no regular file, unreadable); 999 when it is too large to hold.
int readMacroFile(const DosFileSystem& dos, const FileSystem& files, std::string_view dosPath, MacroFile& file);
// The same for a host path.
int readMacroFileHost(const FileSystem& files, const std::string& hostPath, MacroFile& file);

}  // namespace zz
