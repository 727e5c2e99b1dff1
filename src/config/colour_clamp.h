#pragma once
// Colour settings are stored as read; every use brings them into the 16
// palette entries, an out-of-range value taking the nearest one.
#include <algorithm>
#include <cstdint>

namespace zz {

constexpr uint8_t clampColour(int setting) { return static_cast<uint8_t>(std::clamp(setting, 0, 15)); }

}  // namespace zz
