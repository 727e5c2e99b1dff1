// The page dialogs driven by keys on a headless screen, over a page
// directory in memory: loading, marking and deleting, copying into another
// directory and renaming.
#include <string>
#include <vector>

#include "../ui/dialog_harness.h"
#include "archive/page_dialogs.h"
#include "archive/page_file.h"
#include "archive/page_operations.h"
#include "archive_fixture.h"
#include "platform/key_codes.h"

namespace zz::test {
namespace {

using std::string;

const string kHome = "/home/u";

class PageDialogsTest : public ArchiveTest {
protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        openFresh();
    }
    // Pages named `names`, stored a second apart in this order.
    void storePages(const std::vector<string>& names) {
        int second = 0;
        for (const string& n : names) {
            ASSERT_TRUE(store(n, StoreSnapshot, second));
            files.setModificationTime(dir.pagePath(dir.index().at(dir.findPageByName(n)).number), 5000 + second);
            ++second;
        }
        messages.shown.clear();
    }
    std::vector<string> names() const {
        std::vector<string> n;
        for (const PageIndexEntry& e : dir.index().entries()) n.push_back(itemPageName(e.name, false));
        return n;
    }
    string currentName() const { return itemPageName(dir.index().at(dir.currentPosition()).name, false); }

    testing::DialogHarness h;
    std::vector<int> shown;
    int pendingCleared = 0;
    PageDialogs dialogs{PageDialogParts{
        h.engine, dir, messages, settings, [this](int position) { shown.push_back(position); },
        [this] { ++pendingCleared; },
        [this](const string& typed) { return preparePageCopyTarget(files, messages, kHome + "/" + typed, true); }}};
};

const std::vector<string> kFive = {"Eins", "Zwei", "Drei", "Vier", "Fuenf"};

TEST_F(PageDialogsTest, LoadingStartsAtTheCurrentPage) {
    settings.SORT = 0;
    storePages(kFive);
    const struct {
        const char* what;
        std::vector<uint16_t> keys;
        std::vector<int> shown;
    } cases[] = {
        {"OK on the current page", {KeyEnter}, {2}},
        {"the next one", {KeyDown, KeyEnter}, {3}},
        {"Abbruch", {KeyDown, KeyEsc}, {}},
        {"first letter", {'F', KeyEnter}, {4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.setCurrentPosition(2);
        shown.clear();
        pendingCleared = 0;
        for (uint16_t k : c.keys) h.host.key(k);
        dialogs.loadPageDialog();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(dir.currentPosition(), c.shown.empty() ? 2 : c.shown[0]);
        EXPECT_EQ(pendingCleared, c.shown.empty() ? 0 : 1);
        EXPECT_EQ(h.engine.level(), 0);
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PageDialogsTest, MarkingTwiceTakesTheMarkAway) {
    storePages(kFive);
    // Mark the first page, go back to it and mark it again: nothing is marked,
    // so OK deletes nothing and asks nothing.
    h.host.keys({KeyHome, altLetterCode('M'), KeyUp, altLetterCode('M'), KeyEnter});
    dialogs.deletePagesDialog();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(dir.index().count(), 5);
}

TEST_F(PageDialogsTest, DeletingTheMarkedSecondAndThirdPages) {
    settings.SORT = 0;
    storePages(kFive);
    dir.setCurrentPosition(2);  // Drei
    h.host.keys({KeyUp, altLetterCode('M'), altLetterCode('M'), KeyEnter});
    dialogs.deletePagesDialog();
    EXPECT_EQ(shownNumbers(), std::vector<uint16_t>{158});
    EXPECT_EQ(names(), (std::vector<string>{"Eins", "Vier", "Fuenf"}));
    EXPECT_FALSE(files.exists(kDir + "/1002.BLD"));
    EXPECT_FALSE(files.exists(kDir + "/1003.BLD"));
    EXPECT_TRUE(files.exists(kDir + "/1004.BLD"));
    // The current page went: the second page of the list is current now.
    EXPECT_EQ(dir.currentPosition(), 1);
    EXPECT_EQ(currentName(), "Vier");
    PageIndex onDisk;
    ASSERT_EQ(onDisk.decode(file("0000.INX")), IndexReadResult::Ok);
    EXPECT_EQ(onDisk.entries(), dir.index().entries());
}

TEST_F(PageDialogsTest, DeletingNeedsTheQuestionAnswered) {
    storePages(kFive);
    struct NoToEverything : MessageSink {
        int showMessage(int, uint16_t number) override {
            asked.push_back(number);
            return AnswerCancel;
        }
        std::vector<uint16_t> asked;
    } no;
    PageDialogs refusing{PageDialogParts{h.engine, dir, no, settings, {}, {}, {}}};
    h.host.keys({altLetterCode('M'), KeyEnter});
    refusing.deletePagesDialog();
    EXPECT_EQ(no.asked, std::vector<uint16_t>{158});
    EXPECT_EQ(dir.index().count(), 5);
}

TEST_F(PageDialogsTest, APageThatCannotBeDeletedIsReported) {
    settings.SORT = 1;
    storePages(kFive);  // Drei, Eins, Fuenf, Vier, Zwei
    dir.setCurrentPosition(0);
    files.removeFile(kDir + "/1001.BLD");
    files.addDirectory(kDir + "/1001.BLD");  // a directory in its place cannot be removed as a file
    h.host.keys({altLetterCode('M'), altLetterCode('M'), KeyEnter});
    dialogs.deletePagesDialog();
    EXPECT_EQ(shownNumbers(), (std::vector<uint16_t>{158, 157}));
    // Eins is gone from the index all the same: the index never names a
    // file that is not a page.
    EXPECT_EQ(names(), (std::vector<string>{"Fuenf", "Vier", "Zwei"}));
}

TEST_F(PageDialogsTest, CopyingIntoADirectoryThatDoesNotExist) {
    settings.SORT = 0;
    storePages(kFive);
    dir.setCurrentPosition(0);
    // Mark Eins and Drei, then name the target.
    h.host.keys({altLetterCode('M'), KeyDown, altLetterCode('M'), altLetterCode('V')});
    h.host.text("REISEN");
    h.host.key(KeyEnter);
    dialogs.copyPagesDialog();
    EXPECT_TRUE(messages.shown.empty());
    const string target = kHome + "/REISEN";
    ASSERT_TRUE(files.isDirectory(target));
    PageIndex copied;
    ASSERT_EQ(copied.decode(files.contents(target + "/0000.INX").value_or("")), IndexReadResult::Ok);
    ASSERT_EQ(copied.count(), 2);
    for (int i = 0; i < 2; ++i) {
        const PageIndexEntry& original = dir.index().at(i * 2);
        EXPECT_EQ(copied.at(i), (PageIndexEntry{original.name, original.time, static_cast<uint16_t>(1001 + i)}));
        EXPECT_EQ(files.contents(target + "/" + pageFileName(1001 + i)), files.contents(dir.pagePath(original.number)));
        int64_t copyTime = 0, originalTime = 1;
        ASSERT_TRUE(files.modificationTime(target + "/" + pageFileName(1001 + i), copyTime));
        ASSERT_TRUE(files.modificationTime(dir.pagePath(original.number), originalTime));
        EXPECT_EQ(copyTime, originalTime);
    }
    // The current directory is still current and unchanged.
    EXPECT_EQ(dir.path(), kDir);
    EXPECT_EQ(dir.index().count(), 5);
    EXPECT_EQ(dir.currentPosition(), 0);
}

TEST_F(PageDialogsTest, CopyingWithoutATargetAsksForOne) {
    storePages(kFive);
    h.host.keys({altLetterCode('M'), KeyEnter});
    dialogs.copyPagesDialog();
    EXPECT_EQ(shownNumbers(), std::vector<uint16_t>{105});
    // Into the directory itself: refused.
    messages.shown.clear();
    h.host.keys({altLetterCode('M'), altLetterCode('V')});
    h.host.text("STANDARD.BPV");
    h.host.key(KeyEnter);
    dialogs.copyPagesDialog();
    EXPECT_EQ(shownNumbers(), std::vector<uint16_t>{156});
    EXPECT_EQ(dir.index().count(), 5);
}

TEST_F(PageDialogsTest, RenamingMovesThePageWhenSortedByName) {
    settings.SORT = 1;
    storePages({"Alpha", "Beta", "Gamma"});
    dir.setCurrentPosition(0);
    const PageIndexEntry alpha = dir.index().at(0);
    // The field starts with the current page's name.
    h.host.keys({KeyCtrlY});
    h.host.text("Zeta");
    h.host.key(KeyEnter);
    dialogs.renamePageDialog();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(names(), (std::vector<string>{"Beta", "Gamma", "Zeta"}));
    EXPECT_EQ(dir.index().at(2), (PageIndexEntry{paddedPageName("Zeta"), alpha.time, alpha.number}));
    EXPECT_EQ(file("1001.BLD").substr(1, 17), paddedPageName("Zeta"));
}

TEST_F(PageDialogsTest, TheNameFieldFollowsTheList) {
    settings.SORT = 1;
    storePages({"Alpha", "Beta", "Gamma"});
    dir.setCurrentPosition(0);
    // To the list, one down (the field now shows Beta), back to the field,
    // "2" added at its end.
    h.host.keys({KeyTab, KeyDown, KeyShiftTab, KeyEnd, '2', KeyEnter});
    dialogs.renamePageDialog();
    EXPECT_EQ(names(), (std::vector<string>{"Alpha", "Beta2", "Gamma"}));
    // Abbruch renames nothing; an empty name neither.
    h.host.keys({KeyCtrlY, 'X', KeyEsc});
    dialogs.renamePageDialog();
    h.host.keys({KeyCtrlY, KeyEnter});
    dialogs.renamePageDialog();
    EXPECT_EQ(names(), (std::vector<string>{"Alpha", "Beta2", "Gamma"}));
}

TEST_F(PageDialogsTest, DeleteDialogLooksAsItShould) {
    storePages(kFive);
    dir.setCurrentPosition(1);
    h.fb.clear(1);
    h.engine.setHelpHandler([&] { h.expectGolden("page_dialog_delete"); });
    h.host.keys({altLetterCode('M'), KeyF1, KeyEsc});
    dialogs.deletePagesDialog();
    EXPECT_EQ(dir.index().count(), 5);
}

}  // namespace
}  // namespace zz::test
