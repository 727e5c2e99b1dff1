#pragma once
// Where the service puts the page number and the title on a page, and its
// end-of-page mark, per country, read from the country file ZOZIZOZU.LND:
// one line per country, the fields at fixed offsets from the country's name.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/message_sink.h"
#include "platform/file_system.h"

namespace zz {

constexpr std::size_t CountryTextLimit = 254;  // bytes of the file examined
constexpr std::size_t CountryLineLength = 80;  // name to the end of the mark

// Offsets of the fields from the first character of the country's name.
enum CountryFieldOffset : std::size_t {
    CountryNumberAt = 25,
    PageNumberColumnAt = 33,
    PageNumberRowAt = 35,
    PageNumberLengthAt = 37,
    TitleColumnAt = 40,
    TitleRowAt = 42,
    EndOfPageMarkAt = 60,  // ten hexadecimal pairs
};

// A run of cells on one page row, 0-based, inside the 24 x 40 page.
struct PageSpan {
    int row = 0;
    int column = 0;
    int length = 0;
};

struct CountryProfile {
    int16_t countryNumber = 0;
    int16_t pageNumberColumn = 0;  // 1-based as stored
    int16_t pageNumberRow = 0;
    int16_t pageNumberLength = 0;
    int16_t titleColumn = 0;
    int16_t titleRow = 0;
    std::array<uint8_t, 10> endOfPageMark{};

    // The byte received control bytes are compared with.
    uint8_t endOfPageByte() const { return endOfPageMark[0]; }
    // The mark's bytes up to the first zero byte, at most ten.
    std::string endOfPageText() const;

    // Positions checked where they are used: rows 1-24, columns 1-40, the
    // length cut to the row's end. nullopt when the position is off the page
    // or the length is not positive.
    std::optional<PageSpan> pageNumberSpan() const;
    // The title from its position to the end of its row.
    std::optional<PageSpan> titleSpan() const;

    bool operator==(const CountryProfile&) const = default;
};

// Reads the profile of `countryName` from the text of a country file (only
// its first 254 bytes count). nullopt when the name is empty, not found, or
// its line ends before the last field.
std::optional<CountryProfile> findCountryProfile(std::string_view fileText, std::string_view countryName);

struct CountryState {
    CountryProfile profile;
    int countryProfileLoaded = 0;

    // Loads the profile of `countryName` from the country file at lndHostPath.
    // Once the file is open the name is converted to capitals in place. 1 found; 0 not found (no
    // message) or the file cannot be opened (message 50, error box); the
    // previous profile stays on failure. With `markLoaded` the flag
    // countryProfileLoaded is set to the result (start-up, the "Land" dialog).
    int loadCountryProfile(const FileSystem& files, std::string& countryName, const std::string& lndHostPath,
                           MessageSink& messages, bool markLoaded);
};

constexpr uint16_t MessageCountryFileMissing = 50;

}  // namespace zz
