#pragma once
// The page compiler of the built-in demo service: a small readable page
// language compiled into CEPT bytes and the page's index entry.
//
// A page source is UTF-8 text. Lines starting with "@" are directives, lines
// starting with ";" are comments; every other line is page content in which
// text stands for itself and <TAG args> inserts controls. Line ends insert
// nothing, so position text with <APA row col>.
//
// Directives:
//   @page ID                 page number: digits and one letter, e.g. 10a
//   @rows 20|24              page format (default 24)
//   @next ID                 page shown for "#" alone (default: the next letter)
//   @choice DIGIT ID         page shown for that digit typed on this page
//   @field ROW COL LEN LABEL input field of a form page
//   @cursor ROW COL          where the cursor rests at the end of the page
//   @mosaic ROW COL [separated] [bg=COLOUR]   block mosaic picture up to @end:
//       two pixels per cell across, three down; "." or blank is off, k r g y b
//       m c w set a pixel in that colour, any other character in white
//   @drcs 12x10|6x10|6x5 BITS [clear]          downloaded characters up to @end:
//       "@char HEX" starts a character, then one line per pixel row ("." off;
//       1 bit: any other character on; 2 and 4 bits: the pixel value in hex)
//
// Tags (names case-insensitive): C0 and C1 controls by name (APB APF APD APU
// CS APR SO SI CON COF CAN SS2 SS3 APH, FSH STD EBX SBX NSZ DBH DBW DBS CDY
// STL SPL NPO IPO TRB STC BBD NBD HMS RMS), <RPT n>, <FG c>, <BG c>,
// <MOSAIC c>, <APA r [c]>, <CLUT n>, <PROTECT>, <UNPROTECT>, <SCROLLAREA t b>,
// <NOSCROLLAREA t b>, <SCROLLUP>, <SCROLLDOWN>, <IMPLICIT on|off>,
// <FLASHFORM p>, <G0..G3 primary|supplementary|mosaic2|mosaic3|drcs>, <LS2>
// <LS3> <LS1R> <LS2R> <LS3R>, <PARALLEL>, <SERIAL>, <SCREENBG c>, <ROWFG c>,
// <ROWBG c>, <ROWATTR name>, <RESET serial|parallel [keep]>,
// <SERVICEBREAK r>, <COLOURS index rgb...>, <RESETCOLOURS>,
// <DRCSCOLOURS a b c d>, <LT> for "<", and hex bytes such as <1B 23>.
// In serial mode <STC> is sent as CSI 0x42, since 0x9F means RMS there.
// Every page is framed: reset, header row, page number right-aligned in the
// last row, cursor on, and the end-of-page byte 0x1A.
#include <string>
#include <string_view>

#include "demo/demo_index.h"

namespace zz {

struct DemoPage {
    DemoPageInfo info;
    std::string bytes;  // CEPT, ending with 0x1A
};

struct DemoCompileResult {
    bool ok = false;
    DemoPage page;
    int line = 0;  // of the error
    std::string error;
};

// Compiles one page source.
DemoCompileResult compileDemoPage(std::string_view source);

}  // namespace zz
