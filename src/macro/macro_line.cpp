#include "macro/macro_line.h"

#include <array>
#include <cstddef>

#include "platform/ascii_case.h"

namespace zz {

namespace {

bool isQuote(char c) { return c == '"' || c == '\'' || c == '`'; }

// Trailing characters with codes up to 32 go; leading blanks (only the
// blank itself) with `left`.
std::string_view trimmed(std::string_view s, bool left) {
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
    if (left)
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

// The two letters an umlaut or sharp s is written with, or null.
const char* spelledOut(unsigned char c) {
    switch (c) {
        case 0x81: case 0x9A: return "UE";
        case 0x84: case 0x8E: return "AE";
        case 0x94: case 0x99: return "OE";
        case 0xE1: return "SS";
        default: return nullptr;
    }
}

}  // namespace

MacroLineText copyMacroLine(std::string_view text) {
    const std::size_t zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);
    return MacroLineText(text.substr(0, kMacroLineLimit));
}

void normaliseMacroLine(MacroLineText& line) {
    const std::string_view in = trimmed(line.view(), true);
    // Every byte becomes at most two, so 127 bytes always fit.
    std::array<char, 256> work;
    std::size_t n = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (isQuote(c)) {
            work[n++] = c;
            for (++i; i < in.size(); ++i) {
                work[n++] = in[i];
                if (in[i] == c) break;
            }
            continue;
        }
        if (c == ';') break;
        if (const char* two = spelledOut(static_cast<unsigned char>(c))) {
            work[n++] = two[0];
            work[n++] = two[1];
        } else {
            work[n++] = asciiUpper(c);
        }
    }
    line.assign(trimmed(std::string_view(work.data(), n).substr(0, kMacroLineLimit), false));
}

MacroLineText normalisedMacroLine(std::string_view text) {
    MacroLineText line = copyMacroLine(text);
    normaliseMacroLine(line);
    return line;
}

}  // namespace zz
