// Opening and creating page directories, broken indexes, writing the index,
// restoring it from the page files and deleting a directory.
#include <string>
#include <vector>

#include "archive/page_file.h"
#include "archive_fixture.h"

namespace zz::test {
namespace {

using std::string;

string rawIndex(int count, const string& entries) {
    string f(128, '\0');
    f[0] = static_cast<char>(count);
    return f + entries;
}

class PageDirectoryTest : public ArchiveTest {};

TEST(PageIndexPath, FromWhatTheUserNames) {
    const struct {
        const char* path;
        const char* index;
    } cases[] = {
        {"C:\\ZZ\\STANDARD.BPV\\0000.INX", "C:\\ZZ\\STANDARD.BPV\\0000.INX"},
        {"c:\\zz\\alt\\0000.inx", "C:\\ZZ\\ALT\\0000.INX"},
        {"reisen", "C:\\WORK\\REISEN\\0000.INX"},
        {"  reisen  ", "C:\\WORK\\REISEN\\0000.INX"},
        {"reisen\\2026", "C:\\WORK\\REISEN\\2026\\0000.INX"},
        {"D:SEITEN", "D:SEITEN\\0000.INX"},
        {"D:\\SEITEN\\", "D:\\SEITEN\\0000.INX"},
        {"\\ARCHIV", "C:\\ARCHIV\\0000.INX"},
        {"X0000.INX", "C:\\WORK\\X0000.INX\\0000.INX"},
    };
    for (const auto& c : cases) EXPECT_EQ(pageIndexPath(c.path, "C:\\WORK\\"), c.index) << c.path;
    EXPECT_EQ(pageIndexPath("reisen", "C:\\WORK"), "C:\\WORK\\REISEN\\0000.INX");
}

TEST_F(PageDirectoryTest, OpeningANewDirectoryCreatesItAndAnEmptyIndex) {
    EXPECT_EQ(dir.open(kDir + "/", true), OpenResult::Created);
    EXPECT_TRUE(files.isDirectory(kDir));
    EXPECT_EQ(file("0000.INX"), string(128, '\0'));
    EXPECT_EQ(dir.name(), "STANDARD.BPV");
    EXPECT_EQ(dir.index().count(), 0);
    EXPECT_TRUE(messages.shown.empty());
    // Opened again, the index is read, not created.
    EXPECT_EQ(dir.open(kDir, true), OpenResult::Opened);
}

TEST_F(PageDirectoryTest, AnUnusableDirectoryKeepsTheCurrentOne) {
    openFresh();
    files.addFile("/home/u/FILE", "x");
    EXPECT_EQ(dir.open("/home/u/FILE/SUB", true), OpenResult::Failed);
    EXPECT_EQ(shownNumbers(), std::vector<uint16_t>{102});
    EXPECT_EQ(dir.path(), kDir);

    // A directory whose index cannot be created.
    messages.shown.clear();
    files.addDirectory("/ro");
    files.setWritesFail(true);
    EXPECT_EQ(dir.open("/ro", true), OpenResult::Failed);
    EXPECT_EQ(shownNumbers(), std::vector<uint16_t>{100});
    EXPECT_EQ(dir.path(), kDir);
}

TEST_F(PageDirectoryTest, ABrokenIndexBesidePagesIsKeptForTheRestore) {
    const string broken[] = {string(100, '\0'), rawIndex(3, string(23, 'x')), string(128, '\xff')};
    for (const string& bytes : broken) {
        files.addFile(kDir + "/0000.INX", bytes);
        files.addFile(kDir + "/1001.BLD", pageFileHeader('T', "Seite", 24) + string(960, 'a'));
        EXPECT_EQ(dir.open(kDir, true), OpenResult::Broken);
        EXPECT_TRUE(dir.broken());
        EXPECT_EQ(dir.index().count(), 0);
        // Nothing is stored over it and the index file stays as it was.
        EXPECT_FALSE(store("neu"));
        EXPECT_EQ(file("0000.INX"), bytes);
        EXPECT_FALSE(files.exists(kDir + "/1002.BLD"));
        EXPECT_EQ(shownNumbers().back(), 101);
    }
    // Without page files beside it, an unreadable index hides nothing.
    files.removeFile(kDir + "/1001.BLD");
    EXPECT_EQ(dir.open(kDir, true), OpenResult::Created);
    EXPECT_EQ(file("0000.INX"), string(128, '\0'));
    // An index that is no regular file is broken, whatever lies beside it.
    files.removeFile(kDir + "/0000.INX");
    files.addDevice(kDir + "/0000.INX");
    EXPECT_EQ(dir.open(kDir, true), OpenResult::Broken);
}

TEST_F(PageDirectoryTest, FailedIndexWriteIsReported) {
    openFresh();
    ASSERT_TRUE(store("eins"));
    const string before = file("0000.INX");
    files.setWritesFail(true);
    EXPECT_FALSE(dir.writePageIndex());
    EXPECT_EQ(shownNumbers(), std::vector<uint16_t>{101});
    EXPECT_EQ(file("0000.INX"), before);
}

TEST_F(PageDirectoryTest, DeletingAPageRemovesEntryThenFileAndFreesItsNumber) {
    openFresh();
    for (const char* name : {"eins", "zwei", "drei"}) ASSERT_TRUE(store(name));
    // By name: drei (1003), eins (1001), zwei (1002). The current page is eins.
    dir.setCurrentPosition(1);
    ASSERT_TRUE(dir.deletePage(1));
    EXPECT_EQ(file("1001.BLD"), "<missing>");
    PageIndex onDisk;
    ASSERT_EQ(onDisk.decode(file("0000.INX")), IndexReadResult::Ok);
    EXPECT_EQ(onDisk.entries(), dir.index().entries());
    ASSERT_EQ(dir.index().count(), 2);
    // The page before the deleted one becomes current.
    EXPECT_EQ(dir.currentPosition(), 0);
    EXPECT_EQ(dir.index().at(0).name, paddedPageName("drei"));
    // The freed number is the next one handed out.
    ASSERT_TRUE(store("vier"));
    EXPECT_NE(file("1001.BLD"), "<missing>");
    EXPECT_FALSE(dir.deletePage(3));
    EXPECT_FALSE(dir.deletePage(-1));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PageDirectoryTest, DeletingAPageWhoseIndexCannotBeWrittenKeepsIt) {
    openFresh();
    for (const char* name : {"eins", "zwei"}) ASSERT_TRUE(store(name));
    const auto before = dir.index().entries();
    files.setWritesFail(true);
    EXPECT_FALSE(dir.deletePage(0));
    EXPECT_EQ(shownNumbers(), (std::vector<uint16_t>{101, 155}));
    EXPECT_EQ(dir.index().entries(), before);
    EXPECT_NE(file("1001.BLD"), "<missing>");
    files.setWritesFail(false);
    // A page file already gone is no failure: the page is out of the index.
    files.removeFile(kDir + "/1002.BLD");
    EXPECT_TRUE(dir.deletePage(1));
    EXPECT_EQ(dir.index().count(), 1);
}

TEST_F(PageDirectoryTest, PageKindsFromTheFileContents) {
    openFresh();
    ASSERT_TRUE(store("text", StoreText));
    ASSERT_TRUE(store("bild", StoreSnapshot));
    ASSERT_TRUE(store("kurz", StoreSnapshot));
    ASSERT_TRUE(store("roh", StoreSnapshot));
    ASSERT_TRUE(store("leer", StoreSnapshot));
    ASSERT_TRUE(store("weg", StoreSnapshot));
    const auto path = [&](const char* name) { return dir.pageFilePath(dir.findPageByName(name)); };
    files.addFile(path("kurz"), file("1002.BLD").substr(0, 500));
    files.addFile(path("roh"), "\x0c" "raw CEPT");
    files.addFile(path("leer"), "");
    files.removeFile(path("weg"));
    const struct {
        const char* name;
        PageKind kind;
    } cases[] = {{"text", PageKind::Text},       {"bild", PageKind::Graphic},     {"kurz", PageKind::Undersized},
                 {"roh", PageKind::Graphic},     {"leer", PageKind::Undersized}, {"weg", PageKind::Undersized}};
    for (const auto& c : cases) EXPECT_EQ(dir.pageKind(dir.findPageByName(c.name)), c.kind) << c.name;
    std::string data;
    EXPECT_TRUE(dir.readPageFile(dir.findPageByName("roh"), data));
    EXPECT_EQ(data, "\x0c" "raw CEPT");
    EXPECT_FALSE(dir.readPageFile(dir.findPageByName("weg"), data));
    EXPECT_EQ(shownNumbers(), std::vector<uint16_t>{104});
}

TEST_F(PageDirectoryTest, RestoreRebuildsTheIndexFromThePageFiles) {
    files.addFile(kDir + "/0000.INX", "broken");
    files.addFile(kDir + "/1003.BLD", pageFileHeader('S', "Nachrichten", 24) + "state");
    files.addFile(kDir + "/HELLO.BLD", "\x0c" "Hallo Welt");       // raw CEPT
    files.addFile(kDir + "/SPOOF.BLD", "T" + string(40, 'x'));     // a T, but no page header
    files.addFile(kDir + "/notes.txt", "keep me");
    files.addFile(kDir + "/Gr\xc3\xb6\xc3\x9f" "e der Welt von oben.bld", "\x0c");  // UTF-8, long, small letters
    files.addFile(kDir + "/1001.BLD.bak", pageFileHeader('T', "Kopie", 20));
    files.setModificationTime(kDir + "/HELLO.BLD", 86400);
    ASSERT_EQ(dir.open(kDir, true), OpenResult::Broken);

    EXPECT_TRUE(dir.restorePageDirectory(true));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(dir.broken());
    // 1003 keeps its number; the others get the lowest numbers no file holds,
    // in directory order.
    EXPECT_EQ(file("1003.BLD").substr(0, 5), "SNach");
    EXPECT_EQ(file("1001.BLD"), pageFileHeader('T', "Kopie", 20));
    EXPECT_EQ(file("1002.BLD"), "\x0c");
    EXPECT_EQ(file("1004.BLD"), "\x0c" "Hallo Welt");
    EXPECT_EQ(file("1005.BLD").substr(0, 3), "Txx");
    EXPECT_EQ(file("notes.txt"), "keep me");
    EXPECT_FALSE(files.exists(kDir + "/HELLO.BLD"));

    PageIndex written;
    ASSERT_EQ(written.decode(file("0000.INX")), IndexReadResult::Ok);
    ASSERT_EQ(written.count(), 5);
    EXPECT_EQ(written.at(written.findByName("Gr\x94\xe1" "e der Welt vo")).number, 1002);
    EXPECT_EQ(written.entries(), dir.index().entries());
    const int hello = written.findByName("HELLO");
    ASSERT_GE(hello, 0);
    EXPECT_EQ(written.at(hello).number, 1004);
    EXPECT_EQ(written.at(hello).time, indexTimeOfHostTime(86400));
    EXPECT_EQ(written.at(written.findByName("Nachrichten")).number, 1003);
    EXPECT_EQ(written.at(written.findByName("Kopie")).number, 1001);
    EXPECT_EQ(written.at(written.findByName("SPOOF")).number, 1005);
    // Sorted by name.
    EXPECT_EQ(written.at(0).name, paddedPageName("Gr\x94\xe1" "e der Welt vo"));
    EXPECT_EQ(written.at(1).name, paddedPageName("HELLO"));
    EXPECT_EQ(written.at(4).name, paddedPageName("SPOOF"));
}

TEST_F(PageDirectoryTest, RestoreLeavesWhatIsNoPlainFileAlone) {
    openFresh();
    ASSERT_TRUE(store("eins"));
    files.addDevice(kDir + "/PIPE.BLD");
    files.addDirectory(kDir + "/SUB.BLD");
    EXPECT_TRUE(dir.restorePageDirectory(true));
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_EQ(dir.index().count(), 1);
    EXPECT_EQ(dir.index().at(0).number, 1001);
    EXPECT_TRUE(files.exists(kDir + "/PIPE.BLD"));
    EXPECT_TRUE(files.isDirectory(kDir + "/SUB.BLD"));
}

TEST_F(PageDirectoryTest, DeletingRemovesOnlyTheArchiveAndThenTheDirectory) {
    openFresh();
    ASSERT_TRUE(store("eins"));
    ASSERT_TRUE(store("zwei"));
    files.addFile(kDir + "/~1007.TMP", "left by a kill");
    files.addFile(kDir + "/.~0000.INX.123.0", "left by a kill");

    EXPECT_FALSE(dir.deletePageDirectory({"/home/u", kDir + "/"})) << "refused: the working directory";
    EXPECT_TRUE(files.exists(kDir + "/1001.BLD"));

    files.addFile(kDir + "/letter.doc", "not ours");
    EXPECT_FALSE(dir.deletePageDirectory({"/", "/home/u"}));
    EXPECT_FALSE(dir.isOpen());
    std::vector<DirectoryEntry> left;
    ASSERT_EQ(files.listDirectory(kDir, left), 0);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, "letter.doc");

    files.removeFile(kDir + "/letter.doc");
    ASSERT_EQ(dir.open(kDir, true), OpenResult::Created);
    EXPECT_TRUE(dir.deletePageDirectory({"/"}));
    EXPECT_FALSE(files.exists(kDir));
}

}  // namespace
}  // namespace zz::test
