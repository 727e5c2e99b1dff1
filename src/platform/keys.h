#pragma once
// Named 16-bit key codes, as the PC BIOS keyboard service reported them: the
// character code (code page 437) for a key that produces one, otherwise 256 +
// the extended scan code; the keypad * and + are the program's own 554, 555.
#include <cstdint>

namespace zz {

enum KeyCode : uint16_t {
    KeyCtrlA = 1, KeyCtrlB, KeyCtrlC, KeyCtrlD, KeyCtrlE, KeyCtrlF, KeyCtrlG, KeyCtrlH, KeyCtrlI, KeyCtrlJ,
    KeyCtrlK, KeyCtrlL, KeyCtrlM, KeyCtrlN, KeyCtrlO, KeyCtrlP, KeyCtrlQ, KeyCtrlR, KeyCtrlS, KeyCtrlT,
    KeyCtrlU, KeyCtrlV, KeyCtrlW, KeyCtrlX, KeyCtrlY, KeyCtrlZ,
    // Ctrl+H, Ctrl+I, Ctrl+J and Ctrl+M are the same codes as these.
    KeyBackspace = 8,
    KeyTab = 9,
    KeyCtrlEnter = 10,
    KeyEnter = 13,
    KeyEsc = 27,
    KeySpace = 32,

    KeyShiftTab = 271,
    KeyF1 = 315, KeyF2, KeyF3, KeyF4, KeyF5, KeyF6, KeyF7, KeyF8, KeyF9, KeyF10,
    KeyHome = 327,
    KeyUp = 328,
    KeyPgUp = 329,
    KeyLeft = 331,
    KeyRight = 333,
    KeyEnd = 335,
    KeyDown = 336,
    KeyPgDn = 337,
    KeyIns = 338,
    KeyDel = 339,
    KeyShiftF1 = 340, KeyShiftF2, KeyShiftF3, KeyShiftF4, KeyShiftF5, KeyShiftF6, KeyShiftF7, KeyShiftF8,
    KeyShiftF9, KeyShiftF10,
    KeyCtrlF1 = 350, KeyCtrlF2, KeyCtrlF3, KeyCtrlF4, KeyCtrlF5, KeyCtrlF6, KeyCtrlF7, KeyCtrlF8, KeyCtrlF9,
    KeyCtrlF10,
    KeyAltF1 = 360, KeyAltF2, KeyAltF3, KeyAltF4, KeyAltF5, KeyAltF6, KeyAltF7, KeyAltF8, KeyAltF9, KeyAltF10,
    KeyCtrlLeft = 371,
    KeyCtrlRight = 372,
    KeyCtrlEnd = 373,
    KeyCtrlPgDn = 374,
    KeyCtrlHome = 375,
    KeyAlt1 = 376, KeyAlt2, KeyAlt3, KeyAlt4, KeyAlt5, KeyAlt6, KeyAlt7, KeyAlt8, KeyAlt9, KeyAlt0,
    KeyCtrlPgUp = 388,
    KeyF11 = 389, KeyF12, KeyShiftF11, KeyShiftF12, KeyCtrlF11, KeyCtrlF12, KeyAltF11, KeyAltF12,

    // Alt + letter: 256 + the letter's scan code on a German keyboard.
    KeyAltQ = 272, KeyAltW, KeyAltE, KeyAltR, KeyAltT, KeyAltZ, KeyAltU, KeyAltI, KeyAltO, KeyAltP,
    KeyAltA = 286, KeyAltS, KeyAltD, KeyAltF, KeyAltG, KeyAltH, KeyAltJ, KeyAltK, KeyAltL,
    KeyAltY = 300, KeyAltX, KeyAltC, KeyAltV, KeyAltB, KeyAltN, KeyAltM,

    KeyKeypadStar = 554,
    KeyKeypadPlus = 555,
};

}  // namespace zz
