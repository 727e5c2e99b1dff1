// A kill at any moment of an archive operation: after every prefix of the
// operation's file writes, every page the index named is still there, and
// the index names only files that exist.
#include <functional>
#include <map>
#include <string>

#include "archive/page_file.h"
#include "archive_fixture.h"

namespace zz::test {
namespace {

using std::string;

// A file system whose process dies after a number of changes: the change
// that is cut off leaves what a kill in its middle could (half a file
// written), and nothing after it happens.
class DyingFileSystem : public MemoryFileSystem {
public:
    explicit DyingFileSystem(int changes) : left_(changes) {}
    bool died() const { return left_ < 0; }

    int writeFile(const std::string& path, std::string_view bytes) override {
        if (!live()) {
            if (left_ == -1) MemoryFileSystem::writeFile(path, bytes.substr(0, bytes.size() / 2));
            return DosWriteFault;
        }
        return MemoryFileSystem::writeFile(path, bytes);
    }
    int replaceFile(const std::string& path, std::string_view bytes, const ReplaceRules& rules) override {
        return live() ? MemoryFileSystem::replaceFile(path, bytes, rules) : DosWriteFault;
    }
    int renameFile(const std::string& from, const std::string& to, bool replace) override {
        return live() ? MemoryFileSystem::renameFile(from, to, replace) : DosWriteFault;
    }
    int removeFile(const std::string& path) override {
        return live() ? MemoryFileSystem::removeFile(path) : DosAccessDenied;
    }
    int removeDirectory(const std::string& path) override {
        return live() ? MemoryFileSystem::removeDirectory(path) : DosAccessDenied;
    }

private:
    bool live() { return left_-- > 0; }
    int left_;
};

using Operation = std::function<void(PageDirectory&, PageStore&, Settings&, Decoder&)>;

// Sets up three stored pages and a raw page nobody indexed, runs the
// operation with a kill after every possible number of changes and checks
// the archive left behind.
// `deleted` names the one page the operation may remove.
void killDuring(const char* what, const Operation& operation, bool pagesMayGo = false, int deleted = 0) {
    for (int changes = 0; changes < 40; ++changes) {
        DyingFileSystem files(1000);
        testing::RecordingMessages messages;
        Settings settings;
        applyConfigDefaults(settings, "C:\\ZZ\\", false);
        Decoder decoder;
        receive(decoder, "\x0c" "Seite");
        {
            PageDirectory dir(files, messages);
            PageStore store(dir, settings);
            ASSERT_EQ(dir.open(kDir, true), OpenResult::Created);
            for (const char* name : {"Alpha", "Beta", "Gamma"})
                ASSERT_TRUE(store.storePage(name, StoreSnapshot, decoder, christmas(), nullptr));
        }
        files.addFile(kDir + "/HELLO.BLD", "\x0c" "raw");
        PageIndex before;
        ASSERT_EQ(before.decode(*files.contents(kDir + "/0000.INX")), IndexReadResult::Ok);

        DyingFileSystem dying(changes);
        for (const string& p : files.paths())
            if (auto c = files.contents(p)) dying.addFile(p, *c);
            else dying.addDirectory(p);
        PageDirectory dir(dying, messages);
        PageStore store(dir, settings);
        ASSERT_NE(dir.open(kDir, true), OpenResult::Failed);
        operation(dir, store, settings, decoder);

        const auto index = dying.contents(kDir + "/0000.INX");
        PageIndex after;
        if (index) {
            ASSERT_EQ(after.decode(*index), IndexReadResult::Ok) << what << " killed after " << changes;
            for (const PageIndexEntry& e : after.entries())
                EXPECT_TRUE(dying.isFile(kDir + "/" + pageFileName(e.number)))
                    << what << " killed after " << changes << ": index names missing " << e.number;
        } else {
            EXPECT_TRUE(pagesMayGo) << what << " killed after " << changes << ": index gone";
        }
        if (!pagesMayGo) {
            for (const PageIndexEntry& e : before.entries()) {
                if (e.number == deleted) continue;
                const auto page = dying.contents(kDir + "/" + pageFileName(e.number));
                ASSERT_TRUE(page.has_value()) << what << " killed after " << changes << ": lost " << e.number;
                EXPECT_EQ(page->size(), 32u + 2300u + 4805u) << what << " killed after " << changes;
            }
        }
        if (!dying.died()) return;  // the operation ran to its end
    }
    FAIL() << what << " never ended";
}

TEST(ArchiveCrashSafety, StoringANewPage) {
    killDuring("store", [](PageDirectory&, PageStore& s, Settings&, Decoder& d) {
        s.storePage("Delta", StoreSnapshot, d, christmas(), nullptr);
    });
}

TEST(ArchiveCrashSafety, OverwritingAPage) {
    killDuring("overwrite", [](PageDirectory&, PageStore& s, Settings& settings, Decoder& d) {
        settings.OVERWRITE = 1;
        s.storePage("Beta", StoreSnapshot, d, christmas(50), nullptr);
    });
}

TEST(ArchiveCrashSafety, DeletingAPage) {
    // Beta, the second by name, is page 1002.
    killDuring(
        "delete a page", [](PageDirectory& dir, PageStore&, Settings&, Decoder&) { dir.deletePage(1); }, false, 1002);
}

TEST(ArchiveCrashSafety, Restoring) {
    killDuring("restore", [](PageDirectory& dir, PageStore&, Settings&, Decoder&) { dir.restorePageDirectory(true); });
}

TEST(ArchiveCrashSafety, DeletingTheDirectory) {
    killDuring(
        "delete", [](PageDirectory& dir, PageStore&, Settings&, Decoder&) { dir.deletePageDirectory({"/"}); },
        true);
}

}  // namespace
}  // namespace zz::test
