// Build-time generator of the font files: the four character fonts (letters
// 0, 1, A, U) for the cells 12x10, 12x14, 12x12 and 12x17, and MENUFONT.FNT.
//
// Usage: mkfonts <glyph table folder> <output folder>
//
// Letter shapes come from readable glyph tables (data/fonts/*.txt, rows of
// '#' and '.'); mosaic, line and block shapes are computed here so that they
// fill their cells exactly and join their neighbours.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/code_page.h"

namespace {

// ---------------------------------------------------------------------------
// Bitmaps and glyph tables

struct Bitmap {
    int w = 0;
    int h = 0;
    std::vector<uint8_t> px;

    Bitmap() = default;
    Bitmap(int width, int height) : w(width), h(height), px(static_cast<size_t>(width * height), 0) {}

    bool get(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && px[y * w + x]; }
    void set(int x, int y, bool on = true) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[y * w + x] = on ? 1 : 0;
    }
    void orWith(const Bitmap& o) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (o.get(x, y)) set(x, y);
    }
    int topInk() const {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (get(x, y)) return y;
        return h;
    }
};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "mkfonts: %s\n", what.c_str());
    std::exit(1);
}

struct GlyphTable {
    int width = 0;
    int height = 0;
    int ascent = 0;
    std::map<uint32_t, Bitmap> glyphs;  // key: Unicode code point or font code

    const Bitmap* find(uint32_t key) const {
        auto it = glyphs.find(key);
        return it == glyphs.end() ? nullptr : &it->second;
    }
    const Bitmap& at(uint32_t key) const {
        const Bitmap* b = find(key);
        if (!b) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "glyph U+%04X missing from a %dx%d table", key, width, height);
            fail(buf);
        }
        return *b;
    }
};

// Format: comment lines "# ..." and a "font NAME width W height H [ascent A]"
// line before the first block; each block is a key line ("U+00C4" or "0xB1",
// optionally followed by a description) and H rows of W characters.
GlyphTable readTable(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail("cannot open " + path);
    GlyphTable t;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line.rfind("# ", 0) == 0) continue;
        std::istringstream ls(line);
        std::string word;
        ls >> word;
        if (word == "font") {
            std::string name, key;
            int value;
            ls >> name;
            while (ls >> key >> value) {
                if (key == "width") t.width = value;
                else if (key == "height") t.height = value;
                else if (key == "ascent") t.ascent = value;
            }
            continue;
        }
        uint32_t code;
        if (word.rfind("U+", 0) == 0 || word.rfind("0x", 0) == 0) {
            code = static_cast<uint32_t>(std::stoul(word.substr(2), nullptr, 16));
        } else {
            fail(path + ":" + std::to_string(lineNo) + ": expected a glyph key");
        }
        if (t.width <= 0 || t.height <= 0) fail(path + ": glyph before the font line");
        Bitmap b(t.width, t.height);
        for (int y = 0; y < t.height; ++y) {
            if (!std::getline(in, line)) fail(path + ": glyph cut short");
            ++lineNo;
            if (static_cast<int>(line.size()) < t.width) fail(path + ":" + std::to_string(lineNo) + ": short row");
            for (int x = 0; x < t.width; ++x) b.set(x, y, line[x] == '#');
        }
        t.glyphs[code] = std::move(b);
    }
    return t;
}

// ---------------------------------------------------------------------------
// Character fonts: 12 pixels wide, glyph data as two column blocks

constexpr int kCellWidth = 12;
constexpr int kFirstCode = 0x20;
constexpr int kCharGlyphs = 0xE0 - kFirstCode;  // codes 0x20..0xDF

// A 6-pixel wide source glyph doubled to 12 pixels and placed `top` rows
// down in a cell of height h (rows beyond the cell are dropped).
Bitmap widen(const Bitmap& src, int h, int top) {
    Bitmap out(kCellWidth, h);
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w && 2 * x + 1 < kCellWidth; ++x)
            if (src.get(x, y)) {
                out.set(2 * x, y + top);
                out.set(2 * x + 1, y + top);
            }
    return out;
}

struct CellSource {
    int height;       // cell height
    const GlyphTable* table;
    int top;          // rows of space above the source cell
};

// Spacing forms of the thirteen marks, in mark-index order.
const uint32_t kMarkAlone[13] = {0x0060, 0x00B4, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9,
                                 0x00A8, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};
const char* const kMarkNames[13] = {"grave", "acute", "circumflex", "tilde", "macron",
                                    "breve", "dot", "diaeresis", "ring", "cedilla",
                                    "doubleacute", "ogonek", "caron"};
bool markBelow(int mark) { return mark == 9 || mark == 11; }

// The supplementary set at glyph codes 0x80..0xDF (set byte 0x20..0x7F);
// 0 leaves the glyph blank, values 1..13 stand for mark index + 1.
const uint32_t kSupplementary[96] = {
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x0024, 0x00A5, 0x0023, 0x00A7,
    0x00A4, 0x2018, 0x201C, 0x00AB, 0x2190, 0x2191, 0x2192, 0x2193,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00D7, 0x00B5, 0x00B6, 0x00B7,
    0x00F7, 0x2019, 0x201D, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 9, 10, 0, 11, 12, 13,
    0x2015, 0x00B9, 0x00AE, 0x00A9, 0x2122, 0x266A, 0x00AC, 0x00A6,
    0, 0, 0, 0, 0x215B, 0x215C, 0x215D, 0x215E,
    0x2126, 0x00C6, 0x0110, 0x00AA, 0x0126, 0, 0x0132, 0x013F,
    0x0141, 0x00D8, 0x0152, 0x00BA, 0x00DE, 0x0166, 0x014A, 0x0149,
    0x0138, 0x00E6, 0x0111, 0x00F0, 0x0127, 0x0131, 0x0133, 0x0140,
    0x0142, 0x00F8, 0x0153, 0x00DF, 0x00FE, 0x0167, 0x014B, 0,
};

using Font = std::vector<Bitmap>;  // index: code - 0x20

Font blankFont(int h, int count) { return Font(static_cast<size_t>(count), Bitmap(kCellWidth, h)); }

Bitmap fromTable(const CellSource& s, uint32_t cp) { return widen(s.table->at(cp), s.height, s.top); }

Bitmap solid(int w, int h) {
    Bitmap b(w, h);
    std::fill(b.px.begin(), b.px.end(), 1);
    return b;
}

Font makeTextFont(const CellSource& s) {
    Font f = blankFont(s.height, kCharGlyphs);
    for (int c = 0x20; c <= 0x7E; ++c) f[c - kFirstCode] = fromTable(s, static_cast<uint32_t>(c));
    f[0x7F - kFirstCode] = solid(kCellWidth, s.height);
    for (int i = 0; i < 96; ++i) {
        uint32_t v = kSupplementary[i];
        if (v == 0) continue;
        uint32_t cp = v <= 13 ? kMarkAlone[v - 1] : v;
        f[0x80 + i - kFirstCode] = fromTable(s, cp);
    }
    return f;
}

// --- mosaic glyphs ----------------------------------------------------------

// Row bands of the 2x3 mosaic grid: top and bottom a third each, the rest in
// the middle (10 -> 3/4/3, 12 -> 4/4/4, 14 -> 5/4/5, 17 -> 6/5/6).
void mosaicBands(int h, int start[3], int end[3]) {
    int outer = (h + 1) / 3;
    start[0] = 0;
    end[0] = outer;
    start[1] = outer;
    end[1] = h - outer;
    start[2] = h - outer;
    end[2] = h;
}

// Block bits of a mosaic byte: 0x01 top left, 0x02 top right, 0x04 middle
// left, 0x08 middle right, 0x10 bottom left, 0x40 bottom right.
Bitmap sixel(int code, int h, bool separated) {
    static const int bits[3][2] = {{0x01, 0x02}, {0x04, 0x08}, {0x10, 0x40}};
    int ys[3], ye[3];
    mosaicBands(h, ys, ye);
    Bitmap b(kCellWidth, h);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) {
            if (!(code & bits[r][c])) continue;
            int x0 = c * 6, x1 = x0 + 6, y0 = ys[r], y1 = ye[r];
            if (separated) {  // a gutter round every block
                x0 += 1;
                x1 -= 1;
                y1 -= 1;
            }
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) b.set(x, y);
        }
    return b;
}

// Shapes of the third mosaic set, computed for any cell height.
class ShapePainter {
public:
    explicit ShapePainter(int h) : h_(h) {}

    Bitmap region(const std::function<bool(double, double)>& inside) const {
        Bitmap b(kCellWidth, h_);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < kCellWidth; ++x)
                if (inside((x + 0.5) / kCellWidth, (y + 0.5) / h_)) b.set(x, y);
        return b;
    }

    // Box-drawing arms: bits 1 left, 2 right, 4 up, 8 down; weight 1 thin, 2 thick.
    Bitmap arms(int mask, int weight) const {
        Bitmap b(kCellWidth, h_);
        int sw = weight == 1 ? 2 : 4;
        int sx = (kCellWidth - sw) / 2;
        int bh = weight == 1 ? 1 : (h_ >= 14 ? 3 : 2);
        int by = (h_ - bh) / 2;
        fillRectIf(b, mask & 1, 0, by, sx + sw, by + bh);
        fillRectIf(b, mask & 2, sx, by, kCellWidth, by + bh);
        fillRectIf(b, mask & 4, sx, 0, sx + sw, by + bh);
        fillRectIf(b, mask & 8, sx, by, sx + sw, h_);
        return b;
    }

    Bitmap doubleLine(bool vertical) const {
        Bitmap b(kCellWidth, h_);
        if (vertical) {
            fillRectIf(b, true, 2, 0, 4, h_);
            fillRectIf(b, true, 8, 0, 10, h_);
        } else {
            int y = h_ / 2 - 2;
            fillRectIf(b, true, 0, y, kCellWidth, y + 1);
            fillRectIf(b, true, 0, y + 3, kCellWidth, y + 4);
        }
        return b;
    }

    // Rounded corner joining two arms (bits as for arms(), exactly one
    // horizontal and one vertical): a quarter ellipse plus straight ends.
    Bitmap roundCorner(int mask) const {
        Bitmap b(kCellWidth, h_);
        int sx = (kCellWidth - 2) / 2;
        int by = (h_ - 1) / 2;
        double rx = 4, ry = std::max(2, h_ / 4);
        int dx = (mask & 2) ? 1 : -1;
        int dy = (mask & 8) ? 1 : -1;
        // straight parts beyond the arc
        int hx0 = dx > 0 ? sx + 1 + static_cast<int>(rx) : 0;
        int hx1 = dx > 0 ? kCellWidth : sx + 1 - static_cast<int>(rx) + 1;
        fillRectIf(b, true, hx0, by, hx1, by + 1);
        int vy0 = dy > 0 ? by + static_cast<int>(ry) : 0;
        int vy1 = dy > 0 ? h_ : by - static_cast<int>(ry) + 1;
        fillRectIf(b, true, sx, vy0, sx + 2, vy1);
        // the arc, centred diagonally off the joint
        double cx = sx + 0.5 + dx * rx, cy = by + dy * ry;
        for (int i = 0; i <= 64; ++i) {
            double a = (3.14159265358979 / 2) * i / 64;
            double px = cx - dx * rx * std::cos(a);
            double py = cy - dy * ry * std::sin(a);
            int ix = static_cast<int>(std::lround(px)), iy = static_cast<int>(std::lround(py));
            b.set(ix, iy);
            b.set(ix + 1, iy);
        }
        return b;
    }

    Bitmap diagonal(bool rising) const {
        Bitmap b(kCellWidth, h_);
        for (int i = 0; i <= 256; ++i) {
            double t = i / 256.0;
            double x = t * (kCellWidth - 2);
            double y = rising ? (1 - t) * (h_ - 1) : t * (h_ - 1);
            int ix = static_cast<int>(std::lround(x)), iy = static_cast<int>(std::lround(y));
            b.set(ix, iy);
            b.set(ix + 1, iy);
        }
        return b;
    }

private:
    static void fillRectIf(Bitmap& b, bool on, int x0, int y0, int x1, int y1) {
        if (!on) return;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) b.set(x, y);
    }
    int h_;
};

// The third mosaic set at glyph codes 0x80..0xDF (set byte 0x20..0x7F):
// 0x21..0x38 smoothed mosaics (a filled side of a line between the grid
// levels of the left and right edges), 0x39..0x40 steep smoothed mosaics,
// 0x41..0x52 thin line drawing, 0x53..0x5F thick and double lines,
// 0x60..0x6F symbols, 0x70..0x7F block elements.
std::vector<Bitmap> thirdMosaicSet(const CellSource& s) {
    const int h = s.height;
    ShapePainter p(h);
    std::vector<Bitmap> g(96, Bitmap(kCellWidth, h));
    const double level[4] = {0.0, 1.0 / 3, 2.0 / 3, 1.0};
    int i = 1;
    for (int fillBelow = 1; fillBelow >= 0; --fillBelow)
        for (int a = 0; a < 4; ++a)
            for (int bl = 0; bl < 4; ++bl) {
                if (a == bl) continue;
                double ya = level[a], yb = level[bl];
                g[i++] = p.region([=](double u, double v) {
                    double line = ya + (yb - ya) * u;
                    return fillBelow ? v > line : v < line;
                });
            }
    const double steep[4][2] = {{0.0, 0.5}, {0.5, 1.0}, {0.5, 0.0}, {1.0, 0.5}};
    for (int fillLeft = 1; fillLeft >= 0; --fillLeft)
        for (const auto& st : steep) {
            double xt = st[0], xb = st[1];
            g[i++] = p.region([=](double u, double v) {
                double line = xt + (xb - xt) * v;
                return fillLeft ? u < line : u > line;
            });
        }
    // thin: ─ │ ┌ ┐ └ ┘ ├ ┤ ┬ ┴ ┼, rounded ╭ ╮ ╯ ╰, ╱ ╲ ╳
    const int boxMasks[11] = {3, 12, 10, 9, 6, 5, 14, 13, 11, 7, 15};
    for (int m : boxMasks) g[i++] = p.arms(m, 1);
    for (int m : {10, 9, 5, 6}) g[i++] = p.roundCorner(m);
    g[i++] = p.diagonal(true);
    g[i++] = p.diagonal(false);
    Bitmap cross = p.diagonal(true);
    cross.orWith(p.diagonal(false));
    g[i++] = cross;
    // thick: ━ ┃ ┏ ┓ ┗ ┛ ┣ ┫ ┳ ┻ ╋, then ═ ║
    for (int m : boxMasks) g[i++] = p.arms(m, 2);
    g[i++] = p.doubleLine(false);
    g[i++] = p.doubleLine(true);
    // symbols: ♠ ♥ ♦ ♣ from the letter tables, the rest computed
    for (uint32_t cp : {0x2660u, 0x2665u, 0x2666u, 0x2663u}) g[i++] = fromTable(s, cp);
    auto ellipse = [](double rx, double ry) {
        return [=](double u, double v) {
            double dx = (u - 0.5) / rx, dy = (v - 0.5) / ry;
            return dx * dx + dy * dy <= 1.0;
        };
    };
    auto diamond = [](double rx, double ry) {
        return [=](double u, double v) { return std::abs(u - 0.5) / rx + std::abs(v - 0.5) / ry <= 1.0; };
    };
    auto box = [](double rx, double ry) {
        return [=](double u, double v) { return std::abs(u - 0.5) <= rx && std::abs(v - 0.5) <= ry; };
    };
    auto outline = [&](const std::function<bool(double, double)>& outer,
                       const std::function<bool(double, double)>& inner) {
        Bitmap o = p.region(outer), in = p.region(inner);
        for (size_t k = 0; k < o.px.size(); ++k) o.px[k] = o.px[k] && !in.px[k];
        return o;
    };
    g[i++] = p.region(ellipse(0.42, 0.40));                               // ●
    g[i++] = outline(ellipse(0.42, 0.40), ellipse(0.25, 0.28));           // ○
    g[i++] = p.region(diamond(0.45, 0.45));                               // ◆
    g[i++] = outline(diamond(0.45, 0.45), diamond(0.26, 0.30));           // ◇
    g[i++] = p.region(box(0.34, 0.32));                                   // ■
    g[i++] = outline(box(0.34, 0.32), box(0.18, 0.20));                   // □
    g[i++] = p.region(box(0.17, 0.16));                                   // ▪
    g[i++] = outline(box(0.17, 0.16), box(0.05, 0.06));                   // ▫
    g[i++] = p.region([](double u, double v) { return v > 0.15 && v < 0.85 && std::abs(u - 0.5) < (v - 0.15) * 0.6; });  // ▲
    g[i++] = p.region([](double u, double v) { return v > 0.15 && v < 0.85 && std::abs(u - 0.5) < (0.85 - v) * 0.6; });  // ▼
    g[i++] = p.region([](double u, double v) { return u > 0.1 && u < 0.9 && std::abs(v - 0.5) < (0.9 - u) * 0.5; });  // ◀
    g[i++] = p.region([](double u, double v) { return u > 0.1 && u < 0.9 && std::abs(v - 0.5) < (u - 0.1) * 0.5; });    // ▶
    // blocks: ▀ ▄ ▌ ▐ ▖ ▗ ▘ ▝ ▚ ▞ ░ ▒ ▓ █ ▔ ▁
    const int half = h / 2;
    auto cells = [&](bool tl, bool tr, bool bl, bool br) {
        Bitmap b(kCellWidth, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < kCellWidth; ++x) {
                bool top = y < half, left = x < 6;
                if ((top && left && tl) || (top && !left && tr) || (!top && left && bl) || (!top && !left && br))
                    b.set(x, y);
            }
        return b;
    };
    g[i++] = cells(true, true, false, false);
    g[i++] = cells(false, false, true, true);
    g[i++] = cells(true, false, true, false);
    g[i++] = cells(false, true, false, true);
    g[i++] = cells(false, false, true, false);
    g[i++] = cells(false, false, false, true);
    g[i++] = cells(true, false, false, false);
    g[i++] = cells(false, true, false, false);
    g[i++] = cells(true, false, false, true);
    g[i++] = cells(false, true, true, false);
    for (int density = 1; density <= 3; ++density) {
        Bitmap b(kCellWidth, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < kCellWidth; ++x) {
                bool on;
                if (density == 2) on = (x + y) % 2 == 0;
                else {
                    bool quarter = (y % 2 == 0) ? (x % 4 == 0) : (x % 4 == 2);
                    on = density == 1 ? quarter : !quarter;
                }
                b.set(x, y, on);
            }
        g[i++] = b;
    }
    g[i++] = solid(kCellWidth, h);
    int eighth = std::max(1, h / 8);
    g[i++] = p.region([=](double, double v) { return v * h < eighth; });
    g[i++] = p.region([=](double, double v) { return v * h > h - eighth; });
    if (i != 96) fail("third mosaic set has " + std::to_string(i) + " glyphs");
    return g;
}

Font makeMosaicFont(const CellSource& s, const Font& text, bool separated) {
    Font f = blankFont(s.height, kCharGlyphs);
    for (int c = 0x20; c <= 0x7F; ++c) {
        if (c >= 0x40 && c < 0x5F) f[c - kFirstCode] = text[c - kFirstCode];  // letters pass through
        else if (c == 0x5F) f[c - kFirstCode] = sixel(0x7F, s.height, separated);
        else f[c - kFirstCode] = sixel(c, s.height, separated);
    }
    std::vector<Bitmap> third = thirdMosaicSet(s);
    for (int k = 0; k < 96; ++k) f[0x80 + k - kFirstCode] = third[k];
    return f;
}

// --- composed characters ----------------------------------------------------

struct Accented {
    std::map<std::pair<char, int>, uint32_t> cp;  // (letter, mark index) -> code point
};

Accented readAccented(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail("cannot open " + path);
    Accented a;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string letter, mark, code;
        ls >> letter >> mark >> code;
        for (int m = 0; m < 13; ++m)
            if (mark == kMarkNames[m] && letter.size() == 1 && code.rfind("U+", 0) == 0)
                a.cp[{letter[0], m}] = static_cast<uint32_t>(std::stoul(code.substr(2), nullptr, 16));
    }
    return a;
}

// The accented forms the composed font holds, as mark indices per letter.
struct LetterMarks {
    char letter;
    std::vector<int> lower;
    std::vector<int> upper;  // empty: same as lower
};

const std::vector<LetterMarks>& existingForms() {
    enum { Grave, Acute, Circ, Tilde, Macron, Breve, Dot, Diaer, Ring, Cedil, DblAc, Ogonek, Caron };
    static const std::vector<LetterMarks> forms = {
        {'a', {Grave, Acute, Circ, Tilde, Macron, Breve, Ring, Ogonek}, {}},
        {'c', {Acute, Circ, Dot, Cedil, Caron}, {}},
        {'d', {Caron}, {}},
        {'e', {Grave, Acute, Circ, Macron, Dot, Diaer, Ogonek, Caron}, {}},
        {'g', {Acute, Circ, Breve, Dot}, {Circ, Breve, Dot, Cedil}},
        {'h', {Circ}, {}},
        {'i', {Grave, Acute, Circ, Tilde, Macron, Diaer, Ogonek},
              {Grave, Acute, Circ, Tilde, Macron, Dot, Diaer, Ogonek}},
        {'j', {Circ}, {}},
        {'k', {Cedil}, {}},
        {'l', {Acute, Cedil, Caron}, {}},
        {'n', {Acute, Tilde, Cedil, Caron}, {}},
        {'o', {Grave, Acute, Circ, Tilde, Macron, DblAc}, {}},
        {'r', {Acute, Cedil, Caron}, {}},
        {'s', {Acute, Circ, Cedil, Caron}, {}},
        {'t', {Cedil, Caron}, {}},
        {'u', {Grave, Acute, Circ, Tilde, Macron, Breve, Ring, DblAc, Ogonek}, {}},
        {'w', {Circ}, {}},
        {'y', {Acute, Circ, Diaer}, {}},
        {'z', {Acute, Dot, Caron}, {}},
    };
    return forms;
}

// A letter with a mark the source table has no precomposed shape for: the
// spacing mark is set above the letter's top ink, or left in place below.
Bitmap composeFallback(const GlyphTable& t, uint32_t base, int mark) {
    Bitmap b = t.at(base);
    const Bitmap& m = t.at(kMarkAlone[mark]);
    if (markBelow(mark)) {
        b.orWith(m);
        return b;
    }
    int mTop = m.topInk(), mBottom = -1;
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (m.get(x, y)) mBottom = y;
    if (mBottom < 0) return b;
    int shift = std::max(b.topInk() - 2 - mBottom, -mTop);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (m.get(x, y)) b.set(x, y + shift);
    return b;
}

Font makeComposedFont(const CellSource& s, const Accented& acc) {
    Font f = blankFont(s.height, kCharGlyphs);
    const uint32_t umlauts[6] = {0x00E4, 0x00F6, 0x00FC, 0x00C4, 0x00D6, 0x00DC};
    for (int k = 0; k < 6; ++k) f[0x21 + k - kFirstCode] = fromTable(s, umlauts[k]);
    int code = 0x27;
    for (int upper = 0; upper < 2; ++upper)
        for (const LetterMarks& lm : existingForms()) {
            const std::vector<int>& marks = (upper && !lm.upper.empty()) ? lm.upper : lm.lower;
            char letter = upper ? static_cast<char>(lm.letter - 'a' + 'A') : lm.letter;
            for (int mark : marks) {
                if (code == 0x83) ++code;  // this code stays unused
                auto it = acc.cp.find({letter, mark});
                const Bitmap* shape = it == acc.cp.end() ? nullptr : s.table->find(it->second);
                Bitmap src = shape ? *shape : composeFallback(*s.table, static_cast<uint8_t>(letter), mark);
                f[code - kFirstCode] = widen(src, s.height, s.top);
                ++code;
            }
        }
    if (code != 0xBD) fail("composed numbering ends at " + std::to_string(code));
    for (int m = 0; m < 13; ++m) f[0xBD + m - kFirstCode] = fromTable(s, kMarkAlone[m]);
    return f;
}

// ---------------------------------------------------------------------------
// Menu font: 8 x 14, code page 437 shapes, codes 0x20..0xFF

constexpr int kMenuWidth = 8;
constexpr int kMenuHeight = 14;

// Blocks and shades fill the whole cell so that they join.
bool menuBlock(uint32_t cp, Bitmap& out) {
    out = Bitmap(kMenuWidth, kMenuHeight);
    for (int y = 0; y < kMenuHeight; ++y)
        for (int x = 0; x < kMenuWidth; ++x) {
            bool on;
            switch (cp) {
                case 0x2588: on = true; break;
                case 0x2580: on = y < kMenuHeight / 2; break;
                case 0x2584: on = y >= kMenuHeight / 2; break;
                case 0x258C: on = x < kMenuWidth / 2; break;
                case 0x2590: on = x >= kMenuWidth / 2; break;
                case 0x2591: on = (y % 2 == 0) ? (x % 4 == 0) : (x % 4 == 2); break;
                case 0x2592: on = (x + y) % 2 == 0; break;
                case 0x2593: on = !((y % 2 == 0) ? (x % 4 == 0) : (x % 4 == 2)); break;
                default: return false;
            }
            out.set(x, y, on);
        }
    return true;
}

Bitmap menuGlyph(const GlyphTable& t, int c) {
    uint32_t cp = zz::cp437GlyphToUnicode(static_cast<uint8_t>(c));
    Bitmap out;
    if (menuBlock(cp, out)) return out;
    const Bitmap& src = t.at(cp);
    out = Bitmap(kMenuWidth, kMenuHeight);
    int extra = kMenuHeight - src.h;
    bool boxDrawing = cp >= 0x2500 && cp <= 0x257F;
    for (int y = 0; y < kMenuHeight; ++y) {
        // box drawing repeats its top row so the lines still reach both edges
        int sy = boxDrawing ? std::max(0, y - extra) : y - extra;
        if (sy < 0) continue;
        for (int x = 0; x < kMenuWidth; ++x) out.set(x, y, src.get(x, sy));
    }
    return out;
}

// ---------------------------------------------------------------------------
// Writing

std::vector<uint8_t> header(const std::string& description) {
    std::vector<uint8_t> h(128, 0);
    for (size_t i = 0; i < description.size() && i < 100; ++i) h[i] = static_cast<uint8_t>(description[i]);
    h[std::min<size_t>(description.size(), 100)] = 0x1A;  // stops a DOS TYPE of the file
    h[0x71] = 128;  // glyph data right after the header
    h[0x72] = 0;
    return h;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) fail("cannot create " + path);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) fail("cannot write " + path);
}

void writeCharacterFont(const std::string& dir, char letter, int h, const Font& f) {
    char name[32];
    std::snprintf(name, sizeof name, "C%c%2d%2d.FNT", letter, kCellWidth, h);
    std::vector<uint8_t> bytes = header(std::string("ZOZIZOZU font ") + name);
    for (const Bitmap& g : f) {
        for (int y = 0; y < h; ++y) {
            uint8_t v = 0;
            for (int x = 0; x < 8; ++x) v |= static_cast<uint8_t>(g.get(x, y) << (7 - x));
            bytes.push_back(v);
        }
        for (int y = 0; y < h; ++y) {
            uint8_t v = 0;
            for (int x = 8; x < 12; ++x) v |= static_cast<uint8_t>(g.get(x, y) << (15 - x));
            bytes.push_back(v);
        }
    }
    writeFile(dir + "/" + name, bytes);
}

void writeMenuFont(const std::string& dir, const GlyphTable& t, const GlyphTable& controls) {
    std::vector<uint8_t> bytes = header("ZOZIZOZU menu font 8x14");
    for (int c = 0x20; c <= 0xFF; ++c) {
        const Bitmap* special = controls.find(static_cast<uint32_t>(c));
        Bitmap g = special ? *special : menuGlyph(t, c);
        for (int y = 0; y < kMenuHeight; ++y) {
            uint8_t v = 0;
            for (int x = 0; x < kMenuWidth; ++x) v |= static_cast<uint8_t>(g.get(x, y) << (7 - x));
            bytes.push_back(v);
        }
    }
    writeFile(dir + "/MENUFONT.FNT", bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkfonts <glyph table folder> <output folder>\n");
        return 2;
    }
    const std::string data = argv[1], out = argv[2];
    GlyphTable t10 = readTable(data + "/fixed6x10.txt");
    GlyphTable t12 = readTable(data + "/fixed6x12.txt");
    GlyphTable t13 = readTable(data + "/fixed6x13.txt");
    GlyphTable t8x13 = readTable(data + "/fixed8x13.txt");
    GlyphTable controls = readTable(data + "/menu_controls.txt");
    if (controls.width != kMenuWidth || controls.height != kMenuHeight) fail("control glyphs must be 8x14");
    Accented acc = readAccented(data + "/accented.txt");

    // 14 rows: the 13-row letters with a free bottom row for the underline;
    // 17 rows: the same letters with two rows above and two below.
    const CellSource sources[] = {{10, &t10, 0}, {14, &t13, 0}, {12, &t12, 0}, {17, &t13, 2}};
    for (const CellSource& s : sources) {
        Font text = makeTextFont(s);
        writeCharacterFont(out, '0', s.height, text);
        writeCharacterFont(out, '1', s.height, makeMosaicFont(s, text, false));
        writeCharacterFont(out, 'A', s.height, makeComposedFont(s, acc));
        writeCharacterFont(out, 'U', s.height, makeMosaicFont(s, text, true));
    }
    writeMenuFont(out, t8x13, controls);
    return 0;
}
