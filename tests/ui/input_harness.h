/*
 * Lets tests drive the input wait, mouse, text cursor, windows and menu bar from a script and
 * inspect the resulting pixels. A test queues steps and then calls the code under test; when that
 * code blocks, the host runs one step, which typically pushes a key or pointer record for the
 * input wait to pick up. Pointer shape, visibility and position changes end in a recording sink.
 * Steps must be queued before the blocking call, since it does not return to the test in between.
 */
#pragma once
// A headless screen with the input layer and the menus of one adapter: a
// host whose every blocking wait plays the next step of a script, fonts and
// messages from the run directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "messages/message_file.h"
#include "platform/host_file_system.h"
#include "platform/host_input.h"
#include "platform/key_codes.h"
#include "platform/tick_clock.h"
#include "screen/font_file.h"
#include "screen/primitives.h"
#include "ui/input_wait.h"
#include "ui/menu_bar.h"
#include "ui/pointer.h"
#include "ui/text_cursor.h"
#include "ui/window_stack.h"

namespace zz::testing {

// Each blocking wait runs the next step; with the script used up, the host
// backs out of any menu state (Esc, button releases) and then offers key
// 0xFFFF, which ends every idle wait.
class ScriptedHost : public HostInput {
public:
    static constexpr uint16_t kEndKey = 0xFFFF;

    // Pumping delivers nothing, so input arrives just from script steps, direct pushes and the
    // backing out below.
    void pump() override {}
    // Returns at once whatever the timeout, so no test sleeps. The arguments are kept for tests to
    // check.
    void waitEvents(int timeoutMs, const std::vector<int>& readFds) override {
        ++waits;
        lastTimeout = timeoutMs;
        lastFds = readFds;
        if (!steps.empty()) {
            // The step is moved out and removed before it runs, so it may itself add to or clear
            // the script.
            auto step = std::move(steps.front());
            steps.pop_front();
            step();
            return;
        }
        ++exhaustedWaits;
        // A caller that still waits after this many rounds is stuck in its loop. A recorded
        // failure alone would not get it out, hence the abort.
        if (exhaustedWaits > 10000) {
            ADD_FAILURE() << "input script never ends";
            std::abort();
        }
        // The first wait after the script counts as 1, so Esc and the releases come first and the
        // end key on the second, then in turn. The releases use the current position, so they do
        // not move the pointer.
        if (exhaustedWaits % 2 == 1) {
            pushKey(27);
            pushPointer({MouseLeftReleased, pointerX(), pointerY()});
            pushPointer({MouseRightReleased, pointerX(), pointerY()});
        } else {
            pushKey(kEndKey);
        }
    }

    void then(std::function<void()> step) { steps.push_back(std::move(step)); }
    // The key becomes available in one particular wait, so several of them arrive one wait at a
    // time, unlike keys pushed directly.
    void thenKey(uint16_t key) {
        then([this, key] { pushKey(key); });
    }
    void thenKeys(std::initializer_list<uint16_t> keys) {
        for (uint16_t k : keys) thenKey(k);
    }
    void thenPointer(uint8_t bits, int x, int y) {
        then([this, bits, x, y] { pushPointer({bits, x, y}); });
    }

    std::deque<std::function<void()>> steps;
    int waits = 0;
    int exhaustedWaits = 0;
    int lastTimeout = -1;
    std::vector<int> lastFds;
};

class RecordingSink : public PointerShapeSink {
public:
    void applyPointerShape(PointerShape s) override { shapes.push_back(s); }
    void setPointerVisible(bool v) override {
        visible = v;
        // Counts each request to hide, even when the pointer is hidden already.
        hides += v ? 0 : 1;
    }
    void warpPointer(int x, int y) override { warpX = x, warpY = y; }
    std::vector<PointerShape> shapes;
    bool visible = false;
    int hides = 0;
    int warpX = -1, warpY = -1;
};

// A file that can't be opened gives an empty vector and no error.
inline std::vector<uint8_t> readRunFile(const std::string& name) {
    std::ifstream in(std::string(ZZ_RUN_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct UiHarness {
    // Members are built in the order they are declared below, not in the order of this list. Each
    // one takes references or pointers to earlier ones, such as prim to fb and menus to nearly
    // everything, so moving a declaration can hand out an object that is not built yet.
    explicit UiHarness(VideoAdapter adapter = VideoAdapter::VGA, bool withMouse = true)
        : fb(adapter),
          prim(selectPrimitives(fb)),
          grid(screenGridOf(adapter)),
          messages(files, std::string(ZZ_RUN_DIR) + "/ZOZIZOZU.STR"),
          mouse(adapter, settings, &sink),
          cursor(*prim, settings, &mouse),
          windows(*prim, grid, &cursor),
          input(host, clock, &mouse, &cursor),
          menus(*prim, settings, messages, windows, input, &mouse) {
        applyConfigDefaults(settings, "C:\\ZZ\\", adapter == VideoAdapter::Hercules);
        EXPECT_EQ(font.loadMenuFont(files, std::string(ZZ_RUN_DIR) + "/MENUFONT.FNT"), FontLoadResult::Loaded);
        prim->setMenuFont(font.data().data(), font.data().size());
        mouse.initMouse(withMouse);
        menus.initMenus(mainMenuTable());
        menus.setPointerFields(&fields);
        fields.set(0, {0, 15, fb.width() - 1, fb.height() - 1}, FieldPage);
        PointerArea below{0, 1, static_cast<uint8_t>(mouse.mapColumns() - 1), static_cast<uint8_t>(grid.rows - 1),
                          kArrowPointer};
        menus.setExtraPointerAreas({&below, 1});
        // Something on the screen that windows must give back.
        for (int y = 15; y < fb.height(); ++y)
            for (int x = 0; x < fb.width(); ++x) fb.setPixel(x, y, static_cast<uint8_t>((x / 7 + y / 5) % 16));
        // Drawn last; the pattern starts at y = 15 and leaves the bar's strip alone.
        menus.drawMenuBar();
    }

    // Pixel position of a cell's middle.
    static int cellX(int column) { return column * kCellWidth + 3; }
    // With cells of 8 by 14 pixels, column 40 and row 20 give the point (323, 286).
    static int cellY(int row) { return row * kCellHeight + 6; }

    std::vector<uint8_t> pixels() const {
        std::vector<uint8_t> out;
        out.reserve(static_cast<size_t>(fb.width()) * fb.height());
        // Row by row from the top, so pixel (x, y) is at index y * width + x.
        for (int y = 0; y < fb.height(); ++y)
            for (int x = 0; x < fb.width(); ++x) out.push_back(fb.pixel(x, y));
        return out;
    }

    HostFileSystem files;  // the run directory's message file and menu font
    Settings settings;
    ScriptedHost host;
    ManualTickClock clock;
    RecordingSink sink;
    Framebuffer fb;
    std::unique_ptr<PrimitiveTable> prim;
    ScreenGrid grid;
    MessageFile messages;
    Mouse mouse;
    TextCursor cursor;
    WindowStack windows;
    InputWait input;
    MenuBar menus;
    PointerFieldTable fields;
    FontFile font;
};

}  // namespace zz::testing
