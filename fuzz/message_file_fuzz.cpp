// Line-oriented text files: the message file and the general line reader.
// The first four bytes choose the lookups and the line length; the rest is the
// file. Texts handed out must fit the caller's capacity and come from the file
// (or the built-in set); the line reader must give the same lines as a plain
// split of the file at CR LF, CR and LF.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_helpers.h"
#include "messages/message_file.h"
#include "scratch_file.h"

namespace {

using namespace zz;
using zzfuzz::require;

bool isBuiltIn(uint16_t number) { return number == 9 || number == 4402 || (number >= 4480 && number <= 4494); }

void checkText(const std::string& text, size_t capacity, std::string_view file, bool found, uint16_t number) {
    require(text.size() <= (capacity == 0 ? 0 : capacity - 1), "text within capacity");
    if (!found) return;
    require(text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos, "text holds no line end");
    if (!isBuiltIn(number)) {
        require(text.size() <= MessageFile::kMaxLineLength - 6, "text within the line length");
        require(file.find(text) != std::string_view::npos, "text comes from the file");
    }
}

void fuzzMessages(const FileSystem& files, const std::string& path, std::string_view file, uint16_t number,
                  size_t capacity, int count) {
    MessageFile messages(files, path);
    require(messages.open(), "an existing file opens");

    std::string text;
    int found = messages.lookupMessage(number, text, capacity);
    checkText(text, capacity, file, found == 1, number);
    // A second lookup from the top finds the same line.
    std::string again;
    require(messages.lookupMessage(number, again, capacity) == found && again == text, "lookup repeats");

    // Searches going on behind the previous hit, as menus read them.
    messages.setRewindBeforeLookup(false);
    for (int k = 0; k < 4; ++k) {
        const auto n = static_cast<uint16_t>(number + k);
        found = messages.lookupMessage(n, text, capacity);
        checkText(text, capacity, file, found == 1, n);
    }

    std::vector<std::string> texts;
    const int run = messages.lookupRun(number, count, texts, capacity);
    require(texts.size() == static_cast<size_t>(count), "one text per number of a run");
    require(run >= 0 && run <= count, "run count within the run");
    require(!messages.rewindBeforeLookup(), "a run restores the rewind flag");
    for (int k = 0; k < count; ++k) checkText(texts[k], capacity, file, true, static_cast<uint16_t>(number + k));

    require(messages.text(number).size() < MessageFile::kBoxCapacity, "box text within capacity");
}

// The lines of `file` as the line reader is to give them.
std::vector<std::string> splitLines(std::string_view file, size_t limit, bool keepLineEnd) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < file.size()) {
        size_t end = file.find_first_of("\r\n", pos);
        std::string line(file.substr(pos, std::min(end, file.size()) - pos));
        std::string lineEnd;
        if (end != std::string_view::npos) {
            lineEnd = file[end];
            if (file[end] == '\r' && end + 1 < file.size() && file[end + 1] == '\n') lineEnd += '\n';
            pos = end + lineEnd.size();
        } else {
            pos = file.size();
        }
        if (keepLineEnd) line += lineEnd;
        if (line.size() > limit) line.resize(limit);
        lines.push_back(line);
    }
    return lines;
}

void fuzzLineReader(const std::string& path, std::string_view file, int maximum, bool keepLineEnd) {
    DosFile handle;
    require(handle.openHost(path, DosOpenMode::Read) == DosOk, "scratch file opens");
    const size_t limit = static_cast<size_t>(std::clamp(maximum, 0, kMaxLineLength));
    const std::vector<std::string> expected = splitLines(file, limit, keepLineEnd);
    std::string buffer;
    for (const std::string& line : expected) {
        const int n = readLine(handle, buffer, maximum, keepLineEnd);
        require(n >= 0 && static_cast<size_t>(n) == buffer.size(), "count matches the line");
        require(buffer == line, "line as split");
    }
    require(readLine(handle, buffer, maximum, keepLineEnd) == -1 && buffer.empty(), "end of file after the last line");
    require(readLine(handle, buffer, maximum, keepLineEnd) == -1, "end of file stays");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zzfuzz::ScratchFile scratch("messages");
    if (size < 4) return 0;
    const auto number = static_cast<uint16_t>(data[0] | (data[1] << 8));
    const size_t capacity = data[2];
    const int count = data[3] & 0x1F;
    const int maximum = static_cast<int>(data[2]) + (data[3] & 0x80 ? 100 : 0) - 10;
    const bool keepLineEnd = (data[3] & 0x40) != 0;
    data += 4;
    size -= 4;

    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const std::string& path = scratch.write(data, size);
    fuzzMessages(scratch.files(), path, file, number, capacity, count);
    fuzzLineReader(path, file, maximum, keepLineEnd);
    return 0;
}
