#pragma once
// The macro commands of the real program: the commands over a host that
// reaches the program's connection, page memory, archive, printer, boxes and
// shell.
#include <memory>

#include "macro/macro_run_state.h"

namespace zz {

class Program;

// The one object the interpreter hands its command words to in the program.
std::unique_ptr<MacroCommands> makeProgramMacroCommands(Program& program);

}  // namespace zz
