#pragma once
// The mouse: pointer events folded into the event word, the pointer's pixel
// position and cell, the pointer-area map with a shape per area, and showing
// and hiding the pointer around drawing.
//
// The pointer is never drawn into the framebuffer: its visibility, position,
// range and shape go to the host through a PointerShapeSink.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/framebuffer.h"

namespace zz {

struct Settings;

// A pointer shape as the mouse driver's text-pointer definition: low 16 bits
// the screen mask, high 16 bits the cursor mask. The low byte of the cursor
// mask is the code page 437 character the pointer shows.
using PointerShape = uint32_t;

constexpr PointerShape makePointerShape(uint16_t screenMask, uint16_t cursorMask) {
    return static_cast<PointerShape>(cursorMask) << 16 | screenMask;
}
constexpr uint16_t screenMaskOf(PointerShape s) { return static_cast<uint16_t>(s & 0xFFFF); }
constexpr uint16_t cursorMaskOf(PointerShape s) { return static_cast<uint16_t>(s >> 16); }

// The shapes this program uses: an arrow everywhere, an upward arrow over a
// selectable menu title or entry, a cross over a disabled one.
constexpr PointerShape kArrowPointer = makePointerShape(0x77FF, 0x7700);
constexpr PointerShape kMenuPointer = makePointerShape(0x00FF, 0x0F18);
constexpr PointerShape kDisabledPointer = makePointerShape(0x00FF, 0x0778);

// Where the pointer's look goes: the SDL window builds its cursor from this.
class PointerShapeSink {
public:
    virtual ~PointerShapeSink() = default;
    virtual void applyPointerShape(PointerShape shape) = 0;
    virtual void setPointerVisible(bool visible) = 0;
    // Moves the pointer to a framebuffer pixel.
    virtual void warpPointer(int x, int y) { (void)x, (void)y; }
    // Confines the pointer to a pixel rectangle (the whole screen frees it).
    virtual void confinePointer(PixelRect range) { (void)range; }
};

// A rectangle of cells (inclusive) where the pointer takes its own shape.
struct PointerArea {
    uint8_t left = 0, top = 0, right = 0, bottom = 0;
    PointerShape shape = kArrowPointer;
};

constexpr uint8_t kNoPointerArea = 255;

class Mouse {
public:
    // `settings` supplies MOUSESWAP, read at every event. `sink` may be null.
    Mouse(VideoAdapter adapter, const Settings& settings, PointerShapeSink* sink = nullptr);

    // Sizes and clears the area map; with `available` false (no mouse, or
    // the command line forbids it) every mouse operation does nothing.
    // The pointer stays hidden until shown. Answers whether a mouse is present.
    bool initMouse(bool available);
    bool present() const { return present_; }

    void showPointer();
    void hidePointer();
    bool pointerVisible() const { return visible_; }

    // Builds the area map (an area lies over those before it in the list:
    // the last area covering a cell wins) and applies the shape of the area
    // under the pointer. Cells outside the map are ignored.
    void setPointerAreas(std::span<const PointerArea> areas);
    void setPointerPosition(int column, int row);
    void setPointerRange(PixelRect range);
    void setDefaultPointerShape(PointerShape shape);
    PointerShape currentShape() const { return shape_; }

    // The event handler: `bits` as the host reports them (MouseEventBits),
    // the position in framebuffer pixels. With MOUSESWAP the left and right
    // bits are exchanged first.
    void handleEvent(uint8_t bits, int x, int y);

    // The event word and its use by the input wait.
    uint16_t eventWord() const { return eventWord_; }
    void setEventWord(uint16_t word) { eventWord_ = word; }

    int pixelX() const { return x_; }
    int pixelY() const { return y_; }
    // The cell under the pointer and the area index there (kNoPointerArea: none).
    int column() const { return column_; }
    int row() const { return row_; }
    uint8_t area() const { return area_; }
    uint8_t areaAt(int column, int row) const;

    int mapColumns() const { return mapColumns_; }
    int mapRows() const { return mapRows_; }

private:
    void updateCell();
    void applyShape(PointerShape shape);

    const Settings& settings_;
    PointerShapeSink* sink_;
    VideoAdapter adapter_;
    bool present_ = false;
    bool visible_ = false;
    uint16_t eventWord_ = 0;
    int x_ = 0, y_ = 0;
    int column_ = 0, row_ = 0;
    uint8_t area_ = kNoPointerArea;
    int mapColumns_ = 80, mapRows_ = 25;
    int gridRows_ = 25;
    std::vector<uint8_t> map_;
    std::vector<PointerShape> areaShapes_;
    PointerShape defaultShape_ = kArrowPointer;
    PointerShape shape_ = kArrowPointer;
};

// Hides the pointer for the scope of a drawing operation and shows it again
// afterwards exactly when it was visible before. Without a mouse (null) it
// does nothing, so drawing code needs no case of its own.
class PointerGuard {
public:
    explicit PointerGuard(Mouse* mouse) : mouse_(mouse), wasVisible_(mouse && mouse->pointerVisible()) {
        if (wasVisible_) mouse_->hidePointer();
    }
    explicit PointerGuard(Mouse& mouse) : PointerGuard(&mouse) {}
    ~PointerGuard() {
        if (wasVisible_) mouse_->showPointer();
    }
    PointerGuard(const PointerGuard&) = delete;
    PointerGuard& operator=(const PointerGuard&) = delete;

private:
    Mouse* mouse_;
    bool wasVisible_;
};

}  // namespace zz
