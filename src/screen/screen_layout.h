#pragma once
// The whole screen layout of one adapter in one place: menu bar, page window,
// mouse panel with its fields and status fields, key bar. Everything else
// (renderer, pointer fields, status display, panel drawing) asks this table.
#include <array>

#include "screen/status_fields.h"
#include "platform/framebuffer.h"

namespace zz {

// Field numbers of the mouse panel (0-21) and the key bar (30-61).
constexpr int kPanelFieldCount = 22;
constexpr int kFirstKeyBarField = 30;
constexpr int kLastKeyBarField = 61;
constexpr int kNoField = -1;

inline bool isPanelField(int n) { return n >= 0 && n < kPanelFieldCount; }
inline bool isKeyBarField(int n) { return n >= kFirstKeyBarField && n <= kLastKeyBarField; }

// Side of the mouse panel as `MOUSEAREA` stores it.
enum class PanelSide : int { None = 0, Left = 1, Right = 2 };

// Clamps any stored `MOUSEAREA` value to a side (out-of-range values: right, the default).
PanelSide panelSideFromSetting(int mouseArea);

// The status fields of the mouse panel, each one text line of the menu font.
constexpr int kStatusFieldCount = 3;

// Pixel sizes of a panel field image per adapter (the panel bitmap records are
// made for exactly these).
struct FieldSize {
    int width;
    int height;
};
FieldSize fieldSizeOf(VideoAdapter adapter, int field);

struct ScreenLayout {
    VideoAdapter adapter = VideoAdapter::VGA;
    PanelSide side = PanelSide::Right;
    int screenWidth = 640;
    int screenHeight = 480;
    int left = 0;                  // L: left offset of the 640-pixel usable screen
    PixelRect menuBar;             // cell row 0, whole screen width
    PixelRect pageWindow;          // the area that the page's row backgrounds fill
    int pageX0 = 0;                // origin of the page's cell 0
    int pageY0 = 40;
    int statusLineTop = 0;         // first pixel row of the key bar band
    PixelRect panel;               // panel frame and everything inside; empty without panel
    PixelRect keyBar;              // all 32 key-bar fields
    std::array<PixelRect, kStatusFieldCount> statusFields{};  // empty without panel

    bool hasPanel() const { return side != PanelSide::None; }

    // Rectangle of field n (panel fields are empty without a panel; other
    // numbers give an empty rectangle).
    PixelRect fieldRect(int n) const;
    // Field under the pixel, or kNoField. Panel fields only while the panel is shown.
    int fieldAt(int x, int y) const;
    PixelRect statusRect(StatusField f) const { return statusFields[static_cast<int>(f)]; }
};

// Lays the screen out for an adapter and a panel side.
ScreenLayout makeScreenLayout(VideoAdapter adapter, PanelSide side);

// True when the pixel lies inside the (inclusive) rectangle.
inline bool contains(const PixelRect& r, int x, int y) {
    return !r.empty() && x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

}  // namespace zz
