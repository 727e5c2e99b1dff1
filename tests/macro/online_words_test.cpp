/*
 * Feeds macro lines for the online connection to the command interpreter and checks what they
 * cause. A test passes a line to run(), compares the returned code, then looks at what the fake
 * host recorded in sent and calls or at the variables and values a macro would see. The fake is
 * steered beforehand: state 0 is offline and 1 online, rows hold the page, and waitResults holds
 * the answers to waits. The records accumulate, so tests clear calls before comparing it.
 */
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "macro/macro_errors.h"

using namespace zz;
using zz::testing::MacroCommandTest;

namespace {

using OnlineWordsTest = MacroCommandTest;

TEST_F(OnlineWordsTest, SendingTextAndRawBytes) {
    ASSERT_EQ(run("SENDEN \"*20#\""), 0);
    // The hex digits become the bytes 1B 5B 48, which is ESC, "[" and "H"; the fake marks raw
    // output with <raw>.
    ASSERT_EQ(run("BTX SCHREIBEN $1B5B48"), 0);
    EXPECT_EQ(host.sent, "*20#<raw>\x1b[H");
    // Offline nothing goes out and the macro goes on.
    host.state = 0;
    EXPECT_EQ(run("SENDEN \"*21#\""), 0);
    EXPECT_EQ(host.sent, "*20#<raw>\x1b[H");
    // Back online, otherwise the next check would pass just because nothing is sent offline.
    host.state = 1;
    // An expression cut at 255 characters sends nothing.
    ASSERT_EQ(eval.runAssignment(MacroCursor(normalisedMacroLine("A = \"" + std::string(100, 'a') + "\"").view())), 0);
    // Three times 100 characters make 300, which is over the limit; the line still returns 0.
    EXPECT_EQ(run("SENDEN A A A"), 0);
    EXPECT_EQ(host.sent, "*20#<raw>\x1b[H");
}

TEST_F(OnlineWordsTest, ConnectSwitchesAndUnknownWords) {
    // A row holds the line, its result and the expected host call, with nullptr for none. Without
    // an argument ATTRIBUTE passes 2, while EIN passes 1 and AUS passes 0.
    expectEffects({
        {"ANWAHL", 0, "connect"},
        {"BTX ABWAHL", 0, "disconnect"},
        {"ATTRIBUTE", 0, "switch 0 2"},
        {"BTX AUFDECKEN EIN", 0, "switch 1 1"},
        {"FARBE 0", 0, "switch 2 0"},
        {"TIMEOUT AUS", 0, "switch 3 0"},
        {"FARBE 2", MacroErrorArgumentKind, nullptr},
        {"FARBE \"X\"", MacroErrorArgumentKind, nullptr},
        {"BTX TEXT", MacroErrorSyntax, nullptr},
        {"BTX QUATSCH", MacroErrorSyntax, nullptr},
    });
    EXPECT_EQ(run("BTX ENDE"), MacroEndLevel);
    EXPECT_TRUE(state.programEnding);
}

TEST_F(OnlineWordsTest, TheWordMayBeHandedOverAtTheStartOfTheLine) {
    const MacroLineText line = normalisedMacroLine("SENDEN \"*7#\"");
    MacroCursor cursor(line.view());
    // The keyword is given, but the cursor still stands in front of SENDEN, so the command has to
    // step over the word itself.
    MacroCommandCall call{KwSenden, cursor, state, eval};
    ASSERT_EQ(commands.run(call), 0);
    EXPECT_EQ(host.sent, "*7#");
}

TEST_F(OnlineWordsTest, ReadingPageRows) {
    host.rows[1] = "Preis: 12,50 DM";
    host.rowCount = 20;
    // Rows and columns count from 1: row 2 is rows[1], and column 5 is the "s" of "Preis".
    ASSERT_EQ(run("LESEN 2 5 10 T"), 0);
    EXPECT_EQ(text("T"), "s: 12,50 D");
    ASSERT_EQ(run("LESEN 2 T"), 0);
    EXPECT_EQ(text("T"), std::string("Preis: 12,50 DM") + std::string(25, ' '));
    // Column and length stay on the row; the row on the page.
    ASSERT_EQ(run("LESEN 2 38 10 T"), 0);
    EXPECT_EQ(text("T"), "   ");
    host.rows[19] = "letzte";
    // Row 99 is limited to rowCount 20, which is rows[19].
    ASSERT_EQ(run("LESEN 99 1 6 T"), 0);
    EXPECT_EQ(text("T"), "letzte");
    EXPECT_EQ(run("LESEN \"2\" T"), MacroErrorArgumentKind);
    EXPECT_EQ(run("LESEN 2"), MacroErrorArgumentMissing);
}

TEST_F(OnlineWordsTest, Waiting) {
    struct Case {
        const char* line;
        std::vector<int> answers;
        int result;
        std::vector<std::string> calls;
    };
    // Without a time the wait uses 60. An answer of 0 means success, and no answer ends in the
    // time-out error. Row 4 reaches the host as 3, counted from 0.
    const Case cases[] = {
        {"WARTEN 5", {}, 0, {"pause 5"}},
        {"WARTEN 10 \"Bitte\"", {}, MacroErrorTimeout, {"wait 10 Bitte"}},
        {"WARTEN \"Bitte\"", {0}, 0, {"wait 60 Bitte"}},
        {"WARTEN 3 \"Bitte\" 4", {1}, 1, {"waitrow 3 3 Bitte"}},
        {"WARTEN ENDE", {0}, 0, {"wait 60 \x1a"}},
        {"WARTEN 7 \"Bitte\" \"4\"", {}, MacroErrorArgumentKind, {}},
        {"WARTEN 7 8", {}, MacroErrorArgumentKind, {}},
    };
    for (const Case& c : cases) {
        host.calls.clear();
        host.waitResults = c.answers;
        EXPECT_EQ(run(c.line), c.result) << c.line;
        EXPECT_EQ(host.calls, c.calls) << c.line;
    }
    // With time-outs no error the wait goes on until the text comes ...
    state.timeoutIsError = false;
    host.calls.clear();
    // Two non-zero answers before the 0 make three waits.
    host.waitResults = {99, 99, 0};
    EXPECT_EQ(run("WARTEN 10 \"Bitte\""), 0);
    EXPECT_EQ(host.calls.size(), 3u);
    // ... but never beyond the loss of the line.
    host.state = 0;
    host.waitResults = {};
    EXPECT_EQ(run("WARTEN 10 \"Bitte\""), MacroErrorTimeout);
}

TEST_F(OnlineWordsTest, SearchingThePage) {
    host.rows[0] = "Uebersicht";
    host.rows[4] = "Der PREIS betraegt";
    host.rows[9] = "preis zwei";
    // A preset 77 shows that the search writes its result, also when it writes 0.
    values.found = 77;
    ASSERT_EQ(run("SUCHEN \"preis\""), 0);
    EXPECT_EQ(values.found, 5);
    // The start row is itself searched: from 5 the hit is row 5, from 6 it is row 10.
    ASSERT_EQ(run("SUCHEN \"preis\" 5"), 0);
    EXPECT_EQ(values.found, 5);
    ASSERT_EQ(run("SUCHEN \"preis\" 6 30"), 0);
    EXPECT_EQ(values.found, 10);
    ASSERT_EQ(run("SUCHEN \"fehlt\""), 0);
    EXPECT_EQ(values.found, 0);
    EXPECT_EQ(run("SUCHEN 5"), MacroErrorArgumentKind);
    EXPECT_EQ(run("SUCHEN \"x\" \"1\""), MacroErrorArgumentKind);
}

TEST_F(OnlineWordsTest, CheckModeHasNoEffect) {
    state.checkMode = true;
    for (const char* line : {"ANWAHL", "SENDEN \"x\"", "WARTEN 5", "WARTEN 5 \"x\"", "LESEN 1 T", "FARBE"})
        EXPECT_EQ(run(line), 0) << line;
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(host.sent, "");
    // LESEN returned 0 as well, yet the variable T was not set.
    EXPECT_EQ(text("T"), "<none>");
}

}  // namespace
