// Every historic page decodes without a fault, online and as a replayed file;
// a few rows are checked against what the pages show.
#include <cstdio>
#include <algorithm>
#include <filesystem>

#include "decoder_fixture.h"

namespace zz::test {
namespace {

const std::string kCorpus = std::string(ZZ_SOURCE_DIR) + "/../shared/corpus";

std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> data;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) data.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    return data;
}

std::vector<std::string> corpusFiles() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator(kCorpus, error)) {
        if (e.path().extension() == ".cpt") names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

using CorpusTest = DecoderTest;

TEST_F(CorpusTest, EveryPageDecodes) {
    auto names = corpusFiles();
    if (names.empty()) GTEST_SKIP() << "no corpus at " << kCorpus;
    for (const std::string& name : names) {
        auto data = readFile(kCorpus + "/" + name);
        ASSERT_FALSE(data.empty()) << name;
        decoder.powerOn();
        display.reset();
        feed(data);
        EXPECT_TRUE(display.allInside(page().rows)) << name;
        EXPECT_TRUE(page().cells[kSpareCell].isBlank()) << name;
        // Every page ends with its number right-aligned in the bottom row
        // (digits and a sub-page letter; a few files are named differently).
        std::string bottom = text(23);
        size_t start = bottom.find_last_of(' ') + 1;
        ASSERT_LT(start, bottom.size() - 1) << name << ": " << bottom;
        EXPECT_TRUE(bottom.back() >= 'a' && bottom.back() <= 'z') << name << ": " << bottom;
        for (size_t i = start; i + 1 < bottom.size(); ++i) EXPECT_TRUE(bottom[i] >= '0' && bottom[i] <= '9') << name;

        Decoder replayed;
        RecordingDisplay replayDisplay;
        replayed.setDisplay(&replayDisplay);
        EXPECT_EQ(replayed.replayStoredPage(data.data(), data.size()), 1) << name;
        EXPECT_EQ(replayed.page().cells, page().cells) << name;
        EXPECT_TRUE(replayDisplay.allInside(replayed.page().rows)) << name;
    }
}

TEST_F(CorpusTest, KnownRows) {
    auto data = readFile(kCorpus + "/20096100a.cpt");
    if (data.empty()) GTEST_SKIP() << "no corpus at " << kCorpus;
    feed(data);
    EXPECT_EQ(text(0), "Btx-Demo AMIGA                   0,00 DM");
    EXPECT_EQ(text(1), "Impressum                               ");
    EXPECT_EQ(text(9), "Rosenstra\xe1" "e 10                          ");
    EXPECT_EQ(text(10), "4000 D\x81sseldorf 30                      ");
    EXPECT_EQ(text(18), "                        Stand: M\x84rz 1989");
    EXPECT_EQ(text(23), "                               20096100a");
    EXPECT_EQ(cell(1, 0).requestedSize(), SizeDoubleHeight);  // the title is double height

    decoder.powerOn();
    feed(readFile(kCorpus + "/20000320a.cpt"));
    EXPECT_EQ(text(0), "Deutsche Bundespost              0,00 DM");
    EXPECT_EQ(text(4), "           Allgemeines               10 ");
    EXPECT_EQ(text(15), "           Info-System Kabelanschlu\xe1 18 ");
    // This entry page defines DRCS and shows them through G3.
    int drcsCells = 0;
    for (int i = 0; i < kPageCells; ++i) drcsCells += page().cells[static_cast<size_t>(i)].glyphClass() == GlyphDrcs;
    EXPECT_GT(drcsCells, 0);
    EXPECT_TRUE(decoder.drcs().drawable(0x42));
}

}  // namespace
}  // namespace zz::test
