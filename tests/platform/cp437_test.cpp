/*
 * Pins the conversions between code page 437 bytes, Unicode code points and UTF-8 text. Single
 * characters are checked by table in both directions, whole strings by sending all 256 byte values
 * through UTF-8 and back. Malformed or unmappable text turns into question marks, and the Exact
 * variant also reports it by returning false.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zz {
namespace {

TEST(Cp437, KnownCharacters) {
    struct Case {
        uint8_t byte;
        uint16_t unicode;
    };
    const Case cases[] = {
        {0x41, 'A'},     {0x0D, 0x0D},    {0x81, 0x00FC},  {0x84, 0x00E4}, {0x8E, 0x00C4},
        {0x94, 0x00F6},  {0x99, 0x00D6},  {0x9A, 0x00DC},  {0xE1, 0x00DF}, {0x9E, 0x20A7},
        {0xB0, 0x2591},  {0xC9, 0x2554},  {0xDB, 0x2588},  {0xE6, 0x00B5}, {0xF8, 0x00B0},
        {0xFE, 0x25A0},  {0xFF, 0x00A0},  {0x7F, 0x7F},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp437ToUnicode(c.byte), c.unicode) << int(c.byte);
        EXPECT_EQ(unicodeToCp437(c.unicode), c.byte) << int(c.byte);
    }
    EXPECT_EQ(unicodeToCp437(0x20AC), -1);  // euro sign
    // Greek beta is accepted as a second source for byte 0xE1, which itself decodes to sharp s
    // (0x00DF), so Unicode to byte is not one-to-one.
    EXPECT_EQ(unicodeToCp437(0x03B2), 0xE1);
    EXPECT_EQ(unicodeToCp437(0x03BC), 0xE6);
}

TEST(Cp437, GlyphsOfControlBytes) {
    EXPECT_EQ(cp437GlyphToUnicode(0x00), 0);
    EXPECT_EQ(cp437GlyphToUnicode(0x01), 0x263A);
    EXPECT_EQ(cp437GlyphToUnicode(0x1F), 0x25BC);
    // 0x7F has a picture here, while cp437ToUnicode leaves it as the control code 0x7F.
    EXPECT_EQ(cp437GlyphToUnicode(0x7F), 0x2302);
    EXPECT_EQ(cp437GlyphToUnicode(0x84), 0x00E4);
}

TEST(Cp437, RoundTripOfEveryByte) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = cp437ToUtf8(all);
    EXPECT_EQ(utf8ToCp437(utf8), all);
    std::string exact;
    EXPECT_TRUE(utf8ToCp437Exact(utf8, exact));
    EXPECT_EQ(exact, all);
    // No two bytes share a character.
    for (int a = 0x80; a < 256; ++a)
        for (int b = a + 1; b < 256; ++b)
            EXPECT_NE(cp437ToUnicode(static_cast<uint8_t>(a)), cp437ToUnicode(static_cast<uint8_t>(b)));
}

TEST(Cp437, GermanText) {
    // The literal is split because a hex escape takes in following hex digits: "\xE1e" would
    // swallow the letter e.
    EXPECT_EQ(cp437ToUtf8("Gr\x81\xE1" "e"), "Grüße");
    EXPECT_EQ(utf8ToCp437("Grüße ÄÖÜ"), "Gr\x81\xE1" "e \x8E\x99\x9A");
}

TEST(Cp437, UnmappableAndInvalidInput) {
    struct Case {
        const char* what;
        std::string utf8;
        std::string cp437;
    };
    const Case cases[] = {
        {"euro sign", "1€x", "1?x"},
        {"four-byte character", "a\xF0\x9F\x98\x80" "b", "a?b"},
        {"truncated at the end", "A\xC3", "A?"},
        {"lead byte before ASCII", "A\xC3" "B", "A?B"},
        {"lone continuation byte", "\x80" "A", "?A"},
        {"overlong NUL", "\xC0\x80", "??"},
        {"surrogate", "\xED\xA0\x80" "A", "???A"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"invalid lead byte", "\xFF", "?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToCp437(c.utf8), c.cp437) << c.what;
        std::string out;
        EXPECT_FALSE(utf8ToCp437Exact(c.utf8, out)) << c.what;
        EXPECT_EQ(out, c.cp437) << c.what;
    }
    // Starts non-empty to show that the output is replaced, not appended to.
    std::string out = "old";
    EXPECT_TRUE(utf8ToCp437Exact("", out));
    EXPECT_EQ(out, "");
}

TEST(Cp437, CodePointsOneByOne) {
    struct Case {
        const char* what;
        std::string utf8;
        std::vector<long> codePoints;  // -1 for each invalid step
    };
    const Case cases[] = {
        {"ASCII and controls", "A\t~", {'A', '\t', '~'}},
        {"two, three and four bytes", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", {0xE4, 0x20AC, 0x1F600}},
        {"invalid steps one byte on", "\xC3" "A\x80", {-1, 'A', -1}},
        {"overlong form", "\xC1\x81", {-1, -1}},
    };
    for (const auto& c : cases) {
        std::vector<long> got;
        for (size_t pos = 0; pos < c.utf8.size();) {
            const size_t before = pos;
            got.push_back(nextUtf8CodePoint(c.utf8, pos));
            // The loop ends only if each step moves pos, so a stuck decoder must stop the test
            // here.
            ASSERT_GT(pos, before) << c.what;
        }
        EXPECT_EQ(got, c.codePoints) << c.what;
    }
}

}  // namespace
}  // namespace zz
