// Arbitrary bytes, online and as page files of every format, never make the
// decoder address anything outside the page (a deterministic short run of
// what the fuzz target does at length).
#include <algorithm>
#include <random>

#include "decoder_fixture.h"

namespace zz::test {
namespace {

using RobustnessTest = DecoderTest;

// Bytes biased towards the codes that start sequences, so that units, CSI,
// ESC and DRCS data are reached often.
std::vector<uint8_t> randomStream(std::mt19937& rng, size_t length) {
    static const uint8_t kInteresting[] = {0x1F, 0x1B, 0x9B, 0x12, 0x19, 0x1D, 0x0A, 0x0B, 0x08, 0x09,
                                           0x0C, 0x18, 0x23, 0x26, 0x2D, 0x2F, 0x20, 0x30, 0x3B, 0x40,
                                           0x41, 0x58, 0x68, 0x7F, 0x8D, 0x8F, 0x3E, 0x1A};
    std::vector<uint8_t> out(length);
    for (auto& b : out) {
        unsigned r = rng();
        b = (r & 3) ? kInteresting[(r >> 2) % sizeof kInteresting] : static_cast<uint8_t>(r >> 8);
    }
    return out;
}

TEST_F(RobustnessTest, RandomStreamsStayInsideThePage) {
    std::mt19937 rng(20260101);
    for (int round = 0; round < 300; ++round) {
        auto bytes = randomStream(rng, 50 + rng() % 3000);
        decoder.powerOn();
        display.reset();
        feed(bytes);
        ASSERT_TRUE(display.allInside(page().rows)) << "round " << round;
        ASSERT_TRUE(page().cells[kSpareCell].isBlank()) << "round " << round;
        ASSERT_LT(cursorRow(), page().rows);
    }
}

TEST_F(RobustnessTest, RandomPageFilesStayInsideThePage) {
    std::mt19937 rng(4711);
    const char formats[] = {'T', 'S', 'D', 'X'};
    for (int round = 0; round < 200; ++round) {
        auto body = randomStream(rng, rng() % 9000);
        // A page store header (blanks after the row count), then the body.
        std::vector<uint8_t> file(32 + body.size(), ' ');
        file[0] = static_cast<uint8_t>(formats[round % 4]);
        file[18] = (round & 4) ? 20 : 24;
        std::copy(body.begin(), body.end(), file.begin() + 32);
        display.reset();
        ASSERT_EQ(decoder.replayStoredPage(file.data(), file.size()), 1);
        ASSERT_TRUE(display.allInside(page().rows)) << "round " << round;
        ASSERT_TRUE(page().cells[kSpareCell].isBlank()) << "round " << round;
    }
}

}  // namespace
}  // namespace zz::test
