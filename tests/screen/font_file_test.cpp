#include "screen/font_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host_file_system.h"

namespace zz {
namespace {

const int kHeights[] = {10, 12, 14, 17};
const char kLetters[] = {'0', '1', 'A', 'U'};

std::string runPath(const std::string& name) { return std::string(ZZ_RUN_DIR) + "/" + name; }

FontFile loadChar(char letter, int height) {
    HostFileSystem files;
    FontFile f;
    EXPECT_EQ(f.loadCharacterFont(files, runPath(characterFontName(letter, 12, height)), height),
              FontLoadResult::Loaded)
        << letter << height;
    return f;
}

bool blank(const FontFile& f, int code) {
    for (int r = 0; r < f.height(); ++r)
        if (f.row12(code, r)) return false;
    return true;
}

int topInk(const FontFile& f, int code) {
    for (int r = 0; r < f.height(); ++r)
        if (f.row12(code, r)) return r;
    return f.height();
}

bool pixel(const FontFile& f, int code, int x, int y) { return (f.row12(code, y) >> (11 - x)) & 1; }

// A font image: 128-byte header, zeros up to `offset`, then `dataBytes` bytes of 0x5A.
std::vector<uint8_t> image(size_t offset, size_t dataBytes) {
    std::vector<uint8_t> v(std::max<size_t>(128, offset), 0);
    v.insert(v.end(), dataBytes, 0x5A);
    v[0x71] = static_cast<uint8_t>(offset & 0xFF);
    v[0x72] = static_cast<uint8_t>(offset >> 8);
    return v;
}

std::vector<uint8_t> withOffset(std::vector<uint8_t> v, size_t offset) {
    v[0x71] = static_cast<uint8_t>(offset & 0xFF);
    v[0x72] = static_cast<uint8_t>(offset >> 8);
    return v;
}

TEST(FontFileTest, FileNamesFollowTheLetterWidthHeightPattern) {
    EXPECT_EQ(characterFontName('0', 12, 10), "C01210.FNT");
    EXPECT_EQ(characterFontName('U', 12, 17), "CU1217.FNT");
    EXPECT_EQ(characterFontName('A', 12, 14), "CA1214.FNT");
}

TEST(FontFileTest, EveryGeneratedFontLoadsWithGlyphsUpToDF) {
    HostFileSystem files;
    for (int h : kHeights)
        for (char letter : kLetters) {
            FontFile f = loadChar(letter, h);
            ASSERT_TRUE(f.loaded());
            EXPECT_FALSE(f.isMenuFont());
            EXPECT_EQ(f.height(), h);
            EXPECT_GE(f.lastCode(), 0xDF);
            EXPECT_EQ(f.data().size(), static_cast<size_t>(f.lastCode() - 0x1F) * 2 * h);
            EXPECT_TRUE(blank(f, 0x20)) << letter << h;
        }
    FontFile menu;
    ASSERT_EQ(menu.loadMenuFont(files, runPath("MENUFONT.FNT")), FontLoadResult::Loaded);
    EXPECT_TRUE(menu.isMenuFont());
    EXPECT_EQ(menu.height(), 14);
    EXPECT_EQ(menu.lastCode(), 0xFF);  // code page 437 up to the end, so ß (0xE1) is there
}

TEST(FontFileTest, RefusesBrokenFiles) {
    const int h = 10;
    const size_t need = 192 * 2 * h;  // glyphs 0x20..0xDF
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        FontLoadResult expected;
    } cases[] = {
        {"empty file", {}, FontLoadResult::BadOffset},
        {"header cut short", std::vector<uint8_t>(0x73, 0), FontLoadResult::BadOffset},
        {"offset inside the header", image(127, need), FontLoadResult::BadOffset},
        {"offset zero", image(0, need), FontLoadResult::BadOffset},
        {"offset beyond the end", withOffset(image(128, need), 128 + need + 1), FontLoadResult::BadOffset},
        {"offset exactly at the end", withOffset(image(128, need), 128 + need), FontLoadResult::TooShort},
        {"offset 0xFFFF", withOffset(image(128, need), 0xFFFF), FontLoadResult::BadOffset},
        {"one byte short of 0xDF", image(128, need - 1), FontLoadResult::TooShort},
        {"just enough", image(128, need), FontLoadResult::Loaded},
        {"offset with a high byte", image(0x180, need), FontLoadResult::Loaded},
    };
    for (const Case& c : cases) {
        FontFile f;
        EXPECT_EQ(f.loadCharacterFontImage(c.file, h), c.expected) << c.what;
        EXPECT_EQ(f.loaded(), c.expected == FontLoadResult::Loaded) << c.what;
    }
    // The menu font needs 14 bytes for each of the 192 glyphs.
    FontFile menu;
    EXPECT_EQ(menu.loadMenuFontImage(image(128, 192 * 14 - 1)), FontLoadResult::TooShort);
    EXPECT_EQ(menu.loadMenuFontImage(image(128, 192 * 14)), FontLoadResult::Loaded);
    EXPECT_EQ(menu.lastCode(), 0xDF);
}

TEST(FontFileTest, MissingFileAndRefusalLeaveNoFontBehind) {
    HostFileSystem files;
    FontFile f = loadChar('0', 10);
    ASSERT_TRUE(f.loaded());
    EXPECT_EQ(f.loadCharacterFont(files, runPath("NOSUCH.FNT"), 10), FontLoadResult::OpenFailed);
    EXPECT_FALSE(f.loaded());
    EXPECT_EQ(f.row12('A', 3), 0);
    EXPECT_EQ(f.loadMenuFont(files, ZZ_RUN_DIR), FontLoadResult::OpenFailed);  // a folder is no font

    ASSERT_EQ(f.loadCharacterFont(files, runPath("C01210.FNT"), 10), FontLoadResult::Loaded);
    EXPECT_EQ(f.loadCharacterFontImage(image(128, 5), 10), FontLoadResult::TooShort);
    EXPECT_FALSE(f.loaded());
    EXPECT_EQ(f.leftColumns('A'), nullptr);
}

TEST(FontFileTest, GlyphAccessStaysInsideTheData) {
    // A font with exactly the glyphs 0x20..0xDF: the last glyph is all ones.
    const int h = 12;
    std::vector<uint8_t> file = image(128, 192 * 2 * h);
    for (size_t i = file.size() - 2 * h; i < file.size(); ++i) file[i] = 0xFF;
    FontFile f;
    ASSERT_EQ(f.loadCharacterFontImage(file, h), FontLoadResult::Loaded);
    EXPECT_EQ(f.row12(0xDF, h - 1), 0xFFF);  // columns 9-12 come from the high nibble only
    EXPECT_EQ(f.rightColumns(0xDF)[0], 0xFF);
    for (int code : {-1, 0, 0x1F, 0xE0, 0xFF, 0x100, 100000}) {
        EXPECT_EQ(f.leftColumns(code), nullptr) << code;
        EXPECT_EQ(f.rightColumns(code), nullptr) << code;
        EXPECT_EQ(f.row12(code, 0), 0) << code;
    }
    for (int row : {-1, h, 1000}) EXPECT_EQ(f.row12(0xDF, row), 0) << row;
    EXPECT_EQ(f.menuRows(0x41), nullptr);  // not a menu font

    // A glyph cut off by the end of the file is not offered; codes stop at 0xFF.
    ASSERT_EQ(f.loadCharacterFontImage(image(128, 193 * 2 * h - 1), h), FontLoadResult::Loaded);
    EXPECT_EQ(f.lastCode(), 0xDF);
    ASSERT_EQ(f.loadCharacterFontImage(image(128, 300 * 2 * h), h), FontLoadResult::Loaded);
    EXPECT_EQ(f.lastCode(), 0xFF);
    EXPECT_NE(f.leftColumns(0xFF), nullptr);
}

TEST(FontFileTest, GlyphLayoutIsLeftColumnsThenRightNibble) {
    const int h = 10;
    std::vector<uint8_t> file = image(128, 192 * 2 * h);
    // glyph 0x21, row 3: columns 1 and 8 from the left block, column 12 from the right
    size_t g = 128 + (0x21 - 0x20) * 2 * h;
    file[g + 3] = 0x81;
    file[g + h + 3] = 0x1F;  // low nibble must be ignored
    std::fill(file.begin() + 128, file.begin() + 128 + 2 * h, 0);
    FontFile f;
    ASSERT_EQ(f.loadCharacterFontImage(file, h), FontLoadResult::Loaded);
    EXPECT_EQ(f.row12(0x21, 3), 0x811);
    EXPECT_EQ(f.leftColumns(0x21)[3], 0x81);
    EXPECT_EQ(f.rightColumns(0x21)[3], 0x1F);
    EXPECT_EQ(f.row12(0x20, 3), 0);
}

// Mosaic bytes: 0x01 top left, 0x02 top right, 0x04 middle left, 0x08 middle
// right, 0x10 bottom left, 0x40 bottom right.
TEST(FontFileTest, MosaicBlocksSitInTheirSixths) {
    struct Block {
        int bit, col, band;
    } blocks[] = {{0x01, 0, 0}, {0x02, 1, 0}, {0x04, 0, 1}, {0x08, 1, 1}, {0x10, 0, 2}, {0x40, 1, 2}};
    for (int h : kHeights) {
        FontFile contiguous = loadChar('1', h);
        FontFile separated = loadChar('U', h);
        for (int code : {0x21, 0x22, 0x24, 0x28, 0x30, 0x60, 0x35, 0x6A, 0x7F, 0x5F}) {
            int bits = code == 0x5F ? 0x7F : code;  // 0x5F holds the solid block
            for (const Block& b : blocks) {
                int x = b.col * 6 + 3;
                int y = b.band == 0 ? 1 : b.band == 1 ? h / 2 : h - 3;
                bool want = bits & b.bit;
                EXPECT_EQ(pixel(contiguous, code, x, y), want) << h << " " << code << " " << b.bit;
                EXPECT_EQ(pixel(separated, code, x, y), want) << h << " " << code << " " << b.bit;
            }
        }
        // Contiguous blocks fill the cell; separated ones keep a gutter
        // at both sides of each column and under each band.
        for (int r = 0; r < h; ++r) EXPECT_EQ(contiguous.row12(0x7F, r), 0xFFF) << h << " " << r;
        for (int r = 0; r < h; ++r) {
            uint16_t row = separated.row12(0x7F, r);
            EXPECT_EQ(row & 0x861, 0) << h << " " << r;  // columns 1, 6, 7, 12
        }
        EXPECT_EQ(separated.row12(0x7F, h - 1), 0);
        int lit = 0;
        for (int r = 0; r < h; ++r) lit += separated.row12(0x7F, r) != 0;
        EXPECT_EQ(lit, h - 3) << h;  // one empty row below each of the three bands
    }
}

// Line drawing of the third set (glyph = byte + 0x60), pinned by the top row,
// the thin centre row and the bottom row: thin strokes are columns 6-7 and
// one row, heavy ones columns 5-8, and every arm reaches its cell edge.
TEST(FontFileTest, LineDrawingRunsThroughTheCellCentre) {
    struct Case {
        int byte;
        const char* shape;
        uint16_t top, centre, bottom;
    } cases[] = {
        {0x50, "vertical", 0x060, 0x060, 0x060},      {0x51, "horizontal", 0, 0xFFF, 0},
        {0x52, "down and right", 0, 0x07F, 0x060},    {0x53, "down and left", 0, 0xFE0, 0x060},
        {0x54, "up and right", 0x060, 0x07F, 0},      {0x55, "up and left", 0x060, 0xFE0, 0},
        {0x56, "vertical and right", 0x060, 0x07F, 0x060}, {0x57, "vertical and left", 0x060, 0xFE0, 0x060},
        {0x58, "down and horizontal", 0, 0xFFF, 0x060}, {0x59, "up and horizontal", 0x060, 0xFFF, 0},
        {0x5A, "cross", 0x060, 0xFFF, 0x060},
        {0x23, "heavy vertical", 0x0F0, 0x0F0, 0x0F0}, {0x24, "heavy horizontal", 0, 0xFFF, 0},
        {0x25, "heavy down and right", 0, 0x0FF, 0x0F0}, {0x2D, "heavy cross", 0x0F0, 0xFFF, 0x0F0},
        {0x40, "up light, horizontal heavy", 0x060, 0xFFF, 0},
        {0x42, "vertical light, right heavy", 0x060, 0x07F, 0x060},
        {0x3C, "vertical heavy, horizontal light", 0x0F0, 0xFFF, 0x0F0},
    };
    for (int h : kHeights)
        for (char letter : {'1', 'U'}) {
            FontFile f = loadChar(letter, h);
            for (const Case& c : cases) {
                const int g = c.byte + 0x60;
                EXPECT_EQ(f.row12(g, 0), c.top) << c.shape << " " << h << letter;
                EXPECT_EQ(f.row12(g, (h - 1) / 2), c.centre) << c.shape << " " << h << letter;
                EXPECT_EQ(f.row12(g, h - 1), c.bottom) << c.shape << " " << h << letter;
            }
            // the thin horizontal line is one row and nothing else
            for (int r = 0; r < h; ++r) {
                if (r != (h - 1) / 2) {
                    EXPECT_EQ(f.row12(0x51 + 0x60, r), 0) << h << " " << r;
                }
            }
        }
}

// Filled shapes of both sets, by the corners or edge centres they cover.
// Second set: glyph = byte; third set: glyph = byte + 0x60.
TEST(FontFileTest, SmoothedMosaicsFillTheirSide) {
    struct Case {
        int glyph;
        const char* shape;
        // points: UL UR LL LR (corners), ML MR (edge centres); a corner on a
        // triangle's diagonal belongs to neither side
        std::string filled, empty;
    } cases[] = {
        {0x45, "second set lower left triangle", "LL ML", "UR MR"},
        {0x55, "second set lower right triangle", "LR MR", "UL ML"},
        {0x40, "second set lower left, low and narrow", "LL", "UL LR ML"},
        {0x44, "second set lower left, steep to the bottom centre", "LL ML", "UR LR"},
        {0x4B, "second set lower right, left middle to right middle", "LL LR MR", "UL UR"},
        {0x4C, "second set without the left triangle", "UR LR MR", "ML"},
        {0x5D, "second set without the lower triangle", "UL UR ML MR", ""},
        {0x65 + 0x60, "third set upper right triangle", "UR MR", "LL ML"},
        {0x75 + 0x60, "third set upper left triangle", "UL ML", "LR MR"},
        {0x6C + 0x60, "third set left quarter triangle", "ML", "MR UR LR"},
        {0x7D + 0x60, "third set lower quarter triangle", "", "UL UR ML MR"},
    };
    for (int h : kHeights)
        for (char letter : {'1', 'U'}) {
            FontFile f = loadChar(letter, h);
            auto at = [&](const std::string& name) {
                int x = name[1] == 'L' ? 0 : 11;
                int y = name[0] == 'U' ? 0 : name[0] == 'L' ? h - 1 : h / 2;
                return std::pair<int, int>(x, y);
            };
            for (const Case& c : cases) {
                for (const auto& [points, want] : {std::pair{c.filled, true}, std::pair{c.empty, false}}) {
                    std::istringstream in(points);
                    for (std::string name; in >> name;) {
                        auto [x, y] = at(name);
                        EXPECT_EQ(pixel(f, c.glyph, x, y), want) << c.shape << " " << name << " " << h << letter;
                    }
                }
            }
            // the lower quarter triangle stands on the bottom edge
            EXPECT_TRUE(pixel(f, 0x7D + 0x60, 6, h - 1)) << h;
            EXPECT_EQ(f.row12(0x7D + 0x60, 0), 0) << h;
            // checker board of 3-pixel squares, and the two thin bars
            EXPECT_EQ(f.row12(0x4F, 0), 0xE38) << h;
            EXPECT_EQ(f.row12(0x4F, h - 1), 0x1C7) << h;
            for (int r = 0; r < h; ++r) {
                EXPECT_EQ(f.row12(0x4E, r), 0x600) << h << " " << r;
                EXPECT_EQ(f.row12(0x5E, r), 0x006) << h << " " << r;
            }
        }
}

// Triangle-headed arrows: across the head the ink is wider than across the
// shaft, so the head tells the direction.
TEST(FontFileTest, ArrowsPointTheirWay) {
    struct Case {
        int byte;
        const char* shape;
        bool horizontal;
        bool towardsEnd;  // right or down
    } cases[] = {
        {0x5B, "right", true, true}, {0x5C, "left", true, false}, {0x5D, "up", false, false}, {0x5E, "down", false, true},
    };
    for (int h : kHeights) {
        FontFile f = loadChar('1', h);
        for (const Case& c : cases) {
            const int g = c.byte + 0x60;
            auto across = [&](int at) {  // ink across the arrow's axis at one column or row
                int n = 0;
                if (c.horizontal)
                    for (int y = 0; y < h; ++y) n += pixel(f, g, at, y);
                else
                    for (int x = 0; x < 12; ++x) n += pixel(f, g, x, at);
                return n;
            };
            const int length = c.horizontal ? 12 : h;
            const int nearEnd = across(length - 1 - length / 4), nearStart = across(length / 4);
            if (c.towardsEnd) {
                EXPECT_GT(nearEnd, nearStart) << c.shape << " " << h;
            } else {
                EXPECT_GT(nearStart, nearEnd) << c.shape << " " << h;
            }
            EXPECT_GE(std::min(nearEnd, nearStart), 1) << c.shape << " " << h;  // the shaft joins the head
        }
    }
}

TEST(FontFileTest, TextFontHoldsBothSets) {
    for (int h : kHeights) {
        FontFile f = loadChar('0', h);
        for (int code : std::initializer_list<int>{'A', 'z', '0', '@', 0x83 /* pound */, 0xDB /* sharp s */, 0xA2 /* acute */})
            EXPECT_FALSE(blank(f, code)) << h << " " << code;
        EXPECT_TRUE(blank(f, 0x80)) << h;  // the supplementary set's space
        // 'A' fits in the cell with the bottom row free for the underline
        EXPECT_EQ(f.row12('A', h - 1), 0) << h;
    }
}

TEST(FontFileTest, ComposedLettersCarryTheirMarkAboveTheBase) {
    struct Case {
        int code;
        char base;
    } cases[] = {
        {0x21, 'a'}, {0x24, 'A'}, {0x26, 'U'},  // umlauts
        {0x27, 'a'}, {0x28, 'a'}, {0x36, 'e'},  // a grave, a acute, e acute
        {0x3D, 'g'},                            // g acute
        {0x71, 'A'}, {0x84, 'E'}, {0xBC, 'Z'},  // A grave, E dot above, Z caron
    };
    for (int h : kHeights) {
        FontFile text = loadChar('0', h);
        FontFile composed = loadChar('A', h);
        for (const Case& c : cases) {
            EXPECT_LT(topInk(composed, c.code), topInk(text, c.base)) << h << " " << std::hex << c.code;
        }
        EXPECT_TRUE(blank(composed, 0x83)) << h;  // the numbering skips it
        for (int mark = 0xBD; mark <= 0xC9; ++mark) EXPECT_FALSE(blank(composed, mark)) << h << " " << mark;
        for (int code = 0xCA; code <= 0xDF; ++code) EXPECT_TRUE(blank(composed, code)) << h << " " << code;
        // The cedilla sits below: c cedilla (0x32) has ink below the c.
        int lastC = 0, lastCedilla = 0;
        for (int r = 0; r < h; ++r) {
            if (text.row12('c', r)) lastC = r;
            if (composed.row12(0x32, r)) lastCedilla = r;
        }
        EXPECT_GT(lastCedilla, lastC) << h;
    }
}

TEST(FontFileTest, MenuFontSpotChecks) {
    HostFileSystem files;
    FontFile f;
    ASSERT_EQ(f.loadMenuFont(files, runPath("MENUFONT.FNT")), FontLoadResult::Loaded);
    ASSERT_NE(f.menuRows(0xDB), nullptr);
    for (int r = 0; r < 14; ++r) EXPECT_EQ(f.menuRows(0xDB)[r], 0xFF) << r;
    for (int r = 0; r < 14; ++r) EXPECT_EQ(f.menuRows(' ')[r], 0) << r;
    auto differs = [&](int a, int b) {
        for (int r = 0; r < 14; ++r)
            if (f.menuRows(a)[r] != f.menuRows(b)[r]) return true;
        return false;
    };
    auto inked = [&](int c) {
        for (int r = 0; r < 14; ++r)
            if (f.menuRows(c)[r]) return true;
        return false;
    };
    for (int c : std::initializer_list<int>{'A', 'g', 0x84 /* a umlaut */, 0xE1 /* sharp s */, 0xC4 /* horizontal line */}) EXPECT_TRUE(inked(c)) << c;
    // Control glyphs: every one is drawn, and the set/selected forms differ from the clear ones.
    for (int c = 0xB1; c <= 0xC1; ++c) EXPECT_TRUE(inked(c)) << std::hex << c;
    EXPECT_TRUE(differs(0xB6, 0xB4));  // radio selected / not
    EXPECT_TRUE(differs(0xBB, 0xB8));  // check box set / clear
    EXPECT_TRUE(differs(0xBD, 0xBE));  // arrows up / down
    EXPECT_TRUE(differs(0xBF, 0xC0));  // arrows right / left
    EXPECT_TRUE(differs(0xB1, 0xC1));  // track / thumb
    // A vertical box-drawing line reaches both cell edges so that lines join.
    EXPECT_NE(f.menuRows(0xC3)[0], 0);
    EXPECT_NE(f.menuRows(0xC3)[13], 0);
    EXPECT_EQ(f.leftColumns('A'), nullptr);  // menu glyphs have no right block
    EXPECT_EQ(f.menuRows(0x1F), nullptr);
    EXPECT_EQ(f.menuRows(0x100), nullptr);
}

}  // namespace
}  // namespace zz
