/*
 * Compiles the text source of a demo page into a CEPT byte stream with page data, and converts
 * that page data to and from one tab-separated index line. The compiler reads the directives
 * first, because the row count shapes the frame, and then writes frame start, content and frame
 * end through CeptWriter. Page text goes from UTF-8 to code points to CEPT bytes, while field
 * labels are kept in code page 437. Attribute mode and a pending definition are tracked as bytes
 * go out, so the order of tags matters. The first error wins, and a failed compile returns no
 * page.
 */
#include "demo/demo_pages.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <set>

namespace zz {

namespace {

// Prefix for a single character of the supplementary set; the byte after it picks the character or
// a non-spacing mark.
constexpr uint8_t SS2 = 0x19;
// Starts a unit such as cursor positioning or a colour or character definition, which is why it
// can also end an open definition.
constexpr uint8_t US = 0x1F;
constexpr uint8_t ESC = 0x1B;
constexpr uint8_t CSI = 0x9B;

// Code page 437 upper half as Unicode; 0 where the demo has no use for it.
constexpr uint16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x0000, 0x0000, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x0000, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0x0000, 0x00DF, 0x0000, 0x0000, 0x0000, 0x0000, 0x00B5, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x00B1, 0x0000, 0x0000, 0x0000, 0x0000, 0x00F7, 0x0000,
    0x00B0, 0x0000, 0x00B7, 0x0000, 0x0000, 0x00B2, 0x0000, 0x0020,
};

// Returns 0 for bytes without a mapping, among them 0x7F and the control range apart from 0x15.
// Callers treat 0 as "no character", so no byte may map to U+0000 on purpose.
uint32_t unicodeFor437(uint8_t c) {
    if (c == 0x15) return 0x00A7;  // the section sign sits in the control range
    if (c >= 0x20 && c < 0x7F) return c;
    if (c >= 0x80) return kCp437High[c - 0x80];
    return 0;
}

// Characters of the supplementary set (byte 0x21..0x7E) that have no form
// in the primary set.
const std::map<uint32_t, uint8_t>& supplementaryBytes() {
    // Built on first use and shared afterwards. The byte follows SS2 in the output, so U+00B0
    // becomes 19 30.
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

// A mark is sent before its base letter, and the terminal combines the two in one cell.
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
        // Adding 0x20 works for both the code point and the ASCII base: 0xC4 with 'A' also yields
        // 0xE4 with 'a', both with mark 0x48.
        for (const auto& e : latin1) {
            t[e.cp] = {e.mark, e.base};
            t[e.cp + 0x20] = {e.mark, static_cast<char>(e.base + 0x20)};
        }
        // Its capital is U+0178, not 0xDF, so the 0x20 rule cannot produce this pair; the capital
        // is added further down.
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
        // Here the small letter is the next code point, so 0x160 with 'S' also yields 0x161 with
        // 's'. A letter whose neighbour is not its small form must stay out of this list.
        for (const auto& e : pairs) {
            t[e.cp] = {e.mark, e.base};
            t[e.cp + 1] = {e.mark, static_cast<char>(e.base + 0x20)};
        }
        t[0x122] = {0x4B, 'G'};  // the small g takes an acute instead of a cedilla
        t[0x1F5] = {0x42, 'g'};
        // Entered alone because the small partner of this capital is the plain ASCII i, not
        // U+0131.
        t[0x130] = {0x47, 'I'};
        t[0x178] = {0x48, 'Y'};
        return t;
    }();
    return table;
}

// Spacing forms of the marks: the mark over a blank.
const std::map<uint32_t, uint8_t>& spacingMarks() {
    // The values are the same mark codes that accentedLetters uses; ceptForCodePoint sends a blank
    // in place of the base letter.
    static const std::map<uint32_t, uint8_t> table = {
        {0x00B4, 0x42}, {0x02C6, 0x43}, {0x02DC, 0x44}, {0x00AF, 0x45}, {0x02D8, 0x46}, {0x02D9, 0x47},
        {0x00A8, 0x48}, {0x02DA, 0x4A}, {0x00B8, 0x4B}, {0x02DD, 0x4D}, {0x02DB, 0x4E}, {0x02C7, 0x4F},
    };
    return table;
}

// Folds byte by byte. The cast to unsigned char is needed because std::toupper is undefined for
// negative values, which UTF-8 bytes can be where char is signed.
std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// Accepts the string only if the number uses up all of it, so "12x", " 12" and "+12" fail, as does
// a value too large for int. A minus sign is accepted, so callers check the range themselves.
bool parseInt(std::string_view s, int& value) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && p == s.data() + s.size();
}

// Returns -1 for a character that is not a hex digit; callers test for that before they combine
// digits.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isHexByte(std::string_view s) { return s.size() == 2 && hexValue(s[0]) >= 0 && hexValue(s[1]) >= 0; }

// Splits at runs of blanks and tabs, so no token is empty and a blank string gives an empty list.
std::vector<std::string> tokens(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        if (i > start) out.emplace_back(s.substr(start, i - start));
    }
    return out;
}

// Decodes one UTF-8 sequence at s[i]; advances i. Invalid input gives 0xFFFD.
uint32_t decodeUtf8(std::string_view s, size_t& i) {
    auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    // A lead byte announces one to three continuation bytes. A byte in 0x80..0xBF cannot start a
    // sequence and gives -1.
    int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (more < 0) return 0xFFFD;
    // The mask keeps the payload of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three more
    // bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    uint32_t cp = b & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        // The offending byte is not consumed, so the next call starts on it and a following valid
        // character is not lost.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = cp << 6 | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

// Unicode to code page 437 for field labels; 0 when there is none.
uint8_t cp437For(uint32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return static_cast<uint8_t>(cp);
    if (cp == 0xA7) return 0x15;
    // Unused table entries are 0, so a code point of 0 must not match them. U+00E4 is found at
    // index 4 and gives 0x84.
    for (int i = 0; i < 128; ++i)
        if (kCp437High[i] == cp && cp != 0) return static_cast<uint8_t>(0x80 + i);
    return 0;
}

// The index is the colour number that tag() and mosaic() add to their base codes, so both lists
// must keep the same order. "gelb", "YELLOW" and "3" all give 3; an unknown name gives -1.
int colourNumber(std::string_view name) {
    static const char* const english[] = {"BLACK", "RED", "GREEN", "YELLOW", "BLUE", "MAGENTA", "CYAN", "WHITE"};
    static const char* const german[] = {"SCHWARZ", "ROT", "GRUEN", "GELB", "BLAU", "MAGENTA", "CYAN", "WEISS"};
    std::string n = upper(name);
    for (int i = 0; i < 8; ++i)
        if (n == english[i] || n == german[i]) return i;
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '7') return n[0] - '0';
    return -1;
}

// Uses the same numbering as colourNumber. A character without its own case, '#' for instance,
// draws in white (7), so a typing slip in a picture raises no error.
int pixelColour(char c) {
    switch (c) {
    case 'k': return 0;
    case 'r': return 1;
    case 'g': return 2;
    case 'y': return 3;
    case 'b': return 4;
    case 'm': return 5;
    case 'c': return 6;
    default: return 7;
    }
}

bool pixelOff(char c) { return c == '.' || c == ' '; }

// Keeps the source line number, counted from 1, with the text so that errors found in a later pass
// still point to the right place.
struct Line {
    int number;
    std::string text;
};

// Holds the state of one compile. Nothing resets the members, so an object serves for one run;
// compileDemoPage makes a new one per page.
class PageCompiler {
public:
    DemoCompileResult run(std::string_view source);

private:
    // Keeps the first message and ignores later ones, as they may be mere consequences. Returning
    // false lets callers write "return fail(...)".
    bool fail(int line, std::string message) {
        if (error_.empty()) {
            error_ = std::move(message);
            errorLine_ = line;
        }
        return false;
    }
    bool header(const Line& line);
    bool content(const Line& line);
    bool tag(std::string_view body, int line);
    bool mosaic(const std::vector<std::string>& args, const std::vector<Line>& block, int line);
    bool drcs(const std::vector<std::string>& args, const std::vector<Line>& block, int line);
    bool text(uint32_t cp, int line);

    // The byte sink for page content. After a definition the first byte must be US, or the
    // terminal would take it as more definition data. A violation is recorded in error_ and the
    // byte is still written, which does no harm because run() hands out the bytes only when error_
    // is empty.
    void emit(uint8_t b) {
        if (needUnit_ && b != US && error_.empty()) {
            error_ = "a colour or character definition must be followed by a unit such as <APA>";
            errorLine_ = currentLine_;
        }
        needUnit_ = false;
        writer_.byte(b);
    }
    void emit(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) emit(b);
    }

    DemoPageInfo info_;
    CeptWriter writer_;
    // Mirrors the attribute mode the terminal is in after the bytes sent so far. It starts true
    // because beginPage() sends the parallel reset; the two must agree. Raw hex bytes in a tag do
    // not update it.
    bool parallel_ = true;
    // Set after a colour or character definition and cleared by the next emitted byte. It
    // therefore has to be set after the last emit() of the definition.
    bool needUnit_ = false;
    // Gives emit() a line to report, since it has no line parameter.
    int currentLine_ = 0;
    std::string error_;
    int errorLine_ = 0;
};

// Applies one directive to info_. The text must start with '@', which the caller has checked. A
// repeated directive replaces the earlier value, except @field, which adds another field.
bool PageCompiler::header(const Line& line) {
    std::vector<std::string> t = tokens(std::string_view(line.text).substr(1));
    if (t.empty()) return fail(line.number, "empty directive");
    std::string name = upper(t[0]);
    if (name == "PAGE") {
        if (t.size() != 2 || !isDemoPageId(t[1])) return fail(line.number, "@page needs a page number such as 10a");
        info_.id = t[1];
    } else if (name == "ROWS") {
        int rows = 0;
        if (t.size() != 2 || !parseInt(t[1], rows) || (rows != 20 && rows != 24))
            return fail(line.number, "@rows is 20 or 24");
        info_.rows = rows;
    } else if (name == "NEXT") {
        if (t.size() != 2 || !isDemoPageId(t[1])) return fail(line.number, "@next needs a page number");
        info_.next = t[1];
    } else if (name == "CHOICE") {
        int digit = -1;
        if (t.size() != 3 || !parseInt(t[1], digit) || digit < 0 || digit > 9 || !isDemoPageId(t[2]))
            return fail(line.number, "@choice needs a digit and a page number");
        info_.choices[static_cast<size_t>(digit)] = t[2];
    } else if (name == "FIELD") {
        DemoField f;
        if (t.size() < 5 || !parseInt(t[1], f.row) || !parseInt(t[2], f.column) || !parseInt(t[3], f.length))
            return fail(line.number, "@field needs row, column, length and a label");
        // Row 1 is the frame's header row, so fields start at row 2. The last cell is column +
        // length - 1: column 30 with length 11 ends exactly at 40. The lower limit for the row is
        // checked in run(), because @rows may come after @field.
        if (f.row < 2 || f.column < 1 || f.length < 1 || f.length > DemoMaxFieldLength || f.column + f.length - 1 > 40)
            return fail(line.number, "@field lies outside the page or is longer than 38");
        std::string label;
        // The label was split into tokens, so joining them turns runs of blanks and tabs into one
        // blank. Thus a label cannot hold a tab, the column separator of the index line.
        for (size_t k = 4; k < t.size(); ++k) label += (k > 4 ? " " : "") + t[k];
        for (size_t i = 0; i < label.size();) {
            uint32_t cp = decodeUtf8(label, i);
            uint8_t c = cp437For(cp);
            // Semicolon and comma separate fields and their parts in the index line, so a label
            // with one could not be read back. Invalid UTF-8 decodes to U+FFFD, which has no code
            // page 437 byte and is refused here too.
            if (c == 0 || c == ';' || c == ',') return fail(line.number, "@field label has a character it cannot keep");
            f.label.push_back(static_cast<char>(c));
        }
        if (info_.fields.size() >= DemoMaxFields) return fail(line.number, "at most six fields");
        info_.fields.push_back(std::move(f));
    } else if (name == "CURSOR") {
        if (t.size() != 3 || !parseInt(t[1], info_.cursorRow) || !parseInt(t[2], info_.cursorColumn) ||
            info_.cursorRow < 1 || info_.cursorColumn < 1 || info_.cursorColumn > 40)
            return fail(line.number, "@cursor needs row and column");
    } else if (name != "MOSAIC" && name != "DRCS" && name != "CHAR" && name != "END") {
        return fail(line.number, "unknown directive @" + t[0]);
    }
    return true;
}

// Sends one character in its CEPT form, or fails the compile when there is none, so that nothing
// is silently dropped from the page.
bool PageCompiler::text(uint32_t cp, int line) {
    std::string bytes = ceptForCodePoint(cp);
    if (bytes.empty()) {
        static const char hex[] = "0123456789ABCDEF";
        std::string code;
        for (int shift = 12; shift >= 0; shift -= 4) code += hex[(cp >> shift) & 15];
        return fail(line, "character U+" + code + " has no form on the page");
    }
    for (char c : bytes) emit(static_cast<uint8_t>(c));
    return true;
}

// Sends one source line as text and tags. The line end itself produces no bytes, so two source
// lines run on unless a tag such as <APR> or <APA> moves the cursor.
bool PageCompiler::content(const Line& line) {
    const std::string& s = line.text;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '<') {
            // A tag must close on its own line. A literal '<' is written as <LT>, while '>'
            // outside a tag is ordinary text.
            size_t end = s.find('>', i);
            if (end == std::string::npos) return fail(line.number, "tag without '>'");
            if (!tag(std::string_view(s).substr(i + 1, end - i - 1), line.number)) return false;
            i = end + 1;
            continue;
        }
        uint32_t cp = decodeUtf8(s, i);
        if (cp == '\r') continue;
        if (!text(cp, line.number)) return false;
    }
    // emit() reports a missing unit through error_ alone, so the state is checked here and not
    // just the return values above.
    return error_.empty();
}

// Translates one tag, without its brackets, into control bytes. The branches are tried in order,
// and several also test the argument count, so a known name with wrong arguments can fall through
// to "unknown tag" at the end.
bool PageCompiler::tag(std::string_view body, int line) {
    std::vector<std::string> t = tokens(body);
    if (t.empty()) return fail(line, "empty tag");
    // Tokens that are all two hex digits go out as raw bytes, as in <1B 23>. This test comes
    // before the names, so a new tag name made of two letters from A to F would be read as a byte.
    if (std::all_of(t.begin(), t.end(), [](const std::string& x) { return isHexByte(x); })) {
        for (const std::string& x : t) {
            int b = hexValue(x[0]) * 16 + hexValue(x[1]);
            if (b < 8) return fail(line, "bytes 00-07 never reach the page");
            if (b == DemoEndOfPage) return fail(line, "the end-of-page byte is added at the end");
            emit(static_cast<uint8_t>(b));
        }
        return true;
    }
    std::string name = upper(t[0]);
    size_t argc = t.size() - 1;
    // Checks that argument k exists, is a whole number and lies in the range. v may already hold
    // the rejected number when this returns false.
    auto number = [&](size_t k, int low, int high, int& v) {
        return k < t.size() && parseInt(t[k], v) && v >= low && v <= high;
    };

    static const std::map<std::string, uint8_t> simple = {
        {"APB", 0x08}, {"APF", 0x09}, {"APD", 0x0A}, {"APU", 0x0B}, {"CS", 0x0C}, {"CLS", 0x0C},
        {"APR", 0x0D}, {"SO", 0x0E}, {"LS1", 0x0E}, {"SI", 0x0F}, {"LS0", 0x0F}, {"CON", 0x11},
        {"COF", 0x14}, {"CAN", 0x18}, {"SS2", 0x19}, {"SS3", 0x1D}, {"APH", 0x1E}, {"FSH", 0x88},
        {"STD", 0x89}, {"EBX", 0x8A}, {"SBX", 0x8B}, {"NSZ", 0x8C}, {"DBH", 0x8D}, {"DBW", 0x8E},
        {"DBS", 0x8F}, {"CDY", 0x98}, {"STL", 0x99}, {"SPL", 0x9A}, {"NPO", 0x9C}, {"IPO", 0x9D},
        {"TRB", 0x9E}, {"STC", 0x9F}, {"BBD", 0x9C}, {"NBD", 0x9D}, {"HMS", 0x9E}, {"RMS", 0x9F},
    };
    if (auto it = simple.find(name); it != simple.end() && argc == 0) {
        // 0x9C..0x9F mean different things in the two modes.
        static const std::set<std::string> parallelOnly = {"NPO", "IPO", "TRB"};
        static const std::set<std::string> serialOnly = {"BBD", "NBD", "HMS", "RMS"};
        // Two names can share a byte, as NPO and BBD share 0x9C, so a name from the wrong mode
        // would be sent without complaint but do something else.
        if (!parallel_ && parallelOnly.count(name)) return fail(line, "<" + name + "> is a parallel attribute");
        if (parallel_ && serialOnly.count(name)) return fail(line, "<" + name + "> is a serial attribute");
        if (!parallel_ && name == "STC") emit({CSI, 0x42});  // 0x9F is RMS in serial mode
        else emit(it->second);
        return true;
    }
    if (name == "LT" && argc == 0) {
        emit('<');
        return true;
    }
    if (name == "RPT") {
        int n = 0;
        if (argc != 1 || !number(1, 1, 62, n)) return fail(line, "<RPT n> repeats 1 to 62 times");
        // The count is offset by 0x40, so 1 to 62 become 0x41 to 0x7E and stay printable; <RPT 10>
        // gives 12 4A.
        emit({0x12, static_cast<uint8_t>(0x40 + n)});
        return true;
    }
    if (name == "FG" || name == "BG" || name == "MOSAIC" || name == "SCREENBG" || name == "ROWFG" || name == "ROWBG") {
        // A wrong number of arguments also gives -1 and ends in the same error as an unknown
        // colour. TRANSPARENT is accepted here for SCREENBG alone; for a row it is written as
        // <ROWATTR TRANSPARENT>.
        int c = argc == 1 ? colourNumber(t[1]) : -1;
        bool transparent = argc == 1 && upper(t[1]) == "TRANSPARENT";
        if (transparent && name == "SCREENBG") {
            emit({ESC, 0x23, 0x20, 0x5E});
            return true;
        }
        if (c < 0) return fail(line, "<" + name + "> needs a colour");
        if (name == "BG" && !parallel_) return fail(line, "<BG> in serial mode is a mosaic colour: use <MOSAIC>, <NBD> or <BBD>");
        if (name == "MOSAIC" && parallel_) return fail(line, "<MOSAIC> colours are serial attributes");
        // The colour number is added to the base code: <FG YELLOW> gives 83, <BG BLUE> gives 94
        // and <ROWBG BLUE> gives 1B 23 21 54.
        if (name == "FG") emit(static_cast<uint8_t>(0x80 + c));
        else if (name == "BG" || name == "MOSAIC") emit(static_cast<uint8_t>(0x90 + c));
        else if (name == "SCREENBG") emit({ESC, 0x23, 0x20, static_cast<uint8_t>(0x50 + c)});
        else if (name == "ROWFG") emit({ESC, 0x23, 0x21, static_cast<uint8_t>(0x40 + c)});
        else emit({ESC, 0x23, 0x21, static_cast<uint8_t>(0x50 + c)});
        return true;
    }
    if (name == "ROWATTR") {
        static const std::map<std::string, uint8_t> attrs = {
            {"FSH", 0x48}, {"STD", 0x49}, {"EBX", 0x4A}, {"SBX", 0x4B}, {"NSZ", 0x4C}, {"CDY", 0x58},
            {"STL", 0x59}, {"SPL", 0x5A}, {"NPO", 0x5C}, {"IPO", 0x5D}, {"TRANSPARENT", 0x5E}, {"STC", 0x5F},
        };
        auto it = argc == 1 ? attrs.find(upper(t[1])) : attrs.end();
        if (it == attrs.end()) return fail(line, "unknown row attribute");
        emit({ESC, 0x23, 0x21, it->second});
        return true;
    }
    if (name == "APA") {
        // The column stays 1 when it is left out. Row and column are sent with 0x40 added, so <APA
        // 5 10> gives 1F 45 4A.
        int r = 0, c = 1;
        if (argc < 1 || argc > 2 || !number(1, 1, info_.rows, r) || (argc == 2 && !number(2, 1, 40, c)))
            return fail(line, "<APA row col> lies outside the page");
        emit({US, static_cast<uint8_t>(0x40 + r), static_cast<uint8_t>(0x40 + c)});
        return true;
    }
    if (name == "CLUT") {
        int n = 0;
        if (argc != 1 || !number(1, 0, 3, n)) return fail(line, "<CLUT n> takes 0 to 3");
        emit({CSI, static_cast<uint8_t>(0x30 + n), 0x40});
        return true;
    }
    if (name == "PROTECT" || name == "UNPROTECT") {
        emit({CSI, 0x31, static_cast<uint8_t>(name == "PROTECT" ? 0x50 : 0x51)});
        return true;
    }
    if (name == "SCROLLAREA" || name == "NOSCROLLAREA") {
        int top = 0, bottom = 0;
        // The lower limit for bottom is the top just parsed, so this relies on || evaluating from
        // left to right. The row limit is the page's own, 20 or 24.
        if (argc != 2 || !number(1, 1, info_.rows, top) || !number(2, top, info_.rows, bottom))
            return fail(line, "<" + name + " top bottom> needs rows of the page");
        emit(CSI);
        // Here the rows go out as decimal digits, not as an offset byte: <SCROLLAREA 5 20> gives
        // 9B 35 3B 32 30 55.
        for (char d : std::to_string(top)) emit(static_cast<uint8_t>(d));
        emit(0x3B);
        for (char d : std::to_string(bottom)) emit(static_cast<uint8_t>(d));
        emit(static_cast<uint8_t>(name == "SCROLLAREA" ? 0x55 : 0x56));
        return true;
    }
    if (name == "SCROLLUP" || name == "SCROLLDOWN") {
        emit({CSI, static_cast<uint8_t>(name == "SCROLLUP" ? 0x30 : 0x31), 0x60});
        return true;
    }
    if (name == "IMPLICIT") {
        std::string v = argc == 1 ? upper(t[1]) : "";
        if (v != "ON" && v != "OFF") return fail(line, "<IMPLICIT on|off>");
        emit({CSI, static_cast<uint8_t>(v == "ON" ? 0x32 : 0x33), 0x60});
        return true;
    }
    if (name == "FLASHFORM") {
        int p = 0;
        if (argc != 1 || !number(1, 0, 6, p)) return fail(line, "<FLASHFORM p> takes 0 to 6");
        emit({CSI, static_cast<uint8_t>(0x30 + p), 0x41});
        return true;
    }
    if (name.size() == 2 && name[0] == 'G' && name[1] >= '0' && name[1] <= '3') {
        static const std::map<std::string, uint8_t> sets = {
            {"PRIMARY", 0x40}, {"SUPPLEMENTARY", 0x62}, {"MOSAIC2", 0x63}, {"MOSAIC3", 0x64}, {"DRCS", 0x20},
        };
        auto it = argc == 1 ? sets.find(upper(t[1])) : sets.end();
        if (it == sets.end()) return fail(line, "<" + name + "> needs a character set");
        // G0 to G3 become 0x28 to 0x2B, so <G1 MOSAIC2> gives 1B 29 63. This loads a set into a G
        // position; a shift such as <SO> or <LS2> puts it to use.
        emit({ESC, static_cast<uint8_t>(0x28 + name[1] - '0'), it->second});
        // For DRCS the table value is an intermediate byte, and the sequence is complete only with
        // this final one.
        if (it->second == 0x20) emit(0x40);
        return true;
    }
    static const std::map<std::string, uint8_t> shifts = {
        {"LS2", 0x6E}, {"LS3", 0x6F}, {"LS1R", 0x7E}, {"LS2R", 0x7D}, {"LS3R", 0x7C},
    };
    if (auto it = shifts.find(name); it != shifts.end() && argc == 0) {
        emit({ESC, it->second});
        return true;
    }
    if ((name == "PARALLEL" || name == "SERIAL") && argc == 0) {
        // Later tags and @mosaic are checked against this mode, so it has to change together with
        // the bytes sent. <RESET> does the same.
        parallel_ = name == "PARALLEL";
        emit({ESC, 0x22, static_cast<uint8_t>(parallel_ ? 0x41 : 0x40)});
        return true;
    }
    if (name == "RESET") {
        std::string mode = argc >= 1 ? upper(t[1]) : "";
        bool keep = argc == 2 && upper(t[2]) == "KEEP";
        if ((mode != "SERIAL" && mode != "PARALLEL") || (argc == 2 && !keep) || argc > 2)
            return fail(line, "<RESET serial|parallel [keep]>");
        parallel_ = mode == "PARALLEL";
        // Adds 1 for parallel mode to one of two base codes: plain serial 41, plain parallel 42,
        // keeping serial 43, keeping parallel 44.
        emit({US, 0x2F, static_cast<uint8_t>((keep ? 0x43 : 0x41) + (parallel_ ? 1 : 0))});
        return true;
    }
    if (name == "SERVICEBREAK") {
        int r = 0;
        if (argc != 1 || !number(1, 1, info_.rows, r)) return fail(line, "<SERVICEBREAK row>");
        emit({US, 0x2F, 0x40, static_cast<uint8_t>(0x40 + r)});
        return true;
    }
    if (name == "RESETCOLOURS" && argc == 0) {
        emit({US, 0x26, 0x21});
        needUnit_ = true;
        return true;
    }
    if (name == "COLOURS") {
        int index = 0;
        // There are argc - 1 colours. Index 30 takes two of them (30 + 3 - 1 = 32) but not three.
        if (argc < 2 || !number(1, 0, 31, index) || index + static_cast<int>(argc) - 1 > 32)
            return fail(line, "<COLOURS index rgb...> defines entries 0 to 31");
        // The first entry's index is sent as two decimal digits, so 17 becomes 31 37.
        emit({US, 0x26, 0x20, US, 0x26, static_cast<uint8_t>(0x30 + index / 10), static_cast<uint8_t>(0x30 + index % 10)});
        for (size_t k = 2; k < t.size(); ++k) {
            const std::string& rgb = t[k];
            if (rgb.size() != 3 || hexValue(rgb[0]) < 0 || hexValue(rgb[1]) < 0 || hexValue(rgb[2]) < 0)
                return fail(line, "colours are three hex digits: red, green, blue");
            int r = hexValue(rgb[0]), g = hexValue(rgb[1]), b = hexValue(rgb[2]);
            auto pick = [](int v, int bit) { return (v >> bit) & 1; };
            // The two bytes interleave the channels, with the two high bits of red, green and blue
            // in the first and the two low bits in the second. For F80 the first is 0x40 | 0x20 |
            // 0x10 | 0x04 = 0x74 and the second is 0x40 | 0x20 | 0x04 = 0x64.
            int b1 = 0x40 | pick(r, 3) << 5 | pick(g, 3) << 4 | pick(b, 3) << 3 | pick(r, 2) << 2 | pick(g, 2) << 1 | pick(b, 2);
            int b2 = 0x40 | pick(r, 1) << 5 | pick(g, 1) << 4 | pick(b, 1) << 3 | pick(r, 0) << 2 | pick(g, 0) << 1 | pick(b, 0);
            emit({static_cast<uint8_t>(b1), static_cast<uint8_t>(b2)});
        }
        needUnit_ = true;
        return true;
    }
    if (name == "DRCSCOLOURS") {
        if (argc < 1 || argc > 4) return fail(line, "<DRCSCOLOURS> takes one to four colour entries");
        emit({US, 0x26, 0x20, 0x22, 0x20, 0x35, 0x40, US, 0x26, 0x30});
        for (size_t k = 1; k < t.size(); ++k) {
            int v = 0;
            if (!number(k, 0, 31, v)) return fail(line, "DRCS colours are entries 0 to 31");
            emit(static_cast<uint8_t>(0x40 + v));
        }
        needUnit_ = true;
        return true;
    }
    return fail(line, "unknown tag <" + t[0] + ">");
}

// Draws a block of pixel lines as mosaic characters, two pixels wide and three high per cell. Rows
// are placed one by one with their own cursor position, so the picture does not depend on where
// the cursor was.
bool PageCompiler::mosaic(const std::vector<std::string>& args, const std::vector<Line>& block, int line) {
    int row = 0, column = 0;
    if (args.size() < 2 || !parseInt(args[0], row) || !parseInt(args[1], column) || row < 1 || column < 1 || column > 40)
        return fail(line, "@mosaic needs row and column");
    // The drawing below uses 0x90 + n for the background, a code that <BG> refuses in serial mode
    // because it is a mosaic colour there.
    if (!parallel_) return fail(line, "@mosaic pictures are drawn in parallel mode");
    bool separated = false;
    int background = -1;
    for (size_t k = 2; k < args.size(); ++k) {
        std::string a = upper(args[k]);
        if (a == "SEPARATED") separated = true;
        else if (a.rfind("BG=", 0) == 0 && (background = colourNumber(a.substr(3))) >= 0) continue;
        else return fail(line, "unknown @mosaic option " + args[k]);
    }
    // Blank lines count as pixel lines, since run() keeps them for @mosaic. A stray empty line
    // before @end therefore breaks the multiple of three.
    if (block.size() % 3 != 0) return fail(line, "a mosaic picture has three pixel lines per row");
    size_t width = 0;
    for (const Line& l : block) width = std::max(width, l.text.size());
    // Rounds up, so a picture seven pixels wide takes four cells; the missing right half is
    // treated as off.
    size_t cells = (width + 1) / 2;
    int cellRows = static_cast<int>(block.size() / 3);
    if (row + cellRows - 1 > info_.rows || column + static_cast<int>(cells) - 1 > 40)
        return fail(line, "the mosaic picture does not fit on the page");
    // Bits for [row][column] of a cell. 0x20 is left out because it is set in the base code. Top
    // left plus bottom right gives 0x20 | 0x01 | 0x40 = 0x61, and a full cell gives 0x7F.
    static const int bits[3][2] = {{0x01, 0x02}, {0x04, 0x08}, {0x10, 0x40}};
    emit({ESC, 0x29, 0x63});  // G1: the second mosaic set
    for (int cr = 0; cr < cellRows; ++cr) {
        currentLine_ = block[static_cast<size_t>(cr) * 3].number;
        // Separation, background and the shift to G1 are sent again after each positioning, so a
        // row does not rely on attributes left by the row before.
        emit({US, static_cast<uint8_t>(0x40 + row + cr), static_cast<uint8_t>(0x40 + column)});
        if (separated) emit(0x9A);
        if (background >= 0) emit(static_cast<uint8_t>(0x90 + background));
        emit(0x0E);
        int current = 7;  // APA makes the foreground white
        for (size_t cell = 0; cell < cells; ++cell) {
            int code = 0x20, colour = -1;
            for (int y = 0; y < 3; ++y) {
                const std::string& text = block[static_cast<size_t>(cr) * 3 + static_cast<size_t>(y)].text;
                for (int x = 0; x < 2; ++x) {
                    size_t at = cell * 2 + static_cast<size_t>(x);
                    // Lines may be shorter than the widest one; the rest of the row counts as off.
                    char p = at < text.size() ? text[at] : '.';
                    if (pixelOff(p)) continue;
                    int c = pixelColour(p);
                    // A cell has one foreground colour, so lit pixels of two colours cannot share
                    // it. Pixels that are off do not take part in this check.
                    if (colour >= 0 && c != colour)
                        return fail(block[static_cast<size_t>(cr) * 3 + static_cast<size_t>(y)].number,
                                    "one mosaic cell holds one colour");
                    colour = c;
                    code |= bits[y][x];
                }
            }
            // A colour code goes out only on a change. An empty cell leaves colour at -1 and does
            // not disturb the current one, so a red run broken by blanks needs a single code.
            if (colour >= 0 && colour != current) {
                emit(static_cast<uint8_t>(0x80 + colour));
                current = colour;
            }
            emit(static_cast<uint8_t>(code));
        }
        // Shifts back to G0, so text after the picture is not shown as mosaics.
        emit(0x0F);
    }
    return error_.empty();
}

// Compiles a block of @char patterns into character definitions: one header for the whole block,
// then a unit per character. The page's row count affects the pattern height, which is why
// directives are read before any block.
bool PageCompiler::drcs(const std::vector<std::string>& args, const std::vector<Line>& block, int line) {
    if (args.size() < 2) return fail(line, "@drcs needs a resolution and bits per pixel");
    std::string res = upper(args[0]);
    int cls = res == "12X10" ? 0 : res == "6X10" ? 1 : res == "6X5" ? 2 : -1;
    int bits = 0;
    if (cls < 0 || !parseInt(args[1], bits) || (bits != 1 && bits != 2 && bits != 4))
        return fail(line, "@drcs 12x10|6x10|6x5 1|2|4");
    if ((cls == 0 && bits == 4) || (cls == 2 && bits == 1)) return fail(line, "this resolution cannot show that many bits");
    bool clear = args.size() == 3 && upper(args[2]) == "CLEAR";
    if (args.size() > 3 || (args.size() == 3 && !clear)) return fail(line, "unknown @drcs option");
    // A page of 20 rows has taller cells, so a 12x10 or 6x10 character then needs 12 pixel rows
    // instead of 10, and a 6x5 character 6 instead of 5.
    int height = info_.rows == 20 ? 12 : 10;
    int rows = cls == 2 ? height / 2 : height;
    int width = cls == 0 ? 12 : 6;
    // Such a character takes up two consecutive codes: one defined at 21 also occupies 22, so the
    // next may start at 23.
    int units = (cls == 0 && bits == 2) || (cls == 1 && bits == 4) ? 2 : 1;
    // With height 12 this is 0x20 + 85 - 1 = 0x74, so codes end earlier on 20-row pages. With
    // height 10 it is 0x85, and the limit of 0x7F in the check below applies instead.
    int lastCode = 0x20 + 2048 / (height * 2) - 1;  // the store holds this many units

    emit({US, 0x23, 0x20});
    if (clear) emit(0x28);
    emit({static_cast<uint8_t>(cls == 0 ? 0x47 : cls == 1 ? 0x4B : 0x4C), static_cast<uint8_t>(0x40 + bits)});

    // Codes taken so far in this block, including the second code of a two-unit character, so
    // partial overlaps are found as well as duplicates.
    std::set<int> used;
    size_t k = 0;
    while (k < block.size()) {
        const Line& head = block[k];
        currentLine_ = head.number;
        std::vector<std::string> t = tokens(head.text);
        if (t.size() != 2 || upper(t[0]) != "@CHAR" || !isHexByte(t[1])) return fail(head.number, "expected @char HEX");
        int code = hexValue(t[1][0]) * 16 + hexValue(t[1][1]);
        // A start code may be 7E at most, but the second unit of a character may fall on 7F.
        if (code < 0x21 || code > 0x7E || code + units - 1 > std::min(lastCode, 0x7F))
            return fail(head.number, "character code outside 21-7E or the pattern store");
        for (int u = 0; u < units; ++u)
            if (!used.insert(code + u).second) return fail(head.number, "character overlaps another one");
        if (k + 1 + static_cast<size_t>(rows) > block.size()) return fail(head.number, "character needs " + std::to_string(rows) + " rows");
        std::vector<std::vector<int>> pixels;
        for (int r = 0; r < rows; ++r) {
            const Line& l = block[k + 1 + static_cast<size_t>(r)];
            // Tested before the width, so a character with too few rows reports that and not a
            // wrong width for the next @char line.
            if (!l.text.empty() && l.text[0] == '@') return fail(l.number, "character needs " + std::to_string(rows) + " rows");
            if (static_cast<int>(l.text.size()) != width)
                return fail(l.number, "a pixel row has " + std::to_string(width) + " characters");
            std::vector<int> row(static_cast<size_t>(width));
            for (int x = 0; x < width; ++x) {
                char c = l.text[static_cast<size_t>(x)];
                // With one bit, a character other than '.' sets the pixel, even '0' or a blank.
                // With more bits the character is a hex digit, which must be below 4 or 16.
                int v = c == '.' ? 0 : bits == 1 ? 1 : hexValue(c);
                if (v < 0 || v >= (1 << bits)) return fail(l.number, "pixel value out of range");
                row[static_cast<size_t>(x)] = v;
            }
            pixels.push_back(std::move(row));
        }
        k += 1 + static_cast<size_t>(rows);

        emit({US, 0x23, static_cast<uint8_t>(code), 0x30});
        // Sends the pattern one bit plane at a time: a pixel value of 2 sets a dot in plane 1 and
        // none in plane 0.
        for (int plane = 0; plane < bits; ++plane) {
            bool any = false;
            for (const auto& row : pixels)
                for (int v : row) any = any || ((v >> plane) & 1);
            // Plane 0 is sent even when empty, because its number has already gone out in the
            // unit's start above.
            if (!any && plane > 0) continue;  // the character starts out empty
            if (plane > 0) emit(static_cast<uint8_t>(0x30 + plane));
            for (const auto& row : pixels) {
                int mask = 0;
                // Builds the row with the leftmost pixel as the highest bit. Six pixels fit one
                // byte: 11.... gives 0x30, sent as 70. Twelve are split: mask 0xF0A gives 7C for
                // the high six bits and 4A for the low six. Fully empty and fully set rows have
                // one-byte short forms.
                for (int x = 0; x < width; ++x) mask = mask << 1 | ((row[static_cast<size_t>(x)] >> plane) & 1);
                if (mask == 0) emit(0x2C);
                else if (mask == (1 << width) - 1) emit(0x2D);
                else if (width == 12) emit({static_cast<uint8_t>(0x40 | mask >> 6), static_cast<uint8_t>(0x40 | (mask & 0x3F))});
                else emit(static_cast<uint8_t>(0x40 | mask));
            }
        }
    }
    needUnit_ = true;
    return error_.empty();
}

// Splits the source into lines, reads the directives, then writes the page in a second pass over
// the same lines. The second pass starts only if the first found no error.
DemoCompileResult PageCompiler::run(std::string_view source) {
    std::vector<Line> lines;
    int number = 0;
    size_t start = 0;
    // The <= makes an empty source, or the part after a final newline, count as one empty line, so
    // there is at least one line.
    while (start <= source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string_view::npos) end = source.size();
        std::string text(source.substr(start, end - start));
        if (!text.empty() && text.back() == '\r') text.pop_back();
        lines.push_back({++number, std::move(text)});
        start = end + 1;
    }

    // Directives first: the frame depends on them.
    bool inBlock = false;
    // Goes on after an error, which is harmless as fail() keeps the first one. Directives that
    // belong to no block take effect wherever they stand in the source.
    for (const Line& l : lines) {
        if (l.text.empty() || l.text[0] != '@') continue;
        std::vector<std::string> t = tokens(std::string_view(l.text).substr(1));
        std::string name = t.empty() ? std::string() : upper(t[0]);
        if (name == "MOSAIC" || name == "DRCS") {
            if (inBlock) fail(l.number, "blocks do not nest");
            inBlock = true;
        } else if (name == "END") {
            if (!inBlock) fail(l.number, "@end without a block");
            inBlock = false;
        } else if (name == "CHAR") {
            if (!inBlock) fail(l.number, "@char outside @drcs");
        } else {
            header(l);
        }
    }
    if (inBlock && error_.empty()) fail(number, "block without @end");
    if (info_.id.empty() && error_.empty()) fail(1, "the page has no @page");
    for (const DemoField& f : info_.fields)
        if (f.row > info_.rows && error_.empty()) fail(1, "a field lies below the last row");
    if (info_.cursorRow > info_.rows && error_.empty()) fail(1, "@cursor lies below the last row");

    if (error_.empty()) {
        writer_.beginPage(info_.rows);
        for (size_t i = 0; i < lines.size() && error_.empty(); ++i) {
            const Line& l = lines[i];
            currentLine_ = l.number;
            if (l.text.empty() || l.text[0] == ';') continue;
            if (l.text[0] != '@') {
                content(l);
                continue;
            }
            std::vector<std::string> t = tokens(std::string_view(l.text).substr(1));
            std::string name = t.empty() ? "" : upper(t[0]);
            if (name != "MOSAIC" && name != "DRCS") continue;
            std::vector<Line> block;
            size_t j = i + 1;
            for (; j < lines.size(); ++j) {
                if (upper(lines[j].text).rfind("@END", 0) == 0) break;
                // An empty line is a row of dark pixels in a mosaic, but mere spacing between
                // characters in @drcs, so it is dropped there.
                if (name == "MOSAIC" || !lines[j].text.empty()) block.push_back(lines[j]);
            }
            std::vector<std::string> args(t.begin() + 1, t.end());
            if (name == "MOSAIC") mosaic(args, block, l.number);
            else drcs(args, block, l.number);
            // Moves to the line that closed the block; the loop's own increment then steps past
            // it, so block lines are not sent as text.
            i = j;
        }
        needUnit_ = false;  // the frame's end begins with a unit
        // A cursor row of 0 means that no @cursor was given. The cursor then goes to the first
        // field, or to the last row if there are no fields. info_ keeps its 0, so the index line
        // still tells the cases apart.
        int cursorRow = info_.cursorRow ? info_.cursorRow : info_.rows;
        if (!info_.fields.empty() && !info_.cursorRow) cursorRow = info_.fields[0].row;
        int cursorColumn = !info_.fields.empty() && !info_.cursorRow ? info_.fields[0].column : info_.cursorColumn;
        writer_.endPage(info_.id, cursorRow, cursorColumn);
    }

    DemoCompileResult result;
    result.ok = error_.empty();
    result.error = error_;
    result.line = errorLine_;
    // Without success the page stays at its defaults, and bytes written before the error are not
    // handed out.
    if (result.ok) {
        result.page.info = info_;
        result.page.bytes = writer_.take();
    }
    return result;
}

}  // namespace

// Gives the bytes for one character, or an empty string if it has no form. ASCII stays one byte, a
// supplementary character takes two and an accented letter three: U+00E9 becomes 19 42 65, the
// prefix, the acute mark and 'e'. The no-break space turns into a plain blank.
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

// Goes by way of Unicode: 0x84 maps to U+00E4 and so to 19 48 61. The result is empty for a byte
// without a mapping.
std::string ceptFor437(uint8_t c) {
    uint32_t cp = unicodeFor437(c);
    return cp ? ceptForCodePoint(cp) : std::string();
}

// Accepts one to seven digits and a final small letter, such as 10a. Capitals are refused, so two
// ids cannot differ in case alone and then share a file name.
bool isDemoPageId(std::string_view id) {
    if (id.size() < 2 || id.size() > 8) return false;
    char last = id.back();
    if (last < 'a' || last > 'z') return false;
    for (size_t i = 0; i + 1 < id.size(); ++i)
        if (id[i] < '0' || id[i] > '9') return false;
    return true;
}

// "10a" gives "10A.CPT". A valid id has at most eight characters, so the name fits the 8.3 form.
std::string demoPageFileName(std::string_view id) { return upper(id) + ".CPT"; }

DemoCompileResult compileDemoPage(std::string_view source) { return PageCompiler().run(source); }

// Writes six tab-separated columns: id, rows, next page, ten choices, cursor and fields.
// parseDemoIndexLine() expects exactly this layout, so both have to change together. "-" stands
// for no page, while a page without fields leaves the last column empty.
std::string formatDemoIndexLine(const DemoPageInfo& info) {
    std::string s = info.id + '\t' + std::to_string(info.rows) + '\t' + (info.next.empty() ? "-" : info.next) + '\t';
    for (size_t d = 0; d < info.choices.size(); ++d) {
        if (d) s += ',';
        s += info.choices[d].empty() ? "-" : info.choices[d];
    }
    s += '\t' + std::to_string(info.cursorRow) + ',' + std::to_string(info.cursorColumn) + '\t';
    for (size_t k = 0; k < info.fields.size(); ++k) {
        const DemoField& f = info.fields[k];
        if (k) s += ';';
        // A field at row 5, column 10 with length 8 and label Name becomes "5,10,8,Name". The
        // label goes out unescaped, which works because @field refuses both separators.
        s += std::to_string(f.row) + ',' + std::to_string(f.column) + ',' + std::to_string(f.length) + ',' + f.label;
    }
    return s;
}

namespace {

// Keeps empty parts, so "a,,b" gives three and an empty string gives one empty part. The results
// are views into s and are valid only as long as its text is.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        size_t end = s.find(sep, start);
        if (end == std::string_view::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
}

bool parseSmall(std::string_view s, int low, int high, int& v) {
    return parseInt(s, v) && v >= low && v <= high;
}

}  // namespace

// Reads a line written by formatDemoIndexLine(). It checks the values again and rejects the whole
// line on the first mismatch, so a caller gets no half-filled page data.
std::optional<DemoPageInfo> parseDemoIndexLine(std::string_view line) {
    // Allows for lines taken from a file with CRLF line ends.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> parts = split(line, '\t');
    if (parts.size() != 6) return std::nullopt;
    DemoPageInfo info;
    if (!isDemoPageId(parts[0])) return std::nullopt;
    info.id = std::string(parts[0]);
    // Has to come before the cursor and the fields, whose row limits use the value stored here.
    if (!parseSmall(parts[1], 20, 24, info.rows) || (info.rows != 20 && info.rows != 24)) return std::nullopt;
    if (parts[2] != "-") {
        if (!isDemoPageId(parts[2])) return std::nullopt;
        info.next = std::string(parts[2]);
    }
    std::vector<std::string_view> choices = split(parts[3], ',');
    if (choices.size() != 10) return std::nullopt;
    for (size_t d = 0; d < 10; ++d) {
        if (choices[d] == "-") continue;
        if (!isDemoPageId(choices[d])) return std::nullopt;
        info.choices[d] = std::string(choices[d]);
    }
    std::vector<std::string_view> cursor = split(parts[4], ',');
    // Row 0 is valid and means that the page sets no cursor, but the column must lie in 1 to 40
    // even then.
    if (cursor.size() != 2 || !parseSmall(cursor[0], 0, info.rows, info.cursorRow) ||
        !parseSmall(cursor[1], 1, 40, info.cursorColumn))
        return std::nullopt;
    // Splitting an empty column would give one empty field and reject the line, so a page without
    // fields is handled here.
    if (!parts[5].empty()) {
        for (std::string_view f : split(parts[5], ';')) {
            std::vector<std::string_view> v = split(f, ',');
            DemoField field;
            // The column is parsed before the length limit uses it: column 30 leaves 41 - 30 = 11
            // cells. A comma in the label would give more than four parts and fail.
            if (v.size() != 4 || !parseSmall(v[0], 2, info.rows, field.row) || !parseSmall(v[1], 1, 40, field.column) ||
                !parseSmall(v[2], 1, std::min(41 - field.column, DemoMaxFieldLength), field.length) ||
                info.fields.size() >= DemoMaxFields)
                return std::nullopt;
            field.label = std::string(v[3]);
            info.fields.push_back(std::move(field));
        }
    }
    return info;
}

// ---------------------------------------------------------------- CeptWriter

void CeptWriter::beginPage(int rows) {
    // A value other than 20 is treated as 24; endPage() uses the stored number to find the bottom
    // row.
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
    // The price is ten characters from column 31 and so fills column 40. The cursor has to return
    // to row 1 because the protection that follows applies to the row it is in. Page content
    // therefore begins with the cursor in row 1 and should position itself first.
    apa(1, 1);  // the last character wrapped the cursor into row 2
    bytes(std::string_view("\x9b\x31\x50", 3));
}

// Finishes the page with its number at the bottom right, the cursor in its resting place and the
// end marker. The number moves the cursor, so the final position must be set after it.
void CeptWriter::endPage(std::string_view id, int cursorRow, int cursorColumn) {
    // Aligns the id to the right edge: three characters start at column 38 and end at 40.
    int column = std::max(1, 41 - static_cast<int>(id.size()));
    apa(rows_, column);
    // The page may have left another set in use, such as mosaics or DRCS, and the number would
    // then appear in its shapes.
    bytes(std::string_view("\x1b\x28\x40\x0f", 4));  // G0 primary in GL for the number
    text437(id.substr(0, 40));
    apa(std::clamp(cursorRow, 1, rows_), std::clamp(cursorColumn, 1, 40));
    // Turns the cursor back on, after beginPage() switched it off, once it stands at its final
    // position.
    byte(0x11);
    byte(DemoEndOfPage);
}

// Clamping keeps the bytes in 41 to 58 for the row and 41 to 68 for the column. The limit is 24
// even on a 20-row page, so callers must respect the smaller page.
void CeptWriter::apa(int row, int column) {
    byte(US);
    byte(static_cast<uint8_t>(0x40 + std::clamp(row, 1, 24)));
    byte(static_cast<uint8_t>(0x40 + std::clamp(column, 1, 40)));
}

// A character without a CEPT form becomes a blank, which keeps the columns aligned. Page text is
// stricter and fails the compile in that case.
void CeptWriter::text437(std::string_view text) {
    for (char c : text) {
        std::string b = ceptFor437(static_cast<uint8_t>(c));
        bytes(b.empty() ? std::string_view(" ") : std::string_view(b));
    }
}

}  // namespace zz
