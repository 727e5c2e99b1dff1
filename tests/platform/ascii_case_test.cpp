#include "platform/ascii_case.h"

#include <gtest/gtest.h>

#include "platform/code_page.h"

namespace zz {
namespace {

// ASCII case leaves every other byte alone, where the DOS name rules also
// change the umlauts.
TEST(AsciiCase, OnlyAsciiLettersChange) {
    struct Case {
        char in, upper, lower, dosUpperOf;
    };
    const Case cases[] = {
        {'a', 'A', 'a', 'A'},        {'Z', 'Z', 'z', 'Z'},           {'5', '5', '5', '5'},
        {'@', '@', '@', '@'},        {'[', '[', '[', '['},           {'`', '`', '`', '`'},
        {'{', '{', '{', '{'},        {'\x84', '\x84', '\x84', '\x8E'},  // a-umlaut
        {'\x99', '\x99', '\x99', '\x99'},  // capital o-umlaut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.in)));
        EXPECT_EQ(asciiUpper(c.in), c.upper);
        EXPECT_EQ(asciiLower(c.in), c.lower);
        EXPECT_EQ(dosUpper(c.in), c.dosUpperOf);
    }
    EXPECT_EQ(asciiUpper("M\x81ller-1"), "M\x81LLER-1");
    EXPECT_EQ(asciiLower("SCREEN_\x9A"), "screen_\x9A");
}

}  // namespace
}  // namespace zz
