// Macro lines as the interpreter handles them: copied out of the macro text,
// normalised, their first word looked up and the rest evaluated. A counting
// line and a string-heavy line, in lines per second.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/macro/fake_macro_environment.h"
#include "macro/macro_file.h"
#include "macro/macro_keywords.h"
#include "macro/macro_line.h"
#include "macro/macro_values.h"

namespace {

using namespace zz;

using BenchEnvironment = testing::FakeMacroEnvironment;

void runLines(benchmark::State& state, const char* text, int variables) {
    MacroValues values;
    BenchEnvironment env;
    MacroEvaluator eval(values, env);
    // Other variables before the ones the lines use, as in a larger macro.
    for (int i = 0; i < variables; ++i) values.variables.setNumber("V" + std::to_string(i), 0);
    const MacroFile file(text);
    MacroLine line;
    MacroToken first;
    int64_t lines = 0;
    for (auto _ : state) {
        for (std::size_t at = 0; file.lineAt(at, line); at = line.next) {
            MacroLineText copy = copyMacroLine(line.used);
            normaliseMacroLine(copy);
            MacroCursor cursor(copy.view());
            if (!nextMacroToken(cursor, first)) continue;
            benchmark::DoNotOptimize(findKeyword(first.view(), KeywordsCommand));
            benchmark::DoNotOptimize(eval.runAssignment(MacroCursor(copy.view())));
            ++lines;
        }
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

void BM_CountingLine(benchmark::State& state) {
    runLines(state, "i = i + 1\r\nj = i * 3 / 2 - 1 ; comment\r\n", static_cast<int>(state.range(0)));
}
BENCHMARK(BM_CountingLine)->Arg(0)->Arg(100);

void BM_StringLine(benchmark::State& state) {
    runLines(state,
             "t = \"Seite \" i \" von \" n \" \x84\x94\x81\"\r\n"
             "s = ZLI ZGR t 20 ZMI t 3 5 ZTK \"Gr\x94\xE1" "e\" ZIZ t \"von\"\r\n",
             static_cast<int>(state.range(0)));
}
BENCHMARK(BM_StringLine)->Arg(0)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
