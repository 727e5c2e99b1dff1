// Control sequences: scrolling areas and scrolling, protection, colour bank.
#include "decoder_fixture.h"

namespace zz::test {
namespace {

using CsiTest = DecoderTest;

// Rows 1..10 get the letters A..J in column 1.
std::string letteredRows() {
    // Addresses every row explicitly and so needs neither wrap-around nor line feeds. The cursor
    // is left in row 10, column 2, so tests that act on a particular row have to address it
    // afterwards.
    std::string s;
    for (int r = 0; r < 10; ++r) {
        s += "\x1f";
        s += static_cast<char>(0x41 + r);
        s += "\x41";
        s += static_cast<char>('A' + r);
    }
    return s;
}

TEST_F(CsiTest, ScrollingAreaDefinition) {
    struct Case {
        const char* name;
        std::string bytes;
        // Zero-based and inclusive, with -1 for no area; the digits in the sequence are one-based,
        // so 2;5 becomes 1 and 4.
        int top, bottom;
    };
    // A rejected definition leaves the -1 that power-on set. The delete case defines a valid area
    // first, so its -1 comes from the deletion.
    const Case cases[] = {
        {"single digits", "\x9b\x32\x3b\x35\x55", 1, 4},
        {"two digits", "\x9b\x31\x30\x3b\x32\x34\x55", 9, 23},
        {"top 1", "\x9b\x31\x3b\x33\x55", 0, 2},
        {"one row", "\x9b\x37\x3b\x37\x55", 6, 6},
        {"top after bottom", "\x9b\x36\x3b\x35\x55", -1, -1},
        {"top 0", "\x9b\x30\x3b\x35\x55", -1, -1},
        {"bottom beyond the page", "\x9b\x35\x3b\x32\x35\x55", -1, -1},
        {"three digits", "\x9b\x35\x3b\x31\x32\x33\x55", -1, -1},
        {"missing separator", "\x9b\x35\x36\x37\x55", -1, -1},
        {"delete", "\x9b\x32\x3b\x35\x55\x9b\x30\x3b\x30\x56", -1, -1},
    };
    for (const Case& c : cases) {
        decoder.powerOn();
        feed(c.bytes);
        EXPECT_EQ(state().scrollTop, c.top) << c.name;
        EXPECT_EQ(state().scrollBottom, c.bottom) << c.name;
    }
    decoder.powerOn();
    // Row 21 would be accepted on a page of 24 rows; the limit is the current row count, not a
    // fixed one.
    feed("\x1f\x2d\x42\x9b\x35\x3b\x32\x31\x55");  // beyond the 20-row page
    EXPECT_EQ(state().scrollTop, -1);
}

TEST_F(CsiTest, ScrollUpMovesCellsAndRowAttributes) {
    // Row 5, index 4, gets colour 2 and protection, and the area covers indices 2 to 5.
    // Protection, the drawn flag and the colour of one row can then be followed separately through
    // the scroll.
    feed(letteredRows() + "\x1f\x45\x41\x1b\x23\x21\x52\x9b\x31\x50\x9b\x33\x3b\x36\x55");
    page().rowAttributes[4].setDrawn(true);
    // Drops what the setup drew, so that the copies and redraws below belong to the scroll alone.
    display.reset();
    feed("\x9b\x30\x60");
    std::string column;
    for (int r = 0; r < 10; ++r) column += text(r, 0, 1);
    // C is pushed out at the top of the area, D, E and F move up by one, and index 5 becomes
    // blank; A, B and everything from G on stay in place.
    EXPECT_EQ(column, "ABDEF GHIJ");
    EXPECT_TRUE(page().rowAttributes[3].isProtected());   // moved up with its cells
    EXPECT_TRUE(page().rowAttributes[3].drawn());
    EXPECT_FALSE(page().rowAttributes[4].isProtected());
    EXPECT_EQ(page().rowAttributes[4].colour(), 2);       // the row colour stays
    EXPECT_EQ(page().rowAttributes[5].value, 0);          // vacated
    ASSERT_EQ(display.copiesUp.size(), 1u);
    // The pair holds the first and last row of the area, both zero-based.
    EXPECT_EQ(display.copiesUp[0], std::make_pair(2, 5));
    EXPECT_TRUE(display.rowRedrawn(5));
    EXPECT_TRUE(display.rowRedrawn(2));
    EXPECT_TRUE(display.rowRedrawn(4));  // its band came from a row of another colour
}

TEST_F(CsiTest, ScrolledRowsReceivingAnotherRowColourAreRedrawn) {
    // Area rows 3..7; row 5 alone is red, like row 1 the others keep colour 0.
    struct Case {
        const char* name;
        std::string scroll;
        int mustRedraw;  // 0-based: the row that received the red row's pixels
    };
    const Case cases[] = {
        {"up", "\x9b\x30\x60", 3},
        {"down", "\x9b\x31\x60", 5},
    };
    for (const Case& c : cases) {
        decoder.powerOn();
        // Only index 4 of the area 2 to 6 is red. Its pixels are copied to index 3 when scrolling
        // up and to index 5 when scrolling down, while the colour attribute stays at index 4.
        feed(letteredRows() + "\x1f\x45\x41\x1b\x23\x21\x51\x9b\x33\x3b\x37\x55");
        display.reset();
        feed(c.scroll);
        EXPECT_TRUE(display.rowRedrawn(c.mustRedraw)) << c.name;
        EXPECT_TRUE(display.rowRedrawn(4)) << c.name;  // the red row got colour-0 pixels
        EXPECT_EQ(page().rowAttributes[4].colour(), 1) << c.name;
    }
}

TEST_F(CsiTest, DoubleHeightScrolledOntoTheAreasLastRowIsDrawnNormal) {
    // Area rows 3..7; double size written from row 7 stands on row 6.
    feed("\x9b\x33\x3b\x37\x55\x1f\x47\x41\x8f" "D");
    page().cellAt(5, 0).setDrawnSize(SizeDoubleSize);  // as the renderer lays it out
    feed("\x9b\x31\x60");
    // Scrolling down moved the cell from index 5 to index 6, the last row of the area, where its
    // lower half would fall outside. Only the drawn size loses its height; the requested size is
    // kept.
    EXPECT_EQ(cell(6, 0).glyph, 'D');
    EXPECT_EQ(cell(6, 0).drawnSize(), SizeDoubleWidth);
    EXPECT_EQ(cell(6, 0).requestedSize(), SizeDoubleSize);
}

TEST_F(CsiTest, ScrollDownMirrors) {
    // The area is again 2 to 5: F is pushed out at the bottom, C, D and E move down, and index 2
    // becomes blank.
    feed(letteredRows() + "\x9b\x33\x3b\x36\x55\x9b\x31\x60");
    std::string column;
    for (int r = 0; r < 10; ++r) column += text(r, 0, 1);
    EXPECT_EQ(column, "AB CDEGHIJ");
    ASSERT_EQ(display.copiesDown.size(), 1u);
    EXPECT_EQ(display.copiesDown[0], std::make_pair(2, 5));
}

TEST_F(CsiTest, ScrollingThatDoesNothing) {
    struct Case {
        const char* name;
        std::string area;
        std::string scroll;
    };
    // An area that starts in row 1 scrolls in neither direction, and one that ends in row 24 does
    // not scroll down. Upwards an area ending there does scroll, as the next test shows.
    const Case cases[] = {
        {"up, area from row 1", "\x9b\x31\x3b\x35\x55", "\x9b\x30\x60"},
        {"down, area from row 1", "\x9b\x31\x3b\x35\x55", "\x9b\x31\x60"},
        {"down, area to row 24", "\x9b\x33\x3b\x32\x34\x55", "\x9b\x31\x60"},
        {"up, no area", "", "\x9b\x30\x60"},
    };
    for (const Case& c : cases) {
        decoder.powerOn();
        feed(letteredRows() + c.area);
        display.reset();
        feed(c.scroll);
        std::string column;
        for (int r = 0; r < 10; ++r) column += text(r, 0, 1);
        EXPECT_EQ(column, "ABCDEFGHIJ") << c.name;
        // Comparing the letters alone would miss a copy made on the display without a change to
        // the cells.
        EXPECT_TRUE(display.copiesUp.empty() && display.copiesDown.empty()) << c.name;
    }
}

TEST_F(CsiTest, ScrollUpToTheLastRowIsAllowed) {
    // Z stands at index 23 and the area is 19 to 23, so one step up puts it at index 22.
    feed("\x1f\x58\x41" "Z\x9b\x32\x30\x3b\x32\x34\x55\x9b\x30\x60");
    EXPECT_EQ(text(22, 0, 1), "Z");
    EXPECT_TRUE(display.allInside(24));
}

TEST_F(CsiTest, AreaLeftBehindByAFormatChangeIsNotScrolled) {
    feed("\x9b\x35\x3b\x32\x34\x55");
    display.reset();
    // The area ends in row 24 and the format change leaves 20 rows. Both directions are tried, and
    // the redraws of the format change must stay inside the smaller page as well.
    feed("\x1f\x2d\x42\x9b\x30\x60\x9b\x31\x60");
    EXPECT_TRUE(display.copiesUp.empty());
    EXPECT_TRUE(display.allInside(20));
}

TEST_F(CsiTest, ImplicitScrolling) {
    // APD on the bottom row of the area scrolls it up instead of moving the cursor, so D replaces
    // C at index 2.
    feed(letteredRows() + "\x9b\x33\x3b\x36\x55\x1f\x46\x41\x0a");
    EXPECT_EQ(cursorRow(), 5);  // stays on the bottom row, the area scrolled
    EXPECT_EQ(text(2, 0, 1), "D");
    // The mirror case: APU on the top row scrolls the area down, which leaves index 2 blank and
    // the cursor where it was.
    feed("\x1f\x43\x41\x0b");
    EXPECT_EQ(cursorRow(), 2);
    EXPECT_EQ(text(2, 0, 1), " ");
    feed("\x9b\x33\x60\x1f\x46\x41\x0a");  // implicit scrolling off
    EXPECT_EQ(cursorRow(), 6);
    // Still the one copy from the first APD; with implicit scrolling off the cursor simply left
    // the area.
    EXPECT_EQ(display.copiesUp.size(), 1u);
    feed("\x9b\x32\x60");
    EXPECT_EQ(state().implicitScrolling, 1);
}

TEST_F(CsiTest, WrapFromTheScrollBottomRowDoesNotScroll) {
    // A fills the last column of the area's bottom row and B wraps to index 6. In contrast to APD,
    // the wrap leaves the area even though implicit scrolling is on.
    feed("\x9b\x33\x3b\x36\x55\x1f\x46\x68" "AB");
    EXPECT_EQ(cursorRow(), 6);
    EXPECT_TRUE(display.copiesUp.empty());
}

TEST_F(CsiTest, ProtectionMakesWritesIneffective) {
    // After the row is protected, text, CAN and a full-row attribute are all tried on it. None of
    // them changes the cells, but X and Y still advance the cursor to column 2.
    feed("\x1f\x43\x41" "ABC\x9b\x31\x50\x1f\x43\x41" "XY\x18\x1b\x23\x21\x41");
    EXPECT_EQ(text(2, 0, 3), "ABC");
    EXPECT_EQ(cell(2, 0).foregroundColour(), 7);
    EXPECT_EQ(cursorColumn(), 2);
    EXPECT_TRUE(display.rowRedrawn(1));
    EXPECT_TRUE(display.rowRedrawn(2));
    // Lifting the protection makes the same two letters effective; C behind them was never
    // addressed.
    feed("\x9b\x31\x51\x1f\x43\x41" "XY");
    EXPECT_EQ(text(2, 0, 3), "XYC");
}

TEST_F(CsiTest, ColourBankAndOtherSequences) {
    feed("\x9b\x32\x40\x83" "A");
    // The bank adds eight colours per step: bank 2 and colour 3 give 2 * 8 + 3 = 19.
    EXPECT_EQ(cell(0, 0).foregroundColour(), 19);
    EXPECT_EQ(state().colourBank, 2);
    feed("\x9b\x39\x40\x9b\x37\x41");  // not a bank, not a flashing form
    EXPECT_EQ(state().colourBank, 2);
    EXPECT_EQ(cursorColumn(), 1);  // parallel mode: nothing moves
    feed("\x1b\x22\x40\x9b\x37\x41\x9b\x32\x40");
    EXPECT_EQ(cursorColumn(), 2);  // serial: unknown sequences move, the bank does not
    // The byte 0x1f is swallowed as the end of the sequence and does not open a unit, so the two
    // 0x41 bytes appear as letters instead of moving the cursor.
    feed("\x9b\x1f\x41\x41");      // a control after CSI ends it and is lost
    EXPECT_EQ(text(0, 2, 2), "AA");
}

}  // namespace
}  // namespace zz::test
