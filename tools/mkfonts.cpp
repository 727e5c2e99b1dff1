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

#include "decoder/supplementary_set.h"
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
        uint32_t v = zz::kSupplementarySet[i];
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

// Shapes of the two supplementary mosaic sets, computed for any cell height.
// Lines are 2 pixels wide and 1 high when thin, 4 wide and 2-3 high when
// heavy, all centred in the cell so that neighbouring cells join.
class ShapePainter {
public:
    explicit ShapePainter(int h) : h_(h) {
        int ys[3], ye[3];
        mosaicBands(h, ys, ye);
        upperMiddle_ = ye[0];
        lowerMiddle_ = ys[2];
    }

    // Named points of the cell edges: corners, centres of the edges, and the
    // sextant band borders on the left and right edge.
    enum Point { UL, UML, ML, LML, LL, UC, LC, UR, UMR, MR, LMR, LR };

    double px(Point p) const {
        switch (p) {
        case UC: case LC: return kCellWidth / 2.0;
        case UR: case UMR: case MR: case LMR: case LR: return kCellWidth;
        default: return 0;
        }
    }
    double py(Point p) const {
        switch (p) {
        case UML: case UMR: return upperMiddle_;
        case LML: case LMR: return lowerMiddle_;
        case ML: case MR: return h_ / 2.0;
        case LL: case LC: case LR: return h_;
        default: return 0;
        }
    }

    Bitmap region(const std::function<bool(double, double)>& inside) const {
        Bitmap b(kCellWidth, h_);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < kCellWidth; ++x)
                if (inside((x + 0.5) / kCellWidth, (y + 0.5) / h_)) b.set(x, y);
        return b;
    }

    // Smoothed mosaic: the part of the cell on `corner`'s side of the line
    // from a to b, the line's own pixels included so the fill looks solid.
    Bitmap smoothed(Point corner, Point a, Point b) const {
        const double ax = px(a), ay = py(a), dx = px(b) - ax, dy = py(b) - ay;
        auto side = [&](double x, double y) { return dx * (y - ay) - dy * (x - ax); };
        const double want = side(px(corner), py(corner));
        Bitmap out(kCellWidth, h_);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < kCellWidth; ++x) {
                double s = side(x + 0.5, y + 0.5);
                if (s == 0 || (s > 0) == (want > 0)) out.set(x, y);
            }
        return out;
    }

    // Box drawing with one weight per arm (0 none, 1 thin, 2 heavy): each arm
    // runs from its edge through the widest crossing stroke.
    Bitmap arms(int left, int right, int up, int down) const {
        Bitmap b(kCellWidth, h_);
        const int vmax = std::max(up, down), hmax = std::max(left, right);
        if (left) fillRect(b, 0, rowTop(left), vmax ? colRight(vmax) : kCellWidth / 2, rowBottom(left));
        if (right) fillRect(b, vmax ? colLeft(vmax) : kCellWidth / 2, rowTop(right), kCellWidth, rowBottom(right));
        if (up) fillRect(b, colLeft(up), 0, colRight(up), hmax ? rowBottom(hmax) : h_ / 2);
        if (down) fillRect(b, colLeft(down), hmax ? rowTop(hmax) : h_ / 2, colRight(down), h_);
        return b;
    }

    // A thin straight stroke from a to b (points in pixel-edge coordinates),
    // 2 pixels wide like the thin vertical line.
    void stroke(Bitmap& b, double x0, double y0, double x1, double y1) const {
        for (int i = 0; i <= 512; ++i) {
            double t = i / 512.0;
            double x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
            int ix = static_cast<int>(std::floor(x - 1)), iy = std::min(h_ - 1, static_cast<int>(std::floor(y)));
            b.set(ix, iy);
            b.set(ix + 1, iy);
        }
    }
    Bitmap path(std::initializer_list<Point> points) const {
        Bitmap b(kCellWidth, h_);
        const Point* prev = nullptr;
        for (const Point& p : points) {
            if (prev) stroke(b, px(*prev), py(*prev), px(p), py(p));
            prev = &p;
        }
        return b;
    }

    // Triangle-headed arrow along the thin centre line; dir +1 points right
    // or down, -1 left or up.
    Bitmap arrow(bool horizontal, int dir) const {
        Bitmap b(kCellWidth, h_);
        if (horizontal) {
            const double cy = rowTop(1) + 0.5, half = std::max(2.0, h_ * 0.3), len = 5.0;
            for (int y = 0; y < h_; ++y)
                for (int x = 0; x < kCellWidth; ++x) {
                    int fx = dir > 0 ? x : kCellWidth - 1 - x;  // drawn pointing right
                    double xc = fx + 0.5, yc = y + 0.5;
                    bool shaft = fx >= 1 && fx < 7 && y == rowTop(1);
                    bool head = xc >= 11 - len && xc <= 11 && std::abs(yc - cy) <= (11 - xc) * half / len + 0.5;
                    if (shaft || head) b.set(x, y);
                }
        } else {
            const double len = std::max(3.0, h_ * 0.4), half = 4.5;
            for (int y = 0; y < h_; ++y)
                for (int x = 0; x < kCellWidth; ++x) {
                    int fy = dir < 0 ? y : h_ - 1 - y;  // drawn pointing up
                    double xc = x + 0.5, yc = fy + 0.5;
                    bool shaft = x >= colLeft(1) && x < colRight(1) && fy >= 1 && fy < h_ - 1;
                    bool head = yc >= 1 && yc <= 1 + len && std::abs(xc - kCellWidth / 2.0) <= (yc - 1) * half / len + 0.5;
                    if (shaft || head) b.set(x, y);
                }
        }
        return b;
    }

private:
    int colLeft(int weight) const { return weight == 1 ? 5 : 4; }
    int colRight(int weight) const { return weight == 1 ? 7 : 8; }
    int rowTop(int weight) const { return weight == 1 ? (h_ - 1) / 2 : (h_ - heavyRows()) / 2; }
    int rowBottom(int weight) const { return rowTop(weight) + (weight == 1 ? 1 : heavyRows()); }
    int heavyRows() const { return h_ >= 14 ? 3 : 2; }
    static void fillRect(Bitmap& b, int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) b.set(x, y);
    }
    int h_;
    int upperMiddle_ = 0;
    int lowerMiddle_ = 0;
};

using P = ShapePainter::Point;

// The triangles between the cell's diagonals, and the checker board of
// 3-pixel squares in four bands that tiles across cells.
bool inTriangle(char side, double u, double v) {
    switch (side) {
    case 'L': return u <= v && u <= 1 - v;
    case 'U': return v <= u && v <= 1 - u;
    case 'R': return 1 - u <= v && 1 - u <= 1 - v;
    default: return 1 - v <= u && 1 - v <= 1 - u;
    }
}

// The second set's positions 0x40..0x5E: smoothed mosaics, triangles, thin
// bars and the checker board.
std::vector<Bitmap> secondSetShapes(int h) {
    ShapePainter p(h);
    struct S {
        P corner, a, b;
    };
    // 0x40..0x4B and 0x50..0x5B, in the order of the code table
    static const S lowerSmoothed[24] = {
        {P::LL, P::LML, P::LC}, {P::LL, P::LML, P::LR}, {P::LL, P::UML, P::LC}, {P::LL, P::UML, P::LR},
        {P::LL, P::UL, P::LC},  {P::LL, P::UL, P::LR},  // 0x45 ◣
        {P::LR, P::UML, P::UC}, {P::LR, P::UML, P::UR}, {P::LR, P::LML, P::UC}, {P::LR, P::LML, P::UR},
        {P::LR, P::LL, P::UC},  {P::LR, P::LML, P::UMR},
        {P::LR, P::LC, P::LMR}, {P::LR, P::LL, P::LMR}, {P::LR, P::LC, P::UMR}, {P::LR, P::LL, P::UMR},
        {P::LR, P::LC, P::UR},  {P::LR, P::LL, P::UR},  // 0x55 ◢
        {P::LL, P::UC, P::UMR}, {P::LL, P::UL, P::UMR}, {P::LL, P::UC, P::LMR}, {P::LL, P::UL, P::LMR},
        {P::LL, P::UC, P::LR},  {P::LL, P::UML, P::LMR},
    };
    std::vector<Bitmap> g(0x1F, Bitmap(kCellWidth, h));
    for (int k = 0; k < 12; ++k) {
        g[k] = p.smoothed(lowerSmoothed[k].corner, lowerSmoothed[k].a, lowerSmoothed[k].b);
        g[0x10 + k] = p.smoothed(lowerSmoothed[12 + k].corner, lowerSmoothed[12 + k].a, lowerSmoothed[12 + k].b);
    }
    auto notTriangle = [&](char side) { return p.region([=](double u, double v) { return !inTriangle(side, u, v); }); };
    auto bar = [&](int x0) {  // the eighths 2 and 7 of the width, mirrored
        return p.region([=](double u, double) { int x = static_cast<int>(u * kCellWidth); return x >= x0 && x < x0 + 2; });
    };
    g[0x0C] = notTriangle('L');
    g[0x0D] = notTriangle('U');
    g[0x0E] = bar(1);
    g[0x0F] = p.region([](double u, double v) { return (static_cast<int>(u * 4) + static_cast<int>(v * 4)) % 2 == 0; });
    g[0x1C] = notTriangle('R');
    g[0x1D] = notTriangle('D');
    g[0x1E] = bar(9);
    return g;
}

// The third mosaic set at glyph codes 0x80..0xDF (set byte 0x20..0x7F).
// Mixed thin and heavy lines the code table shows without a Unicode name
// (0x2E, 0x30..0x3B, 0x5F, 0x6E, 0x6F) stay blank, as do 0x7E and 0x7F.
std::vector<Bitmap> thirdMosaicSet(const CellSource& s) {
    const int h = s.height;
    ShapePainter p(h);
    std::vector<Bitmap> g(96, Bitmap(kCellWidth, h));
    auto at = [&](int byte) -> Bitmap& { return g[static_cast<size_t>(byte - 0x20)]; };
    // arms: left, right, up, down
    at(0x21) = p.path({P::LL, P::UR});  // ╱
    at(0x22) = p.path({P::UL, P::LR});  // ╲
    at(0x23) = p.arms(0, 0, 2, 2);      // ┃
    at(0x24) = p.arms(2, 2, 0, 0);      // ━
    at(0x25) = p.arms(0, 2, 0, 2);      // ┏
    at(0x26) = p.arms(2, 0, 0, 2);      // ┓
    at(0x27) = p.arms(0, 2, 2, 0);      // ┗
    at(0x28) = p.arms(2, 0, 2, 0);      // ┛
    at(0x29) = p.arms(0, 2, 2, 2);      // ┣
    at(0x2A) = p.arms(2, 0, 2, 2);      // ┫
    at(0x2B) = p.arms(2, 2, 0, 2);      // ┳
    at(0x2C) = p.arms(2, 2, 2, 0);      // ┻
    at(0x2D) = p.arms(2, 2, 2, 2);      // ╋
    at(0x2F) = p.arms(0, 1, 2, 2);      // ┠
    at(0x3C) = p.arms(1, 1, 2, 2);      // ╂
    at(0x3D) = p.arms(1, 2, 2, 0);      // ┺
    at(0x3E) = p.arms(1, 2, 0, 2);      // ┲
    at(0x3F) = p.arms(1, 0, 2, 2);      // ┨
    at(0x40) = p.arms(2, 2, 1, 0);      // ┷
    at(0x41) = p.arms(2, 2, 0, 1);      // ┯
    at(0x42) = p.arms(0, 2, 1, 1);      // ┝
    at(0x43) = p.arms(2, 0, 1, 1);      // ┥
    // thin diagonals between the centres of the edges
    at(0x44) = p.path({P::UC, P::ML, P::LC});
    at(0x45) = p.path({P::UC, P::MR, P::LC});
    at(0x46) = p.path({P::ML, P::LC, P::MR});
    at(0x47) = p.path({P::ML, P::UC, P::MR});
    at(0x48) = p.path({P::UC, P::ML});
    at(0x49) = p.path({P::UC, P::MR});
    at(0x4A) = p.path({P::ML, P::LC});
    at(0x4B) = p.path({P::MR, P::LC});
    at(0x4C) = p.arms(2, 2, 1, 1);  // ┿
    auto ellipse = [](double rx, double ry) {
        return [=](double u, double v) {
            double dx = (u - 0.5) / rx, dy = (v - 0.5) / ry;
            return dx * dx + dy * dy <= 1.0;
        };
    };
    at(0x4D) = p.region(ellipse(0.2, 0.16));  // •
    at(0x4E) = p.region(ellipse(0.42, 0.36));  // ●
    {
        Bitmap o = p.region(ellipse(0.42, 0.36)), in = p.region(ellipse(0.26, 0.24));  // ○
        for (size_t k = 0; k < o.px.size(); ++k) o.px[k] = o.px[k] && !in.px[k];
        at(0x4F) = o;
    }
    at(0x50) = p.arms(0, 0, 1, 1);  // │
    at(0x51) = p.arms(1, 1, 0, 0);  // ─
    at(0x52) = p.arms(0, 1, 0, 1);  // ┌
    at(0x53) = p.arms(1, 0, 0, 1);  // ┐
    at(0x54) = p.arms(0, 1, 1, 0);  // └
    at(0x55) = p.arms(1, 0, 1, 0);  // ┘
    at(0x56) = p.arms(0, 1, 1, 1);  // ├
    at(0x57) = p.arms(1, 0, 1, 1);  // ┤
    at(0x58) = p.arms(1, 1, 0, 1);  // ┬
    at(0x59) = p.arms(1, 1, 1, 0);  // ┴
    at(0x5A) = p.arms(1, 1, 1, 1);  // ┼
    at(0x5B) = p.arrow(true, 1);    // ⭢
    at(0x5C) = p.arrow(true, -1);   // ⭠
    at(0x5D) = p.arrow(false, -1);  // ⭡
    at(0x5E) = p.arrow(false, 1);   // ⭣
    struct S {
        P corner, a, b;
    };
    // 0x60..0x6B and 0x70..0x7B: the upper smoothed mosaics
    static const S upperSmoothed[24] = {
        {P::UR, P::LML, P::LC}, {P::UR, P::LML, P::LR}, {P::UR, P::UML, P::LC}, {P::UR, P::UML, P::LR},
        {P::UR, P::UL, P::LC},  {P::UR, P::UL, P::LR},  // 0x65 ◥
        {P::UL, P::UML, P::UC}, {P::UL, P::UML, P::UR}, {P::UL, P::LML, P::UC}, {P::UL, P::LML, P::UR},
        {P::UL, P::LL, P::UC},  {P::UL, P::LML, P::UMR},
        {P::UL, P::LC, P::LMR}, {P::UL, P::LL, P::LMR}, {P::UL, P::LC, P::UMR}, {P::UL, P::LL, P::UMR},
        {P::UL, P::LC, P::UR},  {P::UL, P::LL, P::UR},  // 0x75 ◤
        {P::UR, P::UC, P::UMR}, {P::UR, P::UL, P::UMR}, {P::UR, P::UC, P::LMR}, {P::UR, P::UL, P::LMR},
        {P::UR, P::UC, P::LR},  {P::UR, P::UML, P::LMR},
    };
    for (int k = 0; k < 12; ++k) {
        at(0x60 + k) = p.smoothed(upperSmoothed[k].corner, upperSmoothed[k].a, upperSmoothed[k].b);
        at(0x70 + k) = p.smoothed(upperSmoothed[12 + k].corner, upperSmoothed[12 + k].a, upperSmoothed[12 + k].b);
    }
    auto triangle = [&](char side) { return p.region([=](double u, double v) { return inTriangle(side, u, v); }); };
    at(0x6C) = triangle('L');
    at(0x6D) = triangle('U');
    at(0x7C) = triangle('R');
    at(0x7D) = triangle('D');
    return g;
}

Font makeMosaicFont(const CellSource& s, bool separated) {
    Font f = blankFont(s.height, kCharGlyphs);
    std::vector<Bitmap> second = secondSetShapes(s.height);
    for (int c = 0x20; c <= 0x7F; ++c) {
        if (c >= 0x40 && c < 0x5F) f[c - kFirstCode] = second[static_cast<size_t>(c - 0x40)];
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
        writeCharacterFont(out, '1', s.height, makeMosaicFont(s, false));
        writeCharacterFont(out, 'A', s.height, makeComposedFont(s, acc));
        writeCharacterFont(out, 'U', s.height, makeMosaicFont(s, true));
    }
    writeMenuFont(out, t8x13, controls);
    return 0;
}
