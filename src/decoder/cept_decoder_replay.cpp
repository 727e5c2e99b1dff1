// Replay of stored pages (T, S, D and raw CEPT) and the state blocks that S
// and D page files carry.
#include <algorithm>

#include "decoder/character_sets.h"
#include "decoder/cept_decoder.h"

namespace zz {

namespace {

constexpr size_t kHeaderBytes = 32;
constexpr size_t kRowCountByte = 18;

// The page store's header: format letter, name, row count (20 or 24), then
// blanks to byte 31. A raw CEPT page may well start with T, S or D, so the
// letter alone does not make a stored page.
uint8_t storedFormat(const uint8_t* data, size_t length) {
    if (length < kHeaderBytes) return 0;
    const uint8_t format = data[0];
    if (format != 'T' && format != 'S' && format != 'D') return 0;
    if (data[kRowCountByte] != 20 && data[kRowCountByte] != 24) return 0;
    for (size_t i = kRowCountByte + 1; i < kHeaderBytes; ++i)
        if (data[i] != ' ') return 0;
    return format;
}

// Highest glyph code each font holds; codes outside are shown blank.
bool glyphInFont(const PageCell& c) {
    switch (c.glyphClass()) {
    case GlyphText:
    case GlyphMosaic: return c.glyph >= 0x20 && c.glyph <= 0xDF;
    case GlyphComposed: return c.glyph >= 0x20 && c.glyph <= 0xC9;
    default: return c.glyph >= 0x20 && c.glyph <= 0x7F;
    }
}

}  // namespace

void Decoder::writeStateBlocks(uint8_t* target) const {
    colours_.writeDisplayBlock(target);
    colours_.writeRgbBlock(target + 64);
    colours_.writeDrcsMap(target + 128);
    for (int r = 0; r < kPageMaxRows; ++r) target[132 + r] = page_.rowAttributes[static_cast<size_t>(r)].value;
    std::copy(drcs_.descriptors.begin(), drcs_.descriptors.end(), target + 156);
    std::copy(drcs_.patterns.begin(), drcs_.patterns.end(), target + 252);
}

size_t Decoder::readStateBlocks(const uint8_t* source, size_t length) {
    auto part = [&](size_t offset, size_t size) -> int {
        if (length <= offset) return 0;
        return static_cast<int>(std::min(size, length - offset));
    };
    colours_.readRgbBlock(source + std::min<size_t>(64, length), part(64, 64));
    colours_.readDrcsMap(source + std::min<size_t>(128, length), part(128, 4));
    int n = part(132, 24);
    for (int r = 0; r < n; ++r) page_.rowAttributes[static_cast<size_t>(r)].value = source[132 + r];
    drcs_.readDescriptors(source + std::min<size_t>(156, length), part(156, 96));
    drcs_.readPatterns(source + std::min<size_t>(252, length), part(252, 2048));
    return std::min(length, static_cast<size_t>(kStateBlockBytes));
}

void Decoder::validateCells() {
    int lastRow = rows() - 1;
    for (int i = 0; i < kPageCells; ++i) {
        PageCell& c = page_.cells[static_cast<size_t>(i)];
        if (!glyphInFont(c)) c.glyph = 0x20;
        int row = i / kPageColumns;
        int column = i % kPageColumns;
        int size = c.requestedSize();
        if (row >= lastRow) size &= ~SizeDoubleHeight;
        if (column == kPageColumns - 1) size &= ~SizeDoubleWidth;
        c.setRequestedSize(size);
        int drawn = c.drawnSize();
        if (row >= lastRow) drawn &= ~SizeDoubleHeight;
        if (column == kPageColumns - 1) drawn &= ~SizeDoubleWidth;
        c.setDrawnSize(drawn);
        if (row == 0) c.drawing &= static_cast<uint8_t>(~PageCell::kCoveredAboveBit);
        if (column == 0) c.drawing &= static_cast<uint8_t>(~PageCell::kCoveredLeftBit);
    }
    page_.cells[kSpareCell] = PageCell::blank();
}

int Decoder::replayStoredPage(const uint8_t* data, size_t length) {
    if (!data || length == 0 || replaying_) return 0;
    replaying_ = true;
    display_->setCursorSuspended(true);
    ByteSource* savedSource = source_;

    const uint8_t format = storedFormat(data, length);
    const bool stored = format != 0;
    if (format == 'T' || format == 'S') resetPage(true);
    setPageFormat(stored ? data[kRowCountByte] : 24);

    size_t position = stored ? kHeaderBytes : 0;
    if (format == 'S' || format == 'D') position += readStateBlocks(data + position, length - position);

    if (format == 'S') {
        size_t cellBytes = std::min(length - position, static_cast<size_t>(kPageBlockBytes));
        page_.readCells(data + position, static_cast<int>(cellBytes));
        validateCells();
        redrawPage();
    } else if (format == 'T') {
        int cell = 0;
        for (size_t i = position; i < length && cell < kPageCells; ++i) {
            uint8_t b = data[i];
            if (b == 0x0D) {
                ++i;  // CR skips itself and the byte after it
                continue;
            }
            PageCell& c = page_.cells[static_cast<size_t>(cell++)];
            Glyph glyph;
            if (!cp437ToGlyph(b, glyph)) glyph = b < 0x20 || b >= 0xE0 ? Glyph{GlyphText, 0x20} : Glyph{GlyphText, b};
            c.setGlyphClass(glyph.glyphClass);
            c.glyph = glyph.code;
        }
        redrawPage();
    } else {
        MemoryByteSource source(data + position, static_cast<long>(length - position));
        source_ = &source;
        while (!source.atEnd()) {
            int b = source.readByte();
            if (b > 7) decodeByte(b);
        }
    }

    source_ = savedSource;
    page_.setCursor(rows() - 1, 0);
    display_->restartCursorBlink();
    display_->setCursorSuspended(false);
    replaying_ = false;
    return 1;
}

}  // namespace zz
