/*
 * Runs DIALOG and MELDUNG lines as a macro would and checks the result code and what reached the
 * host. Definition files go into the host's memory file system, run() executes one line, and the
 * test then reads the dialog from lastDialog or the box text from calls. The button and field text
 * the host answers with must end up in the macro values.
 */
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "macro/macro_errors.h"

using namespace zz;
using zz::testing::MacroCommandTest;

namespace {

using DialogCommandTest = MacroCommandTest;

// Two dialogs, so the reader has to pass over the first and match the name without regard to case.
// In the second, "Weg" at column 74, "Oben" in row 2, "Unten" in row 22 and "Zu breit:", which
// starts at column 50 with the same 20 and 30 that fit from column 2, are expected to be dropped.
constexpr const char* kDefinitions =
    "DIALOG \"andere\" 30 10\r\n"
    "KNO \"A\" 2 3\r\n"
    "DIA\r\n"
    "rem the dialog of the test\r\n"
    "dialog \"Anmelden\" 200 30\r\n"
    "tit \"Anmeldung beim Dienst, ein sehr langer Titel der nicht in die Breite passt\"\r\n"
    "KNO \"OK\" 2 20\r\n"
    "KNO \"Abbruch mit Text\" 20 20\r\n"
    "KNO \"Weg\" 74 20\r\n"
    "KNO \"Oben\" 2 2\r\n"
    "EIN \"Name:\" 2 4 20 30 Z\r\n"
    "EIN \"Zu breit:\" 50 5 20 30\r\n"
    "EIN \"Passwort:\" 2 6 10 8 VERDECKT\r\n"
    "TEX \"Hinweis\" 2 21\r\n"
    "TEX \"Unten\" 2 22\r\n"
    "ANDERES \"wird uebergangen\"\r\n"
    "DIA\r\n";

TEST_F(DialogCommandTest, ReadsTheNamedDialogClampedAndLeavesOutWhatDoesNotFit) {
    host.memory.addFile("/D/MASKE.DLG", kDefinitions);
    host.dialogButton = 2;
    ASSERT_EQ(run("DIALOG \"maske.dlg\" \"anmelden\""), 0);
    const MacroDialog& d = host.lastDialog;
    EXPECT_EQ(d.width, 76);
    EXPECT_EQ(d.height, 22);
    EXPECT_EQ(d.title.view(), "Anmeldung beim Dienst, ein sehr langer Titel der n");
    ASSERT_EQ(d.buttonCount, 2);
    EXPECT_EQ(d.buttons[0].label.view(), "OK");
    EXPECT_EQ(d.buttons[1].label.view(), "Abbruch m");
    ASSERT_EQ(d.fieldCount, 2);
    EXPECT_EQ(d.fields[0].label.view(), "Name:");
    EXPECT_EQ(d.fields[0].type, 'Z');
    EXPECT_EQ(d.fields[0].length, 30);
    EXPECT_EQ(d.fields[1].label.view(), "Passwort:");
    EXPECT_EQ(d.fields[1].type, 'V');
    ASSERT_EQ(d.textCount, 1);
    EXPECT_EQ(d.texts[0].text.view(), "Hinweis");
    EXPECT_EQ(values.dialogButton, 2);
    // The fake dialog writes "typed" into the first text it is handed, so this shows that the host
    // worked on the texts of the macro values.
    EXPECT_EQ(values.inputFields.field[0].view(), "typed");
}

TEST_F(DialogCommandTest, Errors) {
    // EIN has a single button, OFFEN lacks the closing DIA and ART has a number in place of a
    // label. ZWEI is complete, so its failures come from the macro line or from the host.
    host.memory.addFile("/D/EIN.DLG", "DIALOG \"x\" 30 10\r\nKNO \"OK\" 2 3\r\nDIA\r\n");
    host.memory.addFile("/D/OFFEN.DLG", "DIALOG \"x\" 30 10\r\nKNO \"OK\" 2 3\r\nKNO \"Nein\" 10 3\r\n");
    host.memory.addFile("/D/ART.DLG", "DIALOG \"x\" 30 10\r\nKNO 5 2 3\r\nDIA\r\n");
    host.memory.addFile("/D/ZWEI.DLG", "DIALOG \"x\" 30 10\r\nKNO \"OK\" 2 3\r\nKNO \"Nein\" 10 3\r\nDIA\r\n");
    struct Case {
        const char* line;
        int result;
    };
    const Case cases[] = {
        {"DIALOG \"fehlt.dlg\" \"x\"", MacroErrorDialogFile},
        {"DIALOG \"ein.dlg\" \"y\"", MacroErrorDialogNotFound},
        {"DIALOG \"ein.dlg\" \"x\"", MacroErrorDialogButtons},
        {"DIALOG \"offen.dlg\" \"x\"", MacroErrorDialogEnd},
        {"DIALOG \"art.dlg\" \"x\"", MacroErrorArgumentKind},
        {"DIALOG \"zwei.dlg\" 5", MacroErrorArgumentKind},
        {"DIALOG \"zwei.dlg\"", MacroErrorArgumentMissing},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.line), c.result) << c.line;
    // A nonzero answer from the host's dialog must come back as the error for a dialog that did
    // not open.
    host.dialogResult = 1;
    EXPECT_EQ(run("DIALOG \"zwei.dlg\" \"x\""), MacroErrorDialogOpen);
}

TEST_F(DialogCommandTest, MessageBoxTextIsCutTo70Characters) {
    ASSERT_EQ(run("MELDUNG \"Fertig: \" 12"), 0);
    ASSERT_EQ(run("MELDUNG \"" + std::string(80, 'x') + "\""), 0);
    ASSERT_EQ(host.calls.size(), 2u);
    EXPECT_EQ(host.calls[0], "box Fertig: 12");
    EXPECT_EQ(host.calls[1], "box " + std::string(70, 'x'));
}

}  // namespace
