// The dialogs "Drucker", "Bildschirm", "Btx-Seiten", "Timeout" and
// "Anwender-Makros" in the real executable: OK writes ZOZIZOZU.INI at once,
// with exactly the changed keys; Abbruch leaves the file as it would be
// without the dialog.
#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "golden_image.h"
#include "program_run.h"

namespace zz {
namespace {

namespace fs = std::filesystem;
using e2e::RunDirectory;
using e2e::RunningProgram;
using e2e::RunResult;

// A whole line of the file replaced by one or more lines.
using LineChange = std::pair<std::string, std::string>;

std::string withChanges(std::string ini, const std::vector<LineChange>& changes) {
    for (const auto& [line, replacement] : changes) {
        const size_t at = ini.find("\r\n" + line + "\r\n");
        if (at == std::string::npos) {
            ADD_FAILURE() << "no line " << line;
            continue;
        }
        ini.replace(at + 2, line.size(), replacement);
    }
    return ini;
}

struct OptionRun {
    const char* name;
    std::string script;  // opens the dialog and changes it; Enter or Esc follows
    std::vector<LineChange> changes;
};

const std::vector<OptionRun>& optionRuns() {
    static const std::vector<OptionRun> runs = {
        {"Drucker",
         "key Alt+O\ntext r\nkey Alt+B\nkey Alt+Z\nkey Ctrl+Y\ntext 3\nkey Alt+I\nkey Ctrl+Y\ntext 30\n"
         "key Alt+P\nkey Ctrl+Y\ntext 2\nkey Alt+U\n",
         {{"Printno=0", "Printno=1"},
          {"Printfrom=1", "Printfrom=3"},
          {"Printart=1", "Printart=4"},
          {"Printdate=0", "Printdate=1"}}},
        {"Bildschirm",
         "key Alt+O\ntext b\nkey Alt+M\nkey Alt+V\nkey Ctrl+Y\ntext 14\nkey Alt+L\nkey Alt+T\n",
         {{"Foreground=7", "Foreground=14"},
          {"Mousearea=2", "Mousearea=1"},
          {"Colors=1", "Colors=0"},
          {"Mouseswap=0", "Mouseswap=1"}}},
        {"Btx-Seiten",
         "key Alt+O\ntext s\nkey Alt+C\nkey Alt+U\nkey Alt+Z\nkey Ctrl+Y\ntext 3\nkey Alt+R\n",
         {{"Format=1", "Format=3"}, {"Line_1=24", "Line_1=3"}, {"Sort=1", "Sort=0"}, {"Overwrite=0", "Overwrite=1"}}},
        {"Timeout",
         "key Alt+O\ntext i\nkey Ctrl+Y\ntext *99#\nkey Alt+S\nkey Ctrl+Y\ntext 120\nkey Alt+T\n",
         {{"Timeoutstr=*09#", "Timeoutstr=*99#"}, {"Timeoutlimit=60", "Timeoutlimit=120"}, {"Timeouton=1", "Timeouton=0"}}},
        {"Anwender-Makros",
         "key Alt+F10\nkey Alt+T\nkey Ctrl+Y\ntext Post\nkey Alt+M\ntext post.bpm\nkey Tab\nkey Down\nkey Down\n"
         "key Alt+T\nkey Ctrl+Y\n",
         {{"Me0=( frei f\x81r Makros )", "Me0=Post\r\nMa0=post.bpm"}}},
    };
    return runs;
}

// The file a plain run writes at its end, then removed again, so that only a
// write during the next run brings it back.
std::string plainRunFile(RunDirectory& dir) {
    const RunResult r = dir.run("wait 1\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string ini = dir.read("ZOZIZOZU.INI");
    fs::remove(dir.file("ZOZIZOZU.INI"));
    return ini;
}

TEST(SettingsOptions, OkWritesTheConfigurationAtOnce) {
    for (const OptionRun& run : optionRuns()) {
        SCOPED_TRACE(run.name);
        RunDirectory dir;
        const std::string plain = plainRunFile(dir);
        ASSERT_FALSE(plain.empty());
        // The program is stopped hard once the file is there: the end of the
        // run, which writes it anyway, never comes.
        RunningProgram program(dir, run.script + "key Enter\nwait 2000\n");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fs::exists(dir.file("ZOZIZOZU.INI")) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        program.signal(SIGKILL);
        EXPECT_EQ(program.wait(10), -1);
        ASSERT_TRUE(fs::exists(dir.file("ZOZIZOZU.INI")));
        EXPECT_EQ(dir.read("ZOZIZOZU.INI"), withChanges(plain, run.changes));
    }
}

TEST(SettingsOptions, AbbruchLeavesTheConfigurationAlone) {
    for (const OptionRun& run : optionRuns()) {
        SCOPED_TRACE(run.name);
        RunDirectory dir;
        const std::string plain = plainRunFile(dir);
        const RunResult r = dir.run(run.script + "key Esc\nwait 5\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(dir.read("ZOZIZOZU.INI"), plain);
    }
}

TEST(SettingsOptions, TheUserMenuShowsItsNewTexts) {
    // Entries 1 and 3 named, entry 2 left free.
    RunDirectory dir;
    const RunResult r = dir.run(
        "key Alt+F10\nkey Alt+T\nkey Ctrl+Y\ntext Nachrichten\nkey Tab\nkey Tab\nkey Down\nkey Down\n"
        "key Alt+T\nkey Ctrl+Y\ntext Wetter\nkey Enter\nwait 5\n"
        "key Alt+A\nshot menu.png\nkey Esc\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    testing::expectGolden("user_menu_texts", testing::leftPart(testing::readImage(dir.file("menu.png").string()), 512));
    const std::string ini = dir.read("ZOZIZOZU.INI");
    EXPECT_NE(ini.find("\r\nMe0=Nachrichten\r\nMe1=( frei f\x81r Makros )\r\nMe2=Wetter\r\n"), std::string::npos);
}

}  // namespace
}  // namespace zz
