// SEITE over a real page directory on a file system in memory: the page
// commands store, find, rename, copy and delete through the archive.
#include <gtest/gtest.h>

#include "../archive/archive_fixture.h"
#include "archive/page_dialogs.h"
#include "command_fixture.h"
#include "macro/macro_archive_pages.h"
#include "macro/macro_errors.h"

using namespace zz;

namespace {

// Full paths in the file system in memory; the macro lines name the same folders without the
// leading /D/.
const std::string kPages = "/D/SEITEN.BPV";
const std::string kOther = "/D/ALT.BPV";

// Passes the page and directory calls on to a real MacroArchivePages and returns its codes
// unchanged, so a SEITE line runs right down to the page files. Whatever is not overridden here
// stays with the fake host.
class ArchiveHost : public zz::testing::FakeCommandHost {
public:
    ArchiveHost() { config = Settings{}; }
    // Linking is a separate step because the archive is built from this host's memory and config,
    // so the host has to exist first. It must happen before the first page command, since the
    // overrides use archive_ without a null check.
    void attach(MacroArchivePages& archive) { archive_ = &archive; }
    int pageCount() override { return archive_->pageCount(); }
    int findPage(std::string_view name) override { return archive_->findPage(name); }
    int currentPage() override { return archive_->currentPage(); }
    int showPage(int index) override { return archive_->showPage(index); }
    int storePage(std::string_view name) override { return archive_->storePage(name); }
    int deletePage(int index) override { return archive_->deletePage(index); }
    int renamePage(int index, std::string_view name) override { return archive_->renamePage(index, name); }
    int copyPage(int index, std::string_view dir) override { return archive_->copyPage(index, dir); }
    int changeDirectory(std::string_view name) override { return archive_->changeDirectory(name); }
    int deleteDirectory() override { return archive_->deleteDirectory(); }
    int restoreDirectory() override { return archive_->restoreDirectory(); }

private:
    // Not owned; it points to the archive member of the test fixture, which SetUp hands over.
    MacroArchivePages* archive_ = nullptr;
};

// Wires commands, host, archive and page directory together as members. Their order matters: host
// comes before dir, dir before store and these before archive, because each is built from the
// earlier ones.
class PageArchiveCommandsTest : public ::testing::Test {
public:
    void SetUp() override {
        // The parent folder is created first, as the page directory is opened inside it further
        // down.
        host.memory.addDirectory("/D");
        applyConfigDefaults(host.config, "C:\\ZZ\\", false);
        // Set after the defaults so that they cannot overwrite it; the tests rely on pages sorted
        // by name.
        host.config.SORT = 1;
        // Gives the decoder a page with text in its first row, which the store commands then save.
        zz::test::receive(decoder, "\x0c" "Wetterbericht Nord");
        // Created, not merely opened: each test starts with a new, empty page directory.
        ASSERT_EQ(dir.open(kPages, true), OpenResult::Created);
        host.attach(archive);
    }
    int run(std::string_view line) { return zz::testing::runCommandLine(commands, state, eval, line); }

    ArchiveHost host;
    zz::testing::RecordingMessages messages;
    Decoder decoder;
    PageDirectory dir{host.memory, messages};
    PageStore store{dir, host.config};
    std::vector<int> shown;
    // The functions stand in for the surroundings of the archive: a fixed clock, a display that
    // just notes the index, and name lookups that put /D/ in front. Changing directory reopens the
    // same dir object, so the tests can go on asking dir after a change.
    MacroArchivePages archive{{dir, store, host.config, decoder, [] { return zz::test::christmas(); },
                               [] { return static_cast<const std::string*>(nullptr); },
                               [this](int index) {
                                   shown.push_back(index);
                                   return true;
                               },
                               [this](const std::string& directory) {
                                   return preparePageCopyTarget(host.memory, messages, "/D/" + directory, true);
                               },
                               [](std::string_view dos) {
                                   return std::optional<std::string>("/D/" + std::string(dos));
                               },
                               [this](const std::string& dos) {
                                   opened.push_back(dos);
                                   return dir.open("/D/" + dos, true) != OpenResult::Failed;
                               },
                               [] { return std::string(); },
                               [] { return std::vector<std::string>{"/", "/D"}; }}};
    // Declared after archive, whose function fills it. That function may therefore run only once
    // the fixture is complete, not while archive is being constructed.
    std::vector<std::string> opened;
    MacroValues values;
    zz::testing::FakeMacroEnvironment env;
    MacroEvaluator eval{values, env};
    MacroRunState state;
    HostMacroCommands commands{host};
};

TEST_F(PageArchiveCommandsTest, StoreFindRenameCopyDelete) {
    ASSERT_EQ(run("SEITE SPEICHERN \"Wetter\""), 0);
    ASSERT_EQ(run("SEITE SPEICHERN \"Boerse\""), 0);
    ASSERT_EQ(dir.index().count(), 2);
    // Sorted by name: Boerse comes first.
    ASSERT_EQ(run("SEITE SUCHEN \"Wetter\""), 0);
    EXPECT_EQ(values.found, 2);
    // Pages can be named or numbered. The display gets indexes from 0: "Boerse" is index 0 and
    // number 2 is index 1.
    ASSERT_EQ(run("SEITE LADEN \"Boerse\""), 0);
    ASSERT_EQ(run("SEITE LADEN 2"), 0);
    EXPECT_EQ(shown, (std::vector<int>{0, 1}));
    // With two pages stored, 3 is just past the end.
    EXPECT_EQ(run("SEITE LADEN 3"), MacroErrorPageNotFound);

    ASSERT_EQ(run("SEITE UMBENENNEN \"Wetter\" \"Klima\""), 0);
    EXPECT_EQ(dir.findPageByName("Wetter"), -1);
    EXPECT_GE(dir.findPageByName("Klima"), 0);

    ASSERT_EQ(run("SEITE KOPIEREN \"Klima\" \"ALT.BPV\""), 0);
    // A second PageDirectory reads the copy from the file system, so the check does not depend on
    // what dir holds in memory.
    PageDirectory other{host.memory, messages};
    ASSERT_NE(other.open(kOther, true), OpenResult::Failed);
    EXPECT_EQ(other.index().count(), 1);
    EXPECT_GE(other.findPageByName("Klima"), 0);

    ASSERT_EQ(run("SEITE LOESCHEN \"Klima\""), 0);
    EXPECT_EQ(dir.index().count(), 1);
    EXPECT_EQ(dir.findPageByName("Klima"), -1);
    // One page is left after the deletion, so number 2 no longer exists while number 1 does.
    EXPECT_EQ(run("SEITE LOESCHEN 2"), MacroErrorPageNotFound);
    ASSERT_EQ(run("SEITE LOESCHEN 1"), 0);
    EXPECT_EQ(dir.index().count(), 0);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PageArchiveCommandsTest, TheExternalTextFileAndTiffStoreNoPage) {
    host.config.FORMAT = ExportText;
    host.config.EXTERN = "SEITEN.TXT";
    // FROM 0 and TO 1 give a single row.
    host.config.FROM = 0;
    host.config.TO = 1;
    ASSERT_EQ(run("SEITE SPEICHERN"), 0);
    // The row is written at its full width: 18 characters of text and 22 spaces make 40, followed
    // by CR LF.
    EXPECT_EQ(host.memory.contents("/D/SEITEN.TXT").value_or("<none>"),
              "Wetterbericht Nord" + std::string(22, ' ') + "\r\n");
    host.config.FORMAT = ExportTiff;
    ASSERT_EQ(run("SEITE SPEICHERN \"Bild\""), 0);
    // Covers both stores above: they returned 0 without adding a page to the index.
    EXPECT_EQ(dir.index().count(), 0);
}

TEST_F(PageArchiveCommandsTest, DirectoriesChangedRestoredAndDeleted) {
    ASSERT_EQ(run("SEITE SPEICHERN \"Wetter\""), 0);
    ASSERT_EQ(run("SEITE SPEICHERN \"Boerse\""), 0);
    // A lost index is rebuilt from the page files.
    host.config.PAGEDIR = "SEITEN.BPV";
    // Only the index file goes; the page files stay and are the source for rebuilding it.
    ASSERT_EQ(host.memory.removeFile(kPages + "/0000.INX"), 0);
    ASSERT_EQ(run("VERZEICHNIS RESTAURIEREN"), 0);
    EXPECT_EQ(dir.index().count(), 2);
    EXPECT_GE(dir.findPageByName("Boerse"), 0);

    // ALT.BPV does not exist yet, so changing to it opens a new directory without pages.
    ASSERT_EQ(run("VERZEICHNIS WECHSELN \"ALT.BPV\""), 0);
    EXPECT_EQ(dir.index().count(), 0);
    // Coming back, both pages are found again, so changing away did not lose them.
    ASSERT_EQ(run("VERZEICHNIS WECHSELN \"SEITEN.BPV\""), 0);
    ASSERT_EQ(dir.index().count(), 2);

    // Deleting takes the pages and the folder; then the working directory's
    // page directory is current.
    ASSERT_EQ(run("VERZEICHNIS LOESCHEN"), 0);
    EXPECT_FALSE(host.memory.exists(kPages));
    // The last directory requested is the standard one, which is new here and therefore empty.
    EXPECT_EQ(opened.back(), "STANDARD.BPV");
    EXPECT_EQ(dir.index().count(), 0);
}

}  // namespace
