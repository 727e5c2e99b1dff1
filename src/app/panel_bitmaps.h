#pragma once
// The panel bitmap file (ZOZIZOZU.BMP for EGA and Hercules, ZOZIZOZU.VGA for
// VGA) and the drawing of the mouse-panel and key-bar fields from it.
//
// The file is a row of fixed-size records, each a complete BMP image. The
// monochrome file has one 262-byte record per field (record n = field n,
// 1 bit per pixel) plus substitute looks in records 70-72. The colour file has
// two records per field (2n highlighted, 2n + 1 normal, 4 bits per pixel);
// records 0-7 are 1,238 bytes, later ones 818 bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "screen/screen_layout.h"
#include "platform/file_system.h"
#include "platform/framebuffer.h"

namespace zz {

enum class PanelLook : int { Normal = 0, Highlighted = 1, Third = 2 };

// Which of the two file formats.
enum class PanelFileKind : int { Mono, Colour };

PanelFileKind panelFileKindFor(VideoAdapter adapter);
// Name of the fixed file for an adapter.
const char* panelFileName(VideoAdapter adapter);

constexpr size_t kMonoRecordSize = 262;
constexpr size_t kColourLargeRecordSize = 1238;   // colour records 0-7
constexpr size_t kColourRecordSize = 818;         // colour records from 8 on
constexpr int kColourLargeRecords = 8;
constexpr int kMonoRecordCount = 73;              // fields 0-61 and records 70-72
constexpr int kColourRecordCount = 124;           // two per field 0-61

// Where a record starts and how long it is.
size_t panelRecordOffset(PanelFileKind kind, int record);
size_t panelRecordSize(PanelFileKind kind, int record);

// Bytes of one stored pixel row.
size_t panelRowBytes(int bitsPerPixel, int width);

// One decoded image: one value per pixel, rows top-down. Mono values are 0/1
// (1 = set bit), colour values are interface colour indices 0-15.
struct PanelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Decodes one record held in `size` bytes (the record's size, or less when the
// file ends early). Fails - and leaves `out` empty - when the header is cut
// off, the image is empty, or the pixel rows do not fit in the record.
bool decodePanelRecord(const uint8_t* data, size_t size, int bitsPerPixel, PanelImage& out);

class PanelBitmapFile {
public:
    // Reads the whole file (it is small and stays available for the run).
    bool open(const FileSystem& files, const std::string& hostPath, PanelFileKind kind);
    // Takes the file's bytes directly.
    void assign(std::vector<uint8_t> bytes, PanelFileKind kind);
    void close() { bytes_.clear(); open_ = false; }

    bool isOpen() const { return open_; }
    PanelFileKind kind() const { return kind_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

    // Decodes record k; false for a record missing from the file or broken.
    bool readRecord(int record, PanelImage& out) const;

private:
    std::vector<uint8_t> bytes_;
    PanelFileKind kind_ = PanelFileKind::Mono;
    bool open_ = false;
};

// Which record shows a field in a look, and whether it is drawn in the
// normal colours (the monochrome substitutes already hold the inverted image).
struct PanelRecordChoice {
    int record = -1;
    bool normalColours = true;
};
PanelRecordChoice panelRecordFor(PanelFileKind kind, int field, PanelLook look);

// Draws field n in a look. The field rectangle is filled with `bitmapV`
// (normal) or `bitmapH` (highlighted); a monochrome image sets its bits in the
// other colour, a colour image is drawn as stored. A broken or missing record
// leaves the filled rectangle. The image is clipped to the field rectangle.
// With `noKeyBar`, key-bar fields are not drawn. Answers whether it drew.
bool drawPanelField(Framebuffer& fb, const ScreenLayout& layout, const PanelBitmapFile& file, int field,
                    PanelLook look, int bitmapV, int bitmapH, bool noKeyBar);

// Draws the panel's frame line in `bitmapH` and clears its inside to
// `bitmapV` (the fields and status fields are drawn on top). No panel: nothing.
void drawPanelFrame(Framebuffer& fb, const ScreenLayout& layout, int bitmapV, int bitmapH);

}  // namespace zz
