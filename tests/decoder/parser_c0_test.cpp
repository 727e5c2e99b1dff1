// Cursor movement, C0 controls, repetition, single shifts and composition.
#include "decoder_fixture.h"

namespace zz::test {
namespace {

using C0Test = DecoderTest;

// "\x1f\x2d\x71" switches wrap-around off; APA (US r c) places the cursor.
TEST_F(C0Test, CursorMovement) {
    // The expected position is zero-based, while the address bytes are 0x40 plus a one-based
    // number: "\x1f\x43\x45" addresses row 3, column 5 and is expected as 2, 4.
    struct Case {
        const char* name;
        std::string bytes;
        int row, column;
    };
    // A std::string rather than a plain literal, so that + can join it to the literal behind it;
    // two string literals cannot be added.
    const std::string noWrap = "\x1f\x2d\x71";
    // Letters that follow an escape stand in a literal of their own, because a hex escape swallows
    // every hex digit after it: "\x45" "ABC" is four characters, "\x45ABC" one oversized escape.
    // In the row-end case "\x1f\x43\x67" starts at 2, 38; A and B fill columns 38 and 39, C goes
    // to 3, 0 and leaves the cursor at 3, 1.
    const Case cases[] = {
        {"APF inside the row", "\x1f\x41\x45\x09", 0, 5},
        {"APF last column wraps", "\x1f\x45\x68\x09", 5, 0},
        {"APF last cell wraps to top", "\x1f\x58\x68\x09", 0, 0},
        {"APF last column without wrap", noWrap + "\x1f\x45\x68\x09", 4, 39},
        {"APB inside the row", "\x1f\x43\x45\x08", 2, 3},
        {"APB first column wraps up", "\x1f\x43\x41\x08", 1, 39},
        {"APB first cell wraps to the end", "\x1f\x41\x41\x08", 23, 39},
        {"APB first column without wrap", noWrap + "\x1f\x43\x41\x08", 2, 0},
        {"APD", "\x1f\x43\x45\x0a", 3, 4},
        {"APD last row wraps", "\x1f\x58\x45\x0a", 0, 4},
        {"APD last row without wrap", noWrap + "\x1f\x58\x45\x0a", 23, 4},
        {"APU", "\x1f\x43\x45\x0b", 1, 4},
        {"APU first row wraps", "\x1f\x41\x45\x0b", 23, 4},
        {"APU first row without wrap", noWrap + "\x1f\x41\x45\x0b", 0, 4},
        {"APR", "\x1f\x43\x45\x0d", 2, 0},
        {"APH", "\x1f\x43\x45\x1e", 0, 0},
        {"text advances", "\x1f\x43\x45" "ABC", 2, 7},
        {"text wraps at the row end", "\x1f\x43\x67" "ABC", 3, 1},
        {"text in the last column without wrap", noWrap + "\x1f\x43\x67" "ABC", 2, 39},
        {"text wraps from the last cell to the top", "\x1f\x58\x68" "AB", 0, 1},
        {"CS homes", "\x1f\x43\x45\x0c", 0, 0},
        {"CAN keeps the cursor", "\x1f\x43\x45\x18", 2, 4},
    };
    for (const Case& c : cases) {
        // The cases depend on a fresh decoder: wrap-around switched off by one of them would
        // otherwise still be off in the next one that expects a wrap.
        decoder.powerOn();
        feed(c.bytes);
        EXPECT_EQ(cursorRow(), c.row) << c.name;
        EXPECT_EQ(cursorColumn(), c.column) << c.name;
    }
}

TEST_F(C0Test, TextLastColumnWithoutWrapOverwrites) {
    // Column byte 0x67 is index 38. A lands there, B in column 39, and as the cursor cannot leave
    // the row, C replaces B.
    feed(std::string("\x1f\x2d\x71\x1f\x41\x67") + "ABC");
    EXPECT_EQ(text(0, 38, 2), "AC");
}

TEST_F(C0Test, ClearScreenKeepsRowColoursResetPageDoesNot) {
    // Colours row 3 with 4 and protects it, then writes and clears. CS has to lift the protection
    // but leave the row colour, so the two attributes of one row are checked separately.
    feed("\x1f\x43\x41\x1b\x23\x21\x54\x9b\x31\x50" "AB\x0c");
    EXPECT_EQ(page().rowAttributes[2].colour(), 4);
    EXPECT_FALSE(page().rowAttributes[2].isProtected());
    EXPECT_TRUE(cell(2, 0).isBlank());
    EXPECT_EQ(display.backgrounds.size(), 24u + 1u);  // the full row attribute, then every row
    // Unlike CS, the page reset takes the row colour away too, so the whole attribute value drops
    // to 0.
    decoder.resetPage(true);
    EXPECT_EQ(page().rowAttributes[2].value, 0);
    // The recorder was not reset in between, so this one clear is the total for CS and the page
    // reset together.
    EXPECT_EQ(display.clears, 1);
}

TEST_F(C0Test, ClearScreenResetsAttributesAndModes) {
    // Moves the state away from its defaults before CS: parallel attributes, colour bank 1,
    // implicit scrolling off, wrap-around off and serial mode on. Without that the checks below
    // would pass on an untouched decoder.
    feed("\x81\x92\x9b\x31\x40\x9b\x33\x60\x1f\x2d\x71\x1b\x22\x40\x0c");
    const DecoderState& s = state();
    EXPECT_EQ(s.attributes, ParallelAttributes{});
    EXPECT_EQ(s.colourBank, 0);
    EXPECT_EQ(s.implicitScrolling, 1);
    EXPECT_EQ(s.wrapAround, 0);  // CS leaves wrap-around and serial mode
    EXPECT_EQ(s.serialMode, 1);
}

TEST_F(C0Test, HomeResetsParallelAttributes) {
    // The attributes are set before APH and the letter is written after it, so the cell shows what
    // APH left in force.
    feed("\x81\x92\x8b\x9d\x1e" "A");
    EXPECT_EQ(cell(0, 0).foreground, 7);
    EXPECT_EQ(cell(0, 0).background, 8);
    EXPECT_EQ(cell(0, 0).attributes, 0);
    decoder.settings().coloursOff = true;
    decoder.settings().defaultForeground = 14;
    // The 0x81 gives APH a colour to undo again. With colours off the foreground it returns to
    // comes from the settings, 14 instead of 7; B lands on the cell that held A.
    feed("\x81\x1e" "B");
    EXPECT_EQ(cell(0, 0).foreground, 14);
}

TEST_F(C0Test, CancelFillsTheRestOfTheRow) {
    // The cursor goes back to index 2 and new colours are chosen before CAN, so the fill could
    // pick up either the new colours or those already in the cell.
    feed("ABCDEFGH\x1f\x41\x43\x83\x94\x18");
    EXPECT_EQ(text(0, 0, 8), "AB      ");
    // The fill starts with the cursor cell itself and runs to the last column; columns 0 and 1
    // keep A and B.
    for (int c = 2; c < 40; ++c) {
        EXPECT_EQ(cell(0, c).foreground, 7) << c;  // the cursor cell's colours, not the new ones
        EXPECT_EQ(cell(0, c).glyph, 0x20);
    }
    EXPECT_EQ(cursorColumn(), 2);
    // Cells are numbered row * 40 + column, so 39 is the end of row 0 and 40 the start of row 1,
    // which the fill must not touch.
    EXPECT_TRUE(display.cellRedrawn(39));
    EXPECT_FALSE(display.cellRedrawn(40));
}

TEST_F(C0Test, CancelKeepsTheCursorCellsColoursAndClearsSerialMarkers) {
    // Leaves a serial colour marker in the middle of the row, then returns to column 1 in parallel
    // mode, so that CAN runs across the marker.
    feed("\x1b\x22\x40" "\x1f\x41\x45\x81\x1f\x41\x41\x1b\x22\x41\x83\x18");
    // the serial red from column 5 is overwritten by the cursor cell's colours
    EXPECT_EQ(cell(0, 5).foregroundColour(), 7);
    // Column byte 0x45 is index 4, the cell that held the marker.
    EXPECT_FALSE(cell(0, 4).serialMarker());
    EXPECT_FALSE(cell(0, 5).serialMarker());
}

TEST_F(C0Test, Repetition) {
    struct Case {
        const char* name;
        std::string bytes;
        // Compared over its own length only; a trailing blank in the expected text proves that no
        // further copy was written.
        std::string row0;
        int row, column;
    };
    // The number of copies is the count byte minus 0x40. For 0x7f it is held at 62, which with the
    // first A makes 63 characters: 40 fill row 0 and 23 go to row 1. A count below 0x40 is
    // consumed without writing anything.
    const Case cases[] = {
        {"count 0x40 writes nothing", "A\x12\x40", "A ", 0, 1},
        {"count 0x41 writes one copy", "A\x12\x41", "AA ", 0, 2},
        {"count below 0x40", "A\x12\x20" "B", "AB", 0, 2},
        {"count above 0x7e is 62 copies", "A\x12\x7f", std::string(40, 'A'), 1, 23},
        {"after a control nothing", "A\x0d\x12\x45", "A ", 0, 0},
        {"after RPT nothing", "A\x12\x41\x12\x41", "AA ", 0, 2},
        {"at the end of data nothing", "A\x12", "A ", 0, 1},
    };
    for (const Case& c : cases) {
        decoder.powerOn();
        feed(c.bytes);
        EXPECT_EQ(text(0, 0, static_cast<int>(c.row0.size())), c.row0) << c.name;
        EXPECT_EQ(cursorRow(), c.row) << c.name;
        EXPECT_EQ(cursorColumn(), c.column) << c.name;
    }
}

TEST_F(C0Test, RepetitionRepeatsComposedAndShiftedCharacters) {
    // Count 0x42 adds two copies to the character already written, hence three equal cells and the
    // cursor in column 3.
    feed("\x19\x48\x61\x12\x42");  // SS2 diaeresis a, twice more
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(cell(0, c).glyphClass(), GlyphComposed) << c;
        EXPECT_EQ(cell(0, c).glyph, 0x21) << c;
    }
    EXPECT_EQ(cursorColumn(), 3);
    decoder.powerOn();
    feed("\x1d\x21\x12\x41");  // SS3 mosaic, then repeated from the same set
    // The single shift is spent on the first character, so the copy has to remember the set it
    // came from; a plain 0x21 would come out as text.
    EXPECT_EQ(cell(0, 1).glyphClass(), GlyphMosaic);
    EXPECT_EQ(cell(0, 1).glyph, 0x81);
}

TEST_F(C0Test, SingleShiftsAndComposition) {
    struct Case {
        const char* name;
        std::string bytes;
        GlyphClass cls;
        int glyph;
        int column;  // cursor afterwards
    };
    // Class and glyph are checked together because the number alone is ambiguous: 0x21 occurs here
    // as composed, mosaic and text. In the case of a dropped shift the cursor starts in column 5,
    // so the A in column 0 shows that the carriage return was carried out.
    const Case cases[] = {
        {"SS2 diaeresis a", "\x19\x48\x61", GlyphComposed, 0x21, 1},
        {"SS2 diaeresis A", "\x19\x48\x41", GlyphComposed, 0x24, 1},
        {"SS2 acute e", "\x19\x42\x65", GlyphComposed, 0x36, 1},
        {"SS2 acute space", "\x19\x42\x20", GlyphComposed, 0xBE, 1},
        {"SS2 acute digit shows the mark", "\x19\x42\x31", GlyphComposed, 0xBE, 1},
        {"SS2 mark 0x40 gives a space", "\x19\x40\x61", GlyphComposed, 0x20, 1},
        {"SS2 pound", "\x19\x23", GlyphText, 0x83, 1},
        {"SS3 mosaic", "\x1d\x21", GlyphMosaic, 0x81, 1},
        {"GR supplementary", "\xa3", GlyphText, 0x83, 1},
        {"GR mark with base", "\xc8\x75", GlyphComposed, 0x23, 1},
        {"SO mosaic", "\x0e\x21", GlyphMosaic, 0x21, 1},
        {"SO then SI", "\x0e\x0f\x21", GlyphText, 0x21, 1},
        {"mark then control: mark alone, control done", "\x19\x42\x0d", GlyphComposed, 0xBE, 0},
        {"SS2 then control: shift dropped, control done", "\x1f\x41\x45\x19\x0d" "A", GlyphText, 0x41, 1},
        {"mark at the end of data", "\x19\x42", GlyphComposed, 0xBE, 1},
    };
    for (const Case& c : cases) {
        decoder.powerOn();
        feed(c.bytes);
        EXPECT_EQ(cell(0, 0).glyphClass(), c.cls) << c.name;
        EXPECT_EQ(cell(0, 0).glyph, c.glyph) << c.name;
        EXPECT_EQ(cursorColumn(), c.column) << c.name;
        // No shift may stay pending, not even when the data ended right after a mark.
        EXPECT_EQ(state().singleShift, 0) << c.name;
    }
}

TEST_F(C0Test, MarkOnAProtectedRowStillConsumesTheBase) {
    // The composed character moves the cursor once and X once more. Column 3 would mean that the
    // base letter had been taken as a character of its own.
    feed("\x9b\x31\x50\x19\x42\x65" "X");
    EXPECT_TRUE(cell(0, 0).isBlank());
    EXPECT_EQ(cursorColumn(), 2);
}

// Long chains of shifts, marks and controls must not nest inside the parser.
TEST_F(C0Test, ChainsOfMarksAndShiftsDoNotNest) {
    std::string chain;
    // Every shift interrupts the mark before it, which is then written alone. 200000 marks pass
    // over the 960 cells about 208 times, so the first cell is overwritten again and again with
    // the same glyph.
    for (int i = 0; i < 200000; ++i) chain += "\x19\x48";
    feed(chain);
    EXPECT_EQ(cell(0, 0).glyph, 0xC4);  // diaeresis alone
    std::string marks;
    // Here the shift stands between a mark and the character due to be its base, and that
    // character is again a mark.
    for (int i = 0; i < 200000; ++i) marks += "\xc2\x19";
    feed(marks);
    // The last mark is still waiting for its shifted base; a plain letter
    // ends the chain and the parser writes on as before.
    EXPECT_GE(cursorRow(), 0);
    EXPECT_LT(cursorRow(), page().rows);
    // CS homes the cursor, so the result does not depend on where the chain stopped.
    feed("\x0c" "AB");
    EXPECT_EQ(text(0, 0, 3), "AB ");
    EXPECT_EQ(cursorColumn(), 2);
    EXPECT_EQ(state().singleShift, 0);
}

TEST_F(C0Test, CursorOnOff) {
    feed("\x11");
    EXPECT_EQ(state().cursorVisible, 1);
    EXPECT_EQ(display.blinkRestarts, 1);
    feed("\x14");
    EXPECT_EQ(state().cursorVisible, 0);
}

TEST_F(C0Test, IgnoredControlsAndLowBytes) {
    // A and B next to each other show that none of the controls between them took up a cell.
    feed("A\x10\x13\x15\x16\x17\x1a\x1c" "B");
    EXPECT_EQ(text(0, 0, 3), "AB ");
    // Handed in directly, without the byte source; 300 does not even fit a byte and must be
    // ignored like the low controls.
    decoder.decodeByte(0);
    decoder.decodeByte(7);
    decoder.decodeByte(300);
    EXPECT_EQ(cursorColumn(), 2);
}

}  // namespace
}  // namespace zz::test
