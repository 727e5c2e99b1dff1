#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "config/user_data.h"
#include "recording_messages.h"
#include "temp_directory.h"
#include "platform/host_file_system.h"
#include "platform/memory_file_system.h"

namespace fs = std::filesystem;
using namespace zz;

namespace {

using RecordingSink = zz::testing::RecordingMessages;

class UserDataFiles : public ::testing::Test {
public:
    std::string path(const std::string& name) const { return temp_.file(name).string(); }
    void write(const std::string& name, const std::string& bytes) { temp_.write(name, bytes); }
    std::string read(const std::string& name) { return temp_.read(name); }

    zz::testing::TempDirectory temp_{"zz_user"};
    const fs::path& dir_ = temp_.path();
    HostFileSystem files_;
};

UserDataStore sample() {
    UserDataStore s;
    s.user = {"123456789012", "0001", "KENNUNG", "geheim", "zusatz"};
    s.paths.path = {"C:\\BTX\\MITT\\", "C:\\BTX\\ANTW\\", "C:\\BTX\\INFO\\", "C:\\BTX\\TSW\\"};
    return s;
}

TEST_F(UserDataFiles, RoundTripKeepsFieldsAndPaths) {
    struct Case {
        const char* what;
        UserData in;
        UserData out;
    };
    const Case cases[] = {
        {"plain", {"1234", "1", "K", "pw", "zk"}, {"1234", "1", "K", "pw", "zk"}},
        {"full widths survive whole",
         {"123456789012", "0001", "ABCDEFGHIJKL", "12345678", "abcdefgh"},
         {"123456789012", "0001", "ABCDEFGHIJKL", "12345678", "abcdefgh"}},
        {"trailing blanks are lost", {"12 ", "1", "A B  ", "pw  ", "z\t"}, {"12", "1", "A B", "pw", "z"}},
        {"over-long fields are cut", {"1234567890123456789", "00012", "x", "123456789", "9"},
         {"123456789012", "0001", "x", "12345678", "9"}},
        {"empty", {}, {}},
        {"code page 437 letters", {"", "", "M\x81ller", "\x84\x94\x81\xE1", ""},
         {"", "", "M\x81ller", "\x84\x94\x81\xE1", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UserDataStore s = sample();
        s.user = c.in;
        ASSERT_EQ(s.saveUserData(files_, path("MEIER.BPT")), 1);
        UserDataStore r;
        ASSERT_EQ(r.loadUserData(files_, path("MEIER.BPT")), 1);
        EXPECT_EQ(r.user, c.out);
        EXPECT_EQ(r.paths, s.paths);
    }
}

TEST_F(UserDataFiles, BlockIsScrambledWithTheKeyAndPathsFollowInLines) {
    UserDataStore s = sample();
    s.paths.path = {"A", "", "C:\\X", "D"};
    std::string bytes = s.encode();
    std::string plain = "123456789012    0001            KENNUNG         geheim          zusatz          ";
    ASSERT_EQ(plain.size(), 80u);
    for (std::size_t i = 0; i < 80; ++i)
        EXPECT_EQ(static_cast<uint8_t>(bytes[i]),
                  static_cast<uint8_t>(static_cast<uint8_t>(plain[i]) + DefaultUserDataKey[i % 10]))
            << i;
    EXPECT_EQ(bytes.substr(80), "\r\nA\r\n\r\nC:\\X\r\nD\r\n");
    EXPECT_EQ(bytes.substr(0, 80).find("geheim"), std::string::npos);

    // Another installation's key reads other fields.
    UserDataKey other = DefaultUserDataKey;
    other[3] ^= 0x55;
    UserDataStore r(other);
    ASSERT_EQ(r.decode(bytes), 1);
    EXPECT_NE(r.user, s.user);
    r.setKey(DefaultUserDataKey);
    ASSERT_EQ(r.decode(bytes), 1);
    EXPECT_EQ(r.user, s.user);
}

TEST(UserDataKeys, ParsedFromTwentyHexDigits) {
    auto k = parseUserDataKey("00112233445566778899");
    ASSERT_TRUE(k);
    EXPECT_EQ((*k)[0], 0x00);
    EXPECT_EQ((*k)[9], 0x99);
    EXPECT_EQ(parseUserDataKey("aAbBcCdDeEfF00112233"), (UserDataKey{0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0, 0x11, 0x22, 0x33}));
    for (const char* bad : {"", "0011223344556677889", "001122334455667788990", "0011223344556677889G", "00 1122334455667788"})
        EXPECT_FALSE(parseUserDataKey(bad)) << bad;
}

TEST_F(UserDataFiles, UnreadableOrShortFilesChangeNothing) {
    write("SHORT.BPT", std::string(79, 'x'));
    write("EMPTY.BPT", "");
    fs::create_directory(dir_ / "DIR.BPT");
    for (const char* name : {"SHORT.BPT", "EMPTY.BPT", "MISSING.BPT", "DIR.BPT"}) {
        SCOPED_TRACE(name);
        UserDataStore s = sample();
        const UserDataStore before = s;
        EXPECT_EQ(s.loadUserData(files_, path(name)), 0);
        EXPECT_EQ(s.user, before.user);
        EXPECT_EQ(s.paths, before.paths);
    }
}

TEST_F(UserDataFiles, ReadingFollowsTheLineRules) {
    UserDataStore plainBlock;
    plainBlock.user = {"1", "2", "3", "4", "5"};
    const std::string block = plainBlock.encode().substr(0, 80);
    const std::string p150(150, 'p');
    const char zeroInPath[] = "\r\nA\0B\r\nB\r\nC\r\nD\r\n";
    struct Case {
        const char* what;
        std::string rest;
        std::array<std::string, 4> paths;
    };
    const Case cases[] = {
        {"CR LF lines", "\r\nA\r\nB\r\nC\r\nD\r\n", {"A", "B", "C", "D"}},
        {"LF lines, no final line end", "\nA\nB\nC\nD", {"A", "B", "C", "D"}},
        {"long path cut to 99, next line read on", "\r\n" + p150 + "\r\nB\r\nC\r\nD\r\n",
         {std::string(99, 'p'), "B", "C", "D"}},
        {"block's line holds more than its line end", "xyz\r\nA\r\nB\r\nC\r\nD\r\n", {"A", "B", "C", "D"}},
        {"block alone keeps the paths", "", {"old0", "old1", "old2", "old3"}},
        {"two paths, the others kept", "\r\nA\r\nB\r\n", {"A", "B", "old2", "old3"}},
        {"empty lines are empty paths", "\r\n\r\n\r\nC\r\n\r\n", {"", "", "C", ""}},
        {"a zero byte ends a path", std::string(zeroInPath, sizeof zeroInPath - 1), {"A", "B", "C", "D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("X.BPT", block + c.rest);
        UserDataStore s;
        s.paths.path = {"old0", "old1", "old2", "old3"};
        ASSERT_EQ(s.loadUserData(files_, path("X.BPT")), 1);
        EXPECT_EQ(s.user, plainBlock.user);
        EXPECT_EQ(s.paths.path, c.paths);
    }
}

TEST_F(UserDataFiles, HugeAndBinaryFilesLoadWithinTheCapacities) {
    std::mt19937 rng(1234);
    std::string binary(4096, '\0');
    for (char& c : binary) c = static_cast<char>(rng());
    write("BIN.BPT", binary);
    write("HUGE.BPT", std::string(80, 'A') + std::string(3'000'000, 'Q'));
    for (const char* name : {"BIN.BPT", "HUGE.BPT"}) {
        SCOPED_TRACE(name);
        UserDataStore s;
        ASSERT_EQ(s.loadUserData(files_, path(name)), 1);
        const std::string* fields[] = {&s.user.subscriberNumber, &s.user.coUserNumber, &s.user.connectionId,
                                       &s.user.personalPassword, &s.user.additionalPassword};
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_LE(fields[i]->size(), UserFieldCapacity[i]);
            EXPECT_EQ(fields[i]->find('\0'), std::string::npos);
            if (!fields[i]->empty()) {
                EXPECT_GE(static_cast<uint8_t>(fields[i]->back()), 33);
            }
        }
        for (const auto& p : s.paths.path) {
            EXPECT_LE(p.size(), SearchPathReadLimit);
            EXPECT_EQ(p.find_first_of(std::string("\r\n\0", 3)), std::string::npos);
        }
    }
}

TEST_F(UserDataFiles, SaveIsWholeAndPrivate) {
    UserDataStore s = sample();
    ASSERT_EQ(s.saveUserData(files_, path("MEIER.BPT")), 1);
    auto perms = fs::status(dir_ / "MEIER.BPT").permissions();
    EXPECT_EQ(perms & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(read("MEIER.BPT"), s.encode());
    // Nothing but the file itself is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

    // A path with a line end cannot shift the later paths.
    s.paths.path[0] = "C:\\A\r\nX";
    ASSERT_EQ(s.saveUserData(files_, path("MEIER.BPT")), 1);
    UserDataStore r;
    ASSERT_EQ(r.loadUserData(files_, path("MEIER.BPT")), 1);
    EXPECT_EQ(r.paths.path[0], "C:\\A");
    EXPECT_EQ(r.paths.path[1], s.paths.path[1]);
}

TEST_F(UserDataFiles, FailedSaveAnswersZeroAndKeepsTheOldFile) {
    UserDataStore s = sample();
    ASSERT_EQ(s.saveUserData(files_, path("MEIER.BPT")), 1);
    const std::string before = read("MEIER.BPT");
    s.user.subscriberNumber = "999";
    EXPECT_EQ(s.saveUserData(files_, (dir_ / "NO" / "SUCH.BPT").string()), 0);
    fs::create_directory(dir_ / "TARGET.BPT");
    EXPECT_EQ(s.saveUserData(files_, path("TARGET.BPT")), 0);

    // A directory that cannot be written (as an ordinary user only).
    fs::permissions(dir_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    std::ofstream probe(dir_ / "PROBE");
    if (!probe) {
        EXPECT_EQ(s.saveUserData(files_, path("MEIER.BPT")), 0);
    }
    probe.close();
    fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::add);
    fs::remove(dir_ / "PROBE");
    EXPECT_EQ(read("MEIER.BPT"), before);
}

// In memory: a write failing half way, and what the replacing file looks like.
TEST(UserDataSeam, SaveReplacesWholeOwnerOnlyOrKeepsTheOldFile) {
    MemoryFileSystem files;
    files.addFile("/home/MEIER.BPT", "old", 0444);  // read-only: still replaced, as any renamed file
    UserDataStore s = sample();
    ASSERT_EQ(s.saveUserData(files, "/home/MEIER.BPT"), 1);
    EXPECT_EQ(files.contents("/home/MEIER.BPT"), s.encode());
    EXPECT_EQ(files.permissions("/home/MEIER.BPT"), 0600u);

    files.setWritesFail(true);
    s.user.subscriberNumber = "999";
    EXPECT_EQ(s.saveUserData(files, "/home/MEIER.BPT"), 0);
    EXPECT_EQ(files.contents("/home/MEIER.BPT"), sample().encode());
    EXPECT_EQ(files.paths(), (std::vector<std::string>{"/home", "/home/MEIER.BPT"}));
}

TEST(UserDataSeam, ADeviceIsNoUserDataFile) {
    MemoryFileSystem files;
    files.addDevice("/home/MEIER.BPT");
    UserDataStore s = sample();
    EXPECT_EQ(s.loadUserData(files, "/home/MEIER.BPT"), 0);
    EXPECT_EQ(s.user, sample().user);
    EXPECT_EQ(s.saveUserData(files, "/home/MEIER.BPT"), 0);
}

TEST(UserDataNames, ExtensionAndUserName) {
    const std::pair<const char*, const char*> files[] = {
        {"STANDARD", "STANDARD.BPT"},
        {"MEIER.TXT", "MEIER.BPT"},
        {"meier.bpt", "meier.BPT"},
        {"C:\\A.B\\FILE", "C:\\A.B\\FILE.BPT"},
        {"C:\\A.B\\FILE.X", "C:\\A.B\\FILE.BPT"},
        {"", ".BPT"},
    };
    for (const auto& [in, out] : files) EXPECT_EQ(userDataFileName(in), out) << in;

    EXPECT_EQ(userNameFor("MEIER.BPT"), "MEIER");
    EXPECT_EQ(userNameFor("C:\\X\\MEIER"), "C:\\X\\MEIER");
    EXPECT_EQ(userNameFor("ABCDEFGHIJKL.BPT"), "ABCDEFGHIJKL");
    EXPECT_EQ(userNameFor("ABCDEFGHIJKLM"), std::nullopt);
}

TEST_F(UserDataFiles, UserNameFollowsLoadsAndSaves) {
    UserDataStore s = sample();
    std::string userName = "STANDARD";
    ASSERT_EQ(s.saveUserData(files_, "MEIER.BPT", path("MEIER.BPT"), userName), 1);
    EXPECT_EQ(userName, "MEIER");
    ASSERT_EQ(s.loadUserData(files_, "C:\\VERY\\LONG\\PATH\\MEIER", path("MEIER.BPT"), userName), 1);
    EXPECT_EQ(userName, "MEIER");  // too long for USERNAME: kept
    EXPECT_EQ(s.loadUserData(files_, "OTHER", path("OTHER.BPT"), userName), 0);
    EXPECT_EQ(userName, "MEIER");
}

TEST(UserDataDefaults, PathsStartAtTheHomeDirectory) {
    UserDataStore s = sample();
    s.resetToDefaults("C:\\ZZ\\");
    EXPECT_EQ(s.user, UserData{});
    for (const auto& p : s.paths.path) EXPECT_EQ(p, "C:\\ZZ\\");
}

TEST_F(UserDataFiles, StartUpFailureEmptiesUserNameAndShows60) {
    RecordingSink sink;
    UserDataStore s;
    std::string userName = "STANDARD";
    EXPECT_EQ(s.loadAtStartUp(files_, userName, path("STANDARD.BPT"), sink), 0);
    EXPECT_EQ(userName, "");
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0], (std::pair<int, uint16_t>{BoxError, 60}));

    sample().saveUserData(files_, path("STANDARD.BPT"));
    userName = "STANDARD";
    EXPECT_EQ(s.loadAtStartUp(files_, userName, path("STANDARD.BPT"), sink), 1);
    EXPECT_EQ(userName, "STANDARD");
    EXPECT_EQ(sink.shown.size(), 1u);
}

}  // namespace
