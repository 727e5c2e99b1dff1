#pragma once
// Dialog definition files of the DIALOG command: finding a dialog by name
// and reading its elements, leaving out what does not fit.
#include <string_view>

#include "macro/macro_command_host.h"
#include "macro/macro_values.h"

namespace zz {

// Reads the dialog `name` from the definition file `bytes`, its terms
// evaluated as macro terms. 0; 903 when there is no such dialog; 904 with
// fewer than two buttons; 905 when the file ends before the DIA line; 413 or
// 414 for a wrong or missing argument.
int readMacroDialog(std::string_view bytes, std::string_view name, MacroEvaluator& evaluator, MacroDialog& dialog);

}  // namespace zz
