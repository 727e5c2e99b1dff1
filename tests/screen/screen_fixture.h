#pragma once
// A headless screen for renderer tests: framebuffer, primitives, decoder and
// renderer of one adapter, fonts from the run directory.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "decoder/cept_decoder.h"
#include "decoder/colour_tables.h"
#include "screen/page_layout.h"
#include "platform/host_file_system.h"
#include "screen/page_renderer.h"
#include "screen/primitives.h"

namespace zz::testing {

inline std::vector<uint8_t> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<uint8_t> bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> out;
    for (int v : list) out.push_back(static_cast<uint8_t>(v));
    return out;
}

constexpr int US = 0x1F, ESC = 0x1B, CSI = 0x9B;

// Active position addressing to a 1-based row and column.
inline std::vector<uint8_t> apa(int row, int column) { return bytes({US, 0x40 + row, 0x40 + column}); }

inline std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every pixel of the framebuffer, for comparing whole screens.
inline std::vector<uint8_t> snapshot(const Framebuffer& fb) {
    std::vector<uint8_t> out;
    for (int y = 0; y < fb.height(); ++y) out.insert(out.end(), fb.row(y), fb.row(y) + fb.width());
    return out;
}

// Pixels of `value` inside a rectangle.
inline int count(const Framebuffer& fb, int x, int y, int w, int h, uint8_t value) {
    int n = 0;
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) n += fb.pixel(xx, yy) == value;
    return n;
}

struct TestScreen {
    explicit TestScreen(VideoAdapter adapter, int mouseArea = MouseAreaNone)
        : fb(adapter), prim(selectPrimitives(fb)), renderer(decoder, *prim) {
        layout = pageLayoutFor(adapter, mouseArea);
        renderer.applyLayout(layout);
        renderer.setFontDirectory(files, ZZ_RUN_DIR);
        const bool colours = adapter != VideoAdapter::Hercules;
        renderer.settings().colours = colours;
        decoder.settings().coloursOff = !colours;
        if (colours)
            for (int s = 0; s < 16; ++s) fb.setPaletteSlot(s, ColourTables::egaPaletteBits(s));
        decoder.setDisplay(&renderer);
        renderer.reloadFonts();
    }

    // Shows a page as the program shows a stored page offline.
    void show(const std::vector<uint8_t>& data) {
        decoder.setDisplay(nullptr);
        decoder.powerOn();
        decoder.drcs().reset();
        decoder.setDisplay(&renderer);
        renderer.reloadFonts();
        renderer.clearPageWindow();
        decoder.replayStoredPage(data.data(), data.size());
    }

    // Feeds bytes as if received online.
    void feed(const std::vector<uint8_t>& data) {
        MemoryByteSource source(data.data(), data.size());
        decoder.setByteSource(&source);
        while (true) {
            const int b = decoder.nextByte();
            if (b <= 7) break;
            decoder.decodeByte(b);
        }
        decoder.setByteSource(nullptr);
    }

    // Timer ticks, each followed by the idle step's flash pass.
    void run(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            renderer.tick(1);
            renderer.flashStep();
        }
    }

    PixelRect windowRect() const {
        return {layout.window.left, layout.window.top, layout.window.right, layout.window.bottom};
    }
    // Top-left pixel of a cell (0-based row and column).
    int cellX(int column) const { return decoder.page().originX + column * decoder.page().cellWidth; }
    int cellY(int row) const { return decoder.page().originY + row * decoder.page().cellHeight; }

    Framebuffer fb;
    std::unique_ptr<PrimitiveTable> prim;
    Decoder decoder;
    PageRenderer renderer;
    HostFileSystem files;  // the fonts of the run directory
    PageLayout layout;
};

}  // namespace zz::testing
