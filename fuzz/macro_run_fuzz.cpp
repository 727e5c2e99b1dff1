// Runs arbitrary bytes as a macro file through the whole interpreter,
// offline: blocks, loops, jumps, calls of itself and of an error macro,
// START and the display window, against fakes for everything outside the
// macro folder. The work per input is bounded by a line budget and by Esc
// after a number of keyboard polls (START waits poll too). Every run must
// end, leave the levels and the run state sound, and stay in its buffers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../tests/macro/macro_interpreter_fakes.h"
#include "scratch_file.h"

namespace {

using namespace zz;
using zzfuzz::require;

constexpr uint64_t kLineBudget = 20000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    zz::testing::InterpreterRig rig;
    rig.interpreter.setLineBudget(kLineBudget);
    rig.host.escapeAfterPolls = 50000;
    rig.host.secondsPerTick = 7;
    rig.host.boxAnswers = {MacroStepContinue, MacroStepContinue, MacroStepNormal};
    // The text is also the macro it calls and its own error macro.
    rig.files.add("A.BPM", text);
    rig.files.add("F.BPM", text);
    rig.files.add("FEHLER.BPM", text);
    const int result = rig.interpreter.runMacroFile("A.BPM");
    require(result == 0 || result > 3, "results up to 3 end as 0");
    require(rig.state.level == 0, "every level was left");
    require(!rig.state.macroRunning, "no level is left running");
    require(rig.interpreter.linesRun() <= kLineBudget + 1, "the line budget holds");
    require(rig.values.variables.count() <= kMacroVariableSlots, "the table stays in its slots");
    // A check run of the same text writes no variable.
    zz::testing::InterpreterRig check;
    check.interpreter.setLineBudget(kLineBudget);
    check.host.escapeAfterPolls = 50000;
    check.state.checkMode = true;
    check.files.add("A.BPM", text);
    check.interpreter.runMacroFile("A.BPM");
    require(check.values.variables.count() == 0, "a check run writes no variable");
    return 0;
}
