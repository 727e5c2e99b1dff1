// The dialogs "Teilnehmer", "Suchpfade" and "Land" over user data files and
// directories of a temporary home directory (the working directory, D:\).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../macro/command_fixture.h"
#include "user_settings_harness.h"

namespace zz {
namespace {

namespace fs = std::filesystem;
using testing::UserSettingsHarness;

// The fields stand in the order subscriber number, co-user number, connection id, personal
// password, additional password. Both users differ in each of them, so a comparison tells which
// file was loaded.
const UserData kStandard{"111", "1", "0815", "std", "stdzus"};
// Subscriber number and co-user number have 12 and 4 characters here, the full lengths the garbage
// file test allows for these fields.
const UserData kMeier{"123456789012", "0001", "4711", "geheim", "zusatz"};

// `dir` is a plain prefix and gets no separator: "D:\\S" yields D:\SMIT, D:\SANT and so on, while
// "D:\\" yields D:\MIT. The order is that of the path fields in the search path dialog.
SearchPaths pathsUnder(const std::string& dir) {
    return SearchPaths{{dir + "MIT", dir + "ANT", dir + "INF", dir + "TEL"}};
}

// Gives only the permission bits, without the file type. A file that cannot be examined yields -1,
// which equals no real mode, so a missing file fails the comparison too.
int modeOf(const fs::path& file) {
    struct stat st;
    return ::stat(file.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// Each test first queues its whole input on the host and then runs the dialog, which takes the
// keys until one of them closes it. A sequence therefore has to end with a key that closes the
// dialog, Esc or an accepted Enter. Message boxes need no keys: the harness notes their kind and
// number in `messages.shown`.
class UserDataDialogTest : public ::testing::Test {
protected:
    // Only the files are made here. The data in memory stay empty until a test loads a user or
    // calls startAsMeier, and the differing path prefixes show whose paths came along.
    void SetUp() override {
        t.writeUser("STANDARD.BPT", kStandard, pathsUnder("D:\\S"));
        t.writeUser("MEIER.BPT", kMeier, pathsUnder("D:\\M"));
    }

    // The user MEIER loaded, as at start-up.
    void startAsMeier() {
        // Sets the state directly instead of loading through the dialog, so nothing is recorded
        // and no key is used up. The values equal those in MEIER.BPT.
        t.userData.user = kMeier;
        t.userData.paths = pathsUnder("D:\\M");
        t.h.settings.USERNAME = "MEIER";
    }

    // Types into the file name field (its hotkey), replacing its text.
    void typeName(const std::string& name) {
        // Ctrl+Y empties the field before the text arrives, since it opens with the current user's
        // name. With an empty `name` the field is left empty, which the tests for a missing name
        // rely on.
        t.h.host.keys({KeyAltN, KeyCtrlY});
        t.h.host.text(name);
    }

    // Drops the box kind and keeps the order of appearance, for tests that care only about which
    // messages came.
    std::vector<uint16_t> shownNumbers() const {
        std::vector<uint16_t> n;
        for (const auto& [kind, number] : t.messages.shown) n.push_back(number);
        return n;
    }

    UserSettingsHarness t;
};

TEST_F(UserDataDialogTest, LadenThenAbbruchKeepsTheLoadedDataAndItsName) {
    typeName("meier");
    // Laden takes effect at once and leaves the dialog open, so Esc is still needed to end it and
    // does not undo the load.
    t.h.host.keys({KeyAltL, KeyEsc});
    t.dialogs->runUserDataDialog();
    EXPECT_EQ(t.userData.user, kMeier);
    EXPECT_EQ(t.userData.paths, pathsUnder("D:\\M"));
    EXPECT_EQ(t.h.settings.USERNAME, "MEIER");
    EXPECT_TRUE(t.messages.shown.empty());
    // The name was typed in small letters but is recorded in capitals and within quotes, the form
    // in which the macro command reads it back.
    EXPECT_EQ(t.recorded, (std::vector<std::pair<std::string, std::string>>{{"TEILNEHMER", "\"MEIER\""}}));
    EXPECT_EQ(t.writes, 0);
}

TEST_F(UserDataDialogTest, ADoubleClickOnTheListLoadsThatFile) {
    // The list (MEIER.BPT, STANDARD.BPT) starts in screen row 23 at column 17.
    t.h.host.click(20, 23);
    // The second click on the same cell completes the double click. Column 20 lies inside the list
    // and row 23 is its first entry, MEIER.BPT.
    t.h.host.click(20, 23);
    t.h.host.keys({KeyEsc});
    t.dialogs->runUserDataDialog();
    EXPECT_EQ(t.userData.user, kMeier);
    EXPECT_EQ(t.h.settings.USERNAME, "MEIER");
}

TEST_F(UserDataDialogTest, LadenOfAFileThatCannotBeReadSaysSoAndChangesNothing) {
    // Missing, shorter than its block, no regular file, and no name at all.
    t.home.write("KURZ.BPT", "0123456789");
    fs::create_directory(t.home.file("ORDNER.BPT"));
    const std::pair<const char*, uint16_t> cases[] = {{"fehlt", MessageUserFileUnreadable},
                                                      {"kurz", MessageUserFileUnreadable},
                                                      {"ordner", MessageUserFileUnreadable},
                                                      {"", MessageUserFileNameEmpty}};
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        // The messages pile up over the runs of one harness, so each case has to start with an
        // empty list.
        t.messages.shown.clear();
        typeName(name);
        t.h.host.keys({KeyAltL, KeyEsc});
        t.dialogs->runUserDataDialog();
        EXPECT_EQ(shownNumbers(), std::vector<uint16_t>{message});
        // Nothing was loaded before, so unchanged data means default-constructed data here, not
        // those of STANDARD.BPT.
        EXPECT_EQ(t.userData.user, UserData{});
        EXPECT_EQ(t.h.settings.USERNAME, "STANDARD");
        EXPECT_TRUE(t.recorded.empty());
    }
}

TEST_F(UserDataDialogTest, OkSavesTheFieldsUnderTheNameOwnerOnly) {
    t.h.host.keys({KeyAltT});
    t.h.host.text("4711");
    t.h.host.keys({KeyAltM});
    t.h.host.text("0002");
    t.h.host.keys({KeyAltK});
    t.h.host.text("99");
    t.h.host.keys({KeyAltP});
    t.h.host.text("Pass wo");
    t.h.host.keys({KeyAltZ});
    t.h.host.text("z");
    typeName("neu");
    t.h.host.keys({KeyEnter});
    t.dialogs->runUserDataDialog();
    const UserData expected{"4711", "0002", "99", "Pass wo", "z"};
    EXPECT_EQ(t.userData.user, expected);
    EXPECT_EQ(t.h.settings.USERNAME, "NEU");
    EXPECT_EQ(t.writes, 1);
    // OK also puts the new name into the settings file, which is the one write counted above.
    // Laden followed by Abbruch leaves that count at 0.
    EXPECT_NE(t.home.read("ZOZIZOZU.INI").find("Username=NEU\r\n"), std::string::npos);
    ASSERT_TRUE(fs::exists(t.home.file("NEU.BPT")));
    EXPECT_EQ(t.home.read("NEU.BPT"), t.userData.encode());
    // The file holds the passwords, so group and others must get no access at all.
    EXPECT_EQ(modeOf(t.home.file("NEU.BPT")), 0600);
    EXPECT_TRUE(t.messages.shown.empty());
}

TEST(UserDataDialogCountry, OnlyTheSwissProfileAllowsLettersInTheNumbers) {
    // With 41 the text stays as typed. With 49 and 40 only digits get through: "CH-12ab" becomes
    // "12" and "C-1a" becomes "1". `expected` serves both the subscriber number and the connection
    // id.
    const struct {
        int16_t country;
        const char* expected;
        const char* coUser;
    } cases[] = {{41, "CH-12ab", "C-1a"}, {49, "12", "1"}, {40, "12", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.country);
        // A harness of its own for each case makes the fields start empty. With a shared one the
        // text of the case before would still stand in them.
        UserSettingsHarness t;
        t.country.profile.countryNumber = c.country;
        t.h.host.keys({KeyAltT});
        t.h.host.text("CH-12ab");
        t.h.host.keys({KeyAltM});
        t.h.host.text("C-1a");
        t.h.host.keys({KeyAltK});
        t.h.host.text("CH-12ab");
        t.h.host.keys({KeyAltP});
        t.h.host.text("CH-12ab");  // passwords take any printable character
        t.h.host.keys({KeyEnter});
        t.dialogs->runUserDataDialog();
        EXPECT_EQ(t.userData.user.subscriberNumber, c.expected);
        EXPECT_EQ(t.userData.user.coUserNumber, c.coUser);
        EXPECT_EQ(t.userData.user.connectionId, c.expected);
        EXPECT_EQ(t.userData.user.personalPassword, "CH-12ab");
    }
}

TEST_F(UserDataDialogTest, OkWithoutNameOrWithAFileThatCannotBeWrittenStaysOpen) {
    // An empty name warns; a name whose file is a directory cannot be
    // written, yet the data already hold the fields. Abbruch ends it.
    fs::create_directory(t.home.file("ORDNER.BPT"));
    typeName("");
    t.h.host.keys({KeyEnter});
    // These keys reach the same dialog, because the warning about the empty name did not close it.
    t.h.host.keys({KeyAltT});
    t.h.host.text("55");
    typeName("ordner");
    t.h.host.keys({KeyEnter, KeyEsc});
    t.dialogs->runUserDataDialog();
    EXPECT_EQ(t.messages.shown, (std::vector<std::pair<int, uint16_t>>{{BoxWarning, MessageUserFileNameEmpty},
                                                                        {BoxError, MessageUserFileNotWritten}}));
    EXPECT_EQ(t.userData.user.subscriberNumber, "55");
    // The name in force and the settings file follow only a successful save, unlike the data
    // fields, which keep "55" even after Esc.
    EXPECT_EQ(t.h.settings.USERNAME, "STANDARD");
    EXPECT_TRUE(fs::is_directory(t.home.file("ORDNER.BPT")));
    EXPECT_EQ(t.writes, 0);
}

TEST_F(UserDataDialogTest, DeletingTheCurrentUserLeavesStandardInForce) {
    startAsMeier();
    // No name is typed: the field already shows MEIER from the settings. No key is queued for the
    // question either; that the file is gone shows it counts as confirmed. Esc then closes the
    // dialog without bringing the user back.
    t.h.host.keys({KeyAltE, KeyEsc});
    t.dialogs->runUserDataDialog();
    EXPECT_EQ(shownNumbers(), std::vector<uint16_t>{MessageAskDeleteUserFile});
    EXPECT_FALSE(fs::exists(t.home.file("MEIER.BPT")));
    EXPECT_EQ(t.userData.user, kStandard);
    EXPECT_EQ(t.userData.paths, pathsUnder("D:\\S"));
    EXPECT_EQ(t.h.settings.USERNAME, "STANDARD");
}

TEST_F(UserDataDialogTest, DeletingTheCurrentUserWithoutStandardClearsItsPasswords) {
    // With no STANDARD.BPT to fall back on, the deleted user's numbers stay in memory and only the
    // two passwords are emptied.
    fs::remove(t.home.file("STANDARD.BPT"));
    startAsMeier();
    t.h.host.keys({KeyAltE, KeyEsc});
    t.dialogs->runUserDataDialog();
    EXPECT_FALSE(fs::exists(t.home.file("MEIER.BPT")));
    EXPECT_EQ(t.userData.user.personalPassword, "");
    EXPECT_EQ(t.userData.user.additionalPassword, "");
    EXPECT_EQ(t.userData.user.subscriberNumber, kMeier.subscriberNumber);
}

TEST_F(UserDataDialogTest, DeletingAnotherUsersFileKeepsTheCurrentData) {
    startAsMeier();
    // The file named in the field is deleted, not that of the current user, so MEIER's data must
    // survive although STANDARD.BPT goes.
    typeName("standard");
    t.h.host.keys({KeyAltE});
    // The name field names the current user again: OK saves MEIER.
    t.h.host.keys({KeyEnter});
    t.dialogs->runUserDataDialog();
    EXPECT_FALSE(fs::exists(t.home.file("STANDARD.BPT")));
    EXPECT_EQ(t.userData.user, kMeier);
    EXPECT_EQ(t.h.settings.USERNAME, "MEIER");
    EXPECT_TRUE(fs::exists(t.home.file("MEIER.BPT")));
}

TEST_F(UserDataDialogTest, AFileThatCannotBeDeletedSaysSo) {
    // Missing, read-only, and no name at all (no question then).
    t.home.write("FEST.BPT", t.home.read("MEIER.BPT"));
    // Under POSIX, removing a file depends on the rights of its directory, not on those of the
    // file. The refusal expected for FEST.BPT therefore has to come from the program's own look at
    // the file.
    fs::permissions(t.home.file("FEST.BPT"), fs::perms::owner_read | fs::perms::group_read);
    const std::pair<const char*, std::vector<uint16_t>> cases[] = {
        {"fehlt", {MessageAskDeleteUserFile, MessageUserFileNotDeleted}},
        {"fest", {MessageAskDeleteUserFile, MessageUserFileNotDeleted}},
        {"", {MessageUserFileNameEmpty}}};
    // Once is enough for all cases, as a failed deletion must leave the user in force. A wrong
    // fallback to STANDARD would show in the data and in the name.
    startAsMeier();
    for (const auto& [name, messages] : cases) {
        SCOPED_TRACE(name);
        t.messages.shown.clear();
        typeName(name);
        t.h.host.keys({KeyAltE, KeyEsc});
        t.dialogs->runUserDataDialog();
        EXPECT_EQ(shownNumbers(), messages);
        EXPECT_EQ(t.userData.user, kMeier);
        EXPECT_EQ(t.h.settings.USERNAME, "MEIER");
    }
    EXPECT_TRUE(fs::exists(t.home.file("MEIER.BPT")));
    EXPECT_TRUE(fs::exists(t.home.file("FEST.BPT")));
}

TEST_F(UserDataDialogTest, AGarbageFileLoadsWithinTheFieldsCapacities) {
    // No check value: any 80 bytes are fields. Lines of any length, control
    // bytes and zero bytes stay within the fields and paths.
    std::string garbage;
    // 37 is odd, so 256 steps in a row give each byte value exactly once: 11, 48, 85 and so on.
    // 600 bytes run through all values twice, including zero and the line end characters.
    for (int i = 0; i < 600; ++i) garbage += static_cast<char>((i * 37 + 11) % 256);
    // The tail adds at least 300 characters without a line end, as a case of an overlong last
    // line.
    t.home.write("WIRR.BPT", garbage + std::string(300, 'x'));
    typeName("wirr");
    // Alt+S opens the search path dialog on the garbage paths, so showing them is tried as well.
    // The first Esc closes that dialog, the second the one below it.
    t.h.host.keys({KeyAltL, KeyAltS, KeyEsc, KeyEsc});
    t.dialogs->runUserDataDialog();
    EXPECT_TRUE(t.messages.shown.empty());
    EXPECT_EQ(t.h.settings.USERNAME, "WIRR");
    const UserData& u = t.userData.user;
    EXPECT_LE(u.subscriberNumber.size(), 12u);
    EXPECT_LE(u.coUserNumber.size(), 4u);
    EXPECT_LE(u.connectionId.size(), 12u);
    EXPECT_LE(u.personalPassword.size(), 8u);
    EXPECT_LE(u.additionalPassword.size(), 8u);
    for (const std::string& p : t.userData.paths.path) EXPECT_LE(p.size(), SearchPathReadLimit);
}

TEST_F(UserDataDialogTest, Looks) {
    startAsMeier();
    t.h.fb.clear(1);
    t.h.host.keys({KeyAltZ});
    // The callback runs once the queued keys are used up, while the dialog is still on the screen.
    // It must push Esc itself after the comparison, or the dialog would go on waiting for input.
    t.h.host.then([&] {
        t.h.expectGolden("user_data_dialog");
        t.h.host.pushKey(KeyEsc);
    });
    t.dialogs->runUserDataDialog();
}

// Works on the four search paths, both through their own dialog and from within the user data
// dialog. No user files are written beforehand, so a STANDARD.BPT found later can only come from
// an OK in a test.
class SearchPathDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(t.home.file("DA"));
        t.home.write("DA/X", "x");
        // A plain file whose name is used as a directory in a path, so that nothing can be created
        // below it.
        t.home.write("DATEI", "x");
        t.userData.paths = pathsUnder("D:\\");
    }

    // Replaces the text of the field with hotkey `key`.
    void type(uint16_t key, const std::string& text) {
        // The fields open filled with the current paths, so the old text has to be cleared before
        // typing.
        t.h.host.keys({key, KeyCtrlY});
        t.h.host.text(text);
    }

    UserSettingsHarness t;
};

TEST_F(SearchPathDialogTest, OkTrimsTheFieldsAndMakesSureOfTheirDirectories) {
    // An existing directory, a new one, an empty path, and a path blocked
    // by a file: that one becomes the home directory after message 102.
    type(KeyAltM, "d:\\da");
    type(KeyAltW, "D:\\NEU\\");
    type(KeyAltI, "");
    type(KeyAltT, "D:\\DATEI\\SUB");
    t.h.host.keys({KeyEnter});
    t.dialogs->runSearchPathDialog();
    // Accepted paths stay as typed: "d:\\da" keeps its small letters though the directory is DA,
    // and the closing backslash of "D:\\NEU\\" remains. Only the blocked path is replaced.
    EXPECT_EQ(t.userData.paths, (SearchPaths{{"d:\\da", "D:\\NEU\\", "", "D:\\"}}));
    EXPECT_TRUE(fs::is_directory(t.home.file("NEU")));
    EXPECT_EQ(t.messages.shown, (std::vector<std::pair<int, uint16_t>>{{BoxError, MessageSearchPathUnusable}}));
}

TEST_F(SearchPathDialogTest, AbbruchChangesNothing) {
    type(KeyAltM, "D:\\ANDERS");
    t.h.host.keys({KeyEsc});
    t.dialogs->runSearchPathDialog();
    EXPECT_EQ(t.userData.paths, pathsUnder("D:\\"));
    // Directories are created on OK only, so a path typed and then given up leaves no trace on the
    // disk.
    EXPECT_FALSE(fs::exists(t.home.file("ANDERS")));
}

TEST_F(SearchPathDialogTest, OpensFromTeilnehmerAndReachesTheFileOnlyWithItsOk) {
    t.h.settings.USERNAME = "STANDARD";
    t.h.host.keys({KeyAltS});
    type(KeyAltM, "D:\\DA");
    // Enter accepts the path dialog and Esc leaves the user data dialog. The new path is then in
    // memory but in no file.
    t.h.host.keys({KeyEnter, KeyEsc});
    t.dialogs->runUserDataDialog();
    EXPECT_EQ(t.userData.paths.path[SearchMessages], "D:\\DA");
    EXPECT_FALSE(fs::exists(t.home.file("STANDARD.BPT")));
    // The first Enter closes the path dialog with the path kept from the run before, the second is
    // the OK of the user data dialog, which writes the file.
    t.h.host.keys({KeyAltS, KeyEnter, KeyEnter});
    t.dialogs->runUserDataDialog();
    // A separate store makes sure that the path comes from the file and not from the data still in
    // memory.
    UserDataStore read;
    ASSERT_EQ(read.loadUserData(t.files, t.home.file("STANDARD.BPT").string()), 1);
    EXPECT_EQ(read.paths.path[SearchMessages], "D:\\DA");
}

TEST_F(SearchPathDialogTest, Looks) {
    t.h.fb.clear(1);
    t.h.host.keys({KeyAltW, KeyEnd});
    t.h.host.then([&] {
        t.h.expectGolden("search_path_dialog");
        t.h.host.pushKey(KeyEsc);
    });
    t.dialogs->runSearchPathDialog();
}

// Starts with the profile of Deutschland loaded from the country file, so that a test can tell a
// changed profile from a kept one.
class CountryDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.h.settings.COUNTRY = "Deutschland";
        // The name in the settings picks the profile, so it is set before this call. A result of 1
        // means loaded; anything else ends the test here.
        ASSERT_EQ(t.country.loadCountryProfile(t.files, t.h.settings.COUNTRY, t.home.file("ZOZIZOZU.LND").string(),
                                               t.messages, true),
                  1);
    }
    UserSettingsHarness t;
};

TEST_F(CountryDialogTest, OkWritesTheNameAsChosenLoadsItsProfileAndRecordsTheLine) {
    // The settings file gets the name in mixed case, while the settings in memory and the recorded
    // line hold it in capitals. Each case starts from the country the one before left in force.
    const struct {
        uint16_t key;
        const char* written;
        const char* capitals;
        int16_t number;
    } cases[] = {{KeyAltS, "Schweiz", "SCHWEIZ", 41}, {KeyAltP, "Spanien", "SPANIEN", 40},
                 {KeyAltD, "Deutschland", "DEUTSCHLAND", 49}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        // Only the recorded lines are cleared per case. The counts of writes and country changes
        // run on and reach 3 after the loop.
        t.recorded.clear();
        t.h.host.keys({c.key, KeyEnter});
        t.dialogs->runCountryDialog();
        EXPECT_NE(t.home.read("ZOZIZOZU.INI").find(std::string("Country=") + c.written + "\r\n"), std::string::npos);
        EXPECT_EQ(t.h.settings.COUNTRY, c.capitals);
        EXPECT_EQ(t.country.profile.countryNumber, c.number);
        EXPECT_EQ(t.country.countryProfileLoaded, 1);
        EXPECT_EQ(t.recorded, (std::vector<std::pair<std::string, std::string>>{
                                  {"LAND", std::string("\"") + c.capitals + "\""}}));
    }
    EXPECT_EQ(t.writes, 3);
    EXPECT_EQ(t.countryChanges, 3);
    EXPECT_TRUE(t.messages.shown.empty());
}

TEST_F(CountryDialogTest, TheDialogOpensAtTheCountryInForceAndAbbruchChangesNothing) {
    // Schweiz in force: OK right away keeps it.
    t.h.settings.COUNTRY = "Schweiz";
    ASSERT_EQ(t.country.loadCountryProfile(t.files, t.h.settings.COUNTRY, t.home.file("ZOZIZOZU.LND").string(),
                                           t.messages, true),
              1);
    t.h.host.keys({KeyEnter});
    t.dialogs->runCountryDialog();
    EXPECT_EQ(t.country.profile.countryNumber, 41);
    EXPECT_NE(t.home.read("ZOZIZOZU.INI").find("Country=Schweiz\r\n"), std::string::npos);

    const CountryProfile before = t.country.profile;
    // Alt+P moves the choice to Spanien, but without OK neither name nor profile follows. The one
    // write and the one recorded line checked below stem from the first run.
    t.h.host.keys({KeyAltP, KeyEsc});
    t.dialogs->runCountryDialog();
    EXPECT_EQ(t.h.settings.COUNTRY, "SCHWEIZ");
    EXPECT_EQ(t.country.profile, before);
    EXPECT_EQ(t.writes, 1);
    EXPECT_EQ(t.recorded.size(), 1u);
}

TEST_F(CountryDialogTest, AMissingCountryFileIsReportedAndClearsTheLoadedMark) {
    // SetUp has already loaded a profile, so the failure meets a valid one. Its values stay as
    // they were and only the loaded mark falls to 0, so the values alone do not show that the load
    // failed.
    fs::remove(t.home.file("ZOZIZOZU.LND"));
    const CountryProfile before = t.country.profile;
    t.h.host.keys({KeyAltS, KeyEnter});
    t.dialogs->runCountryDialog();
    EXPECT_EQ(t.messages.shown, (std::vector<std::pair<int, uint16_t>>{{BoxError, MessageCountryFileMissing}}));
    EXPECT_EQ(t.country.countryProfileLoaded, 0);
    EXPECT_EQ(t.country.profile, before);
    EXPECT_EQ(t.countryChanges, 0);
}

TEST_F(CountryDialogTest, TheRecordedLinesAreReadBackByTheMacroCommand) {
    // Land, and a user loaded in Teilnehmer: each recorded line, run as a
    // macro line, does the same again.
    t.writeUser("MEIER.BPT", kMeier, pathsUnder("D:\\M"));
    t.h.host.keys({KeyAltS, KeyEnter});
    t.dialogs->runCountryDialog();
    t.h.host.keys({KeyAltN, KeyCtrlY});
    t.h.host.text("meier");
    t.h.host.keys({KeyAltL, KeyEsc});
    t.dialogs->runUserDataDialog();
    ASSERT_EQ(t.recorded.size(), 2u);
    // Borrows the fixture of the macro tests as a plain object. TestBody is pure virtual in gtest
    // and needs a body, and as gtest does not run this object, its SetUp is not called.
    struct MacroLines : testing::MacroCommandTest {
        void TestBody() override {}
    } macro;
    // The first line becomes OPTION LAND "SCHWEIZ", the second OPTION TEILNEHMER "MEIER". The
    // quotes are already part of the recorded argument.
    for (const auto& [word, argument] : t.recorded) EXPECT_EQ(macro.run("OPTION " + word + " " + argument), 0);
    EXPECT_EQ(macro.host.config.COUNTRY, "SCHWEIZ");
    EXPECT_EQ(macro.host.calls, (std::vector<std::string>{"country SCHWEIZ", "user MEIER"}));
}

TEST_F(CountryDialogTest, Looks) {
    t.h.fb.clear(1);
    // Moves the choice away from Deutschland, which is in force, so the picture shows a selection
    // made by key.
    t.h.host.keys({KeyAltS});
    t.h.host.then([&] {
        t.h.expectGolden("country_dialog");
        t.h.host.pushKey(KeyEsc);
    });
    t.dialogs->runCountryDialog();
}

}  // namespace
}  // namespace zz
