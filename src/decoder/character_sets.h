#pragma once
// Which glyph a graphic byte becomes: the set table (primary, supplementary,
// two mosaic sets, DRCS) and the composition of accented letters.
#include <cstdint>

#include "decoder/page_memory.h"
#include "decoder/telesoftware_receiver.h"

namespace zz {

constexpr int kDiacriticalMarks = 13;
constexpr int kBaseLetters = 52;  // A..Z at 0..25, a..z at 26..51

struct Glyph {
    GlyphClass glyphClass = GlyphText;
    uint8_t code = 0x20;
    bool operator==(const Glyph&) const = default;
};

// Glyph of a 7-bit byte `b` in set `set` (set codes of DecoderState), for
// bytes that are not diacritical marks of the supplementary set.
Glyph glyphOf(int b, int set);

// Glyph for a 7-bit byte `b` in set `set`. A diacritical mark of the
// supplementary set fetches its base letter through `reader`; when that byte
// is a control (C0 or C1), the mark is shown alone and the control is left in
// `pendingControl` for the caller to process (otherwise it is set to -1).
Glyph selectGlyph(int b, int set, UnitReader& reader, int& pendingControl);

// Whether `b` (7 bits) in `set` is a non-spacing mark that takes a base letter.
inline bool isDiacriticalMark(int b, int set) { return set == 1 && b >= 0x40 && b <= 0x4F; }

// Mark index 0..12 of mark byte 0x41..0x4F, or -1 for 0x40, 0x4C and others.
int markIndex(int markByte);

// Composed glyph for a mark byte (0x40..0x4F) and a base byte. A space or a
// byte that is no letter takes the mark alone; marks 0x40 and 0x4C give 0x20.
uint8_t composeGlyph(int markByte, int baseByte);

// Entry [mark][position] of the composition table (0x20 where none exists).
uint8_t compositionEntry(int mark, int position);

// Base letter (code page 437 / ASCII) of a composed glyph 0x21..0xBC, or 0
// when the glyph is none of these (marks alone, undefined codes).
uint8_t composedBaseLetter(uint8_t glyph);

// Code page 437 characters of the text class (supplementary set) and the
// umlauts of the composed class, as the text form of a page shows them.
// Answers 0 when a cell code has no text character.
uint8_t supplementaryToCp437(uint8_t glyph);
// The other way, for text pages: glyph class and code for a code page 437
// character from the list; false when it is not in the list.
bool cp437ToGlyph(uint8_t character, Glyph& glyph);

}  // namespace zz
