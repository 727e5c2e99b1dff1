// The main loop of the real executable: panel fields, switches and the start page.
#include <gtest/gtest.h>

#include <string>

#include "program_run.h"
#include "screen/screen_layout.h"

namespace zz {
namespace {

using e2e::RunDirectory;
using e2e::RunResult;

std::string clickOn(int field) {
    PixelRect r = makeScreenLayout(VideoAdapter::VGA, PanelSide::Right).fieldRect(field);
    return "click " + std::to_string((r.x1 + r.x2) / 2) + " " + std::to_string((r.y1 + r.y2) / 2) + "\n";
}


TEST(MainLoop, KeypadFieldsSendTheirBytesOnline) {
    // The demo service answers the request that the fields send.
    RunDirectory dir;
    dir.write("ZOZIZOZU.INI", "\xF7 ZOZIZOZU \xF7\r\n[Decoder]\r\nDriver=DEMO.DRV\r\nDecoderno=40\r\nIndex=6\r\n");
    std::string script = "key Shift+F1\nwaitfor Demo-Dienst 10\n";
    // * (field 16 online sends INI), 1, 0 (fields 13, 17), # (field 18 sends TER): page 10.
    script += clickOn(16) + clickOn(13) + clickOn(17) + clickOn(18);
    script += "waitfor Zeichens 10\ndump page.txt\n";
    RunResult r = dir.run(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(dir.read("page.txt").find("Zeichens"), std::string::npos) << dir.read("page.txt");
}

TEST(MainLoop, PanelFieldsAndKeysOpenTheSettingsDialogs) {
    // Each field or key opens its dialog; a change confirmed there reaches
    // the configuration written at the end.
    struct Case {
        const char* what;
        std::string script;
        const char* line;
    };
    const Case cases[] = {
        {"printer field", clickOn(55) + "wait 2\nkey Alt+U\nkey Enter\n", "Printdate=1\r\n"},
        {"screen field", clickOn(54) + "wait 2\nkey Alt+T\nkey Enter\n", "Mouseswap=1\r\n"},
        {"modem field", clickOn(57) + "wait 2\nkey Down\nkey Enter\n", "Modemtyp=1\r\n"},
        {"Ctrl+F10", "key Ctrl+F10\nwait 2\nkey Alt+N\nkey Ctrl+Y\ntext TASTE\nkey Enter\n", "Username=TASTE\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunDirectory dir;
        dir.write("ZOZIZOZU.INI", "\xF7 ZOZIZOZU \xF7\r\n[Decoder]\r\nDriver=NULL.DRV\r\nDecoderno=0\r\nIndex=0\r\n");
        RunResult r = dir.run(c.script + "wait 4\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(dir.read("ZOZIZOZU.INI").find(c.line), std::string::npos) << dir.read("ZOZIZOZU.INI");
    }
}

TEST(MainLoop, ModemFieldWhileOnlineOnlySaysSo) {
    RunDirectory dir;
    dir.write("ZOZIZOZU.INI", "\xF7 ZOZIZOZU \xF7\r\n[Decoder]\r\nDriver=DEMO.DRV\r\nDecoderno=40\r\nIndex=6\r\n");
    RunResult r = dir.run("key Shift+F1\nwaitfor Demo-Dienst 10\n" + clickOn(57) + "wait 2\nkey Enter\nwait 2\n" +
                          "key Shift+F2\nwait 2\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find(e2e::messageText(931)), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("ZOZIZOZU.INI").find("Modemtyp=1"), std::string::npos);
}

TEST(MainLoop, StandardColoursSwitchOverridesTheFile) {
    RunDirectory dir;
    dir.write("ZOZIZOZU.INI", "\xF7 ZOZIZOZU \xF7\r\n[Screen]\r\nMenuboxv=5\r\nMenuboxh=9\r\nForeground=3\r\n");
    ASSERT_EQ(dir.run("", {"/SF"}).exitCode, 0);
    std::string ini = dir.read("ZOZIZOZU.INI");
    EXPECT_NE(ini.find("Menuboxv=0\r\nMenuboxh=6\r\n"), std::string::npos);
    EXPECT_NE(ini.find("Foreground=3\r\n"), std::string::npos);  // not a colour of the interface
    RunDirectory without;
    without.write("ZOZIZOZU.INI", "\xF7 ZOZIZOZU \xF7\r\n[Screen]\r\nMenuboxv=5\r\n");
    ASSERT_EQ(without.run("").exitCode, 0);
    EXPECT_NE(without.read("ZOZIZOZU.INI").find("Menuboxv=5\r\n"), std::string::npos);
}

TEST(MainLoop, UnusableIsdnAccessFallsBackToTheNullDriver) {
    // Without its ISDN.DRV the ISDN access is not there.
    RunDirectory dir({"ISDN.DRV"});
    dir.write("ZOZIZOZU.INI",
              "\xF7 ZOZIZOZU \xF7\r\n[Decoder]\r\nDriver=ISDN.DRV\r\nIsdn=0190123\r\nDecoderno=50\r\nIndex=5\r\n");
    RunResult r = dir.run("key Shift+F1\nwait 2\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string ini = dir.read("ZOZIZOZU.INI");
    EXPECT_NE(ini.find("Driver=NULL.DRV\r\nIsdn=0190123\r\nDecoderno=0\r\nIndex=0\r\n"), std::string::npos) << ini;
}

TEST(MainLoop, StartPageOfTheCurrentDirectoryIsShown) {
    RunDirectory dir;
    dir.write("0000.PIC", std::string("\x0C") + "Gespeicherte Startseite" + "\x1A");
    RunResult r = dir.run("dump page.txt\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(dir.read("page.txt").find("Gespeicherte Startseite"), std::string::npos);
}

TEST(MainLoop, OfflineTypingAndColourToggleOnHercules) {
    RunDirectory dir;
    // Offline, typed keys send nothing; F2 on Hercules only shows its message.
    RunResult r = dir.run("text hallo\nkey F2\nshot s.png\n", {"/HER"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Hercules"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zz
