#pragma once
// The subscriber's access data and search paths, kept per user in a .BPT
// file: an 80-byte block of five blank-filled 16-byte fields, stored
// scrambled with the installation's key, then CR LF, then the four search
// paths, each followed by CR LF.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/message_sink.h"
#include "platform/file_system.h"

namespace zz {

constexpr std::size_t UserBlockSize = 80;
constexpr std::size_t UserFieldStride = 16;
constexpr std::size_t SearchPathCapacity = 100;  // stored; 99 are read back
constexpr std::size_t SearchPathReadLimit = 99;
constexpr std::size_t UserNameCapacity = 12;
constexpr uint16_t MessageUserDataMissing = 60;

struct UserData {
    std::string subscriberNumber;    // 12 characters, macro value TN
    std::string coUserNumber;        // 4, MS
    std::string connectionId;        // 12, AK
    std::string personalPassword;    // 8, PK
    std::string additionalPassword;  // 8, ZK

    bool operator==(const UserData&) const = default;
};

constexpr std::array<std::size_t, 5> UserFieldCapacity = {12, 4, 12, 8, 8};

enum SearchPathIndex : std::size_t {
    SearchMessages = 0,
    SearchAnswers = 1,
    SearchInfo = 2,
    SearchTelesoftware = 3,
};

struct SearchPaths {
    std::array<std::string, 4> path;

    bool operator==(const SearchPaths&) const = default;
};

using UserDataKey = std::array<uint8_t, 10>;

// The key every installation uses unless its host settings give another, so
// that user data files stay readable when the program is installed anew.
constexpr UserDataKey DefaultUserDataKey = {0x5A, 0x4F, 0x5A, 0x49, 0x9B, 0x17, 0xC3, 0x2E, 0x71, 0xE8};

// A key given as 20 hexadecimal digits (host setting); nullopt otherwise.
std::optional<UserDataKey> parseUserDataKey(std::string_view hex);

// The user data file's name for `name`: its extension replaced by .BPT, or
// .BPT added. Acts on the file-name part only.
std::string userDataFileName(std::string_view name);
// What USERNAME becomes after a load or save of `name`: the name without its
// extension; nullopt when that exceeds USERNAME's 12 characters (USERNAME then
// stays as it was, rather than naming a different, truncated file).
std::optional<std::string> userNameFor(std::string_view name);

class UserDataStore {
public:
    explicit UserDataStore(const UserDataKey& key = DefaultUserDataKey) : key_(key) {}

    // The state before any file is read: empty fields, every search path the
    // home directory (DOS form with its trailing backslash).
    void resetToDefaults(const std::string& homeDirectory);

    void setKey(const UserDataKey& key) { key_ = key; }
    const UserDataKey& key() const { return key_; }

    // Reads the .BPT file at hostPath. 1 loaded; 0 when the file cannot be
    // read or is shorter than the 80-byte block; then nothing changes.
    int loadUserData(const FileSystem& files, const std::string& hostPath);
    // Writes the file at hostPath whole (temporary file renamed into place,
    // readable by the owner only, also over a read-only file). 1 written, 0
    // failed; the old file stays.
    int saveUserData(FileSystem& files, const std::string& hostPath) const;

    // The same, for the file of user `name` (the DOS name as given, whose
    // .BPT file the caller has mapped to hostPath): on success `userName`
    // (USERNAME) becomes the name without its extension, when that fits.
    int loadUserData(const FileSystem& files, std::string_view name, const std::string& hostPath,
                     std::string& userName);
    int saveUserData(FileSystem& files, std::string_view name, const std::string& hostPath,
                     std::string& userName) const;
    // Start-up: loads the file of USERNAME; on failure empties USERNAME and
    // shows message 60 in an error box.
    int loadAtStartUp(const FileSystem& files, std::string& userName, const std::string& hostPath,
                      MessageSink& messages);

    // The bytes saveUserData writes, and the decoding loadUserData applies.
    std::string encode() const;
    // 1 and the fields taken from `bytes`, or 0 when they are too short.
    int decode(std::string_view bytes);

    UserData user;
    SearchPaths paths;

private:
    UserDataKey key_;
};

}  // namespace zz
