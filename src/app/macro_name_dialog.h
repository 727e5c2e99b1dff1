#pragma once
// Asks for the name of a macro file to run ("Makrodatei"): the macro menu's
// run entry, until a file-choice dialog with a list is there.
#include <string>

namespace zz {

class DialogEngine;

// The name typed (trimmed), or empty after Abbruch or when the dialog cannot
// open. `name` is what the field shows first.
std::string askMacroFileName(DialogEngine& engine, const std::string& name);

}  // namespace zz
