#include "screen/page_layout.h"

namespace zz {

namespace {
constexpr int kPanelWidth = 120;
constexpr int kLayoutWidth = 640;
constexpr int kMenuBarBottom = 14;  // the 14-pixel menu bar row and its rule
}  // namespace

PageLayout pageLayoutFor(VideoAdapter adapter, int mouseArea) {
    PageLayout l;
    l.leftOffset = adapter == VideoAdapter::Hercules ? 40 : 0;
    const int left = l.leftOffset;
    if (mouseArea != MouseAreaLeft && mouseArea != MouseAreaRight) mouseArea = MouseAreaNone;

    l.geometry.originY = 40;
    l.geometry.cellWidth = 12;
    if (adapter == VideoAdapter::VGA) {
        l.geometry.cellHeight24 = 14;
        l.geometry.cellHeight20 = 17;
    } else {
        l.geometry.cellHeight24 = 10;
        l.geometry.cellHeight20 = 12;
    }
    switch (mouseArea) {
    case MouseAreaLeft:
        l.geometry.originX = left + 136;
        l.window.left = left + kPanelWidth;
        l.window.right = left + kLayoutWidth - 1;
        break;
    case MouseAreaRight:
        l.geometry.originX = left + 24;
        l.window.left = left;
        l.window.right = left + kLayoutWidth - kPanelWidth - 1;
        break;
    default:
        l.geometry.originX = left + 80;
        l.window.left = left;
        l.window.right = left + kLayoutWidth - 1;
        break;
    }
    l.window.top = kMenuBarBottom + 1;
    // The status line sits above the key bar: two rows of fields at the bottom.
    switch (adapter) {
    case VideoAdapter::VGA: l.window.bottom = 403; break;
    case VideoAdapter::EGA: l.window.bottom = 293; break;
    case VideoAdapter::Hercules: l.window.bottom = 291; break;
    }
    return l;
}

}  // namespace zz
