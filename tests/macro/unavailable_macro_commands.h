#pragma once
// Commands for interpreter tests that must not reach the rest of the
// program: every such word is answered as no BTX word (411).
#include "macro/macro_errors.h"
#include "macro/macro_run_state.h"

namespace zz {

class UnavailableMacroCommands : public MacroCommands {
public:
    void resetForRun() override {}
    int run(MacroCommandCall&) override { return MacroErrorSyntax; }
    int dataFileCount(int16_t& count) override {
        count = 0;
        return MacroOk;
    }
};

}  // namespace zz
