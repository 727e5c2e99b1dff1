#pragma once
// A headless screen with the dialog engine of one adapter. Input comes from a
// script of keys, pointer events and clock advances: every blocking wait of
// the program moves the clock on by one tick and, when no input is queued,
// plays the script up to its next input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "platform/host_file_system.h"
#include "platform/host_input.h"
#include "platform/png_image.h"
#include "platform/tick_clock.h"
#include "screen/font_file.h"
#include "screen/primitives.h"
#include "ui/dialog_engine.h"
#include "ui/input_wait.h"
#include "ui/pointer.h"
#include "ui/text_cursor.h"
#include "ui/window_stack.h"

namespace zz::testing {

class DialogHost : public HostInput {
public:
    struct Step {
        enum Kind { Key, Pointer, Ticks } kind;
        uint16_t key = 0;
        PointerEvent event{};
        int ticks = 0;
    };

    explicit DialogHost(ManualTickClock& clock) : clock_(clock) {}

    void pump() override {}
    void waitEvents(int, const std::vector<int>&) override {
        clock_.advance(1);
        ++waits;
        if (keyWaiting() || pointerWaiting()) return;
        while (!script.empty()) {
            Step s = script.front();
            script.pop_front();
            if (s.kind == Step::Ticks) {
                if (s.ticks == 0) return;  // a wait in which nothing happens
                clock_.advance(static_cast<uint64_t>(s.ticks));
                continue;
            }
            if (s.kind == Step::Key) pushKey(s.key);
            if (s.kind == Step::Pointer) pushPointer(s.event);
            idleWaits = 0;
            return;
        }
        // The script is used up while the program still waits for input
        // (pauses of a few ticks are fine): back out of the dialog.
        if (++idleWaits < 30) return;
        if (++exhausted > 50) {
            ADD_FAILURE() << "input script never ends the dialog";
            std::abort();
        }
        pushPointer({MouseLeftReleased | MouseRightReleased, pointerX(), pointerY()});
        pushKey(27);
    }

    // Script building; cells are user-interface cells.
    void key(uint16_t k) { script.push_back({Step::Key, k, {}, 0}); }
    void keys(std::initializer_list<uint16_t> ks) {
        for (uint16_t k : ks) key(k);
    }
    // Keys played before the rest of the script (for input inside a callback).
    void keysFirst(std::initializer_list<uint16_t> ks) {
        script.insert(script.begin(), ks.size(), Step{Step::Key, 0, {}, 0});
        size_t i = 0;
        for (uint16_t k : ks) script[i++].key = k;
    }
    void text(const std::string& s) {
        for (char c : s) key(static_cast<uint8_t>(c));
    }
    void pointer(uint8_t bits, int column, int row) {
        script.push_back({Step::Pointer, 0, {bits, column * kCellWidth + 3, row * kCellHeight + 6}, 0});
    }
    void press(int column, int row) { pointer(MouseLeftPressed, column, row); }
    void release(int column, int row) { pointer(MouseLeftReleased, column, row); }
    void move(int column, int row) { pointer(MouseMoved, column, row); }
    void click(int column, int row) {
        press(column, row);
        release(column, row);
    }
    void rightClick(int column, int row) {
        pointer(MouseRightPressed, column, row);
        pointer(MouseRightReleased, column, row);
    }
    void middleClick(int column, int row) {
        pointer(MouseMiddlePressed, column, row);
        pointer(MouseMiddleReleased, column, row);
    }
    void wait(int ticks) { script.push_back({Step::Ticks, 0, {}, ticks}); }
    // Waits that bring no input (a button's press pause, for instance).
    void idle(int waits) {
        for (int i = 0; i < waits; ++i) script.push_back({Step::Ticks, 0, {}, 0});
    }

    std::deque<Step> script;
    int waits = 0;
    int exhausted = 0;
    int idleWaits = 0;

private:
    ManualTickClock& clock_;
};

inline std::string runFile(const std::string& name) { return std::string(ZZ_RUN_DIR) + "/" + name; }

struct DialogHarness {
    explicit DialogHarness(VideoAdapter adapter = VideoAdapter::VGA)
        : host(clock),
          fb(adapter),
          prim(selectPrimitives(fb)),
          grid(screenGridOf(adapter)),
          mouse(adapter, settings),
          cursor(*prim, settings, &mouse),
          windows(*prim, grid, &cursor),
          input(host, clock, &mouse, &cursor),
          engine(DialogServices{*prim, settings, windows, input, clock, &cursor, &mouse}) {
        applyConfigDefaults(settings, "C:\\ZZ\\", adapter == VideoAdapter::Hercules);
        EXPECT_EQ(font.loadMenuFont(files, runFile("MENUFONT.FNT")), FontLoadResult::Loaded);
        prim->setMenuFont(font.data().data(), font.data().size());
        mouse.initMouse(true);
        mouse.showPointer();
        paintBackground();
    }

    // A pattern under the windows, which closing them must give back.
    void paintBackground() {
        for (int y = 0; y < fb.height(); ++y)
            for (int x = 0; x < fb.width(); ++x) fb.setPixel(x, y, static_cast<uint8_t>((x / 9 + y / 7) % 16));
    }

    std::vector<uint8_t> pixels() const {
        std::vector<uint8_t> out;
        out.reserve(static_cast<size_t>(fb.width()) * fb.height());
        for (int y = 0; y < fb.height(); ++y)
            for (int x = 0; x < fb.width(); ++x) out.push_back(fb.pixel(x, y));
        return out;
    }

    // Compares the screen with tests/ui/golden/<name>.png; ZZ_UPDATE_GOLDEN=1
    // rewrites it. A mismatch leaves the actual and a diff image beside the build.
    void expectGolden(const std::string& name) {
        namespace fs = std::filesystem;
        const std::string golden = std::string(ZZ_TEST_DIR) + "/golden/" + name + ".png";
        const char* update = std::getenv("ZZ_UPDATE_GOLDEN");
        if (update && std::string(update) == "1") {
            ASSERT_TRUE(writePng(golden, fb));
            return;
        }
        std::vector<uint32_t> expected;
        int ew = 0, eh = 0;
        ASSERT_TRUE(readPngRgb(golden, expected, ew, eh)) << "missing " << golden << " (ZZ_UPDATE_GOLDEN=1 writes it)";
        const int w = fb.width(), h = fb.height();
        std::vector<uint32_t> diff(static_cast<size_t>(w) * h, 0);
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t actual = fb.slotColour(fb.pixel(x, y));
                const bool inside = x < ew && y < eh;
                const bool same = inside && expected[static_cast<size_t>(y) * ew + x] == actual;
                if (!same) ++differing;
                diff[static_cast<size_t>(y) * w + x] = same ? (actual >> 2 & 0x3F3F3F) : 0xFF0000;
            }
        if (differing || ew != w || eh != h) {
            const fs::path out = fs::path(ZZ_BINARY_DIR) / "golden-out";
            fs::create_directories(out);
            writePng((out / (name + ".png")).string(), fb);
            writePngRgb((out / (name + "_diff.png")).string(), diff, w, h);
        }
        EXPECT_EQ(ew, w);
        EXPECT_EQ(eh, h);
        EXPECT_EQ(differing, 0) << name << ": actual and diff images in " << ZZ_BINARY_DIR << "/golden-out/";
    }

    HostFileSystem files;  // the run directory's menu font and messages
    Settings settings;
    ManualTickClock clock;
    DialogHost host;
    Framebuffer fb;
    std::unique_ptr<PrimitiveTable> prim;
    ScreenGrid grid;
    Mouse mouse;
    TextCursor cursor;
    WindowStack windows;
    InputWait input;
    DialogEngine engine;
    FontFile font;
};

}  // namespace zz::testing
