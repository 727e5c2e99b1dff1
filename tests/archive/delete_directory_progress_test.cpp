// Deleting a page directory names each file it removes, for the window that
// shows the work; files it leaves alone are never named.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive_fixture.h"

namespace zz::test {
namespace {

using DeleteDirectoryProgressTest = ArchiveTest;

TEST_F(DeleteDirectoryProgressTest, EachRemovedFileIsNamedBeforeItGoes) {
    openFresh();
    ASSERT_TRUE(store("eins"));
    ASSERT_TRUE(store("zwei"));
    files.addFile(kDir + "/letter.doc", "not ours");
    std::vector<std::string> named;
    EXPECT_FALSE(dir.deletePageDirectory({"/"}, [&](const std::string& file) {
        named.push_back(file);
        EXPECT_TRUE(files.exists(kDir + "/" + file)) << file;
    }));
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, (std::vector<std::string>{"1001.BLD", "1002.BLD"}));
}

}  // namespace
}  // namespace zz::test
