#pragma once
// The cell grid of the user interface and the stack of open windows, each
// keeping the screen image beneath it so that closing puts the screen back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/framebuffer.h"

namespace zz {

class PrimitiveTable;
class TextCursor;

// User-interface cells are 8 x 14 pixels.
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 14;

// 80 x 25 cells on EGA, 80 x 34 on VGA, 90 x 25 on Hercules.
struct ScreenGrid {
    int columns = 80;
    int rows = 34;
    int centreColumn() const { return columns / 2; }
    int centreRow() const { return rows / 2; }
};
ScreenGrid screenGridOf(VideoAdapter adapter);

// A rectangle of cells, corners inclusive.
struct CellRect {
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const CellRect&) const = default;
};

// The pixels a cell rectangle covers.
PixelRect pixelsOf(const CellRect& r);

class WindowStack {
public:
    // `cursor` may be null when no text cursor exists (then no position is kept).
    WindowStack(PrimitiveTable& primitives, ScreenGrid grid, TextCursor* cursor = nullptr);

    // Saves the screen under the rectangle plus one cell to the right and
    // below (the shadow) and makes the rectangle the current window.
    // Answers false only when the stack cannot grow; then nothing changes.
    bool pushWindow(int left, int top, int right, int bottom);
    // Closes the top window. With `restore`, writes the saved image back and
    // restores the text cursor position and the previous current window.
    // Answers false when no image was kept: the caller redraws the screen.
    // An empty stack answers true.
    bool popWindow(bool restore = true);

    void setCurrentWindow(int left, int top, int right, int bottom);
    CellRect currentWindow() const { return current_; }
    // The rectangle of the top window (the current window when none is open).
    CellRect topWindow() const;

    // Number of open windows; page flashing and reception pause while above 0.
    int depth() const { return static_cast<int>(entries_.size()); }
    bool anyOpen() const { return !entries_.empty(); }
    const ScreenGrid& grid() const { return grid_; }
    CellRect wholeScreen() const;

    // Test hooks: the next `count` pushes keep no image (as if memory ran
    // out), and the stack refuses to grow beyond `limit` entries.
    void failImageSaves(int count) { failImageSaves_ = count; }
    void setDepthLimit(size_t limit) { depthLimit_ = limit; }
    // Whether the top window kept an image.
    bool topHasImage() const { return !entries_.empty() && !entries_.back().image.empty(); }

private:
    struct Entry {
        CellRect rect;
        CellRect previous;
        int16_t cursorColumn = 0, cursorRow = 0;
        std::vector<uint8_t> image;  // empty: none kept
        int imageX = 0, imageY = 0;
    };

    PrimitiveTable& primitives_;
    ScreenGrid grid_;
    TextCursor* cursor_;
    CellRect current_;
    std::vector<Entry> entries_;
    int failImageSaves_ = 0;
    size_t depthLimit_ = 255;
};

}  // namespace zz
