/*
 * Holds the host file system and the in-memory one to the same behaviour and the same result
 * codes. A World prepares and inspects one of them from outside, and FileSystemAlike runs each of
 * its tests once per World, using the FileSystem interface for the calls under test. Separate
 * tests cover what just one side can do, links on the host and forced write failures in memory,
 * and finally the search for a run directory beside the executable.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/executable_path.h"
#include "platform/host_file_system.h"
#include "platform/memory_file_system.h"
#include "temp_directory.h"

namespace fs = std::filesystem;

namespace zz {
namespace {

// One file system with the means to prepare and inspect it from outside.
class World {
public:
    // Virtual because the fixture destroys its World through a pointer to this base; on the host
    // that also has to reach the temporary directory.
    virtual ~World() = default;
    virtual FileSystem& files() = 0;
    virtual std::string root() const = 0;
    // A default argument is taken from the static type of the call. It works through a World,
    // while the overrides below declare none and need the mode spelt out.
    virtual void file(const std::string& rel, const std::string& bytes, unsigned mode = 0644) = 0;
    virtual void directory(const std::string& rel) = 0;
    virtual void device(const std::string& rel) = 0;
    // Nothing is returned for whatever is not a regular file, which keeps a directory or an absent
    // name apart from an empty file.
    virtual std::optional<std::string> contents(const std::string& rel) const = 0;
    virtual std::optional<unsigned> mode(const std::string& rel) const = 0;
    // Every name below the root, sorted, directories with a trailing "/".
    virtual std::vector<std::string> tree() const = 0;
    std::string path(const std::string& rel) const { return root() + "/" + rel; }
};

// Works on real files below a temporary directory and inspects them with standard and POSIX calls,
// not with the HostFileSystem under test.
class HostWorld : public World {
public:
    FileSystem& files() override { return files_; }
    std::string root() const override { return root_; }
    void file(const std::string& rel, const std::string& bytes, unsigned mode) override {
        // The unnamed stream is closed at the end of this statement, so the bytes are written
        // before chmod can make the file read-only. Setting the mode afterwards also makes it
        // independent of the umask.
        std::ofstream(path(rel), std::ios::binary) << bytes;
        ::chmod(path(rel).c_str(), mode);
    }
    void directory(const std::string& rel) override { fs::create_directories(path(rel)); }
    // A named pipe serves as the thing that is neither file nor directory.
    void device(const std::string& rel) override { ASSERT_EQ(mkfifo(path(rel).c_str(), 0666), 0); }
    std::optional<std::string> contents(const std::string& rel) const override {
        if (!fs::is_regular_file(path(rel))) return std::nullopt;
        std::ifstream in(path(rel), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::optional<unsigned> mode(const std::string& rel) const override {
        struct stat st;
        if (::stat(path(rel).c_str(), &st) != 0) return std::nullopt;
        // Drops the bits for the file type and keeps the permission bits, so a regular file made
        // with 0640 compares equal to 0640.
        return st.st_mode & 07777;
    }
    std::vector<std::string> tree() const override {
        std::vector<std::string> names;
        for (auto& e : fs::recursive_directory_iterator(root_))
            names.push_back(fs::relative(e.path(), root_).string() + (e.is_directory() ? "/" : ""));
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    testing::TempDirectory temp_{"zz_fs"};
    // Initialised from temp_, which therefore has to be declared first.
    std::string root_ = temp_.path().string();
    HostFileSystem files_;
};

// Keeps its tree in a MemoryFileSystem under the made-up root "/mem" and touches no disk. It is
// prepared and inspected through the extra methods which that class has beyond the shared
// interface.
class MemoryWorld : public World {
public:
    // The root has to be entered by hand, whereas TempDirectory creates the one on the host.
    MemoryWorld() { files_.addDirectory(root()); }
    FileSystem& files() override { return files_; }
    std::string root() const override { return "/mem"; }
    void file(const std::string& rel, const std::string& bytes, unsigned mode) override {
        files_.addFile(path(rel), bytes, mode);
    }
    void directory(const std::string& rel) override { files_.addDirectory(path(rel)); }
    void device(const std::string& rel) override { files_.addDevice(path(rel)); }
    std::optional<std::string> contents(const std::string& rel) const override { return files_.contents(path(rel)); }
    std::optional<unsigned> mode(const std::string& rel) const override { return files_.permissions(path(rel)); }
    std::vector<std::string> tree() const override {
        std::vector<std::string> names;
        // The closing slash leaves out the root itself. "/mem/a.txt" becomes "a.txt", in the form
        // the host side reports.
        const std::string prefix = root() + "/";
        for (const std::string& p : files_.paths()) {
            if (p.rfind(prefix, 0) != 0) continue;
            names.push_back(p.substr(prefix.size()) + (files_.isDirectory(p) ? "/" : ""));
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    MemoryFileSystem files_;
};

using WorldMaker = std::function<std::unique_ptr<World>()>;

// The parameter is a function that makes a World, not a World, so each test starts with a fresh
// tree and may change it freely.
class FileSystemAlike : public ::testing::TestWithParam<WorldMaker> {
protected:
    void SetUp() override {
        // The first pair of parentheses fetches the maker, the second calls it.
        world_ = GetParam()();
        // These five names are the starting state which the expected listings and trees below
        // count on; a name added here has to be added there too.
        world_->file("a.txt", "alpha");
        world_->file("keep.ini", "old", 0640);
        world_->file("ro.txt", "ro", 0444);
        world_->directory("sub");
        world_->device("pipe");
    }
    World& w() { return *world_; }
    FileSystem& files() { return world_->files(); }
    std::string path(const std::string& rel) { return world_->path(rel); }

    std::unique_ptr<World> world_;
};

TEST_P(FileSystemAlike, ReadingWholeFiles) {
    struct Case {
        const char* rel;
        size_t limit;
        int result;
        std::string bytes;
    };
    // A limit cuts the text short without an error: 3 gives "alp". An absent directory counts as
    // DosFileNotFound like an absent file, but a path that leads through a file gives
    // DosPathNotFound.
    const Case cases[] = {
        {"a.txt", FileSystem::NoLimit, DosOk, "alpha"},
        {"a.txt", 3, DosOk, "alp"},
        {"a.txt", 0, DosOk, ""},
        {"ro.txt", FileSystem::NoLimit, DosOk, "ro"},
        {"missing", FileSystem::NoLimit, DosFileNotFound, ""},
        {"nodir/x", FileSystem::NoLimit, DosFileNotFound, ""},
        {"a.txt/x", FileSystem::NoLimit, DosPathNotFound, ""},
        {"sub", FileSystem::NoLimit, DosAccessDenied, ""},
        // A pipe would block the reader: refused before it is opened.
        {"pipe", FileSystem::NoLimit, DosAccessDenied, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rel);
        // Old contents must be gone after each call, including those that fail.
        std::string bytes = "stale";
        EXPECT_EQ(files().readFile(path(c.rel), bytes, c.limit), c.result);
        EXPECT_EQ(bytes, c.bytes);
    }
}

TEST_P(FileSystemAlike, WritingAndReplacing) {
    const ReplaceRules asNewFile{ReplacedPermissions::AsNewFile, false};
    const ReplaceRules ownerOnly{ReplacedPermissions::OwnerOnly, false};
    struct Case {
        const char* what;
        std::function<int()> run;
        int result;
        const char* rel;
        std::optional<std::string> after;  // the file's contents afterwards
    };
    // The lambdas run later, in table order, and share one tree, so order matters: ro.txt has to
    // refuse twice before the last case replaces it. AsNewFile sets aside the read-only permission
    // of the target, but a directory or pipe is still refused.
    const Case cases[] = {
        {"write a new file", [&] { return files().writeFile(path("new.txt"), "n"); }, DosOk, "new.txt", "n"},
        {"write over a file", [&] { return files().writeFile(path("a.txt"), "A"); }, DosOk, "a.txt", "A"},
        {"write a read-only file", [&] { return files().writeFile(path("ro.txt"), "x"); }, DosAccessDenied,
         "ro.txt", "ro"},
        {"write a directory", [&] { return files().writeFile(path("sub"), "x"); }, DosAccessDenied, "sub",
         std::nullopt},
        {"write into a missing directory", [&] { return files().writeFile(path("nodir/x"), "x"); },
         DosFileNotFound, "nodir/x", std::nullopt},
        {"replace keeping permissions", [&] { return files().replaceFile(path("keep.ini"), "new"); }, DosOk,
         "keep.ini", "new"},
        {"replace a read-only file", [&] { return files().replaceFile(path("ro.txt"), "x"); }, DosAccessDenied,
         "ro.txt", "ro"},
        {"replace a directory", [&] { return files().replaceFile(path("sub"), "x", asNewFile); },
         DosAccessDenied, "sub", std::nullopt},
        {"replace a pipe", [&] { return files().replaceFile(path("pipe"), "x", asNewFile); }, DosAccessDenied,
         "pipe", std::nullopt},
        {"replace in a missing directory", [&] { return files().replaceFile(path("nodir/x"), "x"); },
         DosFileNotFound, "nodir/x", std::nullopt},
        {"replace a new file owner-only", [&] { return files().replaceFile(path("pw.bpt"), "pw", ownerOnly); },
         DosOk, "pw.bpt", "pw"},
        {"replace a read-only file as a new one",
         [&] { return files().replaceFile(path("ro.txt"), "rw", asNewFile); }, DosOk, "ro.txt", "rw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.run(), c.result);
        // Failed calls are checked as well: the old text has to be intact, and no file may have
        // appeared where there was none.
        EXPECT_EQ(w().contents(c.rel), c.after);
    }
    // Replaced by default rules, the file keeps the 0640 it was prepared with.
    EXPECT_EQ(w().mode("keep.ini"), 0640u);
    EXPECT_EQ(w().mode("pw.bpt"), 0600u);
    // Compared with another new file instead of a number, because the umask decides the mode on
    // the host.
    EXPECT_EQ(w().mode("ro.txt"), w().mode("new.txt"));  // what any new file gets
    // No temporary file stays behind, whatever failed.
    EXPECT_EQ(w().tree(), (std::vector<std::string>{"a.txt", "keep.ini", "new.txt", "pipe", "pw.bpt", "ro.txt",
                                                    "sub/"}));
}

TEST_P(FileSystemAlike, KindsAndDirectories) {
    struct Case {
        const char* rel;
        bool exists, isFile, isDirectory;
    };
    // A pipe exists but is neither file nor directory, so a false isFile does not mean that a name
    // is free. A path through a file simply does not exist.
    const Case cases[] = {
        {"a.txt", true, true, false},  {"sub", true, false, true},      {"pipe", true, false, false},
        {"missing", false, false, false}, {"a.txt/x", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rel);
        EXPECT_EQ(files().exists(path(c.rel)), c.exists);
        EXPECT_EQ(files().isFile(path(c.rel)), c.isFile);
        EXPECT_EQ(files().isDirectory(path(c.rel)), c.isDirectory);
    }
    EXPECT_TRUE(files().isDirectory(w().root() + "/"));
    EXPECT_TRUE(files().makeDirectories(path("x/y/z")));
    // Directories that are already there count as success, and a closing slash does no harm.
    EXPECT_TRUE(files().makeDirectories(path("x/y/z/")));  // already there
    EXPECT_TRUE(files().isDirectory(path("x/y")));
    // A file in the path blocks the directories below it.
    EXPECT_FALSE(files().makeDirectories(path("a.txt/q")));
    EXPECT_EQ(files().writeFile(path("x/y/z/f"), "f"), DosOk);
    EXPECT_EQ(w().contents("x/y/z/f"), "f");
}

TEST_P(FileSystemAlike, ListingDirectories) {
    using K = DirectoryEntry::Kind;
    w().file("sub/b-2", "");
    w().file("sub/B", "");
    // Creates sub/a along with deeper. The listing of sub may show only a.
    w().directory("sub/a/deeper");
    w().file("sub/.hidden", "");
    struct Case {
        const char* rel;
        int result;
        std::vector<DirectoryEntry> entries;
    };
    // By byte value the dot (0x2E) comes before B (0x42), then a (0x61) and b (0x62), so capitals
    // go before small letters.
    const Case cases[] = {
        {"", DosOk,
         {{"a.txt", K::File}, {"keep.ini", K::File}, {"pipe", K::Other}, {"ro.txt", K::File}, {"sub", K::Directory}}},
        // Sorted by bytes; only the names directly inside.
        {"sub", DosOk, {{".hidden", K::File}, {"B", K::File}, {"a", K::Directory}, {"b-2", K::File}}},
        {"sub/a/deeper", DosOk, {}},
        {"missing", DosPathNotFound, {}},
        {"a.txt", DosPathNotFound, {}},
        {"pipe", DosPathNotFound, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rel);
        // The stale entry has to disappear on failure too, since the expected list is then empty.
        std::vector<DirectoryEntry> entries{{"stale", K::File}};
        // An empty name means the root itself; path("") would add a slash to it.
        EXPECT_EQ(files().listDirectory(*c.rel ? path(c.rel) : w().root(), entries), c.result);
        EXPECT_EQ(entries, c.entries);
    }
}

TEST_P(FileSystemAlike, RenamingAndRemoving) {
    w().file("b.txt", "beta");
    // Without replacing, a name that is taken refuses and both files stay.
    EXPECT_EQ(files().renameFile(path("a.txt"), path("b.txt"), false), DosFileExists);
    EXPECT_EQ(w().contents("a.txt"), "alpha");
    EXPECT_EQ(w().contents("b.txt"), "beta");
    EXPECT_EQ(files().renameFile(path("a.txt"), path("c.txt"), false), DosOk);
    EXPECT_EQ(w().contents("c.txt"), "alpha");
    EXPECT_FALSE(w().contents("a.txt"));
    // With replacing allowed the old b.txt is gone and its name holds the text of a.txt.
    EXPECT_EQ(files().renameFile(path("c.txt"), path("b.txt"), true), DosOk);
    EXPECT_EQ(w().contents("b.txt"), "alpha");
    EXPECT_EQ(files().renameFile(path("missing"), path("x"), false), DosFileNotFound);
    EXPECT_EQ(files().renameFile(path("b.txt"), path("nodir/x"), false), DosFileNotFound);
    EXPECT_EQ(files().renameFile(path("sub"), path("sub2"), false), DosAccessDenied);
    // Files alone can be renamed or replaced: a directory is refused as the source and, even with
    // replacing allowed, as the target.
    EXPECT_EQ(files().renameFile(path("b.txt"), path("sub"), true), DosAccessDenied);
    EXPECT_EQ(w().contents("b.txt"), "alpha");

    int64_t seconds = -1;
    EXPECT_TRUE(files().modificationTime(path("b.txt"), seconds));
    EXPECT_GE(seconds, 0);
    // Directories have no modification time through this interface, so the call returns false as
    // it does for an absent name.
    EXPECT_FALSE(files().modificationTime(path("sub"), seconds));
    EXPECT_FALSE(files().modificationTime(path("missing"), seconds));

    EXPECT_EQ(files().removeFile(path("b.txt")), DosOk);
    EXPECT_FALSE(files().exists(path("b.txt")));
    EXPECT_EQ(files().removeFile(path("b.txt")), DosFileNotFound);
    EXPECT_EQ(files().removeFile(path("sub")), DosAccessDenied);
    // A pipe can be neither read, replaced nor removed here.
    EXPECT_EQ(files().removeFile(path("pipe")), DosAccessDenied);

    w().file("sub/f", "");
    EXPECT_EQ(files().removeDirectory(path("sub")), DosAccessDenied) << "not empty";
    EXPECT_EQ(files().removeFile(path("sub/f")), DosOk);
    EXPECT_EQ(files().removeDirectory(path("sub")), DosOk);
    EXPECT_FALSE(files().exists(path("sub")));
    // An absent directory gives DosPathNotFound, unlike the DosFileNotFound of an absent file
    // above.
    EXPECT_EQ(files().removeDirectory(path("sub")), DosPathNotFound);
}

TEST_P(FileSystemAlike, SettingModificationTimes) {
    struct Case {
        const char* rel;
        int64_t seconds;
        int result;
    };
    // The two entries for a.txt run in order, and the later time, 1700000000, is the one the
    // rename check at the end expects.
    const Case cases[] = {
        {"a.txt", 86400, DosOk},
        {"a.txt", 1700000000, DosOk},
        {"ro.txt", 1000, DosOk},  // the time, not the contents, changes
        {"missing", 1000, DosFileNotFound},
        {"nodir/x", 1000, DosFileNotFound},
        {"a.txt/x", 1000, DosPathNotFound},
        {"sub", 1000, DosAccessDenied},
        {"pipe", 1000, DosAccessDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rel);
        EXPECT_EQ(files().setModificationTime(path(c.rel), c.seconds), c.result);
        int64_t seconds = -1;
        // Reading back makes sense only where setting worked; modificationTime itself fails for
        // most of the other names.
        if (c.result == DosOk) {
            EXPECT_TRUE(files().modificationTime(path(c.rel), seconds));
            EXPECT_EQ(seconds, c.seconds);
        }
    }
    // A rename keeps the time.
    ASSERT_EQ(files().renameFile(path("a.txt"), path("b.txt"), false), DosOk);
    int64_t seconds = -1;
    EXPECT_TRUE(files().modificationTime(path("b.txt"), seconds));
    EXPECT_EQ(seconds, 1700000000);
}

TEST_P(FileSystemAlike, SameFileHoweverSpelt) {
    w().file("sub/f", "x");
    struct Case {
        const char* first;
        const char* second;
        bool same;
    };
    // Repeated slashes, dots and steps up and down again do not make a different file. Two
    // spellings of an absent name are never the same, not even when the strings are equal.
    const Case cases[] = {
        {"a.txt", "a.txt", true},
        {"a.txt", "./a.txt", true},
        {"sub", "sub/", true},
        {"sub", "sub/.", true},
        {"sub/f", "sub//f", true},
        {"sub/f", "sub/../sub/f", true},
        {"sub", "sub/../sub", true},
        {"a.txt", "keep.ini", false},
        {"sub", "sub/f", false},
        {"missing", "missing", false},
        {"missing", "./missing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        EXPECT_EQ(files().sameFile(path(c.first), path(c.second)), c.same);
    }
}

// The name generator goes by position, so the order of the two makers decides which tests are
// called Host and which Memory.
INSTANTIATE_TEST_SUITE_P(Both, FileSystemAlike,
                         ::testing::Values(WorldMaker([] { return std::make_unique<HostWorld>(); }),
                                           WorldMaker([] { return std::make_unique<MemoryWorld>(); })),
                         [](const auto& info) { return info.index == 0 ? "Host" : "Memory"; });

// Links exist only on the host: a link to a file lists as a file, a link to a
// directory (here a loop back to the root) is not followed.
TEST(HostFileSystem, LinksInListings) {
    const testing::TempDirectory temp("zz_fs_links");
    const fs::path& root = temp.path();
    std::ofstream(root / "page.cpt") << "x";
    fs::create_directory(root / "dir");
    fs::create_symlink(root / "page.cpt", root / "dir" / "link.cpt");
    // The link points at the parent of the directory that holds it, so a walk that followed it
    // would never end. It has to be listed as Other, not as Directory.
    fs::create_directory_symlink(root, root / "dir" / "loop");
    // Its target does not exist, yet the name is still listed, as Other.
    fs::create_symlink(root / "gone", root / "dir" / "dangling");
    HostFileSystem files;
    std::vector<DirectoryEntry> entries;
    ASSERT_EQ(files.listDirectory((root / "dir").string(), entries), DosOk);
    using K = DirectoryEntry::Kind;
    EXPECT_EQ(entries,
              (std::vector<DirectoryEntry>{{"dangling", K::Other}, {"link.cpt", K::File}, {"loop", K::Other}}));
}

// On the host a directory reached through a link is the same directory (a
// page copy into it would be a copy into the directory itself).
TEST(HostFileSystem, SameFileThroughALink) {
    const testing::TempDirectory temp("zz_fs_same");
    const fs::path& root = temp.path();
    fs::create_directory(root / "PAGES");
    fs::create_directory_symlink(root / "PAGES", root / "alias");
    HostFileSystem files;
    EXPECT_TRUE(files.sameFile((root / "PAGES").string(), (root / "alias").string()));
    // The system follows alias to PAGES before it goes up, which leads to the root and from there
    // back into PAGES.
    EXPECT_TRUE(files.sameFile((root / "PAGES").string(), (root / "alias" / "..").string() + "/PAGES"));
    EXPECT_FALSE(files.sameFile((root / "PAGES").string(), root.string()));
}

// Only in memory can a write fail half way on purpose.
TEST(MemoryFileSystem, FailingWritesKeepWhatAReplaceWouldReplace) {
    MemoryFileSystem files;
    // Adding the file also creates its directory "/d", as the list of paths below shows.
    files.addFile("/d/f.ini", "old", 0640);
    files.setWritesFail(true);
    // The replacement fails before the target is touched, so the old text survives, unlike with
    // the plain write that follows.
    EXPECT_EQ(files.replaceFile("/d/f.ini", "new"), DosWriteFault);
    EXPECT_EQ(files.contents("/d/f.ini"), "old");
    EXPECT_EQ(files.writeFile("/d/f.ini", "new"), DosWriteFault);
    EXPECT_EQ(files.contents("/d/f.ini"), "");  // a plain write has truncated it already
    // No temporary file may be left among the paths after the failures.
    EXPECT_EQ(files.paths(), (std::vector<std::string>{"/d", "/d/f.ini"}));
    files.setWritesFail(false);
    EXPECT_EQ(files.replaceFile("/d/f.ini", "new"), DosOk);
    EXPECT_EQ(files.contents("/d/f.ini"), "new");
    // The permissions have come through the failed attempts, the truncation and the final
    // replacement.
    EXPECT_EQ(files.permissions("/d/f.ini"), 0640u);
}

TEST(ExecutablePath, RunDirectoryBesideTheExecutable) {
    const std::string directory = executableDirectory();
    ASSERT_FALSE(directory.empty());
    // Ties the test to the name of its own program: it has to be built as test_platform.
    EXPECT_TRUE(fs::exists(directory + "/test_platform"));
    // The real directory of the executable is used with simulated files, so nothing has to be
    // placed on disk.
    MemoryFileSystem files;
    EXPECT_EQ(runDirectoryBesideExecutable(files, "C01214.FNT"), "");
    files.addFile(directory + "/run/C01214.FNT", "font");
    EXPECT_EQ(runDirectoryBesideExecutable(files, "C01214.FNT"), directory + "/run");
    // The run directory now exists, but it counts only if it holds the file asked for.
    EXPECT_EQ(runDirectoryBesideExecutable(files, "OTHER.FNT"), "");
}

}  // namespace
}  // namespace zz
