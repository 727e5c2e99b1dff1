#include "app/command_tables.h"

#include <cstdint>

#include "platform/keys.h"

namespace zz {

namespace {

using C = Command;

constexpr KeyCommand kKeyCommands[] = {
    {KeyShiftF1, C::Connect},         {KeyShiftF2, C::Disconnect},          {KeyCtrlF1, C::PlainDisplay},
    {KeyCtrlF2, C::Reveal},           {KeyAltF2, C::KeepAlive},             {KeyF2, C::Colours},
    {KeyAltF4, C::Quit},              {KeyCtrlF4, C::DosShell},             {KeyF3, C::LoadPage},
    {KeyShiftF3, C::NextStoredPage},  {KeyPgDn, C::NextStoredPage},         {KeyCtrlF3, C::PreviousStoredPage},
    {KeyPgUp, C::PreviousStoredPage}, {KeyF4, C::StorePage},                {KeyShiftF4, C::SavePageAs},
    {KeyShiftF5, C::DeletePages},     {KeyAltF5, C::CopyPages},             {KeyCtrlF5, C::RenamePage},
    {KeyF6, C::ChangeDirectory},      {KeyCtrlF6, C::PrintDirectory},       {KeyAltF6, C::SlideShow},
    {KeyF7, C::SendShortDial},        {KeyShiftF7, C::EditShortDials},      {KeyCtrlF7, C::ChooseShortDialFile},
    {KeyAltF7, C::MemoList},          {KeyF8, C::RunMacro},                 {KeyCtrlF8, C::EditMacro},
    {KeyShiftF8, C::DeleteMacro},     {KeyAltF8, C::MacroRecorder},         {KeyCtrlF10, C::UserDataDialog},
    {KeyAltF10, C::UserMenuDialog},   {KeyCtrlF9, C::Editor},               {KeyShiftF9, C::Clipboard},
    {KeyAltF9, C::SendFile},          {KeyF1, C::Help},
};

struct FieldCommand {
    uint8_t field;
    Command command;
};

// Panel and key-bar fields that stand for a command.
constexpr FieldCommand kFieldCommands[] = {
    {0, C::Connect},             {1, C::Disconnect},      {3, C::PlainDisplay},           {2, C::Reveal},
    {51, C::KeepAlive},          {31, C::Colours},        {30, C::Quit},                  {32, C::DosShell},
    {33, C::LoadPage},           {58, C::NextStoredPage}, {56, C::PreviousStoredPage},    {34, C::StorePage},
    {35, C::SavePageAs},  // "Export": the page saved as a file
    {36, C::DeletePages},        {37, C::CopyPages},      {38, C::ChangeDirectory},       {39, C::SlideShow},
    {42, C::SendShortDial},      {43, C::ChooseShortDialFile}, {61, C::MemoList},         {44, C::RunMacro},
    {46, userMacroCommand(0)},   {47, userMacroCommand(1)}, {48, userMacroCommand(2)},    {49, userMacroCommand(3)},
    {50, userMacroCommand(4)},   {52, userMacroCommand(5)}, {53, userMacroCommand(6)},    {57, C::ModemDialog},
    {55, C::PrinterDialog},      {54, C::ScreenDialog},   {59, C::ColourDialog},          {45, C::Editor},
    {40, C::Clipboard},          {41, C::SendFile},       {60, C::Help},
};

}  // namespace

std::span<const KeyCommand> keyCommandTable() { return kKeyCommands; }

Command commandForField(Command code) {
    for (const FieldCommand& f : kFieldCommands)
        if (fieldCommand(f.field) == code) return f.command;
    return code;
}

}  // namespace zz
