#include "screen/primitives.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zz {

namespace {

// Byte column of a pixel column; floor division so negative x stays ordered.
int byteColumn(int x) { return x >= 0 ? x / 8 : -((-x + 7) / 8); }

int16_t clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

void put16(std::vector<uint8_t>& b, size_t at, int v) {
    auto u = static_cast<uint16_t>(clamp16(v));
    b[at] = static_cast<uint8_t>(u & 0xFF);
    b[at + 1] = static_cast<uint8_t>(u >> 8);
}

int get16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int16_t>(static_cast<uint16_t>(b[at] | (b[at + 1] << 8)));
}

constexpr int kMenuGlyphHeight = 14;

// Eight pixels as one word, pixel i in byte i.
uint64_t load8(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

void store8(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Bit `plane` of eight pixels as a video byte, leftmost pixel in bit 7.
uint8_t planeByte(uint64_t pixels, int plane) {
    const uint64_t bits = (pixels >> plane) & 0x0101010101010101ull;
    return static_cast<uint8_t>((bits * 0x8040201008040201ull) >> 56);
}

// The reverse: a video byte spread to bit 0 of eight pixel bytes.
constexpr std::array<uint64_t, 256> makeSpread() {
    std::array<uint64_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            if (b & (0x80 >> i)) t[static_cast<size_t>(b)] |= 1ull << (8 * i);
    return t;
}
constexpr std::array<uint64_t, 256> kSpread = makeSpread();

}  // namespace

PrimitiveTable::PrimitiveTable(Framebuffer& fb) : fb_(fb) {}

void PrimitiveTable::setGlyphFont(int fontClass, GlyphFontView font) {
    if (fontClass < 0 || fontClass > 3) return;
    fonts_[fontClass] = font;
}

const GlyphFontView& PrimitiveTable::glyphFont(int fontClass) const {
    return fonts_[std::clamp(fontClass, 0, 3)];
}

void PrimitiveTable::setMenuFont(const uint8_t* data, size_t size) {
    menuFont_ = data;
    menuFontSize_ = data ? size : 0;
}

void PrimitiveTable::plotSpan(int x1, int x2, int y, uint8_t value) {
    if (y < 0 || y > maxY()) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, maxX());
    if (x2 < x1) return;
    std::memset(fb_.row(y) + x1, value, static_cast<size_t>(x2 - x1 + 1));
    fb_.touch(x1, y, x2, y);
}

void PrimitiveTable::putPixel(int x, int y) {
    if (fb_.inside(x, y)) fb_.setPixel(x, y, ink(pointColour_));
}

void PrimitiveTable::putPixelPair(int x, int y) { plotSpan(x, x + 1, y, ink(pointColour_)); }

void PrimitiveTable::drawLine(int x1, int y1, int x2, int y2) {
    const uint8_t v = ink(pointColour_);
    if (y1 == y2) {
        plotSpan(std::min(x1, x2), std::max(x1, x2), y1, v);
    } else if (x1 == x2) {
        fb_.fill({x1, std::min(y1, y2), x1, std::max(y1, y2)}, v);
    }
}

void PrimitiveTable::fillRect(int x1, int y1, int x2, int y2) { fillRectWith(x1, y1, x2, y2, fillColour_); }

void PrimitiveTable::fillRectWith(int x1, int y1, int x2, int y2, uint8_t colour) {
    fb_.fill({x1, y1, x2, y2}, ink(colour));
}

size_t PrimitiveTable::rectBufferSize(int x1, int y1, int x2, int y2) const {
    if (x2 < x1 || y2 < y1) return 8;
    const size_t cols = static_cast<size_t>(byteColumn(x2) - byteColumn(x1) + 1);
    const size_t rows = static_cast<size_t>(y2 - y1 + 1);
    return 8 + static_cast<size_t>(planes()) * cols * rows;
}

void PrimitiveTable::saveRect(int x1, int y1, int x2, int y2, std::vector<uint8_t>& buffer) const {
    // Only what lies on the screen can be kept; the header names that part.
    const int left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), maxX());
    const int top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), maxY());
    x1 = left;
    x2 = right;
    y1 = top;
    y2 = bottom;
    buffer.assign(rectBufferSize(x1, y1, x2, y2), 0);
    put16(buffer, 0, x1);
    put16(buffer, 2, y1);
    put16(buffer, 4, x2);
    put16(buffer, 6, y2);
    if (x2 < x1 || y2 < y1) return;
    const int c1 = byteColumn(x1), c2 = byteColumn(x2);
    const int cols = c2 - c1 + 1;
    const int np = planes();
    size_t at = 8;
    for (int y = y1; y <= y2; ++y) {
        const uint8_t* src = fb_.row(y);
        for (int c = c1; c <= c2; ++c) {
            const int base = c * 8;
            uint64_t px = 0;
            if (base >= 0 && base + 7 <= maxX()) {
                px = load8(src + base);
            } else {
                for (int bit = 0; bit < 8; ++bit) {
                    const int x = base + bit;
                    if (x >= 0 && x <= maxX()) px |= static_cast<uint64_t>(src[x]) << (8 * bit);
                }
            }
            for (int p = 0; p < np; ++p)
                buffer[at + static_cast<size_t>(p) * cols + (c - c1)] = planeByte(px, p);
        }
        at += static_cast<size_t>(np) * cols;
    }
}

void PrimitiveTable::restoreRect(int x, int y, const std::vector<uint8_t>& buffer) {
    restoreRect(x, y, buffer, {0, 0, maxX(), maxY()});
}

void PrimitiveTable::restoreRect(int x, int y, const std::vector<uint8_t>& buffer, const PixelRect& clip) {
    if (buffer.size() < 8) return;
    const int left = std::max(clip.x1, 0), right = std::min(clip.x2, maxX());
    const int top = std::max(clip.y1, 0), bottom = std::min(clip.y2, maxY());
    if (right < left || bottom < top) return;
    const int x1 = get16(buffer, 0), y1 = get16(buffer, 2), x2 = get16(buffer, 4), y2 = get16(buffer, 6);
    if (x2 < x1 || y2 < y1) return;
    // A buffer that does not hold what its header promises is not ours.
    if (buffer.size() < rectBufferSize(x1, y1, x2, y2)) return;
    const int cols = byteColumn(x2) - byteColumn(x1) + 1;
    const int rows = y2 - y1 + 1;
    const int np = planes();
    const int destX = byteColumn(x) * 8;
    const uint8_t mask = fb_.valueMask();
    for (int r = 0; r < rows; ++r) {
        const int yy = y + r;
        if (yy < top || yy > bottom) continue;
        const size_t base = 8 + static_cast<size_t>(r) * np * cols;
        uint8_t* dst = fb_.row(yy);
        bool touched = false;
        for (int col = 0; col < cols; ++col) {
            const int x0 = destX + col * 8;
            if (x0 > right || x0 + 7 < left) continue;
            uint64_t px = 0;
            for (int p = 0; p < np; ++p) px |= kSpread[buffer[base + static_cast<size_t>(p) * cols + col]] << p;
            if (x0 >= left && x0 + 7 <= right) {
                store8(dst + x0, px);
            } else {
                for (int bit = 0; bit < 8; ++bit) {
                    const int xx = x0 + bit;
                    if (xx >= left && xx <= right) dst[xx] = static_cast<uint8_t>(px >> (8 * bit)) & mask;
                }
            }
            touched = true;
        }
        if (touched) fb_.touch(std::max(destX, left), yy, std::min(destX + cols * 8 - 1, right), yy);
    }
}

void PrimitiveTable::drawGlyph(const GlyphCell& cell) {
    if (cell.width <= 0 || cell.height <= 0) return;
    const int x1 = cell.x, y1 = cell.y, x2 = cell.x + cell.width - 1, y2 = cell.y + cell.height - 1;
    const GlyphFontView& font = glyphFont(cell.fontClass);
    const bool doubleWidth = cell.width >= 24;
    const bool doubleHeight = font.height > 0 && cell.height >= 2 * font.height;
    if (doubleHeight && cell.lowerBackground != cell.background) {
        const int mid = y1 + cell.height / 2;
        fb_.fill({x1, y1, x2, mid - 1}, ink(cell.background));
        fb_.fill({x1, mid, x2, y2}, ink(cell.lowerBackground));
    } else {
        fb_.fill({x1, y1, x2, y2}, ink(cell.background));
    }
    const uint8_t fg = ink(cell.foreground);
    if (cell.glyph > 0x20 && font.data && font.height > 0) {
        const size_t glyphBytes = static_cast<size_t>(font.height) * 2;
        const size_t start = static_cast<size_t>(cell.glyph - 0x20) * glyphBytes;
        if (start + glyphBytes <= font.size) {
            const uint8_t* g = font.data + start;
            const int xs = doubleWidth ? 2 : 1, ys = doubleHeight ? 2 : 1;
            const int rows = std::min(font.height, cell.height / ys);
            const int cx1 = std::max(x1, 0), cx2 = std::min(x2, maxX());
            for (int r = 0; r < rows; ++r) {
                const unsigned bits = (static_cast<unsigned>(g[r]) << 4) | (g[font.height + r] >> 4);
                if (!bits) continue;
                for (int dy = 0; dy < ys; ++dy) {
                    const int yy = y1 + r * ys + dy;
                    if (yy < 0 || yy > maxY()) continue;
                    uint8_t* dst = fb_.row(yy);
                    for (int c = 0; c < 12; ++c) {
                        if (!(bits & (0x800u >> c))) continue;
                        for (int dx = 0; dx < xs; ++dx) {
                            const int xx = x1 + c * xs + dx;
                            if (xx >= cx1 && xx <= cx2) dst[xx] = fg;
                        }
                    }
                }
            }
        }
    }
    if (cell.underline) plotSpan(x1, x2, y2, fg);
}

void PrimitiveTable::drawMenuChar(int x, int y, uint8_t character) {
    if (character <= 32 || !menuFont_) return;
    const size_t start = static_cast<size_t>(character - 32) * kMenuGlyphHeight;
    if (start + kMenuGlyphHeight > menuFontSize_) return;
    const uint8_t v = ink(pointColour_);
    for (int r = 0; r < kMenuGlyphHeight; ++r) {
        const int yy = y + r;
        if (yy < 0 || yy > maxY()) continue;
        const uint8_t bits = menuFont_[start + r];
        if (!bits) continue;
        uint8_t* dst = fb_.row(yy);
        for (int c = 0; c < 8; ++c) {
            const int xx = x + c;
            if ((bits & (0x80 >> c)) && xx >= 0 && xx <= maxX()) dst[xx] = v;
        }
    }
    fb_.touch(x, y, x + 7, y + kMenuGlyphHeight - 1);
}

void PrimitiveTable::drawPatternRow(int x, int y, uint8_t b0, uint8_t b1, uint8_t b2, int mode) {
    if (y < 0 || y > maxY()) return;
    const uint32_t bits = (static_cast<uint32_t>(b0) << 16) | (static_cast<uint32_t>(b1) << 8) | b2;
    const int count = mode == PatternRow24 ? 24 : 12;
    const uint8_t v = ink(patternColour_);
    uint8_t* dst = fb_.row(y);
    for (int i = 0; i < count; ++i) {
        const int xx = x + i;
        if ((bits & (0x800000u >> i)) && xx >= 0 && xx <= maxX()) dst[xx] = v;
    }
    fb_.touch(x, y, x + count - 1, y);
}

uint8_t PrimitiveTable::readPixel(int x, int y) const { return fb_.pixel(x, y); }

std::unique_ptr<PrimitiveTable> selectPrimitives(Framebuffer& fb) {
    if (fb.adapter() == VideoAdapter::Hercules) return std::make_unique<HerculesPrimitives>(fb);
    return std::make_unique<PlanarPrimitives>(fb);
}

void drawFrame(PrimitiveTable& t, int x1, int y1, int x2, int y2) {
    t.drawLine(x1, y1, x2, y1);
    t.drawLine(x1, y2, x2, y2);
    t.drawLine(x1, y1, x1, y2);
    t.drawLine(x2, y1, x2, y2);
}

void drawRoundFrame(PrimitiveTable& t, int x1, int y1, int x2, int y2) {
    if (x2 - x1 < 8 || y2 - y1 < 8) {
        drawFrame(t, x1, y1, x2, y2);
        return;
    }
    t.drawLine(x1 + 4, y1, x2 - 4, y1);
    t.drawLine(x1 + 4, y2, x2 - 4, y2);
    t.drawLine(x1, y1 + 4, x1, y2 - 4);
    t.drawLine(x2, y1 + 4, x2, y2 - 4);
    // Each corner is a two-step curve between the shortened sides.
    static constexpr int kStep[4][2] = {{3, 1}, {2, 1}, {1, 2}, {1, 3}};
    for (const auto& s : kStep) {
        t.putPixel(x1 + s[0], y1 + s[1]);
        t.putPixel(x2 - s[0], y1 + s[1]);
        t.putPixel(x1 + s[0], y2 - s[1]);
        t.putPixel(x2 - s[0], y2 - s[1]);
    }
}

void drawShadowFrame(PrimitiveTable& t, int x1, int y1, int x2, int y2, bool shadow) {
    drawFrame(t, x1, y1, x2, y2);
    drawFrame(t, x1 + 2, y1 + 2, x2 - 2, y2 - 2);
    if (!shadow) return;
    // The shadow is drawn in the fill colour, six lines on each side.
    const uint8_t point = t.pointColour();
    t.setPointColour(t.fillColour());
    for (int i = 1; i <= 6; ++i) {
        t.drawLine(x2 + i, y1 + 6, x2 + i, y2 + 6);
        t.drawLine(x1 + 6, y2 + i, x2, y2 + i);
    }
    t.setPointColour(point);
}

void drawMenuString(PrimitiveTable& t, int x, int y, std::string_view text, int wrapX, int wrapY) {
    const int width = t.maxX() + 1, height = t.maxY() + 1;
    for (char ch : text) {
        if (x + 8 > width) {
            x = wrapX;
            y += 10;
            if (y + kMenuGlyphHeight > height) y = wrapY;
        }
        t.drawMenuChar(x, y, static_cast<uint8_t>(ch));
        x += 8;
    }
}

void setPaletteEntry(Framebuffer& fb, int entry, uint8_t value) { fb.setPaletteSlot(entry, value); }

}  // namespace zz
