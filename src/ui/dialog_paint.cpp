#include "ui/dialog_paint.h"

#include "config/colour_clamp.h"
#include "config/config.h"
#include "platform/ascii_case.h"
#include "platform/key_codes.h"
#include "screen/primitives.h"
#include "ui/pointer.h"
#include "ui/window_stack.h"

namespace zz {

std::string visibleLabel(std::string_view label) {
    std::string out;
    out.reserve(label.size());
    bool marked = false;
    for (char c : label) {
        if (c == '^' && !marked) {
            marked = true;
            continue;
        }
        out.push_back(c);
    }
    return out;
}

int labelLength(std::string_view label) { return static_cast<int>(visibleLabel(label).size()); }

int hotkeyIndex(std::string_view label) {
    const size_t caret = label.find('^');
    if (caret == std::string_view::npos || caret + 1 >= label.size()) return -1;
    return static_cast<int>(caret);
}

uint16_t hotkeyCode(std::string_view label) {
    const int i = hotkeyIndex(label);
    if (i < 0) return 0;
    const char c = asciiUpper(label[static_cast<size_t>(i) + 1]);
    if (c < 'A' || c > 'Z') return 0;
    return altLetterCode(c);
}

DialogPainter::DialogPainter(PrimitiveTable& primitives, const Settings& settings, Mouse* mouse)
    : primitives_(primitives), settings_(settings), mouse_(mouse) {}

void DialogPainter::text(int column, int row, std::string_view text, uint8_t fg, uint8_t bg, int raise) {
    if (text.empty()) return;
    PointerGuard guard(mouse_);
    const int x = column * kCellWidth, y = row * kCellHeight - raise;
    primitives_.fillRectWith(x, y, x + static_cast<int>(text.size()) * kCellWidth - 1, y + kCellHeight - 1,
                             clampColour(bg));
    primitives_.setPointColour(clampColour(fg));
    for (size_t i = 0; i < text.size(); ++i)
        primitives_.drawMenuChar(x + static_cast<int>(i) * kCellWidth, y, static_cast<uint8_t>(text[i]));
}

void DialogPainter::label(int column, int row, std::string_view label, uint8_t fg, uint8_t bg, bool underline) {
    PointerGuard guard(mouse_);
    text(column, row, visibleLabel(label), fg, bg);
    const int i = hotkeyIndex(label);
    if (!underline || i < 0) return;
    const int x = (column + i) * kCellWidth, y = (row + 1) * kCellHeight - 2;
    line(x, y, x + kCellWidth - 1, y, clampColour(settings_.DLGKEYV));
}

void DialogPainter::fillCells(int column, int row, int width, int height, uint8_t colour) {
    if (width <= 0 || height <= 0) return;
    fill({column * kCellWidth, row * kCellHeight, (column + width) * kCellWidth - 1,
          (row + height) * kCellHeight - 1},
         colour);
}

void DialogPainter::fill(PixelRect r, uint8_t colour) {
    if (r.empty()) return;
    PointerGuard guard(mouse_);
    primitives_.fillRectWith(r.x1, r.y1, r.x2, r.y2, clampColour(colour));
}

void DialogPainter::line(int x1, int y1, int x2, int y2, uint8_t colour) {
    PointerGuard guard(mouse_);
    primitives_.setPointColour(clampColour(colour));
    primitives_.drawLine(x1, y1, x2, y2);
}

void DialogPainter::rectangle(PixelRect r, uint8_t colour) {
    PointerGuard guard(mouse_);
    primitives_.setPointColour(clampColour(colour));
    drawFrame(primitives_, r.x1, r.y1, r.x2, r.y2);
}

void DialogPainter::sunkenFrame(PixelRect r) {
    PointerGuard guard(mouse_);
    const uint8_t c = clampColour(settings_.DLGLINEV);
    rectangle(r, c);
    for (int i = 1; i <= 2; ++i) {
        line(r.x1 + i, r.y2 + i, r.x2 + i, r.y2 + i, c);
        line(r.x2 + i, r.y1 + i, r.x2 + i, r.y2 + i, c);
    }
}

void DialogPainter::groupBox(PixelRect r, std::string_view caption) {
    PointerGuard guard(mouse_);
    rectangle(r, clampColour(settings_.DLGLINEV));
    if (caption.empty()) return;
    // The caption stands on the top edge, its background cut out of the line.
    const int len = static_cast<int>(caption.size());
    const int y = r.y1 - 10;
    fill({r.x1 + kCellWidth, y, r.x1 + kCellWidth * (len + 1) + 3, y + kCellHeight - 1},
         clampColour(settings_.DLGTEXTH));
    primitives_.setPointColour(clampColour(settings_.DLGTEXTV));
    for (int i = 0; i < len; ++i)
        primitives_.drawMenuChar(r.x1 + 10 + i * kCellWidth, y, static_cast<uint8_t>(caption[static_cast<size_t>(i)]));
}

void DialogPainter::windowFrame(PixelRect r) {
    PointerGuard guard(mouse_);
    fill(r, settings_.DLGBOXH);
    const uint8_t fg = clampColour(settings_.DLGBOXV);
    primitives_.setPointColour(fg);
    primitives_.setFillColour(fg);
    drawShadowFrame(primitives_, r.x1, r.y1, r.x2, r.y2, true);
}

void DialogPainter::titleRule(PixelRect window, int titleRow) {
    PointerGuard guard(mouse_);
    const int y = (titleRow + 1) * kCellHeight;
    const uint8_t fg = clampColour(settings_.DLGBOXV), bg = clampColour(settings_.DLGBOXH);
    for (int k = 0; k < 2; ++k) {
        const int yy = y + 2 * k;
        line(window.x1 + 3, yy, window.x2 - 3, yy, fg);
        // The rule stops one pixel short of the inner frame line.
        line(window.x1 + 3, yy, window.x1 + 3, yy, bg);
        line(window.x2 - 3, yy, window.x2 - 3, yy, bg);
    }
}

}  // namespace zz
