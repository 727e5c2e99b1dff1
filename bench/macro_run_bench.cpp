// The interpreter's line loop in lines per second: a tight VON loop and a
// string-heavy loop with a condition, a jump and a block in its body.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "../tests/macro/macro_interpreter_fakes.h"

namespace {

using namespace zz;

void runLoop(benchmark::State& state, const char* body) {
    char text[1024];
    std::snprintf(text, sizeof text, body, 30000);
    zz::testing::InterpreterRig rig;
    rig.files.add("B.BPM", text);
    uint64_t lines = 0;
    for (auto _ : state) {
        rig.values.variables.clear();
        rig.values.variables.setNumber("N", 0);
        if (rig.interpreter.runMacroFile("B.BPM") != 0) state.SkipWithError("the macro failed");
        lines += rig.interpreter.linesRun();
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

void BM_TightVonLoop(benchmark::State& state) { runLoop(state, "VON I = 1 BIS %d\n N = N + 1\nVONENDE\n"); }
BENCHMARK(BM_TightVonLoop)->Unit(benchmark::kMillisecond);

void BM_StringLoop(benchmark::State& state) {
    runLoop(state,
            "H = \"\"\nVON I = 1 BIS %d\n H = ZLI \"abcdefghijklmnop\" 8 \"-\" I \" \" TN\n"
            " WENN ZLN H > 3 DANN GEHEZU W\n X = 1\n :W\n WENN H = \"x\" DANN\n  Y = 1\n SONST\n  Y = 2\n"
            " WENNENDE\nVONENDE\n");
}
BENCHMARK(BM_StringLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
