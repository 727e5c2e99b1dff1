// Page directories as batches for rendering: index order, names made safe
// and unique, broken indexes reported, and whole archives rendered.
#include "archive/page_folder_listing.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "archive_fixture.h"

namespace zz::test {
namespace {

namespace fs = std::filesystem;
using std::string;

TEST(PageNameAsFileName, UnsafeCharactersAndBlanks) {
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"Wetter 24.12.    ", "Wetter 24.12."},
        {"  24.12. 13:05:42", "24.12. 13_05_42"},
        {"a/b\\c*d?e\"f<g>h|", "a_b_c_d_e_f_g_h_"},
        {"\x81" "bersicht \x9a\xe1", "übersicht Üß"},
        {"..               ", "_."},
        {".profile", "_profile"},
        {"                 ", "_"},
        {"tab\there\x7f", "tab_here_"},
    };
    for (const auto& c : cases) EXPECT_EQ(pageNameAsFileName(c.name), c.file) << c.name;
}

class PageFolderListingTest : public ArchiveTest {};

TEST_F(PageFolderListingTest, PagesInIndexOrderWithUniqueNames) {
    settings.SORT = 0;  // by time: the order of storing
    openFresh();
    ASSERT_TRUE(store("Zeitung", StoreSnapshot, 1));
    ASSERT_TRUE(store("Anzeigen", StoreText, 2));
    ASSERT_TRUE(store("Zeitung", StoreSnapshot, 3));
    ASSERT_TRUE(store("a:b", StoreSnapshot, 4));
    std::vector<NamedPage> pages;
    string error;
    ASSERT_TRUE(listPageFolder(files, kDir, pages, error));
    EXPECT_EQ(error, "");
    const std::vector<std::pair<string, string>> expected = {{kDir + "/1001.BLD", "Zeitung"},
                                                             {kDir + "/1002.BLD", "Anzeigen"},
                                                             {kDir + "/1003.BLD", "Zeitung (2)"},
                                                             {kDir + "/1004.BLD", "a_b"}};
    ASSERT_EQ(pages.size(), expected.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].file, expected[i].first);
        EXPECT_EQ(pages[i].name, expected[i].second);
    }
}

TEST_F(PageFolderListingTest, FoldersWithoutAnIndexAndBrokenIndexes) {
    std::vector<NamedPage> pages;
    string error;
    files.addFile("/plain/x.cpt", "\x0c");
    EXPECT_FALSE(listPageFolder(files, "/plain", pages, error));
    EXPECT_FALSE(listPageFolder(files, "/missing", pages, error));

    // Names in small letters, as copied from DOS media.
    files.addFile("/dos/0000.inx", string(128, '\0'));
    const string entry = string("klein") + string(12, ' ') + string("\0\0\0\1", 4) + string("\xe9\x03", 2);
    string index(128, '\0');
    index[0] = 1;
    files.addFile("/dos/0000.inx", index + entry);
    files.addFile("/dos/1001.bld", "\x0c");
    ASSERT_TRUE(listPageFolder(files, "/dos", pages, error));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].file, "/dos/1001.bld");
    EXPECT_EQ(pages[0].name, "klein");

    pages.clear();
    index[0] = 2;  // counts an entry it does not hold
    files.addFile("/dos/0000.inx", index + entry);
    EXPECT_TRUE(listPageFolder(files, "/dos", pages, error));
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(error, "/dos/0000.inx holds fewer entries than it counts");
}

string hostBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(PageFolderListingTest, RenderingAnArchiveNamesImagesAfterThePages) {
    settings.SORT = 1;
    openFresh();
    ASSERT_TRUE(store("Wetter", StoreSnapshot));
    ASSERT_TRUE(store("Boerse 24.12.", StoreText));
    for (const auto& e : fs::directory_iterator(ZZ_RUN_DIR))
        if (e.path().extension() == ".FNT") files.addFile("/run/" + e.path().filename().string(), hostBytes(e.path()));
    files.addFile("/home/u/loose.cpt", "\x0c" "lose Seite");
    BatchRenderOptions o;
    o.fontDirectory = "/run";
    o.files = {"/home/u"};
    o.png = "/out";
    o.text = true;
    o.pageFolders = [this](const string& folder, std::vector<NamedPage>& pages, string& error) {
        return listPageFolder(files, folder, pages, error);
    };
    std::ostringstream out, err;
    EXPECT_EQ(renderFiles(o, files, out, err), 0) << err.str();
    std::vector<string> written;
    for (const string& p : files.paths())
        if (p.rfind("/out/", 0) == 0 && files.isFile(p)) written.push_back(p);
    EXPECT_EQ(written, (std::vector<string>{"/out/STANDARD.BPV/Boerse 24.12..png", "/out/STANDARD.BPV/Boerse 24.12..txt",
                                            "/out/STANDARD.BPV/Wetter.png", "/out/STANDARD.BPV/Wetter.txt",
                                            "/out/loose.png", "/out/loose.txt"}));
    EXPECT_EQ(files.contents("/out/STANDARD.BPV/Wetter.txt")->substr(0, 18), "Wetterbericht Nord");

    // Text alone: the pages in index order (by name here), then the loose file.
    o.png.clear();
    std::ostringstream text;
    EXPECT_EQ(renderFiles(o, files, text, err), 0) << err.str();
    std::vector<string> headers;
    std::istringstream lines(text.str());
    for (string line; std::getline(lines, line);)
        if (line.rfind("==> ", 0) == 0) headers.push_back(line);
    EXPECT_EQ(headers, (std::vector<string>{"==> " + kDir + "/1002.BLD <==", "==> " + kDir + "/1001.BLD <==",
                                            "==> /home/u/loose.cpt <=="}));

    // A broken index is reported and renders nothing of that directory; the
    // rest of the walk goes on.
    files.addFile(kDir + "/0000.INX", "kaputt");
    std::ostringstream rest, why;
    EXPECT_EQ(renderFiles(o, files, rest, why), 1);
    EXPECT_EQ(why.str(), "zozizozu: " + kDir + "/0000.INX is shorter than its header\n");
    EXPECT_EQ(rest.str().substr(0, 11), "lose Seite\n");
}

}  // namespace
}  // namespace zz::test
