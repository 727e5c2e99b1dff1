#pragma once
// Which key and which mouse-panel or key-bar field gives which command.
#include <span>

#include "ui/command.h"
#include "ui/menu_bar.h"

namespace zz {

// Keys with a command of their own (Shift+F1 connect, F3 load page ...).
std::span<const KeyCommand> keyCommandTable();

// The command behind a field's code (`fieldCommand(n)`); any other code,
// and the code of a field without a command, stays as it is.
Command commandForField(Command code);

}  // namespace zz
