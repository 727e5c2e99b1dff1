#pragma once
// Code page 437 inside the program, UTF-8 at the host boundary, and the
// letter case rules DOS applies to names.
#include <optional>
#include <string>
#include <string_view>

namespace zz {

// Code page 437 bytes to UTF-8. Bytes 0x01-0x1F and 0x7F become their
// graphic symbols only when `graphicControls` is set; otherwise they pass
// through as the control characters they are.
std::string dosToUtf8(std::string_view dos, bool graphicControls = false);

// UTF-8 to code page 437. Nothing when the text is not valid UTF-8 or holds
// a character code page 437 has no place for.
std::optional<std::string> utf8ToDos(std::string_view utf8);

// The same, with every unmappable character replaced by `replacement`.
std::string utf8ToDosLossy(std::string_view utf8, char replacement = '?');

// Upper and lower case as DOS uses them for names: ASCII letters and the
// German umlauts (a-umlaut 132 <-> 142, o-umlaut 148 <-> 153, u-umlaut 129 <-> 154).
char dosUpper(char c);
char dosLower(char c);
std::string dosUpper(std::string_view text);

// Byte-wise comparison after dosUpper.
bool dosEqualNoCase(std::string_view a, std::string_view b);

}  // namespace zz
