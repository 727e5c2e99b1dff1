// Replay of stored pages: S (state and cells), T (text), D (state and CEPT)
// and raw CEPT files, whole and truncated.
#include "decoder_fixture.h"

namespace zz::test {
namespace {

// A page file header as the page store writes it: letter, name, row count, 13 blanks.
std::vector<uint8_t> header(char format, int rows) {
    // Starting from blanks, only the letter, the name and the row count need to be set; bytes 19
    // to 31 stay blank.
    std::vector<uint8_t> h(32, ' ');
    h[0] = static_cast<uint8_t>(format);
    const std::string name = "*12345#  Titel  ";
    // The name has 16 characters and takes bytes 1 to 16; byte 17 stays blank before the row
    // count.
    std::copy(name.begin(), name.end(), h.begin() + 1);
    h[18] = static_cast<uint8_t>(rows);
    return h;
}

std::vector<uint8_t> stateBlocks(const Decoder& d) {
    // writeStateBlocks gets only a pointer, so the buffer must already have the full size.
    std::vector<uint8_t> b(kStateBlockBytes);
    d.writeStateBlocks(b.data());
    return b;
}

// The order is fixed: header, state blocks, cells. Row attributes are not part of the cells; they
// come back through the state blocks, as the D file test shows.
std::vector<uint8_t> sFile(const Decoder& d) {
    std::vector<uint8_t> f = header('S', d.page().rows);
    auto blocks = stateBlocks(d);
    f.insert(f.end(), blocks.begin(), blocks.end());
    std::vector<uint8_t> cells(kPageBlockBytes);
    d.page().writeCells(cells.data());
    f.insert(f.end(), cells.begin(), cells.end());
    return f;
}

// A page with DRCS, redefined colours, row colours, protection and attributes.
const std::string kRichPage =
    "\x0c\x1f\x23\x20\x41\x41\x1f\x23\x21\x30\x60\x41\x2e\x1f\x26\x31\x36\x7f\x7f\x40\x41"
    "\x1f\x43\x41\x1b\x23\x21\x53\x9b\x31\x50\x1f\x44\x41\x81\x8b\x9a" "Text"
    "\x1b\x28\x20\x40\x21\x21\x1b\x28\x40\x9b\x32\x40\x85\x8e" "W\x19\x48\x61";

class ReplayTest : public DecoderTest {};

TEST_F(ReplayTest, ScreenFileReproducesThePage) {
    Decoder source;
    MemoryByteSource bytes(reinterpret_cast<const uint8_t*>(kRichPage.data()), static_cast<long>(kRichPage.size()));
    // The decoder also draws on this source itself while it works through a sequence; the loop
    // only hands over the byte that starts the next one.
    source.setByteSource(&bytes);
    while (!bytes.atEnd()) source.decodeByte(bytes.readByte());
    auto file = sFile(source);
    // 4805 bytes are 961 cells of 5 bytes: 24 * 40 and the spare cell behind them.
    ASSERT_EQ(file.size(), 32u + 2300u + 4805u);

    // Old content that the replay has to replace completely, otherwise the cell comparison fails.
    feed("\x1f\x45\x45" "junk");
    EXPECT_EQ(decoder.replayStoredPage(file.data(), file.size()), 1);
    EXPECT_EQ(page().cells, source.page().cells);
    EXPECT_EQ(page().rowAttributes, source.page().rowAttributes);
    EXPECT_EQ(decoder.drcs().patterns, source.drcs().patterns);
    EXPECT_EQ(decoder.drcs().descriptors, source.drcs().descriptors);
    // Only the indices from 16 to 31 are compared, the range that colour definitions can change.
    for (int i = 16; i < 32; ++i) {
        EXPECT_EQ(decoder.colours().rgbDefinition(i), source.colours().rgbDefinition(i)) << i;
        EXPECT_EQ(decoder.colours().displayColour(i), source.colours().displayColour(i)) << i;
    }
    EXPECT_EQ(display.clears, 1);
    EXPECT_TRUE(display.rowRedrawn(0) && display.rowRedrawn(23));
    EXPECT_EQ(cursorRow(), 23);
    EXPECT_EQ(cursorColumn(), 0);
    // One suspend and one resume: the display must not be left suspended once the page is
    // complete.
    EXPECT_EQ(display.suspends, 1);
    EXPECT_EQ(display.resumes, 1);
    EXPECT_FALSE(decoder.replaying());
}

TEST_F(ReplayTest, ScreenFileValuesAreValidated) {
    Decoder source;
    auto file = sFile(source);
    // Cells begin behind the header and the state blocks; the offsets below are counted from the
    // start of the file.
    const size_t cells = 32 + kStateBlockBytes;
    file[32 + 64] = 200;          // red of entry 16
    file[32 + 128] = 40;          // DRCS colour map 0
    // The lower two bits of a descriptor hold the class and the bits above them the bits per
    // pixel, so 0x02 | 0x10 is class 2 with 4 bits.
    file[32 + 156] = 0x03 | 0x04;  // class 3: unknown
    file[32 + 157] = 0x01 | 0x0C;  // 3 bits per pixel: unknown
    file[32 + 158] = 0x02 | 0x10;  // class 2, 4 bits: kept
    // Returns a reference into the file, so an assignment patches the byte in place. Byte 2 holds
    // the glyph class with the requested size above it, byte 3 the glyph, byte 4 the drawn size
    // and the covered flags.
    auto cellAt = [&](int index, int byte) -> uint8_t& { return file[cells + index * 5 + byte]; };
    cellAt(0, 3) = 0x05;                      // text glyph below the font
    cellAt(1, 2) = GlyphComposed;             // composed glyph beyond the font
    cellAt(1, 3) = 0xD0;
    cellAt(23 * 40 + 3, 2) = 1 << 2;           // double height on the last row
    cellAt(23 * 40 + 3, 4) = 1;
    cellAt(5 * 40 + 39, 2) = 2 << 2;           // double width in the last column
    // Nothing lies above row 0, so a cell there cannot be covered from above.
    cellAt(0 * 40 + 7, 4) = PageCell::kCoveredAboveBit;
    cellAt(960, 3) = 'X';                     // the spare cell
    decoder.replayStoredPage(file.data(), file.size());
    // Out-of-range values are treated in two ways: the colour component is cut to its maximum, 200
    // to 15, while the map entry 40 falls back to 0.
    EXPECT_EQ(decoder.colours().rgbDefinition(16).red, 15);
    EXPECT_EQ(decoder.colours().drcsColourMap(0), 0);
    EXPECT_EQ(decoder.drcs().descriptors[0], 0);
    EXPECT_EQ(decoder.drcs().descriptors[1], 0);
    EXPECT_EQ(decoder.drcs().descriptors[2], 0x12);
    // Glyph numbers outside the font become a blank rather than the nearest valid glyph.
    EXPECT_EQ(cell(0, 0).glyph, 0x20);
    EXPECT_EQ(cell(0, 1).glyph, 0x20);
    // Enlarged characters that would reach past the page edge lose their size altogether,
    // requested as well as drawn.
    EXPECT_EQ(cell(23, 3).requestedSize(), SizeNormal);
    EXPECT_EQ(cell(23, 3).drawnSize(), SizeNormal);
    EXPECT_EQ(cell(5, 39).requestedSize(), SizeNormal);
    EXPECT_FALSE(cell(0, 7).coveredFromAbove());
    EXPECT_TRUE(page().cells[kSpareCell].isBlank());
}

TEST_F(ReplayTest, TwentyRowFiles) {
    Decoder source;
    source.setPageFormat(20);
    // The header takes its row count from the source page, here 20.
    auto file = sFile(source);
    decoder.replayStoredPage(file.data(), file.size());
    EXPECT_EQ(page().rows, 20);
    EXPECT_EQ(page().drcsHeight, 12);
    EXPECT_EQ(cursorRow(), 19);
    // A raw CEPT file is always 24 rows, whatever its byte 18 holds.
    std::vector<uint8_t> raw(40, 0x20);
    raw[18] = 20;
    // The decoder still has 20 rows from the file before, so the raw page has to set 24 itself.
    decoder.replayStoredPage(raw.data(), raw.size());
    EXPECT_EQ(page().rows, 24);
}

TEST_F(ReplayTest, OnlyAFullPageHeaderMakesAStoredPage) {
    // A stored-page header whose row count or blanks are off is the start of
    // a raw CEPT page that happens to begin with T, S or D.
    struct Case {
        const char* name;
        char letter;
        int rows;
        int spoilt;  // header byte set to a non-blank, or -1
        bool stored;
    };
    // Bytes 19 and 31 are the two ends of the blank range. Headers without any body are enough,
    // because the form of the header alone decides.
    const Case cases[] = {
        {"T page, 24 rows", 'T', 24, -1, true},
        {"S page, 20 rows", 'S', 20, -1, true},
        {"D page, 24 rows", 'D', 24, -1, true},
        {"row count 0", 'D', 0, -1, false},
        {"row count 'E'", 'T', 'E', -1, false},
        {"first blank spoilt", 'S', 24, 19, false},
        {"last blank spoilt", 'D', 20, 31, false},
        {"other letter", 'X', 24, -1, false},
    };
    for (const Case& c : cases) {
        auto file = header(c.letter, c.rows);
        if (c.spoilt >= 0) file[static_cast<size_t>(c.spoilt)] = 'x';
        decoder.powerOn();
        ASSERT_EQ(decoder.replayStoredPage(file.data(), file.size()), 1) << c.name;
        // A raw page shows its bytes from the first one on, as text at row 1.
        EXPECT_EQ(text(0, 0, 1) == std::string(1, c.letter), !c.stored) << c.name;
        EXPECT_EQ(page().rows, c.stored ? c.rows : 24) << c.name;
    }
    // The same for a whole raw page that starts with D: it shows, not blank.
    const std::string raw = "Dies ist eine Seite\x1f\x42\x41Zweite Zeile";
    decoder.powerOn();
    decoder.replayStoredPage(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
    EXPECT_EQ(text(0, 0, 19), "Dies ist eine Seite");
    EXPECT_EQ(text(1, 0, 12), "Zweite Zeile");
}

TEST_F(ReplayTest, TextFile) {
    std::vector<uint8_t> file = header('T', 24);
    // The literal is split before 5 and 3 because both are hex digits and would be drawn into the
    // escape before them.
    std::string row1 = "K\x94ln \xe1 \x9c" "5 \x15" "3";
    row1.resize(40, ' ');
    std::string row2 = "Zweite Zeile \x07\xf0\x81";
    row2.resize(40, ' ');
    for (const std::string& r : {row1, row2}) {
        file.insert(file.end(), r.begin(), r.end());
        // The two line-end bytes follow 40 characters and must not take up cells, or the second
        // row would start shifted.
        file.push_back(0x0D);
        file.push_back(0x0A);
    }
    decoder.replayStoredPage(file.data(), file.size());
    EXPECT_EQ(cell(0, 1).glyphClass(), GlyphComposed);
    // File bytes above 0x7f are translated into decoder glyphs: 0x94 becomes a composed one, 0x9c
    // the same 0x83 that SS2 0x23 gives.
    EXPECT_EQ(cell(0, 1).glyph, 0x22);
    EXPECT_EQ(cell(0, 5).glyph, 0xDB);
    EXPECT_EQ(cell(0, 7).glyph, 0x83);
    EXPECT_EQ(text(0), row1);
    std::string expected2 = row2;
    // Positions 13 and 14 hold 0x07 and 0xf0, which have no counterpart and become blanks; 0x81
    // behind them is kept.
    expected2[13] = ' ';
    expected2[14] = ' ';
    EXPECT_EQ(text(1), expected2);
    EXPECT_EQ(text(2), std::string(40, ' '));
    EXPECT_TRUE(display.rowRedrawn(0) && display.rowRedrawn(23));
}

TEST_F(ReplayTest, TextFileWithoutLineEndsFillsCellByCell) {
    std::vector<uint8_t> file = header('T', 24);
    // 2000 bytes are more than the 960 cells of the page, so the surplus has to be dropped before
    // it reaches the spare cell.
    for (int i = 0; i < 2000; ++i) file.push_back(static_cast<uint8_t>('a' + i % 26));
    decoder.replayStoredPage(file.data(), file.size());
    // Without line ends byte 40 is the first one of row 1: 40 % 26 = 14 gives o. The last cell
    // takes byte 959, and 959 % 26 = 23 gives x.
    EXPECT_EQ(text(1, 0, 1), std::string(1, static_cast<char>('a' + 40 % 26)));
    EXPECT_EQ(text(23, 39, 1), std::string(1, static_cast<char>('a' + 959 % 26)));
    EXPECT_TRUE(page().cells[kSpareCell].isBlank());
}

TEST_F(ReplayTest, DataFileDecodesAfterTheState) {
    Decoder source;
    source.page().rowAttributes[4].setColour(3);
    source.drcs().descriptors[1] = DrcsStore::makeDescriptor(0, 1);
    source.drcs().patterns[20] = 0xAA;
    std::vector<uint8_t> file = header('D', 24);
    auto blocks = stateBlocks(source);
    file.insert(file.end(), blocks.begin(), blocks.end());
    // The 0x01 takes up no cell, so the character after the designation stands directly behind
    // Hallo in column 5. It is a DRCS glyph, which text() returns as a blank.
    const std::string cept = "\x1f\x45\x41" "Hallo\x01\x1b\x28\x20\x40\x21";
    file.insert(file.end(), cept.begin(), cept.end());
    feed("Vorher");
    decoder.replayStoredPage(file.data(), file.size());
    // A screen file replaces the old page; here the old text stays wherever the CEPT data do not
    // write.
    EXPECT_EQ(text(0, 0, 6), "Vorher");  // no reset before
    EXPECT_EQ(text(4, 0, 6), "Hallo ");
    EXPECT_EQ(cell(4, 5).glyphClass(), GlyphDrcs);
    EXPECT_EQ(page().rowAttributes[4].colour(), 3);
    EXPECT_EQ(decoder.drcs().patterns[20], 0xAA);
}

TEST_F(ReplayTest, ReplayNeverAnswersOrHandsOn) {
    struct Link : TerminalLink {
        int sent = 0;
        void sendText(const uint8_t*, size_t) override { ++sent; }
        // Counts into the same variable as sendText, so one complete answer makes 3 + 1 = 4.
        void awaitIdentificationAck() override { ++sent; }
    } link;
    struct Receiver : TelesoftwareReceiver {
        int units = 0;
        void receiveUnit(UnitReader&) override { ++units; }
    } receiver;
    decoder.setTerminalLink(&link);
    decoder.setTelesoftwareReceiver(&receiver);
    // Contains an identification request and a telesoftware unit, both of which are consumed
    // without effect, so that OK still lands in the first cell.
    const std::string raw = "\x0c\x1f\x20\x40\x1f\x3e\x41\x42\x43\x1f\x41\x41" "OK";
    decoder.replayStoredPage(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
    EXPECT_EQ(link.sent, 0);
    EXPECT_EQ(receiver.units, 0);
    EXPECT_EQ(text(0, 0, 2), "OK");
    feed("\x1f\x20\x40");  // online it is answered again
    // The link is not attached a second time, so the replay must have left it in place.
    EXPECT_EQ(link.sent, 4);
}

TEST_F(ReplayTest, TruncatedFilesOfEveryFormat) {
    Decoder source;
    MemoryByteSource bytes(reinterpret_cast<const uint8_t*>(kRichPage.data()), static_cast<long>(kRichPage.size()));
    source.setByteSource(&bytes);
    while (!bytes.atEnd()) source.decodeByte(bytes.readByte());
    std::vector<std::vector<uint8_t>> files;
    files.push_back(sFile(source));
    auto d = header('D', 24);
    auto blocks = stateBlocks(source);
    d.insert(d.end(), blocks.begin(), blocks.end());
    d.insert(d.end(), kRichPage.begin(), kRichPage.end());
    files.push_back(d);
    auto t = header('T', 20);
    // Rows of 40 characters with a single carriage return and no line feed, another line-end form
    // than in the text file test.
    for (int i = 0; i < 1000; ++i) t.push_back(i % 41 == 40 ? 0x0D : 'x');
    files.push_back(t);
    files.emplace_back(kRichPage.begin(), kRichPage.end());
    for (const auto& full : files) {
        // Every length up to 64 is tried, which covers cuts anywhere in the 32-byte header and
        // just behind it; after that steps of 97 keep the run short.
        for (size_t length = 1; length <= full.size(); length += length < 64 ? 1 : 97) {
            // An exact-size copy, so a read past the end shows under the sanitizers.
            std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<long>(length));
            // The bounds check must judge this replay only. The decoder itself is not reset, so
            // the page of one file is the starting point for the next.
            display.reset();
            EXPECT_EQ(decoder.replayStoredPage(cut.data(), cut.size()), 1);
            EXPECT_TRUE(page().cells[kSpareCell].isBlank());
            EXPECT_TRUE(display.allInside(page().rows)) << full[0] << " " << length;
            EXPECT_FALSE(decoder.replaying());
        }
    }
    // An empty file is the one input here that is answered with 0; however short the others were
    // cut, they returned 1.
    EXPECT_EQ(decoder.replayStoredPage(nullptr, 0), 0);
}

TEST_F(ReplayTest, NextByteAnswersTwoAtTheEnd) {
    const std::string raw = "\x1f";  // a unit cut off after US
    decoder.replayStoredPage(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
    EXPECT_EQ(state().currentByte, 2);
    MemoryByteSource empty;
    decoder.setByteSource(&empty);
    // Asked twice, since the end of data must be reported again and again. The value lies below
    // 0x20, so loops that read up to the next control come to an end on it.
    EXPECT_EQ(decoder.nextByte(), 2);
    EXPECT_EQ(decoder.nextByte(), 2);
}

}  // namespace
}  // namespace zz::test
