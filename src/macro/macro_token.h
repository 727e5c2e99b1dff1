#pragma once
// Cutting a normalised macro line into tokens.
#include <cstddef>
#include <string_view>

#include "macro/fixed_text.h"

namespace zz {

// The token buffer holds 129 bytes: 128 characters and the terminator. A
// line of 127 bytes with an unclosed quote makes the longest token (the
// closing quote is added); longer texts are cut to fit.
constexpr std::size_t kMacroTokenLimit = 128;
using MacroToken = FixedText<kMacroTokenLimit>;

// A position inside a line; the only state of the tokeniser. Copy it to read
// ahead and go back. The line ends at its end or at a zero byte.
struct MacroCursor {
    std::string_view line;
    std::size_t position = 0;

    MacroCursor() = default;
    explicit MacroCursor(std::string_view text, std::size_t at = 0) : line(text), position(at) {}
    // What is left of the line from the cursor on.
    std::string_view rest() const;
};

bool isMacroQuote(char c);
// The characters that are tokens of their own.
bool isMacroOperator(char c);
// Tab, comma, blank and parentheses.
bool isMacroSeparator(char c);

// Reads the next token into `token` (cleared when there is none) and moves
// the cursor behind it. No token at the end of the line, at ";" (the cursor
// moves behind it) and at a character that can start no token, such as a
// code page 437 letter outside quotes (the cursor stays).
bool nextMacroToken(MacroCursor& cursor, MacroToken& token);

}  // namespace zz
