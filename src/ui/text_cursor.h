#pragma once
// The text cursor of edit fields and the editor: a one-pixel box around the
// cell in insert mode, a bar at the cell's left edge in overwrite mode. The
// idle step blinks it by switching between its on and off forms.
#include <cstdint>

namespace zz {

class PrimitiveTable;
class Mouse;
struct Settings;

class TextCursor {
public:
    // `mouse` may be null; when given, the pointer is hidden while drawing.
    TextCursor(PrimitiveTable& primitives, const Settings& settings, Mouse* mouse = nullptr);

    // Moves the cursor to a cell; a visible cursor is erased at the old cell
    // and drawn at the new one.
    void setTextCursor(int column, int row);
    int column() const { return column_; }
    int row() const { return row_; }

    // Showing draws the on form when the cursor was hidden; hiding draws the
    // off form when it was visible.
    void showTextCursor();
    void hideTextCursor();
    bool visible() const { return visible_; }
    // Whether the on form is drawn right now (it blinks while visible).
    bool drawnOn() const { return drawnOn_; }

    // One blink of a visible cursor: on becomes off and off becomes on.
    void blink();

    // The Insert lock: a change redraws a visible cursor in its new form at once.
    void setInsertMode(bool insert);
    bool insertMode() const { return insert_; }

    // The editor's flag: the cursor cell lies in its marked block, so the off
    // form is drawn in the mark background.
    void setInMarkedBlock(bool inBlock) { inMarkedBlock_ = inBlock; }
    bool inMarkedBlock() const { return inMarkedBlock_; }

private:
    void draw(bool on);

    PrimitiveTable& primitives_;
    const Settings& settings_;
    Mouse* mouse_;
    int column_ = 0, row_ = 0;
    bool visible_ = false;
    bool drawnOn_ = false;
    bool insert_ = false;
    bool inMarkedBlock_ = false;
};

}  // namespace zz
