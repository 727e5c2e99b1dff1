#include "common/text_helpers.h"

#include <algorithm>

#include "platform/code_page.h"
#include "platform/hex_digit.h"
#include "platform/host_input.h"
#include "platform/tick_clock.h"

namespace zz {

std::string& trimRight(std::string& text) {
    size_t n = text.size();
    while (n > 0 && static_cast<uint8_t>(text[n - 1]) < 33) --n;
    text.resize(n);
    return text;
}

std::string& trimLeft(std::string& text) {
    size_t n = 0;
    while (n < text.size() && text[n] == ' ') ++n;
    text.erase(0, n);
    return text;
}

std::string& trimBoth(std::string& text) { return trimRight(trimLeft(text)); }

std::string_view trimmedView(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<uint8_t>(text.back()) < 33) text.remove_suffix(1);
    return text;
}

std::string& padRight(std::string& text, int width) {
    text.resize(static_cast<size_t>(std::max(width, 0)), ' ');
    return text;
}

std::string& padLeft(std::string& text, int width, char fill) {
    auto w = static_cast<size_t>(std::max(width, 0));
    if (text.size() >= w) text.resize(w);
    else text.insert(0, w - text.size(), fill);
    return text;
}

int findChar(std::string_view text, char c) {
    size_t p = text.find(c);
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

std::string& replaceChar(std::string& text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

void replaceChar(char* data, size_t length, char from, char to) {
    if (!data) return;
    std::replace(data, data + length, from, to);
}

std::string& removeChar(std::string& text, char c) {
    text.erase(std::remove(text.begin(), text.end(), c), text.end());
    return text;
}

std::string& deleteRange(std::string& text, int position, int count) {
    if (position < 1) position = 1;
    auto start = static_cast<size_t>(position - 1);
    if (count <= 0 || start >= text.size()) return text;
    text.erase(start, std::min(static_cast<size_t>(count), text.size() - start));
    return text;
}

std::string& insertText(std::string_view text, std::string& into, int position) {
    if (position < 1) position = 1;
    size_t at = std::min(static_cast<size_t>(position - 1), into.size());
    into.insert(at, text);
    return into;
}

std::string repeatChar(char c, int n) { return std::string(static_cast<size_t>(std::max(n, 0)), c); }

namespace {
char isoToPcChar(char c) {
    switch (static_cast<uint8_t>(c)) {
    case 228: return static_cast<char>(132);  // ä
    case 246: return static_cast<char>(148);  // ö
    case 252: return static_cast<char>(129);  // ü
    case 196: return static_cast<char>(142);  // Ä
    case 214: return static_cast<char>(153);  // Ö
    case 220: return static_cast<char>(154);  // Ü
    case 223: return static_cast<char>(225);  // ß
    default: return c;
    }
}

}  // namespace

std::string& isoToPc(std::string& text) {
    for (char& c : text) c = isoToPcChar(c);
    return text;
}

void isoToPc(char* data, size_t length) {
    if (!data) return;
    for (size_t i = 0; i < length; ++i) data[i] = isoToPcChar(data[i]);
}

uint16_t parseHex(std::string& text) {
    for (char& c : text) c = dosUpper(c);
    uint16_t value = 0;
    for (char c : text) {
        int d = hexDigitValue(c);
        if (d < 0) break;
        value = static_cast<uint16_t>((value << 4) | d);
    }
    return value;
}

std::string dateText(int day, int month, int year) {
    auto two = [](int v) {
        v = ((v % 100) + 100) % 100;
        return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
    };
    return two(day) + "." + two(month) + "." + two(year);
}

std::string dateText(const CalendarTime& date) { return dateText(date.day, date.month, date.year); }

void flushKeyboard(HostInput& input) {
    input.pump();
    while (input.keyWaiting()) input.takeKey();
}

// ---------------------------------------------------------------- file names

namespace {
bool isPathSeparator(char c) { return c == '\\' || c == '/'; }

// Index where the file-name part begins.
size_t fileNameStart(std::string_view path) {
    for (size_t i = path.size(); i > 0; --i)
        if (isPathSeparator(path[i - 1])) return i;
    size_t colon = path.rfind(':');
    return colon == std::string_view::npos ? 0 : colon + 1;
}

// Index of the extension's point inside the file-name part, or npos.
size_t extensionDot(std::string_view path) {
    size_t start = fileNameStart(path);
    size_t dot = path.rfind('.');
    return dot == std::string_view::npos || dot < start ? std::string_view::npos : dot;
}
}  // namespace

std::string extensionOf(std::string_view name) {
    size_t dot = extensionDot(name);
    if (dot == std::string_view::npos) return {};
    return std::string(name.substr(dot + 1, 3));
}

bool hasExtension(std::string_view name, std::string_view ext) {
    if (!ext.empty() && ext[0] == '.') ext.remove_prefix(1);
    return dosEqualNoCase(extensionOf(name), ext);
}

std::string& stripExtension(std::string& name) {
    size_t dot = extensionDot(name);
    if (dot != std::string::npos && name.size() - fileNameStart(name) > 2) name.resize(dot);
    return name;
}

std::string& replaceExtension(std::string& name, std::string_view ext) {
    stripExtension(name);
    if (ext.empty() || ext[0] != '.') name += '.';
    name += ext;
    return name;
}

std::string fileNamePart(std::string_view path) { return std::string(path.substr(fileNameStart(path), 12)); }

bool sameFileName(std::string_view path, std::string_view name) {
    return dosEqualNoCase(fileNamePart(path), name);
}

std::string directoryPart(std::string_view path) {
    for (size_t i = path.size(); i > 0; --i)
        if (isPathSeparator(path[i - 1])) return std::string(path.substr(0, i - 1));
    size_t colon = path.rfind(':');
    return colon == std::string_view::npos ? std::string() : std::string(path.substr(0, colon + 1));
}

}  // namespace zz
