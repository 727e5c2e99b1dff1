/*
 * Tests the DOS view of a host directory tree: drive letters, case-blind paths, per-drive current
 * directories, wildcard searches, file handles and DOS error codes. The fixture maps a fresh
 * temporary directory as D: and makes it current, so most tests prepare files on the host, act
 * through DOS paths and check the host again. Searches keep their position in a DosFind, and open
 * files live in a DosFile. The last tests cover DosReplaceFile, which goes from begin through
 * write to commit and leaves the old file untouched until then.
 */
#include "platform/dos_files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_replace_file.h"
#include "temp_directory.h"

namespace fs = std::filesystem;

namespace zz {
namespace {

// GoogleTest builds a new fixture object for each test, so drives, current directories and files
// do not carry over from one test to the next.
class DosFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The mapping has to come first, since changing to an unmapped letter returns
        // DosInvalidDrive. A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(dos_.setDrive('D', root_.string()));
        ASSERT_EQ(dos_.changeDrive('d'), DosOk);
    }
    void write(const fs::path& rel, const std::string& bytes) { temp_.write(rel, bytes); }
    std::string host(const std::string& rel) const { return (root_ / rel).string(); }
    // Runs one search to its end and returns the names sorted, because the order in which a host
    // directory yields its entries is not fixed. firstResult receives the code of the first call,
    // which tells an empty match from a bad path.
    std::vector<std::string> findAll(const std::string& pattern, uint8_t mask, int* firstResult = nullptr) {
        DosFind find;
        DosDirEntry e;
        std::vector<std::string> names;
        int r = find.first(dos_, pattern, mask, e);
        if (firstResult) *firstResult = r;
        for (; r == DosOk; r = find.next(e)) names.push_back(e.name);
        // An exhausted search has to keep answering DosNoMoreFiles, and so does one whose first
        // call already failed.
        EXPECT_EQ(find.next(e), DosNoMoreFiles);
        std::sort(names.begin(), names.end());
        return names;
    }

    testing::TempDirectory temp_{"zz_dosfiles"};
    // This reference is bound to temp_, so temp_ has to stay declared above it: members are
    // initialised in order of declaration.
    const fs::path& root_ = temp_.path();
    DosFileSystem dos_;
};

TEST_F(DosFilesTest, ResolvesPathsWithoutRegardToCase) {
    write("Work/Run/file.txt", "x");
    write("Work/Data.Dir/a", "x");
    struct Case {
        const char* dos;
        bool forCreate;
        int result;
        const char* hostRel;  // expected host path below the drive root
    };
    const Case cases[] = {
        {"D:\\WORK\\RUN\\FILE.TXT", false, DosOk, "Work/Run/file.txt"},
        {"d:/work/run/File.Txt", false, DosOk, "Work/Run/file.txt"},
        {"\\Work\\..\\WORK\\Run\\.\\file.txt", false, DosOk, "Work/Run/file.txt"},
        {"D:WORK\\RUN\\FILE.TXT", false, DosOk, "Work/Run/file.txt"},
        {"D:\\WORK\\RUN\\FILE.TXT.", false, DosOk, "Work/Run/file.txt"},
        {"D:\\..\\..\\WORK", false, DosOk, "Work"},  // never above the drive root
        {"D:\\WORK\\DATA.DIR\\A", false, DosOk, "Work/Data.Dir/a"},
        {"D:\\WORK\\RUN\\", false, DosOk, "Work/Run"},
        {"D:\\", false, DosOk, ""},
        {"D:\\WORK\\NEW.TXT", true, DosOk, "Work/NEW.TXT"},
        {"D:\\work\\new.txt", true, DosOk, "Work/new.txt"},  // new names as typed
        {"D:\\WORK\\RUN\\FILE.TXT", true, DosOk, "Work/Run/file.txt"},
        {"D:\\WORK\\NEW.TXT", false, DosFileNotFound, nullptr},
        {"D:\\WORK\\MISSING\\X", true, DosPathNotFound, nullptr},
        {"D:\\WORK\\MISSING\\X", false, DosPathNotFound, nullptr},
        {"D:\\WORK\\RUN\\FILE.TXT\\X", false, DosPathNotFound, nullptr},
        {"D:\\WORK\\RUN\\FILE.TXT\\", false, DosPathNotFound, nullptr},
        {"D:\\WORK\\NEW\\", true, DosPathNotFound, nullptr},
        {"D:\\WORK\\A*B", true, DosPathNotFound, nullptr},
        {"D:\\WORK\\A?B", true, DosPathNotFound, nullptr},
        {"Q:\\X", false, DosCriticalUnknownUnit, nullptr},
        {"1:\\X", false, DosCriticalUnknownUnit, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dos);
        std::string out;
        EXPECT_EQ(dos_.resolve(c.dos, c.forCreate, out), c.result);
        // A null hostRel marks a case that must fail. An empty one means the drive root itself,
        // which is compared separately because host("") would end in a slash.
        if (c.hostRel) {
            std::string expected = std::string(c.hostRel).empty() ? root_.string() : host(c.hostRel);
            EXPECT_EQ(out, expected);
            EXPECT_EQ(dos_.hostPath(c.dos, c.forCreate), expected);
        } else {
            EXPECT_FALSE(dos_.hostPath(c.dos, c.forCreate).has_value());
        }
    }
}

TEST_F(DosFilesTest, ExactHostNameWinsOverOtherCase) {
    // The two names differ in case alone, so this test needs a host file system that tells them
    // apart.
    write("dup/name.txt", "lower");
    write("dup/NAME.TXT", "upper");
    write("dup/Other.txt", "x");
    EXPECT_EQ(dos_.hostPath("\\DUP\\NAME.TXT"), host("dup/NAME.TXT"));
    EXPECT_EQ(dos_.hostPath("\\DUP\\name.txt"), host("dup/name.txt"));
    // No host entry is spelt OTHER.TXT, so the lookup falls back to the one that matches without
    // regard to case.
    EXPECT_EQ(dos_.hostPath("\\DUP\\OTHER.TXT"), host("dup/Other.txt"));
}

TEST_F(DosFilesTest, UmlautNamesMapBetweenCodePageAndHost) {
    write("Grüße.txt", "x");
    // u-umlaut in capitals (154), sharp s (225), as DOS would show the name.
    const std::string dosName = "\\GR\x9A\xE1" "E.TXT";
    // The host name holds a small u-umlaut and the DOS name a capital one, so matching has to fold
    // case beyond ASCII. Sharp s has no capital in the code page and stays 0xE1.
    EXPECT_EQ(dos_.hostPath(dosName), host("Grüße.txt"));
    auto names = findAll("D:\\*.TXT", 0);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "GR\x9A\xE1" "E.TXT");

    std::string created;
    // A name to be created keeps its case here too: byte 0x84 becomes a small a-umlaut in UTF-8,
    // not a capital.
    ASSERT_EQ(dos_.resolve("\\\x84" "B.TXT", true, created), DosOk);
    EXPECT_EQ(created, host("äB.TXT"));
}

TEST_F(DosFilesTest, CurrentDirectoryPerDrive) {
    write("Work/Run/file.txt", "x");
    const testing::TempDirectory second("zz_dosfiles_e");
    const fs::path& eRoot = second.path();
    second.write("Sub/e.dat", "e");
    // The drive letter may be small and the root may end in a slash. The slash must not show up
    // doubled in the host paths built below.
    ASSERT_TRUE(dos_.setDrive('e', eRoot.string() + "/"));

    EXPECT_EQ(dos_.currentDirectory(), "D:\\");
    // A relative name starts at the drive's current directory. The result is reported in capitals
    // with a closing backslash, however the host spells it.
    EXPECT_EQ(dos_.changeDirectory("work"), DosOk);
    EXPECT_EQ(dos_.currentDirectory(), "D:\\WORK\\");
    EXPECT_EQ(dos_.changeDirectory("Run\\"), DosOk);
    EXPECT_EQ(dos_.currentDirectory(), "D:\\WORK\\RUN\\");
    EXPECT_EQ(dos_.hostPath("FILE.TXT"), host("Work/Run/file.txt"));
    EXPECT_EQ(dos_.hostPath("..\\RUN\\FILE.TXT"), host("Work/Run/file.txt"));

    // Changing E:'s directory leaves the current drive alone.
    EXPECT_EQ(dos_.changeDirectory("E:\\SUB"), DosOk);
    EXPECT_EQ(dos_.currentDrive(), 'D');
    EXPECT_EQ(dos_.currentDirectory('E'), "E:\\SUB\\");
    EXPECT_EQ(dos_.hostPath("E:E.DAT"), (eRoot / "Sub" / "e.dat").string());

    EXPECT_EQ(dos_.changeDirectory("\\NOWHERE"), DosPathNotFound);
    // FILE.TXT does exist in the current directory, but as a file, and gets the same code as a
    // name that is not there. Neither failure moves the current directory.
    EXPECT_EQ(dos_.changeDirectory("FILE.TXT"), DosPathNotFound);
    EXPECT_EQ(dos_.currentDirectory(), "D:\\WORK\\RUN\\");
    EXPECT_EQ(dos_.changeDirectory("X:\\"), DosCriticalUnknownUnit);
    // The same unknown letter gives two codes: changeDirectory reports a critical error,
    // changeDrive the ordinary DosInvalidDrive.
    EXPECT_EQ(dos_.changeDrive('X'), DosInvalidDrive);
    EXPECT_EQ(dos_.changeDrive('e'), DosOk);
    EXPECT_EQ(dos_.currentDirectory(), "E:\\SUB\\");
    // C: is listed although the test mapped just D: and E:, because a new DosFileSystem already
    // has it.
    EXPECT_EQ(dos_.mappedDrives(), "CDE");
}

TEST_F(DosFilesTest, MissingDriveRootIsACriticalError) {
    // An absolute root is accepted even if it does not exist. Its absence comes out at the first
    // use, as a drive that is not ready, while a relative root is refused at once.
    ASSERT_TRUE(dos_.setDrive('F', (root_ / "gone").string()));
    std::string out;
    EXPECT_EQ(dos_.resolve("F:\\X", false, out), DosCriticalNotReady);
    DosFind find;
    DosDirEntry e;
    EXPECT_EQ(find.first(dos_, "F:\\*.*", DosAttrDirectory, e), DosCriticalNotReady);
    DosFile f;
    // Create makes files, not drive roots, so it fails like the search above.
    EXPECT_EQ(f.open(dos_, "F:\\X", DosOpenMode::Create), DosCriticalNotReady);
    EXPECT_TRUE(isCriticalError(DosCriticalNotReady));
    EXPECT_FALSE(dos_.setDrive('G', "relative/path"));
}

TEST_F(DosFilesTest, DosPathOfHostPaths) {
    write("Work/Run/some file.txt", "x");
    // Directories come back with a closing backslash and files without one, whether or not the
    // host path ended in a slash.
    EXPECT_EQ(dos_.dosPathOf(host("Work/Run")), "D:\\WORK\\RUN\\");
    EXPECT_EQ(dos_.dosPathOf(host("Work/Run") + "/"), "D:\\WORK\\RUN\\");
    EXPECT_EQ(dos_.dosPathOf(host("Work/Run/some file.txt")), "D:\\WORK\\RUN\\SOME FILE.TXT");
    EXPECT_EQ(dos_.dosPathOf(root_.string()), "D:\\");
    // Outside D: the host root drive C: holds it.
    EXPECT_EQ(dos_.dosPathOf("/"), "C:\\");
    EXPECT_EQ(dos_.dosPathOf("relative"), "");
    dos_.removeDrive('C');
    // With C: removed no mapped drive contains the host root, and an empty string says so.
    EXPECT_EQ(dos_.dosPathOf("/"), "");

    // Takes over a host directory as current drive and directory in one step, which works only if
    // some mapped drive contains it.
    EXPECT_EQ(dos_.adoptHostDirectory(host("Work/Run")), DosOk);
    EXPECT_EQ(dos_.currentDrive(), 'D');
    EXPECT_EQ(dos_.currentDirectory(), "D:\\WORK\\RUN\\");
    EXPECT_EQ(dos_.adoptHostDirectory("/usr"), DosPathNotFound);  // C: is gone
    EXPECT_FALSE(DosFileSystem::hostWorkingDirectory().empty());
}

TEST_F(DosFilesTest, WildcardMatching) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.*", "A.TXT", true},       {"*.*", "NOEXT", true},       {"*.*", ".", true},
        {"*.*", "..", true},          {"*", "NOEXT", true},          {"*", "A.TXT", false},
        {"*.", "NOEXT", true},        {"*.", "A.TXT", false},        {"*.TXT", "a.txt", true},
        {"*.TXT", "A.TX", false},     {"?.TXT", "A.TXT", true},      {"?.TXT", "AB.TXT", false},
        {"??.TXT", "A.TXT", true},    {"A?C.*", "ABC.D", true},      {"A?C.*", "AC.D", false},
        {"AB*XY.*", "ABCDE.F", true}, {"*.B?", "X.B", true},         {"*.B?", "X.BAK", false},
        {"0000.INX", "0000.inx", true}, {"0000.INX", "0000.INX.BAK", false},
        {"LONG*.D?C", "LONGNAME.DOC", true}, {"*.*", "LONGER NAME.TEXT", true},
        {"*.BPM", "STANDARD.BPV", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dosNameMatches(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

TEST_F(DosFilesTest, FindFirstNextWithPatternsAndAttributes) {
    write("dir/A.TXT", "a");
    write("dir/b.txt", "bb");
    write("dir/LongName.doc", "");
    write("dir/noext", "");
    // A leading dot on the host counts as the hidden attribute, so this name appears just in the
    // case whose mask has the hidden bit.
    write("dir/.hidden", "");
    fs::create_directories(root_ / "dir" / "Sub");
    fs::create_directories(root_ / "empty");
    struct Case {
        const char* pattern;
        uint8_t mask;
        int result;
        std::vector<std::string> names;
    };
    const uint8_t dirs = DosAttrDirectory;
    // The mask adds kinds to the ordinary files and does not filter them out, except that the
    // volume bit alone finds nothing. Three failures are told apart: a plain name that is absent
    // gives DosFileNotFound, a pattern without a hit DosNoMoreFiles, and a bad directory
    // DosPathNotFound.
    const Case cases[] = {
        {"\\DIR\\*.*", 0, DosOk, {"A.TXT", "B.TXT", "LONGNAME.DOC", "NOEXT"}},
        {"\\DIR\\*.*", dirs, DosOk, {".", "..", "A.TXT", "B.TXT", "LONGNAME.DOC", "NOEXT", "SUB"}},
        {"\\DIR\\*.*", dirs | DosAttrHidden, DosOk,
         {".", "..", ".HIDDEN", "A.TXT", "B.TXT", "LONGNAME.DOC", "NOEXT", "SUB"}},
        {"\\DIR\\*.TXT", 0, DosOk, {"A.TXT", "B.TXT"}},
        {"dir/?.txt", 0, DosOk, {"A.TXT", "B.TXT"}},
        {"\\DIR\\*", dirs, DosOk, {".", "..", "NOEXT", "SUB"}},
        {"\\DIR\\B.TXT", 0, DosOk, {"B.TXT"}},
        {"\\DIR\\SUB", 0, DosFileNotFound, {}},  // a directory needs the directory bit
        {"\\DIR\\SUB", dirs, DosOk, {"SUB"}},
        {"\\DIR\\NOPE.TXT", 0, DosFileNotFound, {}},
        {"\\DIR\\*.XYZ", 0, DosNoMoreFiles, {}},
        {"\\DIR\\*.*", DosAttrVolume, DosNoMoreFiles, {}},
        {"\\MISSING\\*.*", dirs, DosPathNotFound, {}},
        {"\\DIR\\A.TXT\\*.*", dirs, DosPathNotFound, {}},
        {"\\EMPTY\\*.*", 0, DosNoMoreFiles, {}},
        {"\\EMPTY\\*.*", dirs, DosOk, {".", ".."}},
        // A drive root has no "." and "..".
        {"\\*.*", dirs, DosOk, {"DIR", "EMPTY"}},
        {"D:*.*", dirs, DosOk, {"DIR", "EMPTY"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        int r = 0;
        auto names = findAll(c.pattern, c.mask, &r);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(DosFilesTest, FindReportsAttributesSizeAndDate) {
    write("f/DATA.BIN", "12345");
    write("f/RO.TXT", "");
    fs::create_directories(root_ / "f" / "d");
    // The odd second is chosen on purpose: DOS stores seconds halved, so 31 is kept as 15 and
    // reads back as 30.
    const DosDateTime stamp{packDosDate(1994, 7, 15), packDosTime(13, 45, 31)};
    ASSERT_EQ(dos_.setDateTime("\\F\\DATA.BIN", stamp), DosOk);
    ASSERT_EQ(dos_.setAttributes("\\F\\RO.TXT", DosAttrReadOnly), DosOk);

    DosFind find;
    DosDirEntry e;
    std::map<std::string, DosDirEntry> seen;
    for (int r = find.first(dos_, "\\F\\*.*", DosAttrDirectory, e); r == DosOk; r = find.next(e)) seen[e.name] = e;
    // The five are the dot entries, D, DATA.BIN and RO.TXT.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen["DATA.BIN"].size, 5u);
    EXPECT_EQ(seen["DATA.BIN"].attributes, DosAttrArchive);
    EXPECT_EQ(seen["DATA.BIN"].stamp.date, stamp.date);
    EXPECT_EQ(seen["DATA.BIN"].stamp.time, packDosTime(13, 45, 30));  // two-second steps
    // Only the read-only bit was set, yet the archive bit is reported along with it.
    EXPECT_EQ(seen["RO.TXT"].attributes, DosAttrArchive | DosAttrReadOnly);
    EXPECT_EQ(seen["D"].attributes & DosAttrDirectory, DosAttrDirectory);
    EXPECT_EQ(seen["D"].size, 0u);
    EXPECT_EQ(seen["."].attributes & DosAttrDirectory, DosAttrDirectory);
}

TEST_F(DosFilesTest, DatePacking) {
    // A date packs years since 1980 from bit 9, the month from bit 5 and the day below: 1 January
    // 1980 is (1 << 5) | 1, or 0x21. The highest year, 2107, is 127 and fills its seven bits.
    EXPECT_EQ(packDosDate(1980, 1, 1), 0x21);
    EXPECT_EQ(packDosDate(2107, 12, 31), 0xFF9F);
    EXPECT_EQ(packDosDate(1970, 0, 0), 0x21);  // clamped
    EXPECT_EQ(packDosTime(23, 59, 59), (23 << 11) | (59 << 5) | 29);
    DosDateTime now = dosNow();
    // Shifting by nine leaves the years since 1980, so 40 stands for 2020.
    EXPECT_GE(now.date >> 9, 40);  // after 2020
}

TEST_F(DosFilesTest, FileReadWriteSeek) {
    DosFile f;
    ASSERT_EQ(f.open(dos_, "\\NEW.DAT", DosOpenMode::Create), DosOk);
    EXPECT_TRUE(f.isOpen());
    EXPECT_TRUE(f.write("hello world"));
    EXPECT_EQ(f.size(), 11);
    EXPECT_EQ(f.tell(), 11);
    EXPECT_EQ(f.seek(6), 6);
    char buf[16] = {};
    // From position 6 of 11 bytes just five are left, and a short read returns that count. The
    // next read gives 0 for the end of the file, which differs from the -1 of a closed one.
    EXPECT_EQ(f.read(buf, sizeof buf), 5);
    EXPECT_EQ(std::string(buf, 5), "world");
    EXPECT_EQ(f.read(buf, sizeof buf), 0);
    EXPECT_EQ(f.seek(-5, DosSeek::End), 6);
    // The target would be 6 - 100, before the start of the file, so the seek fails.
    EXPECT_EQ(f.seek(-100, DosSeek::Current), -1);
    EXPECT_TRUE(f.truncate(5));
    EXPECT_EQ(f.size(), 5);
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.isOpen());
    EXPECT_EQ(f.read(buf, 1), -1);
    EXPECT_FALSE(f.write("x"));

    // Create empties an existing file; Read cannot write.
    ASSERT_EQ(f.open(dos_, "\\new.dat", DosOpenMode::Read), DosOk);
    EXPECT_FALSE(f.write("x"));
    // Moving hands over the open file together with its position. The source ends up closed, and
    // reading through the new owner starts at the first of the five bytes.
    DosFile moved = std::move(f);
    EXPECT_FALSE(f.isOpen());
    EXPECT_TRUE(moved.isOpen());
    EXPECT_EQ(moved.read(buf, sizeof buf), 5);
    // The object is still open for reading here; opening it again replaces the old file with the
    // newly emptied one.
    ASSERT_EQ(moved.open(dos_, "\\NEW.DAT", DosOpenMode::Create), DosOk);
    EXPECT_EQ(moved.size(), 0);
}

TEST_F(DosFilesTest, OpenErrors) {
    write("ro.txt", "keep");
    fs::create_directories(root_ / "sub");
    ASSERT_EQ(dos_.setAttributes("RO.TXT", DosAttrReadOnly), DosOk);
    // Opening a pipe would block the program: it is no file, and find skips it.
    ASSERT_EQ(mkfifo(host("pipe").c_str(), 0666), 0);
    EXPECT_EQ(findAll("\\*.*", DosAttrDirectory), (std::vector<std::string>{"RO.TXT", "SUB"}));
    struct Case {
        const char* path;
        DosOpenMode mode;
        int result;
    };
    // The last name and the directory before it fail with different codes, and anything that
    // exists but is no regular file is denied. A read-only file can be opened for reading alone.
    const Case cases[] = {
        {"\\MISSING.TXT", DosOpenMode::Read, DosFileNotFound},
        {"\\MISSING.TXT", DosOpenMode::ReadWrite, DosFileNotFound},
        {"\\NODIR\\X.TXT", DosOpenMode::Create, DosPathNotFound},
        {"\\SUB", DosOpenMode::Read, DosAccessDenied},
        {"\\SUB", DosOpenMode::Create, DosAccessDenied},
        {"\\RO.TXT", DosOpenMode::Write, DosAccessDenied},  // even for the super-user
        {"\\RO.TXT", DosOpenMode::Create, DosAccessDenied},
        {"\\RO.TXT", DosOpenMode::Read, DosOk},
        {"\\PIPE", DosOpenMode::Read, DosAccessDenied},
        {"\\PIPE", DosOpenMode::Create, DosAccessDenied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A new object for each case, so isOpen cannot reflect an earlier success.
        DosFile f;
        EXPECT_EQ(f.open(dos_, c.path, c.mode), c.result);
        EXPECT_EQ(f.isOpen(), c.result == DosOk);
    }
    // Reads past the DOS layer to prove that the denied Create did not empty the file before
    // refusing.
    std::ifstream in(host("ro.txt"));
    std::string content;
    in >> content;
    EXPECT_EQ(content, "keep");
}

TEST_F(DosFilesTest, DirectoryOperations) {
    write("a/file.txt", "x");
    write("a/ro.txt", "x");
    write("b.txt", "x");
    ASSERT_EQ(dos_.setAttributes("\\A\\RO.TXT", DosAttrReadOnly | DosAttrArchive), DosOk);
    uint8_t attr = 0;
    ASSERT_EQ(dos_.getAttributes("\\A\\RO.TXT", attr), DosOk);
    EXPECT_EQ(attr, DosAttrReadOnly | DosAttrArchive);
    ASSERT_EQ(dos_.getAttributes("\\A", attr), DosOk);
    EXPECT_EQ(attr & DosAttrDirectory, DosAttrDirectory);
    // The attributes of a directory can be read but not set, not even to the value it already has.
    EXPECT_EQ(dos_.setAttributes("\\A", DosAttrDirectory), DosAccessDenied);
    EXPECT_EQ(dos_.getAttributes("\\NONE", attr), DosFileNotFound);

    // The read-only bit protects a file from deletion until it is cleared, as it is a few lines
    // below.
    EXPECT_EQ(dos_.remove("\\A\\RO.TXT"), DosAccessDenied);
    EXPECT_EQ(dos_.remove("\\A"), DosAccessDenied);
    EXPECT_EQ(dos_.remove("\\A\\NONE.TXT"), DosFileNotFound);
    EXPECT_EQ(dos_.setAttributes("\\A\\RO.TXT", 0), DosOk);
    EXPECT_EQ(dos_.remove("\\A\\RO.TXT"), DosOk);
    EXPECT_FALSE(fs::exists(root_ / "a" / "ro.txt"));

    EXPECT_EQ(dos_.rename("\\B.TXT", "\\A\\FILE.TXT"), DosAccessDenied);  // target exists
    // A rename may move a file to another directory of the same drive, and the new name reaches
    // the host as typed.
    EXPECT_EQ(dos_.rename("\\B.TXT", "\\A\\MOVED.TXT"), DosOk);
    EXPECT_TRUE(fs::exists(root_ / "a" / "MOVED.TXT"));
    EXPECT_EQ(dos_.rename("\\NONE.TXT", "\\X.TXT"), DosFileNotFound);
    EXPECT_EQ(dos_.rename("\\A\\MOVED.TXT", "\\NODIR\\X.TXT"), DosPathNotFound);
    // Different drive letters count as different devices, even though C: is the host root and so
    // holds the directory of D: as well.
    EXPECT_EQ(dos_.rename("\\A\\MOVED.TXT", "C:\\X.TXT"), DosNotSameDevice);

    EXPECT_EQ(dos_.makeDirectory("\\NEWDIR"), DosOk);
    EXPECT_TRUE(fs::is_directory(root_ / "NEWDIR"));
    // The directory exists as NEWDIR; the lookup ignores case, so a second one differing only in
    // case is not made.
    EXPECT_EQ(dos_.makeDirectory("\\newdir"), DosAccessDenied);
    EXPECT_EQ(dos_.makeDirectory("\\X\\Y"), DosPathNotFound);
    EXPECT_EQ(dos_.removeDirectory("\\A"), DosAccessDenied);  // not empty
    // A file is no directory to remove, so it gets the same code as a name that does not exist.
    EXPECT_EQ(dos_.removeDirectory("\\A\\FILE.TXT"), DosPathNotFound);
    EXPECT_EQ(dos_.removeDirectory("\\NONE"), DosPathNotFound);
    EXPECT_EQ(dos_.removeDirectory("\\"), DosAccessDenied);
    ASSERT_EQ(dos_.changeDirectory("\\NEWDIR"), DosOk);
    // The current directory is refused although it is empty, so the test has to step out before it
    // can remove it.
    EXPECT_EQ(dos_.removeDirectory("\\NEWDIR"), DosRemoveCurrentDirectory);
    ASSERT_EQ(dos_.changeDirectory(".."), DosOk);
    EXPECT_EQ(dos_.removeDirectory("NEWDIR"), DosOk);
    EXPECT_FALSE(fs::exists(root_ / "NEWDIR"));

    EXPECT_TRUE(dos_.fileExists("\\A\\FILE.TXT"));
    EXPECT_FALSE(dos_.fileExists("\\A"));
    EXPECT_TRUE(dos_.directoryExists("\\A\\"));
    EXPECT_FALSE(dos_.directoryExists("\\A\\FILE.TXT"));
    EXPECT_TRUE(dos_.sameFile("\\A\\FILE.TXT", "a/file.txt"));
    EXPECT_FALSE(dos_.sameFile("\\A\\FILE.TXT", "\\A\\MOVED.TXT"));
    // A file that does not exist is not the same as any other, and asking is no error.
    EXPECT_FALSE(dos_.sameFile("\\A\\FILE.TXT", "\\A\\NONE.TXT"));
}

TEST_F(DosFilesTest, DateAndTimeOfFiles) {
    write("t.txt", "x");
    const DosDateTime stamp{packDosDate(1989, 6, 1), packDosTime(12, 0, 0)};
    DosDateTime read;
    ASSERT_EQ(dos_.setDateTime("T.TXT", stamp), DosOk);
    ASSERT_EQ(dos_.getDateTime("t.txt", read), DosOk);
    EXPECT_EQ(read.date, stamp.date);
    EXPECT_EQ(read.time, stamp.time);
    EXPECT_EQ(dos_.getDateTime("NONE", read), DosFileNotFound);

    // A date set on an open file holds even when writes follow.
    DosFile f;
    ASSERT_EQ(f.open(dos_, "T.TXT", DosOpenMode::ReadWrite), DosOk);
    // Even seconds again, so that the stamp survives the two-second steps and can be compared
    // exactly.
    const DosDateTime other{packDosDate(2001, 2, 3), packDosTime(4, 5, 6)};
    EXPECT_TRUE(f.setDateTime(other));
    // Writing would normally set the host's modification time to now. The chosen date therefore
    // has to outlast both this write and the close.
    EXPECT_TRUE(f.write("more"));
    EXPECT_TRUE(f.close());
    ASSERT_EQ(dos_.getDateTime("T.TXT", read), DosOk);
    EXPECT_EQ(read.date, other.date);
    EXPECT_EQ(read.time, other.time);
}

TEST_F(DosFilesTest, DiscardRemovesOnlyTheWrittenFile) {
    DosFile f;
    ASSERT_EQ(f.open(dos_, "\\PART.TMP", DosOpenMode::Create), DosOk);
    EXPECT_TRUE(f.write("partial"));
    EXPECT_TRUE(f.discard());
    EXPECT_FALSE(f.isOpen());
    EXPECT_FALSE(fs::exists(root_ / "PART.TMP"));
    // The first call closed and deleted the file, so a second one has nothing to act on and
    // returns false.
    EXPECT_FALSE(f.discard());
}

TEST_F(DosFilesTest, CreateNewRefusesTakenNames) {
    write("taken.txt", "x");
    DosFile f;
    // The taken name is stored in small letters, so an exclusive create by the host alone would
    // not notice the clash on a case-sensitive file system. The refused open leaves the object
    // ready for the next one.
    EXPECT_EQ(f.open(dos_, "TAKEN.TXT", DosOpenMode::CreateNew), DosFileExists);
    EXPECT_EQ(f.open(dos_, "FRESH.TXT", DosOpenMode::CreateNew), DosOk);
    EXPECT_TRUE(f.write("y"));
    EXPECT_TRUE(f.flush());
}

TEST_F(DosFilesTest, ReplaceFileWritesWholeFilesOrNothing) {
    // Lists the host directory directly, so a leftover temporary file shows here even though DOS
    // searches hide it.
    auto entries = [&] {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(root_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    auto content = [&](const std::string& rel) {
        std::ifstream in(root_ / rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    write("keep.ini", "old");
    // Group read without read for others is a recognisable set of permissions: the replaced file
    // must come out with the same one.
    fs::permissions(root_ / "keep.ini", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    {
        DosReplaceFile r;
        ASSERT_EQ(r.begin(dos_, "KEEP.INI"), DosOk);
        EXPECT_TRUE(r.write("new contents"));
        // The temporary file is hidden from listings while it is written.
        EXPECT_EQ(findAll("*.*", DosAttrDirectory), (std::vector<std::string>{"KEEP.INI"}));
        // Until commit the new text is only in the temporary file, and readers of the target still
        // see the old contents.
        EXPECT_EQ(content("keep.ini"), "old");
        EXPECT_TRUE(r.commit());
    }
    EXPECT_EQ(content("keep.ini"), "new contents");
    // The file was opened as KEEP.INI, but the existing host spelling is kept and no second file
    // appears.
    EXPECT_EQ(entries(), (std::vector<std::string>{"keep.ini"}));
    EXPECT_EQ(fs::status(root_ / "keep.ini").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    {
        // Leaving the block destroys the object uncommitted, and that has to remove the temporary
        // file. The checks after the next block cover both cases.
        DosReplaceFile r;  // abandoned without commit
        ASSERT_EQ(r.begin(dos_, "KEEP.INI"), DosOk);
        EXPECT_TRUE(r.write("lost"));
    }
    {
        DosReplaceFile r;  // a failed write
        ASSERT_EQ(r.begin(dos_, "KEEP.INI"), DosOk);
        EXPECT_TRUE(r.write("half"));
        // Once marked as failed, the replacement refuses further writes and the commit, so half a
        // file never takes the target's place.
        r.markFailed();
        EXPECT_FALSE(r.write("more"));
        EXPECT_FALSE(r.commit());
    }
    EXPECT_EQ(content("keep.ini"), "new contents");
    EXPECT_EQ(entries(), (std::vector<std::string>{"keep.ini"}));

    DosReplaceFile r;
    ASSERT_EQ(r.begin(dos_, "NEW.INX"), DosOk);
    EXPECT_TRUE(r.write("index"));
    EXPECT_TRUE(r.commit());
    EXPECT_FALSE(r.commit());  // nothing left to commit
    EXPECT_EQ(content("NEW.INX"), "index");

    write("ro.ini", "ro");
    fs::create_directories(root_ / "dir");
    ASSERT_EQ(dos_.setAttributes("RO.INI", DosAttrReadOnly), DosOk);
    // A target that may not be replaced is refused at begin, before any data is written. The same
    // object is used for all refusals.
    EXPECT_EQ(r.begin(dos_, "RO.INI"), DosAccessDenied);
    EXPECT_EQ(r.begin(dos_, "DIR"), DosAccessDenied);
    EXPECT_EQ(r.begin(dos_, "\\NODIR\\X.INI"), DosPathNotFound);
    EXPECT_EQ(r.begin(dos_, "Q:\\X.INI"), DosCriticalUnknownUnit);
    // After a failed begin there is nothing open, so write and commit return false.
    EXPECT_FALSE(r.write("x"));
    EXPECT_FALSE(r.commit());
    EXPECT_EQ(content("ro.ini"), "ro");
}

TEST_F(DosFilesTest, ReplacingWithTheDirectoryLockWaitsForAnotherWriter) {
    const ReplaceRules locked{.lockDirectory = true};
    const std::string target = host("0000.INX");
    // Another program writing in the directory: its own open description.
    const int other = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other, 0);
    // A flock belongs to the open file description, so this descriptor conflicts with the one
    // DosReplaceFile opens although both are in one process. The lock is taken before the thread
    // starts, so beginHost is sure to meet it.
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    std::atomic<bool> released{false};
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Set before the unlock: whoever gets the lock afterwards must find the flag true. In the
        // other order the check below could fail by chance.
        released = true;
        ::flock(other, LOCK_UN);
    });
    {
        DosReplaceFile r;
        ASSERT_EQ(r.beginHost(target, locked), DosOk);
        // True only if beginHost waited for the lock instead of going ahead without it.
        EXPECT_TRUE(released);
        // While this one writes, the other waits.
        EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
        EXPECT_TRUE(r.write("index"));
        EXPECT_TRUE(r.commit());
    }
    // The thread uses the descriptor, so it has to be finished before the test locks and closes it
    // again.
    writer.join();
    // Committed, the lock is free again; a writer that never lets go refuses.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    DosReplaceFile stuck;
    // The other descriptor keeps its lock this time. Waiting has a limit, after which begin gives
    // up with DosAccessDenied.
    EXPECT_EQ(stuck.beginHost(target, locked), DosAccessDenied);
    EXPECT_EQ(stuck.beginHost(target), DosOk);  // without the lock nobody waits
    // Drops the started replacement, so the final check still finds the text committed earlier.
    stuck.abandon();
    ::close(other);
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "index");
}

}  // namespace
}  // namespace zz
