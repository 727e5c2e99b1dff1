#pragma once
// The 16-bit key codes of the PC BIOS keyboard service: the character code for
// keys that produce one (code page 437), otherwise 256 + the scan code.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/keys.h"

namespace zz {

// PC keyboard scan codes (set 1) of the keys the program names.
enum PcScan : uint8_t {
    ScanEsc = 0x01, ScanBackspace = 0x0E, ScanTab = 0x0F, ScanEnter = 0x1C, ScanSpace = 0x39,
    ScanF1 = 0x3B, ScanF10 = 0x44, ScanHome = 0x47, ScanUp = 0x48, ScanPgUp = 0x49, ScanLeft = 0x4B,
    ScanRight = 0x4D, ScanEnd = 0x4F, ScanDown = 0x50, ScanPgDn = 0x51, ScanIns = 0x52, ScanDel = 0x53,
    ScanF11 = 0x57, ScanF12 = 0x58, ScanKeypadStar = 0x37, ScanKeypadPlus = 0x4E,
};

struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;  // the left Alt; AltGr is not Alt
};

// A key that does not produce its character through text input: function and
// cursor keys, Enter, Tab, Esc, Backspace, Ctrl+letter, Alt+letter, Alt+digit.
// `letter` is the letter or digit the user's layout puts on the key (upper
// case), or 0. Answers nothing when the key is to be taken from text input.
std::optional<uint16_t> keyCodeFor(uint8_t pcScan, char letter, KeyModifiers mods);

// 256 + the German-layout scan code for Alt+letter (A-Z).
uint16_t altLetterCode(char letter);

// A key by name as scripts write it ("F1", "Shift+F1", "Alt+F4", "Ctrl+Y",
// "Enter", "Esc", "PgDn", "KP*", "Alt+Z", "A") or by its decimal code.
std::optional<uint16_t> parseKeyName(std::string_view name);

}  // namespace zz
