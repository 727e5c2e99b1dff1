#include "screen/screen_layout.h"

namespace zz {

namespace {

constexpr int kMenuBarHeight = 14;      // one cell row of the menu font
constexpr int kPanelWidth = 124;        // 120 pixels of fields inside a frame
constexpr int kFrameInset = 2;          // frame line plus one free pixel
constexpr int kWideFieldWidth = 60;     // fields 0-3, two to a row
constexpr int kFieldWidth = 40;         // keypad and key bar
constexpr int kKeypadColumns = 3;
constexpr int kKeypadRows = 6;
constexpr int kKeyBarColumns = 16;
constexpr int kStatusHeight = 14;       // one line of the menu font
constexpr int kStatusGap = 2;

int fieldHeight(VideoAdapter adapter) { return adapter == VideoAdapter::VGA ? 35 : 25; }

PixelRect rectAt(int x, int y, int w, int h) { return {x, y, x + w - 1, y + h - 1}; }

}  // namespace

PanelSide panelSideFromSetting(int mouseArea) {
    switch (mouseArea) {
    case 0: return PanelSide::None;
    case 1: return PanelSide::Left;
    default: return PanelSide::Right;
    }
}

FieldSize fieldSizeOf(VideoAdapter adapter, int field) {
    int h = fieldHeight(adapter);
    if (field >= 0 && field < 4) return {kWideFieldWidth, h};
    return {kFieldWidth, h};
}

ScreenLayout makeScreenLayout(VideoAdapter adapter, PanelSide side) {
    ScreenLayout l;
    AdapterGeometry g = geometryOf(adapter);
    l.adapter = adapter;
    l.side = side;
    l.screenWidth = g.width;
    l.screenHeight = g.height;
    // The 640-pixel layout sits centred on the wider Hercules screen.
    l.left = adapter == VideoAdapter::Hercules ? 40 : 0;
    const int L = l.left;
    const int fh = fieldHeight(adapter);

    l.menuBar = {0, 0, g.width - 1, kMenuBarHeight - 1};

    // The key bar sits at the bottom with one free pixel row below it.
    l.keyBar = rectAt(L, g.height - 1 - 2 * fh, kKeyBarColumns * kFieldWidth, 2 * fh);
    l.statusLineTop = l.keyBar.y1;

    const int top = kMenuBarHeight + 1;           // one free pixel row below the menu bar
    const int bottom = l.statusLineTop - 2;       // one free pixel row above the key bar
    l.pageY0 = 40;
    switch (side) {
    case PanelSide::None:
        l.pageX0 = L + 80;
        l.pageWindow = {L, top, L + 639, bottom};
        break;
    case PanelSide::Left:
        l.pageX0 = L + 136;
        l.panel = {L, top, L + kPanelWidth - 1, bottom};
        l.pageWindow = {l.panel.x2 + 2, top, L + 639, bottom};
        break;
    case PanelSide::Right:
        l.pageX0 = L + 24;
        l.panel = {L + 640 - kPanelWidth, top, L + 639, bottom};
        l.pageWindow = {L, top, l.panel.x1 - 2, bottom};
        break;
    }

    if (l.hasPanel()) {
        const int fx = l.panel.x1 + kFrameInset;
        const int innerTop = l.panel.y1 + kFrameInset;
        const int innerBottom = l.panel.y2 - kFrameInset;
        const int keypadTop = innerBottom - kKeypadRows * fh + 1;
        const int freeTop = innerTop + 2 * fh;
        const int statusBlock = kStatusFieldCount * kStatusHeight + (kStatusFieldCount - 1) * kStatusGap;
        int y = freeTop + (keypadTop - freeTop - statusBlock) / 2;
        for (auto& r : l.statusFields) {
            r = rectAt(fx, y, kKeypadColumns * kFieldWidth, kStatusHeight);
            y += kStatusHeight + kStatusGap;
        }
    }
    return l;
}

PixelRect ScreenLayout::fieldRect(int n) const {
    const int fh = fieldHeight(adapter);
    if (isKeyBarField(n)) {
        int col = (n - kFirstKeyBarField) / 2;
        int row = (n - kFirstKeyBarField) % 2;
        return rectAt(keyBar.x1 + col * kFieldWidth, keyBar.y1 + row * fh, kFieldWidth, fh);
    }
    if (!isPanelField(n) || !hasPanel()) return {};
    const int fx = panel.x1 + kFrameInset;
    const int innerTop = panel.y1 + kFrameInset;
    if (n < 4) return rectAt(fx + (n % 2) * kWideFieldWidth, innerTop + (n / 2) * fh, kWideFieldWidth, fh);
    const int keypadTop = panel.y2 - kFrameInset - kKeypadRows * fh + 1;
    int k = n - 4;
    return rectAt(fx + (k % kKeypadColumns) * kFieldWidth, keypadTop + (k / kKeypadColumns) * fh, kFieldWidth, fh);
}

int ScreenLayout::fieldAt(int x, int y) const {
    if (contains(keyBar, x, y)) {
        const int fh = fieldHeight(adapter);
        int col = (x - keyBar.x1) / kFieldWidth;
        int row = (y - keyBar.y1) / fh;
        return kFirstKeyBarField + col * 2 + row;
    }
    if (!hasPanel() || !contains(panel, x, y)) return kNoField;
    for (int n = 0; n < kPanelFieldCount; ++n)
        if (contains(fieldRect(n), x, y)) return n;
    return kNoField;
}

}  // namespace zz
