/*
 * Keeps a page's character cells and row attributes and translates between cell positions, screen
 * pixels and plain text. The cursor is stored only as a pixel position; its row and column come
 * from dividing by the cell size. A change of origin, cell size or row count therefore reads the
 * cell first, changes the fields and then places the cursor again. The cells leave as code page
 * 437 text through cellCharacter, or as a byte block that writeCells and readCells lay out alike.
 */
#include "decoder/page_memory.h"

#include <algorithm>

#include "decoder/character_sets.h"

namespace zz {

PageMemory::PageMemory() {
    setGeometry(PageGeometry{});
    applyFormat(kPageMaxRows);
    setCursor(0, 0);
}

void PageMemory::setGeometry(const PageGeometry& geometry) {
    // Read before the fields change. applyFormat reads the cursor again under the new origin and
    // may get another cell, so the last line here restores this one: x 200 is column 10 at origin
    // 80 and width 12, but column 20 at origin 0 and width 10.
    int row = cursorRow();
    int column = cursorColumn();
    geometry_ = geometry;
    geometry_.cellWidth = std::max(1, geometry_.cellWidth);
    geometry_.cellHeight24 = std::max(1, geometry_.cellHeight24);
    geometry_.cellHeight20 = std::max(1, geometry_.cellHeight20);
    originX = static_cast<int16_t>(geometry_.originX);
    originY = static_cast<int16_t>(geometry_.originY);
    cellWidth = static_cast<int16_t>(geometry_.cellWidth);
    applyFormat(rows);
    setCursor(row, column);
}

PageCell& PageMemory::cell(int index) {
    // Index 1000 lands on the spare cell 960, but a negative index lands on cell 0, which belongs
    // to the page.
    return cells[static_cast<size_t>(std::clamp(index, 0, kSpareCell))];
}

const PageCell& PageMemory::cell(int index) const {
    return cells[static_cast<size_t>(std::clamp(index, 0, kSpareCell))];
}

RowAttribute& PageMemory::rowAttribute(int row) {
    return rowAttributes[static_cast<size_t>(std::clamp(row, 0, kPageMaxRows - 1))];
}

const RowAttribute& PageMemory::rowAttribute(int row) const {
    return rowAttributes[static_cast<size_t>(std::clamp(row, 0, kPageMaxRows - 1))];
}

int PageMemory::cursorColumn() const {
    if (cellWidth <= 0) return 0;
    return std::clamp((cursorX - originX) / cellWidth, 0, kPageColumns - 1);
}

int PageMemory::cursorRow() const {
    if (cellHeight <= 0) return 0;
    return std::clamp((cursorY - originY) / cellHeight, 0, std::max(1, static_cast<int>(rows)) - 1);
}

void PageMemory::setCursor(int row, int column) {
    row = std::clamp(row, 0, std::max(1, static_cast<int>(rows)) - 1);
    column = std::clamp(column, 0, kPageColumns - 1);
    cursorX = static_cast<int16_t>(originX + column * cellWidth);
    cursorY = static_cast<int16_t>(originY + row * cellHeight);
}

void PageMemory::applyFormat(int rowCount) {
    int row = cursorRow();
    int column = cursorColumn();
    // Any count but 20 selects 24 rows. With the default geometry the last row starts at 40 + 23 *
    // 14 = 362, or at 40 + 19 * 17 = 363 with 20 rows.
    bool twenty = rowCount == 20;
    rows = static_cast<uint16_t>(twenty ? 20 : 24);
    drcsHeight = static_cast<uint16_t>(twenty ? 12 : 10);
    cellHeight = static_cast<int16_t>(twenty ? geometry_.cellHeight20 : geometry_.cellHeight24);
    lastColumnX = static_cast<int16_t>(originX + (kPageColumns - 1) * cellWidth);
    lastRowY = static_cast<int16_t>(originY + (rows - 1) * cellHeight);
    // The new row count already applies, so a cursor in row 23 moves up to row 19 when the page
    // shrinks.
    setCursor(row, column);
}

void PageMemory::blankCells() {
    cells.fill(PageCell::blank());
}

void PageMemory::blankRow(int row) {
    // A bad row is ignored, since clamping would blank a wrong one.
    if (row < 0 || row >= kPageMaxRows) return;
    std::fill_n(cells.begin() + row * kPageColumns, kPageColumns, PageCell::blank());
}

uint8_t PageMemory::cellCharacter(const PageCell& cell) {
    switch (cell.glyphClass()) {
    case GlyphText:
        if (cell.glyph < 0x20) return ' ';
        if (cell.glyph < 0x80) return cell.glyph;
        // Zero means no match; the blank keeps text at one character per cell.
        if (uint8_t c = supplementaryToCp437(cell.glyph)) return c;
        return ' ';
    case GlyphComposed:
        if (cell.glyph >= 0x21 && cell.glyph <= 0x26) {
            static constexpr uint8_t umlauts[6] = {0x84, 0x94, 0x81, 0x8E, 0x99, 0x9A};
            return umlauts[cell.glyph - 0x21];
        }
        if (uint8_t c = composedBaseLetter(cell.glyph)) return c;
        return ' ';
    default:
        return ' ';
    }
}

int PageMemory::rowText(char* target, int capacity, int column, int row, int count) const {
    if (!target || capacity <= 0) return 0;
    target[0] = 0;
    // Rows beyond a 20-row page keep stale cells: the page ends with its own rows.
    const int pageRows = std::clamp<int>(rows, 0, kPageMaxRows);
    if (row < 0 || row >= pageRows || column < 0 || column >= kPageColumns || count <= 0) return 0;
    int start = row * kPageColumns + column;
    // The count may run on into following rows, but not past the page: row 23, column 35, count 10
    // gives 960 - 955 = 5. One byte of capacity is kept for the terminator.
    int n = std::min({count, pageRows * kPageColumns - start, capacity - 1});
    for (int i = 0; i < n; ++i) target[i] = static_cast<char>(cellCharacter(cells[static_cast<size_t>(start + i)]));
    target[n] = 0;
    return n;
}

std::string PageMemory::rowText(int column, int row, int count) const {
    std::string text;
    const int pageRows = std::clamp<int>(rows, 0, kPageMaxRows);
    if (row < 0 || row >= pageRows || column < 0 || column >= kPageColumns || count <= 0) return text;
    int start = row * kPageColumns + column;
    int n = std::min(count, pageRows * kPageColumns - start);
    text.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) text[static_cast<size_t>(i)] = static_cast<char>(cellCharacter(cells[static_cast<size_t>(start + i)]));
    return text;
}

void PageMemory::writeCells(uint8_t* target) const {
    for (const PageCell& c : cells) {
        *target++ = c.background;
        *target++ = c.foreground;
        *target++ = c.attributes;
        *target++ = c.glyph;
        *target++ = c.drawing;
    }
}

void PageMemory::readCells(const uint8_t* source, int length) {
    // Only whole cells are taken: 12 bytes fill two cells, and the rest keep what they held.
    int whole = std::clamp(length, 0, kPageBlockBytes) / kPageCellBytes;
    for (int i = 0; i < whole; ++i) {
        PageCell& c = cells[static_cast<size_t>(i)];
        const uint8_t* s = source + i * kPageCellBytes;
        c.background = s[0];
        c.foreground = s[1];
        c.attributes = s[2];
        c.glyph = s[3];
        c.drawing = s[4];
    }
}

}  // namespace zz
