// Builds ZOZIZOZU.STR, the message file, from its readable UTF-8 source.
//
//   mkstr <source> <target>
//
// Source lines: empty lines and lines starting with '#' (comments) are kept
// as lines without a number; every other line starts with a message number
// in the first six columns (digits, then blanks), its text from column 7 on.
// The target is code page 437 with CR LF line ends. The build fails on
// numbers out of order or given twice, characters the code page lacks,
// control characters and lines longer than 150 bytes.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/code_page.h"

namespace {

constexpr size_t kTextColumn = 6;
constexpr size_t kMaxLineBytes = 150;  // CR LF included

struct Fail {
    std::string message;
};

std::string toTarget(const std::string& utf8, long lineNo) {
    const auto converted = zz::utf8ToCp437(utf8);
    if (!converted) {
        throw Fail{"line " + std::to_string(lineNo) +
                   ": invalid UTF-8 or a character code page 437 lacks: " + utf8};
    }
    const std::string& out = *converted;
    for (char c : out) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F)
            throw Fail{"line " + std::to_string(lineNo) + ": control character in text"};
    }
    return out;
}

std::string build(std::istream& in) {
    std::string result;
    std::string line;
    long lineNo = 0;
    long previous = 0;
    long previousLine = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) {
            result += "\r\n";  // keeps the groups apart for a reader of the file
            continue;
        }

        std::string out;
        if (line[0] == '#') {
            out = toTarget(line, lineNo);
        } else {
            size_t digits = 0;
            while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
            if (digits == 0 || digits > 5)
                throw Fail{"line " + std::to_string(lineNo) +
                           ": neither a comment nor a message number in columns 1-6"};
            const long number = std::stol(line.substr(0, digits));
            for (size_t i = digits; i < kTextColumn && i < line.size(); ++i) {
                if (line[i] != ' ')
                    throw Fail{"line " + std::to_string(lineNo) + ": text of message " +
                               std::to_string(number) + " must start in column 7"};
            }
            if (number < 1 || number > 65535)
                throw Fail{"line " + std::to_string(lineNo) + ": message number " +
                           std::to_string(number) + " outside 1-65535"};
            if (number == previous)
                throw Fail{"line " + std::to_string(lineNo) + ": message " + std::to_string(number) +
                           " given twice (first in line " + std::to_string(previousLine) + ")"};
            if (number < previous)
                throw Fail{"line " + std::to_string(lineNo) + ": message " + std::to_string(number) +
                           " out of order (after " + std::to_string(previous) +
                           "); numbers must ascend so that runs can be read forward"};
            previous = number;
            previousLine = lineNo;

            out = line.substr(0, digits);
            if (line.size() > kTextColumn) {
                const std::string text = toTarget(line.substr(kTextColumn), lineNo);
                out.append(kTextColumn - digits, ' ');
                out += text;
            }
        }
        if (out.size() + 2 > kMaxLineBytes)
            throw Fail{"line " + std::to_string(lineNo) + ": longer than " +
                       std::to_string(kMaxLineBytes - 2) + " bytes"};
        result += out;
        result += "\r\n";
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mkstr <messages.txt> <ZOZIZOZU.STR>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "mkstr: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::string data;
    try {
        data = build(in);
    } catch (const Fail& f) {
        std::cerr << argv[1] << ": error: " << f.message << "\n";
        return 1;
    }
    // Written beside the target and renamed, so a failed run leaves no half file.
    const std::string temporary = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        out.close();
        if (!out) {
            std::cerr << "mkstr: cannot write " << temporary << "\n";
            std::remove(temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[2]) != 0) {
        std::cerr << "mkstr: cannot replace " << argv[2] << "\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
