#pragma once
// What the decoder asks of the screen. The decoder never draws; every change
// of the page memory is followed by one of these requests, and the renderer
// draws from the page memory, the colour tables and the DRCS store.
namespace zz {

class PageDisplay {
public:
    virtual ~PageDisplay() = default;

    // Lays out and draws one cell (0..959; other indices are ignored).
    virtual void redrawCell(int index) = 0;
    // Fills the band of `row` (0-based) across the page window with its row colour.
    virtual void drawRowBackground(int row) = 0;
    // Without `singleCell`: row backgrounds of rows first..last (0-based,
    // inclusive) and then every cell of them. With it: `first` is a cell
    // index and only that cell is drawn.
    virtual void redrawRange(int first, int last, bool singleCell) = 0;
    // Screen-to-screen copy for scrolling: the pixel rows of page rows
    // top+1..bottom move up one row (copyRowsUp) or rows top..bottom-1 move
    // down one row (copyRowsDown). Rows are 0-based and within the page.
    virtual void copyRowsUp(int top, int bottom) = 0;
    virtual void copyRowsDown(int top, int bottom) = 0;
    // Fills the whole page window: colour 0 with colours on, otherwise the
    // configured default background.
    virtual void clearPageWindow() = 0;
    // The cell height changed with the row format; fonts follow it.
    virtual void reloadFonts() = 0;
    // The cursor blink countdown starts again (CS, CON, end of a replay).
    virtual void restartCursorBlink() = 0;
    // Cursor blinking pauses while a stored page is replayed.
    virtual void setCursorSuspended(bool suspended) = 0;
};

// A display that draws nothing: power-on resets, headless decoding, tests.
class NullPageDisplay : public PageDisplay {
public:
    void redrawCell(int) override {}
    void drawRowBackground(int) override {}
    void redrawRange(int, int, bool) override {}
    void copyRowsUp(int, int) override {}
    void copyRowsDown(int, int) override {}
    void clearPageWindow() override {}
    void reloadFonts() override {}
    void restartCursorBlink() override {}
    void setCursorSuspended(bool) override {}
};

}  // namespace zz
