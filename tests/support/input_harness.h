#pragma once
// The input layer and a menu bar on a headless screen, with the messages of
// the run directory. Each blocking wait runs the next step of the script. The
// menu bar holds the table it is given, by default a small one of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "headless_ui.h"
#include "messages/message_file.h"
#include "platform/key_codes.h"
#include "ui/menu_bar.h"

namespace zz::testing {

class RecordingSink : public PointerShapeSink {
public:
    void applyPointerShape(PointerShape s) override { shapes.push_back(s); }
    void setPointerVisible(bool v) override {
        visible = v;
        hides += v ? 0 : 1;
    }
    void warpPointer(int x, int y) override { warpX = x, warpY = y; }
    std::vector<PointerShape> shapes;
    bool visible = false;
    int hides = 0;
    int warpX = -1, warpY = -1;
};

// One menu of three entries, the third a separator, with texts from the
// message file.
inline constexpr MenuTableEntry kHarnessEntries[] = {
    {Command{1}, 11}, {Command{2}, 12}, {}};
inline constexpr MenuTableItem kHarnessMenus[] = {{Command{10}, 10, 9000, kHarnessEntries}};

// The sink is there before the pointer that reports to it.
struct WithRecordingSink {
    RecordingSink sink;
};

struct UiHarness : WithRecordingSink, HeadlessUi {
    // Offered once the script is used up and every menu state backed out of:
    // ends every idle wait.
    static constexpr uint16_t kEndKey = 0xFFFF;

    explicit UiHarness(VideoAdapter adapter = VideoAdapter::VGA, bool withMouse = true,
                       std::span<const MenuTableItem> table = kHarnessMenus)
        : HeadlessUi(adapter, 0, &sink, withMouse),
          messages(files, runFile("ZOZIZOZU.STR")),
          menus(*prim, settings, messages, windows, input, &mouse) {
        host.whenScriptEnds = [this] { backOut(); };
        menus.initMenus(table);
        menus.setPointerFields(&fields);
        fields.set(0, {0, 15, fb.width() - 1, fb.height() - 1}, FieldPage);
        PointerArea below{0, 1, static_cast<uint8_t>(mouse.mapColumns() - 1), static_cast<uint8_t>(grid.rows - 1),
                          kArrowPointer};
        menus.setExtraPointerAreas({&below, 1});
        // Something on the screen that windows must give back.
        for (int y = 15; y < fb.height(); ++y)
            for (int x = 0; x < fb.width(); ++x) fb.setPixel(x, y, static_cast<uint8_t>((x / 7 + y / 5) % 16));
        menus.drawMenuBar();
    }

    // Pixel position of a cell's middle.
    static int cellX(int column) { return column * kCellWidth + 3; }
    static int cellY(int row) { return row * kCellHeight + 6; }

    MessageFile messages;
    MenuBar menus;
    PointerFieldTable fields;

private:
    // Alternately backs out of any menu state (Esc, button releases) and
    // offers the end key.
    void backOut() {
        if (host.idleWaits > 10000) {
            ADD_FAILURE() << "input script never ends";
            std::abort();
        }
        if (host.idleWaits % 2 == 1) {
            host.pushKey(KeyEsc);
            host.pushPointer({MouseLeftReleased, host.pointerX(), host.pointerY()});
            host.pushPointer({MouseRightReleased, host.pointerX(), host.pointerY()});
        } else {
            host.pushKey(kEndKey);
        }
    }
};

}  // namespace zz::testing
