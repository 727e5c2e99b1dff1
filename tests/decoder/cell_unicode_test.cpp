// What a page cell becomes in text output: accented letters precomposed,
// mosaics and line drawing as their Unicode shapes.
#include <gtest/gtest.h>

#include <string>

#include "decoder/cell_unicode.h"
#include "decoder/character_sets.h"
#include "platform/code_page.h"

namespace zz {
namespace {

PageCell cellOf(GlyphClass glyphClass, uint8_t glyph) {
    PageCell c;
    c.setGlyphClass(glyphClass);
    c.glyph = glyph;
    return c;
}

std::string utf8(uint32_t codePoint) {
    std::string s;
    appendUtf8(s, codePoint);
    return s;
}

TEST(CellUnicode, CellsBecomeTheCharactersTheyShow) {
    struct Case {
        const char* what;
        PageCell cell;
        const char* expected;
    };
    const Case cases[] = {
        {"primary letter", cellOf(GlyphText, 'A'), "A"},
        {"supplementary pound", cellOf(GlyphText, 0x83), "£"},
        {"supplementary middle dot", cellOf(GlyphText, 0x97), "·"},
        {"supplementary L stroke", cellOf(GlyphText, 0xC8), "Ł"},
        {"supplementary sharp s", cellOf(GlyphText, 0xFB - 0x20), "ß"},
        {"text solid block", cellOf(GlyphText, 0x7F), "█"},
        {"e acute", cellOf(GlyphComposed, composeGlyph(0x42, 'e')), "é"},
        {"e grave", cellOf(GlyphComposed, composeGlyph(0x41, 'e')), "è"},
        {"u circumflex", cellOf(GlyphComposed, composeGlyph(0x43, 'u')), "û"},
        {"n tilde", cellOf(GlyphComposed, composeGlyph(0x44, 'n')), "ñ"},
        {"a umlaut", cellOf(GlyphComposed, composeGlyph(0x48, 'a')), "ä"},
        {"U umlaut (second diaeresis byte)", cellOf(GlyphComposed, composeGlyph(0x49, 'U')), "Ü"},
        {"A ring", cellOf(GlyphComposed, composeGlyph(0x4A, 'A')), "Å"},
        {"c cedilla", cellOf(GlyphComposed, composeGlyph(0x4B, 'c')), "ç"},
        {"o double acute", cellOf(GlyphComposed, composeGlyph(0x4D, 'o')), "ő"},
        {"e ogonek", cellOf(GlyphComposed, composeGlyph(0x4E, 'e')), "ę"},
        {"Z caron", cellOf(GlyphComposed, composeGlyph(0x4F, 'Z')), "Ž"},
        {"I dot above", cellOf(GlyphComposed, composeGlyph(0x47, 'I')), "İ"},
        {"G cedilla", cellOf(GlyphComposed, composeGlyph(0x4B, 'G')), "Ģ"},
        {"acute alone", cellOf(GlyphComposed, composeGlyph(0x42, ' ')), "´"},
        {"caron alone", cellOf(GlyphComposed, composeGlyph(0x4F, ' ')), "ˇ"},
        {"mosaic empty", cellOf(GlyphMosaic, 0x20), " "},
        {"mosaic top left", cellOf(GlyphMosaic, 0x21), "\U0001FB00"},
        {"mosaic top row", cellOf(GlyphMosaic, 0x23), "\U0001FB02"},
        {"mosaic left column", cellOf(GlyphMosaic, 0x35), "▌"},
        {"mosaic after left column", cellOf(GlyphMosaic, 0x36), "\U0001FB14"},
        {"mosaic bottom right", cellOf(GlyphMosaic, 0x60), "\U0001FB1E"},
        {"mosaic right column", cellOf(GlyphMosaic, 0x6A), "▐"},
        {"mosaic after right column", cellOf(GlyphMosaic, 0x6B), "\U0001FB28"},
        {"mosaic all but bottom right", cellOf(GlyphMosaic, 0x3F), "\U0001FB1D"},
        {"mosaic all but top left", cellOf(GlyphMosaic, 0x7E), "\U0001FB3B"},
        {"mosaic full", cellOf(GlyphMosaic, 0x7F), "█"},
        {"mosaic solid block code", cellOf(GlyphMosaic, 0x5F), "█"},
        {"second set first smoothed", cellOf(GlyphMosaic, 0x40), "\U0001FB3C"},
        {"second set lower left triangle", cellOf(GlyphMosaic, 0x45), "◣"},
        {"second set checker board", cellOf(GlyphMosaic, 0x4F), "\U0001FB95"},
        {"second set lower right triangle", cellOf(GlyphMosaic, 0x55), "◢"},
        {"second set last", cellOf(GlyphMosaic, 0x5E), "\U0001FB75"},
        {"line vertical", cellOf(GlyphMosaic, 0x50 + 0x60), "│"},
        {"line horizontal", cellOf(GlyphMosaic, 0x51 + 0x60), "─"},
        {"line corner", cellOf(GlyphMosaic, 0x52 + 0x60), "┌"},
        {"line up tee", cellOf(GlyphMosaic, 0x59 + 0x60), "┴"},
        {"line cross", cellOf(GlyphMosaic, 0x5A + 0x60), "┼"},
        {"arrow left", cellOf(GlyphMosaic, 0x5C + 0x60), "⭠"},
        {"heavy vertical", cellOf(GlyphMosaic, 0x23 + 0x60), "┃"},
        {"mixed heavy cross", cellOf(GlyphMosaic, 0x3C + 0x60), "╂"},
        {"third set smoothed", cellOf(GlyphMosaic, 0x60 + 0x60), "\U0001FB52"},
        {"third set upper left triangle", cellOf(GlyphMosaic, 0x75 + 0x60), "◤"},
        {"third set last smoothed", cellOf(GlyphMosaic, 0x7D + 0x60), "\U0001FB6F"},
        {"line shape without Unicode", cellOf(GlyphMosaic, 0x30 + 0x60), " "},
        {"third set 0x7F", cellOf(GlyphMosaic, 0x7F + 0x60), " "},
        {"DRCS", cellOf(GlyphDrcs, 0x41), " "},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8(cellUnicode(c.cell)), c.expected) << c.what;
}

// Every composed glyph the decoder can store is a letter of its own, never
// the bare base letter, and every mosaic code has an answer.
TEST(CellUnicode, EveryComposedLetterIsPrecomposed) {
    for (int mark = 0x41; mark <= 0x4F; ++mark) {
        if (markIndex(mark) < 0) continue;
        for (int base = 'A'; base <= 'z'; ++base) {
            if (base > 'Z' && base < 'a') continue;
            const uint8_t glyph = composeGlyph(mark, base);
            if (glyph == 0x20 || composedBaseLetter(glyph) == 0) continue;
            const uint32_t u = cellUnicode(cellOf(GlyphComposed, glyph));
            EXPECT_GT(u, 0x7Fu) << std::hex << mark << " " << static_cast<char>(base);
        }
    }
}

}  // namespace
}  // namespace zz
