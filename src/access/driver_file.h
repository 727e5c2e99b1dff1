#pragma once
// Access driver files (.DRV). No code is ever loaded from them: a file names
// one of the program's built-in drivers and gives it its options.
//
// Layout, integers little-endian:
//
//   bytes 0-4    signature "ZZDRV" (a built-in driver) or "ISDN-" (the file
//                that selects the built-in ISDN access with DECODERNO 50;
//                it is never loaded as a plain driver)
//   byte  5      format version, 1
//   bytes 6-7    descriptor length n; must be exactly the rest of the file
//   bytes 8-9    16-bit sum of the descriptor bytes
//   bytes 10-21  title for people, code page 437, blank-filled, not checked
//   bytes 22-    the descriptor, at most 5,000 bytes (the driver image buffer)
//
// The descriptor is code page 437 text in lines ending in CR LF (LF alone is
// accepted). Blank lines and lines starting with ";" are ignored. The first
// remaining line is the driver name (1-8 of A-Z, 0-9, "_"; small letters are
// taken as capitals), e.g. NULL, NET, MODEM, SERDEC, DEMO. Every further line
// is an option KEY=VALUE: the key as for names, the value the rest of the line
// without trailing blanks; a key may appear once. Control bytes other than
// TAB, CR and LF make the file invalid.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace zz {

constexpr std::size_t DriverHeaderSize = 22;
constexpr std::size_t DriverImageCapacity = 5000;
constexpr uint8_t DriverFormatVersion = 1;
constexpr std::string_view DriverSignature = "ZZDRV";
constexpr std::string_view IsdnSignature = "ISDN-";

struct DriverDescriptor {
    std::string name;  // capitals
    std::vector<std::pair<std::string, std::string>> options;

    // The value of option `key` (capitals), or nullopt.
    std::optional<std::string> option(std::string_view key) const;
};

enum class DriverFileError {
    None,
    CannotOpen,
    TooShort,      // shorter than the header
    TooBig,        // descriptor above the image capacity
    BadSignature,
    BadVersion,
    BadLength,     // length field does not match the file
    BadChecksum,
    BadText,       // control bytes, no name, malformed option, duplicate key
};

struct DriverFileResult {
    DriverFileError error = DriverFileError::None;
    DriverDescriptor descriptor;
    bool ok() const { return error == DriverFileError::None; }
};

// Parses a whole driver file held in memory.
DriverFileResult parseDriverFile(std::string_view bytes);
// Reads and parses the file at a host path; never reads more than a valid
// file can hold.
DriverFileResult readDriverFile(const FileSystem& files, const std::string& hostPath);
// True when the file at hostPath begins with the five bytes "ISDN-".
bool isIsdnDriverFile(const FileSystem& files, const std::string& hostPath);

// Builds the bytes of a driver file: header with `title` and `signature`,
// then `descriptorText` (code page 437, CR LF lines). Used by the generator
// and by tests.
std::string buildDriverFile(std::string_view descriptorText, std::string_view title,
                            std::string_view signature = DriverSignature);

}  // namespace zz
