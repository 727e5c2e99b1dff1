// The settings dialogs "Drucker", "Bildschirm", "Btx-Seiten", "Timeout" and
// "Anwender-Makros" on a headless screen: what OK stores, writes and
// records, what Abbruch leaves alone, and that every recorded line read
// back by OPTION gives the same settings.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "../macro/command_fixture.h"
#include "../ui/dialog_harness.h"
#include "access/driver_registry.h"
#include "access/driver_slots.h"
#include "config/config.h"
#include "platform/dos_files.h"
#include "platform/host_file_system.h"
#include "recording_messages.h"
#include "settings/settings_dialogs.h"
#include "ui/controls_button_group.h"
#include "ui/controls_list_box.h"

namespace zz {
namespace {

using testing::DialogHarness;

constexpr int kUserMenuListId = 5013;
// The byte 0x81 is the u-umlaut of DOS code pages 437 and 850. The text must match byte for byte
// what the dialog stores and lists for an unused entry.
constexpr const char* kFreeEntry = "( frei f\x81r Makros )";

// The dialogs with everything they reach, the hooks counting what they are
// asked to do.
struct OptionRig {
    // The hooks are set in the constructor body, when all members exist, including the counters
    // declared after dialogs. They capture this, so a rig has to stay where it was built; copying
    // or moving it would leave the hooks pointing at the old object.
    explicit OptionRig(VideoAdapter adapter = VideoAdapter::VGA) : h(adapter) {
        SettingsDialogParts& p = dialogs.parts();
        // The whole configuration is formatted at the moment of the call. A test that compares
        // this text with the settings after the dialog therefore shows that the values were stored
        // before the write, not after it.
        p.writeConfiguration = [this] {
            written.push_back(formatConfiguration(h.settings));
            return 1;
        };
        p.recordOption = [this](std::string_view subWord, std::string_view argument) {
            recorded.push_back(std::string(subWord) + " " + std::string(argument));
        };
        // The hook flips the live flag as well as counting, so a test can check both that the
        // switch was asked for and which state it ended in. Two calls would cancel out in the flag
        // but still show in the counter.
        p.toggleLiveColours = [this] {
            ++toggles;
            h.settings.liveColours = !h.settings.liveColours;
        };
        p.panelSideChanged = [this] { ++layouts; };
        p.redrawMainScreen = [this] { ++redraws; };
        // The sort order is noted as it stands during the call, which proves that the dialog
        // stores SORT before it reopens the page directory.
        p.reopenPageDirectory = [this] { sortAtReopen.push_back(h.settings.SORT); };
        p.userMenuTextsChanged = [this] { ++menuUpdates; };
    }

    // Focuses a field by its hotkey, empties it and types `text`.
    void retype(uint16_t hotkey, const std::string& text) {
        h.host.keys({hotkey, KeyCtrlY});
        if (!text.empty()) h.host.text(text);
    }

    DialogHarness h;
    testing::RecordingMessages messages;
    HostFileSystem files;
    MessageFile messageFile{files, testing::runFile("ZOZIZOZU.STR")};
    DosFileSystem dos;
    DriverSlots driver{files};
    DriverRegistry drivers;
    UserDataStore userData;
    CountryState country;
    // The parts are filled by position and refer to members above, so the order of the arguments
    // and the order of the declarations both matter. adapterIsHercules() is called here already
    // and reads h, which must therefore be built before dialogs. Some of the parts left empty are
    // the hooks that the constructor fills.
    SettingsDialogs dialogs{SettingsDialogParts{h.engine, h.settings, messages, messageFile, files, dos, "C:\\ZZ\\",
                                                {}, adapterIsHercules(), {}, driver, drivers, {}, {}, userData,
                                                country, {}, {}, {}, {}, {}, {}, {}}};

    std::vector<std::string> written;   // the file as each write would make it
    std::vector<std::string> recorded;  // "SUBWORD argument"
    std::vector<int16_t> sortAtReopen;
    int toggles = 0, layouts = 0, redraws = 0, menuUpdates = 0;

private:
    bool adapterIsHercules() const { return h.fb.adapter() == VideoAdapter::Hercules; }
};

// The recorded lines run as macro lines OPTION <line> over `start`.
Settings replay(const std::vector<std::string>& lines, const Settings& start) {
    testing::FakeCommandHost host;
    host.config = start;
    MacroValues values;
    testing::FakeMacroEnvironment env;
    MacroEvaluator eval{values, env};
    MacroRunState state;
    HostMacroCommands commands{host};
    for (const std::string& line : lines)
        EXPECT_EQ(testing::runCommandLine(commands, state, eval, "OPTION " + line), 0) << line;
    return host.config;
}

// ---- Drucker ----

TEST(PrinterDialog, OkStoresEveryFieldWritesAndRecords) {
    OptionRig r;
    Settings& s = r.h.settings;
    r.h.host.keys({KeyAltB});  // picture print
    r.h.host.keys({KeyTab});   // to the needles
    // Up moves to the item stored as PRINTERTYP 1; 24 needles are stored as 2.
    r.h.host.keys({KeyUp});    // 9 needles
    r.retype(KeyAltR, "3");
    r.retype(KeyAltN, "2");
    r.retype(KeyAltZ, "2");
    r.retype(KeyAltI, "22");
    r.retype(KeyAltL, "7");
    r.retype(KeyAltP, "2");
    r.retype(KeyAltS, "60");
    r.h.host.keys({KeyAltV, KeyAltD, KeyAltU, KeyEnter});
    r.dialogs.runPrinterDialog();

    EXPECT_EQ(s.PRINTART, 4);
    EXPECT_EQ(s.PRINTERTYP, 1);
    EXPECT_EQ(s.LINESBEVOR, 3);
    EXPECT_EQ(s.LINESAFTER, 2);
    EXPECT_EQ(s.PRINTFROM, 2);
    EXPECT_EQ(s.PRINTTO, 22);
    EXPECT_EQ(s.PRINTLEFT, 7);
    // The port is typed from 1 but stored from 0, so the 2 typed above becomes 1.
    EXPECT_EQ(s.PRINTNO, 1);
    EXPECT_EQ(s.PRINTLINES, 60);
    EXPECT_EQ(s.FFBEVOR, 1);
    EXPECT_EQ(s.FFAFTER, 0);  // on by default, toggled off
    EXPECT_EQ(s.PRINTDATE, 1);
    ASSERT_EQ(r.written.size(), 1u);
    EXPECT_EQ(r.written[0], formatConfiguration(s));
    // Four lines are recorded for the printer: print type, lines before, row range and left
    // margin. The port, the lines after, the form feeds and the date are written to the
    // configuration but appear in none of them, so the replay below compares just the five
    // settings the lines carry.
    EXPECT_EQ(r.recorded,
              (std::vector<std::string>{"DRUCKER F B", "DRUCKER V 3", "DRUCKER A 2 22", "DRUCKER R 7"}));

    Settings fresh;
    applyConfigDefaults(fresh, "C:\\ZZ\\", false);
    const Settings back = replay(r.recorded, fresh);
    EXPECT_EQ(back.PRINTART, s.PRINTART);
    EXPECT_EQ(back.LINESBEVOR, s.LINESBEVOR);
    EXPECT_EQ(back.PRINTFROM, s.PRINTFROM);
    EXPECT_EQ(back.PRINTTO, s.PRINTTO);
    EXPECT_EQ(back.PRINTLEFT, s.PRINTLEFT);
    EXPECT_TRUE(r.messages.shown.empty());
}

TEST(PrinterDialog, RowsAndPortAreBroughtIntoRange) {
    struct Case {
        const char *from, *to, *port;
        int16_t printFrom, printTo, printNo;
    };
    // A reversed range is not swapped but becomes the whole page: 20 to 10 gives 1 to 24. The port
    // is the typed number less one, held within 0 to 3: 9 gives 8 and then 3, 0 gives -1 and then
    // 0.
    const Case cases[] = {
        {"0", "30", "1", 1, 24, 0},   // rows outside the page; LPT1
        {"20", "10", "4", 1, 24, 3},  // last row before the first; LPT4
        {"5", "20", "2", 5, 20, 1},   // as typed
        {"", "", "", 1, 24, 0},       // empty fields read as 0
        {"24", "24", "9", 24, 24, 3}, // one row; no LPT9
        {"1", "1", "0", 1, 1, 0},     // no LPT0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "/" + c.to + " LPT " + c.port);
        OptionRig r;
        r.retype(KeyAltZ, c.from);
        r.retype(KeyAltI, c.to);
        r.retype(KeyAltP, c.port);
        r.h.host.keys({KeyEnter});
        r.dialogs.runPrinterDialog();
        EXPECT_EQ(r.h.settings.PRINTFROM, c.printFrom);
        EXPECT_EQ(r.h.settings.PRINTTO, c.printTo);
        EXPECT_EQ(r.h.settings.PRINTNO, c.printNo);
        ASSERT_EQ(r.recorded.size(), 4u);
        // The recorded line must carry the corrected rows and not the typed ones, so that a
        // replayed macro gives the same range as the dialog.
        EXPECT_EQ(r.recorded[2], "DRUCKER A " + std::to_string(c.printFrom) + " " + std::to_string(c.printTo));
    }
}

TEST(PrinterDialog, ShowsTheStoredChoicesAndKeepsThemOnOk) {
    // Picture print and 24 needles are not the first items of their groups.
    OptionRig r;
    r.h.settings.PRINTART = 4;
    r.h.settings.PRINTERTYP = 2;
    // A stored 2 stands for LPT3. It has to survive the step from counting by 0 to counting by 1
    // and back, or every OK would move the port.
    r.h.settings.PRINTNO = 2;
    r.h.host.keys({KeyEnter});
    r.dialogs.runPrinterDialog();
    EXPECT_EQ(r.h.settings.PRINTART, 4);
    EXPECT_EQ(r.h.settings.PRINTERTYP, 2);
    EXPECT_EQ(r.h.settings.PRINTNO, 2);
    EXPECT_EQ(r.recorded.front(), "DRUCKER F B");
}

// ---- Bildschirm ----

TEST(ScreenDialog, MonochromeSwitchesTheLiveDisplayAndRecordsItsColours) {
    OptionRig r;
    Settings& s = r.h.settings;
    // The hook flips the flag rather than setting it, so the expected false at the end holds only
    // if the display starts in colour.
    ASSERT_TRUE(s.liveColours);
    r.h.host.keys({KeyAltM});
    r.retype(KeyAltV, "14");
    r.retype(KeyAltI, "1");
    r.h.host.keys({KeyEnter});
    r.dialogs.runScreenDialog();
    EXPECT_EQ(s.COLORS, 0);
    EXPECT_EQ(s.FOREGROUND, 14);
    EXPECT_EQ(s.BACKGROUND, 1);
    EXPECT_EQ(r.toggles, 1);
    EXPECT_FALSE(s.liveColours);
    EXPECT_EQ(r.layouts, 0);
    ASSERT_EQ(r.written.size(), 1u);
    // The first line lists COLORS, FOREGROUND and BACKGROUND in that order. The second gives the
    // panel side, which is recorded although it did not change; that is why no new layout is
    // expected while the replay still yields MOUSEAREA 2.
    EXPECT_EQ(r.recorded, (std::vector<std::string>{"BILDSCHIRM F 0 14 1", "BILDSCHIRM M R"}));
    const Settings back = replay(r.recorded, Settings{});
    EXPECT_EQ(back.COLORS, 0);
    EXPECT_EQ(back.FOREGROUND, 14);
    EXPECT_EQ(back.BACKGROUND, 1);
    EXPECT_EQ(back.MOUSEAREA, 2);
}

TEST(ScreenDialog, MonochromeOnHerculesTouchesNoDisplay) {
    OptionRig r(VideoAdapter::Hercules);
    Settings& s = r.h.settings;
    // Colours are turned on by hand so that Alt+M is a real change. The setting is then stored and
    // written as usual, but the Hercules adapter has no live colours to switch.
    s.COLORS = 1;
    r.h.host.keys({KeyAltM, KeyEnter});
    r.dialogs.runScreenDialog();
    EXPECT_EQ(s.COLORS, 0);
    EXPECT_EQ(r.toggles, 0);
    EXPECT_EQ(r.redraws, 0);
    EXPECT_EQ(r.layouts, 0);
    EXPECT_EQ(r.written.size(), 1u);
}

TEST(ScreenDialog, ColoursBackOnSwitchTheLiveDisplayOnAgain) {
    OptionRig r;
    Settings& s = r.h.settings;
    // The stored setting and the live flag are set together, so that the dialog starts from a
    // consistent monochrome state and one toggle brings both back to colour.
    s.COLORS = 0;
    s.liveColours = false;
    r.h.host.keys({KeyAltF, KeyEnter});
    r.dialogs.runScreenDialog();
    EXPECT_EQ(s.COLORS, 1);
    EXPECT_EQ(r.toggles, 1);
    EXPECT_TRUE(s.liveColours);
    // With colours on, the line ends after the 1; the two monochrome colour indexes are recorded
    // only together with a 0.
    EXPECT_EQ(r.recorded.front(), "BILDSCHIRM F 1");
    EXPECT_EQ(replay(r.recorded, Settings{}).COLORS, 1);
}

TEST(ScreenDialog, OnlyTheMouseButtonsChangedWritesWithoutRedrawing) {
    OptionRig r;
    r.h.host.keys({KeyAltT, KeyEnter});
    r.dialogs.runScreenDialog();
    EXPECT_EQ(r.h.settings.MOUSESWAP, 1);
    EXPECT_EQ(r.written.size(), 1u);
    EXPECT_EQ(r.toggles, 0);
    EXPECT_EQ(r.layouts, 0);
    EXPECT_EQ(r.redraws, 0);
}

TEST(ScreenDialog, PanelSideLaysTheScreenOutAnew) {
    struct Case {
        int16_t before;
        uint16_t key;
        int16_t after;
        const char* line;
        int layouts;
    };
    // MOUSEAREA 0, 1 and 2 are recorded as A, L and R. The line is recorded on each OK, changed or
    // not, while the layout hook runs only when the side differs from the one before: 2 to 1
    // counts one layout, 1 kept as 1 counts none. A key of 0 means that just Enter is queued.
    const Case cases[] = {
        {2, KeyAltL, 1, "BILDSCHIRM M L", 1},
        {2, KeyAltS, 0, "BILDSCHIRM M A", 1},
        {0, KeyAltR, 2, "BILDSCHIRM M R", 1},
        {0, 0, 0, "BILDSCHIRM M A", 0},  // the stored side is shown and kept
        {1, 0, 1, "BILDSCHIRM M L", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        OptionRig r;
        r.h.settings.MOUSEAREA = c.before;
        if (c.key) r.h.host.keys({c.key});
        r.h.host.keys({KeyEnter});
        r.dialogs.runScreenDialog();
        EXPECT_EQ(r.h.settings.MOUSEAREA, c.after);
        EXPECT_EQ(r.layouts, c.layouts);
        ASSERT_EQ(r.recorded.size(), 2u);
        EXPECT_EQ(r.recorded[1], c.line);
        EXPECT_EQ(replay(r.recorded, Settings{}).MOUSEAREA, c.after);
    }
}

TEST(ScreenDialog, NewColoursOfAPageWithoutColoursAreShownAtOnce) {
    // Already monochrome: no switch, but the page is drawn again in the new colours.
    OptionRig r;
    r.h.settings.COLORS = 0;
    r.h.settings.liveColours = false;
    r.retype(KeyAltV, "2");
    r.h.host.keys({KeyEnter});
    r.dialogs.runScreenDialog();
    EXPECT_EQ(r.h.settings.FOREGROUND, 2);
    EXPECT_EQ(r.toggles, 0);
    EXPECT_EQ(r.redraws, 1);
    // Shown in colour, the new page colours wait until the page is monochrome.
    OptionRig colour;
    colour.retype(KeyAltV, "2");
    colour.h.host.keys({KeyEnter});
    colour.dialogs.runScreenDialog();
    EXPECT_EQ(colour.h.settings.FOREGROUND, 2);
    // Neither counter can go below zero, so a sum of 0 means that both hooks stayed unused.
    EXPECT_EQ(colour.toggles + colour.redraws, 0);
}

TEST(ScreenDialog, ColourIndexesStayInThePalette) {
    OptionRig r;
    // Both values lie above the last palette index, 99 far off and 16 by one, and both end at 15.
    r.retype(KeyAltV, "99");
    r.retype(KeyAltI, "16");
    r.h.host.keys({KeyEnter});
    r.dialogs.runScreenDialog();
    EXPECT_EQ(r.h.settings.FOREGROUND, 15);
    EXPECT_EQ(r.h.settings.BACKGROUND, 15);
}

// ---- Btx-Seiten ----

TEST(PageStorageDialog, OkStoresReopensTheDirectoryAndRecords) {
    OptionRig r;
    Settings& s = r.h.settings;
    r.h.host.keys({KeyAltT});  // text pages
    r.retype(KeyAltV, "2");
    r.retype(KeyAltB, "21");
    r.h.host.keys({KeyAltU});  // by date and time
    r.retype(KeyAltZ, "3");    // the first "Zeile"
    r.retype(KeyAltS, "5");
    r.retype(KeyAltL, "12");
    // The second row's fields follow in the Tab order.
    r.h.host.keys({KeyTab, KeyCtrlY});
    r.h.host.text("4");
    r.h.host.keys({KeyTab, KeyCtrlY});
    r.h.host.text("1");
    r.h.host.keys({KeyTab, KeyCtrlY});
    r.h.host.text("8");
    r.h.host.keys({KeyAltM, KeyAltE, KeyAltR, KeyEnter});
    r.dialogs.runPageStorageDialog();

    EXPECT_EQ(s.FORMAT, 0);
    EXPECT_EQ(s.FROM, 2);
    EXPECT_EQ(s.TO, 21);
    EXPECT_EQ(s.SORT, 0);
    EXPECT_EQ(s.LINE_1, 3);
    EXPECT_EQ(s.COLUMN_1, 5);
    EXPECT_EQ(s.LENGTH_1, 12);
    EXPECT_EQ(s.LINE_2, 4);
    EXPECT_EQ(s.COLUMN_2, 1);
    EXPECT_EQ(s.LENGTH_2, 8);
    EXPECT_EQ(s.DATE, 0);  // on by default, toggled off
    EXPECT_EQ(s.TIME, 1);
    EXPECT_EQ(s.OVERWRITE, 1);
    // The page list was opened again in the new order.
    EXPECT_EQ(r.sortAtReopen, (std::vector<int16_t>{0}));
    ASSERT_EQ(r.written.size(), 1u);
    EXPECT_EQ(r.written[0], formatConfiguration(s));
    // The N line holds line, column and length of the first row, the same for the second, then
    // date and time: 3 5 12, 4 1 8, 0 1. FROM and TO are in none of the four lines, which is why
    // they are missing from the comparisons after the replay.
    EXPECT_EQ(r.recorded, (std::vector<std::string>{"SEITE F T", "SEITE N 3 5 12 4 1 8 0 1", "SEITE S Z",
                                                    "SEITE V U"}));

    Settings fresh;
    applyConfigDefaults(fresh, "C:\\ZZ\\", false);
    const Settings back = replay(r.recorded, fresh);
    EXPECT_EQ(back.FORMAT, s.FORMAT);
    EXPECT_EQ(back.LINE_1, s.LINE_1);
    EXPECT_EQ(back.COLUMN_1, s.COLUMN_1);
    EXPECT_EQ(back.LENGTH_1, s.LENGTH_1);
    EXPECT_EQ(back.LINE_2, s.LINE_2);
    EXPECT_EQ(back.COLUMN_2, s.COLUMN_2);
    EXPECT_EQ(back.LENGTH_2, s.LENGTH_2);
    EXPECT_EQ(back.DATE, s.DATE);
    EXPECT_EQ(back.TIME, s.TIME);
    EXPECT_EQ(back.SORT, s.SORT);
    EXPECT_EQ(back.OVERWRITE, s.OVERWRITE);
}

TEST(PageStorageDialog, TheFormatLineReproducesTheChosenFormat) {
    struct Case {
        int16_t before;
        uint16_t key;  // 0: left as shown
        int16_t format;
        const char* line;  // null: nothing recorded for the format
    };
    // Formats 1 and 2 share the choice "Bild". OK without a key must therefore keep a stored 2 and
    // not turn it into 1, although both are recorded as S.
    const Case cases[] = {
        {0, KeyAltB, 1, "SEITE F S"},
        {1, KeyAltT, 0, "SEITE F T"},
        {1, KeyAltC, 3, "SEITE F E"},
        {1, KeyAltI, 4, nullptr},  // OPTION SEITE has no word for TIFF
        {3, 0, 3, "SEITE F E"},
        {4, 0, 4, nullptr},
        {2, 0, 2, "SEITE F S"},  // a recorded page stays one under "Bild"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        OptionRig r;
        r.h.settings.FORMAT = c.before;
        if (c.key) r.h.host.keys({c.key});
        r.h.host.keys({KeyEnter});
        r.dialogs.runPageStorageDialog();
        EXPECT_EQ(r.h.settings.FORMAT, c.format);
        ASSERT_FALSE(r.recorded.empty());
        if (c.line) {
            EXPECT_EQ(r.recorded.size(), 4u);
            EXPECT_EQ(r.recorded[0], c.line);
            Settings start;
            // No case uses 99, so a match afterwards shows that the line itself set the format. S
            // reads back as 1, so a page kept as 2 in the dialog comes out of the replay as 1.
            start.FORMAT = 99;
            EXPECT_EQ(replay({r.recorded[0]}, start).FORMAT, c.format == 2 ? 1 : c.format);
        } else {
            // Without the format line three lines remain and the N line moves to the front. rfind
            // with position 0 looks at the start alone and so tests for the prefix.
            EXPECT_EQ(r.recorded.size(), 3u);
            EXPECT_EQ(r.recorded[0].rfind("SEITE N ", 0), 0u);
        }
    }
}

// ---- Timeout ----

TEST(KeepAliveDialog, OkStoresForTheNextStartOnly) {
    OptionRig r;
    Settings& s = r.h.settings;
    s.TIMEOUTON = 0;
    // Both flags start off. OK may raise TIMEOUTON, the stored one, but has to leave the live one
    // alone, so a running session keeps its behaviour.
    s.liveKeepAlive = false;
    r.retype(KeyAltZ, "*99#");
    r.retype(KeyAltS, "120");
    r.h.host.keys({KeyAltT, KeyEnter});
    r.dialogs.runKeepAliveDialog();
    EXPECT_EQ(s.TIMEOUTSTR, "*99#");
    EXPECT_EQ(s.TIMEOUTLIMIT, 120);
    EXPECT_EQ(s.TIMEOUTON, 1);
    EXPECT_FALSE(s.liveKeepAlive);  // not before the next start
    EXPECT_EQ(r.written.size(), 1u);
    // The line carries the text and the limit. TIMEOUTON is not part of it and is therefore not
    // compared after the replay.
    EXPECT_EQ(r.recorded, (std::vector<std::string>{"TIMEOUT \"*99#\" 120"}));
    const Settings back = replay(r.recorded, Settings{});
    EXPECT_EQ(back.TIMEOUTSTR, "*99#");
    EXPECT_EQ(back.TIMEOUTLIMIT, 120);
}

TEST(KeepAliveDialog, ATextWithQuotesIsRecordedSoThatItReadsBack) {
    // The recorder takes a quote character that does not occur in the text: double quotes by
    // default, single quotes if the text holds a double one, backquotes if it holds both. The 60
    // is the limit left at its default.
    const std::pair<const char*, const char*> cases[] = {
        {"a\"b", "TIMEOUT 'a\"b' 60"},
        {"a\"b'c", "TIMEOUT `a\"b'c` 60"},
    };
    for (const auto& [text, line] : cases) {
        SCOPED_TRACE(text);
        OptionRig r;
        r.retype(KeyAltZ, text);
        r.h.host.keys({KeyEnter});
        r.dialogs.runKeepAliveDialog();
        EXPECT_EQ(r.h.settings.TIMEOUTSTR, text);
        EXPECT_EQ(r.recorded, (std::vector<std::string>{line}));
        EXPECT_EQ(replay(r.recorded, Settings{}).TIMEOUTSTR, text);
    }
}

// ---- Anwender-Makros ----

TEST(UserMenuDialog, EditsGoIntoTheirEntriesAndTheMenuFollows) {
    OptionRig r;
    Settings& s = r.h.settings;
    s.ME[1] = "Nachrichten";
    s.MA[1] = "NACHR.BPM";
    r.retype(KeyAltT, "Post");
    // Blanks are no path characters; moving right before typing leaves two.
    r.retype(KeyAltM, "");
    r.h.host.keys({KeyRight, KeyRight});
    r.h.host.text("post.bpm");
    // Moving the selection stores the fields in the entry being left and loads those of the entry
    // reached. Passing over entry 1 must therefore not change it, and "Post" has to land in entry
    // 0 although entry 2 is shown when typing goes on.
    r.h.host.keys({KeyTab, KeyDown, KeyDown});  // to the list, entry 2
    r.retype(KeyAltT, "Wetter");
    r.retype(KeyAltM, "WETTER.BPM");
    r.h.host.keys({KeyTab, KeyUp});  // entry 1 shows its own texts
    // The check has to run while the dialog is open, since it reads the list control through the
    // engine. Enter is pushed from here because the queue holds no closing key.
    r.h.host.then([&] {
        std::string item;
        EXPECT_EQ(listItemText(r.h.engine, item, 2, kUserMenuListId), 1);
        EXPECT_EQ(item, kFreeEntry);  // the list keeps the texts it was built with
        r.h.host.pushKey(KeyEnter);
    });
    r.dialogs.runUserMenuDialog();

    EXPECT_EQ(s.ME[0], "Post");
    EXPECT_EQ(s.MA[0], "post.bpm");
    // Entry 1 is the one on show when Enter is pressed. Its fields are stored once more on OK, so
    // its old texts must come back unchanged and not those of entry 2.
    EXPECT_EQ(s.ME[1], "Nachrichten");
    EXPECT_EQ(s.MA[1], "NACHR.BPM");
    EXPECT_EQ(s.ME[2], "Wetter");
    EXPECT_EQ(s.MA[2], "WETTER.BPM");
    EXPECT_EQ(s.ME[3], kFreeEntry);
    ASSERT_EQ(r.written.size(), 1u);
    EXPECT_EQ(r.written[0], formatConfiguration(s));
    // The menu is told once for the whole dialog, not once per entry, and no OPTION line is
    // recorded for these texts.
    EXPECT_EQ(r.menuUpdates, 1);
    EXPECT_TRUE(r.recorded.empty());
}

TEST(UserMenuDialog, AClearedTextFreesTheEntry) {
    OptionRig r;
    r.h.settings.ME[0] = "Post";
    r.h.settings.MA[0] = "POST.BPM";
    r.retype(KeyAltT, "");
    r.retype(KeyAltM, "");
    r.h.host.keys({KeyEnter});
    r.dialogs.runUserMenuDialog();
    // An emptied menu text is replaced by the text for a free entry when stored, while an emptied
    // macro name stays empty.
    EXPECT_EQ(r.h.settings.ME[0], kFreeEntry);
    EXPECT_EQ(r.h.settings.MA[0], "");
}

TEST(UserMenuDialog, EmptyTextsAreListedByNumber) {
    OptionRig r;
    // The empty text is set before the dialog opens, because the list is built from the settings
    // at that point. Entries are counted from 0 but named from 1, so index 4 is listed as number
    // 5.
    r.h.settings.ME[4] = "";
    r.h.host.then([&] {
        std::string item;
        EXPECT_EQ(listItemText(r.h.engine, item, 4, kUserMenuListId), 1);
        EXPECT_EQ(item, "Anwender-Menu 5");
        EXPECT_EQ(listItemText(r.h.engine, item, 0, kUserMenuListId), 1);
        EXPECT_EQ(item, kFreeEntry);
        r.h.host.pushKey(KeyEsc);
    });
    r.dialogs.runUserMenuDialog();
}

TEST(UserMenuDialog, AbbruchGivesEveryEntryBack) {
    OptionRig r;
    Settings& s = r.h.settings;
    s.ME[2] = "Wetter";
    s.MA[2] = "WETTER.BPM";
    const std::string before = formatConfiguration(s);
    r.retype(KeyAltT, "Post");
    r.h.host.keys({KeyTab, KeyDown, KeyDown});
    r.retype(KeyAltT, "");
    r.retype(KeyAltM, "X.BPM");
    // Leaving entry 2 puts its edited fields into the working state before Esc arrives. Abbruch
    // must therefore undo entries already left, and not just drop the fields on show. Comparing
    // the formatted configuration covers entries 0 and 2 in one go.
    r.h.host.keys({KeyTab, KeyDown});  // entry 2 stored, entry 3 shown
    r.h.host.keys({KeyEsc});
    r.dialogs.runUserMenuDialog();
    EXPECT_EQ(formatConfiguration(s), before);
    EXPECT_TRUE(r.written.empty());
    EXPECT_EQ(r.menuUpdates, 0);
}

// ---- all five ----

struct DialogCase {
    // The name labels a failure and is also part of the golden picture's name in the Look test, so
    // renaming a case means renaming its picture. The entry point is a pointer to a member
    // function, called on the dialogs of a fresh rig.
    const char* name;
    void (SettingsDialogs::*run)();
    std::vector<uint16_t> changes;  // keys that change settings
};

const std::vector<DialogCase>& allDialogs() {
    static const std::vector<DialogCase> cases = {
        {"printer", &SettingsDialogs::runPrinterDialog, {KeyAltB, KeyAltV, KeyAltP, KeyCtrlY, '3'}},
        {"screen", &SettingsDialogs::runScreenDialog, {KeyAltM, KeyAltL, KeyAltT, KeyAltV, KeyCtrlY, '9'}},
        {"page_storage", &SettingsDialogs::runPageStorageDialog, {KeyAltT, KeyAltU, KeyAltE, KeyAltZ, KeyCtrlY, '9'}},
        {"keep_alive", &SettingsDialogs::runKeepAliveDialog, {KeyAltT, KeyAltZ, KeyCtrlY, 'x'}},
        {"user_menu", &SettingsDialogs::runUserMenuDialog, {KeyAltT, KeyCtrlY, 'x', KeyTab, KeyDown}},
    };
    return cases;
}

TEST(OptionDialogs, AbbruchChangesNothing) {
    for (const DialogCase& c : allDialogs()) {
        SCOPED_TRACE(c.name);
        OptionRig r;
        const std::string before = formatConfiguration(r.h.settings);
        // The keys go in one at a time because the list mixes hotkeys with plain characters such
        // as '3', both given as key codes.
        for (uint16_t k : c.changes) r.h.host.key(k);
        r.h.host.keys({KeyEsc});
        (r.dialogs.*c.run)();
        EXPECT_EQ(formatConfiguration(r.h.settings), before);
        // The screen case presses Alt+M, which on OK would switch the display, so the live flag is
        // checked beside the stored settings.
        EXPECT_TRUE(r.h.settings.liveColours);
        EXPECT_TRUE(r.written.empty());
        EXPECT_TRUE(r.recorded.empty());
        EXPECT_EQ(r.toggles + r.layouts + r.redraws + r.menuUpdates, 0);
        EXPECT_TRUE(r.sortAtReopen.empty());
    }
}

TEST(OptionDialogs, OkWithoutChangesKeepsTheDefaults) {
    for (const DialogCase& c : allDialogs()) {
        SCOPED_TRACE(c.name);
        OptionRig r;
        const std::string before = formatConfiguration(r.h.settings);
        r.h.host.keys({KeyEnter});
        (r.dialogs.*c.run)();
        EXPECT_EQ(formatConfiguration(r.h.settings), before);
        // OK writes the configuration even when nothing was changed. Only the display switch and
        // the layout are expected to stay quiet; redraws and menu updates are not part of this
        // check.
        EXPECT_EQ(r.written.size(), 1u);
        EXPECT_EQ(r.toggles + r.layouts, 0);
    }
}

TEST(OptionDialogs, ADialogThatCannotOpenSaysSoAndChangesNothing) {
    // Four dialogs are open already: a fifth level does not exist.
    for (const DialogCase& c : allDialogs()) {
        SCOPED_TRACE(c.name);
        OptionRig r;
        ButtonDef ok[] = {{1, 2, 3, "   ^OK    ", KeyEnter, CommandOk}};
        ButtonGroupData group{1, 0, ok};
        const ControlRef controls[] = {controlRef(group)};
        // The four definitions share one control list and are passed again to closeDialog() below,
        // so they must live until the end of the loop body.
        DialogDef below[4];
        for (DialogDef& d : below) {
            d.width = 20;
            d.height = 6;
            d.controlCount = 1;
            d.controls = controls;
            ASSERT_TRUE(r.h.engine.openDialog(d));
        }
        const std::string before = formatConfiguration(r.h.settings);
        (r.dialogs.*c.run)();
        EXPECT_EQ(r.messages.shown, (std::vector<std::pair<int, uint16_t>>{{BoxError, MessageSettingsNoMemory}}));
        EXPECT_EQ(formatConfiguration(r.h.settings), before);
        EXPECT_TRUE(r.written.empty());
        // A level of 4 shows that the failed attempt neither left a level behind nor closed one of
        // the dialogs below it. These are then closed from the top down, in the reverse order of
        // opening.
        EXPECT_EQ(r.h.engine.level(), 4);
        for (int i = 3; i >= 0; --i) r.h.engine.closeDialog(below[i]);
    }
}

TEST(OptionDialogs, Look) {
    for (const DialogCase& c : allDialogs()) {
        SCOPED_TRACE(c.name);
        OptionRig r;
        // The screen is filled with one colour first, so that the area around the dialog is the
        // same for each golden picture.
        r.h.fb.clear(1);
        r.h.host.then([&] {
            r.h.expectGolden(std::string("option_dialog_") + c.name);
            r.h.host.pushKey(KeyEsc);
        });
        (r.dialogs.*c.run)();
    }
}

}  // namespace
}  // namespace zz
