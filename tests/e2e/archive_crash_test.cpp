// The real program killed (SIGKILL) at random moments while it works on its
// page archive: afterwards every page the index named before is still there,
// and the index names only files that exist.
#include <gtest/gtest.h>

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

std::string pageFile(int number) { return std::to_string(number) + ".BLD"; }

// Names from the time of day with seconds: stores within one second replace
// each other (OVERWRITE), the others add pages.
const char* const kConfig =
    "\xF7 ZOZIZOZU \xF7\r\n[Page]\r\nLine_1=0\r\nDate=1\r\nTime=1\r\nOverwrite=1\r\nFormat=1\r\n";

// Runs `script` over and over, killing the program after a different delay
// each time, and checks the archive after every kill.
void killWhileWorking(const char* what, const std::string& script) {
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
        RunningProgram program(dir, script);
        // Start-up takes some milliseconds; the kills spread over the work.
        const int delay = 20 + static_cast<int>((random.step() >> 16) % 400);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        program.signal(SIGKILL);
        if (program.wait(10) == -1) ++killedAt;

        PageIndex after;
        ASSERT_EQ(after.decode(readHost(archive / "0000.INX")), IndexReadResult::Ok)
            << what << ", killed after " << delay << " ms";
        for (const PageIndexEntry& e : after.entries())
            EXPECT_TRUE(fs::is_regular_file(archive / pageFile(e.number)))
                << what << ", killed after " << delay << " ms: the index names a missing " << e.number;
        changed = changed || !(after.entries() == before.entries());
        for (const PageIndexEntry& e : before.entries()) {
            const std::string page = readHost(archive / pageFile(e.number));
            EXPECT_GE(page.size(), 32u) << what << ", killed after " << delay << " ms: lost " << e.number;
        }
    }
    // Most runs must really have been cut off, or the test proves nothing.
    EXPECT_GE(killedAt, 6) << what;
    EXPECT_TRUE(changed) << what << ": the archive never changed before a kill";
}

TEST(ArchiveKilled, WhileStoringAndOverwritingPages) {
    std::string script;
    for (int i = 0; i < 400; ++i) script += "key F4\n";
    killWhileWorking("storing", script);
}

}  // namespace
}  // namespace zz
