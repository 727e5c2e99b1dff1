// How dialogs look: one with every control kind, and a nested dialog over
// it, whose closing gives the screen back pixel for pixel.
#include <gtest/gtest.h>

#include "dialog_harness.h"
#include "platform/key_codes.h"
#include "ui/controls_button_group.h"
#include "ui/controls_check_box.h"
#include "ui/controls_edit_field.h"
#include "ui/controls_list_box.h"
#include "ui/controls_radio_group.h"
#include "ui/message_box.h"

namespace zz {
namespace {

using testing::DialogHarness;

// One fixture for the dialog tests, built entirely in the constructor. The control records hold
// pointers to the fixture's own strings, numbers and arrays, and def points at refs, so an
// instance must stay where it was built: a copy would still point into the old object. It must
// also outlive the open dialog, which is why the tests declare it before openDialog and close the
// dialog before it goes out of scope.
struct AllControls {
    AllControls() {
        name = "Musterseite";
        password = "geheim";
        edits[0] = {1, 3, 3, 30, 16, "^Name:", &name, nullptr, nullptr};
        edits[1] = {1, 3, 5, 8, 8, "^Kennwort:", &password, nullptr, "V"};
        // The leading 0 here, on Farbe, on TIFF and on the fourth button contrasts with the 1 of
        // their neighbours, so one picture covers both values of that flag for edit fields, check
        // boxes, radio items and buttons.
        edits[2] = {0, 3, 7, 8, 8, "Ge^sperrt:", &locked, nullptr, nullptr};
        checks[0] = {1, 4, 11, "^Datum", &date};
        checks[1] = {1, 4, 12, "^Uhrzeit", &time};
        checks[2] = {0, 4, 13, "^Farbe", &colour};
        items[0] = {1, 22, 11, "^Text", 0};
        items[1] = {1, 22, 12, "^Grafik", 1};
        items[2] = {0, 22, 13, "T^IFF", 2};
        radio = {3, &format, items, {}};
        list.id = 5000;
        list.column = 36;
        list.row = 3;
        list.width = 14;
        list.rows = 7;
        list.label = "^Seiten";
        // Fourteen entries, Seite 20a to Seite 33a, against seven visible rows, so the list has
        // more than it can show at once. Entry 3, the initial one, is Seite 23a.
        for (int i = 0; i < 14; ++i) list.items.push_back("Seite " + std::to_string(20 + i) + "a");
        list.initialCurrent = 3;
        buttons[0] = {1, 4, 16, "   ^OK    ", KeyEnter, CommandOk};
        buttons[1] = {1, 18, 16, " ^Abbruch ", KeyEsc, CommandCancel};
        buttons[2] = {1, 32, 16, "  ^Hilfe  ", KeyF1, CommandHelp};
        buttons[3] = {0, 46, 16, " L\x94sch^en ", 0, CommandDelete};
        group = {4, 0, buttons};
        // The position in refs is the index by which the engine is asked for a control: the radio
        // group is 6, the list 7 and the button group 8. Inserting a control earlier shifts these,
        // and control<RadioGroup>(6) in the first test must follow, as must controlCount.
        refs[0] = controlRef(edits[0]);
        refs[1] = controlRef(edits[1]);
        refs[2] = controlRef(edits[2]);
        refs[3] = controlRef(checks[0]);
        refs[4] = controlRef(checks[1]);
        refs[5] = controlRef(checks[2]);
        refs[6] = controlRef(radio);
        refs[7] = controlRef(list);
        refs[8] = controlRef(group);
        def.width = 60;
        def.height = 19;
        def.controlCount = 9;
        def.controls = refs;
        def.title = "Alle Steuerelemente";
        // The frames are computed from the dialog's cell position at paint time, so they move with
        // it. With cells of 8 by 14 pixels, a dialog at column 10 has x = 80 and its first group
        // box starts at 96; at column 15 the same box starts at 136.
        def.paint = [](DialogEngine& e, const DialogDef& d) {
            const int x = d.column * kCellWidth, y = d.row * kCellHeight;
            e.drawGroupBox({x + 2 * kCellWidth, y + 10 * kCellHeight, x + 18 * kCellWidth, y + 14 * kCellHeight + 4},
                           "Angaben");
            e.drawGroupBox({x + 20 * kCellWidth, y + 10 * kCellHeight, x + 34 * kCellWidth, y + 14 * kCellHeight + 4},
                           "Format");
            e.drawSunkenFrame({x + 37 * kCellWidth, y + 13 * kCellHeight, x + 55 * kCellWidth, y + 14 * kCellHeight + 6});
        };
    }
    std::string name, password, locked = "fest";
    int16_t date = 1, time = 0, colour = 1, format = 0;
    EditFieldData edits[3];
    CheckBoxData checks[3];
    RadioItemDef items[3];
    RadioGroupData radio;
    ListBoxData list;
    ButtonDef buttons[4];
    ButtonGroupData group;
    ControlRef refs[9];
    DialogDef def;
};

TEST(DialogGolden, EveryControlKind) {
    DialogHarness h;
    h.fb.clear(1);
    AllControls d;
    ASSERT_TRUE(h.engine.openDialog(d.def));
    // format starts at 0, which is Text, so choosing value 1 moves the mark to Grafik. The control
    // object is fetched after openDialog and addressed by its index in refs.
    h.engine.control<RadioGroup>(6)->selectByValue(1);
    // Name field with the cursor in it: the picture is taken on F1.
    h.engine.setHelpHandler([&] { h.expectGolden("dialog_all_controls"); });
    // The whole script is queued before runDialog, because that call returns once a command ends
    // the dialog. End acts on the name field, F1 runs the handler that takes the picture, and Esc
    // gives CommandCancel.
    h.host.keys({KeyEnd, KeyF1, KeyEsc});
    EXPECT_EQ(h.engine.runDialog(d.def), CommandCancel);
    h.engine.closeDialog(d.def);
}

// Colour settings are clamped at use: a stored value above 15 draws as 15,
// never as its low four bits (23 would give 7).
TEST(DialogGolden, ColourSettingsAboveTheRangeDrawAsTheLastColour) {
    // Each call builds its own harness, so no colour carries over from the previous one. The
    // settings are written before openDialog so that the first drawing already uses them. The
    // lambda returns a value, so it uses EXPECT_TRUE: the ASSERT macros need a function returning
    // void.
    auto draw = [](uint8_t colour) {
        DialogHarness h;
        for (uint8_t* s : {&h.settings.DLGBOXV,  &h.settings.DLGBOXH,  &h.settings.DLGTEXTV, &h.settings.DLGTEXTH,
                           &h.settings.DLGDISV,  &h.settings.DLGDISH,  &h.settings.DLGKEYV,  &h.settings.DLGKEYH,
                           &h.settings.DLGLINEV, &h.settings.DLGLINEH, &h.settings.DLGEDITV, &h.settings.DLGEDITH,
                           &h.settings.DLGMARKV, &h.settings.DLGMARKH, &h.settings.DLGLISTV, &h.settings.DLGLISTH,
                           &h.settings.DLGLAKTV, &h.settings.DLGLAKTH})
            *s = colour;
        h.fb.clear(1);
        AllControls d;
        EXPECT_TRUE(h.engine.openDialog(d.def));
        // The pixels are copied while the dialog is still open, since closing it puts the
        // background back.
        const auto shown = h.pixels();
        h.engine.closeDialog(d.def);
        return shown;
    };
    // Masking 255 to four bits would also give 15, so 23 is the value that tells clamping from
    // masking. The last check, that 7 looks different from 15, shows that the picture depends on
    // these settings at all; without it the equalities could hold for no reason.
    const auto lastColour = draw(15);
    EXPECT_EQ(draw(23), lastColour);
    EXPECT_EQ(draw(255), lastColour);
    EXPECT_NE(draw(7), lastColour);
}

TEST(DialogGolden, ListFocusedAndNestedBoxRestores) {
    DialogHarness h;
    h.fb.clear(1);
    const auto empty = h.pixels();
    AllControls d;
    ASSERT_TRUE(h.engine.openDialog(d.def));
    int shots = 0;
    std::vector<uint8_t> underBox;
    // The same handler serves both levels. F1 inside the message box enters it again while the
    // outer call is still running, so inner has to be set before messageBox is called; otherwise
    // the second call would open yet another box.
    h.engine.setHelpHandler([&, inner = false]() mutable {
        if (inner) {
            h.expectGolden("dialog_nested_box");
            return;
        }
        h.expectGolden("dialog_list_focused");
        underBox = h.pixels();
        inner = true;
        // The outer script still holds its idle steps and Esc at this point. The box's own F1 and
        // Enter go in front of them, so that the box is photographed and answered before the outer
        // dialog gets its Esc.
        h.host.keysFirst({KeyF1, KeyEnter});
        EXPECT_EQ(messageBox(h.engine, 0x4C | 0x08, {"Diese Seite l\x94schen?", "\t", "Seite 23a"}), 2000);
        inner = false;
        EXPECT_EQ(h.pixels(), underBox);
        ++shots;
    });
    // Alt+S to the list, two items down, then the picture.
    h.host.keys({altLetterCode('S'), KeyDown, KeyDown, KeyF1});
    h.host.idle(3);  // the Hilfe button's press
    h.host.key(KeyEsc);
    EXPECT_EQ(h.engine.runDialog(d.def), CommandCancel);
    // The picture and restore checks sit inside the handler, so a handler that was not reached
    // would check nothing. The count proves that the outer branch ran to its end exactly once.
    EXPECT_EQ(shots, 1);
    // The list starts at entry 3 and two Down keys bring it to 5.
    EXPECT_EQ(d.list.current, 5);
    h.engine.closeDialog(d.def);
    EXPECT_EQ(h.pixels(), empty);
}

TEST(DialogGolden, HerculesAndEgaKeepInsideTheScreen) {
    for (VideoAdapter a : {VideoAdapter::Hercules, VideoAdapter::EGA}) {
        DialogHarness h(a);
        const auto before = h.pixels();
        // A fresh fixture per adapter, because opening the dialog fills in def.column and def.row
        // for the screen in use.
        AllControls d;
        ASSERT_TRUE(h.engine.openDialog(d.def));
        // Half the screen width less half the dialog width: 90 columns give 45 - 30 = 15, 80
        // columns give 40 - 30 = 10. The row comes from 25 screen rows and a height of 19, both
        // halved and rounded down: 12 - 9 = 3.
        EXPECT_EQ(d.def.column, (a == VideoAdapter::Hercules ? 45 : 40) - 30);
        EXPECT_EQ(d.def.row, 12 - 9);
        h.engine.setHelpHandler([&] {
            h.expectGolden(a == VideoAdapter::Hercules ? "dialog_hercules" : "dialog_ega");
        });
        h.host.keys({KeyF1, KeyEsc});
        h.engine.runDialog(d.def);
        h.engine.closeDialog(d.def);
        EXPECT_EQ(h.pixels(), before);
        // A box as tall as the screen allows still opens and closes cleanly.
        std::vector<std::string> lines(10, std::string(80, 'x'));
        h.host.key(KeyEsc);
        EXPECT_EQ(messageBox(h.engine, 0x18, lines), 2000);
        EXPECT_EQ(h.pixels(), before);
    }
}

TEST(DialogGolden, StatusWindowWithSunkenFrame) {
    DialogHarness h;
    h.fb.clear(1);
    const auto before = h.pixels();
    int col = 0, row = 0;
    ASSERT_TRUE(h.engine.openStatusWindow(col, row, 36, 7, "Seiten l\x94schen"));
    h.engine.painter().text(col + 4, row + 4, "Seite 1003.BLD", h.settings.DLGTEXTV, h.settings.DLGTEXTH);
    // The text has 14 characters and fills columns col + 4 to col + 17, so the frame runs to col +
    // 18 and adds a few pixels around it.
    h.engine.drawSunkenFrame({(col + 4) * kCellWidth - 3, (row + 4) * kCellHeight - 2, (col + 18) * kCellWidth + 2,
                              (row + 5) * kCellHeight + 1});
    h.expectGolden("dialog_status_window");
    h.engine.closeStatusWindow();
    EXPECT_EQ(h.pixels(), before);
}

}  // namespace
}  // namespace zz
