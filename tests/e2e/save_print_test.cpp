// "Speichern unter" and printing in the real executable: the demo service's
// page written out as text and as a TIFF picture through the dialog, printed
// to a printer file, and the page directory listed on the printer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_image.h"
#include "platform/code_page.h"
#include "program_run.h"

namespace zz {
namespace {

using e2e::messageText;
using e2e::RunDirectory;
using e2e::RunResult;

const std::string kDemoIni =
    "\xF7 ZOZIZOZU \xF7\r\n[Decoder]\r\nDriver=DEMO.DRV\r\nDecoderno=40\r\nIndex=6\r\n"
    "[Printer]\r\nPrintart=1\r\nPrintfrom=1\r\nPrintto=2\r\nLinesbevor=0\r\nFfbevor=0\r\nFfafter=1\r\n";

// Entries of the page menu, reached with the arrow keys.
const std::string kSaveAsEntry = "key Alt+S\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\n";
// Printing reads and drops the keys typed meanwhile: the script waits.
const std::string kPrintEntry = "key Alt+S\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\nwait 3\n";

// Opens "Speichern unter" from the page menu, chooses a format by its hotkey
// and replaces the file name.
std::string saveAs(const std::string& formatKey, const std::string& file, const std::string& more = "") {
    return kSaveAsEntry + "key " + formatKey + "\nkey Alt+D\nkey Ctrl+Y\ntext " + file + "\n" + more +
           "key Enter\n";
}

std::vector<std::string> crLfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return lines;
}

TEST(SavePrint, SaveAsWritesTheDemoPageAsTextAndPicture) {
    RunDirectory dir;
    dir.write("ZOZIZOZU.INI", kDemoIni);
    RunResult r = dir.run("key Shift+F1\nwaitfor Demo-Dienst 10\n" + saveAs("Alt+X", "SEITE.TXT") +
                          saveAs("Alt+G", "BILD.XYZ") +
                          // Abbruch leaves the settings as the last OK made them.
                          kSaveAsEntry + "key Alt+D\nkey Ctrl+Y\ntext VERWORFEN.TXT\nkey Esc\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find(messageText(900)), std::string::npos) << r.err;

    // FROM 0 and TO 24 (the defaults): the page's 24 whole rows of 40 characters.
    const std::vector<std::string> lines = crLfLines(dir.read("SEITE.TXT"));
    ASSERT_EQ(lines.size(), 24u);
    for (const std::string& line : lines) EXPECT_EQ(line.size(), 40u);
    EXPECT_NE(lines[0].find("Demo-Dienst"), std::string::npos) << lines[0];

    // The picture under the name with ".TIF": 480 x 336 pixels, one bit each.
    const std::string tiff = dir.read("BILD.TIF");
    ASSERT_EQ(tiff.size(), 234u + 60 * 336);
    EXPECT_EQ(tiff.substr(0, 4), std::string("II*\0", 4));
    EXPECT_NE(tiff.substr(234).find_first_not_of('\xFF'), std::string::npos) << "the page's text is in the picture";
    EXPECT_FALSE(std::filesystem::exists(dir.file("BILD.XYZ")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("VERWORFEN.TXT")));

    // EXTERN keeps the picture's name; FORMAT stays a stored picture.
    const std::string ini = dir.read("ZOZIZOZU.INI");
    EXPECT_NE(ini.find("BILD.XYZ"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("VERWORFEN"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Format=1\r\n"), std::string::npos) << ini;
}

TEST(SavePrint, SaveAsDialogLooksAsReviewed) {
    RunDirectory dir;
    // A file name that does not depend on the temporary directory.
    dir.write("ZOZIZOZU.INI", "\xF7 ZOZIZOZU \xF7\r\n[Page]\r\nExtern=A:\\SEITE.TXT\r\n");
    // The focus on the format, away from the blinking text cursor of the name.
    RunResult r = dir.run("key Shift+F4\nkey Tab\nwait 2\nshot dialog.png\nkey Esc\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Left of the mouse panel, whose clock changes.
    testing::expectGolden("save_as_dialog", testing::leftPart(testing::readImage(dir.file("dialog.png").string()), 512));
}

TEST(SavePrint, TheDialogStartsFromTheSettings) {
    // FORMAT 3 preselects the text export to EXTERN; the key bar's "Export"
    // field opens the dialog.
    RunDirectory text;
    text.write("ZOZIZOZU.INI", "\xF7 ZOZIZOZU \xF7\r\n[Page]\r\nFormat=3\r\nFrom=1\r\nTo=3\r\n");
    RunResult r = text.run("click 100 462\nwait 3\nkey Enter\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(crLfLines(text.read("BTXSEITE.TXT")).size(), 2u);

    // With recorded pages configured, "Bild" is preselected and the page
    // received online is stored as received under the typed name.
    RunDirectory recorded;
    recorded.write("ZOZIZOZU.INI", kDemoIni + "[Page]\r\nFormat=2\r\n");
    r = recorded.run("key Shift+F1\nwaitfor Weiter 10\nkey Shift+F4\ntext Demo-Start\nkey Enter\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string page = recorded.read("STANDARD.BPV/1001.BLD");
    EXPECT_EQ(page.substr(0, 18), "DDemo-Start       ");
}

TEST(SavePrint, AMissingDirectoryIsMessage900) {
    RunDirectory dir;
    RunResult r = dir.run(saveAs("Alt+X", "C:\\NIRGENDS\\SEITE.TXT") + "key Enter\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find(messageText(900)), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("ZOZIZOZU.INI").find("NIRGENDS"), std::string::npos);
}

TEST(SavePrint, PrintPageGoesToThePrinterFileAndPreviews) {
    RunDirectory dir;
    dir.write("ZOZIZOZU.INI", kDemoIni);
    // The same rows exported as text give the printed lines' characters.
    // The whole page first: it is printed once it is complete.
    RunResult r = dir.run("key Shift+F1\nwaitfor Weiter 10\n" + kPrintEntry +
                              saveAs("Alt+X", "ZEILEN.TXT", "key Alt+V\nkey Ctrl+Y\ntext 0\nkey Alt+I\nkey Ctrl+Y\n"
                                                            "text 2\n"),
                          {"--lpt1=drucker.prn"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> rows = crLfLines(dir.read("ZEILEN.TXT"));
    ASSERT_EQ(rows.size(), 2u);
    std::string expected = "\x1B@";
    for (const std::string& row : rows) {
        std::string printed = row;
        for (char& c : printed)
            if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) c = ' ';
        expected += std::string(20, ' ') + printed + "\r\n";
    }
    EXPECT_EQ(dir.read("drucker.prn"), expected + "\f");
    EXPECT_FALSE(std::filesystem::exists(dir.file("LPT1.PRN")));

    // The printer file as paper.
    r = dir.run("", {"--print-preview=drucker.prn", "--png=papier.png"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(dir.read("papier.png").substr(1, 3), "PNG");
}

TEST(SavePrint, DirectoryListingOnTheDefaultPrinterFile) {
    RunDirectory dir;
    dir.write("ZOZIZOZU.INI", kDemoIni);
    RunResult r = dir.run("key Shift+F1\nwaitfor Demo-Dienst 10\nkey F4\nkey Ctrl+F6\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = crLfLines(dir.read("LPT1.PRN").substr(0, dir.read("LPT1.PRN").size() - 1));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0].substr(0, 2), "\x1B@");
    EXPECT_EQ(lines[0].substr(2, 19), "Seitenverzeichnis: ");
    EXPECT_EQ(lines[0].substr(lines[0].size() - 13), "\\STANDARD.BPV");
    EXPECT_EQ(cp437ToUtf8(lines[2]), messageText(7001));
    EXPECT_EQ(lines[3], std::string(78, '-'));
    EXPECT_EQ(lines[5].substr(40), "     Grafik");  // a page stored as received
    EXPECT_EQ(lines[8], "Anzahl der Seiten: 1  ");
    EXPECT_EQ(dir.read("LPT1.PRN").back(), '\f');
}

}  // namespace
}  // namespace zz
