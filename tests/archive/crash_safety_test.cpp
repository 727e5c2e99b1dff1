// A kill at any moment of an archive operation: after every prefix of the
// operation's file writes, every page the index named is still there, and
// the index names only files that exist.
#include <functional>
#include <map>
#include <string>

#include "archive/page_file.h"
#include "archive/page_operations.h"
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
    int setModificationTime(const std::string& path, int64_t seconds) override {
        return live() ? MemoryFileSystem::setModificationTime(path, seconds) : DosAccessDenied;
    }

private:
    bool live() { return left_-- > 0; }
    int left_;
};

using Operation = std::function<void(PageDirectory&, PageStore&, Settings&, Decoder&)>;

// The directory that copies go to; it holds one page of its own.
const string kCopyTarget = "/home/u/ZIEL";

// The index of `directory` names only files that exist, and every page of
// `before` is still there whole, except `deleted`.
void checkDirectory(const MemoryFileSystem& files, const string& directory, const PageIndex& before, bool pagesMayGo,
                    int deleted, const string& where) {
    const auto index = files.contents(directory + "/0000.INX");
    PageIndex after;
    if (index) {
        ASSERT_EQ(after.decode(*index), IndexReadResult::Ok) << where;
        for (const PageIndexEntry& e : after.entries())
            EXPECT_TRUE(files.isFile(directory + "/" + pageFileName(e.number)))
                << where << ": index names missing " << e.number;
    } else {
        EXPECT_TRUE(pagesMayGo) << where << ": index gone";
    }
    if (pagesMayGo) return;
    for (const PageIndexEntry& e : before.entries()) {
        if (e.number == deleted) continue;
        const auto page = files.contents(directory + "/" + pageFileName(e.number));
        ASSERT_TRUE(page.has_value()) << where << ": lost " << e.number;
        EXPECT_EQ(page->size(), 32u + 2300u + 4805u) << where;
    }
}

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
        {
            PageDirectory target(files, messages);
            PageStore store(target, settings);
            ASSERT_EQ(target.open(kCopyTarget, true), OpenResult::Created);
            ASSERT_TRUE(store.storePage("Ziel", StoreSnapshot, decoder, christmas(), nullptr));
        }
        files.addFile(kDir + "/HELLO.BLD", "\x0c" "raw");
        PageIndex before, targetBefore;
        ASSERT_EQ(before.decode(*files.contents(kDir + "/0000.INX")), IndexReadResult::Ok);
        ASSERT_EQ(targetBefore.decode(*files.contents(kCopyTarget + "/0000.INX")), IndexReadResult::Ok);

        DyingFileSystem dying(changes);
        for (const string& p : files.paths())
            if (auto c = files.contents(p)) dying.addFile(p, *c);
            else dying.addDirectory(p);
        PageDirectory dir(dying, messages);
        PageStore store(dir, settings);
        ASSERT_NE(dir.open(kDir, true), OpenResult::Failed);
        operation(dir, store, settings, decoder);

        const string where = string(what) + " killed after " + std::to_string(changes);
        checkDirectory(dying, kDir, before, pagesMayGo, deleted, where);
        checkDirectory(dying, kCopyTarget, targetBefore, false, 0, where + " (copy target)");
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

TEST(ArchiveCrashSafety, CopyingPages) {
    killDuring("copy", [](PageDirectory& dir, PageStore&, Settings&, Decoder&) {
        int copied = 0;
        while (copied < 3 && copyPageTo(dir, kCopyTarget + "/0000.INX", copied)) ++copied;
        // Unless killed, every copy arrives.
        if (!static_cast<DyingFileSystem&>(dir.files()).died()) {
            EXPECT_EQ(copied, 3);
        }
    });
}

TEST(ArchiveCrashSafety, RenamingAPage) {
    killDuring("rename", [](PageDirectory& dir, PageStore&, Settings&, Decoder&) {
        const bool renamed = renamePage(dir, 1, "Neu", true);
        if (!static_cast<DyingFileSystem&>(dir.files()).died()) {
            EXPECT_TRUE(renamed);
        }
    });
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
