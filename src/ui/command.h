#pragma once
// The command numbers that menu entries, keys with a command of their own
// and the fields of the mouse panel and key bar give the main loop. The
// numbers are those of the menu table and of macro recordings.
#include <cstdint>

namespace zz {

enum class Command : uint16_t {
    None = 0,  // a separator in a menu; no command

    ConnectionMenu = 3100,
    Connect, Disconnect, PlainDisplay, Reveal, KeepAlive, Colours, Quit, DosShell,

    PageMenu = 3200,
    LoadPage, NextStoredPage, PreviousStoredPage, StorePage, SavePageAs, PrintPage, DeletePages, CopyPages,
    RenamePage,

    DirectoryMenu = 3300,
    ChangeDirectory, NewDirectory, DeleteAllPages, PrintDirectory, SlideShow, RestoreDirectory,

    ShortDialMenu = 3400,
    SendShortDial, EditShortDials, AddPageToShortDials, SendNextShortDial, ChooseShortDialFile,
    DeleteShortDialFile, PrintShortDialFile, ImportBmk, ImportBfk, MemoList,

    MacroMenu = 3500,
    RunMacro = 3501, EditMacro = 3503, DeleteMacro, PrintMacro, CopyMacro, MacroRecorder = 3508,

    UserMenu = 3600,
    FirstUserMacro = 3601, LastUserMacro = 3620,

    OptionsMenu = 3700,
    UserDataDialog, DecoderDialog, ModemDialog, PrinterDialog, ScreenDialog, ColourDialog, PageStorageDialog,
    KeepAliveDialog, CountryDialog, UserMenuDialog,

    TextMenu = 3800,
    Editor, Clipboard, SendClipboard, SendFile,

    Help = 3900,

    FirstField = 4000,  // + the number of a mouse-panel or key-bar field
};

constexpr uint16_t commandNumber(Command c) { return static_cast<uint16_t>(c); }

// The user menu's entry i (0-19).
constexpr Command userMacroCommand(int i) {
    return static_cast<Command>(commandNumber(Command::FirstUserMacro) + i);
}

// What field n of the mouse panel or key bar reports before it is resolved.
constexpr Command fieldCommand(int field) { return static_cast<Command>(commandNumber(Command::FirstField) + field); }

}  // namespace zz
