#pragma once
// The characters of the PC code page that the service expects in another
// form: umlauts as the diacritical mark 0xC8 and the base letter, and a few
// symbols at their places in the service's supplementary set.
#include <cstdint>
#include <string>
#include <string_view>

namespace zz {

constexpr uint8_t kUmlautMark = 0xC8;

// Writes the bytes that go to the service for one typed byte into `out`
// (one or two bytes); answers their count.
int translateKey(uint8_t typed, uint8_t out[2]);

// The whole text translated.
std::string translateText(std::string_view typed);

}  // namespace zz
