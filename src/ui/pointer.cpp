#include "ui/pointer.h"

#include <algorithm>

#include "config/config.h"
#include "platform/host_input.h"
#include "ui/window_stack.h"

namespace zz {

Mouse::Mouse(VideoAdapter adapter, const Settings& settings, PointerShapeSink* sink)
    : settings_(settings), sink_(sink), adapter_(adapter) {}

bool Mouse::initMouse(bool available) {
    const ScreenGrid grid = screenGridOf(adapter_);
    // The map is wider than the Hercules grid so that the widened
    // whole-screen area of the main screen fits.
    mapColumns_ = adapter_ == VideoAdapter::Hercules ? 100 : 80;
    gridRows_ = grid.rows;
    mapRows_ = grid.rows + 1;
    map_.assign(static_cast<size_t>(mapColumns_) * mapRows_, kNoPointerArea);
    areaShapes_.clear();
    area_ = kNoPointerArea;
    eventWord_ = 0;
    visible_ = false;
    present_ = available;
    if (!present_) return false;
    if (sink_) sink_->setPointerVisible(false);
    updateCell();
    applyShape(defaultShape_);
    return true;
}

void Mouse::showPointer() {
    if (!present_ || visible_) return;
    visible_ = true;
    if (sink_) sink_->setPointerVisible(true);
}

void Mouse::hidePointer() {
    if (!present_ || !visible_) return;
    visible_ = false;
    if (sink_) sink_->setPointerVisible(false);
}

void Mouse::setPointerAreas(std::span<const PointerArea> areas) {
    if (!present_) return;
    std::fill(map_.begin(), map_.end(), kNoPointerArea);
    areaShapes_.clear();
    // Only 255 indices fit in a map byte; 255 itself means "none".
    const size_t count = std::min<size_t>(areas.size(), kNoPointerArea);
    for (size_t i = 0; i < count; ++i) {
        const PointerArea& a = areas[i];
        areaShapes_.push_back(a.shape);
        const int right = std::min<int>(a.right, mapColumns_ - 1);
        const int bottom = std::min<int>(a.bottom, mapRows_ - 1);
        for (int r = a.top; r <= bottom; ++r)
            for (int c = a.left; c <= right; ++c)
                map_[static_cast<size_t>(r) * mapColumns_ + c] = static_cast<uint8_t>(i);
    }
    const uint8_t a = areaAt(column_, row_);
    area_ = a;
    applyShape(a == kNoPointerArea ? defaultShape_ : areaShapes_[a]);
}

uint8_t Mouse::areaAt(int column, int row) const {
    if (column < 0 || row < 0 || column >= mapColumns_ || row >= mapRows_ || map_.empty()) return kNoPointerArea;
    return map_[static_cast<size_t>(row) * mapColumns_ + column];
}

void Mouse::setPointerPosition(int column, int row) {
    if (!present_) return;
    x_ = column * kCellWidth;
    y_ = row * kCellHeight;
    updateCell();
    if (sink_) sink_->warpPointer(x_, y_);
    const uint8_t a = areaAt(column_, row_);
    if (a != area_) {
        area_ = a;
        applyShape(a == kNoPointerArea ? defaultShape_ : areaShapes_[a]);
    }
}

void Mouse::setPointerRange(PixelRect range) {
    if (!present_) return;
    if (sink_) sink_->confinePointer(range);
}

void Mouse::setDefaultPointerShape(PointerShape shape) {
    defaultShape_ = shape;
    if (present_ && area_ == kNoPointerArea) applyShape(shape);
}

void Mouse::handleEvent(uint8_t bits, int x, int y) {
    if (!present_) return;
    if (settings_.MOUSESWAP != 0) {
        const uint8_t left = bits & (MouseLeftPressed | MouseLeftReleased);
        const uint8_t right = bits & (MouseRightPressed | MouseRightReleased);
        bits = static_cast<uint8_t>((bits & ~(left | right)) | (left << 2) | (right >> 2));
    }
    // Each button pair that the event concerns takes the new bits; the
    // others keep theirs until the wait clears them.
    uint16_t word = eventWord_;
    for (uint16_t pair : {uint16_t{0x06}, uint16_t{0x18}, uint16_t{0x60}})
        if (bits & pair) word = static_cast<uint16_t>((word & ~pair) | (bits & pair));
    word = static_cast<uint16_t>((word & ~0x01) | (bits & 0x01));
    eventWord_ = word;
    x_ = x;
    y_ = y;
    updateCell();
    const uint8_t a = areaAt(column_, row_);
    if (a != area_) {
        area_ = a;
        applyShape(a == kNoPointerArea || a >= areaShapes_.size() ? defaultShape_ : areaShapes_[a]);
    }
}

void Mouse::updateCell() {
    const int maxColumn = mapColumns_ - 1;
    column_ = std::clamp(x_ / kCellWidth, 0, maxColumn);
    row_ = std::clamp(y_ / kCellHeight, 0, gridRows_ - 1);
}

void Mouse::applyShape(PointerShape shape) {
    shape_ = shape;
    if (sink_) sink_->applyPointerShape(shape);
}

}  // namespace zz
