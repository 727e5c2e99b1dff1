#include "access/key_translation.h"

namespace zz {

namespace {

struct Translation {
    uint8_t typed;
    uint8_t first;
    uint8_t second;  // 0: one byte only
};

// Code page 437 on the left.
constexpr Translation kTable[] = {
    {0x84, kUmlautMark, 'a'}, {0x94, kUmlautMark, 'o'}, {0x81, kUmlautMark, 'u'},  // ä ö ü
    {0x8E, kUmlautMark, 'A'}, {0x99, kUmlautMark, 'O'}, {0x9A, kUmlautMark, 'U'},  // Ä Ö Ü
    {0xE1, 0xFB, 0},                                                               // ß
    {0x9C, 0xA3, 0},                                                               // £
    {'$', 0xA4, 0},                                                                // $
    {0x9D, 0xA5, 0},                                                               // ¥
    {0xAE, 0xAB, 0},                                                               // «
    {0xAF, 0xBB, 0},                                                               // »
    {0x15, 0xA7, 0},                                                               // §
};

}  // namespace

int translateKey(uint8_t typed, uint8_t out[2]) {
    for (const Translation& t : kTable) {
        if (t.typed != typed) continue;
        out[0] = t.first;
        if (!t.second) return 1;
        out[1] = t.second;
        return 2;
    }
    out[0] = typed;
    return 1;
}

std::string translateText(std::string_view typed) {
    std::string out;
    out.reserve(typed.size() + 4);
    for (char c : typed) {
        uint8_t bytes[2];
        int n = translateKey(static_cast<uint8_t>(c), bytes);
        out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
    }
    return out;
}

}  // namespace zz
