/*
 * Checks the screen layout, the panel bitmap records and the drawing of panel and key bar fields
 * on EGA, VGA and Hercules. The tests climb in stages: rectangles and hit testing first, then
 * decoding of hand-built records, then the generated bitmap files, and last the pixels that
 * drawing leaves in a framebuffer. Layout and file meet through the field number, which selects
 * both a rectangle and a bitmap record, so the sizes on the two sides have to agree. Expected
 * pixels are mostly taken from the decoded record itself, so a decoding error has to be caught by
 * the record tests. The tests on generated files need those files in the run directory, and the
 * last test leaves PNG files behind for viewing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/panel_bitmaps.h"
#include "screen/screen_layout.h"
#include "platform/framebuffer.h"
#include "platform/host_file_system.h"
#include "platform/memory_file_system.h"
#include "platform/png_image.h"
#include "test_random.h"

namespace zz {
namespace {

// The order matters beyond iteration: the image writer at the end pairs its file names with these
// entries by position, so a new or moved adapter needs the same change there.
const VideoAdapter kAdapters[] = {VideoAdapter::EGA, VideoAdapter::VGA, VideoAdapter::Hercules};
const PanelSide kSides[] = {PanelSide::None, PanelSide::Left, PanelSide::Right};

// Field numbers are not contiguous. The panel fields start at 0 and the key bar fields at 30, and
// the numbers between the two groups belong to no field, so a single loop from first to last would
// ask for rectangles that do not exist.
std::vector<int> allFields() {
    std::vector<int> f;
    for (int n = 0; n < kPanelFieldCount; ++n) f.push_back(n);
    for (int n = kFirstKeyBarField; n <= kLastKeyBarField; ++n) f.push_back(n);
    return f;
}

std::string runFile(const char* name) { return std::string(ZZ_RUN_DIR) + "/" + name; }

// A file that cannot be opened gives an empty vector, not an error. Callers have to check the size
// before they index into the result.
std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a little-endian 16-bit value: the bytes 0x3C 0x01 give 0x013C, which is 316. There is no
// bounds check, so at + 1 must lie inside the vector.
int u16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }

// Both corners of a rectangle belong to it, so the comparisons are strict. Columns 0 to 39 and 40
// to 79 are neighbours without overlap, while sharing the single column 39 counts as overlap.
bool overlaps(const PixelRect& a, const PixelRect& b) {
    return !(a.x2 < b.x1 || b.x2 < a.x1 || a.y2 < b.y1 || b.y2 < a.y1);
}
bool inside(const PixelRect& inner, const PixelRect& outer) {
    return inner.x1 >= outer.x1 && inner.x2 <= outer.x2 && inner.y1 >= outer.y1 && inner.y2 <= outer.y2;
}
// The + 1 follows from the inclusive corners: x1 = 0 and x2 = 639 make 640 pixels.
int widthOf(const PixelRect& r) { return r.x2 - r.x1 + 1; }
int heightOf(const PixelRect& r) { return r.y2 - r.y1 + 1; }

// A 1-bit record of the monochrome size holding a width x height image.
std::vector<uint8_t> monoRecord(int width, int height, int offset = 62) {
    // Only the signature, pixel offset, width and height are filled in. The file size and bit
    // depth stay 0, and since such records are expected to decode, the decoder must not depend on
    // those two. With the default offset 262 - 62 = 200 bytes remain for pixel rows, enough for 25
    // rows of 8 bytes.
    std::vector<uint8_t> r(kMonoRecordSize, 0);
    r[0] = 'B';
    r[1] = 'M';
    r[10] = static_cast<uint8_t>(offset);
    r[18] = width & 0xFF;
    r[19] = width >> 8;
    r[22] = height & 0xFF;
    r[23] = height >> 8;
    return r;
}

// ---------------------------------------------------------------------------
// Screen layout

TEST(ScreenLayout, MouseAreaSettingIsClampedToASide) {
    // Only 0 and 1 select their own side. Anything else, whether too large or negative, ends up as
    // the right panel.
    EXPECT_EQ(panelSideFromSetting(0), PanelSide::None);
    EXPECT_EQ(panelSideFromSetting(1), PanelSide::Left);
    EXPECT_EQ(panelSideFromSetting(2), PanelSide::Right);
    EXPECT_EQ(panelSideFromSetting(7), PanelSide::Right);
    EXPECT_EQ(panelSideFromSetting(-3), PanelSide::Right);
}

// The panel pushes the page 56 pixels away from its own side: 80 without a panel becomes 136 with
// a left and 24 with a right one. Hercules adds its left offset of 40 to each, giving 120, 176 and
// 64.
TEST(ScreenLayout, PageOriginFollowsPanelSideAndLeftOffset) {
    struct Case {
        VideoAdapter adapter;
        PanelSide side;
        int x0;
    };
    const Case cases[] = {
        {VideoAdapter::EGA, PanelSide::None, 80},       {VideoAdapter::EGA, PanelSide::Left, 136},
        {VideoAdapter::EGA, PanelSide::Right, 24},      {VideoAdapter::VGA, PanelSide::Left, 136},
        {VideoAdapter::Hercules, PanelSide::None, 120}, {VideoAdapter::Hercules, PanelSide::Left, 176},
        {VideoAdapter::Hercules, PanelSide::Right, 64},
    };
    for (const auto& c : cases) {
        ScreenLayout l = makeScreenLayout(c.adapter, c.side);
        EXPECT_EQ(l.pageX0, c.x0) << int(c.adapter) << "/" << int(c.side);
        EXPECT_EQ(l.pageY0, 40);
        EXPECT_EQ(l.left, c.adapter == VideoAdapter::Hercules ? 40 : 0);
    }
}

// Everything lies on the screen, nothing overlaps, and the page (24 rows or
// 20 rows) fits into its window beside the panel.
TEST(ScreenLayout, AreasFitTheScreenAndDoNotOverlap) {
    for (VideoAdapter a : kAdapters) {
        for (PanelSide s : kSides) {
            SCOPED_TRACE(::testing::Message() << "adapter " << int(a) << " side " << int(s));
            ScreenLayout l = makeScreenLayout(a, s);
            const PixelRect screen{0, 0, l.screenWidth - 1, l.screenHeight - 1};
            // The 640 columns that page and key bar may use. They are columns 0 to 639 on EGA and
            // VGA but 40 to 679 on Hercules, which is why the menu bar is checked against the
            // whole screen instead.
            const PixelRect usable{l.left, 0, l.left + 639, l.screenHeight - 1};
            EXPECT_TRUE(inside(l.menuBar, screen));
            EXPECT_TRUE(inside(l.pageWindow, usable));
            EXPECT_TRUE(inside(l.keyBar, usable));
            EXPECT_EQ(widthOf(l.keyBar), 640);
            // The + 2 leaves exactly one free pixel row between the menu bar and the page window.
            EXPECT_EQ(l.pageWindow.y1, l.menuBar.y2 + 2);
            EXPECT_LT(l.pageWindow.y2, l.statusLineTop);
            EXPECT_FALSE(overlaps(l.menuBar, l.pageWindow));
            EXPECT_FALSE(overlaps(l.keyBar, l.pageWindow));

            const int cellH = geometryOf(a).textCellHeight;
            const int tallH = a == VideoAdapter::VGA ? 17 : 12;
            // The page is 40 columns of 12 pixels, 480 wide, in both modes. Its height is 24
            // normal rows or 20 tall ones, for example 20 * 17 = 340 on VGA, and whichever is
            // larger has to fit.
            for (int h : {24 * cellH, 20 * tallH}) {
                PixelRect page{l.pageX0, l.pageY0, l.pageX0 + 40 * 12 - 1, l.pageY0 + h - 1};
                EXPECT_TRUE(inside(page, l.pageWindow));
            }

            std::vector<PixelRect> rects;
            for (int n : allFields()) {
                PixelRect r = l.fieldRect(n);
                // Without a panel its fields must report an empty rectangle. They are left out of
                // the collection, so the overlap check below sees only areas that really appear on
                // the screen.
                if (isPanelField(n) && !l.hasPanel()) {
                    EXPECT_TRUE(r.empty());
                    continue;
                }
                EXPECT_TRUE(inside(r, isPanelField(n) ? l.panel : l.keyBar)) << "field " << n;
                FieldSize fs = fieldSizeOf(a, n);
                EXPECT_EQ(widthOf(r), fs.width) << "field " << n;
                EXPECT_EQ(heightOf(r), fs.height) << "field " << n;
                rects.push_back(r);
            }
            for (StatusField f : {StatusField::State, StatusField::ConnectTime, StatusField::Clock}) {
                PixelRect r = l.statusRect(f);
                if (!l.hasPanel()) {
                    EXPECT_TRUE(r.empty());
                    continue;
                }
                EXPECT_TRUE(inside(r, l.panel));
                EXPECT_GE(widthOf(r), 10 * 8);  // "ANWAHL ..." in the menu font
                EXPECT_EQ(heightOf(r), 14);
                rects.push_back(r);
            }
            // Fields and status areas are compared in one list, so a status area that runs into a
            // keypad field is caught as well as two fields that collide.
            for (size_t i = 0; i < rects.size(); ++i)
                for (size_t j = i + 1; j < rects.size(); ++j) EXPECT_FALSE(overlaps(rects[i], rects[j])) << i << "," << j;
            if (l.hasPanel()) {
                EXPECT_FALSE(overlaps(l.panel, l.pageWindow));
                EXPECT_TRUE(inside(l.panel, usable));
                // The 120 pixels left after taking off 4 for the border hold three keypad columns
                // of 40.
                EXPECT_EQ(widthOf(l.panel) - 4, 120);
            }
        }
    }
}

// Hit testing must be the exact inverse of the field rectangles. Probing both extreme corners
// shows that the edge pixels on all four sides still belong to the field, and the centre guards
// against a match on the border alone.
TEST(ScreenLayout, FieldAtFindsEveryFieldAndNothingElse) {
    for (VideoAdapter a : kAdapters) {
        for (PanelSide s : kSides) {
            SCOPED_TRACE(::testing::Message() << "adapter " << int(a) << " side " << int(s));
            ScreenLayout l = makeScreenLayout(a, s);
            for (int n : allFields()) {
                PixelRect r = l.fieldRect(n);
                if (r.empty()) continue;
                EXPECT_EQ(l.fieldAt(r.x1, r.y1), n);
                EXPECT_EQ(l.fieldAt(r.x2, r.y2), n);
                EXPECT_EQ(l.fieldAt((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2), n);
            }
            EXPECT_EQ(l.fieldAt(l.pageX0 + 5, l.pageY0 + 5), kNoField);
            EXPECT_EQ(l.fieldAt(l.left + 5, 5), kNoField);  // menu bar
            // Points off the screen must be answered too. Screen width and height are the first
            // coordinates past the last pixel, so this pair catches a comparison that is off by
            // one.
            EXPECT_EQ(l.fieldAt(-1, -1), kNoField);
            EXPECT_EQ(l.fieldAt(l.screenWidth, l.screenHeight), kNoField);
            if (l.hasPanel()) {
                // Frame and status fields are not fields.
                EXPECT_EQ(l.fieldAt(l.panel.x1, l.panel.y1), kNoField);
                PixelRect st = l.statusRect(StatusField::ConnectTime);
                EXPECT_EQ(l.fieldAt(st.x1 + 3, st.y1 + 3), kNoField);
            }
        }
    }
}

TEST(ScreenLayout, PanelPositionsPerSide) {
    struct Case {
        VideoAdapter adapter;
        PanelSide side;
        int x, y, field;  // a pixel and the field found there
    };
    // Key bar entries follow 30 + 2 * column + row, with columns of 40 pixels counted from the
    // left offset. VGA pixel 40,444 is column 1, lower row: 30 + 2 + 1 = 33. Hercules pixel
    // 679,346 is column (679 - 40) / 40 = 15, lower row: 30 + 30 + 1 = 61. The third lines of the
    // EGA and VGA left panels differ, 42 against 52, because VGA fields are 35 pixels high and EGA
    // fields 25.
    const Case cases[] = {
        // Left panel: field 0 at the top left corner inside the frame.
        {VideoAdapter::EGA, PanelSide::Left, 2, 17, 0},
        {VideoAdapter::EGA, PanelSide::Left, 62, 17, 1},
        {VideoAdapter::EGA, PanelSide::Left, 2, 42, 2},
        {VideoAdapter::VGA, PanelSide::Left, 2, 52, 2},
        // Right panel: the same field sits at the right edge.
        {VideoAdapter::EGA, PanelSide::Right, 518, 17, 0},
        {VideoAdapter::EGA, PanelSide::Right, 2, 17, kNoField},
        {VideoAdapter::Hercules, PanelSide::Right, 558, 17, 0},
        {VideoAdapter::Hercules, PanelSide::Left, 42, 17, 0},
        {VideoAdapter::Hercules, PanelSide::Left, 2, 17, kNoField},
        // No panel: the same places are page.
        {VideoAdapter::EGA, PanelSide::None, 2, 17, kNoField},
        {VideoAdapter::EGA, PanelSide::None, 518, 17, kNoField},
        // Key bar: columns of two fields, even numbers above.
        {VideoAdapter::EGA, PanelSide::None, 0, 299, 30},
        {VideoAdapter::EGA, PanelSide::Left, 0, 324, 31},
        {VideoAdapter::EGA, PanelSide::Right, 639, 348, 61},
        {VideoAdapter::VGA, PanelSide::Right, 639, 409, 60},
        {VideoAdapter::VGA, PanelSide::Right, 40, 444, 33},
        {VideoAdapter::Hercules, PanelSide::Left, 40, 297, 30},
        {VideoAdapter::Hercules, PanelSide::Left, 39, 297, kNoField},
        {VideoAdapter::Hercules, PanelSide::Left, 679, 346, 61},
    };
    for (const auto& c : cases) {
        ScreenLayout l = makeScreenLayout(c.adapter, c.side);
        EXPECT_EQ(l.fieldAt(c.x, c.y), c.field) << int(c.adapter) << "/" << int(c.side) << " at " << c.x << "," << c.y;
    }
}

// The table holds field numbers, not the digits printed on the keys. Field 7 + 3 * row + column
// lies column * 40 to the right of field 7 and row * 35 below it, so field 14 is found at +40,+70.
TEST(ScreenLayout, KeypadIsLaidOutLikeAPhone) {
    ScreenLayout l = makeScreenLayout(VideoAdapter::VGA, PanelSide::Left);
    // 7 8 9 / 4 5 6 / 1 2 3 / * 0 # in reading order.
    const int rows[][3] = {{7, 8, 9}, {10, 11, 12}, {13, 14, 15}, {16, 17, 18}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            PixelRect f = l.fieldRect(rows[r][c]);
            PixelRect first = l.fieldRect(rows[0][0]);
            EXPECT_EQ(f.x1 - first.x1, c * 40);
            EXPECT_EQ(f.y1 - first.y1, r * 35);
        }
}

// ---------------------------------------------------------------------------
// Record format

TEST(PanelRecords, OffsetsAndSizes) {
    // Colour files have two record sizes: records 0 to 7 take 1238 bytes and the later ones 818.
    // The small ones therefore start at 8 * 1238 = 9904, and record 123 is the 115th after that
    // point. Mono records all have the same size, so a plain multiplication is enough.
    EXPECT_EQ(panelRecordOffset(PanelFileKind::Mono, 70), 70u * 262);
    EXPECT_EQ(panelRecordSize(PanelFileKind::Mono, 3), 262u);
    EXPECT_EQ(panelRecordOffset(PanelFileKind::Colour, 7), 7u * 1238);
    EXPECT_EQ(panelRecordSize(PanelFileKind::Colour, 7), 1238u);
    EXPECT_EQ(panelRecordOffset(PanelFileKind::Colour, 8), 9904u);
    EXPECT_EQ(panelRecordOffset(PanelFileKind::Colour, 123), 9904u + 115 * 818);
    EXPECT_EQ(panelRecordSize(PanelFileKind::Colour, 8), 818u);
    // One-bit rows: whole 32-bit words plus one; four-bit rows rounded to 4 bytes.
    EXPECT_EQ(panelRowBytes(1, 40), 8u);
    // Widths 31 and 32 mark the step of the one-bit rule, 4 * (width / 32 + 1). A width of exactly
    // 32 already takes a second word, unlike ordinary bitmap padding, which would need only 4
    // bytes.
    EXPECT_EQ(panelRowBytes(1, 31), 4u);
    EXPECT_EQ(panelRowBytes(1, 32), 8u);
    EXPECT_EQ(panelRowBytes(4, 40), 20u);
    EXPECT_EQ(panelRowBytes(4, 60), 32u);
    EXPECT_EQ(panelRowBytes(4, 1), 4u);
}

TEST(PanelRecords, DecodesRowsBottomUpAndBitsHighFirst) {
    // 1 bit: 3 x 2 image; top row 101, bottom row 010.
    std::vector<uint8_t> r = monoRecord(3, 2);
    // 0x40 is 0100 0000, so its first three bits give 010, and 0xA0 gives 101 in the same way. A
    // row of 3 pixels still fills 4 bytes, which puts the second row at 62 + 4.
    r[62] = 0x40;      // first stored row = bottom row
    r[62 + 4] = 0xA0;  // second stored row = top row
    PanelImage img;
    ASSERT_TRUE(decodePanelRecord(r.data(), r.size(), 1, img));
    ASSERT_EQ(img.width, 3);
    ASSERT_EQ(img.height, 2);
    EXPECT_EQ(img.pixels, (std::vector<uint8_t>{1, 0, 1, 0, 1, 0}));

    // 4 bits: 3 x 2 image, high nibble first.
    std::vector<uint8_t> c(818, 0);
    c[10] = 118;
    c[18] = 3;
    c[22] = 2;
    c[118] = 0x12;  // bottom row 1 2 3
    c[119] = 0x30;
    c[122] = 0xAB;  // top row 10 11 12
    c[123] = 0xC0;
    // The image object still holds the first result here. Expecting exactly six pixels shows that
    // decoding replaces the old contents and does not append to them.
    ASSERT_TRUE(decodePanelRecord(c.data(), c.size(), 4, img));
    EXPECT_EQ(img.pixels, (std::vector<uint8_t>{10, 11, 12, 1, 2, 3}));
}

TEST(PanelRecords, BrokenRecordsAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The header of this one is whole and asks for 62 + 25 * 8 = 262 bytes, but only 200 are
    // there. The limit must come from the length passed in, not from the nominal record size.
    std::vector<uint8_t> cut = monoRecord(40, 25);
    cut.resize(200);
    std::vector<uint8_t> headerOnly = monoRecord(40, 25);
    // 23 bytes end in the middle of the height field, which starts at byte 22, so the length has
    // to be checked before the header is read.
    headerOnly.resize(23);
    // Each case breaks one limit of the 200 pixel bytes. 26 rows of 8 bytes need 208, a width of
    // 64 takes 12 bytes a row and so 300, and offset 63 leaves only 199.
    const Case cases[] = {
        {"zero width", monoRecord(0, 25)},
        {"zero height", monoRecord(40, 0)},
        {"one row too many", monoRecord(40, 26)},
        {"rows too wide", monoRecord(64, 25)},
        {"huge height", monoRecord(40, 0xFFFF)},
        {"offset pointing past the record", monoRecord(40, 25, 255)},
        {"offset leaving too little room", monoRecord(40, 25, 63)},
        {"record cut short", cut},
        {"header cut short", headerOnly},
    };
    for (const auto& c : cases) {
        PanelImage img;
        EXPECT_FALSE(decodePanelRecord(c.bytes.data(), c.bytes.size(), 1, img)) << c.what;
        // A refusal must also leave the image without pixels, so that a caller cannot pick up a
        // half-decoded picture.
        EXPECT_TRUE(img.pixels.empty()) << c.what;
    }
    // The largest image that fits is accepted.
    std::vector<uint8_t> full = monoRecord(63, 25);
    PanelImage img;
    EXPECT_TRUE(decodePanelRecord(full.data(), full.size(), 1, img));
}

TEST(PanelRecords, MissingAndShortRecordsInAFile) {
    // Two whole records and a third cut off inside its pixel rows.
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 3; ++i) {
        auto r = monoRecord(40, 25);
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
    // The third record keeps 150 bytes: its header and 88 of the 200 pixel bytes it claims. Record
    // 3 then starts past the end of the file, and -1 must be refused before an offset is computed
    // from it.
    bytes.resize(2 * 262 + 150);
    PanelBitmapFile f;
    f.assign(bytes, PanelFileKind::Mono);
    PanelImage img;
    EXPECT_TRUE(f.readRecord(1, img));
    EXPECT_FALSE(f.readRecord(2, img));
    EXPECT_FALSE(f.readRecord(3, img));
    EXPECT_FALSE(f.readRecord(-1, img));
    // A short last record whose pixels still lie inside the file is fine.
    auto small = monoRecord(40, 10);
    bytes.resize(2 * 262);
    // Ten rows of 8 bytes need 80, so 142 bytes hold the complete picture although the record
    // itself is 120 bytes short. What counts is the end of the pixels, not the end of the record.
    bytes.insert(bytes.end(), small.begin(), small.begin() + 62 + 80);
    f.assign(bytes, PanelFileKind::Mono);
    EXPECT_TRUE(f.readRecord(2, img));
    PanelBitmapFile closed;
    EXPECT_FALSE(closed.readRecord(0, img));

    // Opening reads the whole file; a missing, empty or unreadable one has no records.
    MemoryFileSystem files;
    files.addFile("/zz/ZOZIZOZU.BMP", std::string(bytes.begin(), bytes.end()));
    files.addFile("/zz/EMPTY.BMP", "");
    files.addDevice("/zz/PIPE.BMP");
    const std::pair<const char*, bool> opens[] = {
        {"/zz/ZOZIZOZU.BMP", true}, {"/nonexistent/ZOZIZOZU.BMP", false}, {"/zz/EMPTY.BMP", false},
        {"/zz/PIPE.BMP", false},    {"/zz", false},
    };
    // The same object is used for all the paths, with the good one first. A failed open therefore
    // also has to drop the file that was loaded before it.
    for (const auto& [path, opened] : opens) {
        EXPECT_EQ(closed.open(files, path, PanelFileKind::Mono), opened) << path;
        EXPECT_EQ(closed.isOpen(), opened) << path;
    }
    ASSERT_TRUE(closed.open(files, "/zz/ZOZIZOZU.BMP", PanelFileKind::Mono));
    EXPECT_EQ(closed.bytes(), bytes);
}

// ---------------------------------------------------------------------------
// The generated files

TEST(GeneratedPanelFiles, ExactRecordsWithFieldSizedImages) {
    struct Case {
        const char* name;
        PanelFileKind kind;
        size_t size;
        int records;
    };
    const Case cases[] = {
        {"ZOZIZOZU.BMP", PanelFileKind::Mono, 73 * 262, 73},
        {"ZOZIZOZU.VGA", PanelFileKind::Colour, 8 * 1238 + 116 * 818, 124},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = readAll(runFile(c.name));
        // This must stop the test on a mismatch, since the loop below indexes the bytes unchecked
        // and a missing file arrives here as an empty vector.
        ASSERT_EQ(bytes.size(), c.size);
        for (int k = 0; k < c.records; ++k) {
            const size_t at = panelRecordOffset(c.kind, k);
            const size_t rs = panelRecordSize(c.kind, k);
            EXPECT_EQ(bytes[at], 'B');
            EXPECT_EQ(bytes[at + 1], 'M');
            EXPECT_EQ(bytes[at + 10], c.kind == PanelFileKind::Mono ? 62 : 118) << "record " << k;
            EXPECT_EQ(u16(bytes, at + 28), c.kind == PanelFileKind::Mono ? 1 : 4);
            // The file size field is four bytes wide, put together from its low and high halves.
            // It has to name the size of this one record, not of the whole file.
            EXPECT_EQ(u16(bytes, at + 2) | (u16(bytes, at + 4) << 16), static_cast<int>(rs));
            // Colour files hold two records for a field, so records 60 and 61 both belong to field
            // 30. In the mono file the record number is the field number, except that records 70
            // to 72 are extra looks of key bar fields and are measured against field 30.
            const int field = c.kind == PanelFileKind::Mono ? (k >= 70 ? 30 : k) : k / 2;
            // Mono records whose number belongs to no field still pass the header checks above,
            // but there is no field size to compare them with.
            if (!isPanelField(field) && !isKeyBarField(field)) continue;
            FieldSize fs = fieldSizeOf(c.kind == PanelFileKind::Mono ? VideoAdapter::EGA : VideoAdapter::VGA, field);
            EXPECT_EQ(u16(bytes, at + 18), fs.width) << "record " << k;
            EXPECT_EQ(u16(bytes, at + 22), fs.height) << "record " << k;
        }
    }
}

TEST(GeneratedPanelFiles, EveryFieldAndLookDecodesAtItsRectangle) {
    HostFileSystem files;
    for (VideoAdapter a : kAdapters) {
        PanelBitmapFile f;
        ASSERT_TRUE(f.open(files, runFile(panelFileName(a)), panelFileKindFor(a)));
        ScreenLayout l = makeScreenLayout(a, PanelSide::Right);
        for (int n : allFields()) {
            for (PanelLook look : {PanelLook::Normal, PanelLook::Highlighted, PanelLook::Third}) {
                // The record number is taken from the same lookup for all three looks, so this
                // also proves that no field and look leads to a record the file lacks or to one of
                // another size.
                PanelRecordChoice ch = panelRecordFor(f.kind(), n, look);
                PanelImage img;
                ASSERT_TRUE(f.readRecord(ch.record, img)) << "adapter " << int(a) << " field " << n;
                PixelRect r = l.fieldRect(n);
                EXPECT_EQ(img.width, widthOf(r)) << "field " << n;
                EXPECT_EQ(img.height, heightOf(r)) << "field " << n;
                // Each image shows something besides its frame.
                size_t lit = 0;
                for (uint8_t p : img.pixels) lit += p != 0;
                EXPECT_GT(lit, 0u);
            }
        }
    }
}

TEST(GeneratedPanelFiles, LooksDiffer) {
    HostFileSystem files;
    PanelBitmapFile mono, colour;
    ASSERT_TRUE(mono.open(files, runFile("ZOZIZOZU.BMP"), PanelFileKind::Mono));
    ASSERT_TRUE(colour.open(files, runFile("ZOZIZOZU.VGA"), PanelFileKind::Colour));
    PanelImage a, b, c;
    for (int n : allFields()) {
        // Field n owns the colour records 2 * n and 2 * n + 1. If the two were equal, highlighting
        // the field would not be visible.
        ASSERT_TRUE(colour.readRecord(2 * n, a));
        ASSERT_TRUE(colour.readRecord(2 * n + 1, b));
        EXPECT_NE(a.pixels, b.pixels) << "field " << n;
    }
    // The substitute looks differ from the plain field images and from each other.
    ASSERT_TRUE(mono.readRecord(30, a));
    ASSERT_TRUE(mono.readRecord(70, b));
    EXPECT_NE(a.pixels, b.pixels);
    ASSERT_TRUE(mono.readRecord(71, a));
    ASSERT_TRUE(mono.readRecord(72, c));
    EXPECT_NE(a.pixels, c.pixels);
    // Keypad digits are all different pictures.
    for (int n = 4; n < 22; ++n)
        for (int m = n + 1; m < 22; ++m) {
            ASSERT_TRUE(mono.readRecord(n, a));
            ASSERT_TRUE(mono.readRecord(m, b));
            EXPECT_NE(a.pixels, b.pixels) << n << " vs " << m;
        }
}

// ---------------------------------------------------------------------------
// Drawing

struct DrawCase {
    VideoAdapter adapter;
    PanelSide side;
};

class PanelDrawing : public ::testing::Test {
protected:
    // A failing ASSERT inside a helper leaves only the helper, and the test body carries on with
    // no file loaded. Tests that follow with an asserted readRecord stop there.
    void load(VideoAdapter a) {
        ASSERT_TRUE(file.open(files, runFile(panelFileName(a)), panelFileKindFor(a)));
    }
    HostFileSystem files;
    PanelBitmapFile file;
};

TEST_F(PanelDrawing, MonoNormalAndHighlightedSwapColours) {
    load(VideoAdapter::EGA);
    ScreenLayout l = makeScreenLayout(VideoAdapter::EGA, PanelSide::Left);
    // V and H are passed on as the two drawing colours. A normal field paints set bits in H and
    // clear bits in V, and the highlighted look uses the same record with the two exchanged.
    const int V = 0, H = 6;
    for (int field : {0, 13, 45}) {
        PanelImage img;
        ASSERT_TRUE(file.readRecord(field, img));
        PixelRect r = l.fieldRect(field);
        for (PanelLook look : {PanelLook::Normal, PanelLook::Highlighted}) {
            Framebuffer fb(VideoAdapter::EGA);
            // Colour 9 is neither V nor H, so a pixel that drawing missed or wrongly touched shows
            // up at once.
            fb.clear(9);
            ASSERT_TRUE(drawPanelField(fb, l, file, field, look, V, H, false));
            const uint8_t set = look == PanelLook::Normal ? H : V;
            const uint8_t unset = look == PanelLook::Normal ? V : H;
            int mismatches = 0;
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x)
                    mismatches += fb.pixel(r.x1 + x, r.y1 + y) != (img.at(x, y) ? set : unset);
            EXPECT_EQ(mismatches, 0) << "field " << field;
            // Nothing outside the rectangle is touched.
            EXPECT_EQ(fb.pixel(r.x1 - 1, r.y1), 9);
            EXPECT_EQ(fb.pixel(r.x2 + 1, r.y2), 9);
            EXPECT_EQ(fb.pixel(r.x1, r.y2 + 1), 9);
        }
    }
}

TEST_F(PanelDrawing, MonoSubstituteLooksUseTheirRecordsInNormalColours) {
    load(VideoAdapter::EGA);
    ScreenLayout l = makeScreenLayout(VideoAdapter::EGA, PanelSide::Right);
    struct Case {
        int field;
        PanelLook look;
        int record;
    };
    // A negative record stands for the record of that number with its colours exchanged: -37 means
    // record 37 inverted. Fields 30 and 36 have pictures of their own for these looks, so those
    // are expected in normal colours and not inverted.
    const Case cases[] = {
        {30, PanelLook::Highlighted, 70},
        {36, PanelLook::Highlighted, 71},
        {36, PanelLook::Third, 72},
        {37, PanelLook::Third, -37},  // other fields: the third look is the highlighted one
    };
    for (const auto& c : cases) {
        Framebuffer fb(VideoAdapter::EGA);
        drawPanelField(fb, l, file, c.field, c.look, 0, 6, false);
        PanelImage img;
        ASSERT_TRUE(file.readRecord(c.record < 0 ? -c.record : c.record, img));
        const bool inverted = c.record < 0;
        PixelRect r = l.fieldRect(c.field);
        int mismatches = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                bool bit = img.at(x, y) != 0;
                // The inequality of the two flags acts as an exclusive or: a set bit gives 6 in a
                // plain record and 0 in an inverted one.
                mismatches += fb.pixel(r.x1 + x, r.y1 + y) != ((bit != inverted) ? 6 : 0);
            }
        EXPECT_EQ(mismatches, 0) << "field " << c.field << " record " << c.record;
    }
}

TEST_F(PanelDrawing, ColourLooksDrawTheirOwnRecords) {
    load(VideoAdapter::VGA);
    ScreenLayout l = makeScreenLayout(VideoAdapter::VGA, PanelSide::Right);
    // Fields 3 and 4 lie on either side of the change in record size: field 3 uses records 6 and 7
    // of 1238 bytes, field 4 uses records 8 and 9 of 818.
    for (int field : {0, 3, 4, 21, 30, 61}) {
        for (PanelLook look : {PanelLook::Normal, PanelLook::Highlighted, PanelLook::Third}) {
            Framebuffer fb(VideoAdapter::VGA);
            drawPanelField(fb, l, file, field, look, 0, 6, false);
            PanelImage img;
            // The odd record is the normal look and the even one serves both other looks. For
            // field 61 that is 123 and 122. The pixel values are compared directly, so the colours
            // 0 and 6 passed to the drawing must have no effect here.
            ASSERT_TRUE(file.readRecord(look == PanelLook::Normal ? 2 * field + 1 : 2 * field, img));
            PixelRect r = l.fieldRect(field);
            int mismatches = 0;
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x) mismatches += fb.pixel(r.x1 + x, r.y1 + y) != img.at(x, y);
            EXPECT_EQ(mismatches, 0) << "field " << field;
        }
    }
}

TEST_F(PanelDrawing, HerculesLightsEveryColourAboveZero) {
    load(VideoAdapter::Hercules);
    ScreenLayout l = makeScreenLayout(VideoAdapter::Hercules, PanelSide::Right);
    PixelRect r = l.fieldRect(17);
    PanelImage img;
    ASSERT_TRUE(file.readRecord(17, img));
    // Find one set and one clear pixel of the image.
    int sx = -1, sy = -1, cx = -1, cy = -1;
    // Each hit overwrites the previous one, so the last set and the last clear pixel remain. A
    // coordinate still at -1 means that the image has only one kind of pixel, and the assertions
    // below stop the test then.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) (img.at(x, y) ? (sx = x, sy = y) : (cx = x, cy = y));
    ASSERT_GE(sx, 0);
    ASSERT_GE(cx, 0);
    Framebuffer fb(VideoAdapter::Hercules);
    drawPanelField(fb, l, file, 17, PanelLook::Normal, 0, 6, false);  // 6 is even: still lit
    EXPECT_EQ(fb.pixel(r.x1 + sx, r.y1 + sy), 1);
    EXPECT_EQ(fb.pixel(r.x1 + cx, r.y1 + cy), 0);
    drawPanelField(fb, l, file, 17, PanelLook::Highlighted, 0, 15, false);
    EXPECT_EQ(fb.pixel(r.x1 + sx, r.y1 + sy), 0);
    EXPECT_EQ(fb.pixel(r.x1 + cx, r.y1 + cy), 1);
}

TEST_F(PanelDrawing, OutOfRangeColoursAreClamped) {
    load(VideoAdapter::EGA);
    ScreenLayout l = makeScreenLayout(VideoAdapter::EGA, PanelSide::Right);
    Framebuffer fb(VideoAdapter::EGA);
    // The corner is a clear bit and takes the first colour. 300 has to be limited to 15, whereas
    // cutting it down to a byte would give 44 and its low four bits 12.
    drawPanelField(fb, l, file, 5, PanelLook::Normal, 300, -4, false);
    PixelRect r = l.fieldRect(5);
    EXPECT_EQ(fb.pixel(r.x1, r.y1), 15);  // outside the key outline: the fill
}

TEST_F(PanelDrawing, NoKeyBarLeavesKeyBarFieldsAlone) {
    load(VideoAdapter::EGA);
    ScreenLayout l = makeScreenLayout(VideoAdapter::EGA, PanelSide::Right);
    Framebuffer fb(VideoAdapter::EGA);
    fb.clear(9);
    // The last argument switches the key bar off. The call must then report false and leave the
    // bar untouched, while panel field 21 below is still drawn under the same setting.
    for (int n : {30, 45, 61}) EXPECT_FALSE(drawPanelField(fb, l, file, n, PanelLook::Normal, 0, 6, true));
    for (int y = l.keyBar.y1; y <= l.keyBar.y2; ++y)
        for (int x = l.keyBar.x1; x <= l.keyBar.x2; ++x) ASSERT_EQ(fb.pixel(x, y), 9);
    EXPECT_TRUE(drawPanelField(fb, l, file, 21, PanelLook::Normal, 0, 6, true));
}

TEST_F(PanelDrawing, UnknownFieldsAndPanelFieldsWithoutPanelDrawNothing) {
    load(VideoAdapter::EGA);
    ScreenLayout none = makeScreenLayout(VideoAdapter::EGA, PanelSide::None);
    Framebuffer fb(VideoAdapter::EGA);
    fb.clear(9);
    // The numbers sit at the edges of the valid groups: below 0, at both ends of the gap between
    // 22 and 29, just past 61, and well beyond. Field 5 after them is a real field that has no
    // rectangle in this layout.
    for (int n : {-1, 22, 29, 62, 70, 1000}) EXPECT_FALSE(drawPanelField(fb, none, file, n, PanelLook::Normal, 0, 6, false));
    EXPECT_FALSE(drawPanelField(fb, none, file, 5, PanelLook::Normal, 0, 6, false));
    for (int y = 0; y < fb.height(); ++y)
        for (int x = 0; x < fb.width(); ++x) ASSERT_EQ(fb.pixel(x, y), 9);
}

TEST_F(PanelDrawing, BrokenRecordLeavesTheFilledRectangle) {
    // A file whose record 13 claims an image larger than the record; record 14
    // is an oversized but valid image that must be clipped to the field.
    std::vector<uint8_t> bytes(kMonoRecordCount * kMonoRecordSize, 0);
    // 200 rows of 8 bytes need 1600 bytes, so decoding refuses the record. Drawing still returns
    // true, because the field exists and its rectangle has been filled with the first colour.
    auto broken = monoRecord(40, 200);
    std::copy(broken.begin(), broken.end(), bytes.begin() + 13 * 262);
    auto wide = monoRecord(63, 25);
    std::fill(wide.begin() + 62, wide.end(), 0xFF);
    std::copy(wide.begin(), wide.end(), bytes.begin() + 14 * 262);
    PanelBitmapFile f;
    f.assign(bytes, PanelFileKind::Mono);
    ScreenLayout l = makeScreenLayout(VideoAdapter::EGA, PanelSide::Left);
    Framebuffer fb(VideoAdapter::EGA);
    fb.clear(9);
    EXPECT_TRUE(drawPanelField(fb, l, f, 13, PanelLook::Normal, 0, 6, false));
    PixelRect r = l.fieldRect(13);
    for (int y = r.y1; y <= r.y2; ++y)
        for (int x = r.x1; x <= r.x2; ++x) ASSERT_EQ(fb.pixel(x, y), 0);
    EXPECT_TRUE(drawPanelField(fb, l, f, 14, PanelLook::Normal, 0, 6, false));
    PixelRect r14 = l.fieldRect(14);
    // The image is 63 pixels wide and the field 40, so columns 40 to 62 have to be cut off. The
    // last column inside shows the set colour, and the pixel after it keeps the 9.
    EXPECT_EQ(fb.pixel(r14.x2, r14.y1), 6);
    EXPECT_EQ(fb.pixel(r14.x2 + 1, r14.y1), 9);  // the next field is untouched
}

TEST(PanelFrame, FrameLineAroundAClearedInside) {
    for (PanelSide s : kSides) {
        // Hercules is used because its left offset keeps the columns on both sides of the panel on
        // the screen, so the two outer probes read real pixels.
        ScreenLayout l = makeScreenLayout(VideoAdapter::Hercules, s);
        Framebuffer fb(VideoAdapter::Hercules);
        // Taking the dirty area also resets it. Without this call the area read after drawing
        // could include changes that came from setting up the framebuffer.
        fb.takeDirty();
        drawPanelFrame(fb, l, 0, 15);
        PixelRect d = fb.takeDirty();
        if (!l.hasPanel()) {
            EXPECT_TRUE(d.empty());
            continue;
        }
        EXPECT_TRUE(inside(d, l.panel));
        EXPECT_EQ(fb.pixel(l.panel.x1, l.panel.y1 + 20), 1);
        EXPECT_EQ(fb.pixel(l.panel.x2, l.panel.y2), 1);
        EXPECT_EQ(fb.pixel(l.panel.x1 + 1, l.panel.y1 + 1), 0);
        EXPECT_EQ(fb.pixel(l.panel.x1 - 1, l.panel.y1 + 20), 0);
        EXPECT_EQ(fb.pixel(l.panel.x2 + 1, l.panel.y1 + 20), 0);
    }
}

// Files of arbitrary content: every field in every look is drawn without
// reading outside the file or writing outside the field.
TEST(PanelDrawingAnyFile, GarbageFilesStayInBounds) {
    testing::TestRandom rng;
    auto next = [&rng] { return static_cast<uint8_t>(rng.step() >> 16); };
    for (int round = 0; round < 40; ++round) {
        VideoAdapter a = kAdapters[round % 3];
        // Lengths run from 0 to 255 * 97 + 255 = 24990 bytes. That covers files that are empty,
        // cut off in the middle of a record, and longer than a full mono file of 73 * 262 = 19126.
        std::vector<uint8_t> bytes(static_cast<size_t>(next()) * 97 + next());
        for (auto& b : bytes) b = next();
        PanelBitmapFile f;
        f.assign(bytes, panelFileKindFor(a));
        ScreenLayout l = makeScreenLayout(a, PanelSide::Right);
        Framebuffer fb(a);
        for (int n : allFields()) {
            for (PanelLook look : {PanelLook::Normal, PanelLook::Highlighted, PanelLook::Third}) {
                // The reset before each call ties the dirty area to a single field, so one stray
                // write cannot hide among the areas of fields drawn earlier.
                fb.takeDirty();
                drawPanelField(fb, l, f, n, look, 0, 6, false);
                PixelRect d = fb.takeDirty();
                PixelRect r = l.fieldRect(n);
                ASSERT_TRUE(inside(d, r)) << "field " << n;
            }
        }
    }
}

// Draws each adapter's full screen frame (panel on both sides, key bar, one
// field highlighted) into PNG files next to the build for review.
TEST(PanelScreens, WriteReviewImages) {
    HostFileSystem files;
    static const uint8_t kDisplay[16] = {0x00, 0x24, 0x12, 0x36, 0x09, 0x2D, 0x1B, 0x3F,
                                         0x38, 0x04, 0x02, 0x06, 0x01, 0x05, 0x03, 0x07};
    const char* names[] = {"ega", "vga", "hercules"};
    int i = 0;
    for (VideoAdapter a : kAdapters) {
        PanelBitmapFile f;
        ASSERT_TRUE(f.open(files, runFile(panelFileName(a)), panelFileKindFor(a)));
        for (PanelSide s : {PanelSide::Left, PanelSide::Right}) {
            ScreenLayout l = makeScreenLayout(a, s);
            Framebuffer fb(a);
            if (a != VideoAdapter::Hercules)
                for (int k = 0; k < 16; ++k) fb.setPaletteSlot(k, kDisplay[k]);
            const int V = 0, H = a == VideoAdapter::Hercules ? 15 : 6;
            fb.fill(l.menuBar, H);
            fb.fill(l.pageWindow, 4);
            fb.fill({l.pageX0, l.pageY0, l.pageX0 + 479, l.pageY0 + 24 * geometryOf(a).textCellHeight - 1}, 1);
            // The frame clears the inside of the panel, so it has to be drawn before the fields
            // and the status areas or it would wipe them out.
            drawPanelFrame(fb, l, V, H);
            for (int n : allFields())
                drawPanelField(fb, l, f, n, n == 14 || n == 33 ? PanelLook::Highlighted : PanelLook::Normal, V, H, false);
            // These two repeat fields that the loop has already drawn in their normal look, so
            // that the special pictures for fields 30 and 36 end up on top.
            drawPanelField(fb, l, f, 30, PanelLook::Highlighted, V, H, false);
            drawPanelField(fb, l, f, 36, PanelLook::Third, V, H, false);
            for (auto& st : l.statusFields) fb.fill(st, H);
            std::string path = std::string(ZZ_BINARY_DIR) + "/panel_" + names[i] +
                               (s == PanelSide::Left ? "_left" : "_right") + ".png";
            EXPECT_TRUE(writePng(path, fb)) << path;
        }
        // Moves on once per adapter, after both sides are written, to keep the name in step with
        // kAdapters.
        ++i;
    }
}

}  // namespace
}  // namespace zz
