#pragma once
// The colour dialog's working copy of the 30 interface colour settings: one
// byte per interface element, low nibble the foreground (its key ending in
// V), high nibble the background (its key ending in H), in the element
// order of DefaultInterfaceColours.
#include <array>
#include <cstdint>

#include "config/config.h"

namespace zz {

struct ColourWorkTable {
    std::array<uint8_t, InterfaceElementCount> entry{};

    // Colours outside the palette are taken as the nearest of the 16.
    static ColourWorkTable pack(const Settings& settings);
    void unpack(Settings& settings) const;

    uint8_t foreground(int element) const { return entry[index(element)] & 0x0F; }
    uint8_t background(int element) const { return entry[index(element)] >> 4; }
    void setForeground(int element, int colour);
    void setBackground(int element, int colour);

    bool operator==(const ColourWorkTable&) const = default;

private:
    static std::size_t index(int element);
};

// The names of the 16 interface colours in palette order (code page 437).
extern const std::array<const char*, 16> InterfaceColourNames;

}  // namespace zz
