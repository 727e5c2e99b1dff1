/*
 * Translates text between code page 437 and UTF-8 and folds letter case on code page bytes. Both
 * directions share the same tables, indexed on the way to Unicode and searched by value on the way
 * back. UTF-8 input runs through convertUtf8, which decodes a character at a time and looks up its
 * byte; the exact and lossy conversions differ in what they make of a failed lookup. Symbols for
 * control bytes do not survive a round trip: U+00A7 becomes byte 0x15, which cp437ToUtf8 turns
 * into U+0015.
 */
#include "platform/code_page.h"

#include <array>

namespace zz {
namespace {

// Upper half of code page 437, bytes 0x80-0xFF.
constexpr std::array<uint16_t, 128> kUpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Symbols the PC shows for bytes 0x00-0x1F (0x00 shows nothing).
constexpr std::array<uint16_t, 32> kControlGlyphs = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr uint16_t kHouse = 0x2302;  // the symbol of byte 0x7F

// Converts the whole text, putting `replacement` for what the code page
// lacks and for each invalid byte; false when anything was replaced.
bool convertUtf8(std::string_view utf8, char replacement, std::string& out) {
    out.clear();
    // Each character yields one byte, so the result is never longer than the input.
    out.reserve(utf8.size());
    bool exact = true;
    size_t pos = 0;
    while (pos < utf8.size()) {
        // decodeUtf8 moves pos even when it fails, so the loop ends. The cut sequence E2 82 fails
        // once per byte and gives two replacements.
        const long cp = decodeUtf8(utf8, pos);
        const int byte = cp < 0 ? -1 : unicodeToCp437(static_cast<uint32_t>(cp));
        exact = exact && byte >= 0;
        out += byte < 0 ? replacement : static_cast<char>(byte);
    }
    return exact;
}

}  // namespace

// Puts the top bits in the lead byte and six bits in each byte after it: U+00E9 becomes C3 A9 and
// U+2500 becomes E2 94 80. The value is not checked, so callers must pass a valid code point.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {  // the block mosaics lie beyond the first plane
        out += static_cast<char>(0xF0 | ((cp >> 18) & 0x07));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The caller must keep pos below the size of the text, as the first byte is read without a test.
long decodeUtf8(std::string_view s, size_t& pos) {
    const auto b0 = static_cast<uint8_t>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int extra;
    uint32_t cp;
    // The smallest value that needs this length. C0 80 decodes to 0, below 0x80, and is rejected
    // as overlong.
    uint32_t minimum;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return -1;
    }
    if (pos + extra >= s.size()) {  // sequence cut off by the end
        ++pos;
        return -1;
    }
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<uint8_t>(s[pos + i]);
        if ((b & 0xC0) != 0x80) {
            // Stepping over the lead byte alone lets the byte that broke the sequence be read on
            // its own: C3 41 gives -1, then 'A'.
            ++pos;
            return -1;
        }
        // For C3 A9, 0x03 shifted by six bits and joined with 0x29 gives 0xE9.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return -1;
    }
    pos += extra + 1;
    return static_cast<long>(cp);
}

uint16_t cp437ToUnicode(uint8_t byte) {
    return byte < 0x80 ? byte : kUpperHalf[byte - 0x80];
}

uint16_t cp437GlyphToUnicode(uint8_t byte) {
    if (byte < 0x20) return kControlGlyphs[byte];
    if (byte == 0x7F) return kHouse;
    return cp437ToUnicode(byte);
}

// ASCII, control characters included, maps to itself before any search. The two Greek letters need
// their own lines because the table holds only the sharp s and the micro sign.
int unicodeToCp437(uint32_t codePoint) {
    if (codePoint < 0x80) return static_cast<int>(codePoint);
    if (codePoint == 0x03B2) return 0xE1;  // beta written for sharp s
    if (codePoint == 0x03BC) return 0xE6;  // Greek mu for the micro sign
    // The index gives the byte: U+00FC stands at index 1, so it becomes 0x81.
    for (size_t i = 0; i < kUpperHalf.size(); ++i) {
        if (kUpperHalf[i] == codePoint) return static_cast<int>(0x80 + i);
    }
    // Starts at 1 because entry 0 is a blank, not a symbol. U+00A7 stands at index 21 and gives
    // 0x15.
    for (size_t i = 1; i < kControlGlyphs.size(); ++i) {
        if (kControlGlyphs[i] == codePoint) return static_cast<int>(i);
    }
    if (codePoint == kHouse) return 0x7F;
    return -1;
}

std::string cp437ToUtf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (char c : cp437) appendUtf8(out, cp437ToUnicode(static_cast<uint8_t>(c)));
    return out;
}

// The '?' never reaches the caller, since a text that needed it gives no result.
std::optional<std::string> utf8ToCp437(std::string_view utf8) {
    std::string out;
    if (!convertUtf8(utf8, '?', out)) return std::nullopt;
    return out;
}

std::string utf8ToCp437Lossy(std::string_view utf8, char replacement) {
    std::string out;
    convertUtf8(utf8, replacement, out);
    return out;
}

char dosUpper(char c) {
    // Unsigned, because where char is signed the umlaut bytes would be negative and miss the cases
    // below.
    auto b = static_cast<uint8_t>(c);
    if (b >= 'a' && b <= 'z') return static_cast<char>(b - 32);
    switch (b) {
    case 132: return static_cast<char>(142);
    case 148: return static_cast<char>(153);
    case 129: return static_cast<char>(154);
    // Other accented letters stay as they are, so dosEqualNoCase treats 130 and 144 as different.
    default: return c;
    }
}

// Undoes dosUpper for the same letters: 142 goes back to 132.
char dosLower(char c) {
    auto b = static_cast<uint8_t>(c);
    if (b >= 'A' && b <= 'Z') return static_cast<char>(b + 32);
    switch (b) {
    case 142: return static_cast<char>(132);
    case 153: return static_cast<char>(148);
    case 154: return static_cast<char>(129);
    default: return c;
    }
}

uint8_t lowerCp437(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c + 32);
    switch (c) {
    case 142: return 132;  // Ä
    case 153: return 148;  // Ö
    case 154: return 129;  // Ü
    case 128: return 135;  // Ç
    case 144: return 130;  // É
    case 143: return 134;  // Å
    case 146: return 145;  // Æ
    case 165: return 164;  // Ñ
    default: return c;
    }
}

// One byte is one character here, so folding in place keeps the length.
std::string dosUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = dosUpper(c);
    return out;
}

bool dosEqualNoCase(std::string_view a, std::string_view b) {
    // Also keeps b[i] in range in the loop, which counts by the length of a.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (dosUpper(a[i]) != dosUpper(b[i])) return false;
    return true;
}

}  // namespace zz
