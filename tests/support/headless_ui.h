#pragma once
// The user interface of one adapter without a window: framebuffer and
// primitives, pointer, text cursor, window stack and input wait on a
// scripted host and a manual clock, the menu font from the run directory.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "platform/host_file_system.h"
#include "platform/tick_clock.h"
#include "screen/font_file.h"
#include "screen/primitives.h"
#include "scripted_host.h"
#include "ui/input_wait.h"
#include "ui/pointer.h"
#include "ui/text_cursor.h"
#include "ui/window_stack.h"

namespace zz::testing {

// A fixed file of the build's run directory.
std::string runFile(const std::string& name);
std::vector<uint8_t> readRunFile(const std::string& name);

struct HeadlessUi {
    // Each wait of the host takes `ticksPerWait` ticks. Without a sink the
    // pointer is the framebuffer's own; `withMouse` false is a machine
    // without a mouse.
    HeadlessUi(VideoAdapter adapter, uint64_t ticksPerWait, PointerShapeSink* sink = nullptr, bool withMouse = true);

    // Every pixel, row by row.
    std::vector<uint8_t> pixels() const;

    HostFileSystem files;  // the run directory's fixed files
    Settings settings;
    ManualTickClock clock;
    ScriptedHost host;
    Framebuffer fb;
    std::unique_ptr<PrimitiveTable> prim;
    ScreenGrid grid;
    Mouse mouse;
    TextCursor cursor;
    WindowStack windows;
    InputWait input;
    FontFile font;
};

}  // namespace zz::testing
