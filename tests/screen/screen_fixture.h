#pragma once
// Byte and pixel helpers for the renderer tests; the screen itself is the
// shared TestScreen.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/framebuffer.h"
#include "test_screen.h"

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

}  // namespace zz::testing
