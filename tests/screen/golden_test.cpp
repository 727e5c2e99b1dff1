// Authored CEPT pages rendered on each adapter and compared pixel for pixel
// with reviewed images. ZZ_UPDATE_GOLDEN=1 rewrites the images instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/png_image.h"
#include "screen_fixture.h"

namespace zz::testing {
namespace {

namespace fs = std::filesystem;

struct GoldenCase {
    const char* name;
    const char* page;
    VideoAdapter adapter;
    int ticks = 0;        // flash clock advanced after the page is shown
    bool reveal = false;  // concealed text shown
    bool plain = false;   // attributes off
    int mouseArea = MouseAreaNone;
};

const GoldenCase kCases[] = {
    {"colours_vga", "colours", VideoAdapter::VGA},
    {"colours_reveal_ega", "colours", VideoAdapter::EGA, 0, true, false, MouseAreaLeft},
    {"colours_plain_vga", "colours", VideoAdapter::VGA, 0, false, true},
    {"colours_hercules", "colours", VideoAdapter::Hercules},
    {"mosaics_ega", "mosaics", VideoAdapter::EGA},
    {"mosaics_hercules", "mosaics", VideoAdapter::Hercules, 0, false, false, MouseAreaRight},
    {"accents_vga", "accents", VideoAdapter::VGA},
    {"drcs_vga", "drcs", VideoAdapter::VGA},
    {"drcs_ega", "drcs", VideoAdapter::EGA},
    {"sizes_ega", "sizes", VideoAdapter::EGA},
    {"flash_vga_t0", "flash", VideoAdapter::VGA, 0},
    {"flash_vga_t7", "flash", VideoAdapter::VGA, 7},
    {"flash_vga_t13", "flash", VideoAdapter::VGA, 13},
    {"flash_vga_t37", "flash", VideoAdapter::VGA, 37},
    {"scroll_ega", "scroll", VideoAdapter::EGA},
    {"service_hercules", "service", VideoAdapter::Hercules},
    {"format20_vga", "format20", VideoAdapter::VGA},
    {"format20_ega", "format20", VideoAdapter::EGA},
};

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, MatchesReviewedImage) {
    const GoldenCase& c = GetParam();
    TestScreen screen(c.adapter, c.mouseArea);
    screen.renderer.settings().reveal = c.reveal;
    screen.renderer.settings().attributes = !c.plain;
    const auto data = readFileBytes(std::string(ZZ_TEST_DIR) + "/pages/" + c.page + ".cpt");
    ASSERT_FALSE(data.empty()) << c.page;
    screen.show(data);
    screen.run(c.ticks);

    const PixelRect r = screen.windowRect();
    const int w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1;
    std::vector<uint32_t> actual(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            actual[static_cast<size_t>(y) * w + x] = screen.fb.slotColour(screen.fb.pixel(r.x1 + x, r.y1 + y));

    const std::string golden = std::string(ZZ_TEST_DIR) + "/golden/" + c.name + ".png";
    const char* update = std::getenv("ZZ_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        ASSERT_TRUE(writePngRegion(golden, screen.fb, r));
        GTEST_SKIP() << "rewrote " << golden;
    }

    std::vector<uint32_t> expected;
    int ew = 0, eh = 0;
    ASSERT_TRUE(readPngRgb(golden, expected, ew, eh)) << "missing " << golden << " (ZZ_UPDATE_GOLDEN=1 writes it)";
    int differing = 0;
    std::vector<uint32_t> diff(actual.size());
    const bool sameSize = ew == w && eh == h;
    for (size_t i = 0; i < actual.size(); ++i) {
        const bool same = sameSize && expected[i] == actual[i];
        differing += !same;
        // Differences in red on a dimmed copy of the actual image.
        diff[i] = same ? ((actual[i] >> 2) & 0x3F3F3F) : 0xFF0000;
    }
    if (differing) {
        const fs::path out = fs::path(ZZ_BINARY_DIR) / "golden-out";
        fs::create_directories(out);
        writePngRegion((out / (std::string(c.name) + ".png")).string(), screen.fb, r);
        writePngRgb((out / (std::string(c.name) + "-diff.png")).string(), diff, w, h);
    }
    EXPECT_TRUE(sameSize) << "golden is " << ew << "x" << eh << ", actual " << w << "x" << h;
    EXPECT_EQ(differing, 0) << c.name << ": actual and diff images in " << ZZ_BINARY_DIR << "/golden-out/";
}

INSTANTIATE_TEST_SUITE_P(Pages, Golden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zz::testing
