#include "headless_ui.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace zz::testing {

std::string runFile(const std::string& name) { return std::string(ZZ_RUN_DIR) + "/" + name; }

std::vector<uint8_t> readRunFile(const std::string& name) {
    std::ifstream in(runFile(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

HeadlessUi::HeadlessUi(VideoAdapter adapter, uint64_t ticksPerWait, PointerShapeSink* sink, bool withMouse)
    : host(&clock, ticksPerWait),
      fb(adapter),
      prim(selectPrimitives(fb)),
      grid(screenGridOf(adapter)),
      mouse(adapter, settings, sink),
      cursor(*prim, settings, &mouse),
      windows(*prim, grid, &cursor),
      input(host, clock, &mouse, &cursor) {
    applyConfigDefaults(settings, "C:\\ZZ\\", adapter == VideoAdapter::Hercules);
    EXPECT_EQ(font.loadMenuFont(files, runFile("MENUFONT.FNT")), FontLoadResult::Loaded);
    prim->setMenuFont(font.data().data(), font.data().size());
    mouse.initMouse(withMouse);
}

std::vector<uint8_t> HeadlessUi::pixels() const {
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(fb.width()) * fb.height());
    for (int y = 0; y < fb.height(); ++y) out.insert(out.end(), fb.row(y), fb.row(y) + fb.width());
    return out;
}

}  // namespace zz::testing
