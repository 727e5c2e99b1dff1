#pragma once
// Reading the fixed columns of the access list files: text fields without
// their trailing blanks, decimal and hexadecimal numbers in their columns.
// A column beyond the end of a record reads as empty.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zz {

// Bytes [at, at + width) of the record, trailing blanks and control bytes
// removed; control bytes inside become blanks, so a damaged file never puts
// them on the screen or into a setting.
std::string columnText(std::string_view record, std::size_t at, std::size_t width);
// The leading decimal number of the column (blanks before it and a sign
// allowed); 0 when there is none. Clamped to 16 bits.
int16_t columnDecimal(std::string_view record, std::size_t at, std::size_t width);
// The column read as hexadecimal digits (blanks before them allowed),
// stopping at the first other character.
uint16_t columnHex(std::string_view record, std::size_t at, std::size_t width);

// The same readings for a text typed into a field.
int16_t leadingDecimal(std::string_view text);
uint16_t leadingHex(std::string_view text);

}  // namespace zz
