// Decode and render throughput over the authored test pages: pages/s
// (items) and MB/s of CEPT input (bytes), per adapter.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "decoder/cept_decoder.h"
#include "decoder/colour_tables.h"
#include "platform/host_file_system.h"
#include "screen/page_layout.h"
#include "screen/page_renderer.h"
#include "screen/primitives.h"

namespace {

using namespace zz;

std::vector<std::vector<uint8_t>> loadPages() {
    std::vector<std::vector<uint8_t>> pages;
    const std::filesystem::path dir = std::filesystem::path(ZZ_SOURCE_DIR) / "tests" / "screen" / "pages";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".cpt") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        pages.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return pages;
}

void renderPages(benchmark::State& state, VideoAdapter adapter) {
    const auto pages = loadPages();
    if (pages.empty()) {
        state.SkipWithError("no pages");
        return;
    }
    Framebuffer fb(adapter);
    auto prim = selectPrimitives(fb);
    Decoder decoder;
    PageRenderer renderer(decoder, *prim);
    HostFileSystem files;
    renderer.applyLayout(pageLayoutFor(adapter, MouseAreaNone));
    renderer.setFontDirectory(files, ZZ_RUN_DIR);
    renderer.settings().colours = adapter != VideoAdapter::Hercules;
    decoder.settings().coloursOff = adapter == VideoAdapter::Hercules;
    decoder.setDisplay(&renderer);
    renderer.reloadFonts();
    if (renderer.loadedFontHeight() == 0) {
        state.SkipWithError("fonts missing in the run directory");
        return;
    }
    size_t next = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        const auto& page = pages[next];
        next = (next + 1) % pages.size();
        decoder.setDisplay(nullptr);
        decoder.powerOn();
        decoder.drcs().reset();
        decoder.setDisplay(&renderer);
        renderer.reloadFonts();
        renderer.clearPageWindow();
        decoder.replayStoredPage(page.data(), page.size());
        benchmark::DoNotOptimize(fb.row(0));
        bytes += static_cast<int64_t>(page.size());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(bytes);
}

void BM_RenderVga(benchmark::State& state) { renderPages(state, VideoAdapter::VGA); }
void BM_RenderEga(benchmark::State& state) { renderPages(state, VideoAdapter::EGA); }
void BM_RenderHercules(benchmark::State& state) { renderPages(state, VideoAdapter::Hercules); }

BENCHMARK(BM_RenderVga);
BENCHMARK(BM_RenderEga);
BENCHMARK(BM_RenderHercules);

}  // namespace

BENCHMARK_MAIN();
