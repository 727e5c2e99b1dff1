// Whatever the parser draws piece by piece must be exactly what a full redraw
// of the same page memory draws over an empty page window: a page restored
// from the archive, a window closing over it, a colour change all redraw the
// whole page, and the user must not see it change.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "screen_fixture.h"
#include "test_random.h"

namespace zz::testing {
namespace {

constexpr VideoAdapter kAdapters[] = {VideoAdapter::EGA, VideoAdapter::VGA, VideoAdapter::Hercules};

const char* adapterName(VideoAdapter a) {
    return a == VideoAdapter::EGA ? "EGA" : a == VideoAdapter::VGA ? "VGA" : "Hercules";
}

// Blanks the pixels of cells that carry a flash mode in a snapshot. A full
// redraw shows such a cell in its current flash state, while writing it shows
// the character until the next flash pass: that difference is meant.
void maskFlashingCells(const TestScreen& s, std::vector<uint8_t>& pixels) {
    const PageMemory& p = s.decoder.page();
    const int width = s.fb.width();
    for (int i = 0; i < p.rows * kPageColumns; ++i) {
        const PageCell& c = p.cells[static_cast<size_t>(i)];
        if (c.flashMode() == 0) continue;
        const int row = i / kPageColumns, column = i % kPageColumns;
        const int w = p.cellWidth * 2, h = p.cellHeight * 2;  // room for an enlarged cell
        for (int y = s.cellY(row); y < std::min(s.cellY(row) + h, s.fb.height()); ++y)
            for (int x = s.cellX(column); x < std::min(s.cellX(column) + w, width); ++x)
                pixels[static_cast<size_t>(y * width + x)] = 0xFF;
    }
}

// Empty string when the live picture equals a full redraw, else where not.
std::string compareWithFullRedraw(TestScreen& s) {
    auto live = snapshot(s.fb);
    s.renderer.clearPageWindow();
    s.renderer.redrawPage();
    auto full = snapshot(s.fb);
    maskFlashingCells(s, live);
    maskFlashingCells(s, full);
    for (size_t i = 0; i < live.size(); ++i) {
        if (live[i] != full[i]) {
            const int x = static_cast<int>(i) % s.fb.width(), y = static_cast<int>(i) / s.fb.width();
            const PageMemory& p = s.decoder.page();
            return "x " + std::to_string(x) + " y " + std::to_string(y) + " (row " +
                   std::to_string((y - p.originY) / p.cellHeight) + ", column " +
                   std::to_string((x - p.originX) / p.cellWidth) + "): live " + std::to_string(live[i]) +
                   ", redrawn " + std::to_string(full[i]);
        }
    }
    return {};
}

// A stream made of the pieces that move enlarged characters around: sizes,
// positions, scrolling areas, protection, row colours and plain text.
std::vector<uint8_t> randomStream(TestRandom& random, int pieces) {
    auto pick = [&](int n) { return static_cast<int>((random.step() >> 16) % static_cast<uint32_t>(n)); };
    std::vector<uint8_t> out = bytes({0x0C});
    for (int i = 0; i < pieces; ++i) {
        switch (pick(16)) {
        case 0: case 1: case 2: case 3: out.push_back(static_cast<uint8_t>(0x21 + pick(0x5E))); break;
        case 4: out.push_back(static_cast<uint8_t>(0xA0 + pick(0x60))); break;
        case 5: case 6: out.push_back(static_cast<uint8_t>(0x8C + pick(4))); break;  // sizes
        case 7: out = out + apa(1 + pick(24), 1 + pick(40)); break;
        case 8: out.push_back(static_cast<uint8_t>(0x80 + pick(8))); break;  // text colours
        case 9: out.push_back(static_cast<uint8_t>(0x90 + pick(8))); break;  // mosaic colours
        case 10: {  // create or delete a scrolling area
            const int top = 1 + pick(23), bottom = top + pick(24 - top + 1);
            out = out + bytes({CSI, '0' + top / 10, '0' + top % 10, ';', '0' + bottom / 10, '0' + bottom % 10,
                               pick(3) ? 'U' : 'V'});
            break;
        }
        case 11: out = out + bytes({CSI, 0x30 + pick(2), 0x60}); break;   // scroll
        case 12: out = out + bytes({CSI, 0x31, 0x50 + pick(2)}); break;   // protect, unprotect
        case 13: out = out + bytes({ESC, 0x23, 0x21, 0x50 + pick(8)}); break;  // row colour
        case 14: out.push_back(static_cast<uint8_t>(0x08 + pick(4))); break;   // cursor moves
        default: out.push_back(static_cast<uint8_t>(pick(8) ? 0x9C + pick(2) : 0x0D)); break;
        }
    }
    return out;
}

TEST(LiveEqualsRedraw, RandomStreams) {
    for (VideoAdapter adapter : kAdapters) {
        TestScreen s(adapter);
        for (uint32_t seed = 1; seed <= 100; ++seed) {
            TestRandom random(seed * 7919u);
            s.show(randomStream(random, 300));
            const std::string difference = compareWithFullRedraw(s);
            EXPECT_EQ(difference, "") << adapterName(adapter) << " seed " << seed;
        }
    }
}

TEST(LiveEqualsRedraw, HistoricPages) {
    const std::string corpus = std::string(ZZ_SOURCE_DIR) + "/../shared/corpus";
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator(corpus, error))
        if (e.path().extension() == ".cpt") files.push_back(e.path().string());
    if (files.empty()) GTEST_SKIP() << "no corpus at " << corpus;
    std::sort(files.begin(), files.end());
    for (VideoAdapter adapter : kAdapters) {
        TestScreen s(adapter);
        for (const std::string& file : files) {
            s.show(readFileBytes(file));
            EXPECT_EQ(compareWithFullRedraw(s), "") << adapterName(adapter) << " " << file;
        }
    }
}

}  // namespace
}  // namespace zz::testing
