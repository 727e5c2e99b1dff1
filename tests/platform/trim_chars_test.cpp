#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/trim_chars.h"

namespace zz {
namespace {

TEST(TrimChars, TakesOnlyTheGivenCharactersFromBothEnds) {
    const std::pair<std::string, std::string> cases[] = {
        {" \tname = value\r", "name = value"},
        {"ab\t\r\n", "ab\t\r\n"},  // LF is not among them: nothing at that end goes
        {"\t\r \t", ""},
        {"", ""},
        {"\x84 x \x84", "\x84 x \x84"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(trimChars(in, " \t\r"), out) << in;
    EXPECT_EQ(trimChars("--x--", "-"), "x");
}

}  // namespace
}  // namespace zz
