#pragma once
// Code page 437, the character set of every text inside the program: its
// conversion to and from UTF-8 for the host boundary (terminal output,
// window title, host file names, readable data sources), and the letter
// case rules DOS applies to names.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zz {

// Appends one Unicode character (up to U+FFFF) as UTF-8.
void appendUtf8(std::string& out, uint32_t codePoint);

// Decodes one UTF-8 character at `pos` and advances `pos` past it. Answers
// -1 for an invalid, overlong, cut or surrogate sequence; then `pos` moves
// by one byte only.
long decodeUtf8(std::string_view text, size_t& pos);

// The Unicode character of a code page 437 byte. Bytes 0x00-0x1F and 0x7F
// stay the control characters they are, so converted text keeps its line
// ends and tabs.
uint16_t cp437ToUnicode(uint8_t byte);

// The same, but bytes 0x01-0x1F and 0x7F give the symbols the PC shows for
// them (smiley, card suits, arrows, house); 0x00 stays 0.
uint16_t cp437GlyphToUnicode(uint8_t byte);

// The code page 437 byte of a Unicode character, or -1 when the code page
// has none. Besides the exact table, the symbols the PC shows for control
// bytes give those bytes (the section sign 0x15), Greek small beta gives the
// German sharp s (0xE1) and Greek small mu the micro sign (0xE6), as PC
// texts use them.
int unicodeToCp437(uint32_t codePoint);

// Code page 437 bytes to UTF-8; control bytes pass through as they are.
std::string cp437ToUtf8(std::string_view cp437);

// Exact conversion: nothing when the text is not valid UTF-8 or holds a
// character the code page lacks.
std::optional<std::string> utf8ToCp437(std::string_view utf8);

// Lossy conversion: characters the code page lacks and each invalid UTF-8
// byte become `replacement`.
std::string utf8ToCp437Lossy(std::string_view utf8, char replacement = '?');

// Upper and lower case as DOS uses them for names: ASCII letters and the
// German umlauts (a-umlaut 132 <-> 142, o-umlaut 148 <-> 153, u-umlaut 129 <-> 154).
char dosUpper(char c);
char dosLower(char c);
// Every capital letter of the code page to its small letter (the accented
// ones too, beyond the umlauts DOS folds), other bytes unchanged: a menu
// hotkey answers to either case of its letter.
uint8_t lowerCp437(uint8_t c);
std::string dosUpper(std::string_view text);

// Byte-wise comparison after dosUpper.
bool dosEqualNoCase(std::string_view a, std::string_view b);

}  // namespace zz
