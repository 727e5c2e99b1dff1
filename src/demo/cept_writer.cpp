#include "demo/cept_writer.h"

#include <algorithm>
#include <map>

#include "platform/code_page.h"

namespace zz {

namespace {

constexpr uint8_t SS2 = 0x19;
constexpr uint8_t US = 0x1F;

// Characters of the supplementary set (byte 0x21..0x7E) that have no form
// in the primary set.
const std::map<uint32_t, uint8_t>& supplementaryBytes() {
    static const std::map<uint32_t, uint8_t> table = {
        {0x00A1, 0x21}, {0x00A2, 0x22}, {0x00A3, 0x23}, {0x00A5, 0x25}, {0x00A7, 0x27}, {0x00A4, 0x28},
        {0x2018, 0x29}, {0x201C, 0x2A}, {0x00AB, 0x2B}, {0x2190, 0x2C}, {0x2191, 0x2D}, {0x2192, 0x2E},
        {0x2193, 0x2F}, {0x00B0, 0x30}, {0x00B1, 0x31}, {0x00B2, 0x32}, {0x00B3, 0x33}, {0x00D7, 0x34},
        {0x00B5, 0x35}, {0x00B6, 0x36}, {0x00B7, 0x37}, {0x00F7, 0x38}, {0x2019, 0x39}, {0x201D, 0x3A},
        {0x00BB, 0x3B}, {0x00BC, 0x3C}, {0x00BD, 0x3D}, {0x00BE, 0x3E}, {0x00BF, 0x3F}, {0x2015, 0x50},
        {0x00B9, 0x51}, {0x00AE, 0x52}, {0x00A9, 0x53}, {0x2122, 0x54}, {0x266A, 0x55}, {0x00AC, 0x56},
        {0x00A6, 0x57}, {0x215B, 0x5C}, {0x215C, 0x5D}, {0x215D, 0x5E}, {0x215E, 0x5F}, {0x2126, 0x60},
        {0x00C6, 0x61}, {0x0110, 0x62}, {0x00AA, 0x63}, {0x0126, 0x64}, {0x0132, 0x66}, {0x013F, 0x67},
        {0x0141, 0x68}, {0x00D8, 0x69}, {0x0152, 0x6A}, {0x00BA, 0x6B}, {0x00DE, 0x6C}, {0x0166, 0x6D},
        {0x014A, 0x6E}, {0x0149, 0x6F}, {0x0138, 0x70}, {0x00E6, 0x71}, {0x0111, 0x72}, {0x00F0, 0x73},
        {0x0127, 0x74}, {0x0131, 0x75}, {0x0133, 0x76}, {0x0140, 0x77}, {0x0142, 0x78}, {0x00F8, 0x79},
        {0x0153, 0x7A}, {0x00DF, 0x7B}, {0x00FE, 0x7C}, {0x0167, 0x7D}, {0x014B, 0x7E},
    };
    return table;
}

struct Accent {
    uint8_t mark;
    char base;
};

// Accented letters: the non-spacing mark of the supplementary set and the
// base letter (capital in the table; the small form is the next code point
// where Unicode pairs them).
const std::map<uint32_t, Accent>& accentedLetters() {
    static const std::map<uint32_t, Accent> table = [] {
        std::map<uint32_t, Accent> t;
        // Latin-1: capitals at 0xC0.., small letters 0x20 above.
        const struct { uint32_t cp; uint8_t mark; char base; } latin1[] = {
            {0xC0, 0x41, 'A'}, {0xC1, 0x42, 'A'}, {0xC2, 0x43, 'A'}, {0xC3, 0x44, 'A'}, {0xC4, 0x48, 'A'},
            {0xC5, 0x4A, 'A'}, {0xC7, 0x4B, 'C'}, {0xC8, 0x41, 'E'}, {0xC9, 0x42, 'E'}, {0xCA, 0x43, 'E'},
            {0xCB, 0x48, 'E'}, {0xCC, 0x41, 'I'}, {0xCD, 0x42, 'I'}, {0xCE, 0x43, 'I'}, {0xCF, 0x48, 'I'},
            {0xD1, 0x44, 'N'}, {0xD2, 0x41, 'O'}, {0xD3, 0x42, 'O'}, {0xD4, 0x43, 'O'}, {0xD5, 0x44, 'O'},
            {0xD6, 0x48, 'O'}, {0xD9, 0x41, 'U'}, {0xDA, 0x42, 'U'}, {0xDB, 0x43, 'U'}, {0xDC, 0x48, 'U'},
            {0xDD, 0x42, 'Y'},
        };
        for (const auto& e : latin1) {
            t[e.cp] = {e.mark, e.base};
            t[e.cp + 0x20] = {e.mark, static_cast<char>(e.base + 0x20)};
        }
        t[0xFF] = {0x48, 'y'};
        // Latin Extended-A pairs (capital, small) that the composed font holds.
        const struct { uint32_t cp; uint8_t mark; char base; } pairs[] = {
            {0x100, 0x45, 'A'}, {0x102, 0x46, 'A'}, {0x104, 0x4E, 'A'}, {0x106, 0x42, 'C'}, {0x108, 0x43, 'C'},
            {0x10A, 0x47, 'C'}, {0x10C, 0x4F, 'C'}, {0x10E, 0x4F, 'D'}, {0x112, 0x45, 'E'}, {0x116, 0x47, 'E'},
            {0x118, 0x4E, 'E'}, {0x11A, 0x4F, 'E'}, {0x11C, 0x43, 'G'}, {0x11E, 0x46, 'G'}, {0x120, 0x47, 'G'},
            {0x124, 0x43, 'H'}, {0x128, 0x44, 'I'}, {0x12A, 0x45, 'I'}, {0x12E, 0x4E, 'I'}, {0x134, 0x43, 'J'},
            {0x136, 0x4B, 'K'}, {0x139, 0x42, 'L'}, {0x13B, 0x4B, 'L'}, {0x13D, 0x4F, 'L'}, {0x143, 0x42, 'N'},
            {0x145, 0x4B, 'N'}, {0x147, 0x4F, 'N'}, {0x14C, 0x45, 'O'}, {0x150, 0x4D, 'O'}, {0x154, 0x42, 'R'},
            {0x156, 0x4B, 'R'}, {0x158, 0x4F, 'R'}, {0x15A, 0x42, 'S'}, {0x15C, 0x43, 'S'}, {0x15E, 0x4B, 'S'},
            {0x160, 0x4F, 'S'}, {0x162, 0x4B, 'T'}, {0x164, 0x4F, 'T'}, {0x168, 0x44, 'U'}, {0x16A, 0x45, 'U'},
            {0x16C, 0x46, 'U'}, {0x16E, 0x4A, 'U'}, {0x170, 0x4D, 'U'}, {0x172, 0x4E, 'U'}, {0x174, 0x43, 'W'},
            {0x176, 0x43, 'Y'}, {0x179, 0x42, 'Z'}, {0x17B, 0x47, 'Z'}, {0x17D, 0x4F, 'Z'},
        };
        for (const auto& e : pairs) {
            t[e.cp] = {e.mark, e.base};
            t[e.cp + 1] = {e.mark, static_cast<char>(e.base + 0x20)};
        }
        t[0x122] = {0x4B, 'G'};  // the small g takes an acute instead of a cedilla
        t[0x1F5] = {0x42, 'g'};
        t[0x130] = {0x47, 'I'};
        t[0x178] = {0x48, 'Y'};
        return t;
    }();
    return table;
}

// Spacing forms of the marks: the mark over a blank.
const std::map<uint32_t, uint8_t>& spacingMarks() {
    static const std::map<uint32_t, uint8_t> table = {
        {0x00B4, 0x42}, {0x02C6, 0x43}, {0x02DC, 0x44}, {0x00AF, 0x45}, {0x02D8, 0x46}, {0x02D9, 0x47},
        {0x00A8, 0x48}, {0x02DA, 0x4A}, {0x00B8, 0x4B}, {0x02DD, 0x4D}, {0x02DB, 0x4E}, {0x02C7, 0x4F},
    };
    return table;
}

}  // namespace

std::string ceptForCodePoint(uint32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return std::string(1, static_cast<char>(cp));
    if (cp == 0xA0) return " ";
    if (auto it = supplementaryBytes().find(cp); it != supplementaryBytes().end())
        return std::string{static_cast<char>(SS2), static_cast<char>(it->second)};
    if (auto it = accentedLetters().find(cp); it != accentedLetters().end())
        return std::string{static_cast<char>(SS2), static_cast<char>(it->second.mark), it->second.base};
    if (auto it = spacingMarks().find(cp); it != spacingMarks().end())
        return std::string{static_cast<char>(SS2), static_cast<char>(it->second), ' '};
    return {};
}

std::string ceptFor437(uint8_t c) {
    // Of the control range only the section sign is a character of the page.
    return ceptForCodePoint(c == 0x15 ? cp437GlyphToUnicode(c) : cp437ToUnicode(c));
}

void CeptWriter::beginPage(int rows) {
    rows_ = rows == 20 ? 20 : 24;
    byte(0x14);                                 // cursor off while the page builds
    bytes(std::string_view("\x1f\x2f\x42", 3));  // parallel mode, page and character sets reset
    bytes(std::string_view("\x1f\x26\x21", 3));  // default colours
    if (rows_ == 20) bytes(std::string_view("\x1f\x2d\x42\x1f\x41\x41", 6));
    else bytes(std::string_view("\x1f\x2d\x1f\x41\x41", 5));
    byte(0x0C);
    // Header row: provider and price, protected like a service's.
    apa(1, 1);
    bytes(std::string_view("\x1b\x23\x21\x54", 4));  // row background blue
    foreground(3);
    text437(" ZOZIZOZU Demo-Dienst");
    apa(1, 31);
    text437("   0,00 DM");
    apa(1, 1);  // the last character wrapped the cursor into row 2
    bytes(std::string_view("\x9b\x31\x50", 3));
}

void CeptWriter::endPage(std::string_view id, int cursorRow, int cursorColumn) {
    int column = std::max(1, 41 - static_cast<int>(id.size()));
    apa(rows_, column);
    bytes(std::string_view("\x1b\x28\x40\x0f", 4));  // G0 primary in GL for the number
    text437(id.substr(0, 40));
    apa(std::clamp(cursorRow, 1, rows_), std::clamp(cursorColumn, 1, 40));
    byte(0x11);
    byte(DemoEndOfPage);
}

void CeptWriter::apa(int row, int column) {
    byte(US);
    byte(static_cast<uint8_t>(0x40 + std::clamp(row, 1, 24)));
    byte(static_cast<uint8_t>(0x40 + std::clamp(column, 1, 40)));
}

void CeptWriter::text437(std::string_view text) {
    for (char c : text) {
        std::string b = ceptFor437(static_cast<uint8_t>(c));
        bytes(b.empty() ? std::string_view(" ") : std::string_view(b));
    }
}

}  // namespace zz
