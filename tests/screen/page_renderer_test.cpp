#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "screen_fixture.h"

namespace zz::testing {
namespace {

class RendererTest : public ::testing::Test {
protected:
    TestScreen s{VideoAdapter::EGA};
    const PageCell& cell(int row, int column) { return s.decoder.page().cellAt(row, column); }
    // Foreground (white, slot 7) pixels of a cell on the default black page.
    int ink(int row, int column, int widthCells = 1) {
        return count(s.fb, s.cellX(column), s.cellY(row), 12 * widthCells, s.decoder.page().cellHeight, 7);
    }
};

TEST_F(RendererTest, DoubleWidthInTheLastColumnIsDrawnSingle) {
    s.show(bytes({0x0C}) + apa(5, 40) + bytes({0x8E, 'W'}));
    EXPECT_EQ(cell(4, 39).requestedSize(), SizeDoubleWidth);
    EXPECT_EQ(cell(4, 39).drawnSize(), SizeNormal);
    // Nothing spills right of the page.
    EXPECT_EQ(count(s.fb, s.cellX(40), s.cellY(4), 40, 10, 7), 0);
    EXPECT_GT(ink(4, 39), 0);
}

TEST_F(RendererTest, DoubleHeightCoversTheCellBelowUntilOverwritten) {
    // DBH on row 5 writes into row 4, whose lower half covers row 5.
    s.show(bytes({0x0C}) + apa(5, 1) + bytes({0x8D, 'H'}));
    EXPECT_EQ(cell(3, 0).drawnSize(), SizeDoubleHeight);
    EXPECT_TRUE(cell(4, 0).coveredFromAbove());
    const int tall = count(s.fb, s.cellX(0), s.cellY(3), 12, 20, 7);
    EXPECT_GT(count(s.fb, s.cellX(0), s.cellY(4), 12, 10, 7), 0);  // lower half drawn

    s.feed(apa(4, 1) + bytes({0x8C, 'H'}));
    EXPECT_EQ(cell(3, 0).drawnSize(), SizeNormal);
    EXPECT_FALSE(cell(4, 0).covered());
    EXPECT_EQ(count(s.fb, s.cellX(0), s.cellY(4), 12, 10, 7), 0);  // the uncovered cell was repainted
    EXPECT_LT(count(s.fb, s.cellX(0), s.cellY(3), 12, 10, 7), tall);
}

TEST_F(RendererTest, DoubleSizeCoversThreeNeighboursAndGivesThemBack) {
    s.show(bytes({0x0C}) + apa(6, 1) + bytes({0x8F, 'S'}));
    EXPECT_EQ(cell(4, 0).drawnSize(), SizeDoubleSize);
    EXPECT_TRUE(cell(4, 1).coveredFromLeft());
    EXPECT_TRUE(cell(5, 0).coveredFromAbove());
    EXPECT_TRUE(cell(5, 1).coveredFromAbove());
    // Overwriting the left half: the right half keeps its requested size and
    // becomes a double-size space of its own.
    s.feed(apa(5, 1) + bytes({'s'}));
    EXPECT_EQ(cell(4, 0).drawnSize(), SizeNormal);
    EXPECT_FALSE(cell(5, 0).covered());
    EXPECT_FALSE(cell(4, 1).covered());
    EXPECT_EQ(cell(4, 1).drawnSize(), SizeDoubleSize);
    EXPECT_TRUE(cell(5, 2).coveredFromAbove());
}

TEST_F(RendererTest, ShrinkingKeepsTheRightNeighboursOwnLowerHalf) {
    // Two double-height characters side by side; the left one becomes normal.
    s.show(bytes({0x0C}) + apa(5, 1) + bytes({0x8D, 'A', 'B'}));
    ASSERT_TRUE(cell(4, 1).coveredFromAbove());
    s.feed(apa(4, 1) + bytes({0x8C, 'a'}));
    EXPECT_EQ(cell(3, 1).drawnSize(), SizeDoubleHeight);
    EXPECT_TRUE(cell(4, 1).coveredFromAbove());
    EXPECT_FALSE(cell(4, 0).covered());
}

TEST_F(RendererTest, DoubleHeightIsRefusedWhereTheRowBelowDiffers) {
    // Row 6 protected: double height on row 5 may not reach into it.
    s.show(bytes({0x0C}) + apa(6, 1) + bytes({CSI, 0x31, 0x50}) + apa(6, 1) + bytes({ESC, 0x22, 0x40}) + apa(5, 1) +
           bytes({0x8D, 'P'}));
    EXPECT_EQ(cell(4, 1).requestedSize(), SizeDoubleHeight);
    EXPECT_EQ(cell(4, 1).drawnSize(), SizeNormal);
    // The last row has no row below.
    s.feed(bytes({ESC, 0x22, 0x40}) + apa(24, 1) + bytes({0x8D, 'L'}));
    EXPECT_EQ(cell(23, 1).requestedSize(), SizeDoubleHeight);
    EXPECT_EQ(cell(23, 1).drawnSize(), SizeNormal);
}

TEST_F(RendererTest, ConcealedTextShowsOnlyWhenRevealed) {
    s.show(bytes({0x0C}) + apa(3, 1) + bytes({0x98, 'X', 0x9F, 'Y'}));
    EXPECT_EQ(ink(2, 0), 0);
    EXPECT_GT(ink(2, 1), 0);
    s.renderer.settings().reveal = true;
    s.renderer.redrawPage();
    EXPECT_GT(ink(2, 0), 0);
    // Plain display ignores conceal as well as colours.
    s.renderer.settings().reveal = false;
    s.renderer.settings().attributes = false;
    s.renderer.redrawPage();
    EXPECT_GT(ink(2, 0), 0);
}

TEST_F(RendererTest, UnderlinedMosaicUsesTheSeparatedFontWithoutALine) {
    s.show(bytes({0x0C}) + apa(2, 1) + bytes({0x9A, 0x0E, 0x7F, 0x0F, 0x99, 'T', 0x9A, 'U'}));
    const GlyphFontView& sep = s.prim->glyphFont(FontSeparated);
    ASSERT_EQ(sep.height, 10);
    const uint8_t* g = sep.data + (0x7F - 0x20) * 20;
    for (int r = 0; r < 10; ++r) {
        const unsigned bits = (g[r] << 4) | (g[10 + r] >> 4);
        for (int c = 0; c < 12; ++c) {
            EXPECT_EQ(s.fb.pixel(s.cellX(0) + c, s.cellY(1) + r), (bits & (0x800u >> c)) ? 7 : 0) << r << "," << c;
        }
    }
    // An underlined text cell gets its line.
    EXPECT_EQ(count(s.fb, s.cellX(2), s.cellY(1) + 9, 12, 1, 7), 12);
}

TEST_F(RendererTest, SlowFlashHidesAndShowsEvery18Ticks) {
    s.show(bytes({0x0C}) + apa(2, 1) + bytes({0x88, 'F', 0x89, 'S'}));
    ASSERT_EQ(cell(1, 0).flashMode(), 0x40);
    const int shown = ink(1, 0);
    ASSERT_GT(shown, 0);
    struct Step {
        int ticks;
        bool visible;
    };
    const Step steps[] = {{17, true}, {1, true}, {17, true}, {1, false}, {17, false}, {1, true}};
    for (const Step& st : steps) {
        s.run(st.ticks);
        EXPECT_EQ(ink(1, 0), st.visible ? shown : 0);
        EXPECT_GT(ink(1, 1), 0);  // the steady neighbour
    }
    // No flashing while a window is open or with plain display.
    s.renderer.settings().windowOpen = true;
    s.run(36);
    EXPECT_EQ(ink(1, 0), shown);
}

TEST_F(RendererTest, PhaseFlashMovesTheHiddenGroupEachThirdOfASecond) {
    // Phases 1, 2, 3 in three cells (flashing forms 2, 3, 4).
    s.show(bytes({0x0C}) + apa(2, 1) + bytes({CSI, 0x32, 0x41, 'A', CSI, 0x33, 0x41, 'B', CSI, 0x34, 0x41, 'C'}));
    s.run(5);
    const int a = ink(1, 0), b = ink(1, 1), c = ink(1, 2);
    ASSERT_GT(a * b * c, 0);
    // Phase 2 hides group 0x20, phase 3 group 0x40, then phase 1 group 0x60.
    s.run(1);
    EXPECT_EQ(ink(1, 0), 0);
    EXPECT_EQ(ink(1, 1), b);
    s.run(6);
    EXPECT_EQ(ink(1, 0), 0);
    EXPECT_EQ(ink(1, 1), 0);
    EXPECT_EQ(ink(1, 2), c);
    s.run(6);
    EXPECT_EQ(ink(1, 0), a);
    EXPECT_EQ(ink(1, 1), 0);
    EXPECT_EQ(ink(1, 2), 0);
}

TEST_F(RendererTest, OtherBankFlashShowsTheForegroundFromTheOtherBank) {
    struct Case {
        int colourCode;  // foreground code of bank 0
        int steady;      // colour entry shown while the state bit is clear
        int otherBank;   // colour entry shown while it is set
    };
    // Black's other-bank colour is entry 8, which in a cell would mean
    // transparent; flashing must still show it as dark grey.
    const Case cases[] = {{0x80, 0, 8}, {0x81, 1, 9}, {0x87, 7, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colourCode);
        // Flashing form 1: flash mode 0x20 on a blue background.
        s.show(bytes({0x0C}) + apa(2, 1) + bytes({c.colourCode, 0x94, CSI, 0x31, 0x41, 'H'}));
        ASSERT_EQ(cell(1, 0).flashMode(), 0x20);
        const int h = s.decoder.page().cellHeight;
        bool sawSet = false, sawClear = false;
        for (int t = 0; t < 40; ++t) {
            s.run(1);
            const bool set = cell(1, 0).flashState();
            const uint8_t expected = s.decoder.colours().displayColour(set ? c.otherBank : c.steady);
            EXPECT_GT(count(s.fb, s.cellX(0), s.cellY(1), 12, h, expected), 0) << "tick " << t;
            EXPECT_GT(count(s.fb, s.cellX(0), s.cellY(1), 12, h, 4), 0) << "tick " << t;
            (set ? sawSet : sawClear) = true;
        }
        EXPECT_TRUE(sawSet && sawClear);
    }
}

TEST_F(RendererTest, CursorBlinksOnItsCell) {
    s.show(bytes({0x0C}) + apa(3, 5) + bytes({0x11}));
    // The replay leaves the cursor at the start of the last row; put it back.
    s.feed(apa(3, 5));
    const int x = s.cellX(4), y = s.cellY(2);
    EXPECT_FALSE(s.renderer.cursorBlinkDue());
    s.renderer.tick(10);
    EXPECT_TRUE(s.renderer.cursorBlinkDue());
    s.renderer.cursorStep();
    EXPECT_FALSE(s.renderer.cursorBlinkDue());
    // Transparent background: the block takes colour index 2.
    EXPECT_EQ(count(s.fb, x, y, 12, 10, s.decoder.colours().displayColour(2)), 120);
    s.renderer.cursorStep();
    EXPECT_EQ(count(s.fb, x, y, 12, 10, 0), 120);
    // A cursor switched off is removed and not drawn again.
    s.renderer.cursorStep();
    s.feed(bytes({0x14}));
    s.renderer.cursorStep();
    s.renderer.cursorStep();
    EXPECT_EQ(count(s.fb, x, y, 12, 10, 0), 120);
}

TEST_F(RendererTest, CursorOnADarkBackgroundUsesIndex10) {
    s.show(bytes({0x0C}) + apa(3, 1) + bytes({0x94, 'x', 0x11}));
    s.feed(apa(3, 1));
    s.renderer.cursorStep();
    EXPECT_EQ(count(s.fb, s.cellX(0), s.cellY(2), 12, 10, s.decoder.colours().displayColour(10)), 120);
}

TEST(RendererFormat, TwentyRowFormatReloadsFontsAndKeepsToItsRows) {
    TestScreen s(VideoAdapter::VGA);
    EXPECT_EQ(s.renderer.loadedFontHeight(), 14);
    s.show(bytes({US, 0x2D, 0x42, 0x41, 0x0C}));
    EXPECT_EQ(s.decoder.page().cellHeight, 17);
    EXPECT_EQ(s.renderer.loadedFontHeight(), 17);

    const auto before = snapshot(s.fb);
    s.renderer.redrawCell(20 * 40 + 3);
    s.renderer.redrawCell(kSpareCell);
    s.renderer.drawRowBackground(20);
    s.renderer.redrawRange(20, 23, false);
    s.renderer.redrawRange(21 * 40, 0, true);
    EXPECT_EQ(snapshot(s.fb), before);

    s.feed(bytes({US, 0x2D, 0x71}));
    EXPECT_EQ(s.renderer.loadedFontHeight(), 14);
}

TEST(RendererFormat, MissingFontsAreReportedAsMessage1) {
    TestScreen s(VideoAdapter::EGA);
    int fatal = 0;
    s.renderer.setFatalHandler([&](int m) { fatal = m; });
    s.renderer.setFontDirectory(s.files, "/nonexistent-font-directory");
    s.feed(bytes({US, 0x2D, 0x42, 0x41}));  // 12-pixel cells: not loaded yet
    EXPECT_EQ(fatal, 1);
    EXPECT_EQ(s.renderer.loadedFontHeight(), 0);
    s.feed(bytes({0x0C, 'A'}));  // drawing without fonts stays inside the screen
}

TEST(RendererColours, ColoursOffAndHerculesUseTheDefaultColours) {
    TestScreen s(VideoAdapter::EGA);
    s.renderer.settings().colours = false;
    s.renderer.settings().defaultForeground = 14;
    s.renderer.settings().defaultBackground = 1;
    s.show(bytes({0x0C}) + apa(2, 1) + bytes({0x81, 0x92, 'X'}));
    const int x = s.cellX(0), y = s.cellY(1);
    EXPECT_EQ(count(s.fb, x, y, 12, 10, 14) + count(s.fb, x, y, 12, 10, 1), 120);
    EXPECT_GT(count(s.fb, x, y, 12, 10, 14), 0);

    TestScreen h(VideoAdapter::Hercules);
    h.show(bytes({0x0C}) + apa(2, 1) + bytes({0x81, 0x90, 'X', 0x9D, 'Y'}));  // red on black
    EXPECT_GT(count(h.fb, h.cellX(0), h.cellY(1), 12, 10, 1), 0);
    EXPECT_LT(count(h.fb, h.cellX(0), h.cellY(1), 12, 10, 1), 60);
    EXPECT_GT(count(h.fb, h.cellX(1), h.cellY(1), 12, 10, 1), 60);  // inverse
}

TEST(RendererColours, HerculesLightsEveryColourThatIsNotBlack) {
    enum Lit { None, Some, All };
    struct Case {
        const char* name;
        std::vector<uint8_t> cell;  // attributes and character at row 2, column 1
        Lit lit;
        bool attributes = true;
    };
    const Case cases[] = {
        {"black background", bytes({0x90, ' '}), None},
        {"red background", bytes({0x91, ' '}), All},
        {"blue background", bytes({0x94, ' '}), All},
        {"white background", bytes({0x97, ' '}), All},
        {"redefined colour of bank 2", bytes({CSI, 0x32, 0x40, 0x91, ' '}), All},
        {"black text on yellow", bytes({0x80, 0x93, 'H'}), Some},
        {"yellow text on black", bytes({0x83, 0x90, 'H'}), Some},
        {"red row, transparent cell", bytes({ESC, 0x23, 0x21, 0x51, ' '}), All},
        {"red background, attributes off", bytes({0x91, ' '}), None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestScreen h(VideoAdapter::Hercules);
        h.renderer.settings().attributes = c.attributes;
        h.show(bytes({0x0C}) + apa(2, 1) + c.cell);
        const int lit = count(h.fb, h.cellX(0), h.cellY(1), 12, 10, 1);
        switch (c.lit) {
        case None: EXPECT_EQ(lit, 0); break;
        case Some:
            EXPECT_GT(lit, 0);
            EXPECT_LT(lit, 120);
            break;
        case All: EXPECT_EQ(lit, 120); break;
        }
    }
}

TEST(RendererColours, TransparentDoubleHeightTakesBothRowColours) {
    TestScreen s(VideoAdapter::EGA);
    // Rows 4 and 5 red and green; double size written on row 5 lands in row 4.
    s.show(bytes({0x0C}) + apa(4, 1) + bytes({ESC, 0x23, 0x21, 0x51}) + apa(5, 1) + bytes({ESC, 0x23, 0x21, 0x52}) +
           apa(5, 1) + bytes({0x8F, ' '}));
    const uint8_t red = s.decoder.colours().displayColour(1), green = s.decoder.colours().displayColour(2);
    EXPECT_EQ(count(s.fb, s.cellX(0), s.cellY(3), 24, 10, red), 240);
    EXPECT_EQ(count(s.fb, s.cellX(0), s.cellY(4), 24, 10, green), 240);
    // The bands fill the whole page window width.
    EXPECT_EQ(s.fb.pixel(s.layout.window.left, s.cellY(3)), red);
    EXPECT_EQ(s.fb.pixel(s.layout.window.right, s.cellY(4)), green);
}

TEST(RendererDrcs, UndefinedCharacterIsABlankCellInItsBackground) {
    constexpr int SO = 0x0E, SI = 0x0F;
    struct Case {
        const char* name;
        std::vector<uint8_t> colours;  // attributes before the character
        uint8_t expected;              // palette slot the whole cell shows
    };
    const Case cases[] = {
        {"blue background", bytes({0x94}), 4},
        {"transparent on a red row", bytes({ESC, 0x23, 0x21, 0x51}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestScreen s(VideoAdapter::EGA);
        s.show(bytes({0x0C}));
        const int x = s.cellX(4), y = s.cellY(2), h = s.decoder.page().cellHeight;
        const auto stale = [&] { s.fb.fill({x, y, x + 11, y + h - 1}, 13); };
        // G1 is the DRCS set; code 0x21 was never defined.
        s.feed(bytes({ESC, 0x29, 0x20, 0x40}) + apa(3, 5) + c.colours);
        stale();
        s.feed(bytes({SO, 0x21, SI}));
        EXPECT_EQ(count(s.fb, x, y, 12, h, c.expected), 12 * h) << "live";
        stale();
        s.renderer.redrawPage();
        EXPECT_EQ(count(s.fb, x, y, 12, h, c.expected), 12 * h) << "full redraw";
    }
}

TEST(RendererScroll, RowCopiesMoveWholePixelRows) {
    TestScreen s(VideoAdapter::VGA);
    s.show(bytes({0x0C}) + apa(6, 1) + bytes({'1'}) + apa(7, 1) + bytes({'2'}));
    const int ch = s.decoder.page().cellHeight;
    std::vector<uint8_t> row6;
    for (int y = s.cellY(6); y < s.cellY(6) + ch; ++y) row6.insert(row6.end(), s.fb.row(y), s.fb.row(y) + 640);
    s.renderer.copyRowsUp(5, 10);
    std::vector<uint8_t> moved;
    for (int y = s.cellY(5); y < s.cellY(5) + ch; ++y) moved.insert(moved.end(), s.fb.row(y), s.fb.row(y) + 640);
    EXPECT_EQ(moved, row6);
    s.renderer.copyRowsDown(5, 10);
    moved.clear();
    for (int y = s.cellY(6); y < s.cellY(6) + ch; ++y) moved.insert(moved.end(), s.fb.row(y), s.fb.row(y) + 640);
    EXPECT_EQ(moved, row6);
    // Bad arguments never reach outside the page.
    const auto before = snapshot(s.fb);
    s.renderer.copyRowsUp(-3, 30);
    s.renderer.copyRowsDown(10, 5);
    EXPECT_EQ(snapshot(s.fb), before);
}

TEST(RendererScroll, ScrollingStaysInsideThePageWindow) {
    // Row copies work in byte columns; a window edge inside a byte column must
    // not carry the mouse panel or margin beside it along with the page.
    for (VideoAdapter a : {VideoAdapter::EGA, VideoAdapter::VGA, VideoAdapter::Hercules}) {
        for (int area : {MouseAreaLeft, MouseAreaRight, MouseAreaNone}) {
            SCOPED_TRACE(::testing::Message() << "adapter " << static_cast<int>(a) << " mouse area " << area);
            TestScreen s(a, area);
            s.show(bytes({0x0C}) + apa(7, 1) + bytes({'2'}));
            const PixelRect w = s.windowRect();
            const int ch = s.decoder.page().cellHeight;
            s.fb.fill({w.x1, s.cellY(5), w.x2, s.cellY(5) + ch - 1}, 1);
            // The eight columns either side of the window get a pattern with
            // a period of three rows, which no cell height keeps in place.
            for (int y = w.y1; y <= w.y2; ++y)
                for (int d = 1; d <= 8; ++d) {
                    const uint8_t v = (y + d) % 3 == 0 ? 1 : 0;
                    s.fb.setPixel(w.x1 - d, y, v);
                    s.fb.setPixel(w.x2 + d, y, v);
                }
            const auto before = snapshot(s.fb);
            s.renderer.copyRowsUp(3, 12);
            // The page itself moved, edge pixels included.
            EXPECT_EQ(count(s.fb, w.x1, s.cellY(4), w.x2 - w.x1 + 1, ch, 1), (w.x2 - w.x1 + 1) * ch);
            s.renderer.copyRowsDown(3, 12);
            s.renderer.copyRowsDown(8, 20);
            s.renderer.copyRowsUp(8, 20);
            const auto after = snapshot(s.fb);
            int changed = 0;
            for (int y = 0; y < s.fb.height(); ++y)
                for (int x = 0; x < s.fb.width(); ++x) {
                    const size_t i = static_cast<size_t>(y) * s.fb.width() + x;
                    changed += (x < w.x1 || x > w.x2) && after[i] != before[i];
                }
            EXPECT_EQ(changed, 0) << "pixels beside the page window moved";
        }
    }
}

TEST(RendererRobustness, ArbitraryBytesStayInsideTheScreen) {
    std::mt19937 rng(1234);
    for (VideoAdapter a : {VideoAdapter::EGA, VideoAdapter::VGA, VideoAdapter::Hercules}) {
        SCOPED_TRACE(static_cast<int>(a));
        TestScreen s(a);
        // A pattern around the page window that no page may touch.
        const PixelRect w = s.windowRect();
        const auto outside = [&](int x, int y) { return x < w.x1 || x > w.x2 || y < w.y1 || y > w.y2; };
        for (int y = 0; y < s.fb.height(); ++y)
            for (int x = 0; x < s.fb.width(); ++x)
                if (outside(x, y)) s.fb.setPixel(x, y, static_cast<uint8_t>((x + y) % 3 + 1));
        const auto around = snapshot(s.fb);
        s.fb.takeDirty();
        for (int round = 0; round < 60; ++round) {
            std::vector<uint8_t> data(1500);
            for (auto& b : data) b = static_cast<uint8_t>(rng());
            // Bias towards the interesting controls.
            for (size_t i = 0; i + 1 < data.size(); i += 37) data[i] = (rng() & 1) ? US : CSI;
            // Stored page files too: text, screen and decoder formats.
            data[0] = static_cast<uint8_t>("TSDx"[round % 4]);
            s.show(data);
            s.run(20);
            s.renderer.cursorStep();
            s.renderer.settings().attributes = round % 3 != 0;
            s.renderer.redrawPage();
            const PixelRect d = s.fb.takeDirty();
            // What the presenter is told to upload lies inside the page window.
            if (!d.empty()) {
                EXPECT_GE(d.x1, w.x1) << "round " << round;
                EXPECT_GE(d.y1, w.y1) << "round " << round;
                EXPECT_LE(d.x2, w.x2) << "round " << round;
                EXPECT_LE(d.y2, w.y2) << "round " << round;
            }
        }
        const auto after = snapshot(s.fb);
        int changed = 0;
        for (int y = 0; y < s.fb.height(); ++y)
            for (int x = 0; x < s.fb.width(); ++x) {
                const size_t i = static_cast<size_t>(y) * s.fb.width() + x;
                changed += outside(x, y) && after[i] != around[i];
            }
        EXPECT_EQ(changed, 0) << "pixels changed outside the page window";
    }
}

}  // namespace
}  // namespace zz::testing
