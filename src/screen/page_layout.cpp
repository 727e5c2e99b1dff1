#include "screen/page_layout.h"

#include "screen/screen_layout.h"

namespace zz {

PageLayout pageLayoutFor(VideoAdapter adapter, int mouseArea) {
    // The page's place comes from the one screen layout of the adapter.
    const ScreenLayout screen = makeScreenLayout(adapter, panelSideFromSetting(mouseArea));
    PageLayout l;
    l.leftOffset = screen.left;
    l.geometry.originX = screen.pageX0;
    l.geometry.originY = screen.pageY0;
    l.geometry.cellWidth = 12;
    if (adapter == VideoAdapter::VGA) {
        l.geometry.cellHeight24 = 14;
        l.geometry.cellHeight20 = 17;
    } else {
        l.geometry.cellHeight24 = 10;
        l.geometry.cellHeight20 = 12;
    }
    l.window = {screen.pageWindow.x1, screen.pageWindow.y1, screen.pageWindow.x2, screen.pageWindow.y2};
    return l;
}

}  // namespace zz
