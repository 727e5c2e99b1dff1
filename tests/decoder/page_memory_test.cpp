/*
 * Exercises PageMemory directly, with no decoder or display in between. A test builds a fresh
 * page, puts it in a known state through the setters or by writing its public members, and then
 * checks what the accessors return. The address rules run through most of the tests: a cell index
 * is row * 40 + column, positions outside the page are clamped or give an empty string, and one
 * spare cell behind the page serves as a sentinel for reads that go too far.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "decoder/page_memory.h"

namespace zz {
namespace {

// The other fields keep the defaults of a new PageCell, so table entries differ from a blank cell
// only in class and code.
PageCell makeCell(GlyphClass cls, uint8_t glyph) {
    PageCell c;
    c.setGlyphClass(cls);
    c.glyph = glyph;
    return c;
}

TEST(PageMemory, StartsBlankWithCursorHome) {
    PageMemory page;
    for (const PageCell& c : page.cells) EXPECT_TRUE(c.isBlank());
    EXPECT_EQ(page.rows, 24);
    EXPECT_EQ(page.cursorRow(), 0);
    EXPECT_EQ(page.cursorColumn(), 0);
    // The cell block format depends on this size: cell n starts at byte n * 5.
    EXPECT_EQ(sizeof(PageCell), 5u);
}

TEST(PageMemory, CursorIsKeptInPixelsAndClamped) {
    PageMemory page;
    // Origin x and y, cell width, then the cell height for 24 rows and for 20 rows. Row 3, column
    // 5 therefore lies at x 136 + 60 = 196 and y 40 + 42 = 82.
    page.setGeometry({136, 40, 12, 14, 17});
    page.setCursor(3, 5);
    EXPECT_EQ(page.cursorX, 136 + 5 * 12);
    EXPECT_EQ(page.cursorY, 40 + 3 * 14);
    EXPECT_EQ(page.cursorIndex(), 3 * 40 + 5);
    // Row and column are clamped separately: 99 becomes 23 and -4 becomes 0.
    page.setCursor(99, -4);
    EXPECT_EQ(page.cursorRow(), 23);
    EXPECT_EQ(page.cursorColumn(), 0);
    EXPECT_EQ(page.lastColumnX, 136 + 39 * 12);
    EXPECT_EQ(page.lastRowY, 40 + 23 * 14);
}

TEST(PageMemory, TwentyRowFormat) {
    PageMemory page;
    page.setGeometry({80, 40, 12, 14, 17});
    // Row 23 exists only in the 24-row format, so the change to 20 rows has to pull the cursor up
    // to row 19.
    page.setCursor(23, 7);
    page.applyFormat(20);
    EXPECT_EQ(page.rows, 20);
    EXPECT_EQ(page.drcsHeight, 12);
    EXPECT_EQ(page.cellHeight, 17);
    EXPECT_EQ(page.lastRowY, 40 + 19 * 17);
    EXPECT_EQ(page.cursorRow(), 19);  // kept on the page
    EXPECT_EQ(page.cursorColumn(), 7);
    page.applyFormat(7);  // anything else is the 24-row format
    EXPECT_EQ(page.rows, 24);
    EXPECT_EQ(page.drcsHeight, 10);
}

TEST(PageMemory, RowTextMapsCellsToCodePage437) {
    PageMemory page;
    struct Case {
        PageCell cell;
        uint8_t character;
    };
    // The glyph class decides before the code does: 0x41 is 'A' as text but a space as mosaic or
    // DRCS, and codes without an equivalent also become spaces.
    const Case cases[] = {
        {makeCell(GlyphText, 'A'), 'A'},          {makeCell(GlyphText, 0x83), 0x9C},
        {makeCell(GlyphText, 0x84), 0x24},        {makeCell(GlyphText, 0x85), 0x9D},
        {makeCell(GlyphText, 0x86), 0x23},        {makeCell(GlyphText, 0x87), 0x15},
        {makeCell(GlyphText, 0x8B), 0xAE},        {makeCell(GlyphText, 0x9B), 0xAF},
        {makeCell(GlyphText, 0xDB), 0xE1},        {makeCell(GlyphText, 0xA0), ' '},
        {makeCell(GlyphText, 0x05), ' '},         {makeCell(GlyphComposed, 0x21), 0x84},
        {makeCell(GlyphComposed, 0x22), 0x94},    {makeCell(GlyphComposed, 0x23), 0x81},
        {makeCell(GlyphComposed, 0x24), 0x8E},    {makeCell(GlyphComposed, 0x25), 0x99},
        {makeCell(GlyphComposed, 0x26), 0x9A},    {makeCell(GlyphComposed, 0x36), 'e'},
        {makeCell(GlyphComposed, 0xBE), ' '},     {makeCell(GlyphComposed, 0x10), ' '},
        {makeCell(GlyphMosaic, 0x41), ' '},       {makeCell(GlyphDrcs, 0x41), ' '},
    };
    // Entry k goes into column k of row 0, so the index printed on failure is the table position.
    int i = 0;
    for (const Case& c : cases) page.cells[static_cast<size_t>(i++)] = c.cell;
    std::string row = page.rowText(0, 0, static_cast<int>(std::size(cases)));
    ASSERT_EQ(row.size(), std::size(cases));
    for (size_t k = 0; k < std::size(cases); ++k) {
        // The cast matters where char is signed: 0x9C would otherwise compare as -100.
        EXPECT_EQ(static_cast<uint8_t>(row[k]), cases[k].character) << k;
    }
}

TEST(PageMemory, RowTextBounds) {
    PageMemory page;
    // Letters repeat every 26 cells, so cell 0 holds 'a' and cell 6 holds 'g'.
    for (int i = 0; i < kPageCells; ++i) page.cells[static_cast<size_t>(i)].glyph = static_cast<uint8_t>('a' + i % 26);
    page.cells[kSpareCell].glyph = 'Z';  // never read
    EXPECT_EQ(page.rowText(23, 23, 17).size(), 17u);  // page number field of the bottom row
    // The start is cell 23 * 40 + 30 = 950, which leaves ten cells before the end at 960.
    EXPECT_EQ(page.rowText(30, 23, 20).size(), 10u);  // cut at the end of the page
    EXPECT_EQ(page.rowText(30, 5, 20).size(), 20u);   // runs on into the next row
    EXPECT_EQ(page.rowText(0, 24, 5), "");
    EXPECT_EQ(page.rowText(40, 0, 5), "");
    EXPECT_EQ(page.rowText(-1, 0, 5), "");
    EXPECT_EQ(page.rowText(0, -1, 5), "");
    EXPECT_EQ(page.rowText(0, 0, 0), "");
    // Starts at cell 959, the last of the page, so reading even one cell too many would return the
    // 'Z'.
    EXPECT_EQ(page.rowText(39, 23, 1000).find('Z'), std::string::npos);

    char buffer[8];
    // Eight bytes hold seven characters and the terminator; the result counts the characters only.
    EXPECT_EQ(page.rowText(buffer, sizeof buffer, 0, 0, 40), 7);
    EXPECT_STREQ(buffer, "abcdefg");
    // A start outside the page must still terminate the buffer, or the old text would remain in
    // it.
    EXPECT_EQ(page.rowText(buffer, sizeof buffer, 0, 30, 4), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(PageMemory, RowTextKeepsToThePageRows) {
    // Rows 21-24 of a 20-row page still hold the cells of an earlier 24-row page.
    PageMemory page;
    for (int i = 0; i < kPageCells; ++i) page.cells[static_cast<size_t>(i)].glyph = 'x';
    page.rows = 20;
    struct Case {
        int column, row, count;
        size_t length;
    };
    // With 20 rows the limit is cell 800, so a read from row 19, column 30 (cell 790) yields ten
    // characters.
    const Case cases[] = {
        {0, 19, 40, 40},  // the last row of the page
        {30, 19, 20, 10}, // cut at the end of the page's rows
        {0, 20, 5, 0},    // the first row beyond the page
        {23, 23, 17, 0},  // where a 24-row page keeps its number
    };
    for (const Case& c : cases) {
        EXPECT_EQ(page.rowText(c.column, c.row, c.count).size(), c.length) << c.row << "/" << c.column;
        // Larger than the longest case plus its terminator, so the page and not the buffer sets
        // the length.
        char buffer[48];
        EXPECT_EQ(page.rowText(buffer, sizeof buffer, c.column, c.row, c.count), static_cast<int>(c.length))
            << c.row << "/" << c.column;
        EXPECT_EQ(std::strlen(buffer), c.length);
    }
}

TEST(PageMemory, CellAccessNeverLeavesThePage) {
    PageMemory page;
    page.cell(5000).glyph = 'X';  // clamps to the spare cell
    page.cell(-7).glyph = 'Y';    // clamps to cell 0
    EXPECT_EQ(page.cells[kSpareCell].glyph, 'X');
    EXPECT_EQ(page.cells[0].glyph, 'Y');
    // Row attributes are clamped in the same way: row 99 addresses row 23.
    page.rowAttribute(99).setColour(3);
    EXPECT_EQ(page.rowAttributes[23].colour(), 3);
}

TEST(PageMemory, CellBlockRoundTrip) {
    PageMemory a;
    // Includes the spare cell, which is part of the block. The five fields are derived differently
    // from i, so swapped or shifted bytes show up; cell 1 becomes 1, 0, 3, 7, 0x54.
    for (int i = 0; i <= kSpareCell; ++i) {
        PageCell& c = a.cells[static_cast<size_t>(i)];
        c = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 1), static_cast<uint8_t>(i * 3),
             static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i ^ 0x55)};
    }
    std::vector<uint8_t> block(kPageBlockBytes);
    a.writeCells(block.data());
    EXPECT_EQ(block[5], 1);  // cell 1 starts at byte 5, background first
    PageMemory b;
    b.readCells(block.data(), kPageBlockBytes);
    EXPECT_EQ(a.cells, b.cells);
    PageMemory c;
    // The two bytes left over after ten are not enough for a cell and must not alter cell 2.
    c.readCells(block.data(), 12);  // two whole cells; the rest stays
    EXPECT_EQ(c.cells[1], a.cells[1]);
    EXPECT_TRUE(c.cells[2].isBlank());
}

}  // namespace
}  // namespace zz
