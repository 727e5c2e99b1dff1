/*
 * Feeds macro lines on pages, the directory, the printer and the shell to the commands, then
 * compares the returned code with the calls the host recorded. A line that succeeds returns 0 and
 * may leave an effect such as `show 1`; a refused one returns a MacroError code. Lines within a
 * test share one fixture, so the printer state, variables and an opened data file carry over from
 * line to line.
 */
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "macro/macro_errors.h"

using namespace zz;
using zz::testing::MacroCommandTest;

namespace {

using PageCommandsTest = MacroCommandTest;

TEST_F(PageCommandsTest, PagesByNameOrNumber) {
    host.pages = {"Wetter", "Boerse", "Sport"};
    // An index from zero, so lines that name no page act on "Boerse". Macro lines count from one:
    // `SEITE LADEN 1` shows index 0, and with three pages both 0 and 4 are out of range.
    host.current = 1;
    // Rows that expect an error carry no effect text. Rows after the deletes still find "Sport" at
    // index 2, so the three pages must still be there. A number where a new name belongs is an
    // error of argument kind.
    expectEffects({
        {"SEITE LADEN", 0, "show 1"},
        {"SEITE LADEN \"Sport\"", 0, "show 2"},
        {"SEITE LADEN 1", 0, "show 0"},
        {"SEITE LADEN 0", MacroErrorPageNotFound, nullptr},
        {"SEITE LADEN 4", MacroErrorPageNotFound, nullptr},
        {"SEITE LADEN \"Kino\"", MacroErrorPageNotFound, nullptr},
        {"SEITE SPEICHERN", 0, "store "},
        {"SEITE SPEICHERN \"Neu\"", 0, "store Neu"},
        {"SEITE SPEICHERN 3", MacroErrorArgumentKind, nullptr},
        {"SEITE DRUCKEN", 0, "printscreen"},
        {"SEITE LOESCHEN", 0, "delete 1"},
        {"SEITE LOESCHEN 3", 0, "delete 2"},
        {"SEITE LOESCHEN 9", MacroErrorPageNotFound, nullptr},
        {"SEITE UMBENENNEN 2 \"Kurse\"", 0, "rename Kurse 1"},
        {"SEITE UMBENENNEN \"Wetter\" 5", MacroErrorArgumentKind, nullptr},
        {"SEITE UMBENENNEN \"Kino\" \"x\"", MacroErrorPageNotFound, nullptr},
        {"SEITE UMBENENNEN", MacroErrorArgumentMissing, nullptr},
        {"SEITE KOPIEREN \"Sport\" \"C:\\ALT\"", 0, "copy C:\\ALT 2"},
        {"SEITE QUATSCH", MacroErrorNoSubWord, nullptr},
        {"VERZEICHNIS DRUCKEN", 0, "printdir"},
        {"VERZEICHNIS LOESCHEN", 0, "deletedir"},
        {"VERZEICHNIS WECHSELN \"C:\\ALT\"", 0, "chdir C:\\ALT"},
        {"VERZEICHNIS WECHSELN 3", MacroErrorArgumentKind, nullptr},
        {"VERZEICHNIS LISTEN", 0, "list"},
        {"VERZEICHNIS RESTAURIEREN", 0, "restore"},
        {"VERZEICHNIS DIASHOW", 0, "slides 15 all"},
        {"VERZEICHNIS DIASHOW 5 0", 0, "slides 5 all"},
        {"VERZEICHNIS DIASHOW 5 1", 0, "slides 5 graphic"},
        {"VERZEICHNIS DIASHOW \"5\"", MacroErrorArgumentKind, nullptr},
        {"VERZEICHNIS QUATSCH", MacroErrorNoSubWord, nullptr},
    });
    // The search answers through `values.found`, counted from one, so index 1 gives 2. A miss is
    // no error: the line returns 0 and sets found to 0.
    ASSERT_EQ(run("SEITE SUCHEN \"Boerse\""), 0);
    EXPECT_EQ(values.found, 2);
    ASSERT_EQ(run("SEITE SUCHEN \"Kino\""), 0);
    EXPECT_EQ(values.found, 0);
}

TEST_F(PageCommandsTest, AnEmptyDirectoryShowsNothing) {
    host.calls.clear();
    EXPECT_EQ(run("SEITE LADEN"), 0);
    EXPECT_EQ(run("SEITE LADEN 1"), MacroErrorPageNotFound);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(PageCommandsTest, Printer) {
    EXPECT_EQ(run("DRUCKER SENDEN \"x\""), MacroErrorPrinterNotOpen);
    ASSERT_EQ(run("DRUCKER OEFFNEN"), 0);
    ASSERT_EQ(run("DRUCKER SCHREIBEN \"Summe: \" 12"), 0);
    ASSERT_EQ(run("DRUCKER SCHLIESSEN"), 0);
    EXPECT_EQ(host.printed, "\x1b@Summe: 12\r\n\f");
    EXPECT_EQ(run("DRUCKER SENDEN \"x\""), MacroErrorPrinterNotOpen);
    // A failed open must leave the printer closed, or later lines would write to a printer that is
    // not ready.
    host.printerFails = 1;
    EXPECT_EQ(run("DRUCKER OEFFNEN"), MacroErrorPrinterNotReady);
    EXPECT_FALSE(commands.printerOpen());
    EXPECT_EQ(run("DRUCKER QUATSCH"), MacroErrorNoSubWord);
    // A new run starts with the printer closed.
    host.printerFails = 0;
    ASSERT_EQ(run("DRUCKER OEFFNEN"), 0);
    commands.resetForRun();
    EXPECT_EQ(run("DRUCKER SENDEN \"x\""), MacroErrorPrinterNotOpen);
}

TEST_F(PageCommandsTest, ShellRefusesCommandsBuiltFromServiceTextUnlessAllowed) {
    const auto assign = [this](std::string_view line) {
        const MacroLineText text = normalisedMacroLine(line);
        return eval.runAssignment(MacroCursor(text.view()));
    };
    host.rows[0] = "rm -rf ~";
    // Takes the 8 characters of the row into BEFEHL. The assignments below pass them on whole,
    // inside a longer text and into EF1.
    ASSERT_EQ(run("LESEN 1 1 8 BEFEHL"), 0);
    ASSERT_EQ(assign("KOPIE = BEFEHL"), 0);
    ASSERT_EQ(assign("MIT = \"echo \" BEFEHL"), 0);
    ASSERT_EQ(assign("EF1 = BEFEHL"), 0);
    ASSERT_EQ(assign("EIGEN = \"ls\""), 0);
    ASSERT_EQ(assign("EF2 = EIGEN \" -l\""), 0);
    // Whatever the page said, also copied or built into another text, is refused.
    // A data file may hold what a page said.
    for (const char* line : {"DATEI OEFFNEN \"B.TXT\" T S", "DATEI SCHREIBEN \"ls\"", "DATEI OEFFNEN \"B.TXT\" T L",
                             "DATEI LESEN GELESEN"})
        ASSERT_EQ(run(line), 0) << line;
    for (const char* line :
         {"DOS BEFEHL", "DOS KOPIE", "AUSFUEHREN MIT", "DOS EF1", "DOS ZGR BEFEHL", "DOS GELESEN", "DOS 5"})
        EXPECT_EQ(run(line), MacroErrorArgumentKind) << line;
    // Text of the macro's own making runs, and a variable given new text is clean again.
    ASSERT_EQ(assign("KOPIE = \"pwd\""), 0);
    for (const char* line : {"DOS \"ls -l\"", "AUSFUEHREN", "DOS EIGEN", "DOS EF2", "DOS KOPIE"})
        EXPECT_EQ(run(line), 0) << line;
    // The exact list also proves that none of the refused lines reached the host. `AUSFUEHREN`
    // without an argument gives an empty command.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"shell ls -l", "shell ", "shell ls", "shell ls -l", "shell pwd"}));
    host.shellOn = true;
    host.calls.clear();
    // BEFEHL still holds the page text; what changed since the refusal is the host's setting.
    EXPECT_EQ(run("DOS BEFEHL"), 0);
    EXPECT_EQ(host.calls, std::vector<std::string>{"shell rm -rf ~"});
}

}  // namespace
