#pragma once
// Drawing aids of dialogs and controls: text in cells with hotkey marks,
// frames, group boxes and sunken frames, in the configured interface colours.
// Every operation hides the mouse pointer while it draws.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/framebuffer.h"

namespace zz {

class PrimitiveTable;
class Mouse;
struct Settings;

// A label marks its hotkey letter with '^' before it.
// The visible text: the first '^' removed.
std::string visibleLabel(std::string_view label);
// Visible length of a label.
int labelLength(std::string_view label);
// Index of the hotkey character in the visible text, or -1.
int hotkeyIndex(std::string_view label);
// Alt + the hotkey letter (A-Z, either case), or 0 when the label has none.
uint16_t hotkeyCode(std::string_view label);

class DialogPainter {
public:
    DialogPainter(PrimitiveTable& primitives, const Settings& settings, Mouse* mouse);

    PrimitiveTable& primitives() { return primitives_; }
    const Settings& settings() const { return settings_; }
    Mouse* mouse() { return mouse_; }

    // Plain text from a cell on: each character's cell filled with `bg`,
    // the glyph drawn in `fg`. `raise` lifts the text by that many pixels.
    void text(int column, int row, std::string_view text, uint8_t fg, uint8_t bg, int raise = 0);
    // A label: the '^' is not shown and the letter after it is underlined in
    // DLGKEYV (unless `underline` is false).
    void label(int column, int row, std::string_view label, uint8_t fg, uint8_t bg, bool underline = true);
    // Cells filled with a colour.
    void fillCells(int column, int row, int width, int height, uint8_t colour);
    void fill(PixelRect r, uint8_t colour);
    void line(int x1, int y1, int x2, int y2, uint8_t colour);
    void rectangle(PixelRect r, uint8_t colour);
    // A one-pixel rectangle in DLGLINEV with a two-pixel shadow below and right.
    void sunkenFrame(PixelRect r);
    // A one-pixel rectangle in DLGLINEV with the caption on its top edge.
    void groupBox(PixelRect r, std::string_view caption);
    // The double frame of dialogs and status windows with its shadow, the
    // window filled with DLGBOXH first.
    void windowFrame(PixelRect r);
    // The double rule under a title row.
    void titleRule(PixelRect window, int titleRow);

private:
    PrimitiveTable& primitives_;
    const Settings& settings_;
    Mouse* mouse_;
};

}  // namespace zz
