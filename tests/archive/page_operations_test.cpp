// The page list, copying a page into another directory and renaming a page.
#include <functional>
#include <string>
#include <vector>

#include "archive/page_file.h"
#include "archive/page_operations.h"
#include "archive_fixture.h"

namespace zz::test {
namespace {

using std::string;

const string kTarget = "/home/u/REISEN";
const string kTargetIndex = kTarget + "/0000.INX";

// Index writes fail, everything else works.
class IndexWritesFail : public MemoryFileSystem {
public:
    int replaceFile(const std::string& path, std::string_view bytes, const ReplaceRules& rules) override {
        if (failIndex && path.size() >= 8 && path.compare(path.size() - 8, 8, "0000.INX") == 0) return DosWriteFault;
        return MemoryFileSystem::replaceFile(path, bytes, rules);
    }
    bool failIndex = false;
};

class PageOperationsTest : public ArchiveTest {
protected:
    // Alpha, Beta, Gamma stored a second apart: 1001, 1002, 1003.
    void storeThree() {
        openFresh();
        ASSERT_TRUE(store("Alpha", StoreSnapshot, 10));
        ASSERT_TRUE(store("Beta", StoreText, 11));
        ASSERT_TRUE(store("Gamma", StoreSnapshot, 12));
        files.setModificationTime(kDir + "/1001.BLD", 1000001);
        files.setModificationTime(kDir + "/1002.BLD", 1000002);
        files.setModificationTime(kDir + "/1003.BLD", 1000003);
        messages.shown.clear();
    }
    string targetFile(const string& name) { return files.contents(kTarget + "/" + name).value_or("<missing>"); }
    PageIndex targetIndex() {
        PageIndex index;
        EXPECT_EQ(index.decode(targetFile("0000.INX")), IndexReadResult::Ok);
        return index;
    }
    void makeTarget() { files.addFile(kTargetIndex, string(128, '\0')); }
    std::vector<string> names() {
        std::vector<string> n;
        for (const PageIndexEntry& e : dir.index().entries()) n.push_back(e.name);
        return n;
    }
};

TEST(PageListItem, Table) {
    const struct {
        const char* name;
        bool marks, undersized;
        const char* item;
    } cases[] = {
        {"Alpha", false, false, "Alpha            "},
        {"Alpha", true, false, "  Alpha            "},
        {"Alpha", false, true, "Alpha             ?"},
        {"Alpha", true, true, " ?Alpha            "},
        {"Ein sehr langer Seitenname", false, false, "Ein sehr langer S"},
        {"", true, false, "                   "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const string item = pageListItem(c.name, c.marks, c.undersized);
        EXPECT_EQ(item, c.item);
        EXPECT_FALSE(itemMarked(item));
        const string marked = flipMark(item);
        if (c.marks) {
            EXPECT_TRUE(itemMarked(marked));
            EXPECT_EQ(itemPageName(marked, true), string(c.name).substr(0, 17));
            // Marking twice takes the mark away again.
            EXPECT_EQ(flipMark(marked), item);
        } else {
            EXPECT_EQ(itemPageName(item, false), string(c.name).substr(0, 17));
        }
    }
}

TEST_F(PageOperationsTest, FillingTheListFromTheIndex) {
    storeThree();
    // Beta's text page lost its end; Gamma's file is gone.
    files.addFile(kDir + "/1002.BLD", file("1002.BLD").substr(0, 100));
    files.removeFile(kDir + "/1003.BLD");
    EXPECT_EQ(fillPageList(dir, false),
              (std::vector<string>{"Alpha            ", "Beta              ?", "Gamma             ?"}));
    EXPECT_EQ(fillPageList(dir, true),
              (std::vector<string>{"  Alpha            ", " ?Beta             ", " ?Gamma            "}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PageOperationsTest, CopyingIntoAnotherDirectory) {
    storeThree();
    makeTarget();
    const string before = file("0000.INX");
    ASSERT_TRUE(copyPageTo(dir, kTargetIndex, 2));  // Gamma
    ASSERT_TRUE(copyPageTo(dir, kTargetIndex, 0));  // Alpha
    EXPECT_TRUE(messages.shown.empty());
    const PageIndex index = targetIndex();
    ASSERT_EQ(index.count(), 2);
    // Appended in the order copied, with new numbers; names and times kept.
    EXPECT_EQ(index.at(0), (PageIndexEntry{dir.index().at(2).name, dir.index().at(2).time, 1001}));
    EXPECT_EQ(index.at(1), (PageIndexEntry{dir.index().at(0).name, dir.index().at(0).time, 1002}));
    EXPECT_EQ(targetFile("1001.BLD"), file("1003.BLD"));
    EXPECT_EQ(targetFile("1002.BLD"), file("1001.BLD"));
    int64_t seconds = 0;
    ASSERT_TRUE(files.modificationTime(kTarget + "/1001.BLD", seconds));
    EXPECT_EQ(seconds, 1000003);
    ASSERT_TRUE(files.modificationTime(kTarget + "/1002.BLD", seconds));
    EXPECT_EQ(seconds, 1000001);
    // The source is as it was, and no temporary file is left anywhere.
    EXPECT_EQ(file("0000.INX"), before);
    for (const string& p : files.paths()) EXPECT_EQ(p.find(".TMP"), string::npos) << p;
}

TEST_F(PageOperationsTest, ACopyPassesOverNumbersWhoseFilesExist) {
    storeThree();
    makeTarget();
    files.addFile(kTarget + "/1001.BLD", "stray");
    ASSERT_TRUE(copyPageTo(dir, kTargetIndex, 1));
    EXPECT_EQ(targetFile("1001.BLD"), "stray");
    EXPECT_EQ(targetIndex().at(0).number, 1002);
    EXPECT_EQ(targetFile("1002.BLD"), file("1002.BLD"));
}

TEST_F(PageOperationsTest, ACopyThatFailsChangesNothing) {
    PageIndex full;
    for (int i = 0; i < kMaxPages; ++i)
        full.append(PageIndexEntry{"P" + std::to_string(i), 0, static_cast<uint16_t>(kFirstPageNumber + i)});
    const struct {
        const char* what;
        std::function<void(MemoryFileSystem&)> setUp;
        string target;
        int position;
        std::vector<uint16_t> messages;
    } cases[] = {
        {"no index in the target", [](MemoryFileSystem& f) { f.addDirectory(kTarget); }, kTargetIndex, 0, {156}},
        {"target index broken", [](MemoryFileSystem& f) { f.addFile(kTargetIndex, "kaputt"); }, kTargetIndex, 0,
         {156}},
        {"target full", [&](MemoryFileSystem& f) { f.addFile(kTargetIndex, full.encode()); }, kTargetIndex, 0,
         {152, 156}},
        {"the same directory under another spelling", [](MemoryFileSystem&) {}, "/home/u/./STANDARD.BPV/0000.INX", 0,
         {156}},
        {"the same directory", [](MemoryFileSystem&) {}, kDir + "/0000.INX", 0, {156}},
        {"source page file gone",
         [](MemoryFileSystem& f) {
             f.addFile(kTargetIndex, string(128, '\0'));
             f.removeFile(kDir + "/1002.BLD");
         },
         kTargetIndex, 1, {104, 156}},
        {"copy cannot be written",
         [](MemoryFileSystem& f) {
             f.addFile(kTargetIndex, string(128, '\0'));
             f.setWritesFail(true);
         },
         kTargetIndex, 0, {155, 156}},
        {"no such position", [](MemoryFileSystem& f) { f.addFile(kTargetIndex, string(128, '\0')); }, kTargetIndex,
         3, {156}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFileSystem mem;
        testing::RecordingMessages shown;
        PageDirectory source(mem, shown);
        PageStore store(source, settings);
        ASSERT_EQ(source.open(kDir, true), OpenResult::Created);
        ASSERT_TRUE(store.storePage("Alpha", StoreSnapshot, decoder, christmas(), nullptr));
        ASSERT_TRUE(store.storePage("Beta", StoreSnapshot, decoder, christmas(), nullptr));
        c.setUp(mem);
        const std::vector<string> pathsBefore = mem.paths();
        const auto indexBefore = mem.contents(kTargetIndex);
        const auto sourceIndex = mem.contents(kDir + "/0000.INX");
        shown.shown.clear();
        EXPECT_FALSE(copyPageTo(source, c.target, c.position));
        std::vector<uint16_t> numbers;
        for (const auto& m : shown.shown) numbers.push_back(m.second);
        EXPECT_EQ(numbers, c.messages);
        EXPECT_EQ(mem.paths(), pathsBefore);
        EXPECT_EQ(mem.contents(kTargetIndex), indexBefore);
        EXPECT_EQ(mem.contents(kDir + "/0000.INX"), sourceIndex);
        mem.setWritesFail(false);
    }
}

TEST_F(PageOperationsTest, ACopyWhoseIndexCannotBeWrittenIsUndone) {
    IndexWritesFail mem;
    PageDirectory source(mem, messages);
    PageStore store(source, settings);
    ASSERT_EQ(source.open(kDir, true), OpenResult::Created);
    ASSERT_TRUE(store.storePage("Alpha", StoreSnapshot, decoder, christmas(), nullptr));
    mem.addFile(kTargetIndex, string(128, '\0'));
    messages.shown.clear();
    mem.failIndex = true;
    EXPECT_FALSE(copyPageTo(source, kTargetIndex, 0));
    EXPECT_EQ(shownNumbers(), (std::vector<uint16_t>{101, 156}));
    EXPECT_EQ(mem.contents(kTargetIndex), string(128, '\0'));
    EXPECT_FALSE(mem.exists(kTarget + "/1001.BLD"));
    EXPECT_FALSE(mem.exists(kTarget + "/~1001.TMP"));
}

TEST_F(PageOperationsTest, RenamingWritesTheHeaderAndSortsTheIndex) {
    const struct {
        const char* what;
        int sort;
        std::vector<string> order;
        int position;  // where the renamed page ends up
    } cases[] = {
        {"by name the page moves", 1, {"Beta", "Gamma", "Zeta"}, 2},
        {"by time it stays", 0, {"Zeta", "Beta", "Gamma"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFileSystem mem;
        testing::RecordingMessages shown;
        settings.SORT = static_cast<int16_t>(c.sort);
        PageDirectory pages(mem, shown);
        PageStore store(pages, settings);
        ASSERT_EQ(pages.open(kDir, c.sort != 0), OpenResult::Created);
        ASSERT_TRUE(store.storePage("Alpha", StoreSnapshot, decoder, christmas(10), nullptr));
        ASSERT_TRUE(store.storePage("Beta", StoreText, decoder, christmas(11), nullptr));
        ASSERT_TRUE(store.storePage("Gamma", StoreSnapshot, decoder, christmas(12), nullptr));
        mem.setModificationTime(kDir + "/1001.BLD", 4242);
        const string before = *mem.contents(kDir + "/1001.BLD");
        const PageIndexEntry alpha = pages.index().at(0);
        pages.setCurrentPosition(0);

        ASSERT_TRUE(renamePage(pages, 0, "Zeta", c.sort != 0));
        EXPECT_TRUE(shown.shown.empty());
        std::vector<string> order;
        for (const PageIndexEntry& e : pages.index().entries()) order.push_back(itemPageName(e.name, false));
        EXPECT_EQ(order, c.order);
        const PageIndexEntry& renamed = pages.index().at(c.position);
        EXPECT_EQ(renamed, (PageIndexEntry{paddedPageName("Zeta"), alpha.time, alpha.number}));
        EXPECT_EQ(pages.currentPosition(), c.position) << "the current page follows its number";
        // Only the name bytes of the file changed; its date stayed.
        const string after = *mem.contents(kDir + "/1001.BLD");
        EXPECT_EQ(after.substr(1, 17), paddedPageName("Zeta"));
        EXPECT_EQ(after.substr(0, 1) + after.substr(18), before.substr(0, 1) + before.substr(18));
        int64_t seconds = 0;
        ASSERT_TRUE(mem.modificationTime(kDir + "/1001.BLD", seconds));
        EXPECT_EQ(seconds, 4242);
        // And the index on disk says the same.
        PageIndex onDisk;
        ASSERT_EQ(onDisk.decode(*mem.contents(kDir + "/0000.INX")), IndexReadResult::Ok);
        EXPECT_EQ(onDisk.entries(), pages.index().entries());
    }
}

TEST_F(PageOperationsTest, RenamingARawPageKeepsItsBytes) {
    storeThree();
    const string raw = "\x0c" "Rohseite mit CEPT";
    files.addFile(kDir + "/1002.BLD", raw);
    const int beta = dir.findPageByName("Beta");
    ASSERT_TRUE(renamePage(dir, beta, "Roh", true));
    EXPECT_EQ(file("1002.BLD"), raw);
    EXPECT_GE(dir.findPageByName("Roh"), 0);
}

TEST_F(PageOperationsTest, RenamingFailures) {
    storeThree();
    const string index = file("0000.INX");
    files.removeFile(kDir + "/1002.BLD");
    EXPECT_FALSE(renamePage(dir, 1, "Neu", true));
    EXPECT_EQ(shownNumbers(), std::vector<uint16_t>{155});
    EXPECT_EQ(names()[1], paddedPageName("Beta"));
    EXPECT_EQ(file("0000.INX"), index);
    EXPECT_FALSE(renamePage(dir, 7, "Neu", true));
}

TEST_F(PageOperationsTest, ARenameWhoseIndexCannotBeWrittenKeepsTheOldName) {
    IndexWritesFail mem;
    PageDirectory pages(mem, messages);
    PageStore store(pages, settings);
    ASSERT_EQ(pages.open(kDir, true), OpenResult::Created);
    ASSERT_TRUE(store.storePage("Alpha", StoreSnapshot, decoder, christmas(), nullptr));
    ASSERT_TRUE(store.storePage("Beta", StoreSnapshot, decoder, christmas(), nullptr));
    messages.shown.clear();
    mem.failIndex = true;
    EXPECT_FALSE(renamePage(pages, 0, "Zeta", true));
    EXPECT_EQ(shownNumbers(), std::vector<uint16_t>{101});
    EXPECT_EQ(pages.index().at(0).name, paddedPageName("Alpha"));
    EXPECT_EQ(mem.contents(kDir + "/1001.BLD")->substr(1, 17), paddedPageName("Alpha"));
}

}  // namespace
}  // namespace zz::test
