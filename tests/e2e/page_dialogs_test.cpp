// The page dialogs in the real executable: pages stored from the demo
// service, then loaded, renamed, copied and deleted through their keys, and
// the archive checked on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_run.h"

namespace zz {
namespace {

using e2e::RunDirectory;
using e2e::RunResult;
using e2e::messageText;

struct Entry {
    std::string name;
    std::string time;  // the four time bytes
    int number = 0;
};

std::vector<Entry> entriesOf(const std::string& index) {
    std::vector<Entry> entries;
    if (index.size() < 128) return entries;
    const int count = static_cast<uint8_t>(index[0]) | static_cast<uint8_t>(index[1]) << 8;
    for (int i = 0; i < count && 128 + 23 * (i + 1) <= static_cast<int>(index.size()); ++i) {
        const std::string e = index.substr(128 + 23 * static_cast<size_t>(i), 23);
        Entry entry{e.substr(0, 17), e.substr(17, 4), static_cast<uint8_t>(e[21]) | static_cast<uint8_t>(e[22]) << 8};
        while (!entry.name.empty() && entry.name.back() == ' ') entry.name.pop_back();
        entries.push_back(entry);
    }
    return entries;
}

std::string pageFile(int number) { return std::to_string(number) + ".BLD"; }

long modified(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_mtime) : -1;
}

class PageDialogsEndToEnd : public ::testing::Test {
protected:
    // Three pages of the demo service, named by their headings (row 2 from
    // column 2), in the order stored: the start page, 10a and 11a.
    void SetUp() override {
        dir.write("ZOZIZOZU.INI", "\xF7 ZOZIZOZU \xF7\r\n[Decoder]\r\nDriver=DEMO.DRV\r\nDecoderno=40\r\nIndex=6\r\n"
                                  "[Page]\r\nSort=0\r\nFormat=1\r\nLine_1=2\r\nColumn_1=2\r\nLength_1=17\r\n"
                                  "Line_2=0\r\nDate=0\r\nTime=0\r\n");
        const RunResult r = dir.run(
            "key Shift+F1\nwaitfor Demo-Dienst 10\nkey F4\n"
            "text *10#\nwaitfor Grundzeichensatz 10\nkey F4\n"
            "text *11#\nwaitfor Mosaikgrafik 10\nkey F4\nkey Shift+F2\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        stored = entriesOf(dir.read("STANDARD.BPV/0000.INX"));
        ASSERT_EQ(stored.size(), 3u) << r.err;
    }
    std::vector<std::string> names(const std::string& index) {
        std::vector<std::string> n;
        for (const Entry& e : entriesOf(dir.read(index))) n.push_back(e.name);
        return n;
    }

    RunDirectory dir;
    std::vector<Entry> stored;
};

TEST_F(PageDialogsEndToEnd, StoredPagesAreNamedByTheirHeadings) {
    EXPECT_EQ(stored[0].name.rfind("Willkommen", 0), 0u) << stored[0].name;
    EXPECT_EQ(stored[2].name, "Mosaikgrafik");
}

TEST_F(PageDialogsEndToEnd, LoadingShowsTheChosenPage) {
    const RunResult r = dir.run("key F3\nkey Down\nkey Down\nkey Enter\nwait 5\ndump shown.txt\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(dir.read("shown.txt").find("Mosaikgrafik"), std::string::npos) << dir.read("shown.txt");
    // (The button's press takes a few ticks before the page is shown.)
    // The loaded page is the current one: the next page wraps to the first.
    const RunResult next = dir.run("key F3\nkey Down\nkey Down\nkey Enter\nwait 5\nkey PgDn\ndump next.txt\n");
    ASSERT_EQ(next.exitCode, 0) << next.err;
    EXPECT_NE(dir.read("next.txt").find("Willkommen"), std::string::npos) << dir.read("next.txt");
}

TEST_F(PageDialogsEndToEnd, RenamingWritesTheIndexAndTheHeader) {
    const RunResult r = dir.run("key Ctrl+F5\nkey Ctrl+Y\ntext Umbenannt\nkey Enter\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<Entry> after = entriesOf(dir.read("STANDARD.BPV/0000.INX"));
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].name, "Umbenannt");
    EXPECT_EQ(after[0].time, stored[0].time);
    EXPECT_EQ(after[0].number, stored[0].number);
    EXPECT_EQ(dir.read("STANDARD.BPV/" + pageFile(stored[0].number)).substr(1, 17), "Umbenannt        ");
}

TEST_F(PageDialogsEndToEnd, CopyingIntoANewDirectory) {
    // The first two pages marked, the target typed.
    const RunResult r = dir.run("key Alt+F5\nkey Alt+M\nkey Alt+M\nkey Alt+V\ntext kopie\nkey Enter\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<Entry> copied = entriesOf(dir.read("KOPIE/0000.INX"));
    ASSERT_EQ(copied.size(), 2u) << r.err;
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(copied[i].name, stored[i].name);
        EXPECT_EQ(copied[i].time, stored[i].time);
        EXPECT_EQ(copied[i].number, 1001 + static_cast<int>(i));
        const std::string original = "STANDARD.BPV/" + pageFile(stored[i].number);
        const std::string copy = "KOPIE/" + pageFile(copied[i].number);
        EXPECT_EQ(dir.read(copy), dir.read(original));
        EXPECT_EQ(modified(dir.file(copy)), modified(dir.file(original)));
    }
    EXPECT_EQ(entriesOf(dir.read("STANDARD.BPV/0000.INX")).size(), 3u);
}

TEST_F(PageDialogsEndToEnd, DeletingAMarkedPageAfterTheQuestion) {
    const RunResult r = dir.run("key Shift+F5\nkey Down\nkey Alt+M\nkey Enter\nkey Enter\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find(messageText(158)), std::string::npos) << r.err;
    const std::vector<Entry> after = entriesOf(dir.read("STANDARD.BPV/0000.INX"));
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].number, stored[0].number);
    EXPECT_EQ(after[1].number, stored[2].number);
    EXPECT_FALSE(std::filesystem::exists(dir.file("STANDARD.BPV/" + pageFile(stored[1].number))));
}

TEST(PageDialogsEmptyDirectory, EveryPageDialogIsRefusedWithMessage151) {
    RunDirectory dir;
    // Each refusal is a box that Enter closes.
    const RunResult r = dir.run("key F3\nkey Enter\nkey Shift+F5\nkey Enter\nkey Alt+F5\nkey Enter\nkey Ctrl+F5\nkey Enter\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    size_t count = 0;
    for (size_t at = r.err.find(messageText(151)); at != std::string::npos; at = r.err.find(messageText(151), at + 1))
        ++count;
    EXPECT_EQ(count, 4u) << r.err;
}

}  // namespace
}  // namespace zz
