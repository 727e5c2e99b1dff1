/*
 * Reads, checks and builds access driver files. readDriverFile() loads a limited number of bytes,
 * and parseDriverFile() tests size, signature, version, length and checksum before
 * parseDescriptor() turns the text into a name and options. The first failed test sets the error
 * and leaves the descriptor empty. buildDriverFile() writes the same layout with the same checksum
 * routine, so the two sides must change together.
 */
#include "access/driver_file.h"

#include "platform/ascii_case.h"
#include "platform/trim_chars.h"

namespace zz {

namespace {

constexpr std::string_view kBlanks = " \t";

// The caller must ensure that at + 1 is inside bytes. Bytes 0x34 0x12 give 0x1234; the casts stop
// values from 0x80 up turning negative.
uint16_t readLe16(std::string_view bytes, std::size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                 (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

void appendLe16(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

uint16_t byteSum(std::string_view bytes) {
    uint16_t sum = 0;
    // The sum wraps at 65536: 300 bytes of 0xFF add up to 76,500 and give 10,964.
    for (char c : bytes) sum = static_cast<uint16_t>(sum + static_cast<uint8_t>(c));
    return sum;
}

// A name or key: 1-8 of A-Z, 0-9, "_", small letters taken as capitals.
std::optional<std::string> wordOf(std::string_view text) {
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::string out;
    for (char c : text) {
        char u = asciiUpper(c);
        if (!((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_')) return std::nullopt;
        out.push_back(u);
    }
    return out;
}

DriverFileError parseDescriptor(std::string_view text, DriverDescriptor& out) {
    for (char c : text) {
        auto b = static_cast<uint8_t>(c);
        // Bytes from 0x80 up pass, since they are code page 437 characters.
        if ((b < 0x20 && c != '\t' && c != '\r' && c != '\n') || b == 0x7F) return DriverFileError::BadText;
    }
    bool haveName = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // For a last line without LF this moves pos past the end, which stops the loop.
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // One CR before the LF has been removed, so a line ending in CR CR LF is rejected.
        if (line.find('\r') != std::string_view::npos) return DriverFileError::BadText;
        line = trimChars(line, kBlanks);
        if (line.empty() || line.front() == ';') continue;
        if (!haveName) {
            auto name = wordOf(line);
            if (!name) return DriverFileError::BadText;
            out.name = *name;
            haveName = true;
            continue;
        }
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) return DriverFileError::BadText;
        auto key = wordOf(trimChars(line.substr(0, eq), kBlanks));
        // The key is already in capitals, so "Port=1" followed by "PORT=2" is a duplicate.
        if (!key || out.option(*key)) return DriverFileError::BadText;
        // The split is at the first "=": "A=B=C" gives key A and value "B=C". The value may be
        // empty.
        out.options.emplace_back(*key, std::string(trimChars(line.substr(eq + 1), kBlanks)));
    }
    return haveName ? DriverFileError::None : DriverFileError::BadText;
}

}  // namespace

std::optional<std::string> DriverDescriptor::option(std::string_view key) const {
    for (const auto& [k, v] : options)
        if (k == key) return v;
    return std::nullopt;
}

DriverFileResult parseDriverFile(std::string_view bytes) {
    DriverFileResult result;
    if (bytes.size() < DriverHeaderSize) {
        result.error = DriverFileError::TooShort;
        return result;
    }
    std::string_view descriptor = bytes.substr(DriverHeaderSize);
    if (descriptor.size() > DriverImageCapacity) {
        result.error = DriverFileError::TooBig;
        return result;
    }
    if (bytes.substr(0, DriverSignature.size()) != DriverSignature) {
        result.error = DriverFileError::BadSignature;
        return result;
    }
    if (static_cast<uint8_t>(bytes[5]) != DriverFormatVersion) {
        result.error = DriverFileError::BadVersion;
        return result;
    }
    if (readLe16(bytes, 6) != descriptor.size()) {
        result.error = DriverFileError::BadLength;
        return result;
    }
    if (readLe16(bytes, 8) != byteSum(descriptor)) {
        result.error = DriverFileError::BadChecksum;
        return result;
    }
    result.error = parseDescriptor(descriptor, result.descriptor);
    // parseDescriptor() fills the descriptor as it goes, so a late error would otherwise leave a
    // name and some options behind.
    if (!result.ok()) result.descriptor = {};
    return result;
}

DriverFileResult readDriverFile(const FileSystem& files, const std::string& hostPath) {
    DriverFileResult result;
    // One byte more than a valid file can hold tells "too big" without
    // reading a huge file whole.
    std::string bytes;
    // The limit is 5,023 bytes; reaching it leaves a descriptor of 5,001, which parseDriverFile()
    // reports as TooBig.
    if (files.readFile(hostPath, bytes, DriverHeaderSize + DriverImageCapacity + 1) != DosOk) {
        result.error = DriverFileError::CannotOpen;
        return result;
    }
    return parseDriverFile(bytes);
}

bool isIsdnDriverFile(const FileSystem& files, const std::string& hostPath) {
    std::string head;
    if (files.readFile(hostPath, head, IsdnSignature.size()) != DosOk) return false;
    // A file shorter than five bytes compares unequal and gives false, as does one that cannot be
    // read.
    return head == IsdnSignature;
}

std::string buildDriverFile(std::string_view descriptorText, std::string_view title,
                            std::string_view signature) {
    std::string out;
    out.append(signature.substr(0, 5));
    // Padding keeps the later fields at their fixed offsets when the signature is short.
    out.resize(5, ' ');
    out.push_back(static_cast<char>(DriverFormatVersion));
    appendLe16(out, static_cast<uint16_t>(descriptorText.size()));
    appendLe16(out, byteSum(descriptorText));
    std::string t(title.substr(0, 12));
    t.resize(12, ' ');
    out += t;
    out.append(descriptorText);
    return out;
}

}  // namespace zz
