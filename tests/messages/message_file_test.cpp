/*
 * Checks how numbered messages are looked up in a text file, how the tool that generates such a
 * file treats its source, and what the build's own file contains. A lookup returns 1 with the text
 * or 0 with a not-found text, and built-in texts take precedence over an open file. MessageFile
 * keeps a search position and a rewind flag between calls, so the order of lookups matters once
 * the flag is cleared. Small files written to a temporary directory drive the lookup tests, while
 * the last tests read the generated file under ZZ_RUN_DIR.
 */
#include "messages/message_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "messages/stderr_messages.h"
#include "platform/host_file_system.h"
#include "platform/memory_file_system.h"
#include "temp_directory.h"

namespace zz {
namespace {

namespace fs = std::filesystem;

class MessageFileTest : public ::testing::Test {
protected:
    // Returns the path as a string, ready for the MessageFile constructor. Writing the same name
    // again replaces the content, which the case table relies on.
    std::string write(const std::string& content, const std::string& name = "ZOZIZOZU.STR") {
        return temp_.write(name, content).string();
    }

    // Must stay declared before `dir_`, which is bound to its path: members are initialised in the
    // order of declaration.
    testing::TempDirectory temp_{"zz_msg"};
    const fs::path& dir_ = temp_.path();
    HostFileSystem files_;
};

// One lookup in a file of its own. `capacity` counts one place more than the text may fill, so 70
// allows 69 characters; `result` is 1 for found and 0 for not found.
struct LookupCase {
    const char* what;
    std::string file;
    uint16_t number;
    size_t capacity;
    int result;
    std::string text;
};

TEST_F(MessageFileTest, LookupCases) {
    const std::string longText(80, 'L');
    // The number takes six columns, so a cut at 150 characters leaves 150 - 6 = 144 of the 150 x.
    // The 2 further on stands inside the same line and must not count as a message.
    const std::string longLine = "1     " + std::string(150, 'x') + "2     rest\r\n";
    // Text starts at offset 6 whatever the number's width, so in "123 Text" the first two letters
    // fall into the number columns and "xt" remains. The number 70000 would become 70000 - 65536 =
    // 4464 in 16 bits, hence the lookup of 4464 that must fail. The row with the zero byte gives
    // its length of 13, as the string would otherwise end at that byte.
    const std::vector<LookupCase> cases = {
        {"number only gives an empty text", "  123\r\n", 123, 70, 1, ""},
        {"text from the seventh character", "123   Text\r\n", 123, 70, 1, "Text"},
        {"one blank only: the text starts late", "123 Text\r\n", 123, 70, 1, "xt"},
        {"text cut to capacity - 1", "5     " + longText + "\r\n", 5, 70, 1, std::string(69, 'L')},
        {"capacity 1 leaves room for nothing", "5     abc\r\n", 5, 1, 1, ""},
        {"capacity 0 gives nothing", "5     abc\r\n", 5, 0, 1, ""},
        {"not found", "5     abc\r\n", 77, 70, 0, "Meldung nicht gefunden: (77)"},
        {"not-found text cut as well", "", 77, 10, 0, "Meldung n"},
        {"first line with the number wins", "5     erste\r\n5     zweite\r\n", 5, 70, 1, "erste"},
        {"leading tab and plus sign", "\t+42  Wert\r\n", 42, 70, 1, "Wert"},
        {"negative number is no message", "-42   Wert\r\n", 42, 70, 0,
         "Meldung nicht gefunden: (42)"},
        {"zero is never a target", "0     Null\r\n# Kommentar\r\n", 0, 70, 0,
         "Meldung nicht gefunden: (0)"},
        {"numbers past 16 bits do not wrap", "70000 Falsch\r\n", 4464, 70, 0,
         "Meldung nicht gefunden: (4464)"},
        {"line cut to 150 characters", longLine, 1, 200, 1, std::string(144, 'x')},
        {"rest of a long line is no message", longLine, 2, 70, 0, "Meldung nicht gefunden: (2)"},
        {"text ends at a CR", "5     abc\rdef\r\n", 5, 70, 1, "abc"},
        {"text ends at a zero byte", std::string("5     ab\0cd\r\n", 13), 5, 70, 1, "ab"},
        {"lines ending in LF alone", "5     a\n6     b\n", 6, 70, 1, "b"},
        {"last line without line end", "5     a\r\n6     b", 6, 70, 1, "b"},
        {"built-in text wins over the file", "4490  Anders\r\n", 4490, 70, 1, "SOLANGEE"},
        {"built-in empty text", "4482  voll\r\n", 4482, 70, 1, ""},
        {"built-in 9 wins over the file", "9     Anders\r\n", 9, 70, 1,
         "Stringdatei .STR nicht gefunden"},
        {"built-in text cut to capacity", "", 4402, 6, 1, "Einze"},
    };
    for (const auto& c : cases) {
        MessageFile messages(files_, write(c.file));
        // Starts with old content, so the rows that expect an empty text prove that the lookup
        // clears the string.
        std::string text = "old";
        EXPECT_EQ(messages.lookupMessage(c.number, text, c.capacity), c.result) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
    }
}

TEST_F(MessageFileTest, BuiltInWordLists) {
    // An empty file that can be opened: the texts below can come only from the built-in table, and
    // the missing-file answer does not get in the way.
    MessageFile messages(files_, write(""));
    const char* blockWords[] = {"SONST", "", "WENN", "WENNE", "DANN", "SOL",
                                "SOLANGEE", "VON", "VONE", "BIS", "SCHR"};
    // Covers 4484 to 4494. Index 6 is 4490, the same SOLANGEE that wins over the file in the
    // lookup cases.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(messages.text(4484 + i, 255), blockWords[i]);
    EXPECT_EQ(messages.text(4483, 255), "");
    const std::string two = messages.text(4480, 255);
    const std::string three = messages.text(4481, 255);
    // The lists are entries of fixed width with the blank counted in: 32 entries of 3 characters
    // make 96, and 42 entries of 4 make 168. A capacity of 255 holds both uncut.
    EXPECT_EQ(two.size(), 32u * 3);
    EXPECT_EQ(three.size(), 42u * 4);
    EXPECT_EQ(two.substr(0, 6), "TN MS ");
    EXPECT_NE(two.find("OZ "), std::string::npos);
    EXPECT_EQ(three.substr(0, 8), "INI TER ");
    EXPECT_NE(three.find("DT9 "), std::string::npos);
}

TEST_F(MessageFileTest, MissingFileAnswersMessageNine) {
    const std::string path = (dir_ / "FEHLT.STR").string();
    MessageFile messages(files_, path);
    EXPECT_FALSE(messages.open());
    // Without a file even the built-in 4490 and the number 0 give the text of message 9, and the
    // result is 1, so callers cannot tell this case from a hit by the result.
    for (uint16_t number : {uint16_t{9}, uint16_t{12}, uint16_t{4490}, uint16_t{0}}) {
        std::string text;
        EXPECT_EQ(messages.lookupMessage(number, text, 99), 1) << number;
        EXPECT_EQ(text, "Stringdatei .STR nicht gefunden") << number;
    }
    // Opened on demand: a file that appears later is used.
    write("12    Da\r\n", "FEHLT.STR");
    EXPECT_EQ(messages.text(12), "Da");
    EXPECT_TRUE(messages.isOpen());
}

TEST_F(MessageFileTest, DirectoryIsNoMessageFile) {
    // The path exists, so a check for existence alone would not be enough to refuse it.
    MessageFile messages(files_, dir_.string());
    EXPECT_FALSE(messages.open());
    EXPECT_EQ(messages.text(12), "Stringdatei .STR nicht gefunden");
}

TEST(MessageFileSeam, ADeviceIsNoMessageFile) {
    // Reading a pipe or device whole would block or never end.
    MemoryFileSystem files;
    // The in-memory file system puts a device at the path without needing a real one.
    files.addDevice("/zz/ZOZIZOZU.STR");
    MessageFile messages(files, "/zz/ZOZIZOZU.STR");
    EXPECT_FALSE(messages.open());
    EXPECT_EQ(messages.text(12), "Stringdatei .STR nicht gefunden");
}

TEST_F(MessageFileTest, ForwardSearchWithRewindCleared) {
    MessageFile messages(files_, write("10    a\r\n11    b\r\n12    c\r\n10    d\r\n"));
    std::string text;
    // Sets the position to the start before the flag is cleared; from then on each search goes on
    // behind the line found last.
    messages.rewind();
    messages.setRewindBeforeLookup(false);
    EXPECT_EQ(messages.lookupMessage(11, text, 70), 1);
    EXPECT_EQ(text, "b");
    // A smaller number is found only further down.
    EXPECT_EQ(messages.lookupMessage(10, text, 70), 1);
    // The search for 11 stopped at the second line, so the 10 in the first line is already behind
    // it and the one in the fourth is found.
    EXPECT_EQ(text, "d");
    EXPECT_EQ(messages.lookupMessage(10, text, 70), 0);
    // The failed search ran to the end: nothing is found any more.
    EXPECT_EQ(messages.lookupMessage(12, text, 70), 0);
    // Built-in texts neither need nor move the search position.
    EXPECT_EQ(messages.lookupMessage(4490, text, 70), 1);
    // With the flag set again each lookup starts at the top, which is why 12 is found once more
    // and 10 gives the first line's "a".
    messages.setRewindBeforeLookup(true);
    EXPECT_EQ(messages.lookupMessage(12, text, 70), 1);
    EXPECT_EQ(text, "c");
    EXPECT_EQ(messages.lookupMessage(10, text, 70), 1);
    EXPECT_EQ(text, "a");
}

TEST_F(MessageFileTest, LookupRun) {
    MessageFile messages(files_, write("9000  ^Titel\r\n9001  Eins\r\n9002\r\n9003  Drei\r\n"
                               "8001  z\r\n8000  x\r\n8002  y\r\n"));
    std::vector<std::string> texts;
    EXPECT_EQ(messages.lookupRun(9000, 4, texts, 26), 4);
    EXPECT_EQ(texts, (std::vector<std::string>{"^Titel", "Eins", "", "Drei"}));
    // The run searches forward without rewinding between its numbers, so it has to put the flag
    // back for the lookups that follow.
    EXPECT_TRUE(messages.rewindBeforeLookup());

    // 8001 stands before 8000: the run misses it, the search has reached the
    // end of the file, so 8002 behind 8000 is missed as well.
    EXPECT_EQ(messages.lookupRun(8000, 3, texts, 30), 1);
    EXPECT_EQ(texts, (std::vector<std::string>{"x", "", ""}));
    EXPECT_TRUE(messages.rewindBeforeLookup());
    // A single lookup rewinds first and so finds the line that the run missed.
    EXPECT_EQ(messages.text(8001), "z");

    // A run of zero numbers must still empty the vector, which holds three texts from the call
    // before.
    EXPECT_EQ(messages.lookupRun(9000, 0, texts, 26), 0);
    EXPECT_TRUE(texts.empty());
}

TEST_F(MessageFileTest, StderrMessagesWritesOneUtf8Line) {
    // Message 20 holds code page bytes that must come out as UTF-8. The tab in 21 becomes a blank,
    // so the output stays on one line, and the 100 characters of 22 are cut to 69.
    MessageFile messages(files_, write("20    Datei \x84" "\x94\x81\xE1\r\n21    a\tb\r\n22    " +
                               std::string(100, 'y') + "\r\n"));
    std::ostringstream out;
    StderrMessages sink(messages, out);
    EXPECT_EQ(sink.showMessage(BoxError, 20), AnswerOk);
    // A question is answered with AnswerOk as well, since this sink only writes and does not ask.
    EXPECT_EQ(sink.showMessage(BoxQuestion, 21), AnswerOk);
    EXPECT_EQ(sink.showMessage(BoxInformation, 22), AnswerOk);
    EXPECT_EQ(sink.showMessage(BoxInformation, 23), AnswerOk);
    EXPECT_EQ(out.str(), "Datei \xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\n"
                         "a b\n" +
                             std::string(69, 'y') + "\nMeldung nicht gefunden: (23)\n");
}

// The generator of ZOZIZOZU.STR refuses sources that would break lookups.
TEST_F(MessageFileTest, GeneratorRefusesBadSources) {
    const std::string tool = std::string(ZZ_BINARY_DIR) + "/mkstr";
    const std::string target = (dir_ / "OUT.STR").string();
    // Returns the status of the tool, nonzero for a refusal. The old target is removed first, so a
    // file found afterwards was written by this very run.
    auto run = [&](const std::string& source) {
        fs::remove(target);
        const std::string input = write(source, "messages.txt");
        const std::string command = "'" + tool + "' '" + input + "' '" + target + "' 2>/dev/null";
        return std::system(command.c_str());
    };
    struct Bad {
        const char* what;
        std::string source;
    };
    // The last row has 6 + 143 = 149 characters, which with CR LF makes 151, one more than the 150
    // a line may have.
    const Bad bad[] = {
        {"duplicate number", "5     a\n5     b\n"},
        {"numbers out of order", "6     a\n5     b\n"},
        {"character the code page lacks", "5     Preis in \xE2\x82\xAC\n"},
        {"invalid UTF-8", "5     \xC3\n"},
        {"text before column 7", "5 Text\n"},
        {"line without number", "Text\n"},
        {"number 0", "0     Null\n"},
        {"control character", "5     a\tb\n"},
        {"line too long", "5     " + std::string(143, 'x') + "\n"},
    };
    for (const auto& b : bad) {
        EXPECT_NE(run(b.source), 0) << b.what;
        // A refused source must leave no output behind, not even the part before the bad line.
        EXPECT_FALSE(fs::exists(target)) << b.what;
    }

    // The source mixes LF and CR LF, while the output has CR LF throughout and code page bytes for
    // the umlauts. The line for 7 has 6 + 142 + 2 = 150 characters, just within the limit. The
    // literal is split before the "e" because that letter would otherwise extend the hex escape.
    ASSERT_EQ(run("# Gruppe \xC3\x84\n\n5     Gr\xC3\xBC\xC3\x9F" "e\n6\n" "7     " + std::string(142, 'x') + "\r\n"), 0);
    std::ifstream in(target, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), "# Gruppe \x8E\r\n\r\n5     Gr\x81\xE1" "e\r\n6\r\n7     " +
                                 std::string(142, 'x') + "\r\n");
}

// The generated message file of the build.
class GeneratedMessageFile : public ::testing::Test {
protected:
    static std::string path() { return std::string(ZZ_RUN_DIR) + "/ZOZIZOZU.STR"; }
    // Read in binary so that CR and LF arrive unchanged. A file that cannot be opened gives an
    // empty string, which the layout test asserts against.
    static std::string raw() {
        std::ifstream in(path(), std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }

    HostFileSystem files_;
};

TEST_F(GeneratedMessageFile, LayoutAndOrder) {
    const std::string data = raw();
    ASSERT_FALSE(data.empty());
    // The loop below depends on this: as the data ends in CR LF, each line start has a line end
    // behind it.
    ASSERT_EQ(data.substr(data.size() - 2), "\r\n");
    long previous = 0;
    size_t start = 0;
    int messageLines = 0;
    while (start < data.size()) {
        const size_t end = data.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = data.substr(start, end - start);
        EXPECT_LE(line.size() + 2, 150u) << line;
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "bare CR or LF: " << line;
        if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
            const long number = std::stol(line);
            // Strictly ascending from 0 rules out duplicates and the number 0 as well. `std::stol`
            // stops at the first character behind the digits.
            EXPECT_GT(number, previous) << "not ascending: " << line;
            previous = number;
            ++messageLines;
            // Number in the first six columns, text from offset 6.
            EXPECT_EQ(line.find_first_not_of("0123456789 "), line.size() > 6 ? 6u : std::string::npos)
                << line;
        } else {
            EXPECT_TRUE(line.empty() || line[0] == '#') << line;
        }
        start = end + 2;
    }
    // Keeps the test from passing on a file that holds little more than comments.
    EXPECT_GT(messageLines, 200);
}

TEST_F(GeneratedMessageFile, EveryUsedNumberHasAText) {
    MessageFile messages(files_, path());
    ASSERT_TRUE(messages.open());
    // Number 9 is not in the list: it is a built-in text, so a lookup would say nothing about the
    // file.
    const std::vector<uint16_t> used = {
        1,   2,   3,   4,   5,   6,   7,   8,   10,  11,  12,  13,  14,  16,  20,  21,  22,
        23,  24,  32,  50,  51,  60,  61,  62,  63,  70,  71,  75,  76,  80,  81,  82,  90,
        91,  92,  95,  98,  99,  100, 101, 102, 103, 104, 105, 150, 151, 152, 153, 155, 156,
        157, 158, 159, 190, 191, 200, 201, 202, 204, 205, 206, 207, 208, 300, 401, 402, 900,
        901, 902, 910, 920, 921, 930, 931, 980, 981, 982, 995, 4401, 7000, 7001};
    // Macro error codes, shown as 4000 + code.
    const std::vector<uint16_t> macroCodes = {
        64,  98,  99,  104, 107, 108, 128, 222, 401, 410, 411, 412, 413, 414, 415, 416, 417,
        418, 419, 420, 421, 422, 423, 450, 464, 465, 496, 530, 901, 902, 903, 904, 905, 906, 999};
    std::vector<uint16_t> all = used;
    for (uint16_t code : macroCodes) all.push_back(static_cast<uint16_t>(4000 + code));
    for (uint16_t number : all) {
        std::string text;
        // The wide capacity returns texts longer than 69 characters uncut, so that the length
        // check below can notice them.
        EXPECT_EQ(messages.lookupMessage(number, text, 255), 1) << number;
        EXPECT_FALSE(text.empty()) << number;
        // Box messages fit a box line; 7001 is a printed heading.
        if (number != 7001) {
            EXPECT_LE(text.size(), 69u) << number << ": " << text;
        }
    }
}

TEST_F(GeneratedMessageFile, MenuAndColourRuns) {
    MessageFile messages(files_, path());
    // `entries` leaves out the title, which stands at position 0; `separators` holds the
    // positions, counted from 1, whose text must be empty.
    struct Menu {
        int entries;
        std::set<int> separators;
    };
    const std::vector<Menu> menus = {
        {10, {3, 8}}, {10, {7}},         {7, {6}},  {5, {2}},
        {13, {4, 9, 12}}, {8, {2, 7}},   {20, {}},  {14, {2, 6, 9, 13}}, {0, {}},
    };
    std::set<char> titleKeys;
    for (size_t m = 0; m < menus.size(); ++m) {
        // Each menu has a block of 100 numbers: menu 4 has its title at 9400 and its 13 entries at
        // 9401 to 9413.
        const auto first = static_cast<uint16_t>(9000 + 100 * m);
        std::vector<std::string> texts;
        ASSERT_EQ(messages.lookupRun(first, menus[m].entries + 1, texts, 26), menus[m].entries + 1)
            << "menu " << m;
        std::set<char> keys;
        for (int i = 0; i <= menus[m].entries; ++i) {
            const std::string& t = texts[i];
            SCOPED_TRACE(std::to_string(first + i) + ": " + t);
            EXPECT_LE(t.size(), 25u);
            if (menus[m].separators.count(i)) {
                EXPECT_TRUE(t.empty());
                continue;
            }
            EXPECT_FALSE(t.empty());
            const size_t hat = t.find('^');
            if (m == 6 && i > 0) continue;  // user menu: placeholders without hotkey
            ASSERT_NE(hat, std::string::npos);
            ASSERT_LT(hat + 1, t.size());
            // The cast to unsigned char is needed because `std::tolower` is undefined for negative
            // values, which code page letters can have.
            const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(t[hat + 1])));
            EXPECT_TRUE(key >= 'a' && key <= 'z');
            // Title keys must differ across the menus, entry keys within one menu. Keys are
            // compared as small letters, so "^D" and "^d" collide.
            EXPECT_TRUE((i == 0 ? titleKeys : keys).insert(key).second) << "hotkey used twice";
        }
    }
    std::vector<std::string> colours;
    EXPECT_EQ(messages.lookupRun(8000, 15, colours, 30), 15);
    for (const auto& name : colours) EXPECT_FALSE(name.empty());
}

}  // namespace
}  // namespace zz
