#include <gtest/gtest.h>

#include <map>

#include "decoder/character_sets.h"
#include "decoder/page_memory.h"

namespace zz {
namespace {

TEST(CharacterSets, ComposedGlyphs) {
    struct Case {
        int mark, base, glyph;
    };
    const Case cases[] = {
        {0x48, 'a', 0x21}, {0x48, 'o', 0x22}, {0x48, 'u', 0x23},  // umlauts
        {0x48, 'A', 0x24}, {0x49, 'O', 0x25}, {0x49, 'U', 0x26},  // 0x49 is diaeresis too
        {0x41, 'a', 0x27}, {0x42, 'a', 0x28}, {0x42, 'c', 0x2F},  // first lower-case forms
        {0x42, 'e', 0x36}, {0x41, 'A', 0x71}, {0x45, 'E', 0x82},  // upper-case from 0x71
        {0x47, 'E', 0x84}, {0x4F, 'Z', 0xBC},
        {0x42, ' ', 0xBE}, {0x41, ' ', 0xBD}, {0x4F, ' ', 0xC9},  // marks alone
        {0x42, 'B', 0xBE}, {0x42, '1', 0xBE},                     // no letter: mark alone
        {0x40, 'a', 0x20}, {0x4C, 'a', 0x20},                     // marks without a glyph
        {0x48, 'b', 0x20}, {0x4F, 'a', 0x20},                     // combinations that do not exist
        {0x42, 'e' | 0x80, 0x36},                                 // bit 7 of the base is ignored
    };
    for (const Case& c : cases) {
        EXPECT_EQ(composeGlyph(c.mark, c.base), c.glyph) << std::hex << c.mark << " " << c.base;
    }
}

// Every code from 0x27 to 0xBC but 0x83 is one accented letter, each exactly once.
TEST(CharacterSets, CompositionNumberingIsDense) {
    std::map<int, int> seen;
    for (int mark = 0; mark < kDiacriticalMarks; ++mark) {
        for (int position = 0; position < kBaseLetters; ++position) {
            if (position == 1) continue;  // marks alone
            int g = compositionEntry(mark, position);
            if (g != 0x20) ++seen[g];
        }
    }
    for (int g = 0x21; g <= 0xBC; ++g) {
        EXPECT_EQ(seen.count(g) ? seen[g] : 0, g == 0x83 ? 0 : 1) << std::hex << g;
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(0xBC - 0x21));
    EXPECT_EQ(compositionEntry(13, 0), 0x20);
    EXPECT_EQ(compositionEntry(0, 52), 0x20);
}

TEST(CharacterSets, BaseLettersOfComposedGlyphs) {
    EXPECT_EQ(composedBaseLetter(0x36), 'e');
    EXPECT_EQ(composedBaseLetter(0x27), 'a');
    EXPECT_EQ(composedBaseLetter(0x71), 'A');
    EXPECT_EQ(composedBaseLetter(0xBC), 'Z');
    EXPECT_EQ(composedBaseLetter(0x83), 0);
    EXPECT_EQ(composedBaseLetter(0xBD), 0);
    EXPECT_EQ(composedBaseLetter(0x20), 0);
}

TEST(CharacterSets, SetTable) {
    EXPECT_EQ(glyphOf(0x41, 0), (Glyph{GlyphText, 0x41}));
    EXPECT_EQ(glyphOf(0x23, 1), (Glyph{GlyphText, 0x83}));
    EXPECT_EQ(glyphOf(0x21, 2), (Glyph{GlyphMosaic, 0x21}));
    EXPECT_EQ(glyphOf(0x21, 3), (Glyph{GlyphMosaic, 0x81}));
    EXPECT_EQ(glyphOf(0x21, 4), (Glyph{GlyphDrcs, 0x21}));
    EXPECT_EQ(glyphOf(0xC1, 0), (Glyph{GlyphText, 0x41}));
    EXPECT_TRUE(isDiacriticalMark(0x40, 1));
    EXPECT_FALSE(isDiacriticalMark(0x50, 1));
    EXPECT_FALSE(isDiacriticalMark(0x42, 0));
}

}  // namespace
}  // namespace zz
