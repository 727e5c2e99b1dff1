#pragma once
// Rendering compared pixel for pixel with reviewed images in a test folder's
// golden/ directory. A mismatch leaves the actual image and a diff image in
// golden-out/ beside the build (the actual one under the golden's own name,
// ready to be reviewed and copied over); ZZ_UPDATE_GOLDEN=1 rewrites the
// reviewed images instead of comparing.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/framebuffer.h"

namespace zz::testing {

// An image under test: colours as 0xRRGGBB, row by row, and how to write it.
struct TestImage {
    std::vector<uint32_t> rgb;
    int width = 0;
    int height = 0;
    // Writes the image as a PNG; framebuffer images keep their palette.
    std::function<bool(const std::string& path)> write;
};

TestImage imageOf(const Framebuffer& fb);
// One rectangle of the screen (the page window, for instance).
TestImage imageOf(const Framebuffer& fb, PixelRect region);
// A PNG file (a screenshot of the real program); empty when unreadable.
TestImage readImage(const std::string& path);
// The left `width` columns of an image.
TestImage leftPart(const TestImage& image, int width);

// Compares with `goldenDir`/<name>.png.
void expectGoldenIn(const std::string& goldenDir, const std::string& name, const TestImage& actual);

#ifdef ZZ_TEST_DIR
// Each test executable knows its own folder and so its reviewed images.
inline void expectGolden(const std::string& name, const TestImage& actual) {
    expectGoldenIn(std::string(ZZ_TEST_DIR) + "/golden", name, actual);
}
#endif

}  // namespace zz::testing
