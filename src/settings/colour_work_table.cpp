/*
 * Converts the interface colours between the settings, with two values per element, and a table
 * with one byte per element. Both pack and unpack walk InterfaceColourPairs, so entry i means the
 * same element in each direction. The setters change one half of a byte and keep the other, and
 * index guards their element numbers.
 */
#include "settings/colour_work_table.h"

#include <algorithm>

#include "config/colour_clamp.h"
#include "config/config_table.h"

namespace zz {

const std::array<const char*, 16> InterfaceColourNames = {
    "Schwarz", "Hellrot", "Hellgr\x81n", "Hellgelb", "Hellblau", "Hellviolett", "Hellkobalt", "Weiss",
    "Grau",    "Rot",     "Gr\x81n",    "Gelb",     "Blau",     "Violett",     "Kobalt",     "Grau",
};

std::size_t ColourWorkTable::index(int element) {
    // Out-of-range numbers go to the nearest end: -1 gives element 0.
    return static_cast<std::size_t>(std::clamp(element, 0, static_cast<int>(InterfaceElementCount) - 1));
}

ColourWorkTable ColourWorkTable::pack(const Settings& settings) {
    ColourWorkTable t;
    // Background 1 and foreground 14 give 0x1E. Clamping first keeps a foreground above 15 out of
    // the upper half.
    for (std::size_t i = 0; i < InterfaceColourPairs.size(); ++i)
        t.entry[i] = static_cast<uint8_t>(clampColour(settings.*InterfaceColourPairs[i].background) << 4 |
                                          clampColour(settings.*InterfaceColourPairs[i].foreground));
    return t;
}

void ColourWorkTable::unpack(Settings& settings) const {
    for (std::size_t i = 0; i < InterfaceColourPairs.size(); ++i) {
        settings.*InterfaceColourPairs[i].foreground = static_cast<uint8_t>(entry[i] & 0x0F);
        settings.*InterfaceColourPairs[i].background = static_cast<uint8_t>(entry[i] >> 4);
    }
}

void ColourWorkTable::setForeground(int element, int colour) {
    uint8_t& e = entry[index(element)];
    e = static_cast<uint8_t>((e & 0xF0) | clampColour(colour));
}

void ColourWorkTable::setBackground(int element, int colour) {
    uint8_t& e = entry[index(element)];
    e = static_cast<uint8_t>((e & 0x0F) | clampColour(colour) << 4);
}

}  // namespace zz
