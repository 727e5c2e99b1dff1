// The slide show and the directory commands in the real executable: pages
// stored from the demo service, shown again in a show driven by keys or by
// time, then the whole directory deleted and another one restored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "golden_image.h"
#include "program_run.h"

namespace zz {
namespace {

using e2e::RunDirectory;
using e2e::RunResult;
using e2e::messageText;

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

bool contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// The demo service's start page, the mosaic page and the character-set page,
// stored in this order (the index sorted by time).
void storeThreeDemoPages(const RunDirectory& dir) {
    dir.write("ZOZIZOZU.INI", "\xF7 ZOZIZOZU \xF7\r\n[Decoder]\r\nDriver=DEMO.DRV\r\nDecoderno=40\r\nIndex=6\r\n"
                              "[Page]\r\nSort=0\r\n");
    RunResult r = dir.run(
        "key Shift+F1\nwaitfor Bedienung 10\nwait 5\nkey F4\n"
        "text *11#\nwaitfor Linien und Symbole 10\nkey F4\n"
        "text *10#\nwaitfor Weitere Sonderzeichen 10\nkey F4\nkey Shift+F2\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(dir.read("STANDARD.BPV/0000.INX").substr(0, 2), std::string("\x03\x00", 2));
}

TEST(SlideShow, KeyModeShowsTheOtherPagesAndGivesTheScreenBack) {
    RunDirectory dir;
    storeThreeDemoPages(dir);
    // The dialog switched to key mode; each key brings the next page, and
    // after the last one the round ends before the start page.
    RunResult r = dir.run(
        "key Alt+F6\nkey Alt+W\nkey Enter\n"
        "waitfor Unterstreichungs-Attribut 5\ndump first.txt\nshot show.png\nkey Space\n"
        "waitfor Weitere Sonderzeichen 5\ndump second.txt\nkey Space\n"
        "wait 5\nshot after.png\nkey PgDn\ndump next.txt\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(dir.read("first.txt"), "Unterstreichungs-Attribut")) << dir.read("first.txt");
    EXPECT_TRUE(contains(dir.read("second.txt"), "Weitere Sonderzeichen")) << dir.read("second.txt");
    // The show ended on the start page: the next page is the mosaic page again.
    EXPECT_TRUE(contains(dir.read("next.txt"), "Unterstreichungs-Attribut")) << dir.read("next.txt");
    EXPECT_TRUE(contains(upper(dir.read("ZOZIZOZU.INI")), "DIAWAITKEY=1"));
    // During the show the screen holds the page alone: no menu bar, panel or
    // key bar. Afterwards they are back.
    const auto blackIn = [](const testing::TestImage& image, int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (image.rgb[static_cast<size_t>(y * image.width + x)] != 0) return false;
        return true;
    };
    const testing::TestImage show = testing::readImage(dir.file("show.png").string());
    const testing::TestImage after = testing::readImage(dir.file("after.png").string());
    ASSERT_EQ(show.width, 640);
    ASSERT_EQ(after.width, 640);
    EXPECT_TRUE(blackIn(show, 0, 0, 639, 13));      // menu bar
    EXPECT_TRUE(blackIn(show, 600, 118, 639, 165));  // the panel's status fields
    EXPECT_TRUE(blackIn(show, 0, 440, 639, 479));   // key bar
    EXPECT_FALSE(blackIn(after, 0, 0, 639, 13));
    EXPECT_FALSE(blackIn(after, 600, 118, 639, 165));
    EXPECT_FALSE(blackIn(after, 0, 440, 639, 479));
    EXPECT_EQ(dir.read("STANDARD.BPV/0000.INX").substr(0, 2), std::string("\x03\x00", 2));
}

TEST(SlideShow, TimedShowEndsOnEscAndDelInKeyModeDeletesThePage) {
    RunDirectory dir;
    storeThreeDemoPages(dir);
    // Timed (the stored default of two seconds): Esc during the first page
    // ends the show there, and paging goes on from that page.
    RunResult r = dir.run(
        "key Alt+F6\nkey Enter\nwaitfor Unterstreichungs-Attribut 5\nkey Esc\nwait 2\nkey PgDn\ndump next.txt\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(dir.read("next.txt"), "Weitere Sonderzeichen")) << dir.read("next.txt");

    // Key mode: Del and OK delete the mosaic page (1002.BLD); the show goes on.
    r = dir.run(
        "key Alt+F6\nkey Alt+W\nkey Enter\nwaitfor Unterstreichungs-Attribut 5\nkey Del\nkey Enter\n"
        "waitfor Weitere Sonderzeichen 5\ndump after.txt\nkey Space\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(dir.read("after.txt"), "Weitere Sonderzeichen"));
    EXPECT_TRUE(contains(r.err, messageText(159))) << r.err;
    EXPECT_EQ(dir.read("STANDARD.BPV/0000.INX").substr(0, 2), std::string("\x02\x00", 2));
    EXPECT_FALSE(std::filesystem::exists(dir.file("STANDARD.BPV/1002.BLD")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("STANDARD.BPV/1003.BLD")));
}

TEST(SlideShow, AnEmptyDirectoryRefusesTheShow) {
    RunDirectory dir;
    RunResult r = dir.run("key Alt+F6\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.err, messageText(151))) << r.err;
}

TEST(DirectoryCommands, DeleteAllPagesThenRestoreADirectory) {
    RunDirectory dir;
    storeThreeDemoPages(dir);
    dir.write("STANDARD.BPV/notiz.txt", "bleibt");
    // Nein keeps everything; Ja deletes the archive's files. A foreign file
    // keeps the directory, so the message tells that not all is gone.
    RunResult r = dir.run("key Alt+V\ntext l\nkey Alt+N\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.file("STANDARD.BPV/1001.BLD")));
    r = dir.run("key Alt+V\ntext l\nkey Alt+J\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.err, messageText(103))) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("STANDARD.BPV/1001.BLD")));
    EXPECT_EQ(dir.read("STANDARD.BPV/notiz.txt"), "bleibt");

    // Without the foreign file the directory goes, and the start directory's
    // STANDARD.BPV comes back empty.
    std::filesystem::remove(dir.file("STANDARD.BPV/notiz.txt"));
    storeThreeDemoPages(dir);
    r = dir.run("key Alt+V\ntext l\nkey Alt+J\nkey F4\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(contains(r.err, messageText(103))) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("STANDARD.BPV/1002.BLD")));
    // The page stored afterwards went into the new, empty directory.
    EXPECT_EQ(dir.read("STANDARD.BPV/0000.INX").substr(0, 2), std::string("\x01\x00", 2));

    // A page file the index does not know becomes visible by the restore.
    dir.write("STANDARD.BPV/HELLO.BLD", "\x0c" "Hallo aus der Datei");
    r = dir.run("key Alt+V\ntext r\nkey Alt+J\nkey PgDn\nkey PgDn\ndump a.txt\nkey PgDn\ndump b.txt\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(dir.read("STANDARD.BPV/0000.INX").substr(0, 2), std::string("\x02\x00", 2));
    EXPECT_FALSE(std::filesystem::exists(dir.file("STANDARD.BPV/HELLO.BLD")));
    EXPECT_TRUE(contains(dir.read("a.txt") + dir.read("b.txt"), "Hallo aus der Datei"));
}

TEST(DirectoryCommands, ChangeAndNewDirectoryMakeTheChosenOneCurrent) {
    RunDirectory dir;
    // F6: a new name below the working directory; the page stored next goes there.
    RunResult r = dir.run("key F6\nkey Alt+V\ntext neu\nkey Enter\nkey F4\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(dir.read("NEU/0000.INX").substr(0, 2), std::string("\x01\x00", 2));
    EXPECT_TRUE(contains(dir.read("ZOZIZOZU.INI"), "\\NEU\\0000.INX")) << dir.read("ZOZIZOZU.INI");

    // "Neu anlegen": the name field first, the list beside the current directory.
    r = dir.run("key Alt+V\ntext n\ntext zweit\nkey Enter\nkey F4\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(dir.read("ZWEIT/0000.INX").substr(0, 2), std::string("\x01\x00", 2));
    EXPECT_EQ(dir.read("NEU/0000.INX").substr(0, 2), std::string("\x01\x00", 2));
}

}  // namespace
}  // namespace zz
