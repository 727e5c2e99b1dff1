#pragma once
// The pointer fields of the main screen outside the menus: up to ten pixel
// rectangles, each with a code (page 200, mouse panel 201, key bar 202).
#include <array>
#include <cstdint>

#include "platform/framebuffer.h"

namespace zz {

enum PointerFieldCode : uint8_t {
    FieldPage = 200,
    FieldPanel = 201,
    FieldKeyBar = 202,
    FieldNone = 255,
};

struct PointerField {
    int16_t left = 0, top = 0, right = -1, bottom = -1;  // pixels, inclusive; empty by default
    uint8_t code = FieldNone;
};

struct PointerFieldTable {
    static constexpr int kCapacity = 10;
    std::array<PointerField, kCapacity> fields{};

    // Fills entry `index` (ignored outside the table); an empty rectangle matches nothing.
    void set(int index, PixelRect r, uint8_t code) {
        if (index < 0 || index >= kCapacity) return;
        fields[static_cast<size_t>(index)] = {static_cast<int16_t>(r.x1), static_cast<int16_t>(r.y1),
                                              static_cast<int16_t>(r.x2), static_cast<int16_t>(r.y2), code};
    }
    void clear() { fields = {}; }

    // The code of the first rectangle holding the pixel, or FieldNone.
    uint8_t codeAt(int x, int y) const {
        for (const PointerField& f : fields)
            if (f.right >= f.left && f.bottom >= f.top && x >= f.left && x <= f.right && y >= f.top &&
                y <= f.bottom)
                return f.code;
        return FieldNone;
    }
};

}  // namespace zz
