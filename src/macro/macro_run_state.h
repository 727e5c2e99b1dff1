#pragma once
// What every level of a macro run shares, and how the line loop hands a
// command word to the commands that act on the rest of the program (the
// service, pages, short dials, settings, printer, data files, dialogs,
// messages, the editor and DOS).
#include <cstdint>

#include "macro/macro_token.h"
#include "macro/macro_values.h"
#include "macro/macro_variables.h"

namespace zz {

// One record for the whole program run; the values (variables, FE, GF, MEZ,
// MET, DLG, the "$" flag) are in MacroValues beside it.
struct MacroRunState {
    int level = 0;              // nesting level of running macro files; 0 when none runs
    bool macroRunning = false;  // errors go back to the outermost level instead of a box
    bool singleStep = false;    // ask before every line
    bool checkMode = false;     // walk the lines with every effect suppressed
    bool displayOpen = false;   // the display window is shown
    bool errorHandlerOn = false;  // BEI FEHLER
    MacroText errorMacroName;     // run when an error is caught; may be empty
    bool timeoutIsError = true;   // MAKRO TIMEOUT: a WARTEN time-out is error 99
    // Set by BTX ENDE: the program ends, so no level may run another line.
    bool programEnding = false;
};

// A command word found by the line loop: its code in the command words, the
// cursor behind it on the normalised line, and what the command may use.
struct MacroCommandCall {
    int code = 0;
    MacroCursor& cursor;
    MacroRunState& state;
    MacroEvaluator& evaluator;
};

// The commands that act on the rest of the program. The interpreter owns the
// control commands (blocks, loops, jumps, MAKRO, START, KONTROLLE, SIGNAL)
// and hands every other command word here.
class MacroCommands {
public:
    virtual ~MacroCommands() = default;
    // A new run from outside starts with the printer closed and no data
    // file records.
    virtual void resetForRun() = 0;
    // Runs the command: 0-2 go on, 3 ends the level, 98 stopped by the user,
    // anything else above 3 an error code. In check mode the arguments are
    // read and checked, and nothing happens.
    virtual int run(MacroCommandCall& call) = 0;
    // AD: records or lines of the open data file (0 when none is open); 0,
    // or 104 when the file cannot be opened for counting.
    virtual int dataFileCount(int16_t& count) = 0;
};

}  // namespace zz
