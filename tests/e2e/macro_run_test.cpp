// Macros in the real executable: a headless run with its variables written
// out, failures and SIGINT, and the ways a macro is started from the program
// (start switch, dial field, user menu, macro menu).
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>

#include "program_run.h"
#include "screen/screen_layout.h"

namespace zz {
namespace {

using e2e::RunDirectory;
using e2e::RunResult;
using e2e::RunningProgram;

std::string clickOn(int field, const char* button = "left") {
    PixelRect r = makeScreenLayout(VideoAdapter::VGA, PanelSide::Right).fieldRect(field);
    return "click " + std::to_string((r.x1 + r.x2) / 2) + " " + std::to_string((r.y1 + r.y2) / 2) + " " + button +
           "\n";
}

TEST(MacroRun, HeadlessRunWritesTheVariablesInTableOrder) {
    RunDirectory dir;
    dir.write("ZAEHLEN.BPM",
              "N = 0\r\nVON I = 1 BIS 4\r\n N = N + I\r\nVONENDE\r\nNAME = \"Gr\x81\xE1" "e\"\r\nNEG = -300\r\n"
              "WENN N = 10 DANN OK = \"ja\"\r\n");
    RunResult r = dir.run("", {"--macro=zaehlen.bpm", "--macro-vars=vars.txt"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(dir.read("vars.txt"), "N=10\nI=5\nNAME=\"Gr\xC3\xBC\xC3\x9F" "e\"\nNEG=-300\nOK=\"ja\"\n");
}

TEST(MacroRun, HeadlessFailureNamesCodeAndLine) {
    RunDirectory dir;
    dir.write("FEHLT.BPM", "A = 1\nGEHEZU NIRGENDS\nA = 2\n");
    RunResult r = dir.run("", {"--macro=" + dir.file("FEHLT.BPM").string(), "--macro-vars=vars.txt"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Makro: Fehler 410 in Zeile: GEHEZU NIRGENDS"), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("vars.txt"), "A=1\n");

    // A macro file that is not there.
    RunResult missing = dir.run("", {"--macro=NICHTDA.BPM"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("Fehler 401"), std::string::npos) << missing.err;
}

TEST(MacroRun, ScrambleKeyComesFromTheHostOption) {
    RunDirectory dir;
    dir.write("ZV.BPM", "X = ZVE \"abc\"\nR = ZEN X\n");
    RunResult one = dir.run("", {"--macro=ZV.BPM", "--macro-vars=a.txt"});
    RunResult two = dir.run("", {"--macro=ZV.BPM", "--macro-vars=b.txt", "--macro-scramble-key=00112233445566"});
    ASSERT_EQ(one.exitCode, 0) << one.err;
    ASSERT_EQ(two.exitCode, 0) << two.err;
    EXPECT_NE(dir.read("a.txt"), dir.read("b.txt"));
}

TEST(MacroRun, DisplayWindowAndBellInTheRealProgram) {
    RunDirectory dir;
    dir.write("ZEIGEN.BPM", "KONTROLLE EIN\nA = 1\nSIGNAL\nKONTROLLE AUS\nA = 2\n");
    RunResult r = dir.run("", {"--macro=ZEIGEN.BPM", "--macro-vars=vars.txt", "/HER"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "\a");
    EXPECT_EQ(dir.read("vars.txt"), "A=2\n");
}

TEST(MacroRun, SigintEndsARunawayMacro) {
    RunDirectory dir;
    dir.write("ENDLOS.BPM", "SOLANGE 1\nN = N + 1\nSOLANGEENDE\n");
    RunningProgram program(dir, "", {"--macro=ENDLOS.BPM"});
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    program.signal(SIGINT);
    EXPECT_EQ(program.wait(10), 1);
    EXPECT_NE(dir.read("stderr.txt").find("Fehler 98"), std::string::npos);
}

TEST(MacroRun, StartedByTheSwitchTheDialFieldTheUserMenuAndTheMacroMenu) {
    RunDirectory dir;
    dir.write("START.BPM", "GEHEZU AUS_START\n");
    dir.write("ANWAHL.BPM", "GEHEZU AUS_ANWAHL\n");
    dir.write("MENUE.BPM", "GEHEZU AUS_MENUE\n");
    dir.write("GEWAEHLT.BPM", "GEHEZU AUS_F8\n");
    dir.write("ZOZIZOZU.INI", "\xF7 ZOZIZOZU \xF7\r\n[USERMENU]\r\nMA0=MENUE.BPM\r\n");
    // Each error box is closed with Enter; boxes also go to standard error.
    std::string script = "wait 2\nkey Enter\nwait 2\n";
    script += clickOn(0, "right") + "wait 2\nkey Enter\nwait 2\n";
    script += clickOn(46) + "wait 2\nkey Enter\nwait 2\n";
    script += "key F8\nwait 2\ntext gewaehlt\nkey Enter\nwait 2\nkey Enter\nwait 2\n";
    RunResult r = dir.run(script, {"/M:START"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::size_t at = 0;
    for (const char* line : {"GEHEZU AUS_START", "GEHEZU AUS_ANWAHL", "GEHEZU AUS_MENUE", "GEHEZU AUS_F8"}) {
        const std::size_t found = r.err.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << r.err;
        if (found != std::string::npos) at = found;
    }
    // The macro menu remembers the macro it ran.
    EXPECT_NE(dir.read("ZOZIZOZU.INI").find("GEWAEHLT.BPM"), std::string::npos);
}

}  // namespace
}  // namespace zz
