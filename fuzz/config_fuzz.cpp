// Reads arbitrary bytes as the settings file, in memory and from disk. What is
// kept must fit each key's capacity, a file written from the result must read
// back to the same file, and reading from disk must agree with the in-memory
// reading.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_file.h"
#include "scratch_file.h"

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

void checkCapacities(const Settings& settings) {
    for (const ConfigKey& key : ConfigKeyTable) {
        if (key.kind == ConfigKind::Text) {
            require(textSetting(settings, key).size() <= key.capacity, "text within capacity");
        } else if (key.kind == ConfigKind::Flag) {
            const int16_t v = numberSetting(settings, key);
            require(v == 0 || v == 1, "flag is 0 or 1");
        }
    }
}

Settings reread(std::string_view file) {
    Settings s;
    parseConfiguration(s, file);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zzfuzz::ScratchFile scratch("config");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    Settings defaults;
    applyConfigDefaults(defaults, "C:\\ZZ\\RUN\\", false);
    defaults.liveColours = true;
    defaults.liveKeepAlive = false;

    Settings parsed = defaults;
    parseConfiguration(parsed, bytes);
    checkCapacities(parsed);
    require(parsed.liveColours == defaults.liveColours && parsed.liveKeepAlive == defaults.liveKeepAlive,
            "parsing leaves the live switches alone");

    // Writing normalises control bytes once; from then on the file is stable.
    const std::string once = formatConfiguration(parsed);
    const Settings second = reread(once);
    checkCapacities(second);
    const std::string twice = formatConfiguration(second);
    require(formatConfiguration(reread(twice)) == twice, "written file reads back unchanged");
    require(twice.size() <= once.size(), "rewriting never grows the file");

    // The same bytes from disk.
    Settings fromDisk = defaults;
    RecordingSink sink;
    readConfiguration(scratch.files(), fromDisk, scratch.write(data, size), sink, true);
    if (size == 0) {
        require(sink.shown.size() == 1 && sink.shown[0] == MessageConfigUnreadable, "empty file: message 5");
        require(formatConfiguration(fromDisk) == formatConfiguration(defaults), "empty file changes nothing");
    } else {
        require(sink.shown.empty(), "a readable file shows no message");
        require(formatConfiguration(fromDisk) == once, "disk and memory readings agree");
        require(fromDisk.liveColours == (fromDisk.COLORS != 0), "live colours follow COLORS");
        require(fromDisk.liveKeepAlive == (fromDisk.TIMEOUTON != 0), "keep-alive follows TIMEOUTON");
    }
    return 0;
}
