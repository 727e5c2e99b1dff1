// Enlarged characters written over or beside other enlarged characters: the
// covered flags in the page memory must say exactly which cells are hidden,
// because a full redraw (and a stored page) knows nothing else.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "screen_fixture.h"

namespace zz::testing {
namespace {

constexpr int NSZ = 0x8C, DBH = 0x8D, DBW = 0x8E, DBS = 0x8F;

// Rows 5 and 6 (1-based) full of text that enlarged characters may hide.
std::vector<uint8_t> textBelow() {
    return bytes({0x0C}) + apa(5, 1) + bytes({'a', 'b', 'c', 'd', 'e'}) + apa(6, 1) + bytes({'f', 'g', 'h', 'i', 'j'});
}

struct Cell {
    int row, column;  // 0-based
};

struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<Cell> coveredAbove;  // must be covered from above
    std::vector<Cell> coveredLeft;   // must be covered from the left
    std::vector<Cell> uncovered;     // must show their own character
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class EnlargementCover : public ::testing::TestWithParam<std::pair<Case, VideoAdapter>> {};

TEST_P(EnlargementCover, FlagsAndFullRedrawMatchTheLivePicture) {
    const Case& c = GetParam().first;
    TestScreen s(GetParam().second);
    s.show(bytes({0x0C}));
    s.feed(c.bytes);
    const PageMemory& p = s.decoder.page();
    for (const Cell& k : c.coveredAbove)
        EXPECT_TRUE(p.cellAt(k.row, k.column).coveredFromAbove()) << k.row << "," << k.column;
    for (const Cell& k : c.coveredLeft)
        EXPECT_TRUE(p.cellAt(k.row, k.column).coveredFromLeft()) << k.row << "," << k.column;
    for (const Cell& k : c.uncovered) EXPECT_FALSE(p.cellAt(k.row, k.column).covered()) << k.row << "," << k.column;

    const auto live = snapshot(s.fb);
    s.renderer.clearPageWindow();
    s.renderer.redrawPage();
    EXPECT_TRUE(live == snapshot(s.fb)) << "a full redraw differs from the live picture";
}

const Case kCases[] = {
    // Double height in column 2 hides 'b'; double size from column 1 then
    // takes column 2 as its right half and must keep 'b' hidden.
    {"double_size_left_of_double_height", textBelow() + apa(5, 2) + bytes({DBH, 'H'}) + apa(5, 1) + bytes({DBS, 'S'}),
     {{4, 0}, {4, 1}}, {{3, 1}}, {{4, 2}}},
    {"double_size_over_double_height", textBelow() + apa(5, 2) + bytes({DBH, 'H'}) + apa(5, 2) + bytes({DBS, 'S'}),
     {{4, 1}, {4, 2}}, {{3, 2}}, {{4, 0}, {4, 3}}},
    {"double_size_left_of_double_size", textBelow() + apa(5, 2) + bytes({DBS, 'R'}) + apa(5, 1) + bytes({DBS, 'S'}),
     {{4, 0}, {4, 1}}, {{3, 1}}, {}},
    // Double width takes the double-height cell as its right half: the
    // character below comes back.
    {"double_width_left_of_double_height", textBelow() + apa(5, 2) + bytes({DBH, 'H'}) + apa(4, 1) + bytes({DBW, 'W'}),
     {}, {{3, 1}}, {{4, 0}, {4, 1}}},
    // Double height from above lands on the right half of a double-width
    // character, which then has to shrink.
    {"double_height_over_double_width_half", textBelow() + apa(5, 1) + bytes({DBW, 'W'}) + apa(5, 2) + bytes({DBH, 'H'}),
     {{4, 1}}, {}, {{4, 0}, {4, 2}}},
    {"double_size_then_normal_over_its_left_half",
     textBelow() + apa(5, 2) + bytes({DBH, 'H'}) + apa(5, 1) + bytes({DBS, 'S'}) + apa(4, 1) + bytes({NSZ, 'n'}),
     {}, {}, {{4, 0}, {3, 1}}},
    // Double height may not reach into a row of other protection, nor stand
    // directly above a scrolling area or on its last row; creating the area
    // or changing protection decides that again for the characters there.
    {"area_created_below_a_double_height_title",
     bytes({0x0C}) + apa(3, 1) + bytes({'a', 'b', 'c'}) + apa(3, 1) + bytes({DBH, 'T', 'i'}) +
         bytes({CSI, '3', ';', '1', '0', 'U'}) + bytes({CSI, 0x30, 0x60}),
     {}, {}, {{2, 0}, {2, 1}}},
    {"area_created_ending_at_double_height",
     bytes({0x0C}) + apa(6, 1) + bytes({'a', 'b', 'c'}) + apa(6, 1) + bytes({DBH, 'L', 'o'}) +
         bytes({CSI, '3', ';', '5', 'U'}) + bytes({CSI, 0x31, 0x60}),
     {}, {}, {{5, 0}, {5, 1}}},
    {"area_deleted_gives_double_height_back",
     bytes({0x0C, CSI, '3', ';', '5', 'U'}) + apa(6, 1) + bytes({'a', 'b', 'c'}) + apa(6, 1) + bytes({DBH, 'L', 'o'}) +
         bytes({CSI, '3', ';', '5', 'V'}),
     {{5, 0}, {5, 1}}, {}, {{5, 2}}},
    {"row_below_double_height_protected",
     textBelow() + apa(5, 1) + bytes({DBH, 'H', 'i'}) + apa(5, 1) + bytes({CSI, 0x31, 0x50}), {}, {}, {{4, 0}, {4, 1}}},
    {"double_size_row_itself_protected",
     textBelow() + apa(5, 1) + bytes({DBS, 'H'}) + apa(4, 1) + bytes({CSI, 0x31, 0x50}), {}, {{3, 1}}, {{4, 0}, {4, 1}}},
    {"row_below_unprotected_gives_double_height_back",
     textBelow() + apa(5, 1) + bytes({DBH, 'H', 'i'}) + apa(5, 1) + bytes({CSI, 0x31, 0x50}) + apa(5, 1) +
         bytes({CSI, 0x31, 0x51}),
     {{4, 0}, {4, 1}}, {}, {{4, 2}}},
};

std::vector<std::pair<Case, VideoAdapter>> allCases() {
    std::vector<std::pair<Case, VideoAdapter>> out;
    for (const Case& c : kCases)
        for (VideoAdapter a : {VideoAdapter::EGA, VideoAdapter::VGA, VideoAdapter::Hercules}) out.emplace_back(c, a);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Screen, EnlargementCover, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<std::pair<Case, VideoAdapter>>& info) {
                             const VideoAdapter a = info.param.second;
                             return std::string(info.param.first.name) +
                                    (a == VideoAdapter::EGA ? "_ega" : a == VideoAdapter::VGA ? "_vga" : "_hercules");
                         });

}  // namespace
}  // namespace zz::testing
