#include "macro/macro_token.h"

#include <cstring>

namespace zz {

namespace {

bool isRunChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '$' || c == '@';
}

}  // namespace

std::string_view MacroCursor::rest() const {
    if (position >= line.size()) return {};
    std::string_view r = line.substr(position);
    const std::size_t zero = r.find('\0');
    return zero == std::string_view::npos ? r : r.substr(0, zero);
}

bool isMacroQuote(char c) { return c == '"' || c == '\'' || c == '`'; }

bool isMacroOperator(char c) { return c != '\0' && std::strchr("=+-*.:/%^{[]}<>|~#!_&?\\", c) != nullptr; }

bool isMacroSeparator(char c) { return c == '\t' || c == ',' || c == ' ' || c == '(' || c == ')'; }

bool nextMacroToken(MacroCursor& cursor, MacroToken& token) {
    token.clear();
    const std::string_view rest = cursor.rest();
    std::size_t i = 0;
    while (i < rest.size() && isMacroSeparator(rest[i])) ++i;
    if (i >= rest.size()) return false;
    const std::size_t start = cursor.position + i;
    const char c = rest[i];
    if (isMacroQuote(c)) {
        // The quote, the text and a closing quote (added when the text is
        // not closed); the text is cut so that the closing quote fits.
        token.push_back(c);
        std::size_t j = i + 1;
        while (j < rest.size() && rest[j] != c && rest[j] != '\n') {
            if (token.size() < kMacroTokenLimit - 1) token.push_back(rest[j]);
            ++j;
        }
        token.push_back(c);
        if (j < rest.size()) ++j;  // behind the closing quote or line feed
        cursor.position += j;
        return true;
    }
    if (c == ';') {
        cursor.position = start + 1;
        return false;
    }
    if (isMacroOperator(c)) {
        token.push_back(c);
        cursor.position = start + 1;
        return true;
    }
    std::size_t j = i;
    while (j < rest.size() && isRunChar(rest[j])) ++j;
    if (j == i) return false;
    token.assign(rest.substr(i, j - i));  // cut at 128 characters
    cursor.position += j;
    return true;
}

}  // namespace zz
