#pragma once
// The decoded page: 24 x 40 character cells of 5 bytes, one row attribute
// byte per row, the cursor and the page geometry in screen pixels.
#include <array>
#include <cstdint>
#include <string>

namespace zz {

constexpr int kPageColumns = 40;
constexpr int kPageMaxRows = 24;
constexpr int kPageCells = kPageColumns * kPageMaxRows;  // 960
constexpr int kSpareCell = kPageCells;                    // index of the spare cell
constexpr int kPageCellBytes = 5;
constexpr int kPageBlockBytes = (kPageCells + 1) * kPageCellBytes;  // 4805

// What font a cell's glyph code refers to.
enum GlyphClass : uint8_t {
    GlyphText = 0,
    GlyphMosaic = 1,
    GlyphComposed = 2,
    GlyphDrcs = 3,
};

// Requested and drawn sizes (attribute bits 2-3, drawing bits 0-1).
enum CellSize : uint8_t {
    SizeNormal = 0,
    SizeDoubleHeight = 1,
    SizeDoubleWidth = 2,
    SizeDoubleSize = 3,
};

// One character cell, 5 bytes in file order. The byte layout is part of the
// page file format, so the fields stay raw bytes with accessors over them.
struct PageCell {
    // byte 0: background colour, flash phase, box
    static constexpr uint8_t kColourMask = 0x1F;
    static constexpr uint8_t kFlashPhaseMask = 0x60;
    static constexpr uint8_t kBoxBit = 0x80;
    // byte 1: foreground colour, flash mode, flash state
    static constexpr uint8_t kFlashModeMask = 0x60;
    static constexpr uint8_t kFlashStateBit = 0x80;
    // byte 2: attributes
    static constexpr uint8_t kClassMask = 0x03;
    static constexpr uint8_t kSizeMask = 0x0C;
    static constexpr uint8_t kUnderlineBit = 0x10;
    static constexpr uint8_t kConcealBit = 0x20;
    static constexpr uint8_t kInverseBit = 0x40;
    // byte 4: drawing
    static constexpr uint8_t kDrawnSizeMask = 0x03;
    static constexpr uint8_t kCoveredLeftBit = 0x08;
    static constexpr uint8_t kCoveredAboveBit = 0x10;
    static constexpr uint8_t kDrawnBits = 0x60;
    static constexpr uint8_t kSerialMarkerBit = 0x80;

    uint8_t background = 8;
    uint8_t foreground = 7;
    uint8_t attributes = 0;
    uint8_t glyph = 0x20;
    uint8_t drawing = 0;

    static constexpr PageCell blank() { return PageCell{}; }
    bool isBlank() const {
        return background == 8 && foreground == 7 && attributes == 0 && glyph == 0x20 &&
               drawing == 0;
    }
    bool operator==(const PageCell&) const = default;

    int backgroundColour() const { return background & kColourMask; }
    int flashPhase() const { return background & kFlashPhaseMask; }
    bool box() const { return (background & kBoxBit) != 0; }

    int foregroundColour() const { return foreground & kColourMask; }
    int flashMode() const { return foreground & kFlashModeMask; }
    bool flashState() const { return (foreground & kFlashStateBit) != 0; }

    GlyphClass glyphClass() const { return static_cast<GlyphClass>(attributes & kClassMask); }
    CellSize requestedSize() const { return static_cast<CellSize>((attributes & kSizeMask) >> 2); }
    bool underline() const { return (attributes & kUnderlineBit) != 0; }
    bool conceal() const { return (attributes & kConcealBit) != 0; }
    bool inverse() const { return (attributes & kInverseBit) != 0; }

    CellSize drawnSize() const { return static_cast<CellSize>(drawing & kDrawnSizeMask); }
    bool coveredFromLeft() const { return (drawing & kCoveredLeftBit) != 0; }
    bool coveredFromAbove() const { return (drawing & kCoveredAboveBit) != 0; }
    bool covered() const { return (drawing & (kCoveredLeftBit | kCoveredAboveBit)) != 0; }
    bool drawn() const { return (drawing & kDrawnBits) != 0; }
    bool serialMarker() const { return (drawing & kSerialMarkerBit) != 0; }

    void setBackgroundColour(int c) { background = static_cast<uint8_t>((background & ~kColourMask) | (c & kColourMask)); }
    void setForegroundColour(int c) { foreground = static_cast<uint8_t>((foreground & ~kColourMask) | (c & kColourMask)); }
    void setGlyphClass(GlyphClass g) { attributes = static_cast<uint8_t>((attributes & ~kClassMask) | g); }
    void setRequestedSize(int s) { attributes = static_cast<uint8_t>((attributes & ~kSizeMask) | ((s & 3) << 2)); }
    void setDrawnSize(int s) { drawing = static_cast<uint8_t>((drawing & ~kDrawnSizeMask) | (s & 3)); }
};

// One byte per row: row colour, drawn and protected flags.
struct RowAttribute {
    static constexpr uint8_t kColourMask = 0x1F;
    static constexpr uint8_t kCarriedBits = 0xE0;  // move with the row when it scrolls
    static constexpr uint8_t kSpareBit = 0x20;
    static constexpr uint8_t kDrawnBit = 0x40;
    static constexpr uint8_t kProtectedBit = 0x80;

    uint8_t value = 0;

    // Row background index; 8 means the configured default background.
    int colour() const { return value & kColourMask; }
    bool drawn() const { return (value & kDrawnBit) != 0; }
    bool isProtected() const { return (value & kProtectedBit) != 0; }

    void setColour(int c) { value = static_cast<uint8_t>((value & ~kColourMask) | (c & kColourMask)); }
    void setDrawn(bool on) { value = static_cast<uint8_t>(on ? value | kDrawnBit : value & ~kDrawnBit); }
    void setProtected(bool on) { value = static_cast<uint8_t>(on ? value | kProtectedBit : value & ~kProtectedBit); }
    bool operator==(const RowAttribute&) const = default;
};

// Pixel geometry of the page on the screen, set by the screen layout at
// start-up (and when the mouse panel moves).
struct PageGeometry {
    int originX = 80;
    int originY = 40;
    int cellWidth = 12;
    int cellHeight24 = 14;  // cell height in the 24-row format
    int cellHeight20 = 17;  // cell height in the 20-row format
};

class PageMemory {
public:
    PageMemory();

    std::array<PageCell, kPageCells + 1> cells{};  // the last one is the spare cell
    std::array<RowAttribute, kPageMaxRows> rowAttributes{};

    uint16_t columns = kPageColumns;
    uint16_t rows = kPageMaxRows;
    uint16_t drcsHeight = 10;
    int16_t originX = 80, originY = 40;
    int16_t cellWidth = 12, cellHeight = 14;
    int16_t lastColumnX = 0, lastRowY = 0;
    int16_t cursorX = 0, cursorY = 0;

    // Takes a new geometry, keeps the cursor's cell and the row format.
    void setGeometry(const PageGeometry& geometry);
    const PageGeometry& geometry() const { return geometry_; }

    // Cell access with the index clamped into the page (0..960); never
    // reaches beyond the spare cell.
    PageCell& cell(int index);
    const PageCell& cell(int index) const;
    PageCell& cellAt(int row, int column) { return cell(row * kPageColumns + column); }
    const PageCell& cellAt(int row, int column) const { return cell(row * kPageColumns + column); }
    RowAttribute& rowAttribute(int row);
    const RowAttribute& rowAttribute(int row) const;

    // Cursor cell, 0-based.
    int cursorColumn() const;
    int cursorRow() const;
    int cursorIndex() const { return cursorRow() * kPageColumns + cursorColumn(); }
    // Puts the cursor on a cell (0-based), clamped into the page.
    void setCursor(int row, int column);

    // Row count and the derived fields (cell height, DRCS height, last row y).
    void applyFormat(int rowCount);

    // All 960 cells blank (the spare cell too).
    void blankCells();
    void blankRow(int row);

    // Text of `count` cells of `row` from `column` (0-based) in code page 437,
    // cut at the end of the page; empty when the start lies outside the page.
    std::string rowText(int column, int row, int count) const;
    // The same into a caller's buffer of `capacity` bytes (zero-terminated);
    // answers the number of characters written.
    int rowText(char* target, int capacity, int column, int row, int count) const;

    // Code page 437 character for one cell, as rowText gives it.
    static uint8_t cellCharacter(const PageCell& cell);

    // Page files: 4805 bytes of cells (with the spare cell) in memory order.
    void writeCells(uint8_t* target) const;                 // kPageBlockBytes
    void readCells(const uint8_t* source, int length);      // takes what is there

private:
    PageGeometry geometry_{};
};

}  // namespace zz
