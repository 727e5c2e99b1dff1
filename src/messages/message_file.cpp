/*
 * Loads the numbered message lines into memory once, on the first lookup, and answers lookups from
 * there. A lookup tries the built-in texts before the loaded lines and then searches forward,
 * either from the top or from the position the last search left. That shared position is what lets
 * a run of ascending numbers pass over the lines a single time.
 */
#include "messages/message_file.h"

#include <utility>

namespace zz {
namespace {

constexpr size_t kTextOffset = 6;
constexpr uint16_t kMissingFileMessage = 9;

// The leading number of a line as the message file defines it; -1 when the
// line carries none (comment lines, 0, negative numbers, numbers past 16 bits).
long lineNumber(const std::string& line) {
    // "+12" gives 12, while "-12", "0" and a line that starts with a letter give -1.
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
    long value = 0;
    bool digits = false;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        digits = true;
        // Once past 65535 the value stops growing but the digits are still consumed, so a long
        // digit string cannot overflow: 999999 stays at 99999 and is refused below.
        if (value <= 65535) value = value * 10 + (line[i] - '0');
        ++i;
    }
    if (!digits || negative || value == 0 || value > 65535) return -1;
    return value;
}

void cutToCapacity(std::string& text, size_t capacity) {
    // One place is kept for the terminating zero, so a capacity of 70 leaves 69 characters; 0
    // leaves none and must not wrap around.
    const size_t room = capacity == 0 ? 0 : capacity - 1;
    if (text.size() > room) text.resize(room);
}

}  // namespace

MessageFile::MessageFile(const FileSystem& files, std::string hostPath)
    : files_(&files), hostPath_(std::move(hostPath)) {}

bool MessageFile::open() {
    if (loaded_) return true;
    std::string data;
    // A failed read leaves `loaded_` false, so the next lookup tries the file again.
    if (files_->readFile(hostPath_, data) != DosOk) return false;

    lines_.clear();
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos) end = data.size();
        // The line ends at its first CR; a zero byte ends the text as well.
        std::string line = data.substr(start, end - start);
        // The explicit length 2 is needed because the zero byte would otherwise end the search
        // set.
        const size_t stop = line.find_first_of(std::string_view("\r\0", 2));
        if (stop != std::string::npos) line.resize(stop);
        if (line.size() > kMaxLineLength) line.resize(kMaxLineLength);
        const long number = lineNumber(line);
        if (number > 0) {
            // The text is taken by offset, not from where the number ends: "123ABCDEF" is message
            // 123 with the text "DEF". A line of six characters or fewer still counts as a
            // message, with an empty text.
            lines_.push_back({static_cast<uint16_t>(number),
                              line.size() > kTextOffset ? line.substr(kTextOffset) : std::string()});
        }
        start = end + 1;
    }
    position_ = 0;
    loaded_ = true;
    return true;
}

// Null means that the number is not built in. An empty string is a real answer that ends the
// lookup as found, so the two must stay apart.
const char* MessageFile::builtInText(uint16_t number) {
    switch (number) {
    case 9: return "Stringdatei .STR nicht gefunden";
    case 4402: return "Einzelschritt-Abarbeitung:";
    case 4480:
        return "TN MS AK PK ZK WR CR ZV LF PV FF ZE SP GF ON AV AD ZT DT VN FE DN MN "
               "PM PA PI PT PS PP OZ AA AF ";
    case 4481:
        return "INI TER DCT ZLN ZRS ZLS ZLI ZMI ZRE ZKP ZIZ ZGR ZKL ZTK ZIN DZC DFN DVF "
               "DHF DLG EF1 EF2 EF3 EF4 EF5 EF6 EF7 EF8 EF9 ZVE ZEN MEZ MET "
               "DT1 DT2 DT3 DT4 DT5 DT6 DT7 DT8 DT9 ";
    case 4482: return "";
    case 4483: return "";
    case 4484: return "SONST";
    case 4485: return "";
    case 4486: return "WENN";
    case 4487: return "WENNE";
    case 4488: return "DANN";
    case 4489: return "SOL";
    case 4490: return "SOLANGEE";
    case 4491: return "VON";
    case 4492: return "VONE";
    case 4493: return "BIS";
    case 4494: return "SCHR";
    default: return nullptr;
    }
}

int MessageFile::lookupMessage(uint16_t number, std::string& text, size_t capacity) {
    if (!open()) number = kMissingFileMessage;
    text.clear();

    if (const char* builtIn = builtInText(number)) {
        text = builtIn;
        // Word lists are cut too: 4480 has 96 characters, so a capacity of 70 would keep 23 of its
        // 32 names.
        cutToCapacity(text, capacity);
        return 1;
    }

    size_t i = rewindBeforeLookup_ ? 0 : position_;
    for (; i < lines_.size(); ++i) {
        if (lines_[i].number == number) {
            position_ = i + 1;
            text = lines_[i].text;
            cutToCapacity(text, capacity);
            return 1;
        }
    }
    // A miss leaves the position at the end, so without a rewind the later searches find nothing
    // more.
    position_ = lines_.size();
    text = "Meldung nicht gefunden: (" + std::to_string(number) + ")";
    cutToCapacity(text, capacity);
    return 0;
}

std::string MessageFile::text(uint16_t number, size_t capacity) {
    std::string result;
    lookupMessage(number, result, capacity);
    return result;
}

int MessageFile::lookupRun(uint16_t first, int count, std::vector<std::string>& texts,
                           size_t capacity) {
    texts.assign(count > 0 ? static_cast<size_t>(count) : 0, std::string());
    const bool previous = rewindBeforeLookup_;
    rewind();
    rewindBeforeLookup_ = false;
    int found = 0;
    bool missed = false;
    for (int k = 0; k < count; ++k) {
        // The number wraps at 16 bits, so 65535 is followed by 0.
        const auto number = static_cast<uint16_t>(first + k);
        if (lookupMessage(number, texts[k], capacity)) {
            // With 100 and 102 in the file but not 101, a run of three from 100 answers 1: the
            // search for 101 uses up the lines, so 102 is missed as well. Hits after a miss, which
            // built-in texts can still give, are not counted.
            if (!missed) ++found;
        } else {
            texts[k].clear();
            missed = true;
        }
    }
    rewindBeforeLookup_ = previous;
    return found;
}

}  // namespace zz
