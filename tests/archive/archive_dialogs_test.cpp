// The archive's dialogs on a headless screen: "Verzeichnis wechseln" over a
// real directory tree, and "Dia-Show" with its options.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../ui/dialog_harness.h"
#include "archive/change_directory_dialog.h"
#include "archive/page_directory.h"
#include "archive/slide_show.h"
#include "common/file_helpers.h"
#include "platform/dos_files.h"
#include "platform/host_file_system.h"
#include "platform/memory_file_system.h"
#include "recording_messages.h"
#include "temp_directory.h"
#include "test_screen.h"

namespace zz {
namespace {

namespace fs = std::filesystem;
using testing::DialogHarness;

class ChangeDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root.file("archiv/innen"));
        fs::create_directories(root.file("alt"));
        ASSERT_TRUE(dos.setDrive('D', root.path().string()));
        ASSERT_EQ(dos.changeDrive('D'), DosOk);
    }

    // Runs the dialog with the list on D:\; opening makes the page directory current.
    bool run(bool nameFirst = false, const std::string& browse = "D:\\") {
        DirectoryDialogParts parts{h.engine, dos, messages, "STANDARD.BPV", [this](const std::string& path) {
                                       opened.push_back(path);
                                       auto host = dos.hostPath(path, true);
                                       return host && pages.open(*host, true) != OpenResult::Failed;
                                   }};
        return changeDirectoryDialog(parts, browse, nameFirst);
    }

    testing::TempDirectory root;
    DosFileSystem dos;
    DialogHarness h;
    testing::RecordingMessages messages;
    HostFileSystem files;
    PageDirectory pages{files, messages};
    std::vector<std::string> opened;
};

TEST_F(ChangeDirectoryTest, BrowsingDownAndUpAndOpeningAnExistingDirectory) {
    // The list: alt, archiv, then the drives. Down to "archiv", Wechseln into
    // it, ".." (Enter with the empty name field) back up, into it once more,
    // then "innen" chosen with OK.
    h.host.keys({KeyDown, KeyAltW, KeyEnter, KeyDown, KeyAltW, KeyDown, KeyEnter});
    EXPECT_TRUE(run());
    EXPECT_EQ(opened, (std::vector<std::string>{"D:\\ARCHIV\\INNEN"}));
    EXPECT_EQ(pages.path(), (root.path() / "archiv" / "innen").string());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ChangeDirectoryTest, DoubleClicksGoUpOnDotDotAndOpenADirectory) {
    // The dialog sits centred on the 80 x 34 cells; its first list row is row 17.
    h.host.click(26, 17);
    h.host.click(26, 17);  // ".." with the name field empty: up to D:\ .
    h.host.click(26, 17);
    h.host.click(26, 17);  // "alt", its name in the field: opened.
    EXPECT_TRUE(run(false, "D:\\ARCHIV\\"));
    EXPECT_EQ(opened, (std::vector<std::string>{"D:\\ALT"}));
}

TEST_F(ChangeDirectoryTest, ANewNameIsCreatedAndBecomesCurrent) {
    // The name field first, as for a new directory.
    h.host.text("neu");
    h.host.keys({KeyEnter});
    EXPECT_TRUE(run(true));
    EXPECT_EQ(opened, (std::vector<std::string>{"D:\\NEU"}));
    EXPECT_TRUE(fs::is_directory(root.file("NEU")));
    EXPECT_EQ(root.read("NEU/0000.INX"), std::string(128, '\0'));
    EXPECT_EQ(pages.path(), root.file("NEU").string());
}

TEST_F(ChangeDirectoryTest, AnInvalidPathIsRefusedAndTheDialogStays) {
    // A name that is no name, and a drive whose root has gone: message 910,
    // the dialog stays open until Abbruch.
    ASSERT_TRUE(dos.setDrive('F', (root.path() / "gone").string()));
    const std::pair<const char*, const char*> cases[] = {{"D:\\", "..."}, {"F:\\", "neu"}};
    for (const auto& [browse, name] : cases) {
        SCOPED_TRACE(std::string(browse) + name);
        messages.shown.clear();
        h.host.text(name);
        h.host.keys({KeyEnter, KeyEsc});
        EXPECT_FALSE(run(true, browse));
        EXPECT_TRUE(opened.empty());
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].second, kMessageDriveError);
        EXPECT_FALSE(pages.isOpen());
    }
}

TEST_F(ChangeDirectoryTest, Looks) {
    h.fb.clear(1);
    h.host.keys({KeyDown});
    h.host.then([&] {
        h.expectGolden("change_directory");
        h.host.pushKey(KeyEsc);
    });
    EXPECT_FALSE(run());
}

class SlideShowDialogTest : public ::testing::Test {
protected:
    SlideShowDialogTest() {
        h.settings.DIATIME = 7;
        h.settings.DIAPAGES = SlidesAll;
        h.settings.DIANAME = 0;
        h.settings.DIAWAITKEY = 0;
        h.settings.DIAREPEAT = 1;
        pages.open("/home/u/LEER.BPV", true);
    }

    DialogHarness h;
    testing::TestScreen screen{VideoAdapter::VGA, MouseAreaRight};
    testing::RecordingMessages messages;
    MemoryFileSystem files;
    PageDirectory pages{files, messages};
    int redraws = 0;
    SlideShow show{{pages, screen.renderer, *screen.prim, h.settings, h.input, h.clock, messages, &h.mouse, {},
                    [this] { ++redraws; }}};
};

TEST_F(SlideShowDialogTest, OkStoresTheOptionsAndRunsTheShow) {
    // Text pages, names, key mode, no repeat, 12 seconds.
    h.host.keys({KeyAltT, KeyAltN, KeyAltW, KeyAltI, KeyAltS, KeyEnd, KeyBackspace, KeyBackspace, KeyBackspace});
    h.host.text("12");
    h.host.keys({KeyEnter});
    EXPECT_TRUE(slideShowDialog(h.engine, show, h.settings, messages));
    EXPECT_EQ(h.settings.DIAPAGES, SlidesText);
    EXPECT_EQ(h.settings.DIANAME, 1);
    EXPECT_EQ(h.settings.DIAWAITKEY, 1);
    EXPECT_EQ(h.settings.DIAREPEAT, 0);
    EXPECT_EQ(h.settings.DIATIME, 12);
    EXPECT_EQ(redraws, 1);
}

TEST_F(SlideShowDialogTest, AbbruchChangesNothing) {
    h.host.keys({KeyAltG, KeyAltN, KeyEsc});
    EXPECT_FALSE(slideShowDialog(h.engine, show, h.settings, messages));
    EXPECT_EQ(h.settings.DIAPAGES, SlidesAll);
    EXPECT_EQ(h.settings.DIANAME, 0);
    EXPECT_EQ(h.settings.DIATIME, 7);
    EXPECT_EQ(redraws, 0);
}

TEST_F(SlideShowDialogTest, OkKeepsThePageChoiceItOpenedWith) {
    // Stored choice, and one no item has, which falls back to all pages.
    for (auto [stored, kept] : {std::pair{SlidesGraphic, SlidesGraphic}, std::pair{SlidesText, SlidesText},
                                std::pair{SlideShowPages(9), SlidesAll}}) {
        h.settings.DIAPAGES = static_cast<uint8_t>(stored);
        h.host.keys({KeyEnter});
        EXPECT_TRUE(slideShowDialog(h.engine, show, h.settings, messages));
        EXPECT_EQ(h.settings.DIAPAGES, kept) << stored;
    }
}

TEST_F(SlideShowDialogTest, Looks) {
    h.fb.clear(1);
    h.host.then([&] {
        h.expectGolden("slide_show_dialog");
        h.host.pushKey(KeyEsc);
    });
    EXPECT_FALSE(slideShowDialog(h.engine, show, h.settings, messages));
}

}  // namespace
}  // namespace zz
