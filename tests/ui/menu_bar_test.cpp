// The menu bar as an engine: it answers what the table it is given says.
#include <gtest/gtest.h>

#include "input_harness.h"

namespace zz::testing {
namespace {

TEST(MenuTexts, HotkeyMarkers) {
    struct Case {
        const char* raw;
        const char* text;
        int pos;
        bool present;
    };
    for (const Case& c : {Case{"^Btx", "Btx", 0, true}, Case{"Seite la^den", "Seite laden", 8, true},
                          Case{"ohne", "ohne", -1, true}, Case{"", "", -1, false}, Case{"Ende^", "Ende", -1, true},
                          Case{"^", "", -1, false}}) {
        const MenuText t = parseMenuText(c.raw);
        EXPECT_EQ(t.text, c.text) << c.raw;
        EXPECT_EQ(t.hotkeyPos, c.pos) << c.raw;
        EXPECT_EQ(t.present, c.present) << c.raw;
    }
}

TEST(MenuBarEvents, KeysAnswerTheCommandsTheOwnerGaveThem) {
    UiHarness h;
    const KeyCommand keys[] = {{KeyF1, Command{7}}, {KeyF5, Command{8}}};
    h.menus.setCommandKeys(keys, Command{9});
    h.host.keys({KeyF5, 'q', KeyF6});
    h.host.pointerAt(MouseMiddlePressed, UiHarness::cellX(40), UiHarness::cellY(20));
    EXPECT_EQ(h.menus.nextMenuEvent(), MenuEvent{Command{8}});
    EXPECT_EQ(h.menus.nextMenuEvent(), MenuEvent{MenuKeyEvent{'q'}});
    EXPECT_EQ(h.menus.nextMenuEvent(), MenuEvent{MenuKeyEvent{KeyF6}});
    // The middle button asks for what F1 gives.
    EXPECT_EQ(h.menus.nextMenuEvent(), MenuEvent{Command{7}});
    h.host.requestQuit();
    EXPECT_EQ(h.menus.nextMenuEvent(), MenuEvent{Command{9}});
}

TEST(MenuBarEvents, TheTablesEntriesGiveTheirCommands) {
    UiHarness h;
    // Alt + the title's hotkey opens the harness menu; its second entry, then
    // its first by hotkey letter.
    const uint16_t alt = h.menus.menu(0).altCode;
    ASSERT_NE(alt, 0);
    h.host.keys({alt, KeyDown, KeyEnter});
    EXPECT_EQ(h.menus.nextMenuEvent(), MenuEvent{Command{2}});
    h.host.keys({alt, h.menus.menu(0).hotkeys[1]});
    EXPECT_EQ(h.menus.nextMenuEvent(), MenuEvent{Command{1}});
    EXPECT_EQ(h.windows.depth(), 0);
}

}  // namespace
}  // namespace zz::testing
