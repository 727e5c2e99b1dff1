// Decoding throughput over authored pages: pages per second and bytes per
// second, online (byte by byte) and as replayed page files.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "decoder/cept_decoder.h"

namespace {

using namespace zz;

std::string apa(int row, int column) {
    return std::string{0x1F, static_cast<char>(0x40 + row), static_cast<char>(0x40 + column)};
}

// A text page: every row addressed, coloured and filled.
std::vector<uint8_t> textPage() {
    std::string s = "\x0c\x1f\x2f\x44";
    for (int r = 1; r <= 24; ++r) {
        s += apa(r, 1);
        s += static_cast<char>(0x80 + r % 8);
        s += static_cast<char>(0x90 + (r + 3) % 8);
        s += "Zeile " + std::to_string(r) + ": Bildschirmtext \x19\x48" "ubertragung";
        s += "\x12\x48";
    }
    return {s.begin(), s.end()};
}

// A page with 40 downloaded characters shown in a block, and colour definitions.
std::vector<uint8_t> drcsPage() {
    std::string s = "\x0c\x1f\x23\x20\x28\x20\x40\x41\x41\x1f\x23\x21\x30";
    for (int c = 0; c < 40; ++c) {
        for (int r = 0; r < 10; ++r) {
            s += static_cast<char>(0x40 + ((c + r) & 0x3F));
            s += static_cast<char>(0x40 + ((c * 3 + r) & 0x3F));
        }
        if (c < 39) s += "\x30";
    }
    s += "\x1f\x26\x20\x22\x1f\x26\x31\x36";
    for (int i = 0; i < 16; ++i) s += std::string{static_cast<char>(0x40 + i * 3), static_cast<char>(0x7F - i)};
    s += "\x1b\x28\x20\x40";
    for (int r = 4; r <= 20; ++r) {
        s += apa(r, 1);
        for (int c = 0; c < 40; ++c) s += static_cast<char>(0x21 + (c + r) % 40);
    }
    return {s.begin(), s.end()};
}

// A serial mosaic page with attribute runs on every row.
std::vector<uint8_t> serialPage() {
    std::string s = "\x0c\x1f\x2f\x43";
    for (int r = 1; r <= 24; ++r) {
        s += apa(r, 1);
        for (int c = 0; c < 8; ++c) {
            s += static_cast<char>(0x91 + (c + r) % 7);
            s += "\x7f\x6a\x35\x9d";
        }
    }
    return {s.begin(), s.end()};
}

void decodeOnline(Decoder& decoder, const std::vector<uint8_t>& page) {
    MemoryByteSource source(page.data(), static_cast<long>(page.size()));
    decoder.setByteSource(&source);
    while (!source.atEnd()) {
        int b = source.readByte();
        if (b > 7) decoder.decodeByte(b);
    }
    decoder.setByteSource(nullptr);
}

void run(benchmark::State& state, const std::vector<uint8_t>& page) {
    Decoder decoder;
    for (auto _ : state) {
        decodeOnline(decoder, page);
        benchmark::DoNotOptimize(decoder.page().cells.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DecodeTextPage(benchmark::State& state) { run(state, textPage()); }
void BM_DecodeDrcsPage(benchmark::State& state) { run(state, drcsPage()); }
void BM_DecodeSerialPage(benchmark::State& state) { run(state, serialPage()); }

// Replay of an S page file (state blocks and cells) and of a D file.
void replay(benchmark::State& state, char format) {
    Decoder source;
    auto cept = drcsPage();
    decodeOnline(source, cept);
    std::vector<uint8_t> file(32, ' ');  // page store header: letter, name, row count, blanks
    file[0] = static_cast<uint8_t>(format);
    file[18] = 24;
    std::vector<uint8_t> blocks(kStateBlockBytes);
    source.writeStateBlocks(blocks.data());
    file.insert(file.end(), blocks.begin(), blocks.end());
    if (format == 'S') {
        std::vector<uint8_t> cells(kPageBlockBytes);
        source.page().writeCells(cells.data());
        file.insert(file.end(), cells.begin(), cells.end());
    } else {
        file.insert(file.end(), cept.begin(), cept.end());
    }
    Decoder decoder;
    for (auto _ : state) {
        decoder.replayStoredPage(file.data(), file.size());
        benchmark::DoNotOptimize(decoder.page().cells.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ReplayScreenFile(benchmark::State& state) { replay(state, 'S'); }
void BM_ReplayDataFile(benchmark::State& state) { replay(state, 'D'); }

}  // namespace

BENCHMARK(BM_DecodeTextPage);
BENCHMARK(BM_DecodeDrcsPage);
BENCHMARK(BM_DecodeSerialPage);
BENCHMARK(BM_ReplayScreenFile);
BENCHMARK(BM_ReplayDataFile);
BENCHMARK_MAIN();
