#include "platform/dos_codepage.h"

#include <cstdint>

namespace zz {
namespace {

// Unicode of code page 437 bytes 0x80-0xFF.
constexpr uint16_t kHigh[128] = {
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

// Graphic symbols of bytes 0x00-0x1F as the PC shows them.
constexpr uint16_t kLow[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr uint16_t kHouse = 0x2302;  // byte 0x7F

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// -1 when the code point has no place in code page 437.
int dosByteOf(uint32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    for (int i = 0; i < 128; ++i)
        if (kHigh[i] == cp) return 0x80 + i;
    for (int i = 1; i < 32; ++i)
        if (kLow[i] == cp) return i;
    if (cp == kHouse) return 0x7F;
    if (cp == 0x03B2) return 0xE1;  // Greek beta shares the sharp s
    return -1;
}

// Decodes one UTF-8 sequence at `i`; false on malformed input.
bool nextCodePoint(std::string_view s, size_t& i, uint32_t& cp) {
    auto b = static_cast<uint8_t>(s[i]);
    int extra;
    if (b < 0x80) { cp = b; extra = 0; }
    else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; extra = 1; }
    else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; extra = 2; }
    else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; extra = 3; }
    else return false;
    if (i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
        auto c = static_cast<uint8_t>(s[i + k]);
        if ((c & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += 1 + extra;
    return true;
}

}  // namespace

std::string dosToUtf8(std::string_view dos, bool graphicControls) {
    std::string out;
    out.reserve(dos.size());
    for (char ch : dos) {
        auto b = static_cast<uint8_t>(ch);
        if (b >= 0x80) appendUtf8(out, kHigh[b - 0x80]);
        else if (graphicControls && b > 0 && b < 0x20) appendUtf8(out, kLow[b]);
        else if (graphicControls && b == 0x7F) appendUtf8(out, kHouse);
        else out += ch;
    }
    return out;
}

std::optional<std::string> utf8ToDos(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        uint32_t cp;
        if (!nextCodePoint(utf8, i, cp)) return std::nullopt;
        int b = dosByteOf(cp);
        if (b < 0) return std::nullopt;
        out += static_cast<char>(b);
    }
    return out;
}

std::string utf8ToDosLossy(std::string_view utf8, char replacement) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        uint32_t cp;
        if (!nextCodePoint(utf8, i, cp)) {
            out += replacement;
            ++i;
            continue;
        }
        int b = dosByteOf(cp);
        out += b < 0 ? replacement : static_cast<char>(b);
    }
    return out;
}

char dosUpper(char c) {
    auto b = static_cast<uint8_t>(c);
    if (b >= 'a' && b <= 'z') return static_cast<char>(b - 32);
    switch (b) {
    case 132: return static_cast<char>(142);
    case 148: return static_cast<char>(153);
    case 129: return static_cast<char>(154);
    default: return c;
    }
}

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

std::string dosUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = dosUpper(c);
    return out;
}

bool dosEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (dosUpper(a[i]) != dosUpper(b[i])) return false;
    return true;
}

}  // namespace zz
