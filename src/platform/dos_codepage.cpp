#include "platform/dos_codepage.h"

#include <cstdint>

#include "platform/cp437.h"

namespace zz {
namespace {

// -1 when the code point has no place in code page 437. The PC's symbols of
// the control bytes (the section sign is 21) count as well.
int dosByteOf(uint32_t cp) {
    int b = unicodeToCp437(cp);
    if (b >= 0) return b;
    for (int i = 1; i < 32; ++i)
        if (cp437GlyphToUnicode(static_cast<uint8_t>(i)) == cp) return i;
    if (cp == cp437GlyphToUnicode(0x7F)) return 0x7F;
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
        appendUtf8(out, graphicControls ? cp437GlyphToUnicode(b) : cp437ToUnicode(b));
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
