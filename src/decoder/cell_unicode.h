#pragma once
// The Unicode character a page cell shows, for text output of a page: accented
// letters precomposed, mosaics and line drawing as their block and box symbols.
#include <cstdint>

#include "decoder/page_memory.h"

namespace zz {

// The code point of `cell`; a blank (U+0020) where the cell shows nothing or
// its shape has no Unicode character (DRCS, some line mixtures).
uint32_t cellUnicode(const PageCell& cell);

// The code point of a mosaic glyph code: 0x20..0x7F the second supplementary
// mosaic set, 0x80..0xDF the third (set byte + 0x60).
uint32_t mosaicUnicode(uint8_t glyph);

}  // namespace zz
