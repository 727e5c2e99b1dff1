// Start-up to the first frame: the real executable, headless, with a script
// whose first command takes a screenshot (the first presented frame) and ends.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "temp_directory.h"

namespace {

void BM_StartToFirstFrame(benchmark::State& state) {
    namespace fs = std::filesystem;
    const zz::testing::TempDirectory temp("zz-bench-start");
    const fs::path& dir = temp.path();
    for (const auto& e : fs::directory_iterator(ZZ_RUN_DIR))
        if (e.is_regular_file() && e.path().filename() != "ZOZIZOZU.INI") fs::copy_file(e.path(), dir / e.path().filename());
    temp.write("first.script", "shot first.png\n");
    std::string cmd = "cd " + dir.string() + " && " + ZZ_EXECUTABLE + " --headless --script=first.script >/dev/null";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("run failed");
    }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
