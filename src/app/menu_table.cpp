/*
 * Holds the constant tables behind the menu bar and hands them out as one span in bar order. Each
 * entry pairs a command with a help context, while a menu's texts are found from a single message
 * number in its own row. The user menu is the exception: its entries are generated, and their
 * texts are put in from the settings once the menu bar has been given the tables.
 */
#include "app/menu_table.h"

#include <array>

#include "config/config.h"

namespace zz {

namespace {

using C = Command;
constexpr MenuTableEntry kSeparator{};

// PlainDisplay, Reveal, KeepAlive and Colours are made into toggles at start-up. PlainDisplay
// works the other way round: its tick is set when the renderer's attributes are off.
constexpr MenuTableEntry kConnectionMenu[] = {
    {C::Connect, 1050},   {C::Disconnect, 1100}, kSeparator,           {C::PlainDisplay, 1150}, {C::Reveal, 1200},
    {C::KeepAlive, 1250}, {C::Colours, 1300},    kSeparator,           {C::DosShell, 1350},     {C::Quit, 1400},
};
// Program::archiveCommand has a case for each command here and in the directory menu.
constexpr MenuTableEntry kPageMenu[] = {
    {C::LoadPage, 2050},   {C::NextStoredPage, 2100}, {C::PreviousStoredPage, 2150}, {C::StorePage, 2200},
    {C::SavePageAs, 2250}, {C::PrintPage, 2300},      kSeparator,                    {C::DeletePages, 2350},
    {C::CopyPages, 2400},  {C::RenamePage, 2450},
};
constexpr MenuTableEntry kDirectoryMenu[] = {
    {C::ChangeDirectory, 3050}, {C::NewDirectory, 3100},   {C::DeleteAllPages, 3150}, {C::RestoreDirectory, 3200},
    {C::PrintDirectory, 3250},  kSeparator,                {C::SlideShow, 3300},
};
// Help contexts belong to the command, not to its place: Editor comes first here but has 5300.
constexpr MenuTableEntry kTextMenu[] = {
    {C::Editor, 5300}, kSeparator, {C::Clipboard, 5150}, {C::SendClipboard, 5200}, {C::SendFile, 5250},
};
constexpr MenuTableEntry kShortDialMenu[] = {
    {C::SendShortDial, 4050},       {C::EditShortDials, 4100},      {C::AddPageToShortDials, 4150},
    kSeparator,                     {C::SendNextShortDial, 4200},   {C::ChooseShortDialFile, 4250},
    {C::DeleteShortDialFile, 4300}, {C::PrintShortDialFile, 4350},  kSeparator,
    {C::ImportBmk, 4400},           {C::ImportBfk, 4450},           kSeparator,
    {C::MemoList, 4500},
};
constexpr MenuTableEntry kMacroMenu[] = {
    {C::RunMacro, 6050},   kSeparator,           {C::EditMacro, 6100}, {C::DeleteMacro, 6150},
    {C::PrintMacro, 6200}, {C::CopyMacro, 6250}, kSeparator,           {C::MacroRecorder, 6300},
};
// Entry i gives user macro command i, and all entries share the menu's own help context, 8000.
constexpr std::array<MenuTableEntry, UserMenuEntries> makeUserMenu() {
    std::array<MenuTableEntry, UserMenuEntries> a{};
    for (size_t i = 0; i < a.size(); ++i) a[i] = {userMacroCommand(static_cast<int>(i)), 8000};
    return a;
}
constexpr std::array<MenuTableEntry, UserMenuEntries> kUserMenu = makeUserMenu();
constexpr MenuTableEntry kOptionsMenu[] = {
    {C::UserDataDialog, 7050},  kSeparator,                  {C::DecoderDialog, 7200},    {C::ModemDialog, 7250},
    {C::PrinterDialog, 7300},   kSeparator,                  {C::ScreenDialog, 7350},     {C::ColourDialog, 7400},
    kSeparator,                 {C::PageStorageDialog, 7450}, {C::KeepAliveDialog, 7500}, {C::CountryDialog, 7550},
    kSeparator,                 {C::UserMenuDialog, 7600},
};

// Menu m's texts are the messages 9000 + 100 m (title) and the entries' after it.
constexpr MenuTableItem kMainMenus[] = {
    {C::ConnectionMenu, 1000, 9000, kConnectionMenu}, {C::PageMenu, 2000, 9100, kPageMenu},
    {C::DirectoryMenu, 3000, 9200, kDirectoryMenu},   {C::TextMenu, 5000, 9300, kTextMenu},
    {C::ShortDialMenu, 4000, 9400, kShortDialMenu},   {C::MacroMenu, 6000, 9500, kMacroMenu},
    {C::UserMenu, 8000, 9600, kUserMenu},             {C::OptionsMenu, 7000, 9700, kOptionsMenu},
    {C::Help, 1, 9800, {}},
};

}  // namespace

std::span<const MenuTableItem> mainMenuTable() { return kMainMenus; }

// Texts are matched by command, so the menus must already be set up. ME[i] labels the entry whose
// command runs the macro file in MA[i]; call this again after the texts change.
void applyUserMenuTexts(MenuBar& menus, const Settings& settings) {
    for (size_t i = 0; i < UserMenuEntries; ++i) menus.setMenuText(userMacroCommand(static_cast<int>(i)), settings.ME[i]);
}

}  // namespace zz
