/*
 * Finds, decodes and draws the pictures of the panel and key-bar fields. The file's bytes are held
 * in memory, and a record is decoded afresh whenever its field is drawn. Drawing turns field and
 * look into a record number and a colour order, fills the field's rectangle, then lays the decoded
 * pixels over it. Since the fill comes first, a record that fails to decode still leaves a plain
 * field. Colours pass through one conversion for the adapter before they reach the framebuffer.
 */
#include "app/panel_bitmaps.h"

#include <algorithm>
#include <iterator>

#include "config/colour_clamp.h"

namespace zz {

namespace {

constexpr size_t kOffsetField = 10;   // one byte: start of the pixel rows
constexpr size_t kWidthField = 18;    // 16-bit little-endian
constexpr size_t kHeightField = 22;   // 16-bit little-endian
constexpr size_t kHeaderNeeded = 24;

constexpr int kQuitField = 30;
constexpr int kDeleteField = 36;

// Only the low 16 bits of the header's width and height are read, so each lies between 0 and
// 65535.
int u16(const uint8_t* p) { return p[0] | (p[1] << 8); }

// Hercules has one bit per pixel: any colour above 0 lights the pixel.
uint8_t deviceColour(const Framebuffer& fb, uint8_t c) {
    if (fb.adapter() == VideoAdapter::Hercules) return c ? 1 : 0;
    return c;
}

}  // namespace

PanelFileKind panelFileKindFor(VideoAdapter adapter) {
    return adapter == VideoAdapter::VGA ? PanelFileKind::Colour : PanelFileKind::Mono;
}

const char* panelFileName(VideoAdapter adapter) {
    return adapter == VideoAdapter::VGA ? "ZOZIZOZU.VGA" : "ZOZIZOZU.BMP";
}

// The large colour records come first, so later offsets add their whole block: colour record 10
// starts at 8 * 1238 + 2 * 818 = 11540.
size_t panelRecordOffset(PanelFileKind kind, int record) {
    if (record < 0) return 0;
    const size_t k = static_cast<size_t>(record);
    if (kind == PanelFileKind::Mono) return k * kMonoRecordSize;
    if (record < kColourLargeRecords) return k * kColourLargeRecordSize;
    return kColourLargeRecords * kColourLargeRecordSize + (k - kColourLargeRecords) * kColourRecordSize;
}

size_t panelRecordSize(PanelFileKind kind, int record) {
    if (kind == PanelFileKind::Mono) return kMonoRecordSize;
    return record < kColourLargeRecords ? kColourLargeRecordSize : kColourRecordSize;
}

// Rows take whole groups of 4 bytes: 40 pixels need 8 bytes at 1 bit per pixel, and 10 pixels need
// 8 bytes at 4 bits.
size_t panelRowBytes(int bitsPerPixel, int width) {
    if (width <= 0) return 0;
    const size_t w = static_cast<size_t>(width);
    if (bitsPerPixel == 1) return (w / 32) * 4 + 4;
    return (w + 7) / 8 * 4;
}

bool decodePanelRecord(const uint8_t* data, size_t size, int bitsPerPixel, PanelImage& out) {
    out = PanelImage{};
    if (data == nullptr || size < kHeaderNeeded) return false;
    // The depth comes from the caller, who knows the file kind; the depth in the image's own
    // header is not looked at.
    if (bitsPerPixel != 1 && bitsPerPixel != 4) return false;
    const size_t offset = data[kOffsetField];
    const int width = u16(data + kWidthField);
    const int height = u16(data + kHeightField);
    if (width == 0 || height == 0) return false;
    const size_t rowBytes = panelRowBytes(bitsPerPixel, width);
    // The offset is tested first because size - offset would wrap around otherwise. Passing this
    // test also keeps every row read below inside the record and limits the allocation to what the
    // record can hold.
    if (offset > size || rowBytes * static_cast<size_t>(height) > size - offset) return false;

    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up.
        const uint8_t* row = data + offset + static_cast<size_t>(height - 1 - y) * rowBytes;
        uint8_t* dst = out.pixels.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel is in the highest bits: at 1 bit, x = 10 is bit 5 of byte 1; at 4
            // bits, x = 3 is the low half of byte 1.
            if (bitsPerPixel == 1)
                dst[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
            else
                dst[x] = (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
        }
    }
    return true;
}

bool PanelBitmapFile::open(const FileSystem& files, const std::string& hostPath, PanelFileKind kind) {
    // Closing first means a failed open leaves no records of the previous file behind.
    close();
    std::string bytes;
    // An empty or unreadable file has no records to offer.
    if (files.readFile(hostPath, bytes) != DosOk || bytes.empty()) return false;
    assign(std::vector<uint8_t>(bytes.begin(), bytes.end()), kind);
    return true;
}

void PanelBitmapFile::assign(std::vector<uint8_t> bytes, PanelFileKind kind) {
    bytes_ = std::move(bytes);
    kind_ = kind;
    open_ = true;
}

bool PanelBitmapFile::readRecord(int record, PanelImage& out) const {
    out = PanelImage{};
    if (!open_ || record < 0) return false;
    const size_t start = panelRecordOffset(kind_, record);
    // This must come before the subtraction below, which would wrap for a record past the end. In
    // a 1000-byte mono file record 3 starts at 786 and is given the remaining 214 bytes.
    if (start >= bytes_.size()) return false;
    // A short last record is still read if its pixels lie inside the file.
    const size_t size = std::min(panelRecordSize(kind_, record), bytes_.size() - start);
    return decodePanelRecord(bytes_.data() + start, size, kind_ == PanelFileKind::Mono ? 1 : 4, out);
}

PanelRecordChoice panelRecordFor(PanelFileKind kind, int field, PanelLook look) {
    if (!isPanelField(field) && !isKeyBarField(field)) return {};
    if (kind == PanelFileKind::Colour) {
        // There is no third colour look; it shows as highlighted.
        bool normal = look == PanelLook::Normal;
        // Field 5 uses record 11 when normal and 10 when highlighted. The flag then only picks the
        // fill colour, as colour pixels are drawn as stored.
        return {normal ? 2 * field + 1 : 2 * field, normal};
    }
    if (look == PanelLook::Normal) return {field, true};
    // The quit field has one substitute for both other looks, the delete field one for each. Both
    // keep the normal colours; swapping them as well would invert the image twice.
    if (field == kQuitField) return {70, true};
    if (field == kDeleteField) return {look == PanelLook::Third ? 72 : 71, true};
    // Other mono fields reuse their normal record with fill and bit colours exchanged.
    return {field, false};
}

bool drawPanelField(Framebuffer& fb, const ScreenLayout& layout, const PanelBitmapFile& file, int field,
                    PanelLook look, int bitmapV, int bitmapH, bool noKeyBar) {
    if (noKeyBar && field > kPanelFieldCount - 1) return false;
    const PixelRect r = layout.fieldRect(field);
    if (r.empty()) return false;

    const PanelRecordChoice choice = panelRecordFor(file.kind(), field, look);
    const uint8_t v = deviceColour(fb, clampColour(bitmapV));
    const uint8_t h = deviceColour(fb, clampColour(bitmapH));
    const uint8_t fillColour = choice.normalColours ? v : h;
    const uint8_t bitColour = choice.normalColours ? h : v;
    fb.fill(r, fillColour);

    PanelImage img;
    // The answer is still true here, because the rectangle has been filled.
    if (choice.record < 0 || !file.readRecord(choice.record, img)) return true;
    // Rectangle edges are inclusive, hence the + 1: x1 = 10 and x2 = 41 leave room for 32 pixels.
    const int w = std::min(img.width, r.x2 - r.x1 + 1);
    const int hgt = std::min(img.height, r.y2 - r.y1 + 1);
    const bool mono = file.kind() == PanelFileKind::Mono;
    for (int y = 0; y < hgt; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t p = img.at(x, y);
            if (mono) {
                // Clear bits are skipped so that the fill shows through as the background.
                if (p) fb.setPixel(r.x1 + x, r.y1 + y, bitColour);
            } else {
                fb.setPixel(r.x1 + x, r.y1 + y, deviceColour(fb, p));
            }
        }
    }
    return true;
}

void drawPanelFrame(Framebuffer& fb, const ScreenLayout& layout, int bitmapV, int bitmapH) {
    if (!layout.hasPanel()) return;
    const PixelRect p = layout.panel;
    fb.fill(p, deviceColour(fb, clampColour(bitmapH)));
    // Filling one pixel further in on each side leaves the first fill visible as a one-pixel
    // frame. Anything drawn in the panel before this is wiped out.
    fb.fill({p.x1 + 1, p.y1 + 1, p.x2 - 1, p.y2 - 1}, deviceColour(fb, clampColour(bitmapV)));
}

}  // namespace zz
