#pragma once
// The byte-level CEPT writer of the demo service: the frame every page gets,
// cursor addressing, colours and text in the default character sets. The page
// compiler writes through it, and so do the pages the service makes at run
// time (notices, form answers).
#include <cstdint>
#include <string>
#include <string_view>

namespace zz {

constexpr uint8_t DemoEndOfPage = 0x1A;

// Writes CEPT for pages made by the program itself (notices, answers).
class CeptWriter {
public:
    // Reset, format, clear screen and the header row.
    void beginPage(int rows);
    // Page number right-aligned in the last row, cursor, CON and 0x1A.
    void endPage(std::string_view id, int cursorRow, int cursorColumn);

    void byte(uint8_t b) { out_.push_back(static_cast<char>(b)); }
    void bytes(std::string_view b) { out_.append(b); }
    void apa(int row, int column);
    // Code page 437 text; characters without a CEPT form become blanks.
    void text437(std::string_view text);
    void foreground(int colour) { byte(static_cast<uint8_t>(0x80 + (colour & 7))); }
    void background(int colour) { byte(static_cast<uint8_t>(0x90 + (colour & 7))); }

    int rows() const { return rows_; }
    const std::string& data() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
    int rows_ = 24;
};

// CEPT bytes for one Unicode character in the default character sets
// (G0 primary, G2 supplementary via SS2); empty when there is none.
std::string ceptForCodePoint(uint32_t cp);
// CEPT bytes for one code page 437 byte; empty when there is none.
std::string ceptFor437(uint8_t c);

}  // namespace zz

