#pragma once
// Letter case of the ASCII letters only, for names and keywords that are
// plain ASCII by definition (key names, options, control option letters);
// bytes above 127, the umlauts among them, stay as they are. Names DOS
// compares use dosUpper/dosLower instead.
#include <string>
#include <string_view>

namespace zz {

constexpr char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string asciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = asciiUpper(c);
    return out;
}

inline std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = asciiLower(c);
    return out;
}

}  // namespace zz
