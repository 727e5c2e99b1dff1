#pragma once
// The index of the demo service's pages: what the service knows of each page
// by its number (format, next page, menu choices, form fields, cursor), one
// tab-separated line per page in the index file beside the page files.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zz {

constexpr std::string_view DemoIndexFileName = "DEMO.IDX";
constexpr std::string_view DemoStartPage = "0a";
// Fields of one form page, and the cells of one field.
constexpr size_t DemoMaxFields = 6;
constexpr int DemoMaxFieldLength = 38;

struct DemoField {
    int row = 0;     // 1-based
    int column = 0;  // 1-based
    int length = 0;  // cells
    std::string label;  // code page 437
};

struct DemoPageInfo {
    std::string id;    // "10a"
    int rows = 24;
    std::string next;  // empty: the next letter, if that page exists
    std::array<std::string, 10> choices;
    std::vector<DemoField> fields;
    int cursorRow = 0;  // 0: the last row
    int cursorColumn = 1;
};

// A page number: 1-7 digits and one small letter.
bool isDemoPageId(std::string_view id);
// "10a" -> "10A.CPT".
std::string demoPageFileName(std::string_view id);

// One line of the index file per page (tab-separated, code page 437).
std::string formatDemoIndexLine(const DemoPageInfo& info);
std::optional<DemoPageInfo> parseDemoIndexLine(std::string_view line);

// A whole decimal number, as index lines and page sources write them.
bool parseDemoNumber(std::string_view text, int& value);

}  // namespace zz
