#!/usr/bin/env python3
"""Writes the authored CEPT test pages (*.cpt) of the renderer's golden tests.

Run from anywhere: python3 make_pages.py. Each page is a raw CEPT byte stream
as the service would send it; the comments say what each page exercises.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

CS, APH, APD, APR, SO, SI, SS2, SS3, ESC, US, CON = 0x0C, 0x1E, 0x0A, 0x0D, 0x0E, 0x0F, 0x19, 0x1D, 0x1B, 0x1F, 0x11
CSI = 0x9B
FG = {c: 0x80 + i for i, c in enumerate("black red green yellow blue magenta cyan white".split())}
BG = {c: 0x90 + i for i, c in enumerate("black red green yellow blue magenta cyan white".split())}
FSH, STD, EBX, SBX, NSZ, DBH, DBW, DBS = range(0x88, 0x90)
CDY, STL, SPL, NPO, IPO, TRB, STC = 0x98, 0x99, 0x9A, 0x9C, 0x9D, 0x9E, 0x9F


def apa(row, col):
    return bytes([US, 0x40 + row, 0x40 + col])


def t(s):
    return s.encode("ascii")


def b(*xs):
    return bytes(xs)


def bank(n):
    return b(CSI, 0x30 + n, 0x40)


def row_background(code):
    return b(ESC, 0x23, 0x21, code)


def rgb_pair(r, g, bl):
    b1 = 0x40 | ((r >> 3) & 1) << 5 | ((r >> 2) & 1) << 2 | ((g >> 3) & 1) << 4 | ((g >> 2) & 1) << 1 \
        | ((bl >> 3) & 1) << 3 | ((bl >> 2) & 1)
    b2 = 0x40 | ((r >> 1) & 1) << 5 | (r & 1) << 2 | ((g >> 1) & 1) << 4 | (g & 1) << 1 \
        | ((bl >> 1) & 1) << 3 | (bl & 1)
    return b(b1, b2)


def define_colours(first, colours):
    out = b(US, 0x26, 0x20, 0x22)  # header: colour definitions follow
    out += b(US, 0x26, 0x30 + first // 10, 0x30 + first % 10)
    for c in colours:
        out += rgb_pair(*c)
    return out


def drcs_header(cls_byte, bits, clear=False):
    return b(US, 0x23, 0x20) + (b(0x28) if clear else b()) + b(0x20, 0x40, cls_byte, 0x40 + bits)


def six(pixels):
    """Six pixels given as a string of '#' and '.' -> one pattern byte."""
    v = 0
    for ch in pixels:
        v = (v << 1) | (ch == "#")
    return 0x40 | v


def rows12(picture):
    out = b()
    for line in picture:
        out += b(six(line[:6]), six(line[6:12]))
    return out


def rows6(picture):
    return b(*[six(line[:6]) for line in picture])


def planes(picture, nplanes, width):
    """Pixel values 0..f per character -> plane-by-plane pattern data."""
    out = b()
    for p in range(nplanes):
        if p:
            out += b(0x30 + p)
        for line in picture:
            bits = "".join("#" if (int(ch, 16) >> p) & 1 else "." for ch in line[:width])
            out += b(six(bits[:6])) + (b(six(bits[6:12])) if width == 12 else b())
    return out


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# Colours: full-screen and row backgrounds, the eight colours of banks 0 and 1,
# redefined colours 16..23 (bank 2), inverse, underline, box, conceal and a
# transparent foreground.
def colours_page():
    p = b(CS) + b(ESC, 0x23, 0x20, 0x54)  # blue full-screen background
    p += apa(1, 1) + b(FG["yellow"], DBW) + t("Farben") + b(NSZ)
    p += apa(3, 1) + row_background(0x50)
    for i, name in enumerate("SW RT GN GB BL MG CY WS".split()):
        p += b(0x80 + i, BG["white"] if i == 0 else TRB) + t(" " + name + " ")
    p += apa(4, 1) + row_background(0x57)
    for i in range(8):
        p += b(0x90 + i, FG["white"] if i != 7 else FG["black"]) + t(" %d " % i)
    p += b(TRB)
    p += apa(6, 1) + bank(1) + row_background(0x53)
    for i in range(8):
        p += b(0x80 + i) + t(" B1:%d" % i)
    p += bank(0)
    p += define_colours(16, [(15, 8, 0), (0, 8, 15), (8, 8, 8), (15, 15, 8),
                             (4, 0, 8), (0, 12, 4), (12, 0, 4), (15, 12, 12)])
    p += apa(8, 1) + bank(2)
    for i in range(8):
        p += b(0x90 + i, 0x80 + (7 - i)) + t(" N%d " % i)
    p += bank(0) + b(TRB)
    p += apa(10, 1) + b(FG["white"]) + t("normal ") + b(IPO) + t("invers") + b(NPO) + t(" ") \
        + b(SPL) + t("unterstrichen") + b(STL)
    p += apa(12, 1) + b(FG["green"], SBX) + t("Box transparent") + b(EBX) + t(" ohne Box")
    p += apa(14, 1) + b(FG["white"]) + t("Geheim: ") + b(CDY, FG["red"]) + t("VERDECKT") + b(STC) + t(" Ende")
    p += apa(16, 1) + row_background(0x52) + bank(1) + b(0x80) + t("Vordergrund transparent") + bank(0)
    p += apa(18, 1) + b(FG["cyan"]) + t("Zeile 18 ") + row_background(0x5A)
    p += apa(24, 1) + b(FG["white"], BG["red"]) + t("Ende der Seite") + b(TRB)
    return p


# Mosaics: contiguous and separated (underline bit) in parallel mode, the
# serial mosaic colours with hold mosaic, the third mosaic set and a picture.
def mosaic_page():
    p = b(CS) + apa(1, 1) + b(FG["white"]) + t("Mosaik")
    codes = list(range(0x21, 0x40)) + list(range(0x60, 0x80))
    p += apa(3, 1) + b(FG["yellow"], SO) + b(*codes[:40]) + apa(4, 1) + b(*codes[40:]) + b(SI)
    p += apa(6, 1) + b(FG["cyan"], SPL, SO) + b(*codes[:40]) + apa(7, 1) + b(*codes[40:]) + b(SI, STL)
    # serial: mosaic colours, then text colours switch back
    p += b(ESC, 0x22, 0x40)
    p += apa(9, 1) + b(0x91) + b(0x7F, 0x7F, 0x6A, 0x35) + b(0x93) + b(0x2C, 0x7F, 0x7F)
    p += b(0x82) + t("Text") + b(0x94) + b(0x23, 0x7F, 0x7F)
    p += apa(10, 1) + b(0x96) + b(0x7F, 0x3F) + b(0x9E) + b(0x95, 0x92, 0x93) + b(0x9F) + b(0x97, 0x7F)
    p += apa(11, 1) + b(0x92) + b(0x9A) + b(0x7F, 0x7F, 0x7F, 0x7F) + b(0x99) + b(0x7F, 0x7F)
    p += b(ESC, 0x22, 0x41)  # back to parallel
    p += apa(13, 1) + b(FG["magenta"]) + b(SS3, 0x21, SS3, 0x22, SS3, 0x23, SS3, 0x30, SS3, 0x40, SS3, 0x50)
    # a house drawn from mosaics
    house = [
        b(0x20, 0x20, 0x20, 0x60, 0x7C, 0x30, 0x20, 0x20),
        b(0x20, 0x20, 0x78, 0x7F, 0x7F, 0x7F, 0x74, 0x20),
        b(0x20, 0x6A, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x35),
        b(0x20, 0x6A, 0x7F, 0x25, 0x20, 0x6A, 0x7F, 0x35),
        b(0x20, 0x2A, 0x2F, 0x25, 0x20, 0x2A, 0x2F, 0x25),
    ]
    for i, line in enumerate(house):
        p += apa(15 + i, 10) + b(FG["red"] if i < 2 else FG["white"], BG["blue"], SO) + line + b(SI, TRB)
    return p


# Composed characters: umlauts, the thirteen marks on letters, the marks
# alone, the supplementary set through SS2 and through GR.
def accents_page():
    p = b(CS) + apa(1, 1) + b(FG["white"]) + t("Akzente")
    p += apa(3, 1)
    for letter in "aouAOU":
        p += b(SS2, 0x48) + t(letter)
    p += t(" Stra") + b(SS2, 0x7B) + t("e")
    marks = [0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x4A, 0x4B, 0x4D, 0x4E, 0x4F]
    bases = ["aeiou", "aceglnorsuyz", "aceghijosuwy", "ainou", "aeiou", "agu", "cegzI", "eiy", "au", "cgklnrst",
             "ou", "aeiu", "cdelnrstz"]
    for i, (m, letters) in enumerate(zip(marks, bases)):
        row = 5 + i
        p += apa(row, 1) + b(FG["yellow"])
        for ch in letters:
            p += b(SS2, m) + t(ch)
        p += t(" ")
        for ch in letters.upper():
            p += b(SS2, m) + t(ch)
    p += apa(19, 1) + b(FG["cyan"])
    for m in marks:
        p += b(SS2, m, 0x20)
    p += apa(21, 1) + b(FG["green"])
    for code in (0x23, 0x24, 0x25, 0x26, 0x27, 0x2B, 0x3B, 0x7B):
        p += b(SS2, code)
    p += t(" GR: ") + b(0xA3, 0xA4, 0xC2) + t("e") + b(0xC8) + t("o")
    p += apa(23, 1) + b(FG["white"], DBH) + b(SS2, 0x48) + t("Uberschrift ") + b(SS2, 0x42) + t("E")
    return p


SMILEY = [
    "....####....",
    "..##....##..",
    ".#..#..#..#.",
    "#..........#",
    "#..#....#..#",
    "#...####...#",
    ".#........#.",
    "..##....##..",
    "....####....",
    "............",
]
ARROW6 = ["..#...", ".###..", "#####.", "..#...", "..#...", "..#...", "..#...", "..#...", "......", "......"]
RAINBOW12 = ["0123" * 3, "1230" * 3, "2301" * 3, "3012" * 3, "0000" * 3,
             "3333" * 3, "0120" * 3, "1231" * 3, "2302" * 3, "3333" * 3]
QUAD6 = ["011220", "112233", "122330", "223301", "233012", "330123", "301230", "012301", "123012", "000000"]
HEX6 = ["012345", "6789ab", "cdef01", "23456e", "789abc", "def012", "3456ef", "fedcba", "987654", "ffffff"]
HALF6 = ["012345", "6789ab", "cdef00", "fedcba", "111111"]
HALF2 = ["012301", "123012", "230123", "301230", "000000"]


def drcs_definitions(height_rows=10):
    p = drcs_header(0x41, 1, clear=True)
    p += b(US, 0x23, 0x21, 0x30) + rows12(SMILEY[:height_rows] + ["." * 12] * (height_rows - len(SMILEY)))
    p += drcs_header(0x48, 1)
    p += b(US, 0x23, 0x22, 0x30) + rows6(ARROW6)
    p += drcs_header(0x41, 2)
    p += b(US, 0x23, 0x23, 0x30) + planes(RAINBOW12, 2, 12)
    p += drcs_header(0x48, 2)
    p += b(US, 0x23, 0x25, 0x30) + planes(QUAD6, 2, 6)
    p += drcs_header(0x48, 4)
    p += b(US, 0x23, 0x26, 0x30) + planes(HEX6, 4, 6)
    p += drcs_header(0x4C, 4)
    p += b(US, 0x23, 0x28, 0x30) + planes(HALF6, 4, 6)
    p += drcs_header(0x4C, 2)
    p += b(US, 0x23, 0x29, 0x30) + planes(HALF2, 2, 6)
    p += drcs_header(0x41, 1)
    p += b(US, 0x23, 0x2A, 0x30, 0x2F)  # a full block in one byte
    return p


# DRCS: 1, 2 and 4 bits per pixel in classes 0, 1 and 2, a DRCS colour map
# with a row-colour entry, redefined colours 16..31, double size, inverse,
# conceal and both together.
def drcs_page():
    p = b(CS) + apa(1, 1) + b(FG["white"]) + t("DRCS")
    p += drcs_definitions()
    p += b(US, 0x26, 0x20, 0x40) + b(US, 0x26, 0x30, 0x48, 0x41, 0x46, 0x43)  # map: row colour, red, cyan, yellow
    p += define_colours(16, [(0, 0, 0), (15, 0, 0), (0, 15, 0), (15, 15, 0), (0, 0, 15), (15, 0, 15),
                             (0, 15, 15), (15, 15, 15), (8, 0, 0), (0, 8, 0), (0, 0, 8), (8, 8, 0),
                             (0, 8, 8), (8, 0, 8), (8, 8, 8), (4, 4, 4)])
    # A control right after a unit run is not executed: address the cursor first.
    p += apa(3, 1) + b(ESC, 0x29, 0x20, 0x40)  # G1 = DRCS
    p += row_background(0x54) + b(FG["yellow"], SO) + b(0x21, 0x22, 0x23, 0x25, 0x26, 0x28, 0x29, 0x2A, 0x20, 0x21) + b(SI)
    p += apa(6, 1) + b(FG["green"], DBS, SO) + b(0x21, 0x22, 0x23, 0x25, 0x26, 0x28, 0x29) + b(SI, NSZ)
    p += apa(9, 1) + b(FG["white"], BG["red"], SO, 0x21, SI) + t(" ") + b(IPO, SO, 0x21, 0x22, SI, NPO) + t(" ")
    p += b(CDY, SO, 0x21, SI, STC) + t(" ") + b(CDY, IPO, SO, 0x21, SI, NPO, STC) + t(" ") + b(SPL, SO, 0x20, SI, STL)
    p += b(TRB) + apa(11, 1) + b(FG["cyan"]) + t("1 Bit, 2 Bit, 4 Bit")
    return p


# Sizes: double height, width and size; double height above a scrolling area
# is drawn normal; double width in column 40 stays single; a double-size
# transparent cell over two row colours.
def sizes_page():
    p = b(CS) + apa(2, 1) + b(FG["white"], DBH) + t("Hoch") + b(DBW) + t("Breit") + b(DBS) + t("Gross") + b(NSZ)
    p += apa(4, 1) + row_background(0x51) + apa(5, 1) + row_background(0x52)
    p += apa(5, 1) + b(FG["yellow"], DBS) + t("Zwei Farben") + b(NSZ)
    p += apa(7, 39) + b(FG["cyan"], DBW) + t("WX") + b(NSZ)
    # Rows 12..16 are a scrolling area; serial double height on the row
    # directly above it is drawn normal, on row 18 it is drawn double.
    p += b(CSI, 0x31, 0x32, 0x3B, 0x31, 0x36, 0x55)
    p += b(ESC, 0x22, 0x40)
    p += apa(11, 1) + b(0x85, 0x8D) + t("ueber Bereich")
    p += apa(18, 1) + b(0x85, 0x8D) + t("frei")
    p += b(ESC, 0x22, 0x41)
    p += apa(9, 1) + b(FG["green"], DBH) + t("doppelt hoch") + b(NSZ)
    p += apa(20, 5) + b(FG["white"], BG["blue"], DBS) + t("ABC") + b(NSZ, TRB)
    p += apa(1, 1) + b(DBH) + t("Zeile 1")
    return p


# Flashing: slow flash, inverse-phase flash, other-bank flash and the three
# phases; rendered at several clock positions.
def flash_page():
    p = b(CS) + apa(1, 1) + b(FG["white"]) + t("Blinken")
    p += apa(3, 1) + b(FG["yellow"], FSH) + t("langsam") + b(STD) + t(" steht")
    p += apa(5, 1) + b(FG["cyan"], CSI, 0x30, 0x41) + t("invers blinkend") + b(STD)
    p += apa(7, 1) + b(FG["red"], CSI, 0x31, 0x41) + t("andere Farbtafel") + b(STD)
    p += apa(9, 1) + b(FG["green"], CSI, 0x32, 0x41) + t("Phase1 ") + b(CSI, 0x33, 0x41) + t("Phase2 ") \
        + b(CSI, 0x34, 0x41) + t("Phase3") + b(STD)
    p += apa(11, 1) + b(FG["magenta"], CSI, 0x35, 0x41) + t("Lauflicht") + b(STD)
    p += apa(13, 1) + b(FG["white"], BG["blue"], FSH, DBH) + t("GROSS") + b(STD, NSZ, TRB)
    return p


# Scrolling: a scrolling area on a blue page with implicit scrolling, an
# explicit scroll down, and a protected row.
def scroll_page():
    p = b(CS) + b(ESC, 0x23, 0x20, 0x54)  # every row blue
    p += apa(1, 1) + b(FG["white"]) + t("Rollbereich 6-12")
    p += apa(3, 1) + b(FG["yellow"]) + t("geschuetzt: alt")
    p += apa(3, 1) + b(CSI, 0x31, 0x50) + t("NEU NEU")  # protection comes first, text is refused
    p += b(CSI, 0x36, 0x3B, 0x31, 0x32, 0x55)
    p += apa(6, 1)
    for i in range(1, 12):
        p += b(FG["green"] if i % 2 else FG["cyan"]) + t("Zeile %02d" % i) + b(APR, APD)
    p += b(CSI, 0x31, 0x60)  # one row down again
    p += apa(14, 1) + b(FG["white"]) + t("unter dem Bereich")
    p += apa(20, 1) + b(FG["magenta"]) + t("Ende")
    return p


# Service break: a page, then a note on row 24 during a service break; the
# next unit ends the break and restores the cursor and the attributes.
def service_page():
    p = b(CS) + apa(2, 1) + b(FG["white"]) + t("Seite mit Dienstunterbrechung")
    p += apa(4, 1) + b(SO) + b(0x7F, 0x7F, 0x3F, 0x2F, 0x7F) + b(SI) + t(" Mosaik ") + b(IPO) + t("invers") + b(NPO)
    p += apa(6, 1) + b(FG["yellow"], SPL) + t("unterstrichen") + b(STL)
    p += b(US, 0x2F, 0x40, 0x58) + t("Hinweis in Zeile 24")
    p += apa(8, 1) + t("nach der Unterbrechung")
    return p


# 20-row format: taller cells, DRCS with 12 pattern rows, row 20 at the bottom.
def format20_page():
    p = b(US, 0x2D, 0x42, 0x41) + b(CS)
    p += apa(1, 1) + b(FG["white"], BG["blue"]) + t("20 Zeilen") + b(TRB)
    for r in range(3, 21, 3):
        p += apa(r, 1) + b(FG["yellow"]) + t("Zeile %d" % r)
    p += drcs_definitions(12)
    p += apa(5, 20) + b(ESC, 0x29, 0x20, 0x40) + b(FG["cyan"], SO, 0x21, 0x22, 0x23, 0x25, 0x26, 0x28, 0x2A, SI)
    p += apa(20, 30) + b(FG["red"], DBW) + t("Ende") + b(NSZ)
    return p


write("colours.cpt", colours_page())
write("mosaics.cpt", mosaic_page())
write("accents.cpt", accents_page())
write("drcs.cpt", drcs_page())
write("sizes.cpt", sizes_page())
write("flash.cpt", flash_page())
write("scroll.cpt", scroll_page())
write("service.cpt", service_page())
write("format20.cpt", format20_page())
