// The window stack: screen images kept under windows, the current window and
// the text cursor position around them.
#include <gtest/gtest.h>

#include "input_harness.h"

namespace zz::testing {
namespace {

class WindowStackOnAdapter : public ::testing::TestWithParam<VideoAdapter> {};

TEST_P(WindowStackOnAdapter, NestedWindowsGiveTheScreenBackPixelForPixel) {
    UiHarness h(GetParam());
    const auto before = h.pixels();
    const ScreenGrid g = h.grid;
    const int w = h.fb.width(), ht = h.fb.height();
    // Two values every adapter keeps apart.
    constexpr uint8_t inFirst = 1, inSecond = 0;
    ASSERT_TRUE(h.windows.pushWindow(3, 2, 40, 12));
    h.prim->fillRectWith(0, 0, w - 1, ht - 1, inFirst);
    // The second window reaches the bottom-right corner; its shadow cell lies off the screen.
    ASSERT_TRUE(h.windows.pushWindow(g.columns - 10, g.rows - 5, g.columns - 1, g.rows - 1));
    EXPECT_EQ(h.windows.depth(), 2);
    h.prim->fillRectWith(0, 0, w - 1, ht - 1, inSecond);

    EXPECT_TRUE(h.windows.popWindow(true));
    // Only the area under the second window came back.
    EXPECT_EQ(h.fb.pixel(w - 1, ht - 1), inFirst);
    EXPECT_EQ(h.fb.pixel((g.columns - 10) * 8, (g.rows - 5) * 14), inFirst);
    EXPECT_EQ(h.fb.pixel((g.columns - 10) * 8 - 1, (g.rows - 5) * 14), inSecond);

    EXPECT_TRUE(h.windows.popWindow(true));
    // The first window kept everything under its rectangle plus one cell right and below.
    const PixelRect kept = pixelsOf({3, 2, 41, 13});
    const auto now = h.pixels();
    for (int y = kept.y1; y <= kept.y2; ++y)
        for (int x = kept.x1; x <= kept.x2; ++x)
            ASSERT_EQ(now[static_cast<size_t>(y) * w + x], before[static_cast<size_t>(y) * w + x]) << x << "," << y;
    EXPECT_EQ(h.fb.pixel(kept.x2 + 1, kept.y1), inSecond);
    EXPECT_EQ(h.windows.depth(), 0);
}

INSTANTIATE_TEST_SUITE_P(Adapters, WindowStackOnAdapter,
                         ::testing::Values(VideoAdapter::EGA, VideoAdapter::VGA, VideoAdapter::Hercules));

TEST(WindowStack, CurrentWindowFollowsPushAndPop) {
    UiHarness h;
    EXPECT_EQ(h.windows.currentWindow(), (CellRect{0, 0, 79, 33}));
    ASSERT_TRUE(h.windows.pushWindow(10, 5, 30, 15));
    EXPECT_EQ(h.windows.currentWindow(), (CellRect{10, 5, 30, 15}));
    h.windows.setCurrentWindow(12, 6, 20, 8);
    ASSERT_TRUE(h.windows.pushWindow(1, 1, 2, 2));
    EXPECT_TRUE(h.windows.popWindow(true));
    EXPECT_EQ(h.windows.currentWindow(), (CellRect{12, 6, 20, 8}));
    EXPECT_TRUE(h.windows.popWindow(true));
    EXPECT_EQ(h.windows.currentWindow(), (CellRect{0, 0, 79, 33}));
    // Popping an empty stack is harmless.
    EXPECT_TRUE(h.windows.popWindow(true));
}

TEST(WindowStack, WindowWithoutImageOpensAndAsksForARedraw) {
    UiHarness h;
    const auto before = h.pixels();
    h.windows.failImageSaves(1);
    ASSERT_TRUE(h.windows.pushWindow(5, 5, 20, 10));
    EXPECT_FALSE(h.windows.topHasImage());
    h.prim->fillRectWith(40, 70, 100, 100, 3);
    EXPECT_FALSE(h.windows.popWindow(true));
    EXPECT_NE(h.pixels(), before);  // nothing was put back: the owner redraws
    EXPECT_EQ(h.windows.currentWindow(), h.windows.wholeScreen());
    // The next window saves its image again.
    ASSERT_TRUE(h.windows.pushWindow(5, 5, 20, 10));
    EXPECT_TRUE(h.windows.topHasImage());
    EXPECT_TRUE(h.windows.popWindow(true));
}

TEST(WindowStack, FullStackRefusesAndChangesNothing) {
    UiHarness h;
    h.windows.setDepthLimit(1);
    ASSERT_TRUE(h.windows.pushWindow(1, 1, 5, 5));
    EXPECT_FALSE(h.windows.pushWindow(2, 2, 6, 6));
    EXPECT_EQ(h.windows.depth(), 1);
    EXPECT_EQ(h.windows.currentWindow(), (CellRect{1, 1, 5, 5}));
}

TEST(WindowStack, WindowsOffTheScreenKeepWhatIsOnIt) {
    UiHarness h(VideoAdapter::Hercules);
    struct Case {
        CellRect rect;
        int probeX, probeY;  // a pixel of the window that lies on the screen, or -1
    };
    const Case cases[] = {
        {{85, 20, 120, 40}, 85 * 8, 20 * 14},  // past the right and bottom edges
        {{-5, -3, 2, 1}, 0, 0},                // before the top-left corner
        {{200, 200, 250, 250}, -1, -1},        // wholly off the screen
    };
    for (const Case& c : cases) {
        h.prim->fillRectWith(0, 0, h.fb.width() - 1, h.fb.height() - 1, 1);
        ASSERT_TRUE(h.windows.pushWindow(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom));
        h.prim->fillRectWith(0, 0, h.fb.width() - 1, h.fb.height() - 1, 0);
        const bool restored = h.windows.popWindow(true);
        if (c.probeX < 0) {
            EXPECT_FALSE(restored);
        } else {
            EXPECT_TRUE(restored);
            EXPECT_EQ(h.fb.pixel(c.probeX, c.probeY), 1);
        }
    }
}

TEST(WindowStack, PopRestoresTheTextCursorPosition) {
    UiHarness h;
    h.cursor.setTextCursor(7, 9);
    h.cursor.showTextCursor();
    ASSERT_TRUE(h.windows.pushWindow(20, 5, 40, 15));
    h.cursor.setTextCursor(25, 8);
    EXPECT_TRUE(h.windows.popWindow(true));
    EXPECT_EQ(h.cursor.column(), 7);
    EXPECT_EQ(h.cursor.row(), 9);
    EXPECT_TRUE(h.cursor.visible());
    // The cursor is drawn at its old cell again and nothing of it is left in the window's area.
    EXPECT_EQ(h.fb.pixel(7 * 8, 9 * 14 + 3), h.settings.DLGEDITV & 0x0F);
}

}  // namespace
}  // namespace zz::testing
