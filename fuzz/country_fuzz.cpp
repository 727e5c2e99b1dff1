// Reads arbitrary bytes as the country file, in memory and from disk. The
// first byte gives the length of the country name that follows; the rest is
// the file. Positions handed out must lie on the page, and the file reader
// must agree with the in-memory reading.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scratch_file.h"
#include "config/country_profile.h"
#include "platform/ascii_case.h"

namespace {

using namespace zz;
using zzfuzz::require;

struct RecordingSink : MessageSink {
    std::vector<uint16_t> shown;
    int showMessage(int, uint16_t number) override {
        shown.push_back(number);
        return AnswerOk;
    }
};

void checkSpan(const std::optional<PageSpan>& span) {
    if (!span) return;
    require(span->row >= 0 && span->row < 24, "row on the page");
    require(span->column >= 0 && span->column < 40, "column on the page");
    require(span->length >= 1 && span->column + span->length <= 40, "span ends on its row");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zzfuzz::ScratchFile scratch("country");
    if (size < 1) return 0;
    const size_t nameLength = std::min<size_t>(data[0] & 0x1F, size - 1);
    const std::string_view name(reinterpret_cast<const char*>(data + 1), nameLength);
    const uint8_t* fileData = data + 1 + nameLength;
    const size_t fileSize = size - 1 - nameLength;
    const std::string_view file(reinterpret_cast<const char*>(fileData), fileSize);

    const std::optional<CountryProfile> found = findCountryProfile(file, name);
    if (name.empty()) require(!found, "no profile without a name");
    if (found) {
        checkSpan(found->pageNumberSpan());
        checkSpan(found->titleSpan());
        const std::string mark = found->endOfPageText();
        require(mark.size() <= 10 && mark.find('\0') == std::string::npos, "mark up to its zero byte");
        if (!mark.empty()) require(static_cast<uint8_t>(mark[0]) == found->endOfPageByte(), "mark starts with its byte");
        // Only the examined start of the file counts.
        require(findCountryProfile(file.substr(0, CountryTextLimit), name) == found, "bytes past the limit are ignored");
    }

    CountryState state;
    state.profile.countryNumber = 4711;
    const CountryProfile before = state.profile;
    std::string countryName(name);
    RecordingSink sink;
    const int loaded = state.loadCountryProfile(scratch.files(), countryName, scratch.write(fileData, fileSize), sink, true);
    require(sink.shown.empty(), "an existing file shows no message");
    require(countryName == zz::asciiUpper(name), "name in capitals once the file is open");
    require(loaded == (found ? 1 : 0) && state.countryProfileLoaded == loaded, "disk and memory agree");
    require(state.profile == (found ? *found : before), "profile taken when found, kept otherwise");
    return 0;
}
