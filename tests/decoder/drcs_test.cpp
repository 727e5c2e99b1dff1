// DRCS header and pattern transfer units and the store they fill.
#include "decoder_fixture.h"

namespace zz::test {
namespace {

using DrcsTest = DecoderTest;

const std::string kHeader12x10x1 = "\x1f\x23\x20\x28\x20\x40\x41\x41";  // class 0, 1 bit, store cleared

// Pixels of a pattern row as a string of value digits.
std::string patternRow(const DrcsStore& s, int code, int height, int row) {
    std::string out;
    for (int x = 0; x < s.patternWidth(code); ++x) out += static_cast<char>('0' + s.patternPixel(code, height, row, x));
    return out;
}

TEST_F(DrcsTest, OneBitTwelveByTenRowsFromPairs) {
    std::string rows;
    const char pairs[10][2] = {{0x7F, 0x7F}, {0x60, 0x41}, {0x40, 0x40}, {0x55, 0x6A}, {0x7F, 0x40},
                               {0x40, 0x7F}, {0x41, 0x60}, {0x50, 0x42}, {0x7E, 0x5F}, {0x60, 0x60}};
    for (auto& p : pairs) rows += std::string(p, 2);
    feed(kHeader12x10x1 + "\x1f\x23\x21\x30" + rows + "\x1f\x41\x41");
    const DrcsStore& s = decoder.drcs();
    EXPECT_EQ(s.resolutionClass(0x21), 0);
    EXPECT_EQ(s.bitsPerPixel(0x21), 1);
    const char* expected[10] = {"111111111111", "100000000001", "000000000000", "010101101010", "111111000000",
                                "000000111111", "000001100000", "010000000010", "111110011111", "100000100000"};
    for (int r = 0; r < 10; ++r) EXPECT_EQ(patternRow(s, 0x21, 10, r), expected[r]) << r;
    // Stored layout from (code - 0x20) * 20: 8 pixels, then 4 in the high nibble.
    EXPECT_EQ(s.patterns[20], 0xFF);
    EXPECT_EQ(s.patterns[21], 0xF0);
    EXPECT_EQ(s.patterns[22], 0x80);
    EXPECT_EQ(s.patterns[23], 0x10);
}

TEST_F(DrcsTest, RowCodes) {
    struct Case {
        const char* name;
        std::string data;  // after the code and the skipped byte
        const char* rows;  // one character per row: f full, e empty, p the pattern 100000000001
    };
    const Case cases[] = {
        {"fill right after the code", "\x2f", "ffffffffff"},
        {"repeat at row 0 repeats an empty row", "\x29\x2f", "eeeeeeeeef"},
        {"repeat, empty, full, fill with last", "\x60\x41\x22\x2c\x2d\x2e", "pppeffffff"},
        {"fill with last after a pattern row", "\x60\x41\x2e", "pppppppppp"},
        {"half row finished by a repeat", "\x7f\x21", "ppeeeeeeee"},
        {"0x20 completes the character", "\x7f\x7f\x20\x7f\x7f", "feeeeeeeee"},
        {"rows stop at the character height", "\x2f\x7f\x7f\x7f\x7f", "ffffffffff"},
        {"0x2b is ignored", "\x2b\x7f\x7f", "feeeeeeeee"},
    };
    for (const Case& c : cases) {
        decoder.powerOn();
        feed(kHeader12x10x1 + "\x1f\x23\x21\x30" + c.data);
        const DrcsStore& s = decoder.drcs();
        for (int r = 0; r < 10; ++r) {
            std::string row = patternRow(s, 0x21, 10, r);
            char kind = row == "111111111111" ? 'f' : row == "000000000000" ? 'e' : row == "100000000001" ? 'p' : '?';
            if (std::string(c.name) == "half row finished by a repeat" && r < 2) kind = row == "111111000000" ? 'p' : '?';
            EXPECT_EQ(kind, c.rows[r]) << c.name << " row " << r << " " << row;
        }
    }
}

TEST_F(DrcsTest, SixPixelOneBitIsStoredDoubled) {
    feed("\x1f\x23\x20\x48\x41\x1f\x23\x21\x30\x60\x7f\x52");
    const DrcsStore& s = decoder.drcs();
    EXPECT_EQ(s.patternWidth(0x21), 12);
    EXPECT_EQ(patternRow(s, 0x21, 10, 0), "110000000000");
    EXPECT_EQ(patternRow(s, 0x21, 10, 1), "111111111111");
    EXPECT_EQ(patternRow(s, 0x21, 10, 2), "001100001100");
    EXPECT_EQ(s.patterns[20], 0xC0);
}

TEST_F(DrcsTest, PlanesOfTwoAndFourBitCharacters) {
    // class 1, 2 bits: plane 0 then plane 1 over the same rows
    feed("\x1f\x23\x20\x48\x42\x1f\x23\x21\x30\x60\x7f\x31\x60\x50");
    const DrcsStore& s = decoder.drcs();
    EXPECT_EQ(patternRow(s, 0x21, 10, 0), "300000");
    EXPECT_EQ(patternRow(s, 0x21, 10, 1), "131111");
    EXPECT_EQ(s.descriptor(0x22), 0);
    // Right after 0x30 a plane byte adds its plane to the mask.
    feed("\x1f\x23\x21\x30\x60\x30\x31\x60");
    EXPECT_EQ(patternRow(s, 0x22, 10, 0), "300000");
    // class 2, 4 bits: half the rows; 0x2d with plane 3 gives value 8, with
    // planes 2 and 3 combined 12
    feed("\x1f\x23\x20\x4c\x44\x1f\x23\x30\x30\x7f\x33\x2c\x2d\x32\x33\x2d");
    EXPECT_EQ(s.patternRows(0x30, 10), 5);
    EXPECT_EQ(patternRow(s, 0x30, 10, 0), "======");  // 1 | 12
    EXPECT_EQ(patternRow(s, 0x30, 10, 1), "888888");
    feed("\x1f\x23\x30\x30\x7f\x33\x32\x7f");  // planes 3 and 2 combined
    EXPECT_EQ(s.patternPixel(0x30, 10, 0, 0), 1 | 4 | 8);
}

TEST_F(DrcsTest, TwoUnitCharactersStepByTwoCodes) {
    feed("\x1f\x23\x20\x41\x42\x1f\x23\x21\x30\x7f\x7f\x30\x7f\x7f");  // class 0, 2 bits
    const DrcsStore& s = decoder.drcs();
    EXPECT_EQ(s.unitsPerCharacter, 2);
    EXPECT_EQ(s.bitsPerPixel(0x21), 2);
    EXPECT_EQ(s.bitsPerPixel(0x22), 0);  // second unit of 0x21
    EXPECT_EQ(s.bitsPerPixel(0x23), 2);
    EXPECT_EQ(patternRow(s, 0x23, 10, 0), "111111111111");
    EXPECT_EQ(s.patternOffset(0x23, 10), 3 * 20);
}

TEST_F(DrcsTest, StoreBounds) {
    // 20-row format: units of 24 bytes, codes up to 0x74 fit.
    feed("\x1f\x2d\x42" + kHeader12x10x1 + "\x1f\x23\x74\x30\x2f\x30\x2f");
    const DrcsStore& s = decoder.drcs();
    EXPECT_EQ(s.bitsPerPixel(0x74), 1);
    EXPECT_EQ(patternRow(s, 0x74, 12, 11), "111111111111");
    EXPECT_EQ(s.descriptor(0x75), 0);  // would pass the store: dropped
    EXPECT_EQ(s.patternOffset(0x75, 12), -1);
    // Steps beyond 0x7f are dropped; the data is consumed and the next unit runs.
    decoder.powerOn();
    feed(kHeader12x10x1 + "\x1f\x23\x7e\x30\x2f\x30\x2f\x30\x2f\x7f\x7f\x1f\x41\x45");
    EXPECT_EQ(decoder.drcs().bitsPerPixel(0x7F), 1);
    EXPECT_EQ(cursorColumn(), 4);
    // Two-unit characters at the top of a 24-row store fit; at 20 rows they do not.
    decoder.powerOn();
    feed("\x1f\x2d\x42\x1f\x23\x20\x41\x42\x1f\x23\x74\x30\x2f");
    EXPECT_EQ(decoder.drcs().descriptor(0x74), 0);
}

TEST_F(DrcsTest, UndrawableCombinationsAreConsumed) {
    feed("\x1f\x23\x20\x4c\x41\x1f\x23\x21\x30\x7f\x7f\x2f\x1f\x41\x43");  // class 2, 1 bit
    const DrcsStore& s = decoder.drcs();
    EXPECT_FALSE(s.drawable(0x21));
    for (uint8_t b : s.patterns) ASSERT_EQ(b, 0);
    EXPECT_EQ(cursorColumn(), 2);
    feed("\x1f\x23\x20\x41\x49\x1f\x23\x22\x30\x2f");  // bit depth 9
    EXPECT_FALSE(s.drawable(0x22));
    for (uint8_t b : s.patterns) ASSERT_EQ(b, 0);
}

TEST_F(DrcsTest, HeaderEndedEarlyKeepsTheOldValues) {
    feed("\x1f\x23\x20\x48\x1f\x41\x43");
    EXPECT_EQ(decoder.drcs().headerClass, 0);
    EXPECT_EQ(decoder.drcs().headerBits, 1);
    EXPECT_EQ(cursorColumn(), 2);
}

TEST_F(DrcsTest, ClearingAndRedraws) {
    feed(kHeader12x10x1 + "\x1f\x23\x21\x30\x2f\x1f\x41\x41\x1b\x28\x20\x40" "!!\x1b\x28\x40" "!");
    EXPECT_EQ(cell(0, 0).glyphClass(), GlyphDrcs);
    display.reset();
    feed("\x1f\x23\x21\x30\x2c");  // redefining 0x21 redraws its cells once it ends
    EXPECT_EQ(display.cells, std::vector<int>({0, 1}));
    display.reset();
    feed("\x1f\x23\x20\x28\x40\x41\x41");
    for (uint8_t b : decoder.drcs().patterns) ASSERT_EQ(b, 0);
    EXPECT_EQ(display.cells, std::vector<int>({0, 1}));  // every cell not in the text class
}

TEST_F(DrcsTest, DefaultHeaderIsTwelveByTenOneBit) {
    feed("\x1f\x23\x21\x30\x2f");
    EXPECT_EQ(decoder.drcs().resolutionClass(0x21), 0);
    EXPECT_EQ(decoder.drcs().bitsPerPixel(0x21), 1);
    EXPECT_TRUE(decoder.drcs().drawable(0x21));
}

}  // namespace
}  // namespace zz::test
