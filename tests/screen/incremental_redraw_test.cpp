// What the parser draws piece by piece must end up exactly as a full redraw
// of the page memory would draw it: row bands across the whole page window,
// lower halves of double-height characters, colours after scrolling.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "screen_fixture.h"

namespace zz::testing {
namespace {

// First pixel (x, y) where two snapshots differ, as text for the failure message.
std::string firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i])
            return "x " + std::to_string(static_cast<int>(i) % width) + " y " + std::to_string(static_cast<int>(i) / width) +
                   ": " + std::to_string(a[i]) + " instead of " + std::to_string(b[i]);
    }
    return "sizes differ";
}

// Rows 3..7 of the scrolling area carry text; row 5 alone is red.
std::vector<uint8_t> scrollPage() {
    std::vector<uint8_t> page = bytes({0x0C}) + apa(5, 1) + bytes({ESC, 0x23, 0x21, 0x51});
    for (int r = 3; r <= 7; ++r) page = page + apa(r, 2) + bytes({'A' + r, 'a' + r});
    return page + bytes({CSI, 0x33, 0x3B, 0x37, 0x55});  // area rows 3..7
}

// Row 2 holds a double-height line (written from row 3) and text after it.
std::vector<uint8_t> doubleHeightPage(int size) {
    return bytes({0x0C}) + apa(1, 1) + bytes({'T', 'o', 'p'}) + apa(3, 1) + bytes({size, 'H', 'i', 'g', 'h'}) +
           bytes({0x8C}) + apa(3, 10) + bytes({'l', 'o', 'w'});
}

struct Case {
    const char* name;
    VideoAdapter adapter;
    std::vector<uint8_t> page;
    std::vector<uint8_t> change;  // fed after the page is on the screen
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MatchesFullRedraw : public ::testing::TestWithParam<Case> {};

TEST_P(MatchesFullRedraw, AfterTheChange) {
    const Case& c = GetParam();
    TestScreen s(c.adapter);
    s.show(c.page);
    s.feed(c.change);
    const auto drawn = snapshot(s.fb);
    s.renderer.redrawPage();
    const auto full = snapshot(s.fb);
    EXPECT_TRUE(drawn == full) << firstDifference(drawn, full, s.fb.width());
}

INSTANTIATE_TEST_SUITE_P(
    Screen, MatchesFullRedraw,
    ::testing::Values(
        Case{"scroll_up_next_to_a_coloured_row", VideoAdapter::EGA, scrollPage(), bytes({CSI, 0x30, 0x60})},
        Case{"scroll_down_next_to_a_coloured_row", VideoAdapter::EGA, scrollPage(), bytes({CSI, 0x31, 0x60})},
        Case{"scroll_up_twice", VideoAdapter::VGA, scrollPage(), bytes({CSI, 0x30, 0x60, CSI, 0x30, 0x60})},
        Case{"scroll_down_twice", VideoAdapter::VGA, scrollPage(), bytes({CSI, 0x31, 0x60, CSI, 0x31, 0x60})},
        Case{"full_screen_background_after_text", VideoAdapter::EGA,
             bytes({0x0C}) + apa(3, 1) + bytes({'a', 0x92, 'b'}) + apa(8, 5) + bytes({0x94, 'c'}),
             bytes({ESC, 0x23, 0x20, 0x54})},
        Case{"full_screen_background_over_double_height", VideoAdapter::VGA, doubleHeightPage(0x8D),
             bytes({ESC, 0x23, 0x20, 0x51})},
        Case{"protect_below_double_height", VideoAdapter::EGA, doubleHeightPage(0x8D),
             apa(3, 1) + bytes({CSI, 0x31, 0x50})},
        Case{"protect_below_double_size", VideoAdapter::VGA, doubleHeightPage(0x8F),
             apa(3, 1) + bytes({CSI, 0x31, 0x50})},
        Case{"unprotect_below_double_height", VideoAdapter::EGA,
             doubleHeightPage(0x8D) + apa(3, 1) + bytes({CSI, 0x31, 0x50}), apa(3, 1) + bytes({CSI, 0x31, 0x51})},
        Case{"protect_the_double_height_row_itself", VideoAdapter::EGA, doubleHeightPage(0x8D),
             apa(2, 1) + bytes({CSI, 0x31, 0x50})}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(IncrementalRedraw, ScrolledRowsShowTheirOwnRowColour) {
    for (const int direction : {0x30, 0x31}) {
        TestScreen s(VideoAdapter::EGA);
        s.show(scrollPage());
        s.feed(bytes({CSI, direction, 0x60}));
        const uint8_t red = s.decoder.colours().displayColour(1);
        const uint8_t black = s.decoder.colours().displayColour(0);
        for (int row = 2; row <= 6; ++row) {
            const uint8_t band = row == 4 ? red : black;
            // The margins left and right of the page show the row's own colour.
            EXPECT_EQ(s.fb.pixel(s.layout.window.left, s.cellY(row) + 1), band) << "row " << row << " dir " << direction;
            EXPECT_EQ(s.fb.pixel(s.layout.window.right, s.cellY(row) + 1), band) << "row " << row << " dir " << direction;
        }
    }
}

TEST(IncrementalRedraw, FullScreenBackgroundReachesTheMargins) {
    TestScreen s(VideoAdapter::EGA, MouseAreaLeft);
    s.show(bytes({0x0C}) + apa(3, 1) + bytes({'a', 'b'}) + apa(12, 40) + bytes({'z'}));
    s.feed(bytes({ESC, 0x23, 0x20, 0x54}));
    const uint8_t blue = s.decoder.colours().displayColour(4);
    for (int row : {0, 2, 11, 23}) {
        EXPECT_EQ(s.fb.pixel(s.layout.window.left, s.cellY(row) + 2), blue) << row;
        EXPECT_EQ(s.fb.pixel(s.layout.window.right, s.cellY(row) + 2), blue) << row;
        EXPECT_EQ(s.fb.pixel(s.cellX(20), s.cellY(row) + 2), blue) << row;
    }
}

TEST(IncrementalRedraw, ProtectingTheRowBelowTakesTheLowerHalfBack) {
    TestScreen s(VideoAdapter::EGA);
    s.show(doubleHeightPage(0x8D));
    const int ch = s.decoder.page().cellHeight;
    ASSERT_TRUE(s.decoder.page().cellAt(2, 0).coveredFromAbove());
    ASSERT_GT(count(s.fb, s.cellX(0), s.cellY(2), 12 * 4, ch, 7), 0);
    s.feed(apa(3, 1) + bytes({CSI, 0x31, 0x50}));
    EXPECT_TRUE(s.decoder.page().rowAttribute(2).isProtected());
    // Double height may not reach into a protected row: the title shrinks
    // and the protected row shows its own (blank) cells.
    EXPECT_EQ(s.decoder.page().cellAt(1, 0).drawnSize(), SizeNormal);
    EXPECT_FALSE(s.decoder.page().cellAt(2, 0).covered());
    EXPECT_EQ(count(s.fb, s.cellX(0), s.cellY(2), 12 * 4, ch, 7), 0);
    // Text of the protected row itself is still drawn.
    EXPECT_GT(count(s.fb, s.cellX(9), s.cellY(2), 36, ch, 7), 0);
}

}  // namespace
}  // namespace zz::testing

namespace zz::testing {
namespace {

TEST(IncrementalRedraw, ScrollingDownKeepsTheRowBelowTheAreaUntouched) {
    TestScreen s(VideoAdapter::EGA);
    // Area rows 3..7; a double-height line on row 6 covers row 7; row 8 lies
    // below the area.
    s.show(bytes({0x0C}) + apa(8, 1) + bytes({'b', 'e', 'l', 'o', 'w'}) + bytes({CSI, 0x33, 0x3B, 0x37, 0x55}) +
           apa(7, 1) + bytes({0x8D, 'D', 'H'}));
    ASSERT_EQ(s.decoder.page().cellAt(5, 0).drawnSize(), SizeDoubleHeight);
    const int ch = s.decoder.page().cellHeight;
    std::vector<uint8_t> before;
    for (int y = s.cellY(7); y < s.cellY(8); ++y) before.insert(before.end(), s.fb.row(y), s.fb.row(y) + s.fb.width());
    s.feed(bytes({CSI, 0x31, 0x60}));
    std::vector<uint8_t> after;
    for (int y = s.cellY(7); y < s.cellY(7) + ch; ++y) after.insert(after.end(), s.fb.row(y), s.fb.row(y) + s.fb.width());
    EXPECT_TRUE(before == after);
    // On the area's last row the character cannot reach below.
    EXPECT_EQ(s.decoder.page().cellAt(6, 0).drawnSize() & SizeDoubleHeight, 0);
}

}  // namespace
}  // namespace zz::testing
