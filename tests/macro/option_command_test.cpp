/*
 * Checks how OPTION lines change the settings in host.config and which host actions follow, and
 * how KURZWAHL and EDITOR lines answer. The settings persist within a test, so later lines build
 * on the values left by earlier ones. Screen options make the host refresh the screen, while modem
 * and decoder options take effect offline and are passed over with result 0 online. Wrong lines
 * are told apart by code: wrong kind of argument, missing argument or unknown sub-word.
 */
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "config/config_table.h"
#include "macro/macro_errors.h"

using namespace zz;
using zz::testing::MacroCommandTest;

namespace {

using OptionCommandTest = MacroCommandTest;

TEST_F(OptionCommandTest, SettingsChangedForTheRun) {
    // A reference, so the checks see the settings the commands write to and not a copy.
    Settings& s = host.config;
    ASSERT_EQ(run("OPTION TIMEOUT \"*9#\" 120"), 0);
    EXPECT_EQ(s.TIMEOUTSTR, "*9#");
    EXPECT_EQ(s.TIMEOUTLIMIT, 120);
    ASSERT_EQ(run("OPTION SEITE FORMAT EXTERN \"C:\\SEITEN.TXT\""), 0);
    EXPECT_EQ(s.FORMAT, 3);
    EXPECT_EQ(s.EXTERN, "C:\\SEITEN.TXT");
    // The number in the line is not the stored value: 3 is stored as 0, whereas the word EXTERN
    // above stored 3.
    ASSERT_EQ(run("OPTION SEITE F 3"), 0);
    EXPECT_EQ(s.FORMAT, 0);
    ASSERT_EQ(run("OPTION SEITE F SCHNAPPSCHUSS"), 0);
    EXPECT_EQ(s.FORMAT, 1);
    // The eight numbers fill the settings in order: the first goes to LINE_1, the sixth to
    // LENGTH_2, the last two to DATE and TIME.
    ASSERT_EQ(run("OPTION SEITE NAME 2 3 17 4 1 10 1 0"), 0);
    EXPECT_EQ(s.LINE_1, 2);
    EXPECT_EQ(s.LENGTH_2, 10);
    EXPECT_EQ(s.DATE, 1);
    EXPECT_EQ(s.TIME, 0);
    ASSERT_EQ(run("OPTION SEITE SORTIERUNG ZEIT"), 0);
    EXPECT_EQ(s.SORT, 0);
    ASSERT_EQ(run("OPTION SEITE VERSION NEIN"), 0);
    EXPECT_EQ(s.OVERWRITE, 0);
    ASSERT_EQ(run("OPTION DRUCKER AUSSCHNITT 3 20"), 0);
    EXPECT_EQ(s.PRINTFROM, 3);
    EXPECT_EQ(s.PRINTTO, 20);
    ASSERT_EQ(run("OPTION DRUCKER FORMAT BILD"), 0);
    EXPECT_EQ(s.PRINTART, 4);
    ASSERT_EQ(run("OPTION DRUCKER VORSCHUB 2"), 0);
    EXPECT_EQ(s.LINESBEVOR, 2);
    host.calls.clear();
    // The colour 40 is not stored as it stands; the background becomes 0.
    ASSERT_EQ(run("OPTION BILDSCHIRM FARBE AUS 7 40"), 0);
    EXPECT_EQ(s.COLORS, 0);
    EXPECT_EQ(s.FOREGROUND, 7);
    EXPECT_EQ(s.BACKGROUND, 0);
    ASSERT_EQ(run("OPTION BILDSCHIRM MAUS L"), 0);
    EXPECT_EQ(s.MOUSEAREA, 1);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"screen", "screen"}));
    host.calls.clear();
    host.state = 0;
    // The code is read as hexadecimal, quoted or not: 1F is 31, which is how the host call shows
    // it.
    ASSERT_EQ(run("OPTION MODEM \"Hayes\" 1F \"ATDT01910\""), 0);
    EXPECT_EQ(s.MODEMNAME, "Hayes");
    EXPECT_EQ(s.MODEMCODE, 0x1F);
    EXPECT_EQ(s.ONLINE, "ATDT01910");
    // With DECODERNO 20 the next line stores its code 0x0A but adds no host call, so the list
    // still holds just "modem 31".
    s.DECODERNO = 20;
    ASSERT_EQ(run("OPTION MODEM \"Anderes\" \"0a\""), 0);
    EXPECT_EQ(s.MODEMCODE, 0x0A);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"modem 31"}));
    // While online nothing changes.
    host.state = 1;
    ASSERT_EQ(run("OPTION MODEM \"Drittes\" 3"), 0);
    EXPECT_EQ(s.MODEMNAME, "Anderes");
    // LAND is taken while online, unlike MODEM.
    ASSERT_EQ(run("OPTION LAND \"DEUTSCHLAND\""), 0);
    EXPECT_EQ(s.COUNTRY, "DEUTSCHLAND");
}

TEST_F(OptionCommandTest, WrongValues) {
    struct Case {
        const char* line;
        int result;
    };
    const Case cases[] = {
        {"OPTION SEITE F 2", MacroErrorArgumentKind},
        {"OPTION SEITE F", MacroErrorArgumentMissing},
        {"OPTION SEITE NAME 1 \"x\"", MacroErrorArgumentKind},
        {"OPTION DRUCKER FORMAT 3", MacroErrorArgumentKind},
        {"OPTION BILDSCHIRM MAUS 5", MacroErrorArgumentKind},
        {"OPTION TIMEOUT 5", MacroErrorArgumentKind},
        {"OPTION LAND 5", MacroErrorArgumentKind},
        {"OPTION QUATSCH", MacroErrorNoSubWord},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.line), c.result) << c.line;
    host.calls.clear();
    // In check mode valid lines return 0 but neither change FORMAT nor refresh the screen.
    state.checkMode = true;
    ASSERT_EQ(run("OPTION SEITE F 4"), 0);
    ASSERT_EQ(run("OPTION BILDSCHIRM FARBE 1"), 0);
    EXPECT_EQ(host.config.FORMAT, 0);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(OptionCommandTest, DecoderLooksUpItsDriverAndRestartsTheAccess) {
    // Builds one entry of the driver list: 78 columns plus CR LF, with the driver name at offset
    // 32 and its number at offset 46. Each replace swaps in as many characters as it removes, so
    // the columns keep their places.
    auto line = [](const std::string& driver, const std::string& kind) {
        std::string l(78, ' ');
        l.replace(0, 10, "Beschreib.");
        l.replace(32, driver.size(), driver);
        l.replace(46, kind.size(), kind);
        return l + "\r\n";
    };
    host.decoderList = line("NULL.DRV", " 0") + line("MODEM.DRV", "20") + line("LAN.DRV", "40");
    host.state = 0;
    Settings& s = host.config;
    // The number 40 selects the entry with "40" at offset 46, which is LAN.DRV. A text as last
    // argument goes to LANPATH.
    ASSERT_EQ(run("OPTION DECODER 40 1 4 9600 \"dienst:20000\""), 0);
    EXPECT_EQ(s.DECODERNO, 40);
    EXPECT_EQ(s.BAUD, 9600);
    EXPECT_EQ(s.LANPATH, "dienst:20000");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"restart LAN.DRV 2"}));
    ASSERT_EQ(run("OPTION DECODER 20 2 3 2400 2"), 0);
    EXPECT_EQ(s.COM, 2);
    EXPECT_EQ(s.DRIVER, "MODEM.DRV");
    // From here the fake refuses the restart; the list has no entry for 50 either.
    host.restartResult = MacroErrorDriverStart;
    EXPECT_EQ(run("OPTION DECODER 50 0 0 0"), MacroErrorDriverStart);
    // Without a list the command fails before it asks the host for a restart, hence the empty
    // calls.
    host.decoderListThere = false;
    host.calls.clear();
    EXPECT_EQ(run("OPTION DECODER 0 0 0 0"), MacroErrorDriverStart);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(run("OPTION DECODER 0 0 0"), MacroErrorArgumentMissing);
    EXPECT_EQ(run("OPTION DECODER 0 0 \"x\" 0"), MacroErrorArgumentKind);
    // Online nothing changes.
    host.state = 1;
    // The line returns 0, but PORT stays 0 instead of taking a 9.
    ASSERT_EQ(run("OPTION DECODER 40 9 9 9"), 0);
    EXPECT_EQ(s.PORT, 0);
}

TEST_F(OptionCommandTest, ShortDialsAndEditorAnswerAsUnavailable) {
    host.memory.addFile("/D/ALT.BPK", std::string(128, '\0'));
    EXPECT_EQ(run("KURZWAHL LADEN \"alt.bpk\""), 0);
    EXPECT_EQ(run("KURZWAHL NAECHSTE"), 0);
    // The name is given with .bmk, yet ALT.BPK is removed, so the extension in the line does not
    // decide which file goes.
    EXPECT_EQ(run("KURZWAHL LOESCHEN \"alt.bmk\""), 0);
    EXPECT_EQ(file("ALT.BPK"), "<none>");
    // The file is already gone, and deleting it again still returns 0.
    EXPECT_EQ(run("KURZWAHL LOESCHEN \"alt\""), 0);
    EXPECT_EQ(run("KURZWAHL LADEN 5"), MacroErrorArgumentKind);
    EXPECT_EQ(run("KURZWAHL QUATSCH"), MacroErrorNoSubWord);
    EXPECT_EQ(run("EDITOR \"brief.txt\""), 0);
    EXPECT_EQ(run("EDITOR 3"), MacroErrorArgumentKind);
    // The user learns of the outcome through messages, not error codes, so a macro goes on after
    // these lines.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"message 200", "message 200", "message 204", "message 13"}));
}

}  // namespace
