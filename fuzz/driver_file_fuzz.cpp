// Reads arbitrary bytes as an access driver file, in memory and from disk.
// With the first byte odd the rest is taken as the descriptor text behind a
// correct header (so that the text parser is reached), with one header byte
// optionally spoiled; with it even the rest is the whole file. An accepted
// descriptor must hold only well-formed names, keys and values and must read
// back the same when written again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "access/driver_file.h"
#include "scratch_file.h"

namespace {

using namespace zz;
using zzfuzz::require;

bool isWord(const std::string& s) {
    if (s.empty() || s.size() > 8) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

void checkDescriptor(const DriverDescriptor& d) {
    require(isWord(d.name), "name is a word in capitals");
    for (size_t i = 0; i < d.options.size(); ++i) {
        const auto& [key, value] = d.options[i];
        require(isWord(key), "key is a word in capitals");
        for (size_t j = 0; j < i; ++j) require(d.options[j].first != key, "keys are unique");
        require(d.option(key) == value, "option found by its key");
        for (char c : value) {
            const auto b = static_cast<uint8_t>(c);
            require((b >= 0x20 && b != 0x7F) || c == '\t', "value holds no control byte");
        }
        if (!value.empty()) {
            require(value.front() != ' ' && value.front() != '\t', "value without leading blanks");
            require(value.back() != ' ' && value.back() != '\t', "value without trailing blanks");
        }
    }
}

bool sameDescriptor(const DriverDescriptor& a, const DriverDescriptor& b) {
    return a.name == b.name && a.options == b.options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zzfuzz::ScratchFile scratch("driver");
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string bytes;
    if (mode & 1) {
        bytes = buildDriverFile(rest, "FUZZ", (mode & 2) ? IsdnSignature : DriverSignature);
        if (mode & 4) bytes[(mode >> 3) % DriverHeaderSize] ^= static_cast<char>(0x5A);
    } else {
        bytes.assign(rest);
    }

    const DriverFileResult result = parseDriverFile(bytes);
    if (bytes.size() < DriverHeaderSize) require(result.error == DriverFileError::TooShort, "short file refused");
    if (result.ok()) {
        require(bytes.size() - DriverHeaderSize <= DriverImageCapacity, "accepted file fits the image");
        require(bytes.substr(0, 5) == DriverSignature, "accepted file has the signature");
        checkDescriptor(result.descriptor);
        // Written again, the descriptor reads back the same.
        std::string text = result.descriptor.name + "\r\n";
        for (const auto& [key, value] : result.descriptor.options) text += key + "=" + value + "\r\n";
        const DriverFileResult again = parseDriverFile(buildDriverFile(text, "AGAIN"));
        require(again.ok() && sameDescriptor(again.descriptor, result.descriptor), "descriptor reads back");
    } else {
        require(result.descriptor.name.empty() && result.descriptor.options.empty(), "refused file gives nothing");
    }

    // The same bytes from disk.
    const std::string& path = scratch.write(bytes.data(), bytes.size());
    const DriverFileResult fromDisk = readDriverFile(scratch.files(), path);
    require(fromDisk.error == result.error && sameDescriptor(fromDisk.descriptor, result.descriptor),
            "disk and memory agree");
    require(isIsdnDriverFile(scratch.files(), path) == (bytes.substr(0, 5) == IsdnSignature), "ISDN file recognised by its signature");
    return 0;
}
