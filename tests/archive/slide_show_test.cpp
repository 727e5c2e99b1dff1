// The slide show on a scripted keyboard and a manual clock: which stored
// pages it shows in which order, how it waits, and what Del and Esc do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/page_directory.h"
#include "archive/page_store.h"
#include "archive/slide_show.h"
#include "archive_fixture.h"
#include "headless_ui.h"
#include "platform/keys.h"
#include "platform/memory_file_system.h"
#include "recording_messages.h"
#include "test_screen.h"

namespace zz {
namespace {

using test::christmas;
using test::kDir;
using test::receive;

class SlideShowTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen.prim->setMenuFont(ui.font.data().data(), ui.font.data().size());
        ui.mouse.showPointer();
        ui.host.whenScriptEnds = [this] { onWait(); };
        fresh("");
    }

    // A new empty page directory and the options of a plain timed show.
    void fresh(const std::string& suffix) {
        ASSERT_EQ(dir.open(kDir + suffix, true), OpenResult::Created);
        seen.clear();
        appeared.clear();
        answers.clear();
        answered = 0;
        escapeAfter = 0;
        quitAfter = 0;
        ui.settings.DIATIME = 1;
        ui.settings.DIAPAGES = SlidesAll;
        ui.settings.DIAWAITKEY = 0;
        ui.settings.DIAREPEAT = 0;
        ui.settings.DIANAME = 0;
        ui.settings.MOUSEAREA = 2;
    }

    // Stores "Seite n" for each kind letter: T a text page, S a graphic one.
    void storePages(const std::string& kinds) {
        for (size_t i = 0; i < kinds.size(); ++i) {
            Decoder source;
            receive(source, "\x0c" "Seite " + std::to_string(i + 1));
            const std::string name = "Seite " + std::to_string(i + 1);
            ASSERT_TRUE(store.storePage(name, kinds[i] == 'T' ? StoreText : StoreSnapshot, source,
                                        christmas(static_cast<int>(i)), nullptr));
        }
        dir.setCurrentPosition(0);
    }

    // The number n of the "Seite n" on the screen, 0 for none.
    int pageOnScreen() const {
        const PageMemory& page = screen.decoder.page();
        for (int row = 0; row < page.rows; ++row) {
            const std::string text = page.rowText(0, row, kPageColumns);
            const size_t at = text.find("Seite ");
            if (at != std::string::npos) return text[at + 6] - '0';
        }
        return 0;
    }

    // Every wait of the show: note a page that came, then answer as the test asks.
    void onWait() {
        if (show.pagesShown() > static_cast<int>(seen.size())) {
            seen.push_back(pageOnScreen());
            appeared.push_back(ui.clock.elapsedTicks());
        }
        if (++waits > 5000) {
            ADD_FAILURE() << "the show never ends";
            ui.host.pushKey(KeyEsc);
            return;
        }
        if (ui.host.keyWaiting()) return;
        if (quitAfter && static_cast<int>(seen.size()) >= quitAfter) {
            ui.host.requestQuit();
        } else if (escapeAfter && static_cast<int>(seen.size()) >= escapeAfter) {
            ui.host.pushKey(KeyEsc);
        } else if (ui.settings.DIAWAITKEY && answers.size() > answered) {
            ui.host.pushKey(answers[answered++]);
        }
    }

    // Pixels of `colour` in a rectangle of the screen.
    int pixelsOf(int x, int y, int w, int h, uint8_t colour) const {
        int n = 0;
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx) n += screen.fb.pixel(xx, yy) == colour;
        return n;
    }

    std::vector<uint16_t> messageNumbers() const {
        std::vector<uint16_t> n;
        for (const auto& m : messages.shown) n.push_back(m.second);
        return n;
    }

    testing::HeadlessUi ui{VideoAdapter::VGA, 1};
    testing::TestScreen screen{VideoAdapter::VGA, MouseAreaRight};
    MemoryFileSystem files;
    testing::RecordingMessages messages;
    PageDirectory dir{files, messages};
    PageStore store{dir, ui.settings};
    std::vector<int> layouts;  // MOUSEAREA at each layout
    int redraws = 0;
    SlideShow show{{dir, screen.renderer, *screen.prim, ui.settings, ui.input, ui.clock, messages, &ui.mouse,
                    [this] { layouts.push_back(ui.settings.MOUSEAREA); }, [this] { ++redraws; }}};

    std::vector<int> seen;            // pages in the order shown
    std::vector<uint64_t> appeared;   // clock ticks when each was first seen waiting
    std::vector<uint16_t> answers;    // keys for key mode, one per page
    size_t answered = 0;
    int escapeAfter = 0;              // Esc once this many pages were shown
    int quitAfter = 0;                // the host asks to quit instead
    int waits = 0;
};

TEST_F(SlideShowTest, WithoutRepeatTheRoundEndsBeforeTheStartPage) {
    // Page 1 current: pages 2 and 3, then the wrap to page 1 ends the show.
    storePages("SSS");
    show.runSlideShow();
    EXPECT_EQ(seen, (std::vector<int>{2, 3}));
    EXPECT_EQ(dir.currentPosition(), 0);
    // Without the panel for the show, with it again afterwards; the screen
    // is drawn anew and the pointer is back.
    EXPECT_EQ(layouts, (std::vector<int>{0, 2}));
    EXPECT_EQ(ui.settings.MOUSEAREA, 2);
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(ui.mouse.pointerVisible());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SlideShowTest, OnePageWithoutRepeatShowsNothingButClearsAndRedraws) {
    storePages("S");
    screen.fb.clear(7);
    show.runSlideShow();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(show.pagesShown(), 0);
    EXPECT_EQ(screen.fb.pixel(5, 5), 0);  // the whole screen went to colour 0
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(layouts, (std::vector<int>{0, 2}));
}

TEST_F(SlideShowTest, RepeatCyclesThroughTheStartPageUntilEsc) {
    storePages("SSS");
    ui.settings.DIAREPEAT = 1;
    escapeAfter = 5;
    show.runSlideShow();
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 1, 2, 3}));
    // Esc ends the page's time at once: the last page was up for less than its second.
    EXPECT_LT(ui.clock.elapsedTicks() - appeared.back(), 18u);
    EXPECT_EQ(dir.currentPosition(), 2);  // the page reached last
}

TEST_F(SlideShowTest, PageChoiceAndUndersizedPages) {
    struct Case {
        const char* kinds;
        int choice;
        int undersized;  // position of a page file cut short, or -1
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"STST", SlidesAll, -1, {2, 3, 4}},
        {"STST", SlidesText, -1, {2, 4}},
        {"STST", SlidesGraphic, -1, {3}},
        {"STST", SlidesText | SlidesGraphic, -1, {2, 3, 4}},
        {"SSSS", SlidesAll, 2, {2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kinds) + " choice " + std::to_string(c.choice));
        fresh(std::to_string(c.choice) + std::to_string(c.undersized));
        storePages(c.kinds);
        if (c.undersized >= 0) {
            // The header promises more than the file holds.
            const std::string path = dir.pageFilePath(c.undersized);
            files.writeFile(path, files.contents(path).value_or("").substr(0, 40));
        }
        ui.settings.DIAPAGES = static_cast<uint8_t>(c.choice);
        const uint64_t start = ui.clock.elapsedTicks();
        show.runSlideShow();
        EXPECT_EQ(seen, c.expected);
        // Pages passed over take no time: about one second per page shown.
        EXPECT_LT(ui.clock.elapsedTicks() - start, (c.expected.size() + 1) * 19);
    }
}

TEST_F(SlideShowTest, ZeroStandTimeStillShowsEachPageForATick) {
    // Each page reaches the screen (a wait presents it) and Esc still ends it.
    storePages("SS");
    ui.settings.DIATIME = 0;
    ui.settings.DIAREPEAT = 1;
    escapeAfter = 4;
    show.runSlideShow();
    EXPECT_EQ(seen, (std::vector<int>{2, 1, 2, 1}));
}

TEST_F(SlideShowTest, ARepeatThatFindsNothingToShowEnds) {
    storePages("SSS");
    ui.settings.DIAREPEAT = 1;
    ui.settings.DIAPAGES = SlidesText;
    show.runSlideShow();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(redraws, 1);
}

TEST_F(SlideShowTest, TimedPagesStayTheirTimeWhateverKeyIsPressed) {
    storePages("SSS");
    ui.settings.DIATIME = 2;
    ui.host.keyAtWait(3, 'x');
    show.runSlideShow();
    ASSERT_EQ(seen, (std::vector<int>{2, 3}));
    EXPECT_GE(appeared[1] - appeared[0], 36u);
    EXPECT_FALSE(ui.host.keyWaiting());
}

TEST_F(SlideShowTest, KeyModeDeletesTheShownPageOnDelAndGoesOn) {
    // Page 3 current: page 1 is deleted, page 2 (now first) still comes.
    storePages("SSS");
    dir.setCurrentPosition(2);
    ui.settings.DIAWAITKEY = 1;
    answers = {KeyDel, ' '};
    show.runSlideShow();
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(messageNumbers(), (std::vector<uint16_t>{MessageDeleteShownPage}));
    ASSERT_EQ(dir.index().count(), 2);
    EXPECT_EQ(dir.index().findByName("Seite 1"), -1);
    EXPECT_FALSE(files.exists(kDir + "/1001.BLD"));
    EXPECT_TRUE(ui.mouse.pointerVisible());

    // With repeat, deleting every page ends the show.
    fresh("2");
    storePages("SS");
    ui.settings.DIAWAITKEY = 1;
    ui.settings.DIAREPEAT = 1;
    answers = {KeyDel, KeyDel};
    show.runSlideShow();
    EXPECT_EQ(seen, (std::vector<int>{2, 1}));
    EXPECT_EQ(dir.index().count(), 0);
}

TEST_F(SlideShowTest, KeyModeEndsOnEscAndOnAQuitRequest) {
    storePages("SSS");
    ui.settings.DIAWAITKEY = 1;
    answers = {KeyEsc};
    show.runSlideShow();
    EXPECT_EQ(seen, (std::vector<int>{2}));

    fresh("2");
    storePages("SSS");
    ui.settings.DIAWAITKEY = 1;
    quitAfter = 1;
    show.runSlideShow();
    EXPECT_EQ(seen.size(), 1u);
    // The main loop still gets the request.
    EXPECT_TRUE(ui.host.quitRequested());
}

TEST_F(SlideShowTest, PageNamesGoBelowThePage) {
    storePages("SS");
    ui.settings.DIANAME = 1;
    ui.settings.BITMAPV = 14;
    ui.settings.BITMAPH = 1;
    int named = 0, beside = 0;
    ui.host.whenScriptEnds = [&] {
        // Row 30, from column 30: "Seite 2" on BITMAPH, cleared up to column 47.
        named = pixelsOf(240, 420, 7 * 8, 14, 1);
        beside = pixelsOf(240 + 7 * 8, 420, 11 * 8, 14, 0);
        ui.host.pushKey(KeyEsc);
    };
    show.runSlideShow();
    EXPECT_GT(named, 7 * 8 * 14 / 2);
    EXPECT_EQ(beside, 11 * 8 * 14);
}

TEST(SlideShowNames, TheNameRowLiesBelowThePageOnEveryAdapter) {
    const std::pair<VideoAdapter, int> cases[] = {
        {VideoAdapter::EGA, 24}, {VideoAdapter::Hercules, 24}, {VideoAdapter::VGA, 30}};
    for (const auto& [adapter, row] : cases) {
        SCOPED_TRACE(row);
        testing::HeadlessUi ui{adapter, 1};
        testing::TestScreen screen{adapter, MouseAreaRight};
        screen.prim->setMenuFont(ui.font.data().data(), ui.font.data().size());
        MemoryFileSystem files;
        testing::RecordingMessages messages;
        PageDirectory dir{files, messages};
        PageStore store{dir, ui.settings};
        ASSERT_EQ(dir.open(kDir, true), OpenResult::Created);
        for (int i = 1; i <= 2; ++i) {
            Decoder source;
            receive(source, "\x0c" "Seite " + std::to_string(i));
            ASSERT_TRUE(store.storePage("Seite " + std::to_string(i), StoreSnapshot, source, christmas(i), nullptr));
        }
        ui.settings.DIANAME = 1;
        ui.settings.BITMAPV = 0;
        ui.settings.BITMAPH = 15;
        int lit = 0, litAbove = 0;
        ui.host.whenScriptEnds = [&] {
            const Framebuffer& fb = screen.fb;
            for (int y = row * 14 - 14; y < std::min(row * 14 + 14, fb.height()); ++y)
                for (int x = 240; x < 240 + 7 * 8; ++x) (y < row * 14 ? litAbove : lit) += fb.pixel(x, y) != 0;
            ui.host.pushKey(KeyEsc);
        };
        SlideShow show{{dir, screen.renderer, *screen.prim, ui.settings, ui.input, ui.clock, messages, nullptr, {}, {}}};
        show.runSlideShow();
        EXPECT_EQ(show.pagesShown(), 1);
        EXPECT_GT(lit, 7 * 8 * 6);  // "Seite 2" on a light ground
        EXPECT_EQ(litAbove, 0);     // the page ends above the name row
    }
}

}  // namespace
}  // namespace zz
