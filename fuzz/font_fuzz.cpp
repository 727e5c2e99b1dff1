// Reads arbitrary bytes as a character font or MENUFONT.FNT, in memory and
// from disk, and reads every glyph byte the accessors hand out. The first
// byte chooses the font kind, the cell height and whether the rest is the
// whole file or is built into one: 128 header bytes with a data offset taken
// from the input, then the remaining bytes repeated to a length from the
// input, so that fonts long enough to load are common.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "scratch_file.h"
#include "screen/font_file.h"

namespace {

using namespace zz;
using zzfuzz::require;

std::vector<uint8_t> builtFile(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(FontFile::kHeaderSize, 0);
    if (size < 4) return file;
    const size_t offset = FontFile::kHeaderSize + (data[0] & 0x7F) - 8;
    const size_t length = (static_cast<size_t>(data[1]) << 7 | data[2]) + offset;
    file[FontFile::kOffsetLow] = static_cast<uint8_t>(offset & 0xFF);
    file[FontFile::kOffsetHigh] = static_cast<uint8_t>(offset >> 8);
    data += 3;
    size -= 3;
    file.resize(length);
    for (size_t i = FontFile::kHeaderSize; i < length; ++i) file[i] = data[i % size];
    return file;
}

// Touches every byte the font hands out, so that a pointer past the glyph
// data is caught.
unsigned readAllGlyphs(const FontFile& font) {
    unsigned sum = 0;
    for (int code = -2; code <= 0x102; ++code) {
        const bool has = font.hasGlyph(code);
        require(!has || (code >= FontFile::kFirstCode && code <= 0xFF), "glyph codes within a byte");
        const uint8_t* left = font.leftColumns(code);
        const uint8_t* right = font.rightColumns(code);
        const uint8_t* menu = font.menuRows(code);
        require((left != nullptr) == (has && !font.isMenuFont()), "left columns exactly for glyphs");
        require((right != nullptr) == (has && !font.isMenuFont()), "right columns exactly for glyphs");
        require((menu != nullptr) == (has && font.isMenuFont()), "menu rows exactly for glyphs");
        for (int row = 0; row < font.height(); ++row) {
            if (left) sum += left[row] + right[row];
            if (menu) sum += menu[row];
        }
        for (int row = -1; row <= font.height(); ++row) {
            const uint16_t bits = font.row12(code, row);
            require(bits < 0x1000, "twelve pixels a row");
            if (row < 0 || row >= font.height() || !left) require(bits == 0, "no pixels outside a glyph");
            sum += bits;
        }
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zzfuzz::ScratchFile scratch("font");
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    const bool menu = (mode & 1) != 0;
    static constexpr int kHeights[] = {10, 12, 14, 17, 0, -1, 1, 40};
    const int height = kHeights[(mode >> 1) & 7];
    const bool built = (mode & 0x10) != 0;
    ++data;
    --size;
    const std::vector<uint8_t> file = built ? builtFile(data, size) : std::vector<uint8_t>(data, data + size);

    // A font loaded before: a refused load must leave it empty.
    FontFile font;
    std::vector<uint8_t> previous(FontFile::kHeaderSize + 256 * 2 * 40, 0x55);
    previous[FontFile::kOffsetLow] = FontFile::kHeaderSize;
    previous[FontFile::kOffsetHigh] = 0;
    if (menu) font.loadMenuFontImage(previous);
    else font.loadCharacterFontImage(previous, height);
    const FontLoadResult result =
        menu ? font.loadMenuFontImage(file) : font.loadCharacterFontImage(file, height);
    const int expectedHeight = menu ? FontFile::kMenuHeight : height;
    if (result == FontLoadResult::Loaded) {
        require(font.loaded() && font.height() == expectedHeight && expectedHeight > 0, "loaded at its height");
        require(font.isMenuFont() == menu, "kind as asked");
        require(font.lastCode() >= FontFile::kLastRequiredCode && font.lastCode() <= 0xFF, "required glyphs present");
        const size_t offset = file[FontFile::kOffsetLow] | file[FontFile::kOffsetHigh] << 8;
        require(offset >= FontFile::kHeaderSize && font.data().size() == file.size() - offset, "data from its offset");
    } else {
        require(!font.loaded() && font.data().empty() && !font.hasGlyph(FontFile::kFirstCode), "refused font is empty");
    }
    volatile unsigned sink = readAllGlyphs(font);
    (void)sink;

    // The same bytes from disk.
    FontFile fromDisk;
    const std::string& path = scratch.write(file.data(), file.size());
    const FontLoadResult diskResult = menu ? fromDisk.loadMenuFont(scratch.files(), path)
                                              : fromDisk.loadCharacterFont(scratch.files(), path, height);
    require(diskResult == result, "disk and memory agree");
    require(std::equal(fromDisk.data().begin(), fromDisk.data().end(), font.data().begin(), font.data().end()),
            "same glyph data from disk");
    return 0;
}
