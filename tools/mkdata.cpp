// Builds the program's data files from their readable sources in data/:
//   country/countries.txt -> ZOZIZOZU.LND  (country profiles)
//   modems/modems.txt     -> ZOZIZOZU.MOD  (106-byte modem records)
//   decoders/decoders.txt -> ZOZIZOZU.DEC  (80-byte access records)
//   drivers/*.drv.txt     -> <NAME>.DRV    (driver files naming built-in drivers)
// Usage: mkdata <data directory> <output directory>
// Sources are UTF-8; stored texts are converted to code page 437. Any fault
// in a source fails the build with a message naming file and line.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "access/driver_file.h"
#include "platform/trim_chars.h"

namespace fs = std::filesystem;

namespace {

// Exiting here skips the rest of the run: files already written stay, and a table still being
// built never reaches writeFile.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    std::cerr << "mkdata: " << where << ": " << what << "\n";
    std::exit(1);
}

// The few non-ASCII characters the data files use.
std::string toCp437(const std::string& utf8, const std::string& where) {
    // The keys are compared with the input byte by byte, so these literals must be stored as UTF-8
    // too.
    static const std::pair<const char*, char> table[] = {
        {"ä", '\x84'}, {"ö", '\x94'}, {"ü", '\x81'}, {"Ä", '\x8E'}, {"Ö", '\x99'},
        {"Ü", '\x9A'}, {"ß", '\xE1'}, {"é", '\x82'}, {"è", '\x8A'}, {"à", '\x85'},
    };
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        // Unsigned, because with a signed char the bytes from 0x80 up would be negative and pass
        // the ASCII test below.
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            // A carriage return also fails here, so callers strip it first: readTable through
            // trim, buildDriver by hand.
            if (c < 0x20 && c != '\t') fail(where, "control character in text");
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        bool found = false;
        for (const auto& [u, b] : table) {
            std::string_view seq(u);
            // A sequence cut short at the end of the text compares unequal instead of reading past
            // it. On a match "ü" takes two input bytes and adds the single byte 0x81, so field
            // widths can be checked on the converted text.
            if (utf8.compare(i, seq.size(), seq) == 0) {
                out.push_back(b);
                i += seq.size();
                found = true;
                break;
            }
        }
        // Nothing has advanced i in this case, so the loop relies on fail not returning.
        if (!found) fail(where, "character without a code page 437 mapping");
    }
    return out;
}

// The carriage return is in the set so that sources with CR LF line ends read like those with LF.
std::string trim(std::string_view s) { return std::string(zz::trimChars(s, " \t\r")); }

// One table row with its "file:line", kept so that a builder can still name the line when a field
// turns out wrong after reading.
struct SourceLine {
    std::string where;
    std::vector<std::string> fields;
};

// Lines of "a | b | c"; "#" starts a comment line; blank lines are skipped.
std::vector<SourceLine> readTable(const fs::path& file, std::size_t fieldCount) {
    std::ifstream in(file);
    if (!in) fail(file.string(), "cannot open");
    std::vector<SourceLine> rows;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        SourceLine row;
        row.where = file.string() + ":" + std::to_string(number);
        std::stringstream ss(t);
        std::string field;
        while (std::getline(ss, field, '|')) row.fields.push_back(trim(field));
        // getline yields no last field when the line ends in the separator: "a|b|" gives only two.
        // The empty third one is added here, so a row may leave its last field blank.
        if (!t.empty() && t.back() == '|') row.fields.push_back({});
        // There is no escape for "|", so a text containing one gives too many fields and stops the
        // build.
        if (row.fields.size() != fieldCount)
            fail(row.where, "expected " + std::to_string(fieldCount) + " fields separated by |");
        rows.push_back(std::move(row));
    }
    return rows;
}

int decimal(const std::string& text, int low, int high, const std::string& where) {
    // Checking every character first rules out signs, blanks and trailing text, which stoi would
    // otherwise accept.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        fail(where, "not a decimal number: '" + text + "'");
    int value = std::stoi(text);
    if (value < low || value > high)
        fail(where, "number " + text + " outside " + std::to_string(low) + "-" + std::to_string(high));
    return value;
}

// Checks and upper-cases but does not pad: "3f8" returns "3F8", and the caller fills the field
// with zeros on the side it needs.
std::string upperHex(const std::string& text, std::size_t maxDigits, const std::string& where) {
    if (text.empty() || text.size() > maxDigits) fail(where, "hexadecimal field too long or empty: '" + text + "'");
    std::string out;
    for (char c : text) {
        char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!std::isxdigit(static_cast<unsigned char>(u))) fail(where, "not hexadecimal: '" + text + "'");
        out.push_back(u);
    }
    return out;
}

// Writes text left-aligned into a blank-filled field of a record.
void put(std::string& record, std::size_t at, std::size_t width, const std::string& text, const std::string& where) {
    // Text that is too long is refused, not cut, since it would run into the next field.
    if (text.size() > width) fail(where, "'" + text + "' is longer than " + std::to_string(width) + " characters");
    // As many bytes are replaced as are written, so the record keeps its length and the later
    // offsets stay right.
    record.replace(at, text.size(), text);
}

// Value 7 at width 2 gives "07". A longer number comes back uncut, for put to reject; the
// comparison keeps the unsigned subtraction from wrapping.
std::string zeroPadded(int value, std::size_t width) {
    std::string s = std::to_string(value);
    return std::string(width > s.size() ? width - s.size() : 0, '0') + s;
}

std::string rightAligned(const std::string& s, std::size_t width, char fill) {
    return std::string(width > s.size() ? width - s.size() : 0, fill) + s;
}

// Writes beside the target and renames at the end, so a failed write leaves the previous file in
// place.
void writeFile(const fs::path& file, const std::string& bytes) {
    fs::path tmp = file;
    tmp += ".tmp";
    {
        // Binary mode keeps the CR LF pairs set by the builders from being translated again.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) fail(file.string(), "cannot write");
    }
    // The block above has closed the stream by now, so the renamed file has all its buffered bytes
    // handed over.
    fs::rename(tmp, file);
}

// ZOZIZOZU.LND: 80 characters and CR LF per country, fields at their
// offsets from the name. Only the first 254 bytes of the file are read, so
// every profile must end inside them.
std::string buildCountryFile(const fs::path& source) {
    std::string out;
    for (const auto& row : readTable(source, 8)) {
        const auto& f = row.fields;
        // Starting from blanks leaves the gaps between the fields, such as columns 27-32 and
        // 44-59, filled with spaces.
        std::string line(80, ' ');
        std::string name = toCp437(f[0], row.where);
        if (name.empty()) fail(row.where, "empty country name");
        put(line, 0, 25, name, row.where);
        put(line, 25, 2, zeroPadded(decimal(f[1], 0, 99, row.where), 2), row.where);
        put(line, 33, 2, zeroPadded(decimal(f[2], 1, 40, row.where), 2), row.where);
        put(line, 35, 2, zeroPadded(decimal(f[3], 1, 24, row.where), 2), row.where);
        put(line, 37, 2, zeroPadded(decimal(f[4], 1, 40, row.where), 2), row.where);
        put(line, 40, 2, zeroPadded(decimal(f[5], 1, 40, row.where), 2), row.where);
        put(line, 42, 2, zeroPadded(decimal(f[6], 1, 24, row.where), 2), row.where);
        std::string mark = upperHex(f[7], 20, row.where);
        // Must come before the resize, which makes the length even whatever was given.
        if (mark.size() % 2 != 0) fail(row.where, "end-of-page mark needs whole byte pairs");
        // Short marks are filled with zeros on the right: "0D0A" becomes "0D0A" and sixteen zeros.
        mark.resize(20, '0');
        put(line, 60, 20, mark, row.where);
        // Each country adds 82 bytes, but its CR LF may lie beyond the limit. The third ends at
        // 164 + 80 = 244; a fourth would end at 326, so three is the most that fit.
        if (out.size() + 80 > 254) fail(row.where, "country line would end beyond the 254 bytes that are read");
        out += line + "\r\n";
    }
    return out;
}

// ZOZIZOZU.MOD: 106-byte records; bytes 103-105 unused, written as blank
// CR LF so the file reads as one line per modem.
std::string buildModemFile(const fs::path& source) {
    std::string out;
    auto rows = readTable(source, 4);
    if (rows.size() > 80) fail(source.string(), "more than 80 modems");
    for (const auto& row : rows) {
        const auto& f = row.fields;
        // 103 bytes here and the three appended below make 106. Columns 32, 37 and 70 lie between
        // fields and stay blank.
        std::string record(103, ' ');
        put(record, 0, 32, toCp437(f[0], row.where), row.where);
        put(record, 33, 4, rightAligned(upperHex(f[1], 4, row.where), 4, '0'), row.where);
        put(record, 38, 32, toCp437(f[2], row.where), row.where);
        put(record, 71, 32, toCp437(f[3], row.where), row.where);
        out += record + " \r\n";
    }
    return out;
}

// ZOZIZOZU.DEC: 80-byte records, CR LF in the unused last two bytes.
std::string buildDecoderFile(const fs::path& source, const fs::path& driverDir) {
    std::string out;
    auto rows = readTable(source, 7);
    if (rows.size() > 20) fail(source.string(), "more than 20 decoder entries");
    for (const auto& row : rows) {
        const auto& f = row.fields;
        // 78 bytes plus CR LF give the 80-byte record.
        std::string record(78, ' ');
        put(record, 0, 32, toCp437(f[0], row.where), row.where);
        std::string driver = f[1];
        std::string lower = driver;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        // Driver sources have lower-case names: an entry "ABC.DRV" needs "abc.drv.txt". The record
        // keeps the spelling of the table.
        if (!fs::exists(driverDir / (lower + ".txt"))) fail(row.where, "no driver source for " + driver);
        put(record, 32, 12, driver, row.where);
        put(record, 45, 2, zeroPadded(decimal(f[2], 0, 99, row.where), 2), row.where);
        put(record, 47, 2, zeroPadded(decimal(f[3], 0, 99, row.where), 2), row.where);
        put(record, 50, 4, rightAligned(upperHex(f[4], 4, row.where), 4, '0'), row.where);
        put(record, 55, 2, rightAligned(upperHex(f[5], 2, row.where), 2, '0'), row.where);
        // Going through the number drops extra leading zeros before padding, so "00150" is stored
        // as "0150".
        put(record, 58, 4, rightAligned(std::to_string(decimal(f[6], 0, 9999, row.where)), 4, '0'), row.where);
        out += record + "\r\n";
    }
    return out;
}

// A driver source is the descriptor text itself. Lines starting with "#" are
// for the source only; "#title <text>" and "#signature <5 bytes>" set the
// header.
void buildDriver(const fs::path& source, const fs::path& outDir) {
    std::ifstream in(source);
    if (!in) fail(source.string(), "cannot open");
    // A source without a "#signature" line keeps this default, and one without "#title" gets an
    // empty title.
    std::string title, signature(zz::DriverSignature), descriptor, line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string where = source.string() + ":" + std::to_string(number);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Both header forms must be tested before the general "#" case, which drops the line. If
        // one is repeated, the last wins.
        if (line.rfind("#title ", 0) == 0) {
            title = toCp437(trim(line.substr(7)), where);
            if (title.size() > 12) fail(where, "title longer than 12 characters");
        } else if (line.rfind("#signature ", 0) == 0) {
            signature = trim(line.substr(11));
            if (signature != zz::DriverSignature && signature != zz::IsdnSignature) fail(where, "unknown signature");
        } else if (line.empty() || line[0] != '#') {
            // Unlike in the tables, blank lines and leading spaces are kept, because they belong
            // to the descriptor.
            descriptor += toCp437(line, where) + "\r\n";
        }
    }
    std::string bytes = zz::buildDriverFile(descriptor, title, signature);
    // The finished bytes are parsed back, so a faulty descriptor stops the build before its file
    // is written. Drivers with the ISDN signature do not go through this parse.
    if (signature == zz::DriverSignature && !zz::parseDriverFile(bytes).ok())
        fail(source.string(), "descriptor is not a valid driver description");
    std::string stem = source.filename().string();
    // Only ".txt" is cut off: "abc.drv.txt" becomes "ABC.DRV". The caller passes only names with
    // that ending.
    stem = stem.substr(0, stem.size() - std::string(".txt").size());
    std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return std::toupper(c); });
    writeFile(outDir / stem, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mkdata <data directory> <output directory>\n";
        return 2;
    }
    fs::path data = argv[1], out = argv[2];
    fs::create_directories(out);
    // The builder runs to its end before writeFile opens anything, so a fault in a table leaves
    // the old data file untouched.
    writeFile(out / "ZOZIZOZU.LND", buildCountryFile(data / "country" / "countries.txt"));
    writeFile(out / "ZOZIZOZU.MOD", buildModemFile(data / "modems" / "modems.txt"));
    writeFile(out / "ZOZIZOZU.DEC", buildDecoderFile(data / "decoders" / "decoders.txt", data / "drivers"));
    for (const auto& entry : fs::directory_iterator(data / "drivers")) {
        std::string name = entry.path().filename().string();
        // The ending alone is 8 characters, so a longer name is required to leave a stem for the
        // driver file.
        if (name.size() > 8 && name.ends_with(".drv.txt")) buildDriver(entry.path(), out);
    }
    return 0;
}
