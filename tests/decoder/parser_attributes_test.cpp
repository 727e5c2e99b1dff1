// Parallel and serial C1 attributes, ESC designations and invocations, full
// row and full screen attributes.
#include <functional>

#include "decoder_fixture.h"

namespace zz::test {
namespace {

using AttributeTest = DecoderTest;

// Parallel attributes apply to the characters that follow; APA row 2 so that
// double height has a row above.
TEST_F(AttributeTest, ParallelAttributesOnNewCharacters) {
    // The bytes are sent at row 2, column 1, and the last three members are the raw bytes expected
    // in the cell. In the literals the 'A' stands apart because a hex escape takes in every hex
    // digit that follows it.
    struct Case {
        const char* name;
        std::string bytes;
        uint8_t background, foreground, attributes;
    };
    // Colours are bank * 8 + colour: bank 1 green is 10 and bank 3 white is 31. Flags share the
    // bytes with them. In the background byte 0x80 is the box and 0x60 masks the flash phase, so
    // 0x68 is phase 0x60 on colour 8; in the foreground byte 0x60 masks the flash mode, so 0x47 is
    // mode 0x40 with colour 7. The low attribute bits hold the glyph class, 1 for mosaic and 3 for
    // DRCS.
    const Case cases[] = {
        {"plain", "A", 8, 7, 0},
        {"red foreground", "\x81" "A", 8, 1, 0},
        {"bank 1 green", "\x9b\x31\x40\x82" "A", 8, 10, 0},
        {"bank 3 white background", "\x9b\x33\x40\x97" "A", 31, 7, 0},
        {"transparent background", "\x92\x9e" "A", 8, 7, 0},
        {"box", "\x8b" "A", 0x88, 7, 0},
        {"box off", "\x8b\x8a" "A", 8, 7, 0},
        {"conceal", "\x98" "A", 8, 7, 0x20},
        {"conceal off", "\x98\x9f" "A", 8, 7, 0},
        {"underline", "\x9a" "A", 8, 7, 0x10},
        {"underline off", "\x9a\x99" "A", 8, 7, 0},
        {"inverse", "\x9d" "A", 8, 7, 0x40},
        {"inverse off", "\x9d\x9c" "A", 8, 7, 0},
        {"CSI STC", "\x98\x9b\x42" "A", 8, 7, 0},
        {"slow flash", "\x88" "A", 8, 0x47, 0},
        {"flash off", "\x88\x89" "A", 8, 7, 0},
        {"flash form 0", "\x9b\x30\x41" "A", 0x68, 0x67, 0},
        {"flash form 1", "\x9b\x31\x41" "A", 0x68, 0x27, 0},
        {"flash form 2", "\x9b\x32\x41" "A", 0x28, 0x47, 0},
        {"flash form 3", "\x9b\x33\x41" "A", 0x48, 0x47, 0},
        {"flash form 4 any final", "\x9b\x34\x45" "A", 0x68, 0x47, 0},
        {"FSH after form 3 clears the phase", "\x9b\x33\x41\x88" "A", 8, 0x47, 0},
        {"double width", "\x8e" "A", 8, 7, 0x08},
        {"mosaic via SO", "\x0e" "A", 8, 7, 0x01},
        {"DRCS via G0", "\x1b\x28\x20\x40" "A", 8, 7, 0x03},
    };
    for (const Case& c : cases) {
        // Parallel attributes stay set until changed, so without the reset one case would leak
        // into the next.
        decoder.powerOn();
        feed("\x1f\x42\x41" + c.bytes);
        const PageCell& cl = cell(1, 0);
        EXPECT_EQ(cl.background, c.background) << c.name;
        EXPECT_EQ(cl.foreground, c.foreground) << c.name;
        EXPECT_EQ(cl.attributes, c.attributes) << c.name;
        EXPECT_EQ(cl.glyph, 0x41) << c.name;
    }
}

TEST_F(AttributeTest, PhaseCountersStepFromCellToCell) {
    feed("\x9b\x35\x40" "ABCD");
    // The phase moves by 0x20 per character and wraps between 0x60 and 0x20, leaving out 0, which
    // stands for no phase.
    const int up[] = {0x20, 0x40, 0x60, 0x20};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(cell(0, c).flashPhase(), up[c]) << c;
    decoder.powerOn();
    feed("\x9b\x36\x40" "ABCD");
    const int down[] = {0x20, 0x60, 0x40, 0x20};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(cell(0, c).flashPhase(), down[c]) << c;
    EXPECT_EQ(cell(0, 0).flashMode(), 0x40);
}

TEST_F(AttributeTest, DoubleHeightAndSize) {
    // Row 3 (APA 0x43): double height goes into the row above.
    feed("\x1f\x43\x41\x8d" "A");
    // The character is stored in the upper of its two rows. The cell in the cursor's row stays
    // blank, and the cursor advances in its own row, not in the one written to.
    EXPECT_EQ(cell(1, 0).glyph, 'A');
    EXPECT_EQ(cell(1, 0).requestedSize(), SizeDoubleHeight);
    EXPECT_TRUE(cell(2, 0).isBlank());
    EXPECT_EQ(cursorRow(), 2);
    EXPECT_EQ(cursorColumn(), 1);
    // On row 1 double height is normal and double size double width.
    decoder.powerOn();
    // There is no row above row 1 to hold an upper half. The A takes column 0 at normal size, the
    // B columns 1 and 2, which puts the cursor in column 3.
    feed("\x8d" "A\x8f" "B");
    EXPECT_EQ(cell(0, 0).requestedSize(), SizeNormal);
    EXPECT_EQ(cell(0, 1).requestedSize(), SizeDoubleWidth);
    EXPECT_EQ(cell(0, 2).requestedSize(), SizeDoubleWidth);  // its right half
    EXPECT_EQ(cursorColumn(), 3);
    // Double size elsewhere: row above, right half marked, two columns advanced.
    decoder.powerOn();
    // APA bytes count from 0x41, so 0x45 0x45 is row index 4, column index 4. The C lands in row
    // index 3 and covers columns 4 and 5.
    feed("\x1f\x45\x45\x8f" "C");
    EXPECT_EQ(cell(3, 4).requestedSize(), SizeDoubleSize);
    EXPECT_EQ(cell(3, 5).requestedSize(), SizeDoubleSize);
    EXPECT_EQ(cursorColumn(), 6);
}

TEST_F(AttributeTest, DoubleWidthInTheLastColumnStaysInTheRow) {
    // 0x68 - 0x41 = 39, the last column. A second advance for the missing right half would leave
    // the cursor in column 1 of the next row.
    feed("\x1f\x42\x68\x8e" "A");
    EXPECT_EQ(cell(1, 39).requestedSize(), SizeDoubleWidth);
    EXPECT_TRUE(cell(2, 0).isBlank());  // the next row is not its right half
    EXPECT_EQ(cursorRow(), 2);
    EXPECT_EQ(cursorColumn(), 0);  // advanced once only
}

TEST_F(AttributeTest, DoubleHeightOnTheScrollTopRowScrollsDown) {
    // The X stands in row 5 and the scroll area is rows 4 to 8. An A at row 4 would need row 3,
    // which is outside the area, so the area moves down instead: the X goes to row 6 and the A is
    // written in row 4 with the cursor one row below it.
    feed("\x1f\x45\x41" "X\x9b\x34\x3b\x38\x55\x1f\x44\x45\x8d" "A");
    EXPECT_EQ(display.copiesDown.size(), 1u);
    EXPECT_EQ(cell(3, 4).glyph, 'A');  // written where the cursor was
    EXPECT_EQ(cell(5, 0).glyph, 'X');  // row 5 moved down
    EXPECT_EQ(cursorRow(), 4);
}

// Switches to serial mode, where C1 attributes change cells already on the page instead of the
// state for new characters. Wrap it in std::string before joining it to a literal, as two
// character arrays cannot be added.
const char kSerial[] = "\x1b\x22\x40";

TEST_F(AttributeTest, SerialColoursRecolourUpToTheNextSerialColour) {
    // 0x46 is column index 5. The code recolours from its own cell to the end of the row, marks
    // that cell as a serial colour and then takes it up, moving the cursor to 6.
    feed(std::string(kSerial) + "\x1f\x41\x46\x81");  // red from column 6
    for (int c = 0; c < 40; ++c) EXPECT_EQ(cell(0, c).foregroundColour(), c < 5 ? 7 : 1) << c;
    EXPECT_TRUE(cell(0, 5).serialMarker());
    EXPECT_EQ(cursorColumn(), 6);
    feed("\x1f\x41\x41\x82");  // green from column 1 stops at the red one
    for (int c = 0; c < 40; ++c) EXPECT_EQ(cell(0, c).foregroundColour(), c < 5 ? 2 : 1) << c;
    EXPECT_TRUE(cell(0, 0).serialMarker());
    EXPECT_TRUE(cell(0, 5).serialMarker());
    // The cell where a run starts does not stop it, even when it carries a marker. Bank 1 with
    // colour 4 gives 12, and the run reaches column 39 again.
    feed("\x1f\x41\x46\x9b\x31\x40\x84");  // the red cell itself can be changed again
    EXPECT_EQ(cell(0, 5).foregroundColour(), 12);
    EXPECT_EQ(cell(0, 39).foregroundColour(), 12);
    EXPECT_EQ(state().attributes.foreground, 7);  // parallel state untouched
}

TEST_F(AttributeTest, SerialCharactersKeepTheCellsAttributes) {
    // The two codes take up cells 0 and 1, so the A lands in cell 2. It gets red and box from the
    // runs that already passed over that cell, not from the parallel state.
    feed(std::string(kSerial) + "\x81\x8b" "AB");
    EXPECT_EQ(cell(0, 2).glyph, 'A');
    EXPECT_EQ(cell(0, 2).foregroundColour(), 1);
    EXPECT_TRUE(cell(0, 2).box());
    EXPECT_EQ(cell(0, 0).glyph, 0x20);  // serial codes take a cell
}

TEST_F(AttributeTest, SerialRuns) {
    // A run goes right from the cursor until it meets a cell whose own setting ends it. The
    // prepare bytes print one such A at column index stop; with nothing prepared the run reaches
    // the end of the row and stop is 40.
    struct Case {
        const char* name;
        std::string prepare;  // parallel, from column 1
        std::string serial;   // sent at column 1 in serial mode
        int stop;             // first column the run did not reach
        std::function<bool(const PageCell&)> changed;
    };
    // The expected colours follow from the codes: bank 2 black is 2 * 8 + 0 = 16, and NBD gives
    // background 7, the number of the foreground colour those cells have.
    const Case cases[] = {
        {"SBX to the end", "", "\x8b", 40, [](const PageCell& c) { return c.box(); }},
        {"SBX stops at a boxed cell", "\x1f\x41\x4b\x8b" "A", "\x8b", 10, [](const PageCell& c) { return c.box(); }},
        {"SPL stops at an underlined cell", "\x1f\x41\x46\x9a" "A", "\x9a", 5,
         [](const PageCell& c) { return c.underline(); }},
        {"CDY stops at a concealed cell", "\x1f\x41\x48\x98" "A", "\x98", 7, [](const PageCell& c) { return c.conceal(); }},
        {"FSH stops where the flash mode differs", "\x1f\x41\x43\x9b\x31\x41" "A", "\x88", 2,
         [](const PageCell& c) { return c.flashMode() == 0x40; }},
        {"DBW", "", "\x8e", 40, [](const PageCell& c) { return c.requestedSize() == SizeDoubleWidth; }},
        {"BBD with bank 2", "\x1f\x41\x44\x93" "A", "\x9b\x32\x40\x9c", 3,
         [](const PageCell& c) { return c.backgroundColour() == 16; }},
        {"NBD", "\x1f\x41\x45\x81" "A", "\x9d", 4, [](const PageCell& c) { return c.backgroundColour() == 7; }},
        {"mosaic colour", "\x1f\x41\x45\x81" "A", "\x92", 4, [](const PageCell& c) { return c.foregroundColour() == 2; }},
    };
    for (const Case& c : cases) {
        // Also returns to parallel mode, which the prepare bytes rely on.
        decoder.powerOn();
        feed(c.prepare + "\x1f\x41\x41" + kSerial + c.serial);
        for (int col = 0; col < 40; ++col) {
            // Its setting can satisfy the check by itself: in the boxed case the cell at column 10
            // has a box although the run did not reach it.
            if (col == c.stop) continue;  // the cell that ended the run keeps its own setting
            EXPECT_EQ(c.changed(cell(0, col)), col < c.stop) << c.name << " column " << col;
        }
        // The code takes up one cell however far its run goes, and the CSI bank selection before
        // it takes none.
        EXPECT_EQ(cursorColumn(), 1) << c.name;
    }
}

TEST_F(AttributeTest, SerialClearingRuns) {
    const std::string home = "\x1f\x41\x41";
    // ABCD get underline, conceal and flash, and the E is printed after all three are off. The
    // cursor goes home before each serial clearing code because a run starts at the cursor;
    // without that the second code would begin at column 1 and leave cell 0 concealed.
    feed("\x9a\x98\x88" "ABCD\x89\x99\x9f" "E" + home + kSerial + "\x99" + home + "\x9b\x42" + home + "\x89");
    for (int c = 0; c < 5; ++c) {
        EXPECT_FALSE(cell(0, c).underline()) << c;
        EXPECT_FALSE(cell(0, c).conceal()) << c;
        EXPECT_EQ(cell(0, c).flashMode(), 0) << c;
    }
    EXPECT_EQ(cursorColumn(), 1);
}

TEST_F(AttributeTest, SerialFlashingForms) {
    feed(std::string(kSerial) + "\x9b\x35\x40");
    // One serial code writes a different phase into successive cells, in the same order as the
    // parallel form does for successive characters.
    const int up[] = {0x20, 0x40, 0x60, 0x20};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(cell(0, c).flashPhase(), up[c]) << c;
    EXPECT_EQ(cursorColumn(), 1);
    // The form without a counter gives the whole row one mode, so the first and last cells are
    // compared.
    feed("\x1f\x42\x41\x9b\x30\x41");
    EXPECT_EQ(cell(1, 0).flashMode(), 0x60);
    EXPECT_EQ(cell(1, 39).flashMode(), 0x60);
}

TEST_F(AttributeTest, SerialMosaicAndHold) {
    // The colour code takes up cell 0, so the three characters land in cells 1 to 3. 0x7f is
    // stored as 0x5F, and that stored value is also what becomes the held character.
    feed(std::string(kSerial) + "\x91" "a\x41\x7f");
    EXPECT_EQ(cell(0, 1).glyphClass(), GlyphMosaic);
    EXPECT_EQ(cell(0, 1).glyph, 'a');
    EXPECT_EQ(cell(0, 2).glyphClass(), GlyphText);  // 0x40-0x5f stay text
    EXPECT_EQ(cell(0, 3).glyphClass(), GlyphMosaic);
    EXPECT_EQ(cell(0, 3).glyph, 0x5F);              // solid block
    EXPECT_EQ(state().heldCharacter, 0x5F);
    feed("\x9e");  // hold mosaic: the cell shows the held block
    EXPECT_EQ(cell(0, 4).glyph, 0x5F);
    EXPECT_EQ(cell(0, 4).glyphClass(), GlyphMosaic);
    feed("\x92");  // a mosaic colour with hold on shows it too
    EXPECT_EQ(cell(0, 5).glyph, 0x5F);
    // Hold off takes up cell 6 and the colour after it cell 7, which now shows a space instead of
    // the held block.
    feed("\x9f\x93");
    EXPECT_EQ(cell(0, 7).glyph, 0x20);
    feed("\x0d\x0a");  // APD ends mosaic mode
    EXPECT_EQ(state().mosaicMode, 0);
}

TEST_F(AttributeTest, HeldCharacterStartsAsSpace) {
    // No mosaic has been printed yet, so the cell taken up by the hold code must show a space and
    // not an arbitrary glyph.
    feed(std::string(kSerial) + "\x9e");
    EXPECT_EQ(cell(0, 0).glyph, 0x20);
}

TEST_F(AttributeTest, SerialSizeOnTheScrollBottomRowScrollsFirst) {
    // The Y and the cursor are in row 6, the bottom of the scroll area 3 to 6. Double height in
    // serial mode extends downwards, so the area scrolls up first to free a row, and the size run
    // is then applied in row 5, where the Y has gone.
    feed("\x1f\x46\x41" "Y\x9b\x33\x3b\x36\x55\x1f\x46\x41" + std::string(kSerial) + "\x8d");
    EXPECT_EQ(display.copiesUp.size(), 1u);
    EXPECT_EQ(cell(4, 0).glyph, 'Y');
    EXPECT_EQ(cell(4, 0).requestedSize(), SizeDoubleHeight);  // the run moved up with the cursor
    EXPECT_EQ(cursorRow(), 4);
}

TEST_F(AttributeTest, Designations) {
    // g lists the sets designated to G0 to G3; gl and gr are the indexes of the G sets invoked on
    // the left and right.
    struct Case {
        const char* name;
        std::string bytes;
        std::array<uint16_t, 4> g;
        int gl, gr;
    };
    // The state after powerOn. In these entries 0 is the primary set, 1 the supplementary set, 2
    // and 3 the second and third mosaic sets, and 4 DRCS.
    const std::array<uint16_t, 4> d = {0, 2, 1, 3};
    // The default gr is 2, so LS2R is sent after LS1R; alone it would change nothing visible. In
    // the case ended by a control, the 0x1f is used up by the designation: as an APA it would
    // swallow the Z that follows.
    const Case cases[] = {
        {"G0 DRCS", "\x1b\x28\x20\x40", {4, 2, 1, 3}, 0, 2},
        {"G1 supplementary", "\x1b\x29\x62", {0, 1, 1, 3}, 0, 2},
        {"G2 second mosaic", "\x1b\x2a\x63", {0, 2, 2, 3}, 0, 2},
        {"G3 primary", "\x1b\x2b\x40", {0, 2, 1, 0}, 0, 2},
        {"G1 third mosaic", "\x1b\x29\x64", {0, 3, 1, 3}, 0, 2},
        {"designation ended by a control", "\x1b\x28\x1f", d, 0, 2},
        {"LS2", "\x1b\x6e", d, 2, 2},
        {"LS3", "\x1b\x6f", d, 3, 2},
        {"LS1R", "\x1b\x7e", d, 0, 1},
        {"LS1R low", "\x1b\x70", d, 0, 1},
        {"LS3R", "\x1b\x7c", d, 0, 3},
        {"LS2R", "\x1b\x7e\x1b\x7d", d, 0, 2},
        {"ignored intermediate", "\x1b\x24\x20\x40", d, 0, 2},
        {"ignored other", "\x1b\x45", d, 0, 2},
    };
    for (const Case& c : cases) {
        decoder.powerOn();
        // The Z detects sequences that take too many bytes. While G0 is invoked it must appear in
        // cell 0; after LS2 or LS3 it comes from another set, so only the cursor advance is
        // checked.
        feed(c.bytes + "Z");
        EXPECT_EQ(state().designation, c.g) << c.name;
        EXPECT_EQ(state().gl, c.gl) << c.name;
        EXPECT_EQ(state().gr, c.gr) << c.name;
        if (c.gl == 0) EXPECT_EQ(cell(0, 0).glyph, 'Z') << c.name;  // nothing more was consumed
        else EXPECT_EQ(cursorColumn(), 1) << c.name;
    }
}

TEST_F(AttributeTest, DrcsThroughGlAndSo) {
    // SO invokes G1 on the left without touching G0, so the same code 0x21 is first a DRCS
    // character and then a mosaic.
    feed("\x1b\x28\x20\x40\x21\x0e\x21");
    EXPECT_EQ(cell(0, 0).glyphClass(), GlyphDrcs);
    EXPECT_EQ(cell(0, 1).glyphClass(), GlyphMosaic);  // G1 is still the mosaic set
    decoder.powerOn();
    feed("\x1b\x29\x20\x40\x0e\x21");
    EXPECT_EQ(cell(0, 0).glyphClass(), GlyphDrcs);
    EXPECT_EQ(cell(0, 0).glyph, 0x21);
}

TEST_F(AttributeTest, ParallelSerialSwitch) {
    feed(kSerial);
    EXPECT_EQ(state().serialMode, 1);
    feed("\x1b\x22\x41");
    EXPECT_EQ(state().serialMode, 0);
}

TEST_F(AttributeTest, FullRowAttributes) {
    // f is the last byte of the full row sequence. It equals the matching C1 code less 0x40: 0x5A
    // underlines the row as 0x9a does a character.
    struct Case {
        const char* name;
        int f;
        std::function<bool(const PageCell&)> check;
    };
    const Case cases[] = {
        {"colour", 0x43, [](const PageCell& c) { return c.foregroundColour() == 3; }},
        {"flash", 0x48, [](const PageCell& c) { return c.flashMode() == 0x40 && c.flashPhase() == 0; }},
        {"steady", 0x49, [](const PageCell& c) { return c.flashMode() == 0 && c.flashPhase() == 0; }},
        {"box", 0x4B, [](const PageCell& c) { return c.box(); }},
        {"normal size", 0x4C, [](const PageCell& c) { return c.requestedSize() == SizeNormal; }},
        {"conceal", 0x58, [](const PageCell& c) { return c.conceal(); }},
        {"underline", 0x5A, [](const PageCell& c) { return c.underline(); }},
        {"inverse", 0x5D, [](const PageCell& c) { return c.inverse(); }},
    };
    for (const Case& c : cases) {
        decoder.powerOn();
        display.reset();
        // The row first gets flashing, double-width characters, so that steady and normal size
        // have something to clear. The cursor is then put in column index 4, away from the row's
        // start, to show that the change covers the cells on both sides of it.
        feed(std::string("\x1f\x43\x41\x9b\x32\x41\x8e" "AB\x1f\x43\x45\x1b\x23\x21") + static_cast<char>(c.f));
        for (int col = 0; col < 40; ++col) EXPECT_TRUE(c.check(cell(2, col))) << c.name << " " << col;
        EXPECT_TRUE(display.cellRedrawn(2 * 40 + 39)) << c.name;
        // Unlike serial attributes, a full row attribute takes up no cell.
        EXPECT_EQ(cursorColumn(), 4) << c.name;
    }
}

TEST_F(AttributeTest, FullRowBackgroundAndProtection) {
    // Protects row 3, then sends foreground 3 and background 4. Protection blocks the change to
    // the cells, while the row's own background colour is still set.
    feed("\x1f\x43\x41\x9b\x31\x50\x1b\x23\x21\x43\x1b\x23\x21\x54");
    EXPECT_EQ(cell(2, 0).foregroundColour(), 7);  // ignored on a protected row
    EXPECT_EQ(page().rowAttributes[2].colour(), 4);
    EXPECT_TRUE(page().rowAttributes[2].isProtected());  // restored after the change
    feed("\x9b\x31\x40\x1b\x23\x21\x50");  // bank 1 black is 8, which becomes 0
    EXPECT_EQ(page().rowAttributes[2].colour(), 0);
    // For a row, 0x5e ends with colour 0; the full screen form gives 8.
    feed("\x1b\x23\x21\x5e");
    EXPECT_EQ(page().rowAttributes[2].colour(), 0);
}

TEST_F(AttributeTest, FullScreenBackground) {
    // The cursor stands in row 3, but the background goes to the rows above it as well as to those
    // below.
    feed("\x1f\x43\x41" "A\x1b\x23\x20\x54");
    for (int r = 0; r < 24; ++r) EXPECT_EQ(page().rowAttributes[r].colour(), 4) << r;
    EXPECT_TRUE(display.rowRedrawn(0));
    EXPECT_TRUE(display.rowRedrawn(23));
    feed("\x1b\x23\x20\x5e");
    EXPECT_EQ(page().rowAttributes[5].colour(), 8);
    // 0x41 would be a foreground colour in the full row form; the full screen form leaves the
    // background as it was.
    feed("\x1b\x23\x20\x41");  // no colour: ignored
    EXPECT_EQ(page().rowAttributes[5].colour(), 8);
}

}  // namespace
}  // namespace zz::test
