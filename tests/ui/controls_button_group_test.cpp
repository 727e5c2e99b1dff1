// The button group: keys, hotkeys, focus mark, enabling buttons and the
// active group of nested dialogs.
#include <gtest/gtest.h>

#include <algorithm>

#include "dialog_harness.h"
#include "platform/key_codes.h"
#include "ui/controls_button_group.h"
#include "ui/controls_check_box.h"

namespace zz {
namespace {

using testing::DialogHarness;
using testing::ScriptedHost;

struct ButtonDialog {
    ButtonDialog() {
        check = {1, 3, 3, "^Merken", &remember};
        buttons[0] = {1, 2, 6, "   ^OK    ", KeyEnter, CommandOk};
        buttons[1] = {1, 14, 6, "  ^Laden  ", 0, CommandLoad};
        buttons[2] = {1, 26, 6, " ^Abbruch ", KeyEsc, CommandCancel};
        buttons[3] = {1, 38, 6, "  ^Hilfe  ", KeyF1, CommandHelp};
        group = {4, 0, buttons};
        refs[0] = controlRef(check);
        refs[1] = controlRef(group);
        def.width = 52;
        def.height = 9;
        def.controlCount = 2;
        def.controls = refs;
        def.title = "Kn\x94pfe";
    }
    int16_t remember = 0;
    CheckBoxData check;
    ButtonDef buttons[4];
    ButtonGroupData group;
    ControlRef refs[2];
    DialogDef def;
};

TEST(ButtonGroup, KeyTable) {
    struct Case {
        const char* what;
        std::function<void(ButtonDialog&)> setup;
        std::vector<uint16_t> keys;
        int expected;
    };
    const auto none = [](ButtonDialog&) {};
    const Case cases[] = {
        {"Enter presses the button with that key", none, {KeyEnter}, CommandOk},
        {"hotkey without a key code", none, {altLetterCode('L')}, CommandLoad},
        {"Tab to the group marks the first button", none, {KeyTab, KeyEnter}, CommandOk},
        {"Tab inside the group moves the mark", none, {KeyTab, KeyTab, ' '}, CommandLoad},
        {"Tab past the last button leaves the group", none,
         {KeyTab, KeyTab, KeyTab, KeyTab, KeyTab, ' ', KeyShiftTab, KeyShiftTab, KeyEnter}, CommandCancel},
        {"Shift+Tab into the group marks the last enabled button",
         [](ButtonDialog& d) { d.buttons[3].enabled = 0; }, {KeyShiftTab, KeyEnter}, CommandCancel},
        {"disabled buttons are skipped by Tab", [](ButtonDialog& d) { d.buttons[1].enabled = 0; },
         {KeyTab, KeyTab, KeyEnter}, CommandCancel},
        {"a disabled button's hotkey does nothing",
         [](ButtonDialog& d) { d.buttons[1].enabled = 0; }, {altLetterCode('L'), KeyEsc}, CommandCancel},
        {"Enter presses OK even when another button is the default",
         [](ButtonDialog& d) { d.group.defaultIndex = 2; },
         {KeyTab, KeyTab, KeyShiftTab, KeyShiftTab, KeyEnter}, CommandOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogHarness h;
        ButtonDialog d;
        c.setup(d);
        ASSERT_TRUE(h.engine.openDialog(d.def));
        for (uint16_t k : c.keys) h.host.key(k);
        EXPECT_EQ(h.engine.runDialog(d.def), c.expected);
        h.engine.closeDialog(d.def);
    }
}

TEST(ButtonGroup, MarkFollowsFocus) {
    DialogHarness h;
    ButtonDialog d;
    d.group.defaultIndex = 1;
    ASSERT_TRUE(h.engine.openDialog(d.def));
    auto* group = h.engine.control<ButtonGroup>(1);
    EXPECT_EQ(group->marked(), 1);
    int step = 0;
    h.engine.setHelpHandler([&] {
        if (step++ == 0) {
            EXPECT_TRUE(group->hasFocus());
            EXPECT_EQ(group->marked(), 1);  // back on the default after the press of Hilfe
        }
    });
    h.host.keys({KeyTab, KeyTab, KeyTab, KeyF1});
    h.host.idle(3);
    h.host.keys({KeyShiftTab, KeyShiftTab, KeyShiftTab, KeyShiftTab});  // back to the check box
    h.host.key(KeyEsc);
    EXPECT_EQ(h.engine.runDialog(d.def), CommandCancel);
    EXPECT_EQ(step, 1);
    h.engine.closeDialog(d.def);
}

TEST(ButtonGroup, EnableOperations) {
    DialogHarness h;
    ButtonDialog d;
    ASSERT_TRUE(h.engine.openDialog(d.def));
    auto* group = h.engine.control<ButtonGroup>(1);
    group->enable(1, EnableOff);
    EXPECT_EQ(d.buttons[1].enabled, 0);
    group->enable(1, EnableToggle);
    EXPECT_EQ(d.buttons[1].enabled, 1);
    group->enable(9, EnableOff);  // no such button: nothing
    EXPECT_TRUE(enableButtonById(h.engine, CommandLoad, EnableOff));
    EXPECT_EQ(d.buttons[1].enabled, 0);
    EXPECT_FALSE(enableButtonById(h.engine, CommandSend, EnableOff));
    h.host.keys({altLetterCode('L'), KeyEnter});
    EXPECT_EQ(h.engine.runDialog(d.def), CommandOk);

    // A nested dialog's group is the active one until it is destroyed.
    ButtonDialog inner;
    inner.def.width = 50;
    ASSERT_TRUE(h.engine.openDialog(inner.def));
    EXPECT_TRUE(enableButtonById(h.engine, CommandLoad, EnableOn));
    EXPECT_EQ(inner.buttons[1].enabled, 1);
    EXPECT_EQ(d.buttons[1].enabled, 0);
    h.engine.closeDialog(inner.def);
    EXPECT_TRUE(enableButtonById(h.engine, CommandLoad, EnableOn));
    EXPECT_EQ(d.buttons[1].enabled, 1);
    h.engine.closeDialog(d.def);
    EXPECT_EQ(h.engine.activeButtonGroup(), nullptr);
}

TEST(ButtonGroup, PressShowsTheMarkColoursForThreeTicks) {
    DialogHarness h;
    h.settings.DLGMARKH = 12;
    ButtonDialog d;
    ASSERT_TRUE(h.engine.openDialog(d.def));
    const int x = (d.def.column + 15) * kCellWidth + 1, y = (d.def.row + 6) * kCellHeight + 1;
    const uint8_t normal = h.fb.pixel(x, y);
    std::vector<uint8_t> seen;
    const uint64_t start = h.clock.elapsedTicks();
    h.input.setIdleHook([&] { seen.push_back(h.fb.pixel(x, y)); });
    h.host.key(altLetterCode('L'));
    EXPECT_EQ(h.engine.runDialog(d.def), CommandLoad);
    EXPECT_GE(h.clock.elapsedTicks() - start, 3u);
    EXPECT_NE(std::find(seen.begin(), seen.end(), 12), seen.end());
    EXPECT_EQ(h.fb.pixel(x, y), normal);
    h.engine.closeDialog(d.def);
}

}  // namespace
}  // namespace zz
