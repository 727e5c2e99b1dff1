/*
 * Cuts fixed columns out of a record and turns them into text or numbers. The column readers go
 * through columnText, so the number readers get a shortened or empty text when a record ends
 * early.
 */
#include "settings/list_file_fields.h"

#include "common/text_helpers.h"

namespace zz {

std::string columnText(std::string_view record, std::size_t at, std::size_t width) {
    // substr throws when its start lies past the end, so a short record is caught here.
    if (at >= record.size()) return {};
    std::string text(record.substr(at, width));
    trimRight(text);
    for (char& c : text)
        if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) c = ' ';
    return text;
}

int16_t leadingDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // "40000" becomes 32768 here and ends as 32767; "-40000" ends as -32768. Further digits
        // cannot overflow value.
        if (value > 32767) value = 32768;  // saturate; the clamp below decides
    }
    if (negative) value = -value;
    if (value > 32767) value = 32767;
    if (value < -32768) value = -32768;
    return static_cast<int16_t>(value);
}

uint16_t leadingHex(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    std::string copy(text);
    return parseHex(copy);
}

int16_t columnDecimal(std::string_view record, std::size_t at, std::size_t width) {
    return leadingDecimal(columnText(record, at, width));
}

uint16_t columnHex(std::string_view record, std::size_t at, std::size_t width) {
    return leadingHex(columnText(record, at, width));
}

}  // namespace zz
