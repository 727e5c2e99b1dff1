// "Speichern unter", the page printed, and the page directory printed as a
// listing and page by page, with printer streams checked byte for byte.
#include "archive/page_output.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "archive/page_directory.h"
#include "archive/page_store.h"
#include "common/message_sink.h"
#include "config/config_table.h"
#include "platform/dos_files.h"
#include "platform/host_file_system.h"
#include "platform/tick_clock.h"
#include "print/print_picture.h"
#include "temp_directory.h"
#include "test_screen.h"

namespace zz {
namespace {

std::string text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }
std::string repeat(std::string_view piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

// A printer whose paper is a string shared by every job; it can refuse to open.
struct PaperPort : PrinterPort {
    PaperPort(std::string& paper, int& refusals) : paper_(paper), refusals_(refusals) {}
    bool open() override { return refusals_ <= 0 || --refusals_ < 0; }
    size_t write(std::string_view b) override {
        paper_.append(b);
        return b.size();
    }
    bool close() override { return true; }
    std::string& paper_;
    int& refusals_;
};

// Answers the printer error with Abbruch, everything else with OK.
struct Messages : MessageSink {
    int showMessage(int kind, uint16_t number) override {
        shown.push_back(number);
        (void)kind;
        return number == 995 ? AnswerCancel : AnswerOk;
    }
    std::vector<uint16_t> shown;
};

class PageOutputTest : public ::testing::Test {
protected:
    PageOutputTest() {
        applyConfigDefaults(settings, "C:\\", false);
        settings.PAGEDIR = "C:\\STANDARD.BPV\\0000.INX";
        dos.setDrive('C', temp.path().string());
        dos.adoptHostDirectory(temp.path().string());
        EXPECT_EQ(dir.open(temp.file("STANDARD.BPV").string(), true), OpenResult::Created);
        PageOutputParts parts{settings, messages, dos, temp.path().string(), dir, store, screen.decoder,
                              screen.renderer, clock};
        parts.recording = [this] { return recorded.empty() ? nullptr : &recorded; };
        parts.picture = [this](bool plain) -> const Framebuffer& {
            return picture.draw(screen.decoder, screen.fb, screen.renderer.settings(), screen.layout.window, plain);
        };
        parts.escapePressed = [this] { return ++polls > escapeAfter; };
        parts.printerPort = [this](int) { return std::make_unique<PaperPort>(paper, refusals); };
        parts.tiffStatus = [this](bool on) { status.push_back(on); };
        parts.messageText = [](uint16_t n) { return "Meldung " + std::to_string(n); };
        parts.rightEdge = [this] { return screen.layout.window.right; };
        output = std::make_unique<PageOutput>(std::move(parts));
    }

    // Stores a page showing `line` in its first row.
    void storeShown(const std::string& line, int format) {
        const std::string page = "\x0c" + line;
        screen.show(std::vector<uint8_t>(page.begin(), page.end()));
        ASSERT_TRUE(store.storePage(line, format, screen.decoder, clock.now(), nullptr));
    }
    SaveAsChoice choice(int format, const std::string& file, int from = 0, int to = 23, bool append = false) {
        return SaveAsChoice{"", format, file, from, to, append};
    }

    testing::TempDirectory temp;
    HostFileSystem files;
    Messages messages;
    Settings settings;
    testing::TestScreen screen{VideoAdapter::VGA};
    PrintPicture picture{screen.files, ZZ_RUN_DIR};
    DosFileSystem dos;
    PageDirectory dir{files, messages};
    PageStore store{dir, settings};
    ManualTickClock clock;
    std::string recorded, paper;
    int refusals = 0, polls = 0, escapeAfter = 1000000;
    std::vector<bool> status;
    std::unique_ptr<PageOutput> output;
};

// ---- Speichern unter ----

TEST_F(PageOutputTest, TextExportWritesWholeRowsAndAppendsOnRequest) {
    screen.show({0x0C, 'E', 'r', 's', 't', 'e'});
    settings.FORMAT = StoreSnapshot;
    // A new file is named as typed; an existing one is found in any case.
    ASSERT_TRUE(output->applySaveAs(choice(ExportText, "C:\\seite.txt")));
    const std::string first = "Erste" + std::string(35, ' ') + "\r\n";
    const std::string empty = std::string(40, ' ') + "\r\n";
    EXPECT_EQ(temp.read("seite.txt"), first + repeat(empty, 22));  // rows 0 to 22
    EXPECT_EQ(settings.EXTERN, "C:\\seite.txt");
    EXPECT_EQ(settings.FORMAT, StoreSnapshot);

    // Appended: after the old lines; without APPEND the file starts anew.
    ASSERT_TRUE(output->applySaveAs(choice(ExportText, "C:\\SEITE.TXT", 0, 1, true)));
    EXPECT_EQ(temp.read("seite.txt"), first + repeat(empty, 22) + first);
    EXPECT_EQ(settings.APPEND, 1);
    ASSERT_TRUE(output->applySaveAs(choice(ExportText, "C:\\SEITE.TXT", 1, 24, false)));
    EXPECT_EQ(temp.read("seite.txt"), repeat(empty, 23));
    EXPECT_EQ(settings.FROM, 1);
    EXPECT_EQ(settings.TO, 24);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PageOutputTest, BadExportFilesAreMessage900AndChangeNothing) {
    temp.write("ZOZIZOZU.STR", "meldungen");
    storeShown("Seite", StoreText);
    screen.show({0x0C, 'X'});
    const std::string before = temp.read("STANDARD.BPV/1001.BLD");
    const std::string externBefore = settings.EXTERN;
    struct Case {
        const char* file;
        int format;
    } cases[] = {
        {"", ExportText},
        {"C:\\NIRGENDS\\SEITE.TXT", ExportText},     // no such directory
        {"C:\\NIRGENDS\\SEITE.TXT", ExportTiff},
        {"C:\\STANDARD.BPV\\0000.INX", ExportText},  // the index
        {"C:\\STANDARD.BPV\\1001.BLD", ExportText},  // a page file
        {"C:\\ZOZIZOZU.STR", ExportText},            // the program's own file
        {"C:\\STANDARD.BPV\\", ExportText},
        {"C:\\NIRGENDS\\SEITE.TXT", StoreText},      // checked for every format
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        messages.shown.clear();
        EXPECT_FALSE(output->applySaveAs(choice(c.format, c.file, 3, 5, true)));
        EXPECT_EQ(messages.shown, std::vector<uint16_t>{900});
        EXPECT_EQ(settings.EXTERN, externBefore);
        EXPECT_EQ(settings.FROM, 0);
        EXPECT_EQ(settings.APPEND, 0);
    }
    EXPECT_EQ(temp.read("STANDARD.BPV/1001.BLD"), before);
    EXPECT_EQ(temp.read("ZOZIZOZU.STR"), "meldungen");
    EXPECT_EQ(dir.index().count(), 1);
}

TEST_F(PageOutputTest, RowsOutsideThePageAreMessage900) {
    screen.show({0x0C, 'X'});
    for (auto [from, to] : {std::pair{5, 5}, {6, 2}, {0, 25}, {-1, 3}}) {
        messages.shown.clear();
        EXPECT_FALSE(output->applySaveAs(choice(ExportText, "C:\\ZEILEN.TXT", from, to)));
        EXPECT_EQ(messages.shown, std::vector<uint16_t>{900}) << from << " " << to;
    }
    EXPECT_TRUE(temp.read("ZEILEN.TXT").empty());
}

TEST_F(PageOutputTest, TiffGoesToTheNameWithTifWhileTheStatusSaysSo) {
    screen.show({0x0C});  // an empty page: every pixel dark, so all white in the file
    ASSERT_TRUE(output->applySaveAs(choice(ExportTiff, "C:\\BILD.TXT")));
    const std::string file = temp.read("BILD.TIF");
    std::string header = text({'I', 'I', 0x2A, 0, 8, 0, 0, 0, 15, 0});
    auto entry = [&](int tag, int type, int value) {
        header += text({static_cast<uint8_t>(tag), static_cast<uint8_t>(tag >> 8), static_cast<uint8_t>(type), 0, 1,
                        0, 0, 0, static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), 0, 0});
    };
    const std::pair<int, int> entries[] = {{0xFF, 1},   {0x100, 480}, {0x101, 336}, {0x102, 1}, {0x103, 1},
                                           {0x106, 1},  {0x10A, 1},   {0x111, 234}, {0x112, 1}, {0x115, 1},
                                           {0x118, 0},  {0x119, 1},   {0x11A, 218}, {0x11B, 226}, {0x11C, 1}};
    for (auto [tag, value] : entries) entry(tag, tag == 0x111 ? 4 : tag == 0x11A || tag == 0x11B ? 5 : 3, value);
    header += std::string(28, '\0') + text({100, 0, 0, 0, 1, 0, 0, 0, 100, 0, 0, 0, 1, 0, 0, 0});
    EXPECT_EQ(file, header + std::string(60 * 336, '\xFF'));
    EXPECT_EQ(status, (std::vector<bool>{true, false}));
    EXPECT_EQ(settings.EXTERN, "C:\\BILD.TXT");
    EXPECT_TRUE(temp.read("BILD.TXT").empty());
}

TEST_F(PageOutputTest, TextAndPictureFormatsStoreUnderTheGivenName) {
    screen.show({0x0C, 'I', 'n', 'h', 'a', 'l', 't'});
    settings.FORMAT = ExportTiff;
    ASSERT_TRUE(output->applySaveAs(SaveAsChoice{"Meine Seite", StoreText, "C:\\X.TXT", 0, 23, false}));
    ASSERT_TRUE(output->applySaveAs(SaveAsChoice{"Mein Bild", StoreSnapshot, "C:\\X.TXT", 0, 23, false}));
    // With recorded pages configured, a page received online is stored as received.
    settings.FORMAT = StoreRecorded;
    recorded = "\x0c" "Inhalt";
    ASSERT_TRUE(output->applySaveAs(SaveAsChoice{"Empfangen", StoreSnapshot, "C:\\X.TXT", 0, 23, false}));
    ASSERT_EQ(dir.index().count(), 3);
    EXPECT_EQ(temp.read("STANDARD.BPV/1001.BLD").substr(0, 18), "TMeine Seite      ");
    EXPECT_EQ(temp.read("STANDARD.BPV/1002.BLD").substr(0, 18), "SMein Bild        ");
    EXPECT_EQ(temp.read("STANDARD.BPV/1003.BLD").substr(0, 18), "DEmpfangen        ");
    EXPECT_EQ(settings.FORMAT, StoreRecorded);
    EXPECT_TRUE(temp.read("X.TXT").empty());
}

// ---- printing ----

const std::string kReset = "\x1B@";
// The header of a text page whose rows are missing.
const std::string kHeaderOnly = "TGamma" + std::string(12, ' ') + "\x18" + std::string(13, ' ');
const std::string kCrLf = "\r\n";

TEST_F(PageOutputTest, PrintPageSendsTheConfiguredRowsAsText) {
    screen.show({0x0C, 'O', 'b', 'e', 'n', 0x0D, 0x0A, 'Z', 'w', 'e', 'i'});
    settings.PRINTART = 1;
    settings.PRINTFROM = 2;
    settings.PRINTTO = 2;
    settings.LINESBEVOR = 1;
    settings.FFBEVOR = 0;
    settings.FFAFTER = 1;
    ASSERT_TRUE(output->printPage());
    EXPECT_EQ(paper, kReset + kCrLf + std::string(20, ' ') + "Zwei" + std::string(36, ' ') + kCrLf + "\f");
}

TEST_F(PageOutputTest, ListingNamesEveryPageWithDateTimeAndKind) {
    storeShown("Beta", StoreSnapshot);
    storeShown("Alpha", StoreText);
    storeShown("Gamma", StoreText);
    // Times from leap days and year ends: the date conversion is exact.
    CalendarTime t;
    t = {2024, 2, 29, 23, 59, 30, 0, 0};
    dir.index().at(0).time = indexTime(t);  // Alpha
    t = {1999, 12, 31, 0, 5, 0, 0, 0};
    dir.index().at(1).time = indexTime(t);  // Beta
    t = {2000, 3, 1, 9, 0, 0, 0, 0};
    dir.index().at(2).time = indexTime(t);  // Gamma
    // A page file cut short is marked as in the page lists.
    temp.write("STANDARD.BPV/1003.BLD", kHeaderOnly);
    ASSERT_TRUE(output->printDirectoryListing());
    EXPECT_EQ(paper, kReset + "Seitenverzeichnis: C:\\STANDARD.BPV" + kCrLf + kCrLf + "Meldung 7001" + kCrLf +
                         std::string(78, '-') + kCrLf + kCrLf +
                         "Alpha               29.02.2024     23:59     Text" + kCrLf +
                         "Beta                31.12.1999     00:05     Grafik" + kCrLf +
                         "Gamma               01.03.2000     09:00     ?" + kCrLf + kCrLf + kCrLf +
                         "Anzahl der Seiten: 3  " + kCrLf + "\f");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PageOutputTest, APrinterErrorEndsTheListing) {
    storeShown("Alpha", StoreText);
    refusals = 1;  // the port does not open; the user cancels
    EXPECT_FALSE(output->printDirectoryListing());
    EXPECT_EQ(messages.shown, std::vector<uint16_t>{995});
    EXPECT_EQ(paper, "");
}

class DirectoryPagesTest : public PageOutputTest {
protected:
    void SetUp() override {
        storeShown("Alpha", StoreText);
        storeShown("Bild", StoreSnapshot);
        storeShown("Gamma", StoreText);
        settings.PRINTFROM = 1;
        settings.PRINTTO = 1;
        settings.LINESBEVOR = 1;
        settings.LINESAFTER = 2;
        // Replaced for the run, and left as they were.
        settings.FFBEVOR = 1;
        settings.FFAFTER = 1;
    }
    void TearDown() override {
        EXPECT_EQ(settings.FFBEVOR, 1);
        EXPECT_EQ(settings.FFAFTER, 1);
    }
    // One text page as printed within a run: its first row, and the end
    // of the page the flags choose.
    static std::string textPage(const std::string& name, const std::string& end) {
        return kReset + kCrLf + std::string(20, ' ') + name + std::string(40 - name.size(), ' ') + kCrLf + end;
    }
};

TEST_F(DirectoryPagesTest, TextPagesOnlyWithFiveEmptyLinesBetween) {
    const std::string after = kCrLf + kCrLf + repeat(kCrLf, 5);
    ASSERT_TRUE(output->printDirectoryPages(PrintTextPages));
    EXPECT_EQ(paper, textPage("Alpha", after) + textPage("Gamma", after));
    EXPECT_EQ(dir.currentPosition(), 2);  // the last page printed is current
    EXPECT_TRUE(screen.decoder.page().rowText(0, 0, 5) == "Gamma");
}

TEST_F(DirectoryPagesTest, FormFeedAfterEachPage) {
    ASSERT_TRUE(output->printDirectoryPages(PrintTextPages | FormFeedAfterEachPage));
    EXPECT_EQ(paper, textPage("Alpha", "\f") + textPage("Gamma", "\f"));
}

TEST_F(DirectoryPagesTest, FormFeedsBeforeAndAfterTheRun) {
    const std::string after = kCrLf + kCrLf + repeat(kCrLf, 5);
    ASSERT_TRUE(output->printDirectoryPages(PrintTextPages | FormFeedBeforeRun | FormFeedAfterRun));
    EXPECT_EQ(paper, "\f" + textPage("Alpha", after) + textPage("Gamma", after) + "\f");
}

TEST_F(DirectoryPagesTest, GraphicPagesInGreyAndUndersizedPagesSkipped) {
    temp.write("STANDARD.BPV/1003.BLD", kHeaderOnly);  // Gamma, cut short
    ASSERT_TRUE(output->printDirectoryPages(PrintTextPages | PrintGraphicPages | FormFeedAfterEachPage));
    // Alpha as text, then the picture page in 24-needle grey: one band per 8 pixel rows of row 1.
    const std::string grey = kReset + kCrLf + "\x1B\x33\x18";
    ASSERT_EQ(paper.substr(0, textPage("Alpha", "\f").size()), textPage("Alpha", "\f"));
    const std::string rest = paper.substr(textPage("Alpha", "\f").size());
    EXPECT_EQ(rest.substr(0, grey.size()), grey);
    EXPECT_EQ(rest.substr(grey.size(), 3), "\x1B*\x27");
    EXPECT_EQ(rest.back(), '\f');
    EXPECT_EQ(dir.currentPosition(), 1);
}

TEST_F(DirectoryPagesTest, EscapeStopsTheRun) {
    escapeAfter = 2;  // before Alpha and after showing it: no Escape; then one
    ASSERT_TRUE(output->printDirectoryPages(PrintTextPages | FormFeedAfterEachPage));
    // Alpha's row is printed (one more poll ends its body), Gamma never starts.
    EXPECT_EQ(paper, textPage("Alpha", "\f"));
    EXPECT_EQ(dir.currentPosition(), 0);
}

TEST_F(DirectoryPagesTest, APrinterErrorStopsEverything) {
    refusals = 1;  // the user cancels the printer error
    EXPECT_FALSE(output->printDirectoryPages(PrintTextPages | PrintGraphicPages | FormFeedAfterRun));
    EXPECT_EQ(messages.shown, std::vector<uint16_t>{995});
    EXPECT_EQ(paper, "");
    EXPECT_EQ(dir.currentPosition(), 0);  // no page after the first was shown
}

TEST_F(DirectoryPagesTest, NothingWithoutMatchingPages) {
    ASSERT_TRUE(output->printDirectoryPages(0));
    EXPECT_EQ(paper, "");
}

}  // namespace
}  // namespace zz
