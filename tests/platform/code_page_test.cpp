/*
 * Checks the conversion between code page 437, Unicode code points and UTF-8, and the letter case
 * rules for code page text. The single-character tables are tested first, then whole strings,
 * malformed input and the decoder that the caller moves along a string by position. Strict
 * conversion gives no value when a character cannot be converted, while the lossy one puts a
 * replacement in its place. Bytes below 0x20 and 0x7F have two readings, as control characters and
 * as symbols, and both convert back to the same byte.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zz {
namespace {

TEST(CodePage, KnownCharacters) {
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
    // Characters without a counterpart give -1. The next two go one way only: Greek beta shares
    // 0xE1 with sharp s and Greek mu shares 0xE6 with the micro sign, yet those bytes convert back
    // to U+00DF and U+00B5.
    EXPECT_EQ(unicodeToCp437(0x20AC), -1);  // euro sign
    EXPECT_EQ(unicodeToCp437(0x03B2), 0xE1);
    EXPECT_EQ(unicodeToCp437(0x03BC), 0xE6);
}

TEST(CodePage, GlyphsOfControlBytes) {
    // Byte 0 has no symbol and gives 0. Byte 0x7F gives U+2302 here, but stays 0x7F in
    // `cp437ToUnicode`.
    EXPECT_EQ(cp437GlyphToUnicode(0x00), 0);
    EXPECT_EQ(cp437GlyphToUnicode(0x01), 0x263A);
    EXPECT_EQ(cp437GlyphToUnicode(0x1F), 0x25BC);
    EXPECT_EQ(cp437GlyphToUnicode(0x7F), 0x2302);
    EXPECT_EQ(cp437GlyphToUnicode(0x84), 0x00E4);
}

TEST(CodePage, RoundTripOfEveryByte) {
    std::string all;
    // The string includes the zero byte, so the conversions have to go by length and not stop at a
    // terminator.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = cp437ToUtf8(all);
    EXPECT_EQ(utf8ToCp437Lossy(utf8), all);
    EXPECT_EQ(utf8ToCp437(utf8), all);
    // No two bytes share a character.
    for (int a = 0x80; a < 256; ++a)
        for (int b = a + 1; b < 256; ++b)
            EXPECT_NE(cp437ToUnicode(static_cast<uint8_t>(a)), cp437ToUnicode(static_cast<uint8_t>(b)));
}

TEST(CodePage, GermanText) {
    EXPECT_EQ(cp437ToUtf8("Gr\x81\xE1" "e"), "Grüße");
    EXPECT_EQ(utf8ToCp437("Grüße ÄÖÜ"), "Gr\x81\xE1" "e \x8E\x99\x9A");
    EXPECT_EQ(cp437ToUtf8("\x84\x94\x81\x8E\x99\x9A\xE1"), "äöüÄÖÜß");
    EXPECT_EQ(utf8ToCp437("plain"), "plain");
}

TEST(CodePage, SymbolsOfControlBytesConvertBack) {
    EXPECT_EQ(unicodeToCp437(0x00A7), 0x15);  // section sign
    EXPECT_EQ(unicodeToCp437(0x263A), 0x01);
    EXPECT_EQ(unicodeToCp437(0x2302), 0x7F);
    EXPECT_EQ(utf8ToCp437("äöüÄÖÜß§"), "\x84\x94\x81\x8E\x99\x9A\xE1\x15");
    // Starts at 1 because byte 0 has no symbol to convert back.
    for (int b = 1; b < 0x100; ++b) {
        if (b == 0x20) continue;  // the blank has no symbol of its own
        std::string glyph;
        appendUtf8(glyph, cp437GlyphToUnicode(static_cast<uint8_t>(b)));
        EXPECT_EQ(utf8ToCp437(glyph), std::string(1, static_cast<char>(b))) << b;
    }
}

TEST(CodePage, UnmappableAndInvalidInput) {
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
        EXPECT_EQ(utf8ToCp437Lossy(c.utf8), c.cp437) << c.what;
        EXPECT_FALSE(utf8ToCp437(c.utf8).has_value()) << c.what;
    }
    // An empty result is a value and not a failure, so callers must test the optional and not the
    // length.
    EXPECT_EQ(utf8ToCp437(""), "");
    EXPECT_EQ(utf8ToCp437Lossy("a€b\xFF"), "a?b?");
    EXPECT_EQ(utf8ToCp437Lossy("a€b\xFF", '_'), "a_b_");
    // Cut sequences and a lone Latin-1 byte.
    EXPECT_FALSE(utf8ToCp437("\xE4").has_value());
    EXPECT_FALSE(utf8ToCp437("\xE2\x82").has_value());
}

TEST(CodePage, DecodesOneCharacterAtATime) {
    struct Case {
        const char* what;
        std::string utf8;
        std::vector<long> codePoints;  // -1 for each rejected byte
    };
    const Case cases[] = {
        {"ASCII", "Az", {'A', 'z'}},
        {"two, three and four bytes", "\xC3\xA4\xE2\x94\x80\xF0\x9F\x98\x80", {0xE4, 0x2500, 0x1F600}},
        {"cut sequence", "\xE2\x82", {-1, -1}},
        {"overlong", "\xC0\x80", {-1, -1}},
        {"controls", "A\t~", {'A', '\t', '~'}},
        {"invalid steps one byte on", "\xC3" "A\x80", {-1, 'A', -1}},
        {"overlong letter", "\xC1\x81", {-1, -1}},
    };
    for (const auto& c : cases) {
        std::vector<long> got;
        // `decodeUtf8` moves `pos` itself, by the whole character or by one byte after a
        // rejection. For C3 41 80 that gives -1, 'A', -1: the letter behind the broken lead byte
        // is not swallowed.
        size_t pos = 0;
        while (pos < c.utf8.size()) {
            const size_t before = pos;
            got.push_back(decodeUtf8(c.utf8, pos));
            // Without progress the loop would never end, so the test stops at once.
            ASSERT_GT(pos, before) << c.what;
        }
        EXPECT_EQ(got, c.codePoints) << c.what;
    }
}

// Encoding covers every width, the fourth for the block mosaics of text output.
TEST(CodePage, EncodesEveryWidthAndDecodesBack) {
    // The widths run from one to four bytes, up to U+10FFFF, the highest code point there is.
    const std::pair<uint32_t, const char*> cases[] = {
        {'A', "A"}, {0xE9, "\xC3\xA9"}, {0x2502, "\xE2\x94\x82"}, {0xFFFD, "\xEF\xBF\xBD"},
        {0x1FB00, "\xF0\x9F\xAC\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& [codePoint, utf8] : cases) {
        std::string out;
        appendUtf8(out, codePoint);
        EXPECT_EQ(out, utf8) << std::hex << codePoint;
        size_t pos = 0;
        EXPECT_EQ(decodeUtf8(out, pos), static_cast<long>(codePoint)) << std::hex << codePoint;
    }
}

TEST(CodePage, DosLetterCase) {
    // Umlauts change case with the letters, but sharp s (0xE1) has no capital here and stays as it
    // is.
    EXPECT_EQ(dosUpper("gr\x81\x84\x94\xE1" "e"), "GR\x9A\x8E\x99\xE1" "E");
    EXPECT_EQ(dosLower('\x8E'), '\x84');
    EXPECT_EQ(dosLower('\x99'), '\x94');
    EXPECT_EQ(dosLower('\x9A'), '\x81');
    EXPECT_EQ(dosLower('Q'), 'q');
    EXPECT_EQ(dosUpper('1'), '1');
    EXPECT_TRUE(dosEqualNoCase("gr\x81\xE1" "e", "GR\x9A\xE1" "E"));
    EXPECT_FALSE(dosEqualNoCase("abc", "abcd"));
    EXPECT_FALSE(dosEqualNoCase("\x81", "\x9B"));
}

TEST(CodePage, SmallLetterOfEveryCapital) {
    // Goes beyond the German letters, for example 128 to 135. Small letters, digits and sharp s
    // (225) come back unchanged.
    const std::pair<uint8_t, uint8_t> cases[] = {
        {'N', 'n'}, {'n', 'n'}, {142, 132}, {153, 148}, {154, 129}, {128, 135},
        {144, 130}, {143, 134}, {146, 145}, {165, 164}, {'1', '1'}, {225, 225},
    };
    for (const auto& [capital, small] : cases) EXPECT_EQ(lowerCp437(capital), small) << int(capital);
}

}  // namespace
}  // namespace zz
