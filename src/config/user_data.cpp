/*
 * Converts the user data between memory and its file: a block of fixed-width fields, shifted byte
 * by byte with a repeating key, then one search path per line. Encoding and decoding mirror each
 * other, so field order, stride and key must agree on both sides. Loading reads the file whole and
 * replaces the stored data only once the block has proved complete; saving builds all bytes first
 * and hands them over in one call.
 */
#include "config/user_data.h"
#include "platform/hex_digit.h"

#include <sstream>

namespace zz {

namespace {

// Bytes from a stream one at a time; -1 at the end.
class ByteReader {
public:
    // Borrows the stream's buffer, so the stream must outlive the reader, and reading goes on from
    // the stream's present position.
    explicit ByteReader(std::istream& in) : buf_(in.rdbuf()) {}
    int next() {
        if (!buf_) return -1;
        auto c = buf_->sbumpc();
        // Going through uint8_t keeps byte 0xFF at 255, distinct from the -1 that marks the end.
        return c == std::char_traits<char>::eof() ? -1 : static_cast<int>(static_cast<uint8_t>(c));
    }
    int peek() {
        if (!buf_) return -1;
        auto c = buf_->sgetc();
        return c == std::char_traits<char>::eof() ? -1 : static_cast<int>(static_cast<uint8_t>(c));
    }

private:
    std::streambuf* buf_;
};

// A line up to CR, LF or CR LF; at most `maximum` characters are kept, the
// rest of a longer line is skipped. nullopt when nothing was left to read.
std::optional<std::string> readLine(ByteReader& in, std::size_t maximum) {
    std::string line;
    int c = in.next();
    // Only an end before the first byte gives nullopt; an empty line gives an empty string, which
    // decodeFrom stores as an empty path.
    if (c < 0) return std::nullopt;
    while (c >= 0 && c != '\r' && c != '\n') {
        if (line.size() < maximum) line.push_back(static_cast<char>(c));
        c = in.next();
    }
    // Without taking the LF as well, the next call would see an extra empty line.
    if (c == '\r' && in.peek() == '\n') in.next();
    return line;
}

// Texts end at their first zero byte, as everywhere in the program.
std::string_view cutAtZero(std::string_view s) {
    auto z = s.find('\0');
    return z == std::string_view::npos ? s : s.substr(0, z);
}

// Trailing bytes below 33 go, which removes the spaces encode pads with. Spaces at the end of a
// value itself are lost in the same way.
std::string fieldFrom(std::string_view block, std::size_t offset, std::size_t width) {
    std::string_view f = cutAtZero(block.substr(offset, width));
    while (!f.empty() && static_cast<uint8_t>(f.back()) < 33) f.remove_suffix(1);
    return std::string(f);
}

// The index is the field's place in the block and in UserFieldCapacity, so reordering the cases
// changes the file format.
std::string* fieldOf(UserData& u, std::size_t i) {
    switch (i) {
        case 0: return &u.subscriberNumber;
        case 1: return &u.coUserNumber;
        case 2: return &u.connectionId;
        case 3: return &u.personalPassword;
        default: return &u.additionalPassword;
    }
}

const std::string& fieldOf(const UserData& u, std::size_t i) { return *fieldOf(const_cast<UserData&>(u), i); }

std::size_t fileNameStart(std::string_view name) {
    auto p = name.find_last_of("\\:/");
    return p == std::string_view::npos ? 0 : p + 1;
}

std::string_view withoutExtension(std::string_view name) {
    std::size_t start = fileNameStart(name);
    auto dot = name.rfind('.');
    // A dot inside a directory name is no extension: in C:\A.B\USER the dot is at 4 but the file
    // name starts at 7, so the name stays whole.
    if (dot != std::string_view::npos && dot >= start) return name.substr(0, dot);
    return name;
}

}  // namespace

std::optional<UserDataKey> parseUserDataKey(std::string_view hex) {
    // Two digits make one byte, high digit first: 1F gives 1 * 16 + 15 = 31. One wrong digit
    // rejects the whole key.
    if (hex.size() != 20) return std::nullopt;
    UserDataKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        int hi = hexDigitValue(hex[2 * i]), lo = hexDigitValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        key[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return key;
}

std::string userDataFileName(std::string_view name) { return std::string(withoutExtension(name)) + ".BPT"; }

// Only the extension is removed, so a directory in the name counts towards the capacity.
std::optional<std::string> userNameFor(std::string_view name) {
    std::string_view base = withoutExtension(name);
    if (base.size() > UserNameCapacity) return std::nullopt;
    return std::string(base);
}

void UserDataStore::resetToDefaults(const std::string& homeDirectory) {
    user = {};
    for (std::string& p : paths.path) p = homeDirectory.substr(0, SearchPathCapacity);
}

std::string UserDataStore::encode() const {
    std::string out(UserBlockSize, ' ');
    for (std::size_t i = 0; i < UserFieldCapacity.size(); ++i) {
        std::string_view f = cutAtZero(fieldOf(user, i));
        f = f.substr(0, UserFieldCapacity[i]);
        // Replaces as many bytes as it inserts, so the block keeps its size and the later fields
        // their offsets.
        out.replace(i * UserFieldStride, f.size(), f);
    }
    // The sum wraps at 256 and decodeFrom subtracts the same key byte: 0x20 + 0xF0 is stored as
    // 0x10, and 0x10 - 0xF0 gives 0x20 again. The padding is shifted too, the paths are not.
    for (std::size_t i = 0; i < UserBlockSize; ++i)
        out[i] = static_cast<char>(static_cast<uint8_t>(out[i]) + key_[i % key_.size()]);
    for (const std::string& p : paths.path) {
        std::string_view s = cutAtZero(p).substr(0, SearchPathCapacity);
        // A line end inside a path would shift every later path on reading.
        s = s.substr(0, s.find_first_of("\r\n"));
        out += "\r\n";
        out.append(s);
    }
    out += "\r\n";
    return out;
}

namespace {

int decodeFrom(std::istream& in, const UserDataKey& key, UserData& user, SearchPaths& paths) {
    std::string block(UserBlockSize, '\0');
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    if (in.gcount() != static_cast<std::streamsize>(UserBlockSize)) return 0;
    in.clear();
    for (std::size_t i = 0; i < UserBlockSize; ++i)
        block[i] = static_cast<char>(static_cast<uint8_t>(block[i]) - key[i % key.size()]);

    // Works on copies and assigns them at the end, so the caller's data never mixes old and new
    // fields.
    UserData u;
    for (std::size_t i = 0; i < UserFieldCapacity.size(); ++i)
        *fieldOf(u, i) = fieldFrom(block, i * UserFieldStride, UserFieldCapacity[i]);

    // encode puts a CR LF before each path, so the first line read here is empty; skipping it
    // lines up the paths.
    ByteReader reader(in);
    readLine(reader, 2);  // the rest of the block's line
    SearchPaths p = paths;
    for (std::string& path : p.path) {
        auto line = readLine(reader, SearchPathReadLimit);
        if (!line) break;  // a short file keeps the paths it does not name
        path = std::string(cutAtZero(*line));
    }
    user = std::move(u);
    paths = std::move(p);
    return 1;
}

}  // namespace

int UserDataStore::decode(std::string_view bytes) {
    std::istringstream in{std::string(bytes)};
    return decodeFrom(in, key_, user, paths);
}

int UserDataStore::loadUserData(const FileSystem& files, const std::string& hostPath) {
    // Read whole: a search path line of any length is skipped to its end.
    std::string bytes;
    if (files.readFile(hostPath, bytes) != DosOk) return 0;
    return decode(bytes);
}

int UserDataStore::loadUserData(const FileSystem& files, std::string_view name, const std::string& hostPath,
                                std::string& userName) {
    if (!loadUserData(files, hostPath)) return 0;
    // A name too long for userName leaves the old one, and the load still counts as done.
    if (auto n = userNameFor(name)) userName = *n;
    return 1;
}

int UserDataStore::saveUserData(FileSystem& files, std::string_view name, const std::string& hostPath,
                                std::string& userName) const {
    if (!saveUserData(files, hostPath)) return 0;
    if (auto n = userNameFor(name)) userName = *n;
    return 1;
}

int UserDataStore::loadAtStartUp(const FileSystem& files, std::string& userName, const std::string& hostPath,
                                 MessageSink& messages) {
    if (loadUserData(files, hostPath)) return 1;
    // Only the name is cleared; the fields and search paths stay as they were before the call.
    userName.clear();
    messages.showMessage(BoxError, MessageUserDataMissing);
    return 0;
}

int UserDataStore::saveUserData(FileSystem& files, const std::string& hostPath) const {
    // Owner only before a single byte of the passwords is written.
    const ReplaceRules rules{ReplacedPermissions::OwnerOnly, false};
    return files.replaceFile(hostPath, encode(), rules) == DosOk ? 1 : 0;
}

}  // namespace zz
