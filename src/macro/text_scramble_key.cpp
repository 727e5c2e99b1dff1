/*
 * Turns a hexadecimal text into key bytes, two digits to a byte, high digit first; a wrong length
 * or a bad digit gives no key.
 */
#include "macro/text_scramble_key.h"

#include "platform/hex_digit.h"

namespace zz {

std::optional<TextScrambleKey> parseTextScrambleKey(std::string_view hex) {
    TextScrambleKey key{};
    if (hex.size() != key.size() * 2) return std::nullopt;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const int high = hexDigitValue(hex[2 * i]);
        const int low = hexDigitValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // "4B" gives 4 * 16 + 11 = 75.
        key[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return key;
}

}  // namespace zz
