// The page archive on the real file system: storing, loading and deleting a
// page in a directory that already holds n pages, opening a directory of n
// pages (reading and sorting its index), restoring the index of n page
// files, and rendering a whole directory of 512 pages with --render.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "archive/page_directory.h"
#include "archive/page_operations.h"
#include "archive/page_store.h"
#include "common/message_sink.h"
#include "config/config_table.h"
#include "decoder/cept_decoder.h"
#include "platform/host_file_system.h"
#include "platform/tick_clock.h"
#include "temp_directory.h"

namespace {

using namespace zz;

struct QuietMessages : MessageSink {
    int showMessage(int, uint16_t) override { return AnswerOk; }
};

struct Archive {
    explicit Archive(int pages) {
        applyConfigDefaults(settings, "C:\\ZZ\\", false);
        const std::string page = "\x0c" "Seite im Archiv";
        for (char c : page) decoder.decodeByte(static_cast<uint8_t>(c));
        dir.open(path, true);
        for (int i = 0; i < pages; ++i) store.storePage("Seite " + std::to_string(i), StoreSnapshot, decoder, now(i), nullptr);
    }
    static CalendarTime now(int i) {
        CalendarTime t;
        t.year = 2026, t.month = 12, t.day = 24, t.hour = i / 3600 % 24, t.minute = i / 60 % 60, t.second = i % 60;
        return t;
    }
    testing::TempDirectory temp{"zz_archive_bench"};
    std::string path = (temp.path() / "STANDARD.BPV").string();
    HostFileSystem files;
    QuietMessages messages;
    Settings settings;
    Decoder decoder;
    PageDirectory dir{files, messages};
    PageStore store{dir, settings};
};

// Stores one page into a directory of n pages and removes it again, so that
// every round sees the same directory.
void BM_StorePage(benchmark::State& state) {
    Archive archive(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        archive.store.storePage("Neu", StoreSnapshot, archive.decoder, Archive::now(99999), nullptr);
        state.PauseTiming();
        const int position = archive.dir.findPageByName("Neu");
        const int number = archive.dir.index().at(position).number;
        archive.dir.index().remove(position);
        archive.dir.writePageIndex();
        archive.files.removeFile(archive.dir.pagePath(number));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StorePage)->Arg(5)->Arg(511)->Unit(benchmark::kMicrosecond);

void BM_OpenDirectory(benchmark::State& state) {
    Archive archive(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(archive.dir.open(archive.path, true));
}
// Reads the page file of entry n/2 and replays it into the page memory.
void BM_LoadPage(benchmark::State& state) {
    Archive archive(static_cast<int>(state.range(0)));
    std::string data;
    const int position = archive.dir.index().count() / 2;
    for (auto _ : state) {
        archive.dir.readPageFile(position, data);
        archive.decoder.replayStoredPage(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    }
}
BENCHMARK(BM_LoadPage)->Arg(5)->Arg(512)->Unit(benchmark::kMicrosecond);

// Deletes the middle page of n (index written, file removed) and stores it
// again outside the timing.
void BM_DeletePage(benchmark::State& state) {
    Archive archive(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        archive.dir.deletePage(archive.dir.index().count() / 2);
        state.PauseTiming();
        archive.store.storePage("Wieder", StoreSnapshot, archive.decoder, Archive::now(99999), nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeletePage)->Arg(5)->Arg(512)->Unit(benchmark::kMicrosecond);

// The whole program rendering a directory of 512 stored pages to PNG and
// text, as `zozizozu --render=DIR --png=OUT --text` from the shell.
void BM_RenderDirectory(benchmark::State& state) {
    Archive archive(512);
    const std::string out = (archive.temp.path() / "out").string();
    const std::string command = std::string(ZZ_EXECUTABLE) + " --render='" + archive.path + "' --png='" + out +
                                "' --text --fonts='" + ZZ_RUN_DIR + "' >/dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("the render failed");
    state.counters["pages/s"] = benchmark::Counter(512.0 * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderDirectory)->Unit(benchmark::kMillisecond)->UseRealTime();

// The page list of the dialogs, with the marks column: one item per page,
// each page file looked at for its kind.
void BM_ListPages(benchmark::State& state) {
    Archive archive(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(fillPageList(archive.dir, true));
}
BENCHMARK(BM_ListPages)->Arg(5)->Arg(512)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_OpenDirectory)->Arg(5)->Arg(512)->Unit(benchmark::kMicrosecond);

void BM_RestoreDirectory(benchmark::State& state) {
    Archive archive(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(archive.dir.restorePageDirectory(true));
}
BENCHMARK(BM_RestoreDirectory)->Arg(5)->Arg(512)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
