// Units introduced by US: addressing, identification, format, service break,
// resets, unknown units, telesoftware and colour definitions.
#include "decoder_fixture.h"

namespace zz::test {
namespace {

using UnitTest = DecoderTest;

// Keeps the bytes of one sendText call together as one group, so a test can check how the answer
// was split and not only its contents.
struct RecordingLink : TerminalLink {
    std::vector<std::vector<uint8_t>> groups;
    int acks = 0;
    // Builds a vector from the pointer range, a copy that no longer depends on the caller's
    // buffer.
    void sendText(const uint8_t* bytes, size_t length) override { groups.emplace_back(bytes, bytes + length); }
    void awaitIdentificationAck() override { ++acks; }
};

// Shows what a receiver has to do with the reader: the byte that opened the unit is already
// current on entry, and reading stops at the first byte below 0x20, which stays current for the
// parser. The end of data reads as 2 and therefore ends the loop too.
struct RecordingTelesoftware : TelesoftwareReceiver {
    std::vector<int> bytes;
    void receiveUnit(UnitReader& reader) override {
        bytes.push_back(reader.currentByte());
        while (reader.nextByte() >= 0x20) bytes.push_back(reader.currentByte());
    }
};

TEST_F(UnitTest, CursorAddressing) {
    struct Case {
        const char* name;
        std::string bytes;
        int row, column;
    };
    // Row and column are judged separately: 0x69 would be column 41, so the row still changes to 4
    // while column 4 stays. A row beyond the page loses the whole unit, including the text behind
    // it.
    const Case cases[] = {
        {"row 1 column 1", "\x1f\x41\x41", 0, 0},
        {"row 24 column 40", "\x1f\x58\x68", 23, 39},
        {"column out of range keeps the column", "\x1f\x43\x45\x1f\x45\x69", 4, 4},
        {"column byte 0x20 keeps the column", "\x1f\x43\x45\x1f\x45\x20", 4, 4},
        {"US as column begins the next unit", "\x1f\x43\x45\x1f\x45\x1f\x41\x42", 0, 1},
        {"US US is one US", "\x1f\x1f\x43\x43", 2, 2},
        {"row beyond a 20-row page is skipped", "\x1f\x2d\x42\x1f\x43\x45\x1f\x55\x41" "AB", 2, 4},
    };
    for (const Case& c : cases) {
        decoder.powerOn();
        feed(c.bytes);
        EXPECT_EQ(cursorRow(), c.row) << c.name;
        EXPECT_EQ(cursorColumn(), c.column) << c.name;
    }
}

TEST_F(UnitTest, CursorAddressingResetsAttributes) {
    // Hold mosaic is switched on in serial mode and the other attributes in parallel mode, so
    // addressing has to undo state from both.
    feed("\x1b\x22\x40\x9e\x1b\x22\x41\x81\x92\x8f\x9a\x88\x1f\x43\x41" "A");
    EXPECT_EQ(cell(2, 0).foreground, 7);
    EXPECT_EQ(cell(2, 0).background, 8);
    EXPECT_EQ(cell(2, 0).attributes, 0);
    EXPECT_EQ(state().holdMosaic, 0);
}

TEST_F(UnitTest, TerminalIdentificationIsAnsweredOnline) {
    RecordingLink link;
    decoder.setTerminalLink(&link);
    // The 0x40 belongs to the request. The A behind it is ordinary text and must still be shown
    // after the answer has gone out.
    feed("\x1f\x20\x40" "A");
    ASSERT_EQ(link.groups.size(), 3u);
    // The answer itself is framed by two groups of one byte, SOH before it and EOT after it.
    EXPECT_EQ(link.groups[0], std::vector<uint8_t>({0x01}));
    EXPECT_EQ(link.groups[1], std::vector<uint8_t>({0x1F, 0x20, 0x60, 0x40}));
    EXPECT_EQ(link.groups[2], std::vector<uint8_t>({0x04}));
    EXPECT_EQ(link.acks, 1);
    EXPECT_EQ(text(0, 0, 2), "A ");
}

TEST_F(UnitTest, Format) {
    struct Case {
        const char* name;
        std::string bytes;
        int rows, wrap;
        int row, column;
    };
    // Both parameters are optional and a missing one means the default: without 0x42 the page has
    // 24 rows, without 0x71 wrap-around is on. The cases for 24 rows therefore choose 20 first, so
    // that going back is visible.
    const Case cases[] = {
        {"20 rows", "\x1f\x2d\x42", 20, 1, 0, 0},
        {"20 rows, wrap off", "\x1f\x2d\x42\x71", 20, 0, 0, 0},
        {"20 rows, next unit", "\x1f\x2d\x42\x1f\x42\x42", 20, 1, 1, 1},
        {"24 rows, wrap off", "\x1f\x2d\x42\x1f\x2d\x71", 24, 0, 0, 0},
        {"24 rows and the next unit", "\x1f\x2d\x42\x71\x1f\x2d\x1f\x43\x43", 24, 1, 2, 2},
    };
    for (const Case& c : cases) {
        decoder.powerOn();
        feed(c.bytes);
        EXPECT_EQ(page().rows, c.rows) << c.name;
        EXPECT_EQ(state().wrapAround, c.wrap) << c.name;
        EXPECT_EQ(cursorRow(), c.row) << c.name;
        EXPECT_EQ(cursorColumn(), c.column) << c.name;
    }
    EXPECT_GT(display.fontReloads, 0);
}

TEST_F(UnitTest, ServiceBreakRestoresOnTheNextUnit) {
    // Gives the break something to restore: cursor at 3, 5, red foreground, colour bank 1, GL
    // switched to G2 and a changed designation.
    feed("\x1f\x44\x46\x81\x9b\x31\x40\x1b\x6e\x1b\x29\x62");
    // A copy, not a reference, since the decoder goes on changing its state during the break.
    DecoderState before = state();
    // RPT still consumes its count byte, so no E appears in the row, whereas the two bytes after
    // ESC do.
    feed("\x1f\x2f\x40\x58" "Hi\x0a\x0b\x12\x45\x1b\x22\x41" "!");
    EXPECT_EQ(text(23, 0, 12), "Hi\"A!       ");  // ESC, RPT, APD, APU do nothing; ESC's bytes are text
    EXPECT_EQ(state().serviceBreak, 1);
    EXPECT_EQ(state().serialMode, 1);
    EXPECT_EQ(state().wrapAround, 0);
    feed("\x1f\x2f\x4f" "Z");
    EXPECT_EQ(state().serviceBreak, 0);
    EXPECT_EQ(state().serialMode, before.serialMode);
    EXPECT_EQ(state().gl, before.gl);
    EXPECT_EQ(state().designation, before.designation);
    EXPECT_EQ(state().colourBank, 1);
    // The Z goes where the cursor was before the break, with the colour of then.
    EXPECT_EQ(cell(3, 5).foregroundColour(), 1);
    // Supplementary glyphs lie 0x60 above their code: Z is 0x5A, and 0x5A + 0x60 = 0xBA.
    EXPECT_EQ(cell(3, 5).glyph, 0xBA);  // GL was G2, supplementary
}

TEST_F(UnitTest, ServiceBreakKeepsMosaicStateOfThePage) {
    // Serial mode, mosaic red and hold mosaic on (one cell each), a mosaic at row 4 column 3.
    feed("\x1f\x2f\x43\x1f\x44\x41\x91\x9e\x23");
    // An assertion that stops the test, because the checks after the break mean nothing unless a
    // mosaic was written before it.
    ASSERT_EQ(cell(3, 2).glyphClass(), GlyphMosaic);
    feed("\x1f\x2f\x40\x58" "Hi");
    EXPECT_EQ(text(23, 0, 2), "Hi");
    EXPECT_EQ(cell(23, 0).glyphClass(), GlyphText);
    EXPECT_EQ(cell(23, 1).glyphClass(), GlyphText);
    // The break suspends both modes, otherwise Hi would come out as mosaics.
    EXPECT_EQ(state().mosaicMode, 0);
    EXPECT_EQ(state().holdMosaic, 0);
    feed("\x1f\x2f\x4f" "\x25");
    EXPECT_EQ(state().mosaicMode, 1);
    EXPECT_EQ(state().holdMosaic, 1);
    // The restored hold mode takes the mosaic just written, 0x25, in place of the earlier 0x23.
    EXPECT_EQ(state().heldCharacter, 0x25);
    EXPECT_EQ(cell(3, 3).glyphClass(), GlyphMosaic);
    EXPECT_EQ(cell(3, 3).glyph, 0x25);
}

TEST_F(UnitTest, ServiceBreakRowOutsideThePageIsSkipped) {
    // Row bytes 0x40 and 0x59 would be rows 0 and 25, just below and just above the page. The text
    // of both units is dropped and the cursor stays at 2, 2.
    feed("\x1f\x43\x43\x1f\x2f\x40\x40" "AB\x1f\x2f\x40\x59" "CD");
    EXPECT_EQ(state().serviceBreak, 0);
    EXPECT_EQ(cursorRow(), 2);
    EXPECT_EQ(cursorColumn(), 2);
    EXPECT_EQ(text(2, 0, 4), "    ");
}

TEST_F(UnitTest, ResetUnits) {
    // Changes format, text, row colour, designation and GL, so that the two resets can be told
    // apart. The one that keeps the page has to come first, because the other erases the text.
    feed("\x1f\x2d\x42\x1f\x43\x41" "ABC\x1b\x23\x21\x53\x1b\x29\x62\x1b\x6e");
    feed("\x1f\x2f\x43");
    EXPECT_EQ(state().serialMode, 1);
    // The extra parentheses keep the commas inside the braces from being read as macro argument
    // separators.
    EXPECT_EQ(state().designation, (std::array<uint16_t, 4>{0, 2, 1, 3}));
    EXPECT_EQ(state().gl, 0);
    EXPECT_EQ(text(2, 0, 3), "ABC");  // the page stays
    feed("\x1f\x2f\x42");
    EXPECT_EQ(state().serialMode, 0);
    EXPECT_EQ(text(2, 0, 3), "   ");
    EXPECT_EQ(page().rowAttributes[2].value, 0);
    EXPECT_EQ(page().rows, 24);
    EXPECT_EQ(display.clears, 1);
}

TEST_F(UnitTest, UnknownUnitsAreSkipped) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string row0;
    };
    // Controls inside an unknown unit are skipped as well: the 0x0c in the first case clears
    // nothing. The next US or the byte 0x1a ends the skipping, and the text after it is shown
    // again.
    const Case cases[] = {
        {"skipped to the next unit", "\x1f\x3d\x30" "ABC\x0c" "D\x1f\x41\x43" "X", "  X"},
        {"skipped to the end-of-page byte", "\x1f\x3d\x31" "AB\x1a" "C", "C  "},
        {"skipped to the end of data", "\x1f\x3d\x31" "AB", "   "},
        {"control after US ends the units", "\x1f\x0d" "A", "A  "},
        {"unknown reset final is consumed", "\x1f\x2f\x4f" "A", "A  "},
        {"telesoftware without a receiver", "\x1f\x3e\x41\x42\x1f\x41\x42" "C", " C "},
    };
    for (const Case& c : cases) {
        decoder.powerOn();
        feed(c.bytes);
        EXPECT_EQ(text(0, 0, 3), c.row0) << c.name;
    }
}

TEST_F(UnitTest, TelesoftwareIsHandedOn) {
    RecordingTelesoftware receiver;
    decoder.setTelesoftwareReceiver(&receiver);
    feed("\x1f\x3e\x41\x42\x1f\x41\x42" "C");
    EXPECT_EQ(receiver.bytes, std::vector<int>({0x3E, 0x41, 0x42}));
    EXPECT_EQ(text(0, 0, 3), " C ");  // the US that ended it begins the next unit
}

TEST_F(UnitTest, ColourDefinition) {
    // Index 17 with 0x7f 0x7f is white; index 18 follows.
    feed("\x1f\x26\x31\x37\x7f\x7f\x40\x41");
    EXPECT_EQ(decoder.colours().rgbDefinition(17), (RgbDefinition{15, 15, 15, 0}));
    // A redefined index also gets a basic colour to be displayed with; white maps to 7.
    EXPECT_EQ(decoder.colours().displayColour(17), 7);
    EXPECT_EQ(decoder.colours().rgbDefinition(18), (RgbDefinition{0, 0, 1, 0}));
}

TEST_F(UnitTest, ColourDefinitionBitLayout) {
    // b1 = 0x64: bits 5 and 2 -> red 11xx; b2 = 0x52: bit 4, bit 1 -> green 0011
    feed("\x1f\x26\x32\x30\x64\x52");
    // The low six bits of both bytes run red, green, blue, red, green, blue, from the highest
    // colour bit to the lowest: 0x64 gives red 8 + 4 = 12 and 0x52 gives green 2 + 1 = 3.
    EXPECT_EQ(decoder.colours().rgbDefinition(20), (RgbDefinition{12, 3, 0, 0}));
}

TEST_F(UnitTest, ColourDefinitionEnds) {
    struct Case {
        const char* name;
        std::string bytes;
        int index;
        RgbDefinition rgb;
        int row, column;  // cursor afterwards: shows whether the next unit ran
    };
    // In the first case 0x1f serves twice. Its low six bits 011111 complete the colour, red 12 + 1
    // = 13, green and blue 12 + 3 = 15, and then it opens the next unit, which moves the cursor to
    // 0, 1.
    const Case cases[] = {
        {"control as second byte completes the colour", "\x1f\x26\x31\x36\x7f\x1f\x41\x42", 16, {13, 15, 15, 0}, 0, 1},
        {"first byte out of range skips to the next unit", "\x1f\x26\x31\x36\x30\x7f\x7f\x1f\x41\x43", 16, {0, 0, 0, 0}, 0, 2},
        {"index needs two digits", "\x1f\x26\x31\x41\x7f\x7f\x1f\x41\x44", 16, {0, 0, 0, 0}, 0, 3},
        {"indices from 32 are ignored", "\x1f\x26\x33\x31\x7f\x7f\x7f\x7f\x7f\x7f\x1f\x41\x45", 31, {15, 15, 15, 0}, 0, 4},
        {"0x22 starts a new unit with the next byte", "\x1f\x26\x22\x41\x46", 16, {0, 0, 0, 0}, 0, 5},
        {"reset", "\x1f\x26\x31\x36\x7f\x7f\x1f\x26\x21\x55\x1f\x41\x47", 16, {0, 0, 0, 0}, 0, 6},
        {"end of data inside a colour defines nothing", "\x1f\x26\x31\x36\x7f", 16, {0, 0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        decoder.powerOn();
        // Starts at 4, 4, so a cursor in row 0 can only come from the unit behind the colour
        // definition.
        feed("\x1f\x45\x45" + c.bytes);
        EXPECT_EQ(decoder.colours().rgbDefinition(c.index), c.rgb) << c.name;
        // Column 0 marks the case whose data end inside the colour, where no further unit follows.
        if (c.column > 0) {
            EXPECT_EQ(cursorRow(), c.row) << c.name;
            EXPECT_EQ(cursorColumn(), c.column) << c.name;
        }
    }
}

TEST_F(UnitTest, ColourResetRedrawsThePage) {
    feed("\x1f\x26\x31\x37\x7f\x7f");
    display.reset();
    feed("\x1f\x26\x21");
    // After the reset index 17 is shown as colour 1 again, its place within its bank: 17 - 16.
    EXPECT_EQ(decoder.colours().displayColour(17), 1);
    EXPECT_TRUE(display.rowRedrawn(0) && display.rowRedrawn(23));
}

TEST_F(UnitTest, ColourDefinitionRedrawsWhatShowsTheIndex) {
    // Row 3 has colour 16 and is not drawn yet; row 5 is drawn with a cell in 17.
    feed("\x1f\x43\x41\x9b\x32\x40\x1b\x23\x21\x50\x1f\x45\x41\x9b\x32\x40\x81" "AB\x9b\x30\x40\x82" "C");
    // Set by hand to make the difference to row 3: a row that counts as drawn has only the cells
    // using the colour redrawn, the other one gets its background.
    page().rowAttributes[4].setDrawn(true);
    display.reset();
    // Two pairs of bytes define 16 and 17 in one unit, so both rows are affected at once.
    feed("\x1f\x26\x31\x36\x7f\x7f\x7f\x7f");
    EXPECT_EQ(display.backgrounds, std::vector<int>({2}));
    EXPECT_TRUE(display.cellRedrawn(4 * 40 + 0));
    EXPECT_TRUE(display.cellRedrawn(4 * 40 + 1));
    // C was written in bank 0 and does not use either of the new colours.
    EXPECT_FALSE(display.cellRedrawn(4 * 40 + 2));
}

TEST_F(UnitTest, DrcsColourMap) {
    // The first unit switches the colour unit over to the map, the second fills it from position
    // 0. The values are the bytes minus 0x40, so 0x48 to 0x4b become 8 to 11.
    feed("\x1f\x26\x20\x22\x20\x35\x40\x1f\x26\x30\x48\x49\x4a\x4b");
    for (int v = 0; v < 4; ++v) EXPECT_EQ(decoder.colours().drcsColourMap(v), 8 + v) << v;
    // Positions beyond the fourth and values above 31 are ignored.
    feed("\x1f\x26\x20\x40\x1f\x26\x32\x50\x70\x51\x52");
    EXPECT_EQ(decoder.colours().drcsColourMap(2), 16);
    EXPECT_EQ(decoder.colours().drcsColourMap(3), 11);  // 0x70 took position 3
    // The mode lasts for one run of units only.
    feed("\x1f\x26\x32\x30\x7f\x7f");
    // The same digits now mean colour index 20 again, so the map stays as it was.
    EXPECT_EQ(decoder.colours().drcsColourMap(2), 16);
    EXPECT_EQ(decoder.colours().rgbDefinition(20), (RgbDefinition{15, 15, 15, 0}));
}

}  // namespace
}  // namespace zz::test
