// The dialogs "Teilnehmer" (with "Suchpfade"), "Farben" and "Land" in the
// real executable: each run changes settings through the dialogs, confirms
// or cancels, and the files written are compared byte for byte with those
// of a run that changed nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/user_data.h"
#include "golden_image.h"
#include "program_run.h"

namespace zz {
namespace {

using e2e::RunDirectory;
using e2e::RunResult;

constexpr uint16_t kDeleteQuestion = 63;

const UserData kStandard{"0123456789", "0001", "98765", "kennwort", "zusatz"};
const SearchPaths kStandardPaths{{"C:\\", "C:\\", "C:\\", "C:\\"}};

std::string userFile(const UserData& user, const SearchPaths& paths) {
    UserDataStore store;
    store.user = user;
    store.paths = paths;
    return store.encode();
}

// `text` with its line `from` replaced by `to` (whole lines, CR LF ended).
std::string replacedLine(const std::string& text, const std::string& from, const std::string& to) {
    const std::string line = "\r\n" + from + "\r\n";
    const size_t at = text.find(line);
    if (at == std::string::npos) return "(no line " + from + ")";
    return text.substr(0, at) + "\r\n" + to + "\r\n" + text.substr(at + line.size());
}

class SettingsUserEndToEnd : public ::testing::Test {
protected:
    // A first run that changes nothing writes the configuration every later
    // run is compared with.
    void SetUp() override {
        dir.write("STANDARD.BPT", userFile(kStandard, kStandardPaths));
        const RunResult r = dir.run("wait 2\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        baseline = dir.read("ZOZIZOZU.INI");
        ASSERT_NE(baseline.find("\r\nUsername=STANDARD\r\n"), std::string::npos) << baseline;
    }

    RunResult run(const std::string& script) {
        RunResult r = dir.run(script);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r;
    }

    RunDirectory dir;
    std::string baseline;
};

// The access fields typed over the loaded ones, the first search path set to
// a new directory below the working directory, the file named ANNA.
constexpr const char* kUserEdits =
    "key Ctrl+F10\n"
    "key Alt+T\nkey Ctrl+Y\ntext 4711\n"
    "key Alt+M\nkey Ctrl+Y\ntext 0002\n"
    "key Alt+K\nkey Ctrl+Y\ntext 12345\n"
    "key Alt+P\nkey Ctrl+Y\ntext neu pw\n"
    "key Alt+Z\nkey Ctrl+Y\n"
    "key Alt+S\nkey Alt+M\nkey Ctrl+Y\ntext post\nkey Enter\nwait 6\n"
    "key Alt+N\nkey Ctrl+Y\ntext anna\n";

TEST_F(SettingsUserEndToEnd, TeilnehmerOkWritesTheUserFileAndItsName) {
    run(std::string(kUserEdits) + "key Enter\nwait 6\n");
    const SearchPaths paths{{"post", "C:\\", "C:\\", "C:\\"}};
    EXPECT_EQ(dir.read("ANNA.BPT"), userFile({"4711", "0002", "12345", "neu pw", ""}, paths));
    // Made as typed (DOS names are found in any case).
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("post")));
    EXPECT_EQ(dir.read("ZOZIZOZU.INI"), replacedLine(baseline, "Username=STANDARD", "Username=ANNA"));
    EXPECT_EQ(dir.read("STANDARD.BPT"), userFile(kStandard, kStandardPaths));
}

TEST_F(SettingsUserEndToEnd, TeilnehmerAbbruchWritesNothing) {
    run(std::string(kUserEdits) + "key Esc\nwait 6\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("ANNA.BPT")));
    EXPECT_EQ(dir.read("ZOZIZOZU.INI"), baseline);
    EXPECT_EQ(dir.read("STANDARD.BPT"), userFile(kStandard, kStandardPaths));
}

TEST_F(SettingsUserEndToEnd, TeilnehmerLadenThenAbbruchKeepsTheLoadedUser) {
    dir.write("MEIER.BPT", userFile({"1", "2", "3", "4", "5"}, kStandardPaths));
    run("key Ctrl+F10\nkey Alt+N\nkey Ctrl+Y\ntext meier\nkey Alt+L\nwait 6\nkey Esc\nwait 6\n");
    EXPECT_EQ(dir.read("ZOZIZOZU.INI"), replacedLine(baseline, "Username=STANDARD", "Username=MEIER"));
}

TEST_F(SettingsUserEndToEnd, TeilnehmerDeletingAUserFileAfterTheQuestion) {
    dir.write("MEIER.BPT", userFile({"1", "2", "3", "4", "5"}, kStandardPaths));
    const RunResult r = run("key Ctrl+F10\nkey Alt+N\nkey Ctrl+Y\ntext meier\nkey Alt+E\nkey Enter\nwait 6\n"
                            "key Esc\nwait 6\n");
    EXPECT_NE(r.err.find(e2e::messageText(kDeleteQuestion)), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("MEIER.BPT")));
    EXPECT_EQ(dir.read("ZOZIZOZU.INI"), baseline);
}

TEST_F(SettingsUserEndToEnd, FarbenOkAbbruchAndStandard) {
    // Menu text one colour down, confirmed.
    run("key Alt+O\ntext f\nkey Down\nkey Tab\nkey Tab\nkey Down\nkey Enter\nwait 6\n");
    const std::string changed = dir.read("ZOZIZOZU.INI");
    EXPECT_EQ(changed, replacedLine(baseline, "Menunormv=0", "Menunormv=1"));
    // The same change cancelled leaves the file and the screen as they were.
    run("shot before.png\nkey Alt+O\ntext f\nkey Down\nkey Tab\nkey Tab\nkey Down\nkey Esc\nwait 6\n"
        "shot after.png\n");
    EXPECT_EQ(dir.read("ZOZIZOZU.INI"), changed);
    // (Left of the mouse panel, whose clock runs on.)
    const testing::TestImage before = testing::leftPart(testing::readImage(dir.file("before.png").string()), 512);
    ASSERT_FALSE(before.rgb.empty());
    EXPECT_EQ(before.rgb, testing::leftPart(testing::readImage(dir.file("after.png").string()), 512).rgb);
    // Standard brings back the defaults.
    run("key Alt+O\ntext f\nkey Alt+S\nwait 6\n");
    EXPECT_EQ(dir.read("ZOZIZOZU.INI"), baseline);
}

TEST_F(SettingsUserEndToEnd, LandOkWritesTheCountryAndAbbruchNothing) {
    run("key Alt+O\ntext l\nkey Alt+S\nkey Esc\nwait 6\n");
    EXPECT_EQ(dir.read("ZOZIZOZU.INI"), baseline);
    run("key Alt+O\ntext l\nkey Alt+S\nkey Enter\nwait 6\n");
    EXPECT_EQ(dir.read("ZOZIZOZU.INI"), replacedLine(baseline, "Country=DEUTSCHLAND", "Country=SCHWEIZ"));
}

}  // namespace
}  // namespace zz
