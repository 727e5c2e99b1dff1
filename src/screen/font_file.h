#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace zz {

// Why a font file was refused. Every refusal is fatal for the caller:
// message 1 for a character font, message 2 for MENUFONT.FNT.
enum class FontLoadResult {
    Loaded,
    OpenFailed,   // missing or unreadable file
    BadOffset,    // data offset in header bytes 0x71/0x72 below 128 or beyond the end
    TooShort,     // the data does not hold the glyphs up to code 0xDF
};

// One loaded font file: a 128-byte header whose bytes 0x71 (low) and 0x72
// (high) give the offset of the glyph data, which runs to the end of the file.
//
// Character fonts (letters 0, 1, A, U) hold 12-pixel wide glyphs: glyph c
// (from 0x20) starts at (c - 0x20) * 2 * height; first `height` bytes with
// pixel columns 1-8 (MSB leftmost), then `height` bytes with columns 9-12 in
// the high nibble.
//
// The menu font holds 8 x 14 glyphs: glyph c starts at (c - 32) * 14, one byte
// per pixel row, MSB leftmost.
class FontFile {
public:
    static constexpr int kHeaderSize = 128;
    static constexpr int kOffsetLow = 0x71;
    static constexpr int kOffsetHigh = 0x72;
    static constexpr int kFirstCode = 0x20;
    static constexpr int kLastRequiredCode = 0xDF;
    static constexpr int kCellWidth = 12;
    static constexpr int kMenuWidth = 8;
    static constexpr int kMenuHeight = 14;

    // Loads a character font for cells of `cellHeight` pixel rows (10, 12, 14,
    // 17) from a host path. On refusal the font is left empty.
    FontLoadResult loadCharacterFont(const FileSystem& files, const std::string& hostPath, int cellHeight);
    // Loads MENUFONT.FNT (8 x 14) from a host path.
    FontLoadResult loadMenuFont(const FileSystem& files, const std::string& hostPath);

    // The same checks on a file image already in memory (whole file, header included).
    FontLoadResult loadCharacterFontImage(std::span<const uint8_t> file, int cellHeight);
    FontLoadResult loadMenuFontImage(std::span<const uint8_t> file);

    void release();
    bool loaded() const { return height_ > 0; }
    bool isMenuFont() const { return menu_; }
    // Pixel rows per glyph: the cell height, or 14 for the menu font.
    int height() const { return height_; }
    // Codes kFirstCode .. lastCode() have glyphs (lastCode() < kFirstCode when empty).
    int lastCode() const { return kFirstCode + glyphCount_ - 1; }
    bool hasGlyph(int code) const { return code >= kFirstCode && code <= lastCode(); }

    // Character font: the `height()` bytes of pixel columns 1-8 of a glyph,
    // and of columns 9-12 (high nibble). nullptr for a code without a glyph.
    const uint8_t* leftColumns(int code) const;
    const uint8_t* rightColumns(int code) const;
    // Character font: one pixel row as 12 bits, bit 11 = leftmost pixel.
    // 0 for a code without a glyph or a row outside the glyph.
    uint16_t row12(int code, int row) const;

    // Menu font: the 14 row bytes of a glyph (MSB leftmost), nullptr if none.
    const uint8_t* menuRows(int code) const;

    // The glyph data as loaded (from the data offset to the end of the file).
    std::span<const uint8_t> data() const { return data_; }

private:
    FontLoadResult loadImage(std::span<const uint8_t> file, int height, bool menu);
    const uint8_t* glyph(int code) const;

    std::vector<uint8_t> data_;
    int height_ = 0;
    int glyphCount_ = 0;
    bool menu_ = false;
};

// The file name of a character font: "C%c%2s%2s.FNT" with the file letter
// ('0', '1', 'A', 'U') and the decimal cell width and height, e.g. C01214.FNT.
std::string characterFontName(char letter, int cellWidth, int cellHeight);

}  // namespace zz
