#include "screen/status_fields.h"


namespace zz {

namespace {
std::string twoDigits(int64_t v) {
    std::string s(2, '0');
    s[0] = static_cast<char>('0' + (v / 10) % 10);
    s[1] = static_cast<char>('0' + v % 10);
    return s;
}
}  // namespace

std::string connectionTimeText(int64_t seconds) {
    if (seconds < 0 || seconds >= 86401) seconds = 0;
    // 86,400 seconds show as 24:00:00, the one value a day reaches.
    return twoDigits(seconds / 3600) + ":" + twoDigits(seconds / 60 % 60) + ":" + twoDigits(seconds % 60);
}

std::string clockText(int hour, int minute, int second) {
    auto clamp = [](int v, int hi) { return v < 0 ? 0 : v > hi ? hi : v; };
    return twoDigits(clamp(hour, 23)) + ":" + twoDigits(clamp(minute, 59)) + ":" + twoDigits(clamp(second, 59));
}

}  // namespace zz
