/*
 * Converts between a page's index line and its DemoPageInfo. A line has six parts split by tabs:
 * id, row count, next page, ten choices, cursor and fields. Formatting and parsing follow the same
 * order, with a dash for an absent page. Parsing checks the parts against their limits, and one
 * bad part rejects the whole line.
 */
#include "demo/demo_index.h"

#include <algorithm>
#include <charconv>

#include "platform/ascii_case.h"
#include "platform/code_page.h"

namespace zz {

bool parseDemoNumber(std::string_view text, int& value) {
    if (text.empty()) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text. "12a" fails, though value is then already 12, so use
    // it only on true.
    return ec == std::errc() && p == text.data() + text.size();
}

bool isDemoPageId(std::string_view id) {
    if (id.size() < 2 || id.size() > 8) return false;
    char last = id.back();
    if (last < 'a' || last > 'z') return false;
    for (size_t i = 0; i + 1 < id.size(); ++i)
        if (id[i] < '0' || id[i] > '9') return false;
    return true;
}

std::string demoPageFileName(std::string_view id) { return asciiUpper(id) + ".CPT"; }

std::string formatDemoIndexLine(const DemoPageInfo& info) {
    std::string s = info.id + '\t' + std::to_string(info.rows) + '\t' + (info.next.empty() ? "-" : info.next) + '\t';
    for (size_t d = 0; d < info.choices.size(); ++d) {
        if (d) s += ',';
        s += info.choices[d].empty() ? "-" : info.choices[d];
    }
    s += '\t' + std::to_string(info.cursorRow) + ',' + std::to_string(info.cursorColumn) + '\t';
    for (size_t k = 0; k < info.fields.size(); ++k) {
        const DemoField& f = info.fields[k];
        if (k) s += ';';
        // The label goes out as it is, so it must not hold a tab, comma or semicolon, which would
        // split the line differently on reading.
        s += std::to_string(f.row) + ',' + std::to_string(f.column) + ',' + std::to_string(f.length) + ',' + f.label;
    }
    return s;
}

namespace {

// An empty text gives one empty part, and "a,,b" gives three. The parts are views into s and last
// only as long as its text.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        size_t end = s.find(sep, start);
        if (end == std::string_view::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
}

bool parseSmall(std::string_view s, int low, int high, int& v) {
    return parseDemoNumber(s, v) && v >= low && v <= high;
}

}  // namespace

std::optional<DemoPageInfo> parseDemoIndexLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> parts = split(line, '\t');
    if (parts.size() != 6) return std::nullopt;
    DemoPageInfo info;
    if (!isDemoPageId(parts[0])) return std::nullopt;
    info.id = std::string(parts[0]);
    // 21 to 23 pass the range, hence the second test. The row count comes early because it limits
    // the cursor and field rows below.
    if (!parseSmall(parts[1], 20, 24, info.rows) || (info.rows != 20 && info.rows != 24)) return std::nullopt;
    if (parts[2] != "-") {
        if (!isDemoPageId(parts[2])) return std::nullopt;
        info.next = std::string(parts[2]);
    }
    std::vector<std::string_view> choices = split(parts[3], ',');
    if (choices.size() != 10) return std::nullopt;
    for (size_t d = 0; d < 10; ++d) {
        if (choices[d] == "-") continue;
        if (!isDemoPageId(choices[d])) return std::nullopt;
        info.choices[d] = std::string(choices[d]);
    }
    std::vector<std::string_view> cursor = split(parts[4], ',');
    if (cursor.size() != 2 || !parseSmall(cursor[0], 0, info.rows, info.cursorRow) ||
        !parseSmall(cursor[1], 1, 40, info.cursorColumn))
        return std::nullopt;
    // Without this test an empty part would split into one empty field and reject the line.
    if (!parts[5].empty()) {
        for (std::string_view f : split(parts[5], ';')) {
            std::vector<std::string_view> v = split(f, ',');
            DemoField field;
            // The column is parsed before the length because it limits it: from column 30 at most
            // 41 - 30 = 11 cells fit, ending at column 40.
            if (v.size() != 4 || !parseSmall(v[0], 2, info.rows, field.row) || !parseSmall(v[1], 1, 40, field.column) ||
                !parseSmall(v[2], 1, std::min(41 - field.column, DemoMaxFieldLength), field.length) ||
                info.fields.size() >= DemoMaxFields)
                return std::nullopt;
            field.label = std::string(v[3]);
            info.fields.push_back(std::move(field));
        }
    }
    return info;
}

}  // namespace zz
