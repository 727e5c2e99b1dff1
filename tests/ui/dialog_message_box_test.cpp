// Message boxes: layout, buttons and answers, the numbered messages shown
// through them, and how they look.
#include <gtest/gtest.h>

#include "dialog_harness.h"
#include "messages/message_file.h"
#include "platform/key_codes.h"
#include "ui/controls_button_group.h"
#include "ui/dialog_messages.h"
#include "ui/message_box.h"

namespace zz {
namespace {

using testing::DialogHarness;

// Checks the layout arithmetic alone, with no screen or input, on a grid of 80 columns and 34
// rows.
TEST(MessageBoxLayout, SizeAndButtonColumns) {
    struct Case {
        int kind;
        std::vector<std::string> lines;
        int width, height, column, row;
        std::vector<int> buttons;
        int firstLineRow;
    };
    // Worked through for the 50-character line: the width is 50 + 8 = 58, the column (80 - 58) / 2
    // = 11, the height 3 line rows + 6 = 9 and the row (34 - 9) / 2 = 12. Text starts at row 3,
    // but a single line is centred in the three-row minimum and lands on row 4. With two buttons
    // the minimum width is 2 * 15 = 30, which is why 20 characters do not give 28.
    const Case cases[] = {
        // Two short lines: still 3 lines high and 15 columns per button wide.
        {0x18, {"Hallo", "Welt"}, 15, 9, 32, 12, {2}, 3},
        {0x49, {std::string(20, 'x')}, 30, 9, 25, 12, {4, 16}, 4},
        {0x4C | 0x02, {"Frage"}, 45, 9, 17, 12, {3, 17, 31}, 4},
        // Hilfe is not added to three buttons.
        {0x100 | 0x02 | 0x40, {"a", "b", "c", "d"}, 45, 10, 17, 12, {3, 17, 31}, 3},
        {0x28, {std::string(50, 'y')}, 58, 9, 11, 12, {23}, 4},
        // A line too long for the screen is cut so the box fits.
        {0x88, {std::string(100, 'z')}, 79, 9, 0, 12, {34}, 4},
        // A tab line is empty and does not count for the width.
        {0x18, {"kurz", "\t", "auch kurz"}, 17, 9, 31, 12, {3}, 3},
        // An empty line ends the list.
        {0x18, {"eins", "", "drei"}, 15, 9, 32, 12, {2}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const MessageBoxLayout l = layoutMessageBox(c.kind, c.lines, 80, 34);
        EXPECT_EQ(l.width, c.width);
        EXPECT_EQ(l.height, c.height);
        EXPECT_EQ(l.column, c.column);
        EXPECT_EQ(l.row, c.row);
        EXPECT_EQ(l.buttonColumns, c.buttons);
        // The buttons sit on the last row but one, so a box nine rows high has them in row 7. The
        // click cases of the next test rely on this.
        EXPECT_EQ(l.buttonRow, c.height - 2);
        EXPECT_EQ(l.firstLineRow, c.firstLineRow);
    }
    // Twelve lines are cut to ten, and the height follows the lines kept: 10 + 6 = 16, not 18.
    std::vector<std::string> many(12, "Zeile");
    EXPECT_EQ(layoutMessageBox(0x18, many, 80, 34).lines.size(), 10u);
    EXPECT_EQ(layoutMessageBox(0x18, many, 80, 34).height, 16);
}

// Runs each box to its answer from a script. 2000 is the first button where there is OK or Ja,
// 2001 is Abbruch or Nein, and the three-way box 0x140 gives 2037 for Weiter and 2038 for Normal.
// Where OK is the sole button, Esc and a right click also answer 2000, so a caller can't get a
// cancel from such a box.
TEST(MessageBox, AnswersByKindAndInput) {
    struct Case {
        const char* what;
        int kind;
        std::function<void(testing::ScriptedHost&)> script;
        int expected;
    };
    // The click positions follow from the layout: 17 characters + 8 is less than the two-button
    // minimum of 30, so the box starts at column (80 - 30) / 2 = 25. Its buttons begin 4 and 16
    // columns further in, at 29 and 41, and each click lands three columns inside its button.
    const Case cases[] = {
        {"Esc with only OK answers OK", 0x18, [](auto& h) { h.key(KeyEsc); }, 2000},
        {"Enter with only OK", 0x88, [](auto& h) { h.key(KeyEnter); }, 2000},
        {"Esc with Abbruch", 0x49, [](auto& h) { h.key(KeyEsc); }, 2001},
        {"Enter with OK and Abbruch", 0x49, [](auto& h) { h.key(KeyEnter); }, 2000},
        {"Alt+A with OK and Abbruch", 0x49, [](auto& h) { h.key(altLetterCode('A')); }, 2001},
        {"Tab moves the mark to Abbruch", 0x49, [](auto& h) { h.keys({KeyTab, KeyEnter}); }, 2001},
        {"Space presses the marked button", 0x49, [](auto& h) { h.keys({KeyTab, KeyShiftTab, ' '}); }, 2000},
        {"Esc with Nein", 0x4C, [](auto& h) { h.key(KeyEsc); }, 2001},
        {"Alt+J", 0x4C, [](auto& h) { h.key(altLetterCode('J')); }, 2000},
        {"Enter is Weiter", 0x140, [](auto& h) { h.key(KeyEnter); }, 2037},
        {"Alt+N is Normal", 0x140, [](auto& h) { h.key(altLetterCode('N')); }, 2038},
        {"Esc is Abbruch", 0x140, [](auto& h) { h.key(KeyEsc); }, 2001},
        {"right click is Esc", 0x4C, [](auto& h) { h.rightClick(3, 3); }, 2001},
        {"right click with only OK", 0x18, [](auto& h) { h.rightClick(3, 3); }, 2000},
        {"click on Nein", 0x4C, [](auto& h) { h.click(25 + 16 + 3, 12 + 7); }, 2001},
        {"click on Ja", 0x4C, [](auto& h) { h.click(25 + 4 + 3, 12 + 7); }, 2000},
        {"click beside the buttons does nothing", 0x4C,
         [](auto& h) {
             // Column 40 lies just before Nein, which begins at 41. Were the click taken as Nein,
             // the box would already have closed with 2001; the Enter that follows answers 2000
             // instead.
             h.click(40, 12 + 7);
             h.key(KeyEnter);
         },
         2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogHarness h;
        const auto before = h.pixels();
        // The script has to be queued first, because messageBox does not return until the box is
        // answered.
        c.script(h.host);
        // Ja / Nein: a box of 30 columns from column 25, buttons in row 12 + 7.
        EXPECT_EQ(messageBox(h.engine, c.kind, {"Eine Frage an Sie"}), c.expected);
        // Whatever the answer, the box must leave no dialog level open and no changed pixel
        // behind.
        EXPECT_EQ(h.engine.level(), 0);
        EXPECT_EQ(h.pixels(), before);
    }
}

TEST(MessageBox, HilfeButtonAsksForHelpAndKeepsTheBox) {
    DialogHarness h;
    int helps = 0;
    h.engine.setHelpHandler([&] { ++helps; });
    // Alt+H presses the button and F1 asks directly. Both reach the help handler and leave the box
    // open, so it takes the final Enter to close it.
    h.host.keys({altLetterCode('H'), KeyF1, KeyEnter});
    EXPECT_EQ(messageBox(h.engine, 0x4A, {"Mit Hilfe"}), 2000);
    EXPECT_EQ(helps, 2);
}

TEST(MessageBox, BoxThatCannotOpenAnswersCancel) {
    DialogHarness h;
    // With no window depth allowed the box can't open, and no input is queued because none is
    // waited for. The answer is the one Esc would give: 2001 where there is Abbruch, 2000 where
    // there is only OK.
    h.windows.setDepthLimit(0);
    EXPECT_EQ(messageBox(h.engine, 0x49, {"x"}), 2001);
    EXPECT_EQ(messageBox(h.engine, 0x18, {"x"}), 2000);
    EXPECT_EQ(h.engine.level(), 0);
}

TEST(MessageBox, VisibleTextCursorIsHiddenDuringTheBox) {
    DialogHarness h;
    h.cursor.setTextCursor(5, 5);
    h.cursor.showTextCursor();
    bool hiddenDuring = false;
    // Samples the cursor while the box is up. The flag starts as false, so the test also fails if
    // the handler is not called.
    h.engine.setHelpHandler([&] { hiddenDuring = !h.cursor.visible(); });
    h.host.keys({KeyF1, KeyEsc});
    messageBox(h.engine, 0x18, {"x"});
    EXPECT_TRUE(hiddenDuring);
    EXPECT_TRUE(h.cursor.visible());
}

TEST(MessageBox, QuitQuestionThroughTheMessageSink) {
    DialogHarness h;
    MessageFile messages(h.files, testing::runFile("ZOZIZOZU.STR"));
    DialogMessages sink(h.engine, messages);
    MessageSink& s = sink;
    // One key is queued ahead of each call, so each box takes its own answer: Enter confirms the
    // question and Esc cancels it. The error box at the end turns Esc into AnswerOk.
    h.host.key(KeyEnter);
    EXPECT_EQ(s.showMessage(BoxQuestion, 99), AnswerOk);
    h.host.key(KeyEsc);
    EXPECT_EQ(s.showMessage(BoxQuestion, 99), AnswerCancel);
    // A message that does not exist still shows a box (with the not-found text).
    h.host.key(KeyEsc);
    EXPECT_EQ(s.showMessage(BoxError, 65000), AnswerOk);
}

TEST(MessageBoxGolden, EachKind) {
    struct Case {
        const char* name;
        int kind;
        std::vector<std::string> lines;
    };
    // The literal with \x81 is split in two because the following b and e are hex digits and would
    // otherwise be read as part of the escape. \x84 needs no split, as u is not a hex digit.
    const Case cases[] = {
        {"message_box_information", 0x18, {"Die Seite wurde gespeichert."}},
        {"message_box_warning", 0x28, {"Das Verzeichnis ist fast voll.", "\t", "Bitte aufr\x84umen."}},
        {"message_box_question", 0x49, {"ZOZIZOZU beenden?"}},
        {"message_box_yes_no_help", 0x4E, {"Seite \x81" "berschreiben?"}},
        {"message_box_error", 0x88, {"Datei nicht gefunden"}},
        {"message_box_continue", 0x140, {"Makro angehalten.", "Weiter, Einzelschritt oder Abbruch?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogHarness h;
        // Take the picture while the box waits for input.
        h.engine.setHelpHandler([&] { h.expectGolden(c.name); });
        h.host.keys({KeyF1, KeyEsc});
        messageBox(h.engine, c.kind, c.lines);
    }
}

}  // namespace
}  // namespace zz
