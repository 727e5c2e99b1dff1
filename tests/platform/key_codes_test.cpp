#include "platform/key_codes.h"

#include <gtest/gtest.h>

#include "platform/script_input.h"

namespace zz {
namespace {

TEST(KeyCodes, NamesGiveTheBiosCodes) {
    // Plain numbers on purpose: these are the codes stored settings and
    // scripts hold, so they are pinned here rather than taken from keys.h.
    const std::pair<const char*, int> cases[] = {
        {"F1", 315},        {"F10", 324},      {"Shift+F1", 340},  {"Ctrl+F1", 350},  {"Alt+F4", 363},
        {"F11", 389},       {"Shift+F12", 392}, {"Alt+F12", 396},  {"Home", 327},     {"Ctrl+Home", 375},
        {"PgUp", 329},      {"Ctrl+PgUp", 388}, {"Left", 331},     {"Ctrl+Left", 371}, {"Ctrl+Right", 372},
        {"End", 335},       {"Ctrl+End", 373},  {"PgDn", 337},     {"Ctrl+PgDn", 374}, {"Ins", 338},
        {"Del", 339},       {"Shift+Tab", 271}, {"Tab", 9},        {"Enter", 13},     {"Ctrl+Enter", 10},
        {"Esc", 27},        {"Backspace", 8},   {"Ctrl+A", 1},     {"Ctrl+Y", 25},    {"Ctrl+Z", 26},
        {"Alt+A", 286},     {"Alt+Z", 277},     {"Alt+Y", 300},    {"Alt+M", 306},    {"Alt+1", 376},
        {"Alt+0", 385},     {"KP*", 554},       {"KP+", 555},      {"a", 97},         {"Shift+a", 65},
        {"*", 42},          {"315", 315},       {"Space", 32},
    };
    for (const auto& [name, code] : cases) {
        auto parsed = parseKeyName(name);
        ASSERT_TRUE(parsed.has_value()) << name;
        EXPECT_EQ(*parsed, code) << name;
    }
    for (const char* bad : {"", "F13", "Hyper+X", "Alt+", "99999", "Ctrl+Space"})
        EXPECT_FALSE(parseKeyName(bad).has_value()) << bad;
}

TEST(KeyCodes, NamedCodesAreTheCodesOfTheirKeys) {
    // The first and last of every run of names, so that a run that starts
    // one off shows.
    const std::pair<const char*, uint16_t> cases[] = {
        {"Ctrl+A", KeyCtrlA},        {"Ctrl+Z", KeyCtrlZ},         {"Backspace", KeyBackspace},
        {"Tab", KeyTab},             {"Ctrl+Enter", KeyCtrlEnter}, {"Enter", KeyEnter},
        {"Esc", KeyEsc},             {"Space", KeySpace},          {"Shift+Tab", KeyShiftTab},
        {"F1", KeyF1},               {"F10", KeyF10},              {"Home", KeyHome},
        {"Up", KeyUp},               {"PgUp", KeyPgUp},            {"Left", KeyLeft},
        {"Right", KeyRight},         {"End", KeyEnd},              {"Down", KeyDown},
        {"PgDn", KeyPgDn},           {"Ins", KeyIns},              {"Del", KeyDel},
        {"Shift+F1", KeyShiftF1},    {"Shift+F10", KeyShiftF10},   {"Ctrl+F1", KeyCtrlF1},
        {"Ctrl+F10", KeyCtrlF10},    {"Alt+F1", KeyAltF1},         {"Alt+F10", KeyAltF10},
        {"Ctrl+Left", KeyCtrlLeft},  {"Ctrl+Right", KeyCtrlRight}, {"Ctrl+End", KeyCtrlEnd},
        {"Ctrl+PgDn", KeyCtrlPgDn},  {"Ctrl+Home", KeyCtrlHome},   {"Alt+1", KeyAlt1},
        {"Alt+9", KeyAlt9},          {"Alt+0", KeyAlt0},           {"Ctrl+PgUp", KeyCtrlPgUp},
        {"F11", KeyF11},             {"Alt+F12", KeyAltF12},       {"Alt+Q", KeyAltQ},
        {"Alt+P", KeyAltP},          {"Alt+A", KeyAltA},           {"Alt+L", KeyAltL},
        {"Alt+Y", KeyAltY},          {"Alt+M", KeyAltM},           {"KP*", KeyKeypadStar},
        {"KP+", KeyKeypadPlus},
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(parseKeyName(name), std::optional<uint16_t>(code)) << name;
}

TEST(KeyCodes, TextKeysAreLeftToTextInput) {
    // A plain letter or an AltGr character comes as text, not as a key code.
    EXPECT_FALSE(keyCodeFor(0x10, 'Q', {}).has_value());
    EXPECT_FALSE(keyCodeFor(0x10, 'Q', {true, false, false}).has_value());
    // The keypad keys always give the program's own codes.
    EXPECT_EQ(keyCodeFor(ScanKeypadStar, 0, {}), KeyKeypadStar);
    EXPECT_EQ(keyCodeFor(ScanKeypadPlus, 0, {true, false, false}), KeyKeypadPlus);
}

TEST(Script, ParsesEveryCommand) {
    std::vector<ScriptCommand> cmds;
    std::string error;
    ASSERT_TRUE(parseScript("# comment\n\nkey Shift+F1\ntext Grüße *\nmove 10 20\npress left\nrelease right\n"
                            "click 5 6 middle\nwait 18\nshot a b.png\ndump out.txt\nwaitfor Hallo Welt 3\n",
                            cmds, error))
        << error;
    ASSERT_EQ(cmds.size(), 10u);
    EXPECT_EQ(cmds[0].key, KeyShiftF1);
    EXPECT_EQ(cmds[1].text, std::string("Gr\x81\xE1\x65 *"));
    EXPECT_EQ(cmds[2].x, 10);
    EXPECT_EQ(cmds[4].button, 1);
    EXPECT_EQ(cmds[5].button, 2);
    EXPECT_EQ(cmds[6].ticks, 18);
    EXPECT_EQ(cmds[7].text, "a b.png");
    EXPECT_EQ(cmds[9].text, "Hallo Welt");
    EXPECT_EQ(cmds[9].ticks, static_cast<long>(3 * kTicksPerSecond));
}

TEST(Script, FaultsNameTheLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"key\n", "line 1"},          {"wait x\n", "line 1"},          {"\n\nfly away\n", "line 3"},
        {"click 1\n", "line 1"},      {"press thumb\n", "line 1"},     {"key Alt+\n", "line 1"},
        {"move 1 2 3\n", "line 1"},   {"waitfor\n", "line 1"},
    };
    for (const auto& [source, where] : cases) {
        std::vector<ScriptCommand> cmds;
        std::string error;
        EXPECT_FALSE(parseScript(source, cmds, error)) << source;
        EXPECT_NE(error.find(where), std::string::npos) << error;
    }
}

TEST(Script, InputWaitsUntilTheProgramTookTheLastOne) {
    std::vector<ScriptCommand> cmds;
    std::string error;
    ASSERT_TRUE(parseScript("key F1\nwait 2\nkey F2\nclick 3 4\n", cmds, error));
    ManualTickClock clock;
    ScriptInput in(cmds, clock);
    in.pump();
    ASSERT_TRUE(in.keyWaiting());
    in.pump();  // F1 not taken yet: nothing more comes
    EXPECT_EQ(in.takeKey(), KeyF1);
    EXPECT_FALSE(in.keyWaiting());
    in.pump();
    EXPECT_FALSE(in.keyWaiting());  // waiting two ticks
    clock.advance(2);
    in.pump();
    EXPECT_EQ(in.takeKey(), KeyF2);
    in.pump();
    PointerEvent e;
    ASSERT_TRUE(in.takePointer(e));
    EXPECT_EQ(e.bits, MouseMoved);
    ASSERT_TRUE(in.takePointer(e));
    EXPECT_EQ(e.bits, MouseLeftPressed);
    ASSERT_TRUE(in.takePointer(e));
    EXPECT_EQ(e.bits, MouseLeftReleased);
    EXPECT_EQ(e.x, 3);
    in.pump();
    EXPECT_TRUE(in.quitRequested());  // the end of the script quits
}

}  // namespace
}  // namespace zz
