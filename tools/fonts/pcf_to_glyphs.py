#!/usr/bin/env python3
"""Convert X11 misc-fixed PCF bitmap fonts into readable glyph tables.

Run once by hand; the tables it writes under data/fonts/ are the build's
input, so the build itself never needs the font package.

    tools/fonts/pcf_to_glyphs.py /usr/share/fonts/X11/misc/6x10.pcf.gz data/fonts/fixed6x10.txt

Output: a header line, then one block per character:
    U+00C4
    ..#.#.
    ...
with one text row per pixel row of the font's full cell ('#' set, '.' clear),
the cell being the font's bounding box (ascent + descent rows).
"""
import gzip
import struct
import sys

PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_ACCELERATORS = 1 << 1
PCF_BDF_ACCELERATORS = 1 << 8

# Characters worth keeping: what the character fonts and the menu font use.
WANTED = [
    (0x20, 0x7E), (0xA0, 0x17F), (0x192, 0x192), (0x1F4, 0x1F5),
    (0x2C6, 0x2DD), (0x391, 0x3C9), (0x2010, 0x2027), (0x2030, 0x203A),
    (0x207F, 0x207F), (0x20A7, 0x20A7), (0x2122, 0x2122), (0x2126, 0x2126), (0x215B, 0x215E),
    (0x2190, 0x2195), (0x2219, 0x221E), (0x2229, 0x2229), (0x2248, 0x2248),
    (0x2261, 0x2261), (0x2264, 0x2265), (0x2302, 0x2302), (0x2310, 0x2310),
    (0x2320, 0x2321), (0x2500, 0x25FF), (0x263A, 0x266F),
]


def wanted(cp):
    return any(lo <= cp <= hi for lo, hi in WANTED)


class Reader:
    def __init__(self, data, fmt, offset):
        self.data = data
        self.big = bool(fmt & (1 << 2))
        self.pos = offset

    def u8(self):
        v = self.data[self.pos]
        self.pos += 1
        return v

    def i16(self):
        v = struct.unpack_from('>h' if self.big else '<h', self.data, self.pos)[0]
        self.pos += 2
        return v

    def u16(self):
        v = struct.unpack_from('>H' if self.big else '<H', self.data, self.pos)[0]
        self.pos += 2
        return v

    def i32(self):
        v = struct.unpack_from('>i' if self.big else '<i', self.data, self.pos)[0]
        self.pos += 4
        return v


def read_pcf(path):
    data = gzip.open(path).read() if path.endswith('.gz') else open(path, 'rb').read()
    assert data[:4] == b'\x01fcp', 'not a PCF file'
    count = struct.unpack_from('<i', data, 4)[0]
    tables = {}
    for i in range(count):
        typ, fmt, size, off = struct.unpack_from('<iiii', data, 8 + 16 * i)
        tables[typ] = (fmt, off)

    def table(typ):
        fmt, off = tables[typ]
        fmt2 = struct.unpack_from('<i', data, off)[0]
        return fmt2, Reader(data, fmt2, off + 4)

    acc_type = PCF_BDF_ACCELERATORS if PCF_BDF_ACCELERATORS in tables else PCF_ACCELERATORS
    fmt, r = table(acc_type)
    r.pos += 8  # flags
    ascent, descent = r.i32(), r.i32()

    fmt, r = table(PCF_METRICS)
    metrics = []
    if fmt & 0x100:
        n = r.i16()
        for _ in range(n):
            lb, rb, w, a, d = (r.u8() - 0x80 for _ in range(5))
            metrics.append((lb, rb, w, a, d))
    else:
        n = r.i32()
        for _ in range(n):
            lb, rb, w, a, d = r.i16(), r.i16(), r.i16(), r.i16(), r.i16()
            r.u16()
            metrics.append((lb, rb, w, a, d))

    fmt, r = table(PCF_BITMAPS)
    n = r.i32()
    offsets = [r.i32() for _ in range(n)]
    r.pos += 16
    bitmap_base = r.pos
    pad = 1 << (fmt & 3)
    msb_bit = bool(fmt & (1 << 3))
    big_bytes = bool(fmt & (1 << 2))
    unit = 1 << ((fmt >> 4) & 3)

    fmt, r = table(PCF_BDF_ENCODINGS)
    min2, max2, min1, max1, default = r.i16(), r.i16(), r.i16(), r.i16(), r.i16()
    cols = max2 - min2 + 1
    glyph_of = {}
    for b1 in range(min1, max1 + 1):
        for b2 in range(min2, max2 + 1):
            g = r.i16() & 0xFFFF
            if g != 0xFFFF:
                glyph_of[(b1 << 8) | b2] = g
    del cols, default

    def bit(rowbytes, x):
        byte_index = x // 8
        if not big_bytes and unit > 1:
            # bytes inside each scan unit are stored least significant first
            u = byte_index // unit
            byte_index = u * unit + (unit - 1 - byte_index % unit)
        b = rowbytes[byte_index]
        return (b >> (7 - x % 8)) & 1 if msb_bit else (b >> (x % 8)) & 1

    glyphs = {}
    for cp, g in glyph_of.items():
        lb, rb, w, a, d = metrics[g]
        stride = ((rb - lb + 7) // 8 + pad - 1) // pad * pad
        base = bitmap_base + offsets[g]
        cell = [[0] * w for _ in range(ascent + descent)]
        for row in range(a + d):
            y = ascent - a + row
            rowbytes = data[base + row * stride: base + (row + 1) * stride]
            for x in range(rb - lb):
                px = lb + x
                if 0 <= y < ascent + descent and 0 <= px < w and bit(rowbytes, x):
                    cell[y][px] = 1
        glyphs[cp] = cell
    return ascent, descent, glyphs


def main():
    src, dst = sys.argv[1], sys.argv[2]
    ascent, descent, glyphs = read_pcf(src)
    width = max(len(c[0]) for c in glyphs.values())
    name = src.rsplit('/', 1)[-1].split('.')[0]
    with open(dst, 'w') as out:
        out.write('# misc-fixed %s (public domain), converted by tools/fonts/pcf_to_glyphs.py\n' % name)
        out.write('font %s width %d height %d ascent %d\n\n' % (name, width, ascent + descent, ascent))
        for cp in sorted(glyphs):
            if not wanted(cp):
                continue
            cell = glyphs[cp]
            out.write('U+%04X\n' % cp)
            for row in cell:
                out.write(''.join('#' if v else '.' for v in row).ljust(width, '.') + '\n')
            out.write('\n')


if __name__ == '__main__':
    main()
