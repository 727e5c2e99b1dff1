// The edit field: typing, cursor movement, scrolling, character sets,
// options, insert and overwrite, the owner's set text and the pointer.
#include <gtest/gtest.h>

#include "dialog_harness.h"
#include "platform/key_codes.h"
#include "ui/controls_button_group.h"
#include "ui/controls_edit_field.h"

namespace zz {
namespace {

using testing::DialogHarness;


struct EditDialog {
    EditDialog(int maxLength, int width, std::string initial, const char* options = nullptr,
               const CharSet* allowed = nullptr)
        : text(std::move(initial)) {
        edit.labelColumn = 2;
        edit.row = 3;
        edit.maxLength = static_cast<uint8_t>(maxLength);
        edit.width = static_cast<uint8_t>(width);
        edit.label = "^Text:";
        edit.text = &text;
        edit.options = options;
        edit.allowed = allowed;
        ok[0] = {1, 2, 6, "   ^OK    ", KeyEnter, CommandOk};
        group = {1, 0, ok};
        refs[0] = controlRef(edit);
        refs[1] = controlRef(group);
        def.width = 40;
        def.height = 9;
        def.controlCount = 2;
        def.controls = refs;
        def.title = "Eingabe";
    }
    std::string text;
    EditFieldData edit;
    ButtonDef ok[1];
    ButtonGroupData group;
    ControlRef refs[2];
    DialogDef def;
};

TEST(EditField, KeyTable) {
    const CharSets& sets = standardCharSets();
    struct Case {
        const char* what;
        int maxLength, width;
        std::string initial;
        const char* options;
        const CharSet* allowed;
        std::vector<uint16_t> keys;
        std::string text;
        int scroll, cursor;
    };
    const Case cases[] = {
        {"insert into a full field is refused", 2, 2, "ab", nullptr, nullptr, {KeyIns, KeyEnd, 'c'}, "ab", 0, 1},
        {"overwrite replaces the last character", 2, 2, "ab", nullptr, nullptr, {KeyEnd, 'c'}, "ac", 0, 1},
        {"typing beyond the end pads with blanks", 10, 10, "ab", nullptr, nullptr,
         {KeyRight, KeyRight, KeyRight, KeyRight, 'x'}, "ab  x", 0, 5},
        {"Ctrl+Y empties the field", 10, 10, "hello", nullptr, nullptr, {KeyRight, KeyRight, KeyCtrlY}, "", 0, 0},
        {"typing scrolls at the last column", 10, 4, "", nullptr, nullptr, {'a', 'b', 'c', 'd', 'e', 'f'},
         "abcdef", 3, 3},
        {"the last position of the field is overwritten", 6, 4, "", nullptr, nullptr,
         {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, "abcdeh", 2, 3},
        {"End of a long text", 10, 4, "abcdefg", nullptr, nullptr, {KeyEnd}, "abcdefg", 4, 3},
        {"End of a full text", 8, 4, "abcdefgh", nullptr, nullptr, {KeyEnd}, "abcdefgh", 4, 3},
        {"End of a short text", 10, 4, "ab", nullptr, nullptr, {KeyEnd}, "ab", 0, 2},
        {"Left at the first column scrolls back", 10, 4, "abcdefg", nullptr, nullptr,
         {KeyEnd, KeyLeft, KeyLeft, KeyLeft, KeyLeft}, "abcdefg", 3, 0},
        {"Home", 10, 4, "abcdefg", nullptr, nullptr, {KeyEnd, KeyHome}, "abcdefg", 0, 0},
        {"Ctrl+D and Ctrl+S move", 10, 10, "abc", nullptr, nullptr,
         {KeyCtrlD, KeyCtrlD, KeyCtrlD, KeyCtrlS}, "abc", 0, 2},
        {"Del deletes under the cursor", 10, 10, "abc", nullptr, nullptr, {KeyRight, KeyDel}, "ac", 0, 1},
        {"Ctrl+G deletes too", 10, 10, "abc", nullptr, nullptr, {KeyCtrlG, KeyCtrlG}, "c", 0, 0},
        {"Backspace deletes before the cursor", 10, 10, "abc", nullptr, nullptr,
         {KeyRight, KeyRight, KeyBackspace}, "ac", 0, 1},
        {"Backspace at the start does nothing", 10, 10, "abc", nullptr, nullptr, {KeyBackspace}, "abc", 0, 0},
        {"Backspace beyond the end only moves", 10, 10, "ab", nullptr, nullptr,
         {KeyRight, KeyRight, KeyRight, KeyRight, KeyBackspace}, "ab", 0, 3},
        {"insert mode moves the rest right", 10, 10, "abc", nullptr, nullptr, {KeyIns, KeyRight, 'x'}, "axbc", 0, 2},
        {"option G makes capitals", 10, 10, "", "G", nullptr, {'a', 'b', '1', 0x84}, "AB1\x84", 0, 4},
        {"option K makes small letters", 10, 10, "", "K", nullptr, {'A', 'b', 'C'}, "abc", 0, 3},
        {"digits only", 10, 10, "", nullptr, &sets.digits, {'a', '1', 'b', '2'}, "12", 0, 2},
        {"keypad star and plus", 10, 10, "", nullptr, nullptr, {KeyKeypadStar, KeyKeypadPlus}, "*+", 0, 2},
        {"keypad keys outside the set are not typed", 10, 10, "", nullptr, &sets.hexDigits,
         {KeyKeypadStar, 'f', KeyKeypadPlus}, "f", 0, 1},
        {"directory names refuse blanks and colons", 10, 10, "", nullptr, &sets.directoryName,
         {'A', ' ', ':', '_', 0x94, 0x81}, "A_\x94", 0, 3},
        {"paths allow colon and backslash", 10, 10, "", nullptr, &sets.path, {'C', ':', '\\', 'x'}, "C:\\x", 0, 4},
        {"control keys are not typed", 10, 10, "", nullptr, nullptr, {KeyCtrlA, KeyCtrlB, 'q'}, "q", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogHarness h;
        EditDialog d(c.maxLength, c.width, c.initial, c.options, c.allowed);
        ASSERT_TRUE(h.engine.openDialog(d.def));
        for (uint16_t k : c.keys) h.host.key(k);
        h.host.key(KeyEnter);  // Enter goes past the field to OK
        EXPECT_EQ(h.engine.runDialog(d.def), CommandOk);
        auto* edit = h.engine.control<EditField>(0);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(d.text, c.text);
        EXPECT_EQ(edit->scrollOffset(), c.scroll);
        EXPECT_EQ(edit->cursor(), c.cursor);
        EXPECT_LE(d.text.size(), static_cast<size_t>(c.maxLength));
        h.engine.closeDialog(d.def);
    }
}

TEST(EditField, NeverHoldsMoreThanItsMaximum) {
    // Any key sequence keeps the text within the maximum and the typing
    // position on a character the field can hold.
    const uint16_t keys[] = {'a', KeyRight, KeyIns, 'b', KeyEnd, 'c', KeyRight, KeyRight, 'd',
                             KeyLeft, KeyBackspace, KeyDel, 'e', KeyHome, 'f', KeyCtrlY, 'g'};
    for (int maxLength = 1; maxLength <= 5; ++maxLength)
        for (int width = 1; width <= 6; ++width) {
            SCOPED_TRACE(maxLength * 10 + width);
            DialogHarness h;
            EditDialog d(maxLength, width, "xyz");
            ASSERT_TRUE(h.engine.openDialog(d.def));
            for (uint16_t k : keys) {
                h.host.key(k);
                for (int i = 0; i < 3; ++i) h.host.key(static_cast<uint16_t>('k' + i));
            }
            h.host.key(KeyEnter);
            h.engine.runDialog(d.def);
            auto* edit = h.engine.control<EditField>(0);
            EXPECT_LE(d.text.size(), static_cast<size_t>(maxLength));
            EXPECT_LE(edit->scrollOffset() + edit->cursor(), maxLength - 1);
            h.engine.closeDialog(d.def);
        }
}

TEST(EditField, SetTextCutsBlanksAndLength) {
    DialogHarness h;
    EditDialog d(6, 6, "old");
    ASSERT_TRUE(h.engine.openDialog(d.def));
    ControlInstance* edit = h.engine.controlInstance(0);
    edit->setValue("  hi \x01\t  ");
    EXPECT_EQ(d.text, "  hi");
    edit->setValue("abcdefghij");
    EXPECT_EQ(d.text, "abcdef");
    h.engine.closeDialog(d.def);
    // An owner's text longer than the maximum is cut when the field is made.
    EditDialog longer(3, 3, "abcdef");
    ASSERT_TRUE(h.engine.openDialog(longer.def));
    EXPECT_EQ(longer.text, "abc");
    h.engine.closeDialog(longer.def);
}

TEST(EditField, TextCursorFollowsTheFieldAndInsertLock) {
    DialogHarness h;
    EditDialog d(10, 10, "abc");
    ASSERT_TRUE(h.engine.openDialog(d.def));
    auto* edit = h.engine.control<EditField>(0);
    bool checked = false;
    h.engine.setHelpHandler([&] {
        checked = true;
        EXPECT_TRUE(h.cursor.visible());
        EXPECT_EQ(h.cursor.column(), edit->fieldColumn() + 2);
        EXPECT_EQ(h.cursor.row(), d.def.row + 3);
        EXPECT_TRUE(h.cursor.insertMode());
    });
    h.host.keys({KeyRight, KeyRight, KeyIns, KeyF1, KeyEnter});
    h.engine.runDialog(d.def);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(h.cursor.visible());
    h.engine.closeDialog(d.def);
}

TEST(EditField, PointerPlacesAndDragScrolls) {
    DialogHarness h;
    EditDialog d(20, 5, "abcdefghijklmn");
    ASSERT_TRUE(h.engine.openDialog(d.def));
    auto* edit = h.engine.control<EditField>(0);
    const int first = edit->fieldColumn();
    const int row = d.def.row + 3;
    h.host.click(first + 3, row);
    h.host.key(KeyF1);
    int step = 0;
    h.engine.setHelpHandler([&] {
        if (step++ == 0) {
            EXPECT_EQ(edit->cursor(), 3);  // a click keeps the clicked column
            EXPECT_EQ(edit->scrollOffset(), 0);
        }
    });
    // Holding the button right of the field scrolls one step per event.
    h.host.press(first + 4, row);
    h.host.pointer(MouseMoved | MouseLeftPressed, first + 7, row);
    h.host.pointer(MouseMoved | MouseLeftPressed, first + 7, row);
    h.host.release(first + 7, row);
    h.host.key(KeyEnter);
    EXPECT_EQ(h.engine.runDialog(d.def), CommandOk);
    EXPECT_GE(edit->scrollOffset(), 2);
    EXPECT_EQ(edit->cursor(), 4);
    EXPECT_EQ(d.text, "abcdefghijklmn");
    h.engine.closeDialog(d.def);
}

TEST(EditField, HotkeyAndDisabledField) {
    DialogHarness h;
    EditDialog d(10, 10, "abc");
    ButtonDef two[2] = {{1, 2, 6, "   ^OK    ", KeyEnter, CommandOk},
                        {1, 16, 6, " ^Abbruch ", KeyEsc, CommandCancel}};
    d.group = {2, 0, two};
    ASSERT_TRUE(h.engine.openDialog(d.def));
    // Tab to the buttons, then Alt+T back into the field; typing goes there.
    h.host.keys({KeyTab, altLetterCode('T'), 'Z', KeyEnter});
    EXPECT_EQ(h.engine.runDialog(d.def), CommandOk);
    EXPECT_EQ(d.text, "Zbc");
    h.engine.closeDialog(d.def);

    d.edit.enabled = 0;
    ASSERT_TRUE(h.engine.openDialog(d.def));
    EXPECT_EQ(h.engine.currentControl(), 1);
    h.host.keys({altLetterCode('T'), 'Q', KeyEnter});
    EXPECT_EQ(h.engine.runDialog(d.def), CommandOk);
    EXPECT_EQ(d.text, "Zbc");
    h.engine.closeDialog(d.def);
}

}  // namespace
}  // namespace zz
