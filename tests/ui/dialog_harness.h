#pragma once
// The dialog engine on a headless screen. Every blocking wait of the
// program moves the clock on by one tick and, when no input is queued, plays
// the script up to its next input.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "golden_image.h"
#include "headless_ui.h"
#include "platform/keys.h"
#include "ui/dialog_engine.h"

namespace zz::testing {

struct DialogHarness : HeadlessUi {
    explicit DialogHarness(VideoAdapter adapter = VideoAdapter::VGA)
        : HeadlessUi(adapter, 1), engine(DialogServices{*prim, settings, windows, input, clock, &cursor, &mouse}) {
        host.holdScriptWhileInputWaits = true;
        host.whenScriptEnds = [this] { backOut(); };
        mouse.showPointer();
        paintBackground();
    }

    // A pattern under the windows, which closing them must give back.
    void paintBackground() {
        for (int y = 0; y < fb.height(); ++y)
            for (int x = 0; x < fb.width(); ++x) fb.setPixel(x, y, static_cast<uint8_t>((x / 9 + y / 7) % 16));
    }

    void expectGolden(const std::string& name) { testing::expectGolden(name, imageOf(fb)); }

    DialogEngine engine;
    int backOuts = 0;

private:
    // The script is used up while the program still waits for input (pauses
    // of a few ticks are fine): back out of the dialog.
    void backOut() {
        if (host.idleWaits < 30) return;
        if (++backOuts > 50) {
            ADD_FAILURE() << "input script never ends the dialog";
            std::abort();
        }
        host.pushPointer({MouseLeftReleased | MouseRightReleased, host.pointerX(), host.pointerY()});
        host.pushKey(KeyEsc);
    }
};

}  // namespace zz::testing
