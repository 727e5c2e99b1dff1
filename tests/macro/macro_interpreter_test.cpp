// The line loop and the control commands: small macro files with the
// variables and result codes they must leave.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "macro/macro_keywords.h"
#include "unavailable_macro_commands.h"
#include "macro_interpreter_fakes.h"

using namespace zz;
using zz::testing::InterpreterRig;

namespace {

// One macro file with the result code of its run and the number variables to look at afterwards;
// variables that are not listed are not checked. The value -9999 also comes back for a variable
// that holds a text.
struct ProgramCase {
    const char* what;
    const char* text;
    int result;
    std::map<std::string, int> numbers;  // -9999: the variable must not exist
};

const ProgramCase kPrograms[] = {
    {"one-line WENN true runs its statement, then the next line",
     "X = 1\nWENN X = 1 DANN Y = 5\nZ = 2\n", 0, {{"Y", 5}, {"Z", 2}}},
    {"one-line WENN false skips only its statement",
     "X = 2\nWENN X = 1 DANN Y = 5\nZ = 2\n", 0, {{"Y", -9999}, {"Z", 2}}},
    {"WENN on a bare value", "WENN 3 DANN Y = 1\nWENN 0 DANN Z = 1\n", 0, {{"Y", 1}, {"Z", -9999}}},
    {"block true runs the branch and skips SONST",
     "X = 1\nWENN X = 1 DANN\n A = 1\n WENN X = 2 DANN GEHEZU L\n P = 1\nSONST\n A = 2\nWENNENDE\nC = 1\n:L\n", 0,
     {{"A", 1}, {"P", 1}, {"C", 1}}},
    {"block false goes on after SONST, passing a one-line WENN",
     "X = 2\nWENN X = 1 DANN\n A = 1\n WENN X = 2 DANN GEHEZU L\n P = 1\nSONST\n A = 2\nWENNENDE\nC = 1\n:L\n", 0,
     {{"A", 2}, {"P", -9999}, {"C", 1}}},
    {"false block skips a nested block",
     "WENN 0 DANN\n WENN 1 DANN\n  A = 1\n SONST\n  A = 3\n WENNENDE\n P = 1\nWENNENDE\nC = 1\n", 0,
     {{"A", -9999}, {"P", -9999}, {"C", 1}}},
    {"comparisons of numbers and texts",
     "WENN 2 <= 2 DANN P = 1\nWENN 3 >= 4 DANN C = 1\nWENN 1 <> 2 DANN Q = 1\n"
     "WENN \"ab\" < \"b\" DANN R = 1\nWENN \"\x81\" > \"z\" DANN U = 1\n",
     0, {{"P", 1}, {"C", -9999}, {"Q", 1}, {"R", 1}, {"U", 1}}},
    {"a line holding WENNE is a WENNENDE", "WENN A = \"WENNE\" DANN P = 1\nC = 1\n", 0, {{"P", -9999}, {"C", 1}}},
    {"SOLANGE runs its body three times",
     "I = 0\nN = 0\nSOLANGE I < 3\n I = I + 1\n N = N + 1\nSOLANGEENDE\n", 0, {{"I", 3}, {"N", 3}}},
    {"false SOLANGE skips a nested loop",
     "SOLANGE 0\n SOLANGE 1\n SOLANGEENDE\n A = 1\nSOLANGEENDE\nP = 1\n", 0, {{"A", -9999}, {"P", 1}}},
    {"the SOLANGE skip counts SOL anywhere in a line",
     "SOLANGE 0\n Z = \"SOL\"\nSOLANGEENDE\nA = 1\nSOLANGEENDE\nP = 1\n", 0, {{"A", -9999}, {"P", 1}}},
    {"VON counts 1 to 3", "H = 0\nVON I = 1 BIS 3\n H = H + I\nVONENDE\n", 0, {{"H", 6}, {"I", 4}}},
    {"VON runs at least once", "N = 0\nVON I = 5 BIS 1\n N = N + 1\nVONENDE\n", 0, {{"N", 1}, {"I", 6}}},
    {"VON without a variable, with a step", "N = 0\nVON 1 BIS 3 SCHRITT 2\n N = N + 1\nVONENDE\n", 0, {{"N", 2}}},
    {"a body that changes the loop variable", "N = 0\nVON I = 1 BIS 10\n I = 10\n N = N + 1\nVONENDE\n", 0,
     {{"N", 1}, {"I", 11}}},
    {"loop counters compare beyond 16 bits",
     "N = 0\nVON I = 32760 BIS 32767\n N = N + 1\nVONENDE\n", 0, {{"N", 8}, {"I", -32768}}},
    {"nested VON loops", "N = 0\nVON I = 1 BIS 3\n VON J = 1 BIS 4\n  N = N + 1\n VONENDE\nVONENDE\n", 0,
     {{"N", 12}}},
    {"VONENDE without VON goes on", "VONENDE\nA = 1\n", 0, {{"A", 1}}},
    {"SOLANGEENDE without SOLANGE", "SOLANGEENDE\nA = 1\n", MacroErrorWhileEndWithoutWhile, {{"A", -9999}}},
    {"GEHEZU forward out of a loop leaves it",
     "VON I = 1 BIS 5\n WENN I = 2 DANN GEHEZU RAUS\nVONENDE\n:RAUS\nN = 1\nVONENDE\nVON J = 1 BIS 2\nVONENDE\n", 0,
     {{"I", 2}, {"N", 1}, {"J", 3}}},
    {"GEHEZU backward out of a loop, thirty times",
     "N = 0\n:OBEN\nN = N + 1\nSOLANGE 1\n WENN N < 30 DANN GEHEZU OBEN\n GEHEZU WEITER\nSOLANGEENDE\n:WEITER\n", 0,
     {{"N", 30}}},
    {"GEHEZU forward inside a loop stays in it",
     "N = 0\nVON I = 1 BIS 3\n GEHEZU IN\n N = 100\n :IN\n N = N + 1\nVONENDE\n", 0, {{"N", 3}}},
    {"a label on the last line ends the run", "GEHEZU ENDE\nA = 1\n:ENDE", 0, {{"A", -9999}}},
    {"the label is found as a substring",
     "GEHEZU ENDE\n:ENDEX\nA = 1\nGEHEZU FERTIG\n:ENDE\nP = 1\n:FERTIG\n", 0, {{"A", 1}, {"P", -9999}}},
    {"GEHEZU with the colon written", "A = 0\n:L\nA = A + 1\nWENN A < 3 DANN GEHEZU :L\n", 0, {{"A", 3}}},
    // The search starts at the first line, so a jump line that holds the
    // pattern itself is found first: the run goes on below it.
    {"GEHEZU finds its own line", "GEHEZU \":L\"\nA = 1\n:L\n", 0, {{"A", 1}}},
    {"a missing label", "GEHEZU NIRGENDS\nA = 1\n", MacroErrorLabelNotFound, {{"A", -9999}}},
    {"BEI FEHLER without a name catches and goes on", "BEI FEHLER\nGEHEZU NIRGENDS\nA = FE\n", 0, {{"A", 410}}},
    {"BEI FEHLER 0 switches the handler off", "BEI FEHLER\nBEI FEHLER 0\nX = 1 / 0\nA = 1\n",
     MacroErrorArgumentKind, {{"A", -9999}}},
    {"BEI needs FEHLER", "BEI 3\n", MacroErrorArgumentKind, {}},
    {"a word that is no command is an assignment without =", "WAS DENN\n", MacroErrorSyntax, {}},
    {"MAKRO ENDE stops the level", "A = 1\nMAKRO ENDE 7\nA = 2\nP = MEZ\n", 0, {{"A", 1}, {"P", -9999}}},
    {"MAKRO with an unknown sub-word", "MAKRO ZAUBERN \"X\"\n", MacroErrorNoSubWord, {}},
    {"MAKRO TIMEOUT needs 0 or 1", "MAKRO TIMEOUT 2\n", MacroErrorArgumentKind, {}},
    {"KONTROLLE needs an argument", "KONTROLLE\n", MacroErrorArgumentMissing, {}},
    {"START refuses a time that cannot come", "START 25:00\n", MacroErrorArgumentKind, {}},
    {"START needs : or .", "START 12 00\n", MacroErrorArgumentKind, {}},
    {"a condition needs a value", "SOLANGE\n", MacroErrorSyntax, {}},
    {"a condition with two values", "WENN 1 2 DANN A = 1\n", MacroErrorNoOperator, {}},
    {"a condition of mixed kinds", "WENN 1 = \"1\" DANN A = 1\n", MacroErrorKindsDiffer, {}},
    {"an operator pair that is not allowed", "WENN 1 => 1 DANN A = 1\n", MacroErrorOperator, {}},
    {"WENN without DANN", "WENN 1 = 1 A = 1\n", MacroErrorThenMissing, {}},
    {"VON without BIS", "VON I = 1 ZU 3\nVONENDE\n", MacroErrorNoOperator, {}},
    {"VON with a text start", "VON \"A\" BIS 3\nVONENDE\n", MacroErrorKindsDiffer, {}},
    {"VON with a wrong step word", "VON 1 BIS 3 WEITE 2\nVONENDE\n", MacroErrorNoSubWord, {}},
    {"short and empty lines are passed over", "\n\r\n;\nA = 1\n \nP = 2", 0, {{"A", 1}, {"P", 2}}},
};

TEST(MacroInterpreter, ProgramsLeaveTheirVariablesAndResults) {
    for (const ProgramCase& c : kPrograms) {
        // Each program needs an empty set of variables, or the -9999 checks could meet values left
        // by the one before.
        InterpreterRig rig;
        EXPECT_EQ(rig.run(c.text), c.result) << c.what;
        for (const auto& [name, value] : c.numbers) EXPECT_EQ(rig.number(name), value) << c.what << ": " << name;
        // Holds for the failing programs too: an error has to unwind the level and the running
        // mark just as a normal end does.
        EXPECT_EQ(rig.state.level, 0) << c.what;
        EXPECT_FALSE(rig.state.macroRunning) << c.what;
    }
}

TEST(MacroInterpreter, OneLineWennContinuesAtTheDannTokenNotAtAQuotedOne) {
    InterpreterRig rig;
    // The text after the first DANN contains the word again. An X of 9 would mean that the quoted
    // part had been run as the statement.
    EXPECT_EQ(rig.run("WENN 1 DANN A = \"DANN X = 9\"\n"), 0);
    EXPECT_EQ(rig.text("A"), "DANN X = 9");
    EXPECT_EQ(rig.number("X"), -9999);
    // Umlauts before the statement are written as two letters in the
    // normalised line; the statement still starts at the right byte.
    EXPECT_EQ(rig.run("WENN \"\x84\" = \"\x84\" DANN \x84 = 3\n", "U.BPM"), 0);
    // The name byte 0x84 is normalised to AE, so the variable is found under the two letters.
    EXPECT_EQ(rig.number("AE"), 3);
}

// SOLANGE may be nested 21 deep and VON 20 deep, so 22 and 21 openings are one too many. None of
// these programs closes its loops, and the shorter ones still end with 0: a loop left open at the
// end of the file is no error.
TEST(MacroInterpreter, NestingLimitsOfLoops) {
    std::string whiles, counts;
    for (int i = 0; i < 22; ++i) whiles += "SOLANGE 1\n";
    for (int i = 0; i < 21; ++i) counts += "VON 1 BIS 2\n";
    InterpreterRig rig;
    EXPECT_EQ(rig.run(whiles), MacroErrorNestedTooDeep);
    // The message number is 4000 plus the result code and the fake host puts M in front of it, so
    // code 416 reads "M4416 (416)".
    EXPECT_EQ(rig.host.boxes.back().second.at(0), "M4416 (416)");
    EXPECT_EQ(rig.run(counts, "V.BPM"), MacroErrorNestedTooDeep);
    // One fewer of each is fine.
    whiles.erase(0, 10);
    // Takes off one whole line: "VON 1 BIS 2" and its line feed are 12 characters.
    counts.erase(0, 12);
    // The jump forward has to leave 21 open loops at once.
    EXPECT_EQ(rig.run(whiles + "GEHEZU E\n:E\nA = 1\n", "W2.BPM"), 0);
    EXPECT_EQ(rig.run(counts + "A = 2\n", "V2.BPM"), 0);
    // Both programs set A in the same rig, so 2 shows that the second one reached its last line.
    EXPECT_EQ(rig.number("A"), 2);
}

TEST(MacroInterpreter, ErrorBoxNamesTheCodeAndTheLineAsWritten) {
    InterpreterRig rig;
    EXPECT_EQ(rig.run("A = 1\n  x = 1 / 0 ; teilen\r\nP = 1\n"), MacroErrorArgumentKind);
    ASSERT_EQ(rig.host.boxes.size(), 1u);
    EXPECT_EQ(rig.host.boxes[0].first, MacroBoxInformation);
    // The box keeps the leading blanks, the small letter and the comment, and drops only the line
    // ending. The normalised copy that was evaluated would not help the user find the line.
    EXPECT_EQ(rig.host.boxes[0].second, (std::vector<std::string>{"M4413 (413)", "  x = 1 / 0 ; teilen"}));
    EXPECT_EQ(rig.interpreter.lastOutcome().result, 413);
    EXPECT_EQ(rig.number("P"), -9999);

    // Quiet runs report only through the outcome.
    InterpreterRig quiet;
    // With quiet errors on, the caller has to fetch the code and the line from lastOutcome(),
    // since no box appears.
    quiet.interpreter.setQuietErrors(true);
    EXPECT_EQ(quiet.run("GEHEZU X\n"), MacroErrorLabelNotFound);
    EXPECT_TRUE(quiet.host.boxes.empty());
    EXPECT_EQ(quiet.interpreter.lastOutcome().line, "GEHEZU X");
}

TEST(MacroInterpreter, MissingFileIsReportedWithItsName) {
    InterpreterRig rig;
    // The name has no extension, so .BPM is added before the file is looked for, and the box shows
    // the completed name.
    EXPECT_EQ(rig.interpreter.runMacroFile("FEHLT"), MacroErrorFileNotOpened);
    ASSERT_EQ(rig.host.boxes.size(), 1u);
    // A file that cannot be opened at the start gets an error box, while an error in a line gets
    // an information box.
    EXPECT_EQ(rig.host.boxes[0].first, MacroBoxError);
    EXPECT_EQ(rig.host.boxes[0].second, (std::vector<std::string>{"M4401 (401)", "FEHLT.BPM"}));
    // A called macro that is missing fails the calling line.
    EXPECT_EQ(rig.run("MAKRO AUSFUEHREN \"WEG\"\n"), MacroErrorFileNotOpened);
    // The second box line is now the calling line and not the file name.
    EXPECT_EQ(rig.host.boxes.back().second.at(1), "MAKRO AUSFUEHREN \"WEG\"");
}

TEST(MacroInterpreter, RunsFromTheMacroDirectoryAndComesBack) {
    InterpreterRig rig;
    // The directory that must be current again after the run.
    rig.files.current = "C:\\ZZ\\";
    rig.files.add("TEST.BPM", "A = 1\n");
    EXPECT_EQ(rig.interpreter.runMacroFile("C:\\MAKROS\\TEST"), 0);
    // The first change goes to the macro's own directory, without the closing backslash, the
    // second back to the old one. The fake finds files by name alone, so this list is the only
    // sign of the changes.
    EXPECT_EQ(rig.files.directories, (std::vector<std::string>{"C:\\MAKROS", "C:\\ZZ\\"}));
    EXPECT_EQ(rig.number("A"), 1);
    EXPECT_EQ(rig.commands.resets, 1);
}

TEST(MacroInterpreter, EscStopsARunawayLoopBeforeTheNextLine) {
    InterpreterRig rig;
    // The first 1000 polls see no key and the next one sees Esc.
    rig.host.escapeAfterPolls = 1000;
    EXPECT_EQ(rig.run("N = 0\nSOLANGE 1\n N = N + 1\nSOLANGEENDE\n"), MacroStoppedByUser);
    // Exactly one poll past the limit: after Esc is seen, nothing may ask for keys again.
    EXPECT_EQ(rig.host.polls, 1001);
    EXPECT_GT(rig.number("N"), 300);
    ASSERT_EQ(rig.host.boxes.size(), 1u);
    // A stop by the user shows the bare message, with neither a code in brackets nor a line, and
    // the outcome's line is empty as well.
    EXPECT_EQ(rig.host.boxes[0].second, std::vector<std::string>{"M4098"});
    EXPECT_EQ(rig.interpreter.lastOutcome().line, "");
}

TEST(MacroInterpreter, IdleStepOncePerLineAndTheHistoryClearedPerLevel) {
    InterpreterRig rig;
    rig.files.add("SUB.BPM", "P = 1\n");
    EXPECT_EQ(rig.run("A = 1\n\nMAKRO AUSFUEHREN \"SUB\"\n;\nC = 1\n"), 0);
    // A, MAKRO and C in the caller (";" and the empty line are too short);
    // B in the called macro.
    EXPECT_EQ(rig.host.idleSteps, 4);
    // Once for the started macro and once for the one it calls.
    EXPECT_EQ(rig.host.historyClears, 2);
}

TEST(MacroInterpreter, ErrorMacroRunsWithItsHandlerOff) {
    InterpreterRig rig;
    rig.files.add("FEHLER.BPM", "R = FE\nX = 1 / 0\nNICHT = 1\n");
    // The first GEHEZU NIX fails with 410 and starts the error macro, which copies FE to R and
    // then fails itself with 413. The caller goes on behind its failed line and reads 413 into A.
    // The second GEHEZU NIX is caught in the same way, so P is reached.
    EXPECT_EQ(rig.run("BEI FEHLER \"FEHLER\"\nGEHEZU NIX\nA = FE\nGEHEZU NIX\nP = 1\n"), 0);
    EXPECT_EQ(rig.number("R"), 410);
    // The error inside the error macro ended it and only set FE.
    EXPECT_EQ(rig.number("NICHT"), -9999);
    EXPECT_EQ(rig.number("A"), 413);
    EXPECT_EQ(rig.number("P"), 1);
    EXPECT_TRUE(rig.host.boxes.empty());
    // The handler is off while the error macro runs, which keeps an error in there from starting
    // it again, and must be on again afterwards.
    EXPECT_TRUE(rig.state.errorHandlerOn);
}

TEST(MacroInterpreter, SixLevelsAndTheSeventhCallIsRefused) {
    InterpreterRig rig;
    // Each file sets its own variable and calls the next one. L7 exists, so the call from L6 fails
    // because of the depth and not because of a missing file.
    for (int i = 1; i <= 7; ++i)
        rig.files.add("L" + std::to_string(i) + ".BPM",
                      "D" + std::to_string(i) + " = 1\nMAKRO AUSFUEHREN \"L" + std::to_string(i + 1) + "\"\n");
    EXPECT_EQ(rig.interpreter.runMacroFile("L1"), MacroErrorTooManyLevels);
    EXPECT_EQ(rig.number("D6"), 1);
    EXPECT_EQ(rig.number("D7"), -9999);
    // Shown once, with the line of the outermost macro.
    ASSERT_EQ(rig.host.boxes.size(), 1u);
    EXPECT_EQ(rig.host.boxes[0].second, (std::vector<std::string>{"M4902 (902)", "MAKRO AUSFUEHREN \"L2\""}));

    // A macro calling itself ends the same way.
    EXPECT_EQ(rig.run("MAKRO AUSFUEHREN \"SELBST\"\n", "SELBST.BPM"), MacroErrorTooManyLevels);
}

TEST(MacroInterpreter, CalledMacroEndsWithATextForItsCaller) {
    InterpreterRig rig;
    // MAKRO ENDE leaves the macro from inside an open VON, so the loop depth of this level has to
    // be dropped with it.
    rig.files.add("UNTER.BPM", "VON I = 1 BIS 3\n MAKRO ENDE \"fertig\"\nVONENDE\nNIE = 1\n");
    EXPECT_EQ(rig.run("VON K = 1 BIS 2\n MAKRO AUSFUEHREN \"UNTER\"\n X = MET\nVONENDE\nY = 1\n"), 0);
    EXPECT_EQ(rig.text("X"), "fertig");
    // Neither the rest of the loop nor the line below it may run once the level has ended.
    EXPECT_EQ(rig.number("NIE"), -9999);
    // The caller's loop went on after the call, with its own depth.
    EXPECT_EQ(rig.number("K"), 3);
    EXPECT_EQ(rig.number("Y"), 1);
}

TEST(MacroInterpreter, LoopEndsInACalledMacroNeverReachIntoTheCaller) {
    InterpreterRig rig;
    rig.files.add("ENDEN.BPM", "SOLANGEENDE\n");
    rig.files.add("VENDE.BPM", "VONENDE\nZ = 1\n");
    // VENDE comes first because a lone VONENDE is passed over, while the SOLANGEENDE in ENDEN ends
    // the run. If loop depth were shared between levels, that SOLANGEENDE would match the caller's
    // SOLANGE and no error would come.
    EXPECT_EQ(rig.run("SOLANGE 1\n MAKRO AUSFUEHREN \"VENDE\"\n MAKRO AUSFUEHREN \"ENDEN\"\nSOLANGEENDE\n"),
              MacroErrorWhileEndWithoutWhile);
    EXPECT_EQ(rig.number("Z"), 1);
}

TEST(MacroInterpreter, OtherCommandWordsGoToTheCommands) {
    InterpreterRig rig;
    // A command's answer of 1 does not stop the macro: all four lines are handed on and the run
    // still gives 0.
    rig.commands.result = 1;
    EXPECT_EQ(rig.run("SENDEN \"A\"\nBTX WARTEN 5\nseite laden \"X\"\nDOS \"ls\"\n"), 0);
    EXPECT_EQ(rig.commands.codes, (std::vector<int>{KwSenden, KwBtx, KwSeite, KwDos}));
    // The rest starts directly behind the command word, so the blank is still there.
    EXPECT_EQ(rig.commands.rests.at(0), " \"A\"");
    // Command words are handed over in capitals, though the line was written in small letters.
    EXPECT_EQ(rig.commands.rests.at(2), " LADEN \"X\"");

    // Until the real commands are there, each one is no BTX word.
    MacroRunState state;
    MacroValues values;
    zz::testing::FakeMacroEnvironment environment;
    UnavailableMacroCommands none;
    MacroInterpreter interpreter(state, values, environment, none, rig.host, rig.files);
    rig.files.add("S.BPM", "A = 1\nSENDEN \"A\"\n");
    EXPECT_EQ(interpreter.runMacroFile("S"), MacroErrorSyntax);
    // The assignment before the refused command has already taken effect; a failing line undoes
    // nothing.
    EXPECT_EQ(values.variables.find("A")->number, 1);
}

TEST(MacroInterpreter, CheckModeWritesNothingAndWalksEveryLine) {
    InterpreterRig rig;
    zz::testing::FakeCheckCursor cursor;
    // Exactly as many lines as the text below has, so a line skipped or walked twice would show in
    // the count.
    cursor.lines = 13;
    rig.interpreter.setCheckCursor(&cursor);
    rig.state.checkMode = true;
    const char* text =
        "A = 1\nWENN A = 2 DANN\n P = 1\nSONST\n C = 1\nWENNENDE\nVON I = 1 BIS 3\n SENDEN \"X\"\nVONENDE\n"
        "SOLANGE 0\nSOLANGEENDE\nMAKRO ENDE\nQ = 1\n";
    EXPECT_EQ(rig.run(text), 0);
    // Assignments and the loop variable are examined without being stored.
    EXPECT_EQ(rig.values.variables.count(), 0);
    // Both branches of the WENN, the body of SOLANGE 0 and the line behind MAKRO ENDE are walked
    // too, since a check must look at lines that a real run would jump over.
    EXPECT_EQ(cursor.taken, 13);
    EXPECT_EQ(cursor.finished, 1);
    // One entry although the VON counts to 3: a check passes through a loop body once, and the
    // command is told that it is only being checked.
    EXPECT_EQ(rig.commands.checkModes, std::vector<bool>{true});
    EXPECT_TRUE(rig.host.boxes.empty());

    // A WENNENDE too many is found, and the editor shows the line.
    cursor = {};
    // More lines than the file has, so that the error and not the editor's end stops this check.
    cursor.lines = 100;
    EXPECT_EQ(rig.run("WENN 1 DANN\nWENNENDE\nWENNENDE\n", "C2.BPM"), MacroErrorIfEndWithoutIf);
    EXPECT_EQ(cursor.failingShown, 1);
    EXPECT_EQ(cursor.finished, 1);
    EXPECT_EQ(rig.host.boxes.back().second.at(1), "WENNENDE");

    // The editor's end ends the check.
    cursor = {};
    // The editor has a single line, so the check ends before the missing label in the second line
    // is looked at.
    cursor.lines = 1;
    EXPECT_EQ(rig.run("A = 1\nGEHEZU NIRGENDS\n", "C3.BPM"), 0);
}

TEST(MacroInterpreter, SingleStepAsksBeforeEachLine) {
    InterpreterRig rig;
    rig.state.singleStep = true;
    rig.state.displayOpen = true;
    // The second answer returns to normal running, so C = 3 is carried out without a question and
    // two boxes are all there are.
    rig.host.boxAnswers = {MacroStepContinue, MacroStepNormal};
    EXPECT_EQ(rig.run("A = 1\n:MARKE\nP = 2\nC = 3\n"), 0);
    ASSERT_EQ(rig.host.boxes.size(), 2u);
    EXPECT_EQ(rig.host.boxes[0].first, MacroBoxSingleStep);
    EXPECT_EQ(rig.host.boxes[0].second, (std::vector<std::string>{"M4402", "A = 1"}));
    // The label line was not asked about.
    EXPECT_EQ(rig.host.boxes[1].second.at(1), "P = 2");
    EXPECT_FALSE(rig.state.singleStep);
    EXPECT_FALSE(rig.state.displayOpen);
    // Leaving single step also closes the display window that was open from the start.
    EXPECT_EQ(rig.host.displayCloses, 1);
    EXPECT_EQ(rig.number("C"), 3);

    InterpreterRig cancel;
    cancel.state.singleStep = true;
    // The question comes before the line is run, so cancelling at P = 2 leaves A set and P
    // missing.
    cancel.host.boxAnswers = {MacroStepContinue, MacroStepCancel};
    EXPECT_EQ(cancel.run("A = 1\nP = 2\n"), MacroStoppedByUser);
    EXPECT_EQ(cancel.number("A"), 1);
    EXPECT_EQ(cancel.number("P"), -9999);
}

TEST(MacroInterpreter, DisplayWindowShowsFileLevelAndLines) {
    InterpreterRig rig;
    EXPECT_EQ(rig.run("KONTROLLE EIN\nA = 1\nP = 2\nKONTROLLE AUS\nC = 3\n"), 0);
    // The window is drawn for A, for P and for KONTROLLE AUS, which still finds it open. KONTROLLE
    // EIN opens it too late for its own line.
    ASSERT_EQ(rig.host.displays.size(), 3u);
    // The fake window has four lines: the heading, the current line behind an arrow and two lines
    // to come.
    EXPECT_EQ(rig.host.displays[0],
              (std::vector<std::string>{"Makrodatei: TEST.BPM   Stufe: 1", "--> A = 1", "    P = 2", "    KONTROLLE AUS"}));
    EXPECT_EQ(rig.host.displays[2].at(2), "    C = 3");
    EXPECT_EQ(rig.host.displayCloses, 1);
    EXPECT_FALSE(rig.state.displayOpen);

    // One answer is enough, because single step begins with the line after KONTROLLE 1 E.
    rig.host.boxAnswers = {MacroStepContinue};
    EXPECT_EQ(rig.run("KONTROLLE 1 E\nMAKRO EDITOR AUS\n", "K.BPM"), 0);
    // Neither the answer to continue nor MAKRO EDITOR AUS ends single step.
    EXPECT_TRUE(rig.state.singleStep);
}

TEST(MacroInterpreter, StartWaitsForTheClock) {
    InterpreterRig rig;
    rig.host.secondsPerTick = 1;
    EXPECT_EQ(rig.run("START 09:05:30\nA = 1\n"), 0);
    // The clock starts at 09:05:07 and moves one second a tick, so 09:05:30 is reached after 23
    // ticks.
    EXPECT_EQ(rig.host.ticks, 23);
    EXPECT_EQ(rig.number("A"), 1);

    // A date in the past of this year does not hold the time back.
    InterpreterRig dated;
    dated.host.secondsPerTick = 60;
    EXPECT_EQ(dated.run("START 01.01.26 10:00\n"), 0);
    // At a minute a tick, 09:05:07 becomes 10:00:07 after 55 ticks, the first reading that is not
    // before 10:00.
    EXPECT_EQ(dated.host.ticks, 55);
    // A date still to come waits until Esc; the macro goes on after it.
    dated.host.escapes = {false, false, false, true};
    dated.host.ticks = 0;
    EXPECT_EQ(dated.run("START 17.12 09:00\nA = 1\n", "D.BPM"), 0);
    // The first scripted key poll belongs to the START line itself. The next two find nothing and
    // are each followed by a tick, and the fourth sees Esc, which ends the wait but not the macro.
    EXPECT_EQ(dated.host.ticks, 2);
    EXPECT_EQ(dated.number("A"), 1);
}

}  // namespace

namespace {

TEST(MacroInterpreter, MakroFileOperationsAndSwitches) {
    InterpreterRig rig;
    // Whatever extension is written, the file commands use .BPM: ALT.TXT becomes ALT.BPM and B.X
    // becomes B.BPM, with its directory kept. The names A and LISTE get the extension added.
    EXPECT_EQ(rig.run("MAKRO LOESCHEN \"ALT.TXT\"\nMAKRO KOPIEREN \"A\" \"C:\\Z\\B.X\"\nMAKRO DRUCKEN \"LISTE\"\n"
                      "MAKRO TIMEOUT AUS\nSIGNAL\nSIGNAL\n"),
              0);
    EXPECT_EQ(rig.files.operations,
              (std::vector<std::string>{"delete ALT.BPM", "copy A.BPM C:\\Z\\B.BPM", "print LISTE.BPM"}));
    EXPECT_FALSE(rig.state.timeoutIsError);
    EXPECT_EQ(rig.host.bells, 2);

    // Lines that must fail before any file is touched or any switch is set, with a wrong kind of
    // argument told apart from a missing one.
    const std::pair<const char*, int> refused[] = {
        {"MAKRO LOESCHEN 3\n", MacroErrorArgumentKind},   {"MAKRO LOESCHEN\n", MacroErrorArgumentMissing},
        {"MAKRO KOPIEREN \"A\"\n", MacroErrorArgumentMissing}, {"MAKRO TIMEOUT\n", MacroErrorArgumentMissing},
        {"MAKRO EDITOR X\n", MacroErrorArgumentKind},     {"MAKRO AUSFUEHREN 1\n", MacroErrorArgumentKind},
    };
    for (const auto& [text, result] : refused) EXPECT_EQ(rig.run(text, "R.BPM"), result) << text;

    // A new run starts with the time-out as an error and the handler off.
    EXPECT_EQ(rig.run("BEI FEHLER\n", "H.BPM"), 0);
    // The flag outlasts the run that set it, so the next run really has something to reset.
    EXPECT_TRUE(rig.state.errorHandlerOn);
    EXPECT_EQ(rig.run("A = 1\n", "N.BPM"), 0);
    EXPECT_TRUE(rig.state.timeoutIsError);
    EXPECT_FALSE(rig.state.errorHandlerOn);
}

}  // namespace

namespace {

TEST(MacroDisplayLines, CutToTheWindowAndEmptyAfterTheText) {
    const std::string longName(60, 'N');
    // Two leading blanks and well over 70 characters, which lets one line show both the trimming
    // and the cutting.
    const std::string longLine = "  X = \"" + std::string(100, 'a') + "\"\r\n";
    const MacroFile file(longLine + "Y = 1\r\n" + longLine);
    MacroLine first;
    ASSERT_TRUE(file.lineAt(0, first));
    // The current line is passed as text, and the following ones are read from the file starting
    // at first.next, the offset of Y = 1. The last argument is the height of the window.
    const std::vector<std::string> lines = macroDisplayLines(longName, 3, longLine, file, first.next, 8);
    ASSERT_EQ(lines.size(), 8u);
    // The name of 60 letters is cut to 50, which leaves room for the level behind it.
    EXPECT_EQ(lines[0], "Makrodatei: " + std::string(50, 'N') + "   Stufe: 3");
    // The current line trimmed, the following ones as written; 70 characters each.
    EXPECT_EQ(lines[1], "--> " + longLine.substr(2, 68));
    EXPECT_EQ(lines[2], "    Y = 1");
    EXPECT_EQ(lines[3], "    " + longLine.substr(0, 70));
    // The file ends after its third line, but the list still has the full height, so old text in
    // the window is overwritten.
    for (int i = 4; i < 8; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)], "") << i;
}

}  // namespace

namespace {

TEST(MacroInterpreter, SingleStepShowsAnErrorWhereItHappens) {
    InterpreterRig rig;
    rig.state.singleStep = true;
    // One answer for the calling line and one for the line in the called macro. The two error
    // boxes behind them get the fake's default answer.
    rig.host.boxAnswers = {MacroStepContinue, MacroStepContinue};
    rig.files.add("UNTER.BPM", "GEHEZU NIX\n");
    EXPECT_EQ(rig.run("MAKRO AUSFUEHREN \"UNTER\"\n"), MacroErrorLabelNotFound);
    // Two questions and then two errors: in single step the error is shown at the inner line and
    // once more at the calling line. A normal run shows it once, for the outermost macro.
    ASSERT_EQ(rig.host.boxes.size(), 4u);
    EXPECT_EQ(rig.host.boxes[2].second, (std::vector<std::string>{"M4410 (410)", "GEHEZU NIX"}));
    EXPECT_EQ(rig.host.boxes[3].second, (std::vector<std::string>{"M4410 (410)", "MAKRO AUSFUEHREN \"UNTER\""}));
}

}  // namespace

namespace {

TEST(MacroInterpreter, AnEndingProgramStopsEveryLevel) {
    InterpreterRig rig;
    // BTX ENDE marks the program as ending and ends its own level.
    rig.commands.action = [](MacroCommandCall& call) {
        // The mark lies in the run state that the levels share, while the returned code ends just
        // the level that ran the command. Both are needed to stop the callers as well.
        call.state.programEnding = true;
        return static_cast<int>(MacroEndLevel);
    };
    rig.files.add("UNTER.BPM", "ENDE\nNIE = 1\n");
    // The inner level ends at ENDE, then the caller sees the mark and stops before AUCH. The
    // program ending is not an error, so the result is 0.
    EXPECT_EQ(rig.run("VON I = 1 BIS 3\n MAKRO AUSFUEHREN \"UNTER\"\n AUCH = 1\nVONENDE\n"), 0);
    EXPECT_EQ(rig.number("NIE"), -9999);
    EXPECT_EQ(rig.number("AUCH"), -9999);
    // The VON was in its first pass and was not counted on.
    EXPECT_EQ(rig.number("I"), 1);
    EXPECT_EQ(rig.run("A = 1\n", "DANACH.BPM"), 0);
    // A new run does not clear the mark, so even its first line is not carried out, though it
    // still reports 0.
    EXPECT_EQ(rig.number("A"), -9999);
}

}  // namespace
