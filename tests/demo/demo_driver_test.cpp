// The demo service: its page language, the driver's protocol as the online
// connection uses it, and the generated pages run through the real decoder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "demo/demo_driver.h"
#include "demo/cept_writer.h"
#include "demo/demo_page_compiler.h"
#include "demo/demo_service.h"
#include "access/driver_registry.h"
#include "decoder/cept_decoder.h"
#include "screen/batch_render.h"
#include "online_test_support.h"
#include "platform/host_file_system.h"
#include "platform/memory_file_system.h"
#include "test_random.h"

namespace zz {
namespace {

namespace fs = std::filesystem;

constexpr uint8_t INI = 0x13;
constexpr uint8_t TER = 0x1C;

std::string hex(std::string_view s) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : s) {
        auto b = static_cast<uint8_t>(c);
        if (!out.empty()) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

DemoPage compile(const std::string& source) {
    DemoCompileResult r = compileDemoPage(source);
    EXPECT_TRUE(r.ok) << r.line << ": " << r.error << "\n" << source;
    return r.page;
}

// The bytes a body line compiles to, without the frame.
std::string body(const std::string& line) {
    CeptWriter frame;
    frame.beginPage(24);
    size_t head = frame.data().size();
    size_t tail = compile("@page 1a\n").bytes.size() - head;
    std::string full = compile("@page 1a\n" + line + "\n").bytes;
    return full.substr(head, full.size() - head - tail);
}

// Decodes bytes the way the receive step does: one byte handed in, the rest
// of a sequence pulled through the byte source. Counts end-of-page bytes
// that reached the top level (a page that hides its end inside a sequence
// would never tell the memo list it ended).
struct FeedResult {
    int topLevelEnds = 0;
};

class PullSource : public ByteSource {
public:
    PullSource(const std::string& data, size_t& position) : data_(data), position_(position) {}
    int readByte() override { return position_ < data_.size() ? static_cast<uint8_t>(data_[position_++]) : 2; }

private:
    const std::string& data_;
    size_t& position_;
};

FeedResult feed(Decoder& decoder, const std::string& data) {
    size_t position = 0;
    PullSource source(data, position);
    decoder.setByteSource(&source);
    FeedResult r;
    while (position < data.size()) {
        int b = static_cast<uint8_t>(data[position++]);
        if (b <= 7) continue;
        if (b == DemoEndOfPage) ++r.topLevelEnds;
        decoder.decodeByte(b);
    }
    decoder.setByteSource(nullptr);
    return r;
}

// ---------------------------------------------------------------- page language

TEST(DemoPages, TagsAndTextCompileToCept) {
    struct Case {
        const char* line;
        std::string bytes;
    };
    const Case cases[] = {
        {"AB<LT>", "AB<"},
        {"<APA 24 40>", "\x1f\x58\x68"},
        {"<APA 5>", "\x1f\x45\x41"},
        {"<FG red><BG blue><fg 7>", "\x81\x94\x87"},
        {"<RPT 3>", std::string("\x12\x43", 2)},
        {"<CLUT 2><PROTECT><UNPROTECT>", "\x9b\x32\x40\x9b\x31\x50\x9b\x31\x51"},
        {"<SCROLLAREA 6 15><SCROLLUP>", "\x9b\x36\x3b\x31\x35\x55\x9b\x30\x60"},
        {"<G0 drcs><G3 mosaic3><LS2R>", "\x1b\x28\x20\x40\x1b\x2b\x64\x1b\x7d"},
        {"<ROWBG blue><SCREENBG transparent>", "\x1b\x23\x21\x54\x1b\x23\x20\x5e"},
        {"<1b 23 21 40>", "\x1b\x23\x21\x40"},
        {"ä Ü ß", "\x19\x48\x61 \x19\x48U \x19\x7b"},
        {"é ç ł £ °", "\x19\x42\x65 \x19\x4b\x63 \x19\x78 \x19\x23 \x19\x30"},
        {"<SERIAL><FG red><STC><MOSAIC blue>", "\x1b\x22\x40\x81\x9b\x42\x94"},  // STC is CSI 0x42 in serial mode
        {"<COLOURS 17 FFF F00><APA 2>", "\x1f\x26\x20\x1f\x26\x31\x37\x7f\x7f\x64\x64\x1f\x42\x41"},
        {"<DRCSCOLOURS 8 9 10 11><APA 2>", "\x1f\x26\x20\x22\x20\x35\x40\x1f\x26\x30\x48\x49\x4a\x4b\x1f\x42\x41"},
    };
    for (const Case& c : cases) EXPECT_EQ(hex(body(c.line)), hex(c.bytes)) << c.line;
}

TEST(DemoPages, ErrorsNameTheirLine) {
    struct Case {
        const char* source;
        int line;
    };
    const Case cases[] = {
        {"@page 1a\n<NOSUCHTAG>\n", 2},
        {"@page 1a\n\n<APA 25 1>\n", 3},
        {"@page 1a\n<COLOURS 16 FFF>text\n", 2},  // text would be swallowed by the unit
        {"@page 1a\n<05>\n", 2},                  // bytes a terminal takes for nothing
        {"@page 1a\n<1A>\n", 2},                  // the end of the page is added once
        {"@page 1a\n<FG purple>\n", 2},
        {"@page 1a\n<SERIAL><BG red>\n", 2},
        {"@page 1a\n<MOSAIC red>\n", 2},
        {"@page 1a\nunterminated <APA 3\n", 2},
        {"@page 1a\n€\n", 2},
        {"@page 1a\n@mosaic 3 1\nrg\n..\n..\n@end\n", 3},  // one cell, two colours
        {"@page 1a\n@drcs 6x10 1\n@char 21\n######\n@end\n", 3},
        {"@page 1a\n@drcs 12x10 4\n@end\n", 2},              // drawn by no terminal
        {"@page 1a\n@mosaic 3 1\n", 3},                      // no @end
        {"; no page number\nText\n", 1},
        {"@page 10\n", 1},
        {"@page 1a\n@rows 22\n", 2},
        {"@page 1a\n@choice 12 2a\n", 2},
        {"@page 1a\n@field 5 30 20 Name\n", 2},  // past column 40
        {"@page 1a\n@field 5 1 39 Name\n", 2},   // longer than the answer page can show
        {"@page 1a\n@field 3 1 5 A\n@field 4 1 5 B\n@field 5 1 5 C\n@field 6 1 5 D\n@field 7 1 5 E\n"
         "@field 8 1 5 F\n@field 9 1 5 G\n", 8},
    };
    for (const Case& c : cases) {
        DemoCompileResult r = compileDemoPage(c.source);
        EXPECT_FALSE(r.ok) << c.source;
        EXPECT_EQ(r.line, c.line) << c.source << " -> " << r.error;
        EXPECT_FALSE(r.error.empty());
    }
}

TEST(DemoPages, FrameResetsAndEndsWithPageNumber) {
    DemoPage page = compile("@page 123b\n<APA 5 2>Hallo\n");
    ASSERT_FALSE(page.bytes.empty());
    EXPECT_EQ(static_cast<uint8_t>(page.bytes.back()), DemoEndOfPage);
    EXPECT_EQ(page.bytes.find(static_cast<char>(DemoEndOfPage)), page.bytes.size() - 1);

    Decoder decoder;
    decoder.powerOn();
    FeedResult r = feed(decoder, page.bytes);
    EXPECT_EQ(r.topLevelEnds, 1);
    EXPECT_EQ(decoder.page().rowText(0, 4, 7), " Hallo ");
    EXPECT_EQ(decoder.page().rowText(36, 23, 4), "123b");
    EXPECT_NE(decoder.page().rowText(0, 0, 40).find("Demo-Dienst"), std::string::npos);
    EXPECT_TRUE(decoder.page().rowAttribute(0).isProtected());
    EXPECT_FALSE(decoder.page().rowAttribute(1).isProtected());
    EXPECT_EQ(decoder.page().cursorRow(), 23);
    EXPECT_EQ(decoder.page().cursorColumn(), 0);
    EXPECT_EQ(decoder.state().cursorVisible, 1);
}

TEST(DemoPages, MosaicPictureBecomesSixels) {
    // Two cells: the left one red with its top row and bottom right set, the
    // right one white and full; separated form via underline.
    DemoPage page = compile("@page 1a\n@mosaic 4 3 separated\nrr##\n..##\n.r##\n@end\n");
    Decoder decoder;
    decoder.powerOn();
    feed(decoder, page.bytes);
    const PageCell& left = decoder.page().cell(3 * 40 + 2);
    const PageCell& right = decoder.page().cell(3 * 40 + 3);
    EXPECT_EQ(left.glyphClass(), GlyphMosaic);
    EXPECT_EQ(left.glyph, 0x20 | 0x01 | 0x02 | 0x40);
    EXPECT_EQ(left.foregroundColour(), 1);
    EXPECT_TRUE(left.underline());
    EXPECT_EQ(right.glyph, 0x7F);
    EXPECT_EQ(right.foregroundColour(), 7);
}

TEST(DemoPages, DrcsCharactersArriveAsDrawn) {
    const std::string oneBit =
        "@page 1a\n@drcs 12x10 1 clear\n@char 21\n"
        "#..........#\n.#........#.\n..#......#..\n...######...\n............\n"
        "############\n............\n............\n............\n#.#.#.#.#.#.\n@end\n<APA 2>\n";
    const std::string fourBit =
        "@page 1a\n@drcs 6x10 4\n@char 30\n"
        "0123..\n456789\nABCDEF\n......\n......\n......\n......\n......\n......\nF....1\n@end\n<APA 2>\n";
    const std::string twoBit = "@page 1a\n@drcs 6x5 2\n@char 40\n123...\n......\n......\n......\n3....3\n@end\n<APA 2>\n";
    struct Case {
        const std::string* source;
        int code, width;
    };
    for (const Case& c : {Case{&oneBit, 0x21, 12}, Case{&fourBit, 0x30, 6}, Case{&twoBit, 0x40, 6}}) {
        Decoder decoder;
        decoder.powerOn();
        feed(decoder, compile(*c.source).bytes);
        // Pixel rows of the source, in order.
        std::vector<std::string> rows;
        std::istringstream in(*c.source);
        std::string line;
        bool inChar = false;
        while (std::getline(in, line)) {
            if (line.rfind("@char", 0) == 0) inChar = true;
            else if (line.rfind("@end", 0) == 0) inChar = false;
            else if (inChar) rows.push_back(line);
        }
        const DrcsStore& store = decoder.drcs();
        int height = decoder.page().drcsHeight;
        ASSERT_EQ(store.patternRows(c.code, height), static_cast<int>(rows.size()));
        int scale = store.patternWidth(c.code) / c.width;  // one-bit narrow patterns are stored doubled
        for (size_t r = 0; r < rows.size(); ++r) {
            for (int x = 0; x < c.width; ++x) {
                char p = rows[r][static_cast<size_t>(x)];
                int want = p == '.' ? 0 : p == '#' ? 1 : std::stoi(std::string(1, p), nullptr, 16);
                EXPECT_EQ(store.patternPixel(c.code, height, static_cast<int>(r), x * scale), want)
                    << "code " << c.code << " row " << r << " x " << x;
            }
        }
    }
}

TEST(DemoPages, ColourDefinitionReachesTheTables) {
    Decoder decoder;
    decoder.powerOn();
    feed(decoder, compile("@page 1a\n<COLOURS 30 F80 123>\n<DRCSCOLOURS 8 1 2 3>\n<APA 2>\n").bytes);
    EXPECT_EQ(decoder.colours().rgbDefinition(30), (RgbDefinition{15, 8, 0, 0}));
    EXPECT_EQ(decoder.colours().rgbDefinition(31), (RgbDefinition{1, 2, 3, 0}));
    EXPECT_EQ(decoder.colours().drcsColourMap(0), 8);
    EXPECT_EQ(decoder.colours().drcsColourMap(3), 3);
}

TEST(DemoPages, FieldLabelsKeepWhatTheCodePageAndThePageShare) {
    struct Case {
        const char* label;  // UTF-8
        const char* kept;   // code page 437; null when the label is refused
    };
    const Case cases[] = {
        {"Straße", "Stra\xe1" "e"},
        {"§1 Größe", "\x15" "1 Gr\x94\xe1" "e"},
        {"£ ½ °", "\x9c \xab \xf8"},
        {"╔═", nullptr},      // in the code page, without a form on the page
        {"β", nullptr},       // not the sharp s it stands for in PC texts
        {"ł", nullptr},       // on the page, not in the code page
        {"a\xc2\xa0" "b", nullptr},  // no-break space
        {"a;b", nullptr},     // the index file's separators
        {"a,b", nullptr},
        {"A\xc1\x81", nullptr},  // overlong form of "A"
    };
    for (const Case& c : cases) {
        DemoCompileResult r = compileDemoPage(std::string("@page 1a\n@field 3 1 5 ") + c.label + "\n");
        EXPECT_EQ(r.ok, c.kept != nullptr) << c.label;
        if (r.ok && c.kept) {
            EXPECT_EQ(r.page.info.fields.at(0).label, c.kept) << c.label;
        }
    }
}

TEST(DemoPages, IndexLinesRoundTrip) {
    DemoPageInfo info;
    info.id = "16a";
    info.rows = 20;
    info.next = "16c";
    info.choices[3] = "30a";
    info.cursorRow = 7;
    info.cursorColumn = 3;
    info.fields.push_back({7, 3, 30, "Stra\xe1" "e"});
    info.fields.push_back({9, 3, 5, "PLZ"});
    std::optional<DemoPageInfo> back = parseDemoIndexLine(formatDemoIndexLine(info) + "\r");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, "16a");
    EXPECT_EQ(back->rows, 20);
    EXPECT_EQ(back->next, "16c");
    EXPECT_EQ(back->choices[3], "30a");
    EXPECT_TRUE(back->choices[0].empty());
    EXPECT_EQ(back->cursorRow, 7);
    ASSERT_EQ(back->fields.size(), 2u);
    EXPECT_EQ(back->fields[0].label, "Stra\xe1" "e");
    EXPECT_EQ(back->fields[1].length, 5);

    for (const char* bad : {"", "16a", "16a\t24\t-\t-,-\t0,1\t", "XYZ\t24\t-\t-,-,-,-,-,-,-,-,-,-\t0,1\t",
                            "1a\t99\t-\t-,-,-,-,-,-,-,-,-,-\t0,1\t", "1a\t24\t-\t-,-,-,-,-,-,-,-,-,-\t0,1\t5,39,9,X",
                            "1a\t24\t-\t-,-,-,-,-,-,-,-,-,-\t99,1\t", "1a\t24\t-\t-,-,-,-,-,-,-,-,-,-\t0,1\t5,3"})
        EXPECT_FALSE(parseDemoIndexLine(bad)) << bad;
}

// ---------------------------------------------------------------- the driver

class DemoDriverTest : public ::testing::Test {
protected:
    DemoDriverTest() : driver(files, "") {
        add("@page 0a\n@choice 1 1a\n@choice 2 2a\n<APA 3 2>Start\n");
        add("@page 0b\n<APA 3 2>Folgeseite\n");
        add("@page 1a\n<APA 3 2>Eins\n");
        add("@page 2a\n@field 5 3 4 Name\n@field 7 3 10 Ort\n<APA 3 2>Formular\n");
    }
    void add(const std::string& source) { driver.pages().add(compile(source)); }

    // The network connect as the online connection runs it.
    void connect(std::string_view netId = "") {
        ASSERT_LE(driver.connect(0, 0, {}), 5);
        driver.connect(0, 1, {});
        for (char c : netId) driver.sendByte(static_cast<uint8_t>(c));
        driver.sendByte(0);
        ASSERT_EQ(driver.poll(), 1);
        ASSERT_EQ(driver.readWait(4, 0), DemoEventConnected);
    }
    // Everything waiting, polled byte by byte as the receive step does.
    std::string drain() {
        std::string out;
        for (int i = 0; i < 1'000'000; ++i) {
            int16_t b = driver.poll();
            if (b <= 7) break;
            EXPECT_LE(b, 255);
            out.push_back(static_cast<char>(b));
        }
        return out;
    }
    void send(std::string_view bytes) {
        for (char c : bytes) driver.sendByte(static_cast<uint8_t>(c));
    }
    std::string page(const char* id) { return driver.pages().bytes(id); }

    MemoryFileSystem files;  // the pages are added in memory
    DemoDriver driver;
};

TEST_F(DemoDriverTest, ConnectEventThenStartPage) {
    EXPECT_EQ(driver.poll(), 0);
    EXPECT_EQ(driver.lineCheck(9, 0), 0);
    EXPECT_GE(driver.init(0, 0, 0, DriverExtra::path("C:\\LAN")), 0);
    connect("KENNUNG");  // the identification is taken, not echoed
    EXPECT_EQ(driver.lineCheck(9, 0), 1);
    std::string out = drain();
    EXPECT_EQ(out, page("0a"));
    EXPECT_EQ(static_cast<uint8_t>(out.back()), DemoEndOfPage);
    EXPECT_EQ(driver.poll(), 0);
    EXPECT_EQ(driver.readWait(4, 0), DemoNothing);  // nothing waits: no blocking
}

TEST(DemoDriverWaits, WaitsDoNotBlockWhileBytesAreWaiting) {
    auto lines = std::make_shared<LineWatch>();
    std::vector<int> fds;
    {
        MemoryFileSystem files;
        DemoDriver driver(files, "", lines);
        driver.pages().add(compile("@page 0a\n"));
        EXPECT_FALSE(lines->collect(fds));
        driver.connect(0, 0, {});
        EXPECT_TRUE(lines->collect(fds));  // the connect event
        driver.poll();
        driver.readWait(4, 0);
        EXPECT_TRUE(lines->collect(fds));  // the start page
        while (driver.poll() > 7) {
        }
        EXPECT_FALSE(lines->collect(fds));
        driver.sendByte('x');  // its echo
        EXPECT_TRUE(lines->collect(fds));
        EXPECT_TRUE(fds.empty());  // no descriptor to wait on
    }
    EXPECT_FALSE(lines->collect(fds));  // detached with the driver
}

TEST_F(DemoDriverTest, EventNotReadIsDroppedAndBytesFollow) {
    driver.connect(0, 0, {});
    EXPECT_EQ(driver.poll(), 1);
    EXPECT_EQ(drain(), page("0a"));  // a caller that ignores events still gets the page
}

TEST_F(DemoDriverTest, ReadWaitDeliversTheRestOfASequence) {
    connect();
    std::string expected = page("0a");
    std::string out;
    out.push_back(static_cast<char>(driver.poll()));
    for (size_t i = 1; i < expected.size(); ++i) out.push_back(static_cast<char>(driver.readWait(4, 0)));
    EXPECT_EQ(out, expected);
}

TEST_F(DemoDriverTest, PageRequestsBackAndAgain) {
    connect();
    drain();
    send("\x13" "1\x1c");
    std::string out = drain();
    EXPECT_EQ(out.substr(0, 8), "\x1f\x58\x41\x9b\x31\x51 \x08");  // echo row cleared
    EXPECT_EQ(out.substr(9, 2), "*1");
    EXPECT_EQ(out.substr(11), page("1a"));
    EXPECT_EQ(driver.service().currentPage(), "1a");

    send("\x13\x1c");  // *#: back
    out = drain();
    EXPECT_EQ(out.substr(out.size() - page("0a").size()), page("0a"));
    EXPECT_EQ(driver.service().currentPage(), "0a");

    send("\x13\x13");  // **: input dropped, page again
    out = drain();
    EXPECT_EQ(out.substr(out.size() - page("0a").size()), page("0a"));

    send("\x13" "0b\x1c");  // letters are page numbers too
    drain();
    EXPECT_EQ(driver.service().currentPage(), "0b");
    send("*1#");  // star and hash from the main keyboard work as INI and TER
    drain();
    EXPECT_EQ(driver.service().currentPage(), "1a");
    send("*0b#");
    drain();
    send("\x13" "00\x1c");  // page again
    out = drain();
    EXPECT_EQ(out.substr(out.size() - page("0b").size()), page("0b"));
    EXPECT_EQ(driver.service().currentPage(), "0b");
}

TEST_F(DemoDriverTest, UnknownPageLeavesThePageAndEndsTheNotice) {
    connect();
    drain();
    send("\x13" "999\x1c");
    std::string out = drain();
    EXPECT_NE(out.find("Seite nicht vorhanden"), std::string::npos);
    EXPECT_EQ(static_cast<uint8_t>(out.back()), DemoEndOfPage);
    EXPECT_EQ(driver.service().currentPage(), "0a");
    send("\x13\x1c");  // back has nothing to go to: the page again
    drain();
    EXPECT_EQ(driver.service().currentPage(), "0a");
}

TEST_F(DemoDriverTest, ChoicesAndNextPage) {
    connect();
    drain();
    send("7");  // no such choice
    EXPECT_NE(drain().find("Seite nicht vorhanden"), std::string::npos);
    send("1");
    EXPECT_EQ(drain(), "1" + page("1a"));
    send("\x13\x1c");
    drain();
    send("\x1c");  // # alone: the next letter
    EXPECT_EQ(drain(), page("0b"));
    send("\x1c");  // 0c does not exist
    EXPECT_NE(drain().find("Seite nicht vorhanden"), std::string::npos);
    EXPECT_EQ(driver.service().currentPage(), "0b");
}

TEST_F(DemoDriverTest, TypedCharactersAreEchoedAtOnce) {
    connect();
    drain();
    // A long text: the terminal waits for the echo of each character five
    // places back, so each must come before the next is sent.
    const std::string digits = "12345678901234567890";
    driver.sendByte(INI);
    drain();
    for (char c : digits) {
        driver.sendByte(static_cast<uint8_t>(c));
        EXPECT_EQ(drain(), std::string(1, c));
    }
    // Backspace arrives as BS blank BS and removes one character.
    send("\x08 \x08");
    EXPECT_EQ(drain(), "\x08 \x08");
    driver.sendByte(TER);
    EXPECT_NE(drain().find("Seite nicht vorhanden"), std::string::npos);  // 1234567890123456789

    send("\x13" "12\x08 \x08\x1c");  // *1# after the correction
    drain();
    EXPECT_EQ(driver.service().currentPage(), "1a");

    send("Hallo");  // outside the input: echoed only
    EXPECT_EQ(drain(), "Hallo");
    EXPECT_EQ(driver.service().currentPage(), "1a");
}

TEST_F(DemoDriverTest, FormFieldsEchoAndAnswer) {
    connect();
    drain();
    send("2");
    drain();
    send("Maxi!");  // the fifth character does not fit the field
    EXPECT_EQ(drain(), "Maxi");
    send("\x1c");  // to the next field
    EXPECT_EQ(drain(), "\x1f\x47\x43");
    send("K\xc8olln\x08 \x08");  // Köll, then one character taken back
    EXPECT_EQ(drain(), "K\xc8olln\x08 \x08");
    send("\x82");  // a code page byte that is a control in CEPT: dropped
    EXPECT_EQ(drain(), "");
    send("\x1c");  // after the last field: sent
    std::string answer = drain();
    EXPECT_NE(answer.find("Maxi"), std::string::npos);
    EXPECT_NE(answer.find("K\xc8oll"), std::string::npos);
    EXPECT_EQ(answer.find("K\xc8olln"), std::string::npos);
    EXPECT_EQ(static_cast<uint8_t>(answer.back()), DemoEndOfPage);
    EXPECT_NE(answer.find("2b"), std::string::npos);  // the answer's page number

    send("\x13\x1c");  // back to the empty form
    std::string form = drain();
    EXPECT_EQ(form.substr(form.size() - page("2a").size()), page("2a"));
    send("A");
    EXPECT_EQ(drain(), "A");
}

TEST_F(DemoDriverTest, LogOffEndsTheLineAfterTheLastByte) {
    connect();
    drain();
    send("\x13" "9\x1c");
    EXPECT_EQ(driver.lineCheck(9, 0), 1);  // the good-bye page is still on its way
    std::string out = drain();
    EXPECT_NE(out.find("Auf Wiedersehen"), std::string::npos);
    EXPECT_EQ(static_cast<uint8_t>(out.back()), DemoEndOfPage);
    EXPECT_EQ(driver.lineCheck(9, 0), 0);
    send("\x13" "1\x1c");
    EXPECT_EQ(drain(), "");
}

TEST_F(DemoDriverTest, ReleaseAndShutdownStop) {
    connect();
    driver.release(1, 0);
    EXPECT_EQ(driver.poll(), 0);
    EXPECT_EQ(driver.lineCheck(9, 0), 0);
    send("\x13" "1\x1c");
    EXPECT_EQ(driver.poll(), 0);
    connect();  // a new session starts afresh
    EXPECT_EQ(drain(), page("0a"));
    driver.shutdown(20, 0);
    EXPECT_FALSE(driver.online());
    EXPECT_EQ(driver.readWait(4, 0), DemoNothing);
}

TEST_F(DemoDriverTest, ArbitraryInputNeverBreaksIt) {
    connect();
    testing::TestRandom rng;
    auto next = [&] { return rng.step() >> 16; };
    for (int i = 0; i < 200'000; ++i) {
        uint32_t r = next();
        switch (r % 4) {
        case 0: {
            // Bias towards the bytes the service acts on.
            static const uint8_t interesting[] = {INI, TER, 0x08, 0x20, 0x0D, 0xC8, '0', '1', '2', '9', 'a'};
            driver.sendByte(r % 3 ? interesting[(r >> 4) % sizeof interesting] : static_cast<uint8_t>(r >> 4));
            break;
        }
        case 1:
        case 2: {
            int16_t b = driver.poll();
            EXPECT_TRUE(b == 0 || (b >= 8 && b <= 255)) << b;
            break;
        }
        default: {
            int16_t b = driver.readWait(4, 0);
            EXPECT_TRUE(b == DemoNothing || (b >= 8 && b <= 255)) << b;
        }
        }
        if (!driver.lineCheck(9, 0)) {
            driver.release(1, 0);
            connect();
        }
    }
}

TEST(DemoDriverFiles, PagesComeFromTheDirectory) {
    const std::string dir = "/demo";
    DemoPage start = compile("@page 0a\n<APA 3 2>Aus der Datei\n");
    DemoPage other = compile("@page 5a\n<APA 3 2>Seite 5\n");
    MemoryFileSystem files;
    files.addFile(dir + "/" + std::string(DemoIndexFileName),
                  formatDemoIndexLine(start.info) + "\r\n" + "kaputt\tzeile\r\n" + formatDemoIndexLine(other.info) +
                      "\r\n" + formatDemoIndexLine(compile("@page 6a\n").info) + "\r\n");  // its file is missing
    files.addFile(dir + "/" + demoPageFileName("0a"), start.bytes);
    // A damaged page: bytes a terminal takes for nothing and no end mark.
    files.addFile(dir + "/" + demoPageFileName("5a"), std::string("\x0c\x01\x02X", 4));
    DriverRegistry registry;
    registerDemoDriver(registry, files, dir);
    const DriverFactory* factory = registry.find("DEMO");
    ASSERT_NE(factory, nullptr);
    std::unique_ptr<AccessDriver> driver = (*factory)(DriverDescriptor{"DEMO", {}});
    ASSERT_TRUE(driver);
    driver->init(0, 0, 0, DriverExtra::path(""));
    driver->connect(0, 0, {});
    EXPECT_EQ(driver->poll(), 1);
    EXPECT_EQ(driver->readWait(4, 0), 1);
    auto drain = [&] {
        std::string out;
        for (int16_t b; (b = driver->poll()) > 7;) out.push_back(static_cast<char>(b));
        return out;
    };
    EXPECT_EQ(drain(), start.bytes);
    for (char c : std::string("\x13" "5\x1c")) driver->sendByte(static_cast<uint8_t>(c));
    EXPECT_EQ(drain().substr(11), "\x0cX\x1a");
    for (char c : std::string("\x13" "6\x1c")) driver->sendByte(static_cast<uint8_t>(c));
    EXPECT_NE(drain().find("Seite nicht vorhanden"), std::string::npos);
}

TEST(DemoDriverFiles, MissingPagesGiveAnExplainingStartPage) {
    MemoryFileSystem files;
    DemoDriver driver(files, "/no_such_demo_dir");
    driver.connect(0, 0, {});
    EXPECT_EQ(driver.poll(), 1);
    EXPECT_EQ(driver.readWait(4, 0), 1);
    std::string out;
    for (int16_t b; (b = driver.poll()) > 7;) out.push_back(static_cast<char>(b));
    EXPECT_NE(out.find("nicht gefunden"), std::string::npos);
    EXPECT_EQ(static_cast<uint8_t>(out.back()), DemoEndOfPage);
    driver.sendByte(INI);
    driver.sendByte('0');
    driver.sendByte('0');
    driver.sendByte(TER);  // the same page again works without files
    out.clear();
    for (int16_t b; (b = driver.poll()) > 7;) out.push_back(static_cast<char>(b));
    EXPECT_NE(out.find("nicht gefunden"), std::string::npos);
}

// ---------------------------------------------------------------- the shipped pages

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(DemoShippedPages, EveryPageDecodesCleanly) {
    fs::path generated = fs::path(ZZ_RUN_DIR) / "DEMO";
    HostFileSystem files;
    DemoPageStore store(files, generated.string());
    ASSERT_TRUE(store.load()) << generated;

    int pages = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(ZZ_SOURCE_DIR) / "data" / "demo")) {
        if (entry.path().extension() != ".txt") continue;
        DemoCompileResult r = compileDemoPage(readFile(entry.path()));
        ASSERT_TRUE(r.ok) << entry.path() << ":" << r.line << ": " << r.error;
        const DemoPageInfo* info = store.find(r.page.info.id);
        ASSERT_NE(info, nullptr) << r.page.info.id;
        std::string bytes = store.bytes(r.page.info.id);
        EXPECT_EQ(bytes, r.page.bytes) << "the generated page is out of date: " << r.page.info.id;
        ++pages;

        Decoder decoder;
        decoder.powerOn();
        FeedResult fed = feed(decoder, bytes);
        const PageMemory& memory = decoder.page();
        EXPECT_EQ(fed.topLevelEnds, 1) << info->id;
        EXPECT_EQ(memory.rows, info->rows) << info->id;
        std::string last = memory.rowText(0, memory.rows - 1, 40);
        EXPECT_EQ(last.substr(40 - info->id.size()), info->id) << "page number in the last row";
        EXPECT_NE(memory.rowText(0, 0, 40).find("Demo-Dienst"), std::string::npos) << info->id;
        EXPECT_FALSE(memory.rowAttribute(memory.rows - 1).isProtected()) << "the input row stays open: " << info->id;
        EXPECT_EQ(decoder.state().cursorVisible, 1) << info->id;
        for (const std::string& choice : info->choices) {
            if (!choice.empty()) {
                EXPECT_NE(store.find(choice), nullptr) << info->id << " -> " << choice;
            }
        }
        for (const DemoField& f : info->fields) {
            EXPECT_FALSE(memory.rowAttribute(f.row - 1).isProtected()) << info->id << " field row " << f.row;
        }
    }
    EXPECT_GE(pages, 10);
    EXPECT_NE(store.find(DemoStartPage), nullptr);
}

// Text output shows what the shipped pages of character sets draw: accented
// letters and line drawing, not bare letters and blanks.
TEST(DemoShippedPages, TextOutputShowsAccentsAndLines) {
    struct Case {
        const char* file;
        int row;  // 1-based
        const char* text;
    };
    const Case cases[] = {
        {"10a.txt", 11, " ä ö ü  Ä Ö Ü  ß   Grüße aus Köln"},
        {"10a.txt", 17, " Café · Crème brûlée · Señor · Łódź"},
        {"10a.txt", 20, " été à la façon, Straße"},
        {"11b.txt", 11, "   ┐└┘├┤┬┴┼⭢⭠⭡⭣"},
    };
    for (const Case& c : cases) {
        DemoCompileResult r = compileDemoPage(readFile(fs::path(ZZ_SOURCE_DIR) / "data" / "demo" / c.file));
        ASSERT_TRUE(r.ok) << c.file << ":" << r.line << ": " << r.error;
        Decoder decoder;
        decoder.powerOn();
        feed(decoder, r.page.bytes);
        std::istringstream lines(pageTextUtf8(decoder.page()));
        std::string line;
        for (int i = 0; i < c.row; ++i) std::getline(lines, line);
        EXPECT_EQ(line, c.text) << c.file << " row " << c.row;
    }
}

TEST(DemoShippedPages, WalkThroughTheServiceFromTheStartPage) {
    HostFileSystem files;
    DemoDriver driver(files, (fs::path(ZZ_RUN_DIR) / "DEMO").string());
    driver.init(0, 0, 0, DriverExtra::path(""));
    driver.connect(0, 0, {});
    ASSERT_EQ(driver.poll(), 1);
    ASSERT_EQ(driver.readWait(4, 0), 1);
    Decoder decoder;
    decoder.powerOn();
    auto receive = [&] {
        std::string out;
        for (int16_t b; (b = driver.poll()) > 7;) out.push_back(static_cast<char>(b));
        return feed(decoder, out).topLevelEnds;
    };
    EXPECT_EQ(receive(), 1);
    EXPECT_NE(decoder.page().rowText(0, 1, 40).find("Willkommen"), std::string::npos);
    // Every menu choice leads to a page, and back again.
    for (char digit = '0'; digit <= '9'; ++digit) {
        driver.sendByte(static_cast<uint8_t>(digit));
        EXPECT_EQ(receive(), 1) << digit;
        EXPECT_NE(driver.service().currentPage(), "0a") << digit;
        driver.sendByte(INI);
        driver.sendByte(TER);
        EXPECT_EQ(receive(), 1);
        EXPECT_EQ(driver.service().currentPage(), "0a");
    }
}

// The demo as the program uses it: bound in the slots, connected as network
// access, pages received step by step, text sent with its echo waits.
TEST(DemoShippedPages, OnlineSessionThroughTheConnection) {
    HostFileSystem files;
    auto owned = std::make_unique<DemoDriver>(files, (fs::path(ZZ_RUN_DIR) / "DEMO").string());
    DemoDriver* demo = owned.get();
    test::ConnectionRig rig(std::move(owned));
    rig.lines->attach(demo);
    rig.settings.DECODERNO = 40;
    ASSERT_GE(rig.slots.driverInit(0, 0, 0, DriverExtra::path("")), 0);

    auto receiveAll = [&] {
        int steps = 0;
        while (rig.connection.receiveStep() && steps < 100'000) ++steps;
        return steps;
    };
    auto row = [&](int r) { return rig.decoder.page().rowText(0, r, 40); };

    ASSERT_EQ(rig.connection.connect(), 0);
    EXPECT_EQ(rig.connection.connectionState(), 1);
    std::vector<int> fds;
    EXPECT_TRUE(rig.connection.collectLineDescriptors(fds));  // the start page waits: do not block
    EXPECT_GT(receiveAll(), 100);
    EXPECT_FALSE(rig.connection.collectLineDescriptors(fds));
    EXPECT_NE(row(1).find("Willkommen"), std::string::npos);
    EXPECT_NE(row(23).find("0a"), std::string::npos);

    EXPECT_EQ(rig.connection.sendText("\x13" "12\x1c"), 0);
    receiveAll();
    EXPECT_NE(row(1).find("DRCS"), std::string::npos);
    EXPECT_EQ(rig.decoder.page().rowText(37, 23, 3), "12a");

    // A text longer than twelve characters waits for echoes; they come at once.
    uint64_t before = rig.clock.elapsedTicks();
    EXPECT_EQ(rig.connection.sendText("\x13" "12345678901234\x1c"), 0);
    EXPECT_LT(rig.clock.elapsedTicks() - before, 18u);
    receiveAll();
    EXPECT_NE(row(23).find("Seite nicht vorhanden"), std::string::npos);

    EXPECT_EQ(rig.connection.sendText("\x13" "9\x1c"), 0);
    receiveAll();
    EXPECT_NE(row(11).find("Vielen Dank"), std::string::npos);
    rig.connection.periodicCheck();  // the line check finds the service gone
    EXPECT_EQ(rig.connection.connectionState(), 0);
    EXPECT_FALSE(demo->online());
    rig.lines->detach(demo);
}

}  // namespace
}  // namespace zz
