#pragma once
// Cutting a chosen set of characters off both ends of a text, for the
// readers of host-side text (script lines, host settings, host:port).
#include <string_view>

namespace zz {

// `text` without the leading and trailing characters found in `chars`.
constexpr std::string_view trimChars(std::string_view text, std::string_view chars) {
    const size_t first = text.find_first_not_of(chars);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(chars) - first + 1);
}

}  // namespace zz
