#pragma once
// Code page 437, the character set of every text inside the program, and
// its conversion to and from UTF-8 for the host boundary (terminal output,
// window title, host file names, readable data sources).
#include <cstdint>
#include <string>
#include <string_view>

namespace zz {

// Appends one Unicode character (up to U+FFFF) as UTF-8.
void appendUtf8(std::string& out, uint32_t codePoint);

// The Unicode character of a code page 437 byte. Bytes 0x00-0x1F and 0x7F
// stay the control characters they are, so converted text keeps its line
// ends and tabs.
uint16_t cp437ToUnicode(uint8_t byte);

// The same, but bytes 0x01-0x1F and 0x7F give the symbols the PC shows for
// them (smiley, card suits, arrows, house); 0x00 stays 0.
uint16_t cp437GlyphToUnicode(uint8_t byte);

// The code page 437 byte of a Unicode character, or -1 when the code page
// has none. Besides the exact table, Greek small beta gives the German sharp
// s (0xE1) and Greek small mu the micro sign (0xE6), as PC texts use them.
int unicodeToCp437(uint32_t codePoint);

std::string cp437ToUtf8(std::string_view cp437);

// Characters the code page lacks and invalid UTF-8 bytes become '?'.
std::string utf8ToCp437(std::string_view utf8);

// Exact conversion: false (and `out` holding the lossy result) when the text
// is not valid UTF-8 or holds a character the code page lacks.
bool utf8ToCp437Exact(std::string_view utf8, std::string& out);

// One character of a UTF-8 text, for readers that need the code points
// themselves: decodes the character at `pos` and moves `pos` past it.
// Answers -1 for an invalid sequence (then `pos` moves by one byte only).
long nextUtf8CodePoint(std::string_view utf8, size_t& pos);

}  // namespace zz
