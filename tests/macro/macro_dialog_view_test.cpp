// A dialog of a definition file shown by the dialog engine: its buttons,
// keys and edit fields on EF1...
#include <gtest/gtest.h>

#include "../ui/dialog_harness.h"
#include "app/macro_dialog_view.h"
#include "platform/keys.h"

namespace zz {
namespace {

using testing::DialogHarness;

// Each entry starts with its label or text, column and row. The counts are set by hand and must
// match the entries filled. The first field has type Z and length 6, the second has no type and
// length 20.
MacroDialog loginDialog() {
    MacroDialog d;
    d.width = 40;
    d.height = 10;
    d.title.assign("Anmeldung");
    d.buttons[0] = {FixedText<9>("OK"), 2, 8};
    d.buttons[1] = {FixedText<9>("Abbruch"), 14, 8};
    d.buttons[2] = {FixedText<9>("Weiter"), 28, 8};
    d.buttonCount = 3;
    d.fields[0] = {FixedText<30>("Nummer:"), 2, 4, 10, 6, 'Z'};
    d.fields[1] = {FixedText<30>("Name:"), 2, 5, 10, 20, 0};
    d.fieldCount = 2;
    d.texts[0] = {FixedText<50>("Bitte eingeben"), 2, 3};
    d.textCount = 1;
    return d;
}

TEST(MacroDialogView, EnterEscAndTheFieldsOnEf) {
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        int button;
        std::string first, second;
    };
    const Case cases[] = {
        {"digits only in a Z field, Enter is the first button", {'1', 'x', '2', KeyEnter}, 1, "12", "alt"},
        {"Esc is the second button", {'7', KeyEsc}, 2, "7", "alt"},
        {"Tab moves to the next field", {KeyTab, KeyEnd, '!', KeyEnter}, 1, "", "alt!"},
    };
    for (const Case& c : cases) {
        // A new harness for each case keeps unread keys and open dialogs from reaching the next
        // one.
        DialogHarness h;
        InputFieldTexts fields;
        // The second field starts with a text, which shows that the dialog takes over what is
        // already there: Tab, End and "!" turn "alt" into "alt!".
        fields.field[1].assign("alt");
        // The keys are queued beforehand because showMacroDialog returns only once the dialog has
        // ended.
        for (uint16_t k : c.keys) h.host.key(k);
        int button = 0;
        ASSERT_EQ(showMacroDialog(h.engine, loginDialog(), fields, button), 0) << c.what;
        EXPECT_EQ(button, c.button) << c.what;
        EXPECT_EQ(fields.field[0].view(), c.first) << c.what;
        EXPECT_EQ(fields.field[1].view(), c.second) << c.what;
        // The dialog must have taken itself off the engine again.
        EXPECT_EQ(h.engine.level(), 0) << c.what;
    }
}

}  // namespace
}  // namespace zz
