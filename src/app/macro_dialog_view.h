#pragma once
// Showing a dialog of a dialog definition file (the DIALOG macro command).
#include "macro/macro_command_host.h"

namespace zz {

class DialogEngine;

// Command ids of the buttons of macro dialogs: the nth button answers the
// first id + n - 1.
constexpr int kMacroButtonFirst = 2060;

// Shows the dialog with its buttons (the first also on Enter, the second also
// on Esc), its edit fields on EF1... (written back when it closes) and its
// texts; the focus starts on the first field. 0 with the button number
// (Esc without a second button counts as 2), or 906 when it cannot open.
int showMacroDialog(DialogEngine& engine, const MacroDialog& dialog, InputFieldTexts& fields, int& button);

}  // namespace zz
