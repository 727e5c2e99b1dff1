#include "decoder/character_sets.h"

#include <array>

#include "platform/ascii_case.h"

namespace zz {

namespace {

// Existing accented forms per letter, as bit sets over the mark index
// (grave 0, acute 1, circumflex 2, tilde 3, macron 4, breve 5, dot 6,
// diaeresis 7, ring 8, cedilla 9, double acute 10, ogonek 11, caron 12).
// The six umlauts have their own codes and are left out here.
constexpr uint16_t M(int i) { return static_cast<uint16_t>(1u << i); }

struct LetterForms {
    char letter;
    uint16_t lower;
    uint16_t upper;
};

constexpr LetterForms kForms[] = {
    {'a', M(0) | M(1) | M(2) | M(3) | M(4) | M(5) | M(8) | M(11), 0xFFFF},
    {'c', M(1) | M(2) | M(6) | M(9) | M(12), 0xFFFF},
    {'d', M(12), 0xFFFF},
    {'e', M(0) | M(1) | M(2) | M(4) | M(6) | M(7) | M(11) | M(12), 0xFFFF},
    {'g', M(1) | M(2) | M(5) | M(6), M(2) | M(5) | M(6) | M(9)},
    {'h', M(2), 0xFFFF},
    {'i', M(0) | M(1) | M(2) | M(3) | M(4) | M(7) | M(11),
     M(0) | M(1) | M(2) | M(3) | M(4) | M(6) | M(7) | M(11)},
    {'j', M(2), 0xFFFF},
    {'k', M(9), 0xFFFF},
    {'l', M(1) | M(9) | M(12), 0xFFFF},
    {'n', M(1) | M(3) | M(9) | M(12), 0xFFFF},
    {'o', M(0) | M(1) | M(2) | M(3) | M(4) | M(10), 0xFFFF},
    {'r', M(1) | M(9) | M(12), 0xFFFF},
    {'s', M(1) | M(2) | M(9) | M(12), 0xFFFF},
    {'t', M(9) | M(12), 0xFFFF},
    {'u', M(0) | M(1) | M(2) | M(3) | M(4) | M(5) | M(8) | M(10) | M(11), 0xFFFF},
    {'w', M(2), 0xFFFF},
    {'y', M(1) | M(2) | M(7), 0xFFFF},
    {'z', M(1) | M(6) | M(12), 0xFFFF},
};

struct Tables {
    std::array<std::array<uint8_t, kBaseLetters>, kDiacriticalMarks> compose{};
    std::array<uint8_t, 256> baseOf{};
};

constexpr int positionOf(char letter) {
    return letter >= 'a' ? 26 + (letter - 'a') : letter - 'A';
}

constexpr Tables buildTables() {
    Tables t{};
    for (auto& row : t.compose) row.fill(0x20);
    // Umlauts first.
    constexpr char umlauts[6] = {'a', 'o', 'u', 'A', 'O', 'U'};
    for (int i = 0; i < 6; ++i) {
        t.compose[7][positionOf(umlauts[i])] = static_cast<uint8_t>(0x21 + i);
        t.baseOf[0x21 + i] = static_cast<uint8_t>(umlauts[i]);
    }
    int code = 0x27;
    for (int upper = 0; upper < 2; ++upper) {
        for (const LetterForms& f : kForms) {
            uint16_t set = upper ? (f.upper == 0xFFFF ? f.lower : f.upper) : f.lower;
            char letter = upper ? asciiUpper(f.letter) : f.letter;
            for (int mark = 0; mark < kDiacriticalMarks; ++mark) {
                if (!(set & M(mark))) continue;
                if (code == 0x83) ++code;  // the font has no glyph here
                t.compose[mark][positionOf(letter)] = static_cast<uint8_t>(code);
                t.baseOf[code] = static_cast<uint8_t>(letter);
                ++code;
            }
        }
    }
    // The marks alone stand at base position 1 (B), where a space leads.
    for (int mark = 0; mark < kDiacriticalMarks; ++mark) {
        t.compose[mark][1] = static_cast<uint8_t>(0xBD + mark);
    }
    return t;
}

constexpr Tables kTables = buildTables();
static_assert(kTables.compose[0][26] == 0x27, "a grave");
static_assert(kTables.compose[1][26 + 2] == 0x2F, "c acute");
static_assert(kTables.compose[1][26 + 4] == 0x36, "e acute");
static_assert(kTables.compose[0][0] == 0x71, "A grave");
static_assert(kTables.compose[12][25] == 0xBC, "Z caron");
static_assert(kTables.compose[4][4] == 0x82 && kTables.compose[6][4] == 0x84, "E macron, E dot");

constexpr int kMarkIndex[16] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 7, 8, 9, -1, 10, 11, 12};

// Supplementary glyphs and umlauts with a code page 437 character.
struct TextPair {
    uint8_t cp437;
    GlyphClass glyphClass;
    uint8_t glyph;
};
constexpr TextPair kTextPairs[] = {
    {0x20, GlyphText, 0x20},     {0x9C, GlyphText, 0x83},     {0x24, GlyphText, 0x84},
    {0x9D, GlyphText, 0x85},     {0x23, GlyphText, 0x86},     {0x15, GlyphText, 0x87},
    {0xAE, GlyphText, 0x8B},     {0xAF, GlyphText, 0x9B},     {0xE1, GlyphText, 0xDB},
    {0x84, GlyphComposed, 0x21}, {0x94, GlyphComposed, 0x22}, {0x81, GlyphComposed, 0x23},
    {0x8E, GlyphComposed, 0x24}, {0x99, GlyphComposed, 0x25}, {0x9A, GlyphComposed, 0x26},
};

}  // namespace

Glyph glyphOf(int b, int set) {
    b &= 0x7F;
    switch (set) {
    case 0: return {GlyphText, static_cast<uint8_t>(b)};
    case 1: return {GlyphText, static_cast<uint8_t>(b + 0x60)};
    case 2: return {GlyphMosaic, static_cast<uint8_t>(b)};
    case 3: return {GlyphMosaic, static_cast<uint8_t>(b + 0x60)};
    default: return {GlyphDrcs, static_cast<uint8_t>(b)};
    }
}

Glyph selectGlyph(int b, int set, UnitReader& reader, int& pendingControl) {
    pendingControl = -1;
    b &= 0x7F;
    if (!isDiacriticalMark(b, set)) return glyphOf(b, set);
    int base = reader.nextByte();
    bool isControl = base < 0x20 || (base >= 0x80 && base < 0xA0);
    if (!isControl) return {GlyphComposed, composeGlyph(b, base)};
    if (base > 7) pendingControl = base;  // 7 or less: nothing came
    return {GlyphComposed, composeGlyph(b, 0x20)};
}

int markIndex(int markByte) {
    if (markByte < 0x40 || markByte > 0x4F) return -1;
    return kMarkIndex[markByte - 0x40];
}

uint8_t compositionEntry(int mark, int position) {
    if (mark < 0 || mark >= kDiacriticalMarks || position < 0 || position >= kBaseLetters) return 0x20;
    return kTables.compose[mark][position];
}

uint8_t composeGlyph(int markByte, int baseByte) {
    int mark = markIndex(markByte);
    if (mark < 0) return 0x20;
    baseByte &= 0x7F;
    int position = 1;  // space and non-letters: the mark alone
    if (baseByte >= 'A' && baseByte <= 'Z') position = baseByte - 'A';
    else if (baseByte >= 'a' && baseByte <= 'z') position = 26 + baseByte - 'a';
    return kTables.compose[mark][position];
}

uint8_t composedBaseLetter(uint8_t glyph) {
    if (glyph < 0x21 || glyph > 0xBC) return 0;
    return kTables.baseOf[glyph];
}

uint8_t supplementaryToCp437(uint8_t glyph) {
    for (const TextPair& p : kTextPairs) {
        if (p.glyphClass == GlyphText && p.glyph == glyph) return p.cp437;
    }
    return 0;
}

bool cp437ToGlyph(uint8_t character, Glyph& glyph) {
    for (const TextPair& p : kTextPairs) {
        if (p.cp437 == character) {
            glyph = {p.glyphClass, p.glyph};
            return true;
        }
    }
    return false;
}

}  // namespace zz
