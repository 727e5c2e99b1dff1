#pragma once
// ZOZIZOZU.STR: every text the program shows, found by its 16-bit number.
//
// A line that carries a message starts with its number in decimal (leading
// blanks or tabs and a sign allowed, the number ends at the first non-digit);
// its text is what stands from the seventh character (offset 6) on. Only the
// first 150 characters of a line count. Lines without a number are comments.
// The first line with a number wins.
//
// Lookups normally start at the top of the file. A caller that reads a run
// n, n+1, ... (menu texts, colour names) rewinds once, clears the rewind
// flag and looks the numbers up in ascending order, each search going on
// behind the previous hit; `lookupRun` does exactly that.
//
// A few texts are built in and never read from the file: 9 (the file is
// missing), 4402, and the macro word lists 4480-4494. 4480 holds the
// two-letter and 4481 the three-letter built-in value names of the macro
// language, each name followed by one blank, in table order; 4484 and
// 4486-4494 the block words, 4482, 4483 and 4485 are empty.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace zz {

class MessageFile {
public:
    // Texts of the lines of the file are cut to this many characters.
    static constexpr size_t kMaxLineLength = 150;
    // Capacities (terminating zero included) the callers use.
    static constexpr size_t kBoxCapacity = 70;
    static constexpr size_t kFatalCapacity = 99;
    static constexpr size_t kMenuCapacity = 26;

    // `hostPath`: where ZOZIZOZU.STR lies in `files`. Nothing is read before
    // the first lookup (or `open`).
    MessageFile(const FileSystem& files, std::string hostPath);

    // Reads the file unless that was done already; false when it cannot be
    // read. Start-up uses it to check that the file exists.
    bool open();
    bool isOpen() const { return loaded_; }

    // 1: found, `text` holds it (possibly empty). 0: not found, `text` holds
    // "Meldung nicht gefunden: (n)". `capacity` counts the terminating zero
    // of the stored field, so at most capacity - 1 characters are given.
    // Without a readable file every number answers the text of message 9.
    int lookupMessage(uint16_t number, std::string& text, size_t capacity);

    // Convenience: the text alone.
    std::string text(uint16_t number, size_t capacity = kBoxCapacity);

    void setRewindBeforeLookup(bool on) { rewindBeforeLookup_ = on; }
    bool rewindBeforeLookup() const { return rewindBeforeLookup_; }
    // Moves the search position to the top of the file.
    void rewind() { position_ = 0; }

    // Reads `count` consecutive messages from `first` on as a forward run
    // (rewind once, flag cleared, flag set again afterwards). `texts` gets
    // one entry per number; a message that is missing leaves an empty text,
    // and so do all after it, since the search has reached the end of the
    // file. Answers the number of messages found before the first miss.
    int lookupRun(uint16_t first, int count, std::vector<std::string>& texts, size_t capacity);

private:
    struct Line {
        uint16_t number;
        std::string text;  // from offset 6, at most kMaxLineLength - 6
    };

    static const char* builtInText(uint16_t number);

    const FileSystem* files_;
    std::string hostPath_;
    bool loaded_ = false;
    bool rewindBeforeLookup_ = true;
    std::vector<Line> lines_;  // message lines only, in file order
    size_t position_ = 0;      // index of the next line a search reads
};

}  // namespace zz
