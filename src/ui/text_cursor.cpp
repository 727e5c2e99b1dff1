#include "ui/text_cursor.h"

#include "config/colour_clamp.h"
#include "config/config.h"
#include "screen/primitives.h"
#include "ui/pointer.h"
#include "ui/window_stack.h"

namespace zz {

TextCursor::TextCursor(PrimitiveTable& primitives, const Settings& settings, Mouse* mouse)
    : primitives_(primitives), settings_(settings), mouse_(mouse) {}

void TextCursor::draw(bool on) {
    const uint8_t colour =
        clampColour(on ? settings_.DLGEDITV : (inMarkedBlock_ ? settings_.DLGMARKH : settings_.DLGEDITH));
    const int x = column_ * kCellWidth, y = row_ * kCellHeight;
    const uint8_t saved = primitives_.pointColour();
    primitives_.setPointColour(colour);
    {
        PointerGuard guard(mouse_);
        if (insert_)
            drawFrame(primitives_, x, y, x + kCellWidth - 1, y + kCellHeight - 1);
        else
            primitives_.drawLine(x, y, x, y + kCellHeight - 1);
    }
    primitives_.setPointColour(saved);
    drawnOn_ = on;
}

void TextCursor::setTextCursor(int column, int row) {
    if (column == column_ && row == row_) return;
    if (visible_) draw(false);
    column_ = column;
    row_ = row;
    if (visible_) draw(true);
}

void TextCursor::showTextCursor() {
    if (visible_) return;
    visible_ = true;
    draw(true);
}

void TextCursor::hideTextCursor() {
    if (!visible_) return;
    visible_ = false;
    draw(false);
}

void TextCursor::blink() {
    if (!visible_) return;
    draw(!drawnOn_);
}

void TextCursor::setInsertMode(bool insert) {
    if (insert == insert_) return;
    if (visible_) {
        draw(false);
        insert_ = insert;
        draw(true);
    } else {
        insert_ = insert;
    }
}

}  // namespace zz
