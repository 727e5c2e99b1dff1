#include "golden_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/png_image.h"

namespace zz::testing {

namespace fs = std::filesystem;

TestImage imageOf(const Framebuffer& fb) {
    return imageOf(fb, {0, 0, fb.width() - 1, fb.height() - 1});
}

TestImage imageOf(const Framebuffer& fb, PixelRect region) {
    TestImage image;
    image.width = region.x2 - region.x1 + 1;
    image.height = region.y2 - region.y1 + 1;
    image.rgb.reserve(static_cast<size_t>(image.width) * image.height);
    for (int y = region.y1; y <= region.y2; ++y)
        for (int x = region.x1; x <= region.x2; ++x) image.rgb.push_back(fb.slotColour(fb.pixel(x, y)));
    // The palette at the time of the picture, not at the time of writing.
    auto copy = std::make_shared<Framebuffer>(fb);
    image.write = [copy, region](const std::string& path) { return writePngRegion(path, *copy, region); };
    return image;
}

static void writeRgbOnDemand(TestImage& image) {
    image.write = [rgb = image.rgb, w = image.width, h = image.height](const std::string& path) {
        return writePngRgb(path, rgb, w, h);
    };
}

TestImage readImage(const std::string& path) {
    TestImage image;
    if (!readPngRgb(path, image.rgb, image.width, image.height)) return {};
    writeRgbOnDemand(image);
    return image;
}

TestImage leftPart(const TestImage& image, int width) {
    TestImage part;
    part.width = std::min(width, image.width);
    part.height = image.height;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < part.width; ++x) part.rgb.push_back(image.rgb[static_cast<size_t>(y) * image.width + x]);
    writeRgbOnDemand(part);
    return part;
}

void expectGoldenIn(const std::string& goldenDir, const std::string& name, const TestImage& actual) {
    ASSERT_GT(actual.width, 0) << name << ": no image to compare";
    const std::string golden = goldenDir + "/" + name + ".png";
    const char* update = std::getenv("ZZ_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        ASSERT_TRUE(actual.write(golden)) << golden;
        GTEST_SKIP() << "rewrote " << golden;
    }
    std::vector<uint32_t> expected;
    int ew = 0, eh = 0;
    ASSERT_TRUE(readPngRgb(golden, expected, ew, eh)) << "missing " << golden << " (ZZ_UPDATE_GOLDEN=1 writes it)";
    const int w = actual.width, h = actual.height;
    std::vector<uint32_t> diff(static_cast<size_t>(w) * h);
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t a = actual.rgb[static_cast<size_t>(y) * w + x];
            const bool same = x < ew && y < eh && expected[static_cast<size_t>(y) * ew + x] == a;
            differing += !same;
            // Differences in red on a dimmed copy of the actual image.
            diff[static_cast<size_t>(y) * w + x] = same ? ((a >> 2) & 0x3F3F3F) : 0xFF0000;
        }
    const bool sameSize = ew == w && eh == h;
    if (differing || !sameSize) {
        const fs::path out = fs::path(ZZ_BINARY_DIR) / "golden-out";
        fs::create_directories(out);
        actual.write((out / (name + ".png")).string());
        writePngRgb((out / (name + "-diff.png")).string(), diff, w, h);
    }
    EXPECT_TRUE(sameSize) << name << ": golden is " << ew << "x" << eh << ", actual " << w << "x" << h;
    EXPECT_EQ(differing, 0) << name << ": actual and diff images in " << ZZ_BINARY_DIR << "/golden-out/";
}

}  // namespace zz::testing
