#pragma once
// The parser's state: attributes for new characters, modes, character set
// designations and invocations, scrolling area, service break.
#include <array>
#include <cstdint>

namespace zz {

// Set codes of a designation G0..G3.
enum CharacterSet : uint8_t {
    SetPrimary = 0,
    SetSupplementary = 1,
    SetSecondMosaic = 2,
    SetThirdMosaic = 3,
    SetDrcs = 4,
};

// Attributes that parallel C1 codes set for the characters that follow.
struct ParallelAttributes {
    uint8_t foreground = 7;
    uint8_t background = 8;
    uint8_t size = 0;       // 0, 2 double height, 4 double width, 6 double size
    uint8_t conceal = 0;    // 0 or 0x20
    uint8_t underline = 0;  // 0 or 0x10
    uint8_t inverse = 0;    // 0 or 0x40
    uint8_t box = 0;
    uint8_t flash = 0;
    uint8_t flashMode = 0;   // 0, 0x20, 0x40, 0x60
    uint8_t flashPhase = 0;  // 0, 0x20, 0x40, 0x60
    bool operator==(const ParallelAttributes&) const = default;
};

// What a service break saves and the next unit restores.
struct ServiceBreakSave {
    int16_t cursorX = 0, cursorY = 0;
    uint8_t foreground = 7, background = 8, colourBank = 0;
    uint16_t gl = 0, gr = 2, g0 = SetPrimary, g2 = SetSupplementary;
    uint16_t serialMode = 0;
    uint8_t conceal = 0, inverse = 0, flash = 0, size = 0, underline = 0, box = 0;
    uint16_t wrapAround = 1;
    uint16_t mosaicMode = 0, holdMosaic = 0, heldCharacter = 0x20;
};

struct DecoderState {
    uint16_t currentByte = 0;
    uint16_t previousByte = 0;
    uint16_t serialMode = 0;
    uint8_t colourBank = 0;
    ParallelAttributes attributes{};
    uint8_t phaseCounterUp = 0;
    uint8_t phaseCounterDown = 0;
    uint16_t mosaicMode = 0;
    uint16_t holdMosaic = 0;
    uint16_t heldCharacter = 0x20;
    std::array<uint16_t, 4> designation{SetPrimary, SetSecondMosaic, SetSupplementary, SetThirdMosaic};
    uint16_t gl = 0;
    uint16_t gr = 2;
    uint16_t singleShift = 0;
    uint16_t repeating = 0;
    uint16_t lastSet = 0;
    uint16_t wrapAround = 1;
    int16_t scrollTop = -1;
    int16_t scrollBottom = -1;
    uint16_t implicitScrolling = 1;
    uint16_t cursorVisible = 0;
    uint16_t serviceBreak = 0;
    ServiceBreakSave saved{};
    // Last written character as written (glyph class and code) for RPT;
    // `lastWrittenValid` is cleared by every byte that is not a graphic.
    uint8_t lastGlyphClass = 0;
    uint8_t lastGlyphCode = 0x20;
    uint16_t lastWrittenValid = 0;
    // Colour units after a header ending in 0x40 fill the DRCS colour map.
    uint16_t colourMapMode = 0;
};

}  // namespace zz
