#pragma once
// The menu bar in the top screen row with its pull-down menus, used by
// keyboard and mouse; also the main loop's input source (`nextMenuEvent`).
// The structure is a static table; the texts come from the message file
// (9000 + 100 x menu + entry).
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/pointer.h"
#include "ui/pointer_field_table.h"
#include "ui/window_stack.h"

namespace zz {

class PrimitiveTable;
class MessageFile;
class InputWait;
struct Settings;

// One entry of the static menu table: command 0 is a separator.
struct MenuTableEntry {
    uint32_t command = 0;
    uint16_t helpContext = 0;
};

struct MenuTableItem {
    uint32_t titleCommand = 0;
    uint16_t titleHelpContext = 1;
    std::span<const MenuTableEntry> entries;  // empty: the title is a command
};

// The program's nine menus in bar order.
std::span<const MenuTableItem> mainMenuTable();

// A title or entry text as shown: the visible text without "^" and the
// position of its hotkey letter (-1: none). `present` false: a separator.
struct MenuText {
    std::string text;
    int hotkeyPos = -1;
    bool present = false;
};

// Splits a text with "^" before its hotkey letter; an empty text is absent.
MenuText parseMenuText(std::string_view raw);

// The lower-case form of a letter in code page 437 (other bytes unchanged).
uint8_t lowerCp437(uint8_t c);

// The run-time record of one bar item. Bit i of a mask stands for entry i
// (1 to n); bit 0 of the disabled mask disables the whole menu.
struct MenuDef {
    uint8_t entryCount = 0;
    uint32_t titleCommand = 0;
    std::vector<MenuText> texts;          // n + 1, index 0 = title
    std::vector<uint8_t> hotkeys;         // n + 1 lower-case letters, 0 = none (index 0 = title)
    std::vector<PointerArea> areas;       // n + 1: index 0 the title's area, i the entry's
    uint8_t boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
    uint32_t toggleMask = 0;
    uint32_t tickedMask = 0;
    uint32_t disabledMask = 0;
    std::vector<uint32_t> commands;       // n + 1, index 0 = title command; 0 = separator
    std::vector<uint16_t> helpContexts;   // n + 1
    uint16_t altCode = 0;                 // Alt + the title's hotkey letter, 0 = none
    int titleColumn = 0;                  // first column of the visible title
};

// Kinds of menu input events; any other kind is a pointer field code.
enum MenuEventKind : uint8_t {
    MenuKey = 1,
    MenuCommand = 3,
};

struct MenuEvent {
    uint8_t kind = MenuKey;
    uint32_t value = 0;
    bool operator==(const MenuEvent&) const = default;
};

enum class MenuFlag { Ticked, Disabled };

// Commands that have a key of their own (Shift+F1 connect, F3 load page ...).
// Answers 0 for a key without a command.
uint32_t commandForKey(uint16_t key);

class MenuBar {
public:
    // `mouse` may be null (no mouse).
    MenuBar(PrimitiveTable& primitives, const Settings& settings, MessageFile& messages, WindowStack& windows,
            InputWait& input, Mouse* mouse = nullptr);

    // Reads all texts, extracts hotkeys, lays out the bar and the pull-downs
    // and builds the bar's areas. A second call replaces what the first built.
    void initMenus(std::span<const MenuTableItem> table, int rightAligned = 0);

    // The main loop's input: waits, runs menu navigation and answers the
    // first key, command or pointer event outside the menus. Keys that have
    // a command of their own answer that command. A quit request of the host
    // answers command 3107.
    MenuEvent nextMenuEvent();

    void setMenuFlag(uint32_t command, MenuFlag which, bool on);
    void makeMenuToggle(uint32_t command, bool ticked);
    // Replaces an entry's text; the box widens to fit, the hotkey letter stays.
    void setMenuText(uint32_t command, std::string_view text);
    // The user menu's entries 3601-3620 from ME0-ME19.
    void applyUserMenuTexts();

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
    uint16_t helpContextOf(uint32_t command) const;

    bool isTicked(uint32_t command) const;
    bool isDisabled(uint32_t command) const;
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

    bool find(uint32_t command, int& menu, int& entry) const;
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
    std::vector<PointerArea> extraAreas_;
    int rightAligned_ = 0;
    uint16_t helpContext_ = 1;
    // Releases the idle wait also waits for after an outside press.
    uint16_t outsideReleases_ = 0;
    int boxOpen_ = -1;
    bool boxPushed_ = false;
};

}  // namespace zz
