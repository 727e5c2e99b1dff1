#pragma once
// The menu bar in the top screen row with its pull-down menus, used by
// keyboard and mouse; also the main loop's input source (`nextMenuEvent`).
// What the menus hold is a table the owner gives; the texts come from the
// message file.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/command.h"
#include "ui/pointer.h"
#include "ui/pointer_field_table.h"
#include "ui/window_stack.h"

namespace zz {

class PrimitiveTable;
class MessageFile;
class InputWait;
struct Settings;

// One entry of a menu table: Command::None is a separator.
struct MenuTableEntry {
    Command command = Command::None;
    uint16_t helpContext = 0;
};

struct MenuTableItem {
    Command titleCommand = Command::None;
    uint16_t titleHelpContext = 1;
    uint16_t textMessage = 0;                 // the title's text; entry i's is the message i after it
    std::span<const MenuTableEntry> entries;  // empty: the title is a command
};

// A key that gives a command of its own (F3 load page ...).
struct KeyCommand {
    uint16_t key = 0;
    Command command = Command::None;
};

// A title or entry text as shown: the visible text without "^" and the
// position of its hotkey letter (-1: none). `present` false: a separator.
struct MenuText {
    std::string text;
    int hotkeyPos = -1;
    bool present = false;
};

// Splits a text with "^" before its hotkey letter; an empty text is absent.
MenuText parseMenuText(std::string_view raw);

// The run-time record of one bar item. Bit i of a mask stands for entry i
// (1 to n); bit 0 of the disabled mask disables the whole menu.
struct MenuDef {
    uint8_t entryCount = 0;
    Command titleCommand = Command::None;
    std::vector<MenuText> texts;          // n + 1, index 0 = title
    std::vector<uint8_t> hotkeys;         // n + 1 lower-case letters, 0 = none (index 0 = title)
    std::vector<PointerArea> areas;       // n + 1: index 0 the title's area, i the entry's
    uint8_t boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
    uint32_t toggleMask = 0;
    uint32_t tickedMask = 0;
    uint32_t disabledMask = 0;
    std::vector<Command> commands;        // n + 1, index 0 = title command; None = separator
    std::vector<uint16_t> helpContexts;   // n + 1
    uint16_t altCode = 0;                 // Alt + the title's hotkey letter, 0 = none
    int titleColumn = 0;                  // first column of the visible title
};

// A key the menus did not take and that has no command of its own.
struct MenuKeyEvent {
    uint16_t key = 0;
    bool operator==(const MenuKeyEvent&) const = default;
};

// A pointer event outside the menus: the pointer field under it (a
// `PointerFieldCode`) and the event bits.
struct PointerFieldEvent {
    uint8_t field = FieldNone;
    uint16_t bits = 0;
    bool operator==(const PointerFieldEvent&) const = default;
};

// What the menu bar hands the main loop: a key, a command or a pointer event.
using MenuEvent = std::variant<MenuKeyEvent, Command, PointerFieldEvent>;

enum class MenuFlag { Ticked, Disabled };

class MenuBar {
public:
    // `mouse` may be null (no mouse).
    MenuBar(PrimitiveTable& primitives, const Settings& settings, MessageFile& messages, WindowStack& windows,
            InputWait& input, Mouse* mouse = nullptr);

    // Reads all texts, extracts hotkeys, lays out the bar and the pull-downs
    // and builds the bar's areas. A second call replaces what the first built.
    void initMenus(std::span<const MenuTableItem> table, int rightAligned = 0);

    // Keys that answer a command of their own (the middle button answers
    // F1's), and the command a quit request of the host answers.
    void setCommandKeys(std::span<const KeyCommand> keys, Command quit);

    // The main loop's input: waits, runs menu navigation and answers the
    // first key, command or pointer event outside the menus.
    MenuEvent nextMenuEvent();

    void setMenuFlag(Command command, MenuFlag which, bool on);
    void makeMenuToggle(Command command, bool ticked);
    // Replaces an entry's text; the box widens to fit, the hotkey letter stays.
    void setMenuText(Command command, std::string_view text);

    // Draws the bar and re-installs the bar's pointer areas.
    void drawMenuBar();
    // Areas placed in front of the bar's (the whole screen below the bar ...).
    void setExtraPointerAreas(std::span<const PointerArea> areas);
    // The pointer fields answered for events outside the menus; may be null.
    void setPointerFields(const PointerFieldTable* fields) { fields_ = fields; }

    // Called to redraw the whole screen when a closed box kept no image.
    void setRedrawHandler(std::function<void()> redraw) { redraw_ = std::move(redraw); }
    // Shows help for a context number (F1, middle button).
    void setHelpHandler(std::function<void(uint16_t)> help) { help_ = std::move(help); }

    // The help context of what is highlighted, 1 between menu actions.
    uint16_t helpContext() const { return helpContext_; }
    // The help context the menu table gives a command (1 when none).
    uint16_t helpContextOf(Command command) const;

    bool isTicked(Command command) const;
    bool isDisabled(Command command) const;
    int menuCount() const { return static_cast<int>(menus_.size()); }
    const MenuDef& menu(int index) const { return menus_.at(static_cast<size_t>(index)); }

private:
    enum class Where { Outside, Title, Entry, Menus };
    struct Hit {
        Where where = Where::Outside;
        int index = 0;  // menu for Title, entry for Entry
    };

    MenuEvent waitForMenuEvent();
    std::optional<MenuEvent> barMode();
    std::optional<MenuEvent> keyboardMode(int menu);
    std::optional<MenuEvent> pointerMode(int menu, bool boxOpen);

    bool find(Command command, int& menu, int& entry) const;
    Command commandForKey(uint16_t key) const;
    void layoutBox(MenuDef& m);
    bool menuEnabled(int menu) const;
    bool selectable(const MenuDef& m, int entry) const;
    int nextEnabledMenu(int from, int step) const;
    int firstEnabledMenu() const;
    int lastEnabledMenu() const;
    int stepEntry(const MenuDef& m, int from, int step) const;
    int firstSelectable(const MenuDef& m) const;
    int lastSelectable(const MenuDef& m) const;
    int menuForAltCode(uint16_t key) const;
    int menuForLetter(uint16_t key) const;
    MenuEvent choose(int menu, int entry);
    MenuEvent outsideAnswer(uint16_t bits);
    Hit hitTest(int openMenu) const;
    uint8_t barAreaCount() const;

    void installAreas(int openMenu);
    void openBox(int menu);
    void closeBox(int menu);
    void drawTitle(int menu, bool highlighted);
    void drawBox(int menu);
    void drawEntry(int menu, int entry, bool highlighted);
    void drawText(int column, int row, const MenuText& t, uint8_t fg, uint8_t bg, int width);
    void highlightEntry(int menu, int& current, int entry);
    void showHelp();

    PrimitiveTable& primitives_;
    const Settings& settings_;
    MessageFile& messages_;
    WindowStack& windows_;
    InputWait& input_;
    Mouse* mouse_;
    const PointerFieldTable* fields_ = nullptr;
    std::function<void()> redraw_;
    std::function<void(uint16_t)> help_;

    std::vector<MenuDef> menus_;
    std::vector<KeyCommand> commandKeys_;
    Command quitCommand_ = Command::None;
    std::vector<PointerArea> extraAreas_;
    int rightAligned_ = 0;
    uint16_t helpContext_ = 1;
    // Releases the idle wait also waits for after an outside press.
    uint16_t outsideReleases_ = 0;
    int boxOpen_ = -1;
    bool boxPushed_ = false;
};

}  // namespace zz
