#pragma once
// Where the page sits on the screen of each adapter: the page origin, the cell
// sizes of both row formats and the page window that the row bands fill.
#include "decoder/page_memory.h"
#include "platform/framebuffer.h"

namespace zz {

// Side of the mouse panel (configuration key MOUSEAREA).
enum MouseArea : int { MouseAreaNone = 0, MouseAreaLeft = 1, MouseAreaRight = 2 };

// The page window, corners inclusive: between the mouse panel (if any) and the
// other screen edge, from one pixel below the menu bar to one pixel above the
// status line.
struct PageWindow {
    int left = 0;
    int top = 15;
    int right = 639;
    int bottom = 293;
};

struct PageLayout {
    PageGeometry geometry;
    PageWindow window;
    int leftOffset = 0;  // 0 on EGA/VGA; 40 on Hercules centres the 640-pixel layout
};

// The layout for an adapter and panel side (values outside 0..2 count as 0).
PageLayout pageLayoutFor(VideoAdapter adapter, int mouseArea);

}  // namespace zz
