// Build-time generator of the panel bitmap files ZOZIZOZU.BMP (EGA and
// Hercules, 1 bit per pixel) and ZOZIZOZU.VGA (VGA, 4 bits per pixel) from the
// text pictures in data/panel/.
//
// Usage: mkpanel <picture folder> <output folder>
//
// Picture files: data/panel/mono/fNN.txt holds one picture of field NN
// ('#' set, '.' clear); data/panel/colour/fNN.txt holds a "look highlighted"
// and a "look normal" picture with one hex digit (palette slot) per pixel.
// A picture starts with "size W H" followed by H rows of W characters; lines
// starting with ';' are comments. Picture sizes must equal the field
// rectangles of the screen layout.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/panel_bitmaps.h"
#include "screen/screen_layout.h"
#include "platform/framebuffer.h"

namespace {

using zz::PanelFileKind;

// One parsed picture, the link between the readers and makeRecord. Its pixels hold width * height
// values, with pixel (x, y) at index y * width + x; values are 0 or 1 for monochrome and 0 to 15
// for colour.
struct Picture {
    std::string look;  // empty for monochrome pictures
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // top-down, one value per pixel
};

// Returns false in every case, so a bool function can report and give up in one statement: return
// fail(...).
bool fail(const std::string& what) {
    std::fprintf(stderr, "mkpanel: %s\n", what.c_str());
    return false;
}

// Returns -1 for a character the format does not allow, which readPictures turns into an error. A
// dot means 0 in both formats, but the digits 0 and 1 are rejected in monochrome pictures.
int pixelValue(char c, bool mono) {
    if (mono) return c == '#' ? 1 : c == '.' ? 0 : -1;
    if (c == '.') return 0;
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Appends each picture of the file to out in file order. A file with only comments succeeds and
// adds nothing, so the callers check how many pictures or which looks arrived. After a failure,
// out may already hold the pictures read before the error.
bool readPictures(const std::filesystem::path& path, bool mono, std::vector<Picture>& out) {
    std::ifstream in(path);
    if (!in) return fail("cannot read " + path.string());
    std::string line, look;
    int lineNo = 0;
    // Captures by reference, so each message shows the value lineNo has at the time of the
    // failure.
    auto where = [&] { return path.string() + ":" + std::to_string(lineNo); };
    while (std::getline(in, line)) {
        ++lineNo;
        // Drops the CR of a file with CR LF line ends; otherwise every row would count one
        // character too many in the width check below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "look") {
            words >> look;
            continue;
        }
        if (word != "size") return fail(where() + ": expected 'size W H'");
        Picture p;
        p.look = look;
        // A look line applies to the next picture only. A second picture without its own look line
        // gets an empty look, which buildColour rejects.
        look.clear();
        if (!(words >> p.width >> p.height) || p.width <= 0 || p.height <= 0 || p.width > 200 || p.height > 200)
            return fail(where() + ": bad size");
        // The rows are taken raw from the stream, bypassing the skipping of empty and comment
        // lines above. Within a picture an empty line therefore fails the width check, and a line
        // starting with ';' is an error too.
        for (int y = 0; y < p.height; ++y) {
            if (!std::getline(in, line)) return fail(where() + ": picture ends early");
            ++lineNo;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (static_cast<int>(line.size()) != p.width) return fail(where() + ": row length differs from width");
            for (char c : line) {
                int v = pixelValue(c, mono);
                if (v < 0) return fail(where() + ": unexpected pixel character");
                p.pixels.push_back(static_cast<uint8_t>(v));
            }
        }
        out.push_back(std::move(p));
    }
    return true;
}

// Stores the low 16 bits with the low byte first, as BMP headers require, whatever the byte order
// of the build machine. The buffer must already reach at + 1, since nothing is resized here.
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
// Low half first: 0x12345678 is stored as 78 56 34 12.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// One complete BMP image padded to the record size.
bool makeRecord(const Picture& p, int bitsPerPixel, size_t recordSize, std::vector<uint8_t>& rec) {
    const size_t paletteEntries = bitsPerPixel == 1 ? 2 : 16;
    // File header, info header and palette come before the pixels: 14 + 40 + 2 * 4 = 62 bytes at 1
    // bit per pixel, 14 + 40 + 16 * 4 = 118 at 4 bits.
    const size_t offset = 14 + 40 + paletteEntries * 4;
    const size_t rowBytes = zz::panelRowBytes(bitsPerPixel, p.width);
    const size_t imageBytes = rowBytes * static_cast<size_t>(p.height);
    if (offset > 255 || offset + imageBytes > recordSize) return fail("picture does not fit its record");
    // The zero fill does three jobs: it pads the rows and the end of the record, supplies the
    // header fields not set below, and gives the pixel loop cleared bytes to OR into.
    rec.assign(recordSize, 0);
    rec[0] = 'B';
    rec[1] = 'M';
    // The file size field holds the whole record, padding included; the size of the pixel data
    // alone goes in at offset 34.
    put32(rec, 2, static_cast<uint32_t>(recordSize));
    put32(rec, 10, static_cast<uint32_t>(offset));
    put32(rec, 14, 40);
    put32(rec, 18, static_cast<uint32_t>(p.width));
    put32(rec, 22, static_cast<uint32_t>(p.height));
    put16(rec, 26, 1);
    put16(rec, 28, static_cast<uint32_t>(bitsPerPixel));
    put32(rec, 30, 0);
    put32(rec, 34, static_cast<uint32_t>(imageBytes));
    put32(rec, 38, 2835);
    put32(rec, 42, 2835);
    put32(rec, 46, static_cast<uint32_t>(paletteEntries));
    put32(rec, 50, 0);
    // Palette, blue-green-red-zero: black and white, or the display palette.
    static const uint8_t kDisplaySlots[16] = {0x00, 0x24, 0x12, 0x36, 0x09, 0x2D, 0x1B, 0x3F,
                                              0x38, 0x04, 0x02, 0x06, 0x01, 0x05, 0x03, 0x07};
    for (size_t i = 0; i < paletteEntries; ++i) {
        // At 1 bit per pixel entry 0 is black and entry 1 white, so '#' pixels come out white.
        uint32_t rgb = bitsPerPixel == 1 ? (i ? 0xFFFFFF : 0) : zz::Framebuffer::egaToRgb(kDisplaySlots[i]);
        rec[54 + i * 4] = rgb & 0xFF;
        rec[54 + i * 4 + 1] = (rgb >> 8) & 0xFF;
        rec[54 + i * 4 + 2] = (rgb >> 16) & 0xFF;
    }
    for (int y = 0; y < p.height; ++y) {
        // A positive height in the header means the bottom row is stored first, while Picture is
        // top-down. With height 14, row y = 0 lands in stored row 13.
        uint8_t* row = rec.data() + offset + static_cast<size_t>(p.height - 1 - y) * rowBytes;
        for (int x = 0; x < p.width; ++x) {
            uint8_t v = p.pixels[static_cast<size_t>(y) * p.width + x];
            // The leftmost pixel takes the highest bits. At 1 bit per pixel, x = 10 sets bit 5 of
            // byte 1; at 4 bits, x = 4 fills the high half of byte 2 and x = 5 the low half.
            if (bitsPerPixel == 1)
                row[x >> 3] |= static_cast<uint8_t>(v << (7 - (x & 7)));
            else
                row[x >> 1] |= static_cast<uint8_t>((x & 1) ? v : v << 4);
        }
    }
    return true;
}

// Filler for record numbers without a field: all pixels 0, look left empty.
Picture blank(int width, int height) {
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<size_t>(width) * height, 0);
    return p;
}

// Pads the number to two digits, so field 5 in "mono" gives mono/f05.txt below dir.
std::filesystem::path pictureFile(const std::filesystem::path& dir, const char* sub, int n) {
    char name[16];
    std::snprintf(name, sizeof name, "f%02d.txt", n);
    return dir / sub / name;
}

// The text in what names the record or field at the start of the message.
bool checkSize(const Picture& p, zz::FieldSize want, const std::string& what) {
    if (p.width == want.width && p.height == want.height) return true;
    return fail(what + ": picture is " + std::to_string(p.width) + "x" + std::to_string(p.height) +
                ", the field is " + std::to_string(want.width) + "x" + std::to_string(want.height));
}

// Writes beside the target first, so the rename stays within one folder and replaces an existing
// target by name.
bool writeAtomically(const std::filesystem::path& target, const std::vector<uint8_t>& bytes) {
    std::filesystem::path tmp = target;
    tmp += ".tmp";
    {
        // The enclosing block closes the stream before the rename; Windows refuses to rename a
        // file that is still open this way.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) return fail("cannot write " + tmp.string());
    }
    std::error_code ec;
    std::filesystem::rename(tmp, target, ec);
    if (ec) return fail("cannot rename to " + target.string());
    return true;
}

bool hasField(int n) { return zz::isPanelField(n) || zz::isKeyBarField(n); }

// Appends the records in ascending number. Numbers without a picture still get a blank record,
// because leaving one out would shift all later records away from their computed offsets.
bool buildMono(const std::filesystem::path& dir, std::vector<uint8_t>& file) {
    for (int rec = 0; rec < zz::kMonoRecordCount; ++rec) {
        Picture p;
        // Records 70-72 are substitute looks of the key-bar fields 30 and 36.
        const bool substitute = rec >= 70;
        if (hasField(rec) || substitute) {
            std::vector<Picture> pics;
            if (!readPictures(pictureFile(dir, "mono", rec), true, pics)) return false;
            if (pics.size() != 1) return fail("record " + std::to_string(rec) + ": expected one picture");
            p = pics[0];
            // Substitute records have no field of their own, so they are measured against the
            // first key-bar field.
            const int sizeField = substitute ? zz::kFirstKeyBarField : rec;
            // One monochrome file serves both adapters, so a picture has to match the field size
            // on each of them.
            for (auto adapter : {zz::VideoAdapter::EGA, zz::VideoAdapter::Hercules})
                if (!checkSize(p, zz::fieldSizeOf(adapter, sizeField), "record " + std::to_string(rec))) return false;
        } else {
            zz::FieldSize s = zz::fieldSizeOf(zz::VideoAdapter::EGA, zz::kFirstKeyBarField);
            p = blank(s.width, s.height);
        }
        std::vector<uint8_t> bytes;
        if (!makeRecord(p, 1, zz::panelRecordSize(PanelFileKind::Mono, rec), bytes)) return false;
        // Ties the running length to the offset that panelRecordOffset gives for this record, so a
        // disagreement between record sizes and offsets stops the build.
        if (file.size() != zz::panelRecordOffset(PanelFileKind::Mono, rec)) return fail("record offset mismatch");
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    return true;
}

// Each field takes two consecutive records, highlighted at 2 * field and normal at 2 * field + 1:
// field 5 fills records 10 and 11. Fields without pictures get two blank ones to keep this
// numbering.
bool buildColour(const std::filesystem::path& dir, std::vector<uint8_t>& file) {
    for (int field = 0; 2 * field < zz::kColourRecordCount; ++field) {
        const zz::FieldSize s = zz::fieldSizeOf(zz::VideoAdapter::VGA, field);
        Picture looks[2];  // highlighted, normal
        if (hasField(field)) {
            std::vector<Picture> pics;
            if (!readPictures(pictureFile(dir, "colour", field), false, pics)) return false;
            bool found[2] = {false, false};
            for (auto& p : pics) {
                // The index doubles as the record's place within the pair, so the two looks may
                // stand in either order in the picture file.
                int k = p.look == "highlighted" ? 0 : p.look == "normal" ? 1 : -1;
                if (k < 0 || found[k]) return fail("field " + std::to_string(field) + ": bad or repeated look");
                if (!checkSize(p, s, "field " + std::to_string(field))) return false;
                looks[k] = p;
                found[k] = true;
            }
            // Unknown and repeated looks have already failed above, so passing here means exactly
            // one picture of each look.
            if (!found[0] || !found[1]) return fail("field " + std::to_string(field) + ": needs both looks");
        } else {
            looks[0] = looks[1] = blank(s.width, s.height);
        }
        for (int k = 0; k < 2; ++k) {
            const int rec = 2 * field + k;
            std::vector<uint8_t> bytes;
            if (!makeRecord(looks[k], 4, zz::panelRecordSize(PanelFileKind::Colour, rec), bytes)) return false;
            if (file.size() != zz::panelRecordOffset(PanelFileKind::Colour, rec)) return fail("record offset mismatch");
            file.insert(file.end(), bytes.begin(), bytes.end());
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkpanel <picture folder> <output folder>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const std::filesystem::path out = argv[2];
    std::vector<uint8_t> mono, colour;
    // Both files are built completely in memory before either is written, so an error in any
    // picture leaves the existing output files untouched. Exit code 1 means a failed build, 2 a
    // wrong call.
    if (!buildMono(dir, mono) || !buildColour(dir, colour)) return 1;
    if (!writeAtomically(out / zz::panelFileName(zz::VideoAdapter::EGA), mono)) return 1;
    if (!writeAtomically(out / zz::panelFileName(zz::VideoAdapter::VGA), colour)) return 1;
    return 0;
}
