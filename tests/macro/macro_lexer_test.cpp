/*
 * Checks how macro text becomes lines, tokens and keyword codes. A file is cut into lines, a line
 * is normalised into at most 127 bytes of upper case text, and a cursor then hands out its tokens
 * one by one until it stops. Words are looked up by prefix in numbered groups, block words by
 * plain substring search. The last tests load files through DOS names and host paths and compare
 * the error codes. Text with umlauts is given as code page 437 bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macro/macro_errors.h"
#include "macro/macro_file.h"
#include "macro/macro_keywords.h"
#include "macro/macro_line.h"
#include "macro/macro_token.h"
#include "platform/dos_files.h"
#include "platform/host_file_system.h"
#include "platform/memory_file_system.h"
#include "temp_directory.h"

using namespace zz;

namespace {

// The view points into the temporary that normalisedMacroLine returns, so it is copied into a
// string before the full expression ends.
std::string normalised(std::string_view text) { return std::string(normalisedMacroLine(text).view()); }

// Collects tokens until nextMacroToken returns false. That result does not tell a finished line
// from a stop at ";" or at a foreign letter, so the cursor position is tested separately below.
std::vector<std::string> tokensOf(std::string_view line) {
    std::vector<std::string> out;
    MacroCursor cursor(line);
    MacroToken token;
    while (nextMacroToken(cursor, token)) out.emplace_back(token.view());
    return out;
}

// The lines a run looks at, as the interpreter walks them.
std::vector<std::string> linesLookedAt(const std::string& bytes) {
    MacroFile file(bytes);
    std::vector<std::string> out;
    MacroLine line;
    // The walk goes by line.next and not by the length of the used text, so bytes beyond the 127
    // used ones are stepped over as well. Lines that are not looked at still move the offset.
    for (std::size_t at = 0; file.lineAt(at, line); at = line.next)
        if (line.isLookedAt()) out.push_back(normalised(line.used));
    return out;
}

TEST(MacroLine, Normalises) {
    struct Case {
        const char* in;
        const char* out;
    };
    // In the first case 0x94 becomes OE and 0xE1 becomes SS, giving GROESSE, while the same kind
    // of bytes inside quotes keep their value and case. The literals are split after \xE1 because
    // a following "e" would be read as another hex digit. A ";" starts a comment outside quotes
    // only, and an unclosed quote runs to the end of the line.
    const Case cases[] = {
        {"wenn gr\x94\xE1" "e = 5 dann", "WENN GROESSE = 5 DANN"},
        {"senden \"Gr\x81\xE1" "e\"; Kommentar", "SENDEN \"Gr\x81\xE1" "e\""},
        {"SENDEN \"a;b\" ; Rest", "SENDEN \"a;b\""},
        {"x = 'it''s' `b\"c`", "X = 'it''s' `b\"c`"},
        {"s = \"unclosed; still text  ", "S = \"unclosed; still text"},
        {"   \tlead", "\tLEAD"},  // only blanks go at the front
        {"tail \t\r\n", "TAIL"},
        {"\x84\x8E\x94\x99\x81\x9A\xE1", "AEAEOEOEUEUESS"},
        {"caf\x82 \x82", "CAF\x82 \x82"},  // other code page 437 letters stay
        {"; only a comment", ""},
        {"a;", "A"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(normalised(c.in), c.out);
    }
}

TEST(MacroLine, CutsAt127Characters) {
    // 127 umlauts double to 254 letters; the result is cut at 127 again.
    const std::string umlauts(127, '\x81');
    // The size must be limited twice: 127 input bytes pass the first limit, but each \x81 is
    // written as two letters, so the output would otherwise grow to 254.
    const std::string out = normalised(umlauts);
    ASSERT_EQ(out.size(), 127u);
    EXPECT_EQ(out.substr(0, 4), "UEUE");
    // The copy takes only 127 bytes: a quote closed at byte 130 stays open.
    const std::string line = "S = \"" + std::string(124, 'x') + "\" ; c";
    // The opening part takes 5 bytes and 124 letters follow, so the closing quote is byte 130. The
    // first 127 bytes hold 122 of the letters and no closing quote, hence nothing is cut as a
    // comment.
    EXPECT_EQ(normalised(line), line.substr(0, 127));
    // A zero byte ends the line.
    EXPECT_EQ(normalised(std::string("ab\0cd", 5)), "AB");
}

TEST(MacroToken, SplitsLines) {
    struct Case {
        const char* line;
        std::vector<std::string> tokens;
    };
    // Operators are single characters, so ">=" comes out as two tokens, and a sign is split from
    // its number. "$" and "@" stay joined to the digits behind them. Blanks, tabs, commas and
    // parentheses only separate. A quote that is still open at a line feed or at the end gets a
    // closing quote of the same kind added.
    const Case cases[] = {
        {"WENN X>=10 DANN GEHEZU :ENDE", {"WENN", "X", ">", "=", "10", "DANN", "GEHEZU", ":", "ENDE"}},
        {":START", {":", "START"}},
        {"X=-5", {"X", "=", "-", "5"}},
        {"SENDEN $1B41 @65", {"SENDEN", "$1B41", "@65"}},
        {"SENDEN \"*\", 20, \"#\"", {"SENDEN", "\"*\"", "20", "\"#\""}},
        {"SENDEN(\"*\" 20 \"#\")", {"SENDEN", "\"*\"", "20", "\"#\""}},
        {"\"abc", {"\"abc\""}},
        {"'a\"b' `c'd`", {"'a\"b'", "`c'd`"}},
        {"\"line\nFEED", {"\"line\"", "FEED"}},
        {"=+-*.:/%^{[]}<>|~#!_&?\\", {"=", "+", "-", "*", ".", ":", "/", "%", "^", "{", "[", "]", "}",
                                     "<", ">", "|", "~", "#", "!", "_", "&", "?", "\\"}},
        {"A;B", {"A"}},             // ";" ends the walk (the cursor passes it)
        {"A \x82 B", {"A"}},        // a letter outside ASCII stops the line
        {"  \t,() ", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(tokensOf(c.line), c.tokens);
    }
}

// The two kinds of stop differ in where they leave the cursor: in front of a letter outside ASCII,
// but behind a ";". Code that goes on with the same cursor depends on this.
TEST(MacroToken, CursorRulesAtStops) {
    MacroToken token;
    MacroCursor cursor(std::string_view("A \x82"));
    ASSERT_TRUE(nextMacroToken(cursor, token));
    const std::size_t before = cursor.position;
    EXPECT_FALSE(nextMacroToken(cursor, token));
    EXPECT_EQ(cursor.position, before);  // stays before the letter
    EXPECT_TRUE(token.empty());          // no stale token from before

    MacroCursor semicolon(std::string_view(" ;X"));
    EXPECT_FALSE(nextMacroToken(semicolon, token));
    // The blank is at 0 and the semicolon at 1, so 2 means the semicolon was consumed and the
    // cursor now stands on the X.
    EXPECT_EQ(semicolon.position, 2u);

    // A cursor can be copied to read ahead.
    MacroCursor a(std::string_view("ONE TWO"));
    ASSERT_TRUE(nextMacroToken(a, token));
    // The copy has its own position: reading TWO through it leaves the first cursor behind ONE, so
    // that one still delivers TWO afterwards.
    MacroCursor ahead = a;
    ASSERT_TRUE(nextMacroToken(ahead, token));
    EXPECT_EQ(token, "TWO");
    ASSERT_TRUE(nextMacroToken(a, token));
    EXPECT_EQ(token, "TWO");

    // A cursor beyond the text, and a text with a zero byte.
    MacroCursor beyond(std::string_view("AB"), 9);
    EXPECT_FALSE(nextMacroToken(beyond, token));
    MacroCursor zero(std::string_view("AB\0CD", 5));
    ASSERT_TRUE(nextMacroToken(zero, token));
    EXPECT_EQ(token, "AB");
    EXPECT_FALSE(nextMacroToken(zero, token));
}

TEST(MacroToken, LongTokensStayInTheBuffer) {
    MacroToken token;
    // The longest token of a normalised line: 127 bytes with an open quote.
    const std::string open = "\"" + std::string(126, 'q');
    MacroCursor c1(open);
    ASSERT_TRUE(nextMacroToken(c1, token));
    // The 127 bytes hold the opening quote and 126 letters. The added closing quote makes 128, so
    // a token can be one byte longer than the line it came from, and the buffer has to allow for
    // it.
    EXPECT_EQ(token.size(), 128u);
    EXPECT_EQ(token[127], '"');

    // Longer texts (not from a macro line) are cut; the cursor still moves
    // behind the whole word or quote.
    const std::string word = std::string(300, 'W') + " NEXT";
    MacroCursor c2(word);
    ASSERT_TRUE(nextMacroToken(c2, token));
    EXPECT_EQ(token.size(), kMacroTokenLimit);
    ASSERT_TRUE(nextMacroToken(c2, token));
    EXPECT_EQ(token, "NEXT");

    const std::string quote = "'" + std::string(300, 'x') + "' NEXT";
    MacroCursor c3(quote);
    ASSERT_TRUE(nextMacroToken(c3, token));
    EXPECT_EQ(token.size(), kMacroTokenLimit);
    EXPECT_EQ(token[0], '\'');
    // Cutting a quoted token gives up letters from its text, not the closing quote. Code that
    // strips one character from both ends therefore still works on a cut token.
    EXPECT_EQ(token[kMacroTokenLimit - 1], '\'');
    ASSERT_TRUE(nextMacroToken(c3, token));
    EXPECT_EQ(token, "NEXT");
}

TEST(MacroKeywords, PrefixMatchingInListOrder) {
    struct Case {
        const char* word;
        int group;
        uint16_t code;
    };
    // A word matches the first entry that starts with it, so list order decides: S gives 108, and
    // SEI is needed to reach 114. The group changes the meaning: S is 112 in group 2 and 109 in
    // group 4. An empty word fits the first entry. No match gives 99, as for SENDENX, which is
    // longer than the keyword, for lower case, and for group -1.
    const Case cases[] = {
        {"ANW", 0, 102},        {"VERZ", 0, 115},     {"MAK", 0, 117},      {"S", 0, 108},
        {"SE", 0, 108},         {"SEI", 0, 114},      {"SOLANGE", 0, 132},  {"SOLANGEE", 0, 133},
        {"WENN", 0, 124},       {"WENNE", 0, 125},    {"T", 0, 138},        {"E", 0, 113},
        {"A", 0, 120},          {"", 0, 120},         {"AUSF", 0, 163},     {"DO", 0, 163},
        {"SENDENX", 0, 99},     {"HALLO", 0, 99},     {"senden", 0, 99},    {"SCHR", 0, 108},
        {"LES", 1, 110},        {"S", 1, 108},        {"TE", 1, 138},       {"SEITE", 1, 99},
        {"S", 2, 112},          {"SP", 2, 140},       {"L", 2, 139},        {"LO", 2, 142},
        {"D", 3, 148},          {"DR", 3, 141},       {"R", 3, 147},        {"W", 3, 145},
        {"S", 4, 109},          {"N", 4, 149},        {"U", 4, 150},        {"A", 5, 151},
        {"E", 5, 113},          {"ED", 5, 161},       {"T", 6, 152},        {"TI", 6, 107},
        {"D", 6, 153},          {"DR", 6, 119},       {"S", 6, 114},        {"L", 6, 156},
        {"O", 7, 157},          {"S", 7, 158},        {"SE", 7, 108},       {"SC", 7, 158},
        {"F", 8, 159},          {"V", 8, 160},        {"S", 8, 158},        {"SU", 8, 112},
        {"ANWAHL", 9, 99},      {"ANWAHL", -1, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " in group " + std::to_string(c.group));
        EXPECT_EQ(findKeyword(c.word, c.group), c.code);
    }
    EXPECT_EQ(keywordGroup(0).size(), 42u);
}

TEST(MacroKeywords, WordOfACodeIsTheFirstInTheList) {
    EXPECT_EQ(keywordWord(108, 1), "SENDEN");
    EXPECT_EQ(keywordWord(108, 7), "SENDEN");
    EXPECT_EQ(keywordWord(108, 8), "SENDEN");
    EXPECT_EQ(keywordWord(163, 0), "DOS");
    EXPECT_EQ(keywordWord(141, 3), "DRUCKEN");
    EXPECT_EQ(keywordWord(109, 4), "SENDEN");
    // A code that is missing from the group and a group number without a list both give an empty
    // word instead of failing.
    EXPECT_EQ(keywordWord(102, 2), "");
    EXPECT_EQ(keywordWord(102, 12), "");
    // Every word of every list finds its own code (or an earlier equal one).
    for (int g = 0; g < kKeywordGroupCount; ++g)
        for (const KeywordEntry& e : keywordGroup(g)) {
            SCOPED_TRACE(e.word);
            EXPECT_LE(e.word.size(), 12u);
            // Codes are compared and not words, since several words of a group may share a code.
            // Looking up the first word of a code must lead back to that same code.
            EXPECT_EQ(findKeyword(keywordWord(findKeyword(e.word, g), g), g), findKeyword(e.word, g));
        }
    for (uint16_t code : {120, 122, 134, 162}) EXPECT_TRUE(isReservedCommandWord(code));
    EXPECT_FALSE(isReservedCommandWord(KwSenden));
}

TEST(MacroKeywords, BlockWordsAreFoundAsSubstrings) {
    EXPECT_TRUE(containsBlockWord("WENNENDE", BlockWord::WennEnde));
    // WENNENDE also contains WENN, so a hit for the shorter word alone does not tell the start of
    // a block from its end.
    EXPECT_TRUE(containsBlockWord("WENNENDE", BlockWord::Wenn));
    // The search does not skip quoted text: SONSTIGES inside the string counts as SONST.
    EXPECT_TRUE(containsBlockWord("SENDEN \"SONSTIGES\"", BlockWord::Sonst));
    EXPECT_TRUE(containsBlockWord("X = KONSOLE", BlockWord::Sol));  // looks like a SOLANGE
    EXPECT_FALSE(containsBlockWord("SENDEN 1", BlockWord::Sol));
    EXPECT_TRUE(containsBlockWord("ABSOLUT = 1", BlockWord::Sol));
    EXPECT_TRUE(containsBlockWord("VON I = 1 BIS 3 SCHRITT 2", BlockWord::Schr));
    EXPECT_TRUE(containsBlockWord("VONENDE", BlockWord::VonEnde));
    EXPECT_FALSE(containsBlockWord("VON I", BlockWord::VonEnde));
    EXPECT_EQ(BlockWords.size(), 10u);
    EXPECT_EQ(blockWord(BlockWord::SolangeEnde), "SOLANGEE");
}

TEST(MacroFile, LinesLookedAt) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // The length that decides includes the line end and must reach three bytes: X with LF has two
    // and is skipped, Y with CR LF has three. The last line has no such bonus, so AB is too short.
    // Strings with a zero byte or binary data are built with an explicit length; 13 covers the C=3
    // line, which must then not appear.
    const Case cases[] = {
        {"CR LF lines", "senden 1\r\nsenden 2\r\n", {"SENDEN 1", "SENDEN 2"}},
        {"empty lines are skipped", "\r\n\nA=1\r\n\r\n", {"A=1"}},
        {"one character and LF is skipped, with CR LF it is a line", "X\nY\r\n", {"Y"}},
        {"last line without line end", "A=1\nB=22", {"A=1", "B=22"}},
        {"a last line of two bytes is too short", "A=1\nAB", {"A=1"}},
        {"a zero byte ends the text", std::string("A=1\nB=2\0\nC=3\n", 13), {"A=1", "B=2"}},
        {"binary bytes", std::string("\xFF\xFE\x01\n\x7F\x80\x90\n", 8), {"\xFF\xFE", "\x7F\x80\x90"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(linesLookedAt(c.bytes), c.lines);
    }
}

TEST(MacroFile, OverlongLinesUseTheir127FirstBytes) {
    const std::string longLine = "S = \"" + std::string(195, 'x') + "\"";
    MacroFile file(longLine + "\r\nT = 1\r\n");
    MacroLine line;
    ASSERT_TRUE(file.lineAt(0, line));
    // The text has 5 + 195 + 1 = 201 bytes, and length also counts CR and LF, giving 203. The used
    // part is limited to 127 regardless.
    EXPECT_EQ(line.length, longLine.size() + 2);
    EXPECT_EQ(line.used.size(), 127u);
    ASSERT_TRUE(file.lineAt(line.next, line));
    EXPECT_EQ(normalised(line.used), "T = 1");
    EXPECT_FALSE(file.hasLineAt(line.next));

    // A huge file of endless lines is walked without trouble.
    const std::string huge(10u << 20, 'A');
    MacroFile big(huge + "\nB=1");
    ASSERT_TRUE(big.lineAt(0, line));
    EXPECT_EQ(line.used.size(), 127u);
    EXPECT_EQ(line.next, huge.size() + 1);
    // The LF is at huge.size(), so the second line starts one byte later. An offset on its "="
    // must lead back to that start, and an offset inside the first line to 0.
    EXPECT_EQ(big.lineStartOf(huge.size() + 2), huge.size() + 1);
    EXPECT_EQ(big.lineStartOf(5), 0u);
}

TEST(MacroFile, ReadsThroughTheDosNames) {
    zz::testing::TempDirectory temp("zz_macro");
    temp.write("Sub/MeinMakro.bpm", "SENDEN 1\r\n");
    // This makes a directory whose name ends like a macro file, so that the name is found but
    // cannot be read as a file.
    temp.write("Sub/folder.bpm/x", "");
    DosFileSystem dos;
    // The names below are relative, so the DOS side has to know the directory before the first
    // read.
    ASSERT_EQ(dos.adoptHostDirectory(temp.path().string()), 0);
    HostFileSystem files;
    MacroFile file;
    // The host name is in mixed case, and both the upper case and the mixed spelling must find it.
    EXPECT_EQ(readMacroFile(dos, files, "SUB\\MEINMAKRO.BPM", file), 0);
    EXPECT_EQ(file.text(), "SENDEN 1\r\n");
    EXPECT_EQ(readMacroFile(dos, files, "sub\\meinmakro.BPM", file), 0);
    EXPECT_EQ(readMacroFile(dos, files, "SUB\\FEHLT.BPM", file), MacroErrorFileNotOpened);
    EXPECT_EQ(readMacroFile(dos, files, "SUB\\FOLDER.BPM", file), MacroErrorFileNotOpened);

    EXPECT_EQ(macroFileName("ANWAHL"), "ANWAHL.BPM");
    // The extension is added only to a name without one.
    EXPECT_EQ(macroFileName("A.TXT"), "A.TXT");

    MemoryFileSystem memory;
    memory.addFile("/m/a.bpm", "X=1");
    memory.addDevice("/m/dev");
    // This variant takes a host path and needs no DOS names. The same MacroFile is used again, so
    // its earlier text must be replaced and not extended.
    EXPECT_EQ(readMacroFileHost(memory, "/m/a.bpm", file), 0);
    EXPECT_EQ(file.text(), "X=1");
    EXPECT_EQ(readMacroFileHost(memory, "/m/dev", file), MacroErrorFileNotOpened);
    // One byte above the limit is refused with a code of its own, so an oversized file can be told
    // from one that cannot be opened.
    memory.addFile("/m/big.bpm", std::string(kMaxMacroFileBytes + 1, 'x'));
    EXPECT_EQ(readMacroFileHost(memory, "/m/big.bpm", file), MacroErrorNoMemoryForFile);
}

}  // namespace
