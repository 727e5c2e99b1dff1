#pragma once
// The 7-byte key of the macro functions ZVE and ZEN. It is an installation
// setting, not a secret: scrambled texts are only hidden from a casual look.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zz {

using TextScrambleKey = std::array<uint8_t, 7>;

// The key every installation uses unless its host settings give another, so
// that texts scrambled by one installation read back in another.
constexpr TextScrambleKey DefaultTextScrambleKey = {0x4B, 0x65, 0x79, 0x31, 0x9E, 0x2D, 0xB7};

// A key given as 14 hexadecimal digits (host setting); nothing otherwise.
std::optional<TextScrambleKey> parseTextScrambleKey(std::string_view hex);

}  // namespace zz
