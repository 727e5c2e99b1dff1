/*
 * Finds a country's line in the text of the country file and turns its fixed columns into a
 * profile of page positions and an end-of-page mark. Numbers are kept as read and checked only
 * when a span is asked for, so a profile can hold positions that yield no span. CountryState keeps
 * the last profile found, and a failed load leaves it in place.
 */
#include "config/country_profile.h"

#include <algorithm>

#include "platform/ascii_case.h"
#include "platform/hex_digit.h"

namespace zz {

namespace {

constexpr int PageRows = 24;
constexpr int PageColumns = 40;

// A leading decimal number in a two-column field; 0 when there is none.
int16_t decimalField(std::string_view text, std::size_t at) {
    // Both columns may be used up by blanks or a sign: " 7" gives 7, "-5" gives -5 and "1x" gives
    // 1. The result stays within -9 to 99.
    std::string_view f = text.substr(at, 2);
    std::size_t i = 0;
    while (i < f.size() && (f[i] == ' ' || f[i] == '\t')) ++i;
    bool negative = false;
    if (i < f.size() && (f[i] == '-' || f[i] == '+')) negative = f[i++] == '-';
    int value = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') value = value * 10 + (f[i++] - '0');
    return static_cast<int16_t>(negative ? -value : value);
}

// Two hexadecimal digits; reading stops at the first other character.
uint8_t hexPair(std::string_view text, std::size_t at) {
    int value = 0;
    for (char c : text.substr(at, 2)) {
        const int d = hexDigitValue(c);
        // A blank pair therefore gives 0, the value that ends the mark in endOfPageText.
        if (d < 0) break;
        value = value * 16 + d;
    }
    return static_cast<uint8_t>(value);
}

// Takes column before row, both 1-based. Column 35, row 24, length 10 gives row 23, column 34 and
// length 6, since only 40 - 35 + 1 cells are left.
std::optional<PageSpan> spanAt(int column, int row, int length) {
    if (row < 1 || row > PageRows || column < 1 || column > PageColumns || length < 1) return std::nullopt;
    return PageSpan{row - 1, column - 1, std::min(length, PageColumns - column + 1)};
}

}  // namespace

std::string CountryProfile::endOfPageText() const {
    std::string text;
    for (uint8_t b : endOfPageMark) {
        if (b == 0) break;
        text.push_back(static_cast<char>(b));
    }
    return text;
}

std::optional<PageSpan> CountryProfile::pageNumberSpan() const {
    return spanAt(pageNumberColumn, pageNumberRow, pageNumberLength);
}

std::optional<PageSpan> CountryProfile::titleSpan() const {
    return spanAt(titleColumn, titleRow, PageColumns);
}

std::optional<CountryProfile> findCountryProfile(std::string_view fileText, std::string_view countryName) {
    if (countryName.empty()) return std::nullopt;
    std::string text(fileText.substr(0, CountryTextLimit));
    for (char& c : text) c = asciiUpper(c);
    std::string name(countryName);
    for (char& c : name) c = asciiUpper(c);
    // The first occurrence counts. With 254 bytes examined it must start at offset 174 or before,
    // as 174 + 80 = 254.
    std::size_t m = text.find(name);
    // A match whose line would reach beyond the examined text has no profile.
    if (m == std::string::npos || m + CountryLineLength > text.size()) return std::nullopt;
    std::string_view line = std::string_view(text).substr(m, CountryLineLength);

    CountryProfile p;
    p.countryNumber = decimalField(line, CountryNumberAt);
    p.pageNumberColumn = decimalField(line, PageNumberColumnAt);
    p.pageNumberRow = decimalField(line, PageNumberRowAt);
    p.pageNumberLength = decimalField(line, PageNumberLengthAt);
    p.titleColumn = decimalField(line, TitleColumnAt);
    p.titleRow = decimalField(line, TitleRowAt);
    for (std::size_t i = 0; i < p.endOfPageMark.size(); ++i) p.endOfPageMark[i] = hexPair(line, EndOfPageMarkAt + 2 * i);
    return p;
}

int CountryState::loadCountryProfile(const FileSystem& files, std::string& countryName,
                                     const std::string& lndHostPath, MessageSink& messages, bool markLoaded) {
    std::string text;
    if (files.readFile(lndHostPath, text, CountryTextLimit) != DosOk) {
        messages.showMessage(BoxError, MessageCountryFileMissing);
        if (markLoaded) countryProfileLoaded = 0;
        return 0;
    }
    // The lookup capitalises a copy of its own; this loop changes the caller's string, even when
    // no profile is found.
    for (char& c : countryName) c = asciiUpper(c);
    auto found = findCountryProfile(text, countryName);
    if (found) profile = *found;
    int result = found ? 1 : 0;
    if (markLoaded) countryProfileLoaded = result;
    return result;
}

}  // namespace zz
