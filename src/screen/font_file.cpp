#include "screen/font_file.h"

#include <algorithm>

namespace zz {

namespace {

// The 16-bit data offset plus 224 glyphs of the tallest cell fit easily; a
// larger file is read only this far, so a stray huge file cannot eat memory.
constexpr size_t kMaxFontFileBytes = 1 << 20;

bool readFontFile(const FileSystem& files, const std::string& hostPath, std::vector<uint8_t>& out) {
    std::string bytes;
    if (files.readFile(hostPath, bytes, kMaxFontFileBytes) != DosOk) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace

FontLoadResult FontFile::loadCharacterFont(const FileSystem& files, const std::string& hostPath, int cellHeight) {
    std::vector<uint8_t> file;
    if (!readFontFile(files, hostPath, file)) {
        release();
        return FontLoadResult::OpenFailed;
    }
    return loadCharacterFontImage(file, cellHeight);
}

FontLoadResult FontFile::loadMenuFont(const FileSystem& files, const std::string& hostPath) {
    std::vector<uint8_t> file;
    if (!readFontFile(files, hostPath, file)) {
        release();
        return FontLoadResult::OpenFailed;
    }
    return loadMenuFontImage(file);
}

FontLoadResult FontFile::loadCharacterFontImage(std::span<const uint8_t> file, int cellHeight) {
    return loadImage(file, cellHeight, false);
}

FontLoadResult FontFile::loadMenuFontImage(std::span<const uint8_t> file) {
    return loadImage(file, kMenuHeight, true);
}

FontLoadResult FontFile::loadImage(std::span<const uint8_t> file, int height, bool menu) {
    release();
    if (height <= 0 || file.size() < static_cast<size_t>(kHeaderSize)) {
        return FontLoadResult::BadOffset;
    }
    size_t offset = file[kOffsetLow] | (file[kOffsetHigh] << 8);
    if (offset < static_cast<size_t>(kHeaderSize) || offset > file.size()) {
        return FontLoadResult::BadOffset;
    }
    size_t glyphBytes = static_cast<size_t>(height) * (menu ? 1 : 2);
    size_t length = file.size() - offset;
    size_t count = length / glyphBytes;
    if (count < static_cast<size_t>(kLastRequiredCode - kFirstCode + 1)) {
        return FontLoadResult::TooShort;
    }
    // Codes run up to 0xFF at most; anything beyond is never addressed.
    count = std::min<size_t>(count, 0x100 - kFirstCode);
    data_.assign(file.begin() + static_cast<std::ptrdiff_t>(offset), file.end());
    height_ = height;
    glyphCount_ = static_cast<int>(count);
    menu_ = menu;
    return FontLoadResult::Loaded;
}

void FontFile::release() {
    data_.clear();
    data_.shrink_to_fit();
    height_ = 0;
    glyphCount_ = 0;
    menu_ = false;
}

const uint8_t* FontFile::glyph(int code) const {
    if (!hasGlyph(code)) return nullptr;
    size_t glyphBytes = static_cast<size_t>(height_) * (menu_ ? 1 : 2);
    return data_.data() + static_cast<size_t>(code - kFirstCode) * glyphBytes;
}

const uint8_t* FontFile::leftColumns(int code) const {
    if (menu_) return nullptr;
    return glyph(code);
}

const uint8_t* FontFile::rightColumns(int code) const {
    if (menu_) return nullptr;
    const uint8_t* g = glyph(code);
    return g ? g + height_ : nullptr;
}

uint16_t FontFile::row12(int code, int row) const {
    if (menu_ || row < 0 || row >= height_) return 0;
    const uint8_t* g = glyph(code);
    if (!g) return 0;
    return static_cast<uint16_t>((g[row] << 4) | (g[height_ + row] >> 4));
}

const uint8_t* FontFile::menuRows(int code) const {
    if (!menu_) return nullptr;
    return glyph(code);
}

std::string characterFontName(char letter, int cellWidth, int cellHeight) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "C%c%2d%2d.FNT", letter, cellWidth, cellHeight);
    return buf;
}

}  // namespace zz
