#pragma once
// Pages of the built-in demo service: a small readable page language, its
// compiler into CEPT bytes, and the page index the service navigates by.
//
// A page source is UTF-8 text. Lines starting with "@" are directives, lines
// starting with ";" are comments; every other line is page content in which
// text stands for itself and <TAG args> inserts controls. Line ends insert
// nothing, so position text with <APA row col>.
//
// Directives:
//   @page ID                 page number: digits and one letter, e.g. 10a
//   @rows 20|24              page format (default 24)
//   @next ID                 page shown for "#" alone (default: the next letter)
//   @choice DIGIT ID         page shown for that digit typed on this page
//   @field ROW COL LEN LABEL input field of a form page
//   @cursor ROW COL          where the cursor rests at the end of the page
//   @mosaic ROW COL [separated] [bg=COLOUR]   block mosaic picture up to @end:
//       two pixels per cell across, three down; "." or blank is off, k r g y b
//       m c w set a pixel in that colour, any other character in white
//   @drcs 12x10|6x10|6x5 BITS [clear]          downloaded characters up to @end:
//       "@char HEX" starts a character, then one line per pixel row ("." off;
//       1 bit: any other character on; 2 and 4 bits: the pixel value in hex)
//
// Tags (names case-insensitive): C0 and C1 controls by name (APB APF APD APU
// CS APR SO SI CON COF CAN SS2 SS3 APH, FSH STD EBX SBX NSZ DBH DBW DBS CDY
// STL SPL NPO IPO TRB STC BBD NBD HMS RMS), <RPT n>, <FG c>, <BG c>,
// <MOSAIC c>, <APA r [c]>, <CLUT n>, <PROTECT>, <UNPROTECT>, <SCROLLAREA t b>,
// <NOSCROLLAREA t b>, <SCROLLUP>, <SCROLLDOWN>, <IMPLICIT on|off>,
// <FLASHFORM p>, <G0..G3 primary|supplementary|mosaic2|mosaic3|drcs>, <LS2>
// <LS3> <LS1R> <LS2R> <LS3R>, <PARALLEL>, <SERIAL>, <SCREENBG c>, <ROWFG c>,
// <ROWBG c>, <ROWATTR name>, <RESET serial|parallel [keep]>,
// <SERVICEBREAK r>, <COLOURS index rgb...>, <RESETCOLOURS>,
// <DRCSCOLOURS a b c d>, <LT> for "<", and hex bytes such as <1B 23>.
// In serial mode <STC> is sent as CSI 0x42, since 0x9F means RMS there.
// Every page is framed: reset, header row, page number right-aligned in the
// last row, cursor on, and the end-of-page byte 0x1A.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zz {

constexpr uint8_t DemoEndOfPage = 0x1A;
constexpr std::string_view DemoIndexFileName = "DEMO.IDX";
constexpr std::string_view DemoStartPage = "0a";
// Fields of one form page, and the cells of one field.
constexpr size_t DemoMaxFields = 6;
constexpr int DemoMaxFieldLength = 38;

struct DemoField {
    int row = 0;     // 1-based
    int column = 0;  // 1-based
    int length = 0;  // cells
    std::string label;  // code page 437
};

struct DemoPageInfo {
    std::string id;    // "10a"
    int rows = 24;
    std::string next;  // empty: the next letter, if that page exists
    std::array<std::string, 10> choices;
    std::vector<DemoField> fields;
    int cursorRow = 0;  // 0: the last row
    int cursorColumn = 1;
};

struct DemoPage {
    DemoPageInfo info;
    std::string bytes;  // CEPT, ending with 0x1A
};

struct DemoCompileResult {
    bool ok = false;
    DemoPage page;
    int line = 0;  // of the error
    std::string error;
};

// Compiles one page source.
DemoCompileResult compileDemoPage(std::string_view source);

// A page number: 1-7 digits and one small letter.
bool isDemoPageId(std::string_view id);
// "10a" -> "10A.CPT".
std::string demoPageFileName(std::string_view id);

// One line of the index file per page (tab-separated, code page 437).
std::string formatDemoIndexLine(const DemoPageInfo& info);
std::optional<DemoPageInfo> parseDemoIndexLine(std::string_view line);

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
