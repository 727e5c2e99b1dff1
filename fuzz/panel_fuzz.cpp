// Reads arbitrary bytes as a panel bitmap file and draws every field from it.
// The first byte chooses the file format, the adapter, the panel side, the
// colours and whether the rest is the whole file or one record repeated over
// all record places (so that later records get content); with repetition
// the next two bytes give where the file is cut. Decoded images must hold
// valid pixel values, and drawing a field must change no pixel outside it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/panel_bitmaps.h"
#include "screen/screen_layout.h"
#include "platform/framebuffer.h"
#include "scratch_file.h"

namespace {

using namespace zz;
using zzfuzz::require;

void checkImage(const PanelImage& img, bool ok, int bitsPerPixel) {
    if (!ok) {
        require(img.width == 0 && img.height == 0 && img.pixels.empty(), "failed decoding leaves no image");
        return;
    }
    require(img.width > 0 && img.height > 0, "decoded image has a size");
    require(img.pixels.size() == static_cast<size_t>(img.width) * img.height, "one value per pixel");
    const uint8_t limit = bitsPerPixel == 1 ? 1 : 15;
    for (uint8_t p : img.pixels) require(p <= limit, "pixel value within its depth");
}

bool inside(const PixelRect& outer, const PixelRect& inner) {
    return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

std::vector<uint8_t> tiledFile(PanelFileKind kind, const uint8_t* record, size_t recordSize, size_t cut) {
    const int count = kind == PanelFileKind::Mono ? kMonoRecordCount : kColourRecordCount;
    std::vector<uint8_t> file;
    for (int r = 0; r < count; ++r) {
        const size_t size = panelRecordSize(kind, r);
        require(file.size() == panelRecordOffset(kind, r), "records follow each other");
        for (size_t i = 0; i < size; ++i) file.push_back(recordSize ? record[i % recordSize] : 0);
    }
    file.resize(std::min(file.size(), cut));
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint8_t mode = data[0];
    const PanelFileKind kind = (mode & 1) ? PanelFileKind::Colour : PanelFileKind::Mono;
    static constexpr VideoAdapter kAdapters[] = {VideoAdapter::EGA, VideoAdapter::VGA, VideoAdapter::Hercules,
                                                 VideoAdapter::VGA};
    const VideoAdapter adapter = kAdapters[(mode >> 1) & 3];
    const PanelSide side = static_cast<PanelSide>(((mode >> 3) & 3) % 3);
    const bool tiled = (mode & 0x20) != 0;
    const bool noKeyBar = (mode & 0x40) != 0;
    // Colours outside 0-15 as well, as a settings file may hold them.
    const int bitmapV = (mode & 0x80) ? 20 : 7;
    const int bitmapH = (mode & 0x80) ? -3 : 1;
    const size_t cut = static_cast<size_t>(data[1]) << 10 | static_cast<size_t>(data[2]) << 2;
    data += 3;
    size -= 3;

    // One record on its own, in both depths and with a depth not supported.
    for (int bits : {1, 4, 8}) {
        PanelImage img;
        const bool ok = decodePanelRecord(data, size, bits, img);
        require(!ok || bits != 8, "unsupported depth refused");
        checkImage(img, ok, bits);
    }
    PanelImage none;
    require(!decodePanelRecord(nullptr, 0, 1, none), "no data, no image");

    PanelBitmapFile file;
    if (tiled) {
        file.assign(tiledFile(kind, data, size, cut), kind);
    } else {
        // Read from disk as the program does; an empty file is no file.
        static zzfuzz::ScratchFile scratch("panel");
        const bool opened = file.open(scratch.files(), scratch.write(data, size), kind);
        require(opened == (size > 0), "an existing file opens unless empty");
        require(file.bytes() == std::vector<uint8_t>(data, data + size), "the whole file is read");
    }
    const int bits = kind == PanelFileKind::Mono ? 1 : 4;
    for (int r = -1; r <= kColourRecordCount + 1; ++r) {
        PanelImage img;
        checkImage(img, file.readRecord(r, img), bits);
    }

    Framebuffer fb(adapter);
    const ScreenLayout layout = makeScreenLayout(adapter, side);
    drawPanelFrame(fb, layout, bitmapV, bitmapH);
    for (int field = -1; field <= kLastKeyBarField + 2; ++field) {
        for (PanelLook look : {PanelLook::Normal, PanelLook::Highlighted, PanelLook::Third}) {
            fb.takeDirty();
            const bool drew = drawPanelField(fb, layout, file, field, look, bitmapV, bitmapH, noKeyBar);
            const PixelRect changed = fb.takeDirty();
            if (drew) {
                require(!layout.fieldRect(field).empty(), "drawn field has a place");
                require(inside(layout.fieldRect(field), changed), "drawing stays inside the field");
            } else {
                require(changed.empty(), "a field not drawn changes nothing");
            }
        }
    }
    return 0;
}
