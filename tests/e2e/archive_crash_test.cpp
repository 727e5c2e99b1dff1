// The real program killed (SIGKILL) at random moments while it works on its
// page archive: afterwards every page the index named before is still there,
// and the index names only files that exist.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "archive/page_index.h"
#include "program_run.h"
#include "test_random.h"

namespace zz {
namespace {

namespace fs = std::filesystem;
using e2e::RunDirectory;
using e2e::RunningProgram;

std::string readHost(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

ino_t inode(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::string pageFile(int number) { return std::to_string(number) + ".BLD"; }

// Names from the time of day with seconds: stores within one second replace
// each other (OVERWRITE), the others add pages.
const char* const kConfig =
    "\xF7 ZOZIZOZU \xF7\r\n[Page]\r\nLine_1=0\r\nDate=1\r\nTime=1\r\nOverwrite=1\r\nFormat=1\r\n";

// Checks a page directory after a kill: a sound index that names only
// existing page files. Answers the index.
PageIndex checkedIndex(const fs::path& archive, const std::string& when) {
    PageIndex index;
    EXPECT_EQ(index.decode(readHost(archive / "0000.INX")), IndexReadResult::Ok) << when;
    for (const PageIndexEntry& e : index.entries())
        EXPECT_TRUE(fs::is_regular_file(archive / pageFile(e.number)))
            << when << ": the index names a missing " << e.number;
    return index;
}

enum class Deletes { None, Some };

// Runs `script` over and over, killing the program after a different delay
// each time, and checks the archive (and the copy target KOPIE, when there
// is one) after every kill. Unless the script deletes pages, every page the
// index named before the run must still be there.
void killWhileWorking(const char* what, const std::string& script, Deletes deletes = Deletes::None) {
    RunDirectory dir;
    dir.write("ZOZIZOZU.INI", kConfig);
    // Three pages to start with.
    ASSERT_EQ(dir.run("key F4\nwait 20\nkey F4\nwait 20\nkey F4\n").exitCode, 0);
    const fs::path archive = dir.file("STANDARD.BPV");
    testing::TestRandom random;
    int killedAt = 0;
    bool changed = false;
    for (int trial = 0; trial < 12; ++trial) {
        PageIndex before;
        ASSERT_EQ(before.decode(readHost(archive / "0000.INX")), IndexReadResult::Ok) << what;
        ASSERT_GE(before.count(), 1);
        const ino_t inodeBefore = inode(archive / "0000.INX");
        RunningProgram program(dir, script);
        // Start-up takes some milliseconds; the kills spread over the work.
        const int delay = 20 + static_cast<int>((random.step() >> 16) % 400);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        program.signal(SIGKILL);
        if (program.wait(10) == -1) ++killedAt;

        const std::string when = std::string(what) + ", killed after " + std::to_string(delay) + " ms";
        const PageIndex after = checkedIndex(archive, when);
        if (fs::exists(dir.file("KOPIE/0000.INX"))) checkedIndex(dir.file("KOPIE"), when + " (copy target)");
        // Every write of an index replaces its file.
        changed = changed || inode(archive / "0000.INX") != inodeBefore || fs::exists(dir.file("KOPIE/0000.INX"));
        if (deletes == Deletes::Some) continue;
        for (const PageIndexEntry& e : before.entries()) {
            const std::string page = readHost(archive / pageFile(e.number));
            EXPECT_GE(page.size(), 32u) << when << ": lost " << e.number;
        }
    }
    // Most runs must really have been cut off, or the test proves nothing.
    EXPECT_GE(killedAt, 6) << what;
    EXPECT_TRUE(changed) << what << ": the archive never changed before a kill";
}

std::string repeated(const std::string& keys, int times) {
    std::string script;
    for (int i = 0; i < times; ++i) script += keys;
    return script;
}

TEST(ArchiveKilled, WhileStoringAndOverwritingPages) { killWhileWorking("storing", repeated("key F4\n", 400)); }

TEST(ArchiveKilled, WhileRenamingPages) {
    killWhileWorking("renaming", repeated("key Ctrl+F5\nkey Ctrl+Y\ntext Neu\nkey Enter\n"
                                          "key Ctrl+F5\nkey Down\nkey Ctrl+Y\ntext Anders\nkey Enter\n",
                                          100));
}

TEST(ArchiveKilled, WhileCopyingPages) {
    killWhileWorking("copying", repeated("key Alt+F5\nkey Alt+M\nkey Alt+V\ntext kopie\nkey Enter\n", 100));
}

TEST(ArchiveKilled, WhileRestoringTheIndex) {
    killWhileWorking("restoring", repeated("key Alt+V\ntext r\nkey Alt+J\n", 200));
}

TEST(ArchiveKilled, WhileStoringAndDeletingPages) {
    killWhileWorking("deleting", repeated("key F4\nkey F4\nkey Shift+F5\nkey Alt+M\nkey Enter\nkey Enter\n", 100),
                     Deletes::Some);
}

}  // namespace
}  // namespace zz
