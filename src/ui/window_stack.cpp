#include "ui/window_stack.h"

#include <algorithm>
#include <new>

#include "screen/primitives.h"
#include "ui/text_cursor.h"

namespace zz {

ScreenGrid screenGridOf(VideoAdapter adapter) {
    switch (adapter) {
    case VideoAdapter::EGA: return {80, 25};
    case VideoAdapter::Hercules: return {90, 25};
    case VideoAdapter::VGA: break;
    }
    return {80, 34};
}

PixelRect pixelsOf(const CellRect& r) {
    return {r.left * kCellWidth, r.top * kCellHeight, (r.right + 1) * kCellWidth - 1,
            (r.bottom + 1) * kCellHeight - 1};
}

WindowStack::WindowStack(PrimitiveTable& primitives, ScreenGrid grid, TextCursor* cursor)
    : primitives_(primitives), grid_(grid), cursor_(cursor), current_(wholeScreen()) {}

CellRect WindowStack::wholeScreen() const {
    return {0, 0, static_cast<int16_t>(grid_.columns - 1), static_cast<int16_t>(grid_.rows - 1)};
}

CellRect WindowStack::topWindow() const { return entries_.empty() ? current_ : entries_.back().rect; }

bool WindowStack::pushWindow(int left, int top, int right, int bottom) {
    if (entries_.size() >= depthLimit_) return false;
    Entry e;
    e.rect = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
              static_cast<int16_t>(bottom)};
    e.previous = current_;
    if (cursor_) {
        e.cursorColumn = static_cast<int16_t>(cursor_->column());
        e.cursorRow = static_cast<int16_t>(cursor_->row());
    }
    if (failImageSaves_ > 0) {
        --failImageSaves_;
    } else {
        // The image covers the window plus the shadow cell to the right and
        // below; saveRect keeps only what lies on the screen.
        const CellRect withShadow{e.rect.left, e.rect.top, static_cast<int16_t>(e.rect.right + 1),
                                  static_cast<int16_t>(e.rect.bottom + 1)};
        const PixelRect p = pixelsOf(withShadow);
        try {
            primitives_.saveRect(p.x1, p.y1, p.x2, p.y2, e.image);
        } catch (const std::bad_alloc&) {
            e.image.clear();
        }
        if (e.image.size() <= 8) {
            // Nothing of the window is on the screen: nothing to put back.
            e.image.clear();
        } else {
            e.imageX = e.image[0] | e.image[1] << 8;
            e.imageY = e.image[2] | e.image[3] << 8;
        }
    }
    try {
        entries_.push_back(std::move(e));
    } catch (const std::bad_alloc&) {
        return false;
    }
    current_ = entries_.back().rect;
    return true;
}

bool WindowStack::popWindow(bool restore) {
    if (entries_.empty()) return true;
    Entry e = std::move(entries_.back());
    entries_.pop_back();
    const bool hadImage = !e.image.empty();
    if (restore) {
        // A visible cursor is taken off before the image covers it and shown
        // again at the position it had before the window.
        const bool cursorShown = cursor_ && cursor_->visible();
        if (cursorShown) cursor_->hideTextCursor();
        if (hadImage) primitives_.restoreRect(e.imageX, e.imageY, e.image);
        if (cursor_) cursor_->setTextCursor(e.cursorColumn, e.cursorRow);
        if (cursorShown) cursor_->showTextCursor();
        current_ = e.previous;
    }
    return hadImage;
}

void WindowStack::setCurrentWindow(int left, int top, int right, int bottom) {
    current_ = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                static_cast<int16_t>(bottom)};
}

}  // namespace zz
