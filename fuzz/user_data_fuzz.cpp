// Reads arbitrary bytes as a user data (.BPT) file, in memory and from disk.
// The fields and paths kept must fit their capacities, a file written from
// them must read back to the same data, and a file too short for the block
// must leave everything as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "scratch_file.h"
#include "config/user_data.h"

namespace {

using namespace zz;
using zzfuzz::require;

const std::string kHome = "C:\\ZZ\\RUN\\";

void checkLimits(const UserDataStore& store) {
    const std::string* fields[] = {&store.user.subscriberNumber, &store.user.coUserNumber,
                                   &store.user.connectionId, &store.user.personalPassword,
                                   &store.user.additionalPassword};
    for (size_t i = 0; i < UserFieldCapacity.size(); ++i) {
        require(fields[i]->size() <= UserFieldCapacity[i], "field within capacity");
        require(fields[i]->find('\0') == std::string::npos, "field ends at its zero byte");
    }
    for (const std::string& p : store.paths.path) {
        require(p.size() <= SearchPathReadLimit, "path within the read limit");
        require(p.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos, "path is one line");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zzfuzz::ScratchFile scratch("userdata");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    UserDataStore fresh;
    fresh.resetToDefaults(kHome);

    UserDataStore store;
    store.resetToDefaults(kHome);
    const int decoded = store.decode(bytes);
    require(decoded == (size >= UserBlockSize ? 1 : 0), "decodes exactly when the block is complete");
    if (!decoded) {
        require(store.user == fresh.user && store.paths == fresh.paths, "a short file changes nothing");
    }
    checkLimits(store);

    // What is saved reads back as it was.
    UserDataStore reread;
    reread.resetToDefaults("C:\\OTHER\\");
    require(reread.decode(store.encode()) == 1, "written file decodes");
    require(reread.user == store.user && reread.paths == store.paths, "written file reads back unchanged");

    // The same bytes from disk.
    UserDataStore fromDisk;
    fromDisk.resetToDefaults(kHome);
    require(fromDisk.loadUserData(scratch.files(), scratch.write(data, size)) == decoded, "disk and memory agree on success");
    require(fromDisk.user == store.user && fromDisk.paths == store.paths, "disk and memory agree on data");
    return 0;
}
