#include "ui/controls_check_box.h"

#include "ui/input_wait.h"

namespace zz {

const ControlOps CheckBoxOps{"check box", createControl<CheckBox, CheckBoxData>};

CheckBox::CheckBox(DialogEngine& engine, int level, CheckBoxData& data)
    : DialogControl(engine, level), data_(data), variable_(data.variable ? data.variable : &own_) {
    hotkey_ = hotkeyCode(data_.label ? data_.label : "");
}

bool CheckBox::hit(int column, int row) const {
    const int col = originColumn() + data_.column;
    const int len = labelLength(data_.label ? data_.label : "");
    return row == originRow() + data_.row && column >= col && column < col + 4 + len;
}

void CheckBox::setChecked(int value) {
    *variable_ = value != 0 ? 1 : 0;
    draw();
}

int CheckBox::key(uint16_t key) {
    const bool isHotkey = hotkey_ != 0 && key == hotkey_;
    if (!focus_) {
        if (data_.enabled && isHotkey) {
            setChecked(!value());
            return TakeFocusByHotkey;
        }
        return NotMine;
    }
    if (key == KeySpace || isHotkey) {
        setChecked(!value());
    } else if (key == KeyUp || key == KeyLeft) {
        setChecked(1);
    } else if (key == KeyRight || key == KeyDown) {
        setChecked(0);
    } else if (key == KeyTab) {
        return FocusNext;
    } else if (key == KeyShiftTab) {
        return FocusPrevious;
    } else {
        return NotMine;
    }
    return Handled;
}

int CheckBox::pointer(int column, int row, uint16_t flags) {
    const bool inside = hit(column, row);
    if (!focus_) {
        if ((flags & EventLeftPressed) && inside && data_.enabled) {
            // The press that gives the focus also arms it, so a quick click
            // toggles once.
            armed_ = true;
            return TakeFocusByPointer;
        }
        return NotMine;
    }
    if (!inside) {
        if (flags & EventLeftReleased) armed_ = false;
        return NotMine;
    }
    if (flags & EventLeftReleased) {
        if (armed_) setChecked(!value());
        armed_ = false;
        return Handled;
    }
    if (flags & EventLeftPressed) armed_ = true;
    return Handled;
}

void CheckBox::enterFocus(int how) {
    focus_ = true;
    if (how != TakeFocusByPointer) armed_ = false;
    drawFocus();
}

void CheckBox::leaveFocus() {
    focus_ = false;
    armed_ = false;
    drawFocus();
}

void CheckBox::draw() {
    const Settings& s = settings();
    const int col = originColumn() + data_.column, row = originRow() + data_.row;
    const uint8_t fg = data_.enabled ? s.DLGTEXTV : s.DLGDISV;
    const uint8_t bg = data_.enabled ? s.DLGTEXTH : s.DLGDISH;
    const char glyphs[4] = {static_cast<char>(value() ? 0xBA : 0xB7), static_cast<char>(value() ? 0xBB : 0xB8),
                            static_cast<char>(value() ? 0xBC : 0xB9), 0};
    painter().fillCells(col, row, 3, 1, bg);
    painter().text(col, row, glyphs, fg, bg, 1);
    if (data_.label && *data_.label) painter().label(col + 4, row, data_.label, fg, bg);
    drawFocus();
}

void CheckBox::drawFocus() {
    const int col = originColumn() + data_.column, row = originRow() + data_.row;
    const int len = labelLength(data_.label ? data_.label : "");
    const PixelRect r{col * kCellWidth - 2, row * kCellHeight, (col + 4 + len) * kCellWidth + 1,
                      (row + 1) * kCellHeight - 1};
    painter().rectangle(r, focus_ ? settings().DLGLINEV : settings().DLGTEXTH);
}

}  // namespace zz
