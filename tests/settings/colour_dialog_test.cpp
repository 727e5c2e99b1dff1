// The dialog "Farben" and its working table of the 30 interface colours.
#include <gtest/gtest.h>

#include <string>

#include "config/config.h"
#include "settings/colour_work_table.h"
#include "user_settings_harness.h"

namespace zz {
namespace {

using testing::UserSettingsHarness;

// The loop covers both default tables. pack() turns the pairs of colour settings into one entry
// per element, so the result can be compared with the table constant as a whole, and unpack()
// writes the entries back into a fresh Settings.
TEST(ColourWorkTable, PacksTheDefaultsAsTheirTableAndUnpacksThemBack) {
    for (const bool hercules : {false, true}) {
        SCOPED_TRACE(hercules);
        Settings s;
        applyInterfaceColourDefaults(s, hercules);
        const ColourWorkTable t = ColourWorkTable::pack(s);
        EXPECT_EQ(t.entry, hercules ? HerculesInterfaceColours : DefaultInterfaceColours);
        Settings back;
        t.unpack(back);
        // Two Settings are compared through pack(), which looks at the interface colours alone.
        // The DLGMARK pair is also compared field by field, without the detour through the table.
        EXPECT_EQ(ColourWorkTable::pack(back), t);
        EXPECT_EQ(back.DLGMARKV, s.DLGMARKV);
        EXPECT_EQ(back.DLGMARKH, s.DLGMARKH);
    }
}

TEST(ColourWorkTable, EveryElementKeepsItsOwnPairThroughARoundTrip) {
    // Distinct values per key show any element swapped with another (the
    // element order differs from the order of the keys in the file).
    Settings s;
    uint8_t* const keys[] = {&s.MENUBOXV, &s.MENUBOXH, &s.MENUNORMV, &s.MENUNORMH, &s.MENUAKTV, &s.MENUAKTH,
                             &s.MENUDISV, &s.MENUDISH, &s.MENUKEYV,  &s.MENUKEYH,  &s.DLGBOXV,  &s.DLGBOXH,
                             &s.DLGTEXTV, &s.DLGTEXTH, &s.DLGDISV,   &s.DLGDISH,   &s.DLGKEYV,  &s.DLGKEYH,
                             &s.DLGLINEV, &s.DLGLINEH, &s.DLGEDITV,  &s.DLGEDITH,  &s.DLGMARKV, &s.DLGMARKH,
                             &s.DLGLISTV, &s.DLGLISTH, &s.DLGLAKTV,  &s.DLGLAKTH,  &s.BITMAPV,  &s.BITMAPH};
    // The values stay within 0 to 15, so pack() has nothing to clamp: i = 3 gives 21 % 16 = 5. The
    // two halves of a pair differ as well, 0 and 7 for MENUBOXV and MENUBOXH, which would show
    // foreground and background exchanged.
    for (int i = 0; i < 30; ++i) *keys[i] = static_cast<uint8_t>((i * 7) % 16);
    const ColourWorkTable t = ColourWorkTable::pack(s);
    EXPECT_EQ(t.foreground(ElementDlgKey), s.DLGKEYV);
    EXPECT_EQ(t.background(ElementDlgLine), s.DLGLINEH);
    EXPECT_EQ(t.foreground(ElementBitmap), s.BITMAPV);
    Settings back;
    t.unpack(back);
    const Settings* const from = &s;
    for (int i = 0; i < 30; ++i) {
        // The position of a key inside s is reused as a position inside back, so one list of
        // pointers serves both objects. This works because the pointers lead to byte members of
        // the Settings object itself.
        const auto offset = reinterpret_cast<const uint8_t*>(keys[i]) - reinterpret_cast<const uint8_t*>(from);
        EXPECT_EQ(*(reinterpret_cast<const uint8_t*>(&back) + offset), *keys[i]) << i;
    }
}

TEST(ColourWorkTable, ColoursOutsideThePaletteAreTakenAsTheNearest) {
    Settings s;
    applyInterfaceColourDefaults(s, false);
    s.MENUBOXV = 200;
    s.DLGTEXTH = 16;
    ColourWorkTable t = ColourWorkTable::pack(s);
    EXPECT_EQ(t.foreground(ElementMenuBox), 15);
    EXPECT_EQ(t.background(ElementDlgText), 15);
    // The setters clamp at both ends: 99 becomes 15 and -3 becomes 0.
    t.setForeground(ElementDlgList, 99);
    t.setBackground(ElementDlgList, -3);
    EXPECT_EQ(t.foreground(ElementDlgList), 15);
    EXPECT_EQ(t.background(ElementDlgList), 0);
    t.setBackground(ElementDlgList, 9);
    EXPECT_EQ(t.foreground(ElementDlgList), 15);  // one nibble changes, the other stays
    EXPECT_EQ(t.background(ElementDlgList), 9);
}

TEST(ColourWorkTable, NamesTheSixteenColours) {
    EXPECT_STREQ(InterfaceColourNames[0], "Schwarz");
    EXPECT_STREQ(InterfaceColourNames[2], "Hellgr\x81n");
    // Entries 8 and 15 share one name, so the index identifies a colour and the name does not.
    EXPECT_STREQ(InterfaceColourNames[8], "Grau");
    EXPECT_STREQ(InterfaceColourNames[15], "Grau");
}

class ColourDialogTest : public ::testing::Test {
protected:
    UserSettingsHarness t;
    // s refers into t and must stay declared after it, since members are built in the order of
    // their declaration. GoogleTest builds a new fixture for each TEST_F, so changed colours do
    // not carry over.
    Settings& s = t.h.settings;
};

TEST_F(ColourDialogTest, OkTakesOverForegroundAndBackgroundOfTheChosenElements) {
    // Element 1 (menu text): foreground two colours down. Element 2 (menu
    // selection): background one colour down. The colour list is reached by
    // Tab, the element list back by Shift+Tab.
    const Settings before = s;
    // The keys are queued before the dialog runs, and the call returns once Enter has closed it.
    // Two Tabs lead from the element list to the colours; after Alt+I, which switches to the
    // background, one Tab is enough.
    t.h.host.keys({KeyDown, KeyTab, KeyTab, KeyDown, KeyDown, KeyShiftTab, KeyShiftTab, KeyDown, KeyAltI, KeyTab,
                   KeyDown, KeyEnter});
    t.dialogs->runColourDialog();
    EXPECT_EQ(s.MENUNORMV, before.MENUNORMV + 2);
    EXPECT_EQ(s.MENUNORMH, before.MENUNORMH);
    EXPECT_EQ(s.MENUAKTV, before.MENUAKTV);
    EXPECT_EQ(s.MENUAKTH, before.MENUAKTH + 1);
    EXPECT_EQ(s.MENUBOXV, before.MENUBOXV);
    EXPECT_EQ(s.DLGTEXTV, before.DLGTEXTV);
    EXPECT_EQ(t.redraws, 1);
    EXPECT_EQ(t.writes, 1);
    // The default foreground of this element is 0, so two steps down the list give the 2 expected
    // in the file.
    EXPECT_NE(t.home.read("ZOZIZOZU.INI").find("Menunormv=2\r\n"), std::string::npos);
    EXPECT_TRUE(t.messages.shown.empty());
}

TEST_F(ColourDialogTest, AbbruchLeavesScreenAndSettingsAsTheyWere) {
    const Settings before = s;
    const std::vector<uint8_t> screen = t.h.pixels();
    t.h.host.keys({KeyDown, KeyTab, KeyTab, KeyDown, KeyDown, KeyAltI, KeyTab, KeyDown, KeyEsc});
    t.dialogs->runColourDialog();
    EXPECT_EQ(ColourWorkTable::pack(s), ColourWorkTable::pack(before));
    EXPECT_EQ(s.MENUNORMV, before.MENUNORMV);
    EXPECT_EQ(t.h.pixels(), screen);
    EXPECT_EQ(t.redraws, 0);
    EXPECT_EQ(t.writes, 0);
}

TEST(ColourDialogStandard, AppliesTheDefaultsOfTheAdapter) {
    for (const VideoAdapter adapter : {VideoAdapter::VGA, VideoAdapter::EGA, VideoAdapter::Hercules}) {
        SCOPED_TRACE(static_cast<int>(adapter));
        UserSettingsHarness t(adapter);
        Settings& s = t.h.settings;
        s.MENUBOXV = 9;
        s.DLGLAKTH = 12;
        s.BITMAPV = 44;
        // A colour changed in the dialog does not survive Standard either.
        t.h.host.keys({KeyTab, KeyTab, KeyDown, KeyAltS});
        // No Enter or Esc is queued: Alt+S itself stores the defaults and ends the dialog. VGA and
        // EGA share one set of defaults, Hercules has its own.
        t.dialogs->runColourDialog();
        Settings expected;
        applyInterfaceColourDefaults(expected, adapter == VideoAdapter::Hercules);
        EXPECT_EQ(ColourWorkTable::pack(s), ColourWorkTable::pack(expected));
        EXPECT_EQ(t.redraws, 1);
        EXPECT_EQ(t.writes, 1);
    }
}

TEST(ColourDialogNames, AMissingElementNameIsReportedAndNothingOpens) {
    testing::TempDirectory dir;
    std::string text;
    for (int n = 8000; n < 8015; ++n)
        if (n != 8009) text += std::to_string(n) + "  Element " + std::to_string(n) + "\r\n";
    // Every element name is there, but 8014 stands before 8013: the forward search misses it.
    const std::string shuffled =
        "32    Farbnamen fehlen\r\n8000  a\r\n8001  b\r\n8002  c\r\n8003  d\r\n8004  e\r\n8005  f\r\n8006  g\r\n"
        "8007  h\r\n8008  i\r\n8009  j\r\n8010  k\r\n8011  l\r\n8012  m\r\n8014  o\r\n8013  n\r\n";
    for (const std::string& file : {text, shuffled}) {
        dir.write("ZOZIZOZU.STR", file);
        UserSettingsHarness t(VideoAdapter::VGA, dir.file("ZOZIZOZU.STR").string());
        const Settings before = t.h.settings;
        const std::vector<uint8_t> screen = t.h.pixels();
        // No keys are queued, because the call has to return without opening anything. In the
        // shuffled file the search for 8013 runs past 8014 to the last line, so nothing is left in
        // which 8014 could be found.
        t.dialogs->runColourDialog();
        ASSERT_EQ(t.messages.shown.size(), 1u);
        EXPECT_EQ(t.messages.shown[0], std::make_pair(int(BoxError), uint16_t(MessageColourNameMissing)));
        EXPECT_EQ(t.h.pixels(), screen);
        EXPECT_EQ(ColourWorkTable::pack(t.h.settings), ColourWorkTable::pack(before));
        EXPECT_EQ(t.h.backOuts, 0);
    }
}

TEST_F(ColourDialogTest, Looks) {
    // The dialog selection element (black on grey in the defaults) and its background.
    t.h.host.keys({KeyEnd, KeyUp, KeyUp, KeyUp, KeyAltI});
    // The callback runs when its turn in the queue comes, with the dialog still on screen. It has
    // to push Esc itself, otherwise nothing would end the dialog.
    t.h.host.then([&] {
        t.h.expectGolden("colour_dialog");
        t.h.host.pushKey(KeyEsc);
    });
    t.dialogs->runColourDialog();
}

}  // namespace
}  // namespace zz
