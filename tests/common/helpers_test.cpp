/*
 * Checks the text, file-name and DOS-style file helpers, mostly through tables that pair an input
 * with the expected result. The text and name tests work on plain strings and need no setup. The
 * directory and file tests share a fixture that maps drive D: to a temporary host directory and
 * makes it current, so a file is written through the host and then reached by its DOS name. Small
 * recording sinks take the place of the list box and the message box, and the tests read back from
 * them what a helper showed or chose. Within one test the calls build on each other, because
 * created directories, the browse path and the selection carry over.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "common/file_helpers.h"
#include "common/message_sink.h"
#include "common/text_helpers.h"
#include "platform/host_input.h"
#include "platform/keys.h"
#include "platform/tick_clock.h"
#include "scripted_host.h"
#include "temp_directory.h"

namespace fs = std::filesystem;

namespace zz {
namespace {

// ---------------------------------------------------------------- text helpers

TEST(TextHelpers, TrimAndPad) {
    struct Case {
        std::string in, right, left, both;
    };
    const Case cases[] = {
        {"  ab  ", "  ab", "ab  ", "ab"},
        {"ab\t\r\n", "ab", "ab\t\r\n", "ab"},
        {"\tab", "\tab", "\tab", "\tab"},  // trimLeft only takes blanks
        {std::string("a\x01\x1F ", 4), "a", std::string("a\x01\x1F ", 4), "a"},
        {"a!", "a!", "a!", "a!"},  // 33 stays
        {"   ", "", "", ""},
        {"", "", "", ""},
        {"x\x84 ", "x\x84", "x\x84 ", "x\x84"},  // bytes above 127 are text
    };
    // trimRight gets a named string because it must change its argument as well as return it. The
    // other calls get fresh copies or a view, so one trim cannot hide the failure of the next.
    for (const auto& c : cases) {
        std::string s = c.in;
        EXPECT_EQ(trimRight(s), c.right);
        EXPECT_EQ(s, c.right);  // in place
        EXPECT_EQ(trimLeft(std::string(c.in)), c.left);
        EXPECT_EQ(trimBoth(std::string(c.in)), c.both);
        EXPECT_EQ(trimmedView(c.in), c.both);
    }
    // Padding sets an exact width, so longer text is cut, and both directions cut at the right
    // end: "123456" padded left to 4 gives "1234", not "3456". A negative width counts as 0.
    EXPECT_EQ(padRight(std::string("abc"), 5), "abc  ");
    EXPECT_EQ(padRight(std::string("abcdef"), 3), "abc");
    EXPECT_EQ(padRight(std::string("abc"), -1), "");
    EXPECT_EQ(padLeft(std::string("42"), 5, '0'), "00042");
    EXPECT_EQ(padLeft(std::string("42"), 4), "  42");
    EXPECT_EQ(padLeft(std::string("123456"), 4, '0'), "1234");
    EXPECT_EQ(padLeft(std::string(""), 2, '*'), "**");
}

TEST(TextHelpers, CharacterOperations) {
    // Positions count from 1 and the first match wins, which leaves 0 free to mean "not found".
    EXPECT_EQ(findChar("abcabc", 'c'), 3);
    EXPECT_EQ(findChar("abc", 'x'), 0);
    EXPECT_EQ(findChar("", 'x'), 0);
    EXPECT_EQ(replaceChar(std::string("a_b_c"), '_', ' '), "a b c");
    EXPECT_EQ(removeChar(std::string("^Datei"), '^'), "Datei");
    EXPECT_EQ(removeChar(std::string("aaa"), 'a'), "");

    // The length variant goes past zero bytes.
    char buffer[6] = {'a', 0, 'a', 'b', 'a', 'a'};
    // Only the first 5 of the 6 bytes are handled: the 'a' at index 2 behind the zero byte
    // changes, the one at index 5 stays.
    replaceChar(buffer, 5, 'a', 'x');
    EXPECT_EQ(std::string(buffer, 6), std::string("x\0xbxa", 6));
    replaceChar(nullptr, 5, 'a', 'x');  // nothing to do, nothing touched

    struct Del {
        const char* in;
        int position, count;
        const char* out;
    };
    // Positions count from 1, and 0 acts like 1. A count that runs past the end is cut: from
    // position 5, 10 characters take just "ef". A start behind the last character, such as 7 in a
    // text of 6, or a count of 0 or less deletes nothing.
    const Del dels[] = {
        {"abcdef", 2, 3, "aef"}, {"abcdef", 0, 2, "cdef"}, {"abcdef", 1, 2, "cdef"},
        {"abcdef", 5, 10, "abcd"}, {"abcdef", 7, 1, "abcdef"}, {"abcdef", 99, 1, "abcdef"},
        {"abcdef", 2, 0, "abcdef"}, {"abcdef", 2, -3, "abcdef"}, {"", 1, 1, ""},
    };
    for (const auto& d : dels)
        EXPECT_EQ(deleteRange(std::string(d.in), d.position, d.count), d.out) << d.in << " " << d.position;

    struct Ins {
        const char* text;
        const char* into;
        int position;
        const char* out;
    };
    // The text goes in front of the character at the 1-based position, so 2 puts it behind the
    // 'a'. Position 0 acts like 1, and anything past the end appends: in "abc", 4 and 50 give the
    // same result.
    const Ins inss[] = {
        {"XY", "abc", 1, "XYabc"}, {"XY", "abc", 0, "XYabc"}, {"XY", "abc", 2, "aXYbc"},
        {"XY", "abc", 4, "abcXY"}, {"XY", "abc", 50, "abcXY"}, {"", "abc", 2, "abc"},
    };
    for (const auto& i : inss) {
        std::string into = i.into;
        EXPECT_EQ(insertText(i.text, into, i.position), i.out);
        EXPECT_EQ(into, i.out);
    }

    EXPECT_EQ(repeatChar('-', 4), "----");
    EXPECT_EQ(repeatChar('-', 0), "");
    EXPECT_EQ(repeatChar('-', -2), "");
}

TEST(TextHelpers, IsoToPc) {
    const std::string iso = "\xE4\xF6\xFC\xC4\xD6\xDC\xDF x\xE9";
    EXPECT_EQ(isoToPc(std::string(iso)), "\x84\x94\x81\x8E\x99\x9A\xE1 x\xE9");  // other bytes stay
    std::string partial = iso;
    // The length variant converts 2 bytes here, so the third, \xFC, keeps its ISO value although
    // it has a PC counterpart.
    isoToPc(partial.data(), 2);
    EXPECT_EQ(partial.substr(0, 3), "\x84\x94\xFC");
}

TEST(TextHelpers, ParseHex) {
    struct Case {
        const char* in;
        uint16_t value;
        const char* after;
    };
    // parseHex also capitalises the string it is given, and does so for the whole text, even
    // behind the point where parsing stops: "12g4" yields 0x12 and becomes "12G4". The value keeps
    // the low 16 bits, so 0x10000 comes out as 0. The last literal is split because "\x841" would
    // be read as one hex escape.
    const Case cases[] = {
        {"1a", 0x1A, "1A"}, {"ff", 0xFF, "FF"}, {"C0DE", 0xC0DE, "C0DE"}, {"", 0, ""},
        {"12g4", 0x12, "12G4"},  // stops at the first non-digit
        {" 12", 0, " 12"}, {"-1", 0, "-1"},
        {"1FFFF", 0xFFFF, "1FFFF"},  // 16 bits, wrapping
        {"10000", 0, "10000"},
        {"\x84" "1", 0, "\x8E" "1"},  // capitals include the umlauts
    };
    for (const auto& c : cases) {
        std::string s = c.in;
        EXPECT_EQ(parseHex(s), c.value) << c.in;
        EXPECT_EQ(s, c.after);
    }
}

TEST(TextHelpers, DateText) {
    // The order is day, month, year, and the year keeps its last two digits with a leading zero,
    // so 2005 gives "05" and 2000 gives "00".
    EXPECT_EQ(dateText(1, 6, 1989), "01.06.89");
    EXPECT_EQ(dateText(31, 12, 2005), "31.12.05");
    EXPECT_EQ(dateText(9, 9, 2000), "09.09.00");
    CalendarTime t;
    t.year = 1994;
    t.month = 11;
    t.day = 3;
    EXPECT_EQ(dateText(t), "03.11.94");
    // An untouched manual clock stands at 1 June 1989, which gives the test a fixed date.
    ManualTickClock clock;
    EXPECT_EQ(dateText(clock.now()), "01.06.89");
}

TEST(TextHelpers, FlushKeyboardDiscardsQueuedAndArrivingKeys) {
    testing::ScriptedHost input;
    input.pushKey('a');
    input.pushKey(KeyF1);
    // This key is not in the queue when the flush starts. The flush has to pump the host as well,
    // which the pump count below checks; emptying the queue alone would not do.
    input.arriving = {'b'};
    flushKeyboard(input);
    EXPECT_FALSE(input.keyWaiting());
    EXPECT_GE(input.pumps, 1);
    EXPECT_FALSE(input.quitRequested());
}

// ---------------------------------------------------------------- file names

TEST(FileNameHelpers, Extensions) {
    struct Case {
        const char* name;
        const char* extension;
        const char* stripped;
    };
    // An extension has at most three characters, so "TEXT" gives "TEX", yet stripping removes all
    // of it. Both backslash and slash end the directory part. A bare point behind a longer name is
    // stripped, as in "AB.", although the extension itself is empty.
    const Case cases[] = {
        {"STANDARD.BPV", "BPV", "STANDARD"},
        {"FILE.TEXT", "TEX", "FILE"},
        {"FILE", "", "FILE"},
        {"C:\\A.B\\FILE", "", "C:\\A.B\\FILE"},  // the point in the directory does not count
        {"C:\\A.B\\FILE.X", "X", "C:\\A.B\\FILE"},
        {"C:FILE.BPM", "BPM", "C:FILE"},
        {"X.", "", "X."},   // two characters: unchanged
        {"..", "", ".."},
        {"C:\\DIR\\..", "", "C:\\DIR\\.."},
        {"AB.", "", "AB"},
        {"A.B.C", "C", "A.B"},
        {"D:/DIR.X/NAME", "", "D:/DIR.X/NAME"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(extensionOf(c.name), c.extension);
        EXPECT_EQ(stripExtension(std::string(c.name)), c.stripped);
    }

    struct Repl {
        const char* name;
        const char* ext;
        const char* out;
    };
    // The new extension may come with or without its point and the result has exactly one. An
    // empty extension still leaves the point, so "NAME.OLD" becomes "NAME.".
    const Repl repls[] = {
        {"STANDARD", "BPT", "STANDARD.BPT"},
        {"STANDARD.BPV", "BPT", "STANDARD.BPT"},
        {"C:\\A.B\\FILE", ".X", "C:\\A.B\\FILE.X"},
        {"C:\\PAGES\\STANDARD.BPV", ".INX", "C:\\PAGES\\STANDARD.INX"},
        {"NAME.OLD", "", "NAME."},
    };
    for (const auto& r : repls) EXPECT_EQ(replaceExtension(std::string(r.name), r.ext), r.out) << r.name;

    EXPECT_TRUE(hasExtension("macro.bpm", "BPM"));
    EXPECT_TRUE(hasExtension("C:\\X\\MACRO.BPM", ".bpm"));
    EXPECT_FALSE(hasExtension("MACRO.BPK", "BPM"));
    EXPECT_FALSE(hasExtension("C:\\A.BPM\\MACRO", "BPM"));
    EXPECT_TRUE(hasExtension("NOEXT", ""));
    // 0x81 and 0x9A are the small and capital u umlaut of the PC character set. The literals are
    // split because the B that follows is a hex digit and would join the escape.
    EXPECT_TRUE(hasExtension("U\x81" "B.\x81" "BX", "\x9A" "BX"));  // umlauts ignore case too
}

TEST(FileNameHelpers, PartsOfAPath) {
    struct Case {
        const char* path;
        const char* name;
        const char* directory;
    };
    // The directory comes without its closing backslash, even for a root: "C:\\X" gives "C:". A
    // path that ends in a backslash has an empty name. The limit of 12 is the length of a DOS
    // name, 8 + 1 + 3, and here it cuts off the whole ".TXT".
    const Case cases[] = {
        {"C:\\DIR\\X", "X", "C:\\DIR"},
        {"C:\\X", "X", "C:"},
        {"C:X.TXT", "X.TXT", "C:"},
        {"X.TXT", "X.TXT", ""},
        {"C:\\DIR\\", "", "C:\\DIR"},
        {"C:\\DIR\\LONGFILENAME.TXT", "LONGFILENAME", "C:\\DIR"},  // at most 12
        {"D:/A/B.C", "B.C", "D:/A"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fileNamePart(c.path), c.name);
        EXPECT_EQ(directoryPart(c.path), c.directory);
    }
    // Only the name parts are compared, without regard to case. In the last line "ABC.TXT" is a
    // directory and the name is "X", so the two differ.
    EXPECT_TRUE(sameFileName("C:\\DIR\\abc.txt", "ABC.TXT"));
    EXPECT_TRUE(sameFileName("abc.txt", "ABC.txt"));
    EXPECT_FALSE(sameFileName("C:\\ABC.TXT\\X", "ABC.TXT"));
}

// ---------------------------------------------------------------- directories and files

class Messages : public MessageSink {
public:
    // Records the call and answers at once, so a helper that reports an error goes on without a
    // user.
    int showMessage(int kind, uint16_t number) override {
        shown.push_back({kind, number});
        return AnswerOk;
    }
    std::vector<std::pair<int, uint16_t>> shown;
};

// A list that keeps whole entries, drive marks included, so that the tests can look at them, set
// them by hand and choose one.
class ListBox : public FileListSink {
public:
    // A refusal leaves the old entries and selection as they were. Otherwise the first entry
    // becomes selected, or -1 stands for none when the list is empty.
    bool setFileEntries(std::vector<FileListEntry> e) override {
        if (refuse) return false;
        entries = std::move(e);
        selected = entries.empty() ? -1 : 0;
        return true;
    }
    // The pointer goes into entries, so it is good only until that vector changes. A selection
    // outside the list gives nullptr.
    const FileListEntry* selectedFileEntry() const override {
        return selected >= 0 && selected < static_cast<int>(entries.size()) ? &entries[selected] : nullptr;
    }
    // A text that is not in the list fails the test here and leaves the selection unchanged.
    void select(const std::string& text) {
        auto it = std::find_if(entries.begin(), entries.end(), [&](auto& e) { return e.text == text; });
        ASSERT_NE(it, entries.end()) << text;
        selected = static_cast<int>(it - entries.begin());
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (auto& e : entries) t.push_back(e.text);
        return t;
    }
    std::vector<FileListEntry> entries;
    int selected = -1;
    bool refuse = false;
};

class FileHelpersTest : public ::testing::Test {
protected:
    // D: becomes the current drive, so names without a drive, such as "SRC.BIN", are found under
    // root_. This must be the first makeTemp call, because write and read use the front directory.
    void SetUp() override {
        root_ = makeTemp();
        ASSERT_TRUE(dos_.setDrive('D', root_.string()));
        ASSERT_EQ(dos_.changeDrive('D'), DosOk);
    }
    fs::path makeTemp() { return temps_.emplace_back("zz_helpers").path(); }
    void write(const fs::path& rel, const std::string& bytes) { temps_.front().write(rel, bytes); }
    std::string read(const fs::path& rel) { return temps_.front().read(rel); }

    fs::path root_;
    // A deque leaves its existing elements in place when one is added at the end, so further
    // drives do not move or destroy the directory behind D:.
    std::deque<testing::TempDirectory> temps_;  // the first is drive D:
    DosFileSystem dos_;
};

TEST_F(FileHelpersTest, CheckPath) {
    write("full/a.txt", "x");
    fs::create_directories(root_ / "empty");
    write("afile", "x");
    ASSERT_TRUE(dos_.setDrive('E', makeTemp().string()));  // an empty drive root
    ASSERT_TRUE(dos_.setDrive('F', (root_ / "gone").string()));
    ASSERT_TRUE(dos_.setDrive('B', root_.string()));  // mapped, yet never a second floppy
    struct Case {
        const char* path;
        int sign;  // -1 negative, 0 zero, 1 positive
    };
    // The sign carries the meaning: negative for a drive that cannot be used (B:, the unmapped Q:,
    // or F: whose host directory does not exist), 0 for a directory that can be listed, positive
    // for a DOS error such as a missing path. The empty root of E: gives a positive result because
    // it has no entries at all.
    const Case cases[] = {
        {"B:\\", -1}, {"b:", -1}, {"B:\\FULL", -1},
        {"D:\\FULL", 0}, {"D:\\FULL\\", 0}, {"full", 0}, {"D:\\", 0},
        {"D:\\EMPTY", 0},  // "." and ".." are entries
        {"D:\\MISSING", 1}, {"D:\\AFILE", 1}, {"E:\\", 1},
        {"Q:\\", -1}, {"F:\\", -1},
    };
    for (const auto& c : cases) {
        int r = checkPath(dos_, c.path);
        // Reduces the result to -1, 0 or 1, since apart from the one code checked below only the
        // sign is laid down.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.path << " gave " << r;
    }
    EXPECT_EQ(checkPath(dos_, "D:\\MISSING"), DosPathNotFound);
}

TEST_F(FileHelpersTest, EnsureDirectory) {
    write("afile", "x");
    ASSERT_TRUE(dos_.setDrive('E', makeTemp().string()));
    ASSERT_TRUE(dos_.setDrive('F', (root_ / "gone").string()));
    struct Case {
        const char* path;
        int result;
    };
    // The cases run in order, so the second "D:\\NEW" finds the directory that the first one made
    // and still succeeds. "E:\\" succeeds although checkPath gives a positive result for the same
    // empty root.
    const Case cases[] = {
        {"D:\\NEW", 1}, {"D:\\NEW", 1}, {"D:\\NEW2\\", 1}, {"sub", 1},
        {"D:\\NO\\DEEPER", 0},  // only the last directory is created
        {"D:\\AFILE", 0}, {"B:\\X", 0}, {"F:\\X", 0}, {"Q:\\X", 0},
        {"E:\\", 1},  // empty, but usable
    };
    for (const auto& c : cases) EXPECT_EQ(ensureDirectory(dos_, c.path), c.result) << c.path;
    EXPECT_TRUE(fs::is_directory(root_ / "NEW"));
    EXPECT_TRUE(fs::is_directory(root_ / "NEW2"));
    EXPECT_TRUE(fs::is_directory(root_ / "sub"));
    EXPECT_FALSE(fs::exists(root_ / "NO"));
}

TEST_F(FileHelpersTest, FillFileListOrdersFilesDirectoriesAndDrives) {
    write("pages/b.txt", "");
    write("pages/A.TXT", "");
    write("pages/c.dat", "");
    write("pages/[-X-].TXT", "");  // a file, not a drive
    write("pages/.secret.txt", "");
    fs::create_directories(root_ / "pages" / "Zeta");
    fs::create_directories(root_ / "pages" / "alpha");
    fs::create_directories(root_ / "pages" / "[-Q-]");
    ASSERT_TRUE(dos_.setDrive('B', root_.string()));
    ASSERT_TRUE(dos_.setDrive('A', root_.string()));

    ListBox list;
    ASSERT_EQ(fillFileList(list, dos_, "D:\\PAGES", "*.TXT", FileListDrives | FileListDirectories), 1);
    // Three groups in a fixed order: files in capitals, directories in small letters, then drives.
    // The mask applies to the files only. Each group is sorted by byte value, where '[' lies
    // between the capitals and the small letters: "[-X-].TXT" follows "B.TXT", but "[-q-]" comes
    // before "alpha". The file with a leading point, the entry "." and the mapped drive B: are
    // left out.
    const std::vector<std::string> expected = {"A.TXT", "B.TXT", "[-X-].TXT", "..", "[-q-]", "alpha", "zeta",
                                               "[-A-]", "[-C-]", "[-D-]"};
    EXPECT_EQ(list.texts(), expected);
    EXPECT_EQ(list.selected, 0);
    for (auto& e : list.entries) {
        // Case tells the two apart on the screen: "[-A-]" is a drive and "[-q-]" a directory. The
        // drive mark of the entry must agree with that.
        bool drive = e.text.size() == 5 && e.text[0] == '[' && std::isupper(static_cast<unsigned char>(e.text[2]));
        EXPECT_EQ(e.isDrive(), drive) << e.text;
        if (drive) {
            EXPECT_EQ(e.drive, e.text[2]);
        }
    }

    // An empty mask lists no files, and a closing backslash on the path makes no difference.
    ASSERT_EQ(fillFileList(list, dos_, "D:\\PAGES\\", "", FileListDirectories), 1);
    EXPECT_EQ(list.texts(), (std::vector<std::string>{"..", "[-q-]", "alpha", "zeta"}));
    ASSERT_EQ(fillFileList(list, dos_, "D:\\PAGES", "*.DAT", 0), 1);
    EXPECT_EQ(list.texts(), (std::vector<std::string>{"C.DAT"}));
    // A missing directory is no failure: the list is filled with nothing and the result is still
    // 1. It becomes 0 when the list refuses the entries, as below.
    ASSERT_EQ(fillFileList(list, dos_, "D:\\MISSING", "*.*", 0), 1);
    EXPECT_TRUE(list.texts().empty());

    list.refuse = true;
    EXPECT_EQ(fillFileList(list, dos_, "D:\\PAGES", "*.TXT", 0), 0);
}

TEST_F(FileHelpersTest, FillFileListStopsAt230Entries) {
    fs::create_directories(root_ / "many" / "subdir");
    // 300 files against room for 230. Files go in first and use up the whole list, so the
    // directory and the drives asked for below find no place.
    for (int i = 0; i < 300; ++i) write("many/F" + std::to_string(1000 + i) + ".BLD", "");
    ListBox list;
    ASSERT_EQ(fillFileList(list, dos_, "D:\\MANY", "*.BLD", FileListDrives | FileListDirectories), 1);
    auto texts = list.texts();
    ASSERT_EQ(texts.size(), kMaxFileListEntries);
    EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end()));
    for (auto& t : texts) EXPECT_TRUE(hasExtension(t, "BLD")) << t;  // no room for directories or drives
}

TEST_F(FileHelpersTest, EnterBrowseEntry) {
    fs::create_directories(root_ / "A" / "B" / "c");
    ASSERT_TRUE(dos_.setDrive('E', makeTemp().string()));  // empty root
    ASSERT_TRUE(dos_.setDrive('F', (root_ / "gone").string()));
    Messages messages;
    ListBox list;
    // The path ends in a backslash before and after each call; enterBrowseEntry changes it in
    // place and appends or removes one directory at a time.
    std::string path = "D:\\A\\B\\";

    ASSERT_EQ(fillFileList(list, dos_, path, "", FileListDrives | FileListDirectories), 1);
    list.select("c");
    EXPECT_EQ(enterBrowseEntry(list, dos_, path, messages), 1);
    EXPECT_EQ(path, "D:\\A\\B\\c\\");
    EXPECT_TRUE(dos_.directoryExists(path));

    // Entering does not refill the list, so this one ".." stays selected for the calls that
    // follow, each going up one level: from A\B\c to A\B, to A, to the root.
    list.entries = {{"..", 0}};
    list.selected = 0;
    EXPECT_EQ(enterBrowseEntry(list, dos_, path, messages), 1);
    EXPECT_EQ(path, "D:\\A\\B\\");
    EXPECT_EQ(enterBrowseEntry(list, dos_, path, messages), 1);
    EXPECT_EQ(path, "D:\\A\\");
    EXPECT_EQ(enterBrowseEntry(list, dos_, path, messages), 1);
    EXPECT_EQ(path, "D:\\");
    EXPECT_EQ(enterBrowseEntry(list, dos_, path, messages), 1);
    EXPECT_EQ(path, "D:\\");  // nothing above the root

    // Drives: readable ones become the path, a critical error shows 910.
    path = "D:\\A\\";
    // The drive mark decides, not the text: "[-z-]" with mark 0 is taken as a directory. No such
    // directory exists here, so the name is appended to the path without a look at the disk.
    list.entries = {{"[-E-]", 'E'}, {"[-F-]", 'F'}, {"[-D-]", 'D'}, {"[-z-]", 0}};
    list.selected = 0;
    EXPECT_EQ(enterBrowseEntry(list, dos_, path, messages), 1);
    EXPECT_EQ(path, "E:\\");
    list.selected = 1;
    // F: is mapped to a missing host directory. The call fails with one message and the path stays
    // on E:, so the user can go on from where they were. E: itself was accepted although its root
    // is empty.
    EXPECT_EQ(enterBrowseEntry(list, dos_, path, messages), 0);
    EXPECT_EQ(path, "E:\\");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], (std::pair<int, uint16_t>{BoxError, 910}));
    list.selected = 2;
    EXPECT_EQ(enterBrowseEntry(list, dos_, path, messages), 1);
    EXPECT_EQ(path, "D:\\");
    list.selected = 3;  // a directory whose name looks like a drive
    EXPECT_EQ(enterBrowseEntry(list, dos_, path, messages), 1);
    EXPECT_EQ(path, "D:\\[-z-]\\");

    list.entries.clear();
    list.selected = -1;
    // With nothing selected the call fails silently: the message count is still 1, from drive F:.
    EXPECT_EQ(enterBrowseEntry(list, dos_, path, messages), 0);
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(FileHelpersTest, ReadLine) {
    const std::string l150(150, 'a'), l255(255, 'b'), l254(254, 'c'), l300(300, 'd'), l600(600, 'e');
    struct Case {
        const char* name;
        std::string content;
        int maximum;
        bool keep;
        std::vector<std::string> lines;  // then -1
    };
    // A line is cut at the maximum, itself capped at 256, and its rest is skipped, so the next
    // call starts on the next line. With maximum 0 each line is still consumed and comes back
    // empty. Kept line ends count towards the limit: 254 characters plus CR and LF just fit into
    // 256, while "abc\r\n" with 4 loses its LF. For the 255 characters of "cr ends a block" the CR
    // is byte 256 and the LF opens the next block; it must be swallowed there, or an extra empty
    // line would appear.
    const Case cases[] = {
        {"crlf", "first\r\nsecond\r\n", 99, false, {"first", "second"}},
        {"keep", "first\r\nsecond\r\n", 99, true, {"first\r\n", "second\r\n"}},
        {"no final end", "a\r\nlast", 99, false, {"a", "last"}},
        {"lf only", "a\nb\n", 99, false, {"a", "b"}},
        {"cr only", "a\rb", 99, false, {"a", "b"}},
        {"empty lines", "\r\n\r\nx", 99, false, {"", "", "x"}},
        {"empty file", "", 99, false, {}},
        {"long line cut", l150 + "\r\nnext\r\n", 99, false, {l150.substr(0, 99), "next"}},
        {"over a block", l300 + "\r\nnext", 256, false, {l300.substr(0, 256), "next"}},
        {"limit 256", l300 + "\r\nnext", 1000, false, {l300.substr(0, 256), "next"}},
        {"several blocks", l600 + "\r\nnext", 99, false, {l600.substr(0, 99), "next"}},
        {"cr ends a block", l255 + "\r\nnext", 256, false, {l255, "next"}},
        {"cr ends the file", l255 + "\r", 256, false, {l255}},
        {"kept end cut", l254 + "\r\nnext", 256, true, {l254 + "\r\n", "next"}},
        {"kept end over max", "abc\r\nx", 4, true, {"abc\r", "x"}},
        {"maximum 0", "abc\r\nx", 0, false, {"", ""}},
        {"last long line", l300, 99, false, {l300.substr(0, 99)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("line.txt", c.content);
        DosFile f;
        ASSERT_EQ(f.open(dos_, "LINE.TXT", DosOpenMode::Read), DosOk);
        // Old content shows whether readLine really replaces the buffer, even when the file is
        // empty and the first call already reports the end.
        std::string buffer = "old";
        for (const auto& expected : c.lines) {
            int n = readLine(f, buffer, c.maximum, c.keep);
            EXPECT_EQ(buffer, expected);
            EXPECT_EQ(n, static_cast<int>(expected.size()));
        }
        // -1 marks the end, since 0 is the valid length of an empty line. The buffer is emptied
        // too.
        EXPECT_EQ(readLine(f, buffer, c.maximum, c.keep), -1);
        EXPECT_EQ(buffer, "");
    }
    DosFile closed;
    std::string buffer = "x";
    EXPECT_EQ(readLine(closed, buffer, 10, false), -1);
}

TEST_F(FileHelpersTest, CopyFile) {
    std::string content;
    // Multiplying by 7 runs through all 256 byte values, zero and the line ends among them, so a
    // copy that treated the data as text would show.
    for (int i = 0; i < 2500; ++i) content += static_cast<char>(i * 7);  // two blocks and a part
    write("src.bin", content);
    // DOS file times count in steps of two seconds, so the even 8 survives the round trip
    // unchanged.
    const DosDateTime stamp{packDosDate(1991, 3, 4), packDosTime(5, 6, 8)};
    ASSERT_EQ(dos_.setDateTime("SRC.BIN", stamp), DosOk);
    // Twice as long as the source: without emptying the target, 2500 bytes of 'x' would remain
    // behind the copy.
    write("old.bin", std::string(5000, 'x'));

    EXPECT_EQ(copyFile(dos_, "SRC.BIN", "COPY.BIN"), 1);
    EXPECT_EQ(read("COPY.BIN"), content);
    DosDateTime copied;
    ASSERT_EQ(dos_.getDateTime("COPY.BIN", copied), DosOk);
    EXPECT_EQ(copied.date, stamp.date);
    EXPECT_EQ(copied.time, stamp.time);

    EXPECT_EQ(copyFile(dos_, "src.bin", "OLD.BIN"), 1);  // a longer target is emptied first
    EXPECT_EQ(read("old.bin"), content);

    write("empty", "");
    EXPECT_EQ(copyFile(dos_, "EMPTY", "EMPTY.CPY"), 1);
    EXPECT_TRUE(fs::exists(root_ / "EMPTY.CPY"));
    EXPECT_EQ(fs::file_size(root_ / "EMPTY.CPY"), 0u);
}

TEST_F(FileHelpersTest, CopyFileFailures) {
    write("src.bin", "source");
    write("ro.bin", "keep");
    ASSERT_EQ(dos_.setAttributes("RO.BIN", DosAttrReadOnly), DosOk);
    fs::create_directories(root_ / "dir");
    struct Case {
        const char* source;
        const char* target;
    };
    // A failed copy gives 0 and must leave both sides as they were. Copying onto itself is the
    // delicate case: emptying the target would destroy the source before it was read, so the same
    // file has to be recognised through other case and through "..".
    const Case cases[] = {
        {"MISSING.BIN", "OUT1.BIN"},
        {"SRC.BIN", "\\NODIR\\OUT.BIN"},
        {"SRC.BIN", "SRC.BIN"},  // onto itself
        {"SRC.BIN", "src.bin"},
        {"SRC.BIN", "\\DIR\\..\\SRC.BIN"},
        {"SRC.BIN", "RO.BIN"},
        {"DIR", "OUT2.BIN"},
        {"SRC.BIN", "DIR"},
        {"Q:\\X", "OUT3.BIN"},
    };
    for (const auto& c : cases) EXPECT_EQ(copyFile(dos_, c.source, c.target), 0) << c.source << " -> " << c.target;
    EXPECT_EQ(read("src.bin"), "source");
    EXPECT_EQ(read("ro.bin"), "keep");
    EXPECT_FALSE(fs::exists(root_ / "OUT1.BIN"));
    EXPECT_FALSE(fs::exists(root_ / "OUT2.BIN"));
    EXPECT_FALSE(fs::exists(root_ / "OUT3.BIN"));
}

TEST_F(FileHelpersTest, CopyFileRemovesThePartialTargetWhenAWriteFails) {
    write("big.bin", std::string(5000, 'z'));
    // A file size limit makes the third block's write fail.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write return an error that copyFile can handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Two blocks of 1024 bytes fit exactly and the third fails. Only the soft limit is lowered,
    // because a process without privileges could not raise the hard limit again.
    small.rlim_cur = 2048;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int r = copyFile(dos_, "BIG.BIN", "PART.BIN");
    // The limit and the signal handler belong to the whole process, so both are restored before
    // any check can report or leave the test.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(fs::exists(root_ / "PART.BIN"));
    EXPECT_EQ(fs::file_size(root_ / "big.bin"), 5000u);
}

TEST_F(FileHelpersTest, FileListBindingKeepsDriveMarksBesideTheTexts) {
    fs::create_directories(root_ / "x" / "[-C-]");
    std::vector<std::string> shown;
    int current = 0;
    bool accept = true;
    // The first function receives just the texts, the second tells which row is current. The
    // binding keeps the entries itself, as the texts alone do not carry the drive marks.
    FileListBinding binding(
        [&](const std::vector<std::string>& items) {
            if (accept) shown = items;
            return accept;
        },
        [&] { return current; });
    ASSERT_EQ(fillFileList(binding, dos_, "D:\\X", "", FileListDirectories | FileListDrives), 1);
    ASSERT_EQ(shown, (std::vector<std::string>{"..", "[-c-]", "[-C-]", "[-D-]"}));
    ASSERT_EQ(binding.entries().size(), shown.size());
    // Row 1 is the directory "[-c-]" and row 2 the drive "[-C-]", alike but for case. Row 4 lies
    // just past the four entries and, like -1, selects nothing.
    current = 1;
    ASSERT_NE(binding.selectedFileEntry(), nullptr);
    EXPECT_FALSE(binding.selectedFileEntry()->isDrive());
    current = 2;
    EXPECT_EQ(binding.selectedFileEntry()->drive, 'C');
    current = 4;
    EXPECT_EQ(binding.selectedFileEntry(), nullptr);
    current = -1;
    EXPECT_EQ(binding.selectedFileEntry(), nullptr);
    // When the texts are refused the binding drops its own entries as well, so no mark is left
    // that belongs to a row not shown.
    accept = false;
    EXPECT_EQ(fillFileList(binding, dos_, "D:\\X", "", FileListDirectories), 0);
    EXPECT_TRUE(binding.entries().empty());
}

}  // namespace
}  // namespace zz
