#include "decoder/cept_decoder.h"

#include "decoder/character_sets.h"

namespace zz {

namespace {

bool isGraphic(int b) { return (b >= 0x20 && b < 0x80) || b >= 0xA0; }

}  // namespace

Decoder::Decoder() { powerOn(); }

void Decoder::setDisplay(PageDisplay* display) { display_ = display ? display : &nullDisplay_; }

void Decoder::setByteSource(ByteSource* source) { source_ = source ? source : &emptySource_; }

void Decoder::powerOn() {
    state_ = DecoderState{};
    pendingControl_ = -1;
    colours_.resetColours();
    drcs_.reset();
    resetPage(false);
}

int Decoder::nextByte() {
    state_.previousByte = state_.currentByte;
    int b = source_->readByte();
    state_.currentByte = static_cast<uint16_t>(b > 7 && b <= 0xFF ? b : 2);
    return state_.currentByte;
}

void Decoder::decodeByte(int b) {
    if (b < 8 || b > 0xFF) return;
    if (state_.currentByte > 7) state_.previousByte = state_.currentByte;
    state_.currentByte = static_cast<uint16_t>(b);
    dispatch(b);
    // A control met inside a character (after a diacritical mark or a single
    // shift) is processed here, so chains of them never nest.
    while (pendingControl_ >= 0) {
        int c = pendingControl_;
        pendingControl_ = -1;
        dispatch(c);
    }
}

void Decoder::dispatch(int b) {
    if (isGraphic(b)) {
        putCharacter(b);
        return;
    }
    bool lastWasGraphic = state_.lastWrittenValid != 0;
    state_.lastWrittenValid = 0;
    if (b == 0x12) {
        repeatCharacter(lastWasGraphic);
    } else if (b < 0x20) {
        control0(b);
    } else {
        control1(b);
    }
}

// ---------------------------------------------------------------- cursor

void Decoder::advanceCursor() {
    int row = page_.cursorRow();
    int column = page_.cursorColumn() + 1;
    if (column >= kPageColumns) {
        if (!state_.wrapAround) {
            column = kPageColumns - 1;
        } else {
            column = 0;
            row = row + 1 >= rows() ? 0 : row + 1;
        }
    }
    page_.setCursor(row, column);
}

void Decoder::cursorLeft() {
    int column = page_.cursorColumn();
    if (column > 0) {
        page_.setCursor(page_.cursorRow(), column - 1);
    } else if (state_.wrapAround) {
        page_.setCursor(page_.cursorRow(), kPageColumns - 1);
        cursorUp();
    }
}

void Decoder::cursorRight() {
    int column = page_.cursorColumn();
    if (column < kPageColumns - 1) {
        page_.setCursor(page_.cursorRow(), column + 1);
    } else if (state_.wrapAround) {
        page_.setCursor(page_.cursorRow(), 0);
        cursorDown();
    }
}

void Decoder::cursorDown() {
    if (state_.serviceBreak) return;
    state_.mosaicMode = 0;
    int row = page_.cursorRow();
    if (state_.implicitScrolling && state_.scrollTop != 0 && row == state_.scrollBottom) {
        scrollAreaUp();
        return;
    }
    if (row + 1 >= rows()) {
        if (state_.wrapAround) row = 0;
    } else {
        ++row;
    }
    page_.setCursor(row, page_.cursorColumn());
}

void Decoder::cursorUp() {
    if (state_.serviceBreak) return;
    state_.mosaicMode = 0;
    int row = page_.cursorRow();
    if (state_.implicitScrolling && state_.scrollTop != 0 && row == state_.scrollTop) {
        scrollAreaDown();
        return;
    }
    if (row == 0) {
        if (state_.wrapAround) row = rows() - 1;
    } else {
        --row;
    }
    page_.setCursor(row, page_.cursorColumn());
}

void Decoder::resetParallelAttributes() {
    state_.attributes = ParallelAttributes{};
    state_.phaseCounterUp = 0;
    state_.phaseCounterDown = 0;
    state_.mosaicMode = 0;
}

void Decoder::homeCursor() {
    page_.setCursor(0, 0);
    resetParallelAttributes();
    if (settings_.coloursOff) state_.attributes.foreground = settings_.defaultForeground & 31;
}

bool Decoder::rowProtected(int row) const { return page_.rowAttribute(row).isProtected(); }

void Decoder::redrawRow(int row) {
    if (row < 0 || row >= rows()) return;
    display_->redrawRange(row, row, false);
}

void Decoder::relayoutRow(int row) {
    if (row < 0 || row >= rows()) return;
    // Whether double height may reach into the row below has changed: every
    // cell is laid out again (which gives back or takes the cells below),
    // then the row is drawn as a whole.
    for (int c = 0; c < kPageColumns; ++c) display_->redrawCell(row * kPageColumns + c);
    redrawRow(row);
}

// ---------------------------------------------------------------- C0

void Decoder::control0(int b) {
    switch (b) {
    case 0x08: cursorLeft(); break;
    case 0x09: cursorRight(); break;
    case 0x0A: cursorDown(); break;
    case 0x0B: cursorUp(); break;
    case 0x0C: clearScreen(); break;
    case 0x0D: page_.setCursor(page_.cursorRow(), 0); break;
    case 0x0E:
        state_.gl = 1;
        state_.mosaicMode = 0;
        break;
    case 0x0F:
        state_.gl = 0;
        state_.mosaicMode = 0;
        break;
    case 0x11:
        state_.cursorVisible = 1;
        display_->restartCursorBlink();
        break;
    case 0x14: state_.cursorVisible = 0; break;
    case 0x18: cancelRow(); break;
    case 0x19: singleShift(2); break;
    case 0x1B:
        if (!state_.serviceBreak) escape();
        break;
    case 0x1D: singleShift(3); break;
    case 0x1E: homeCursor(); break;
    case 0x1F: units(); break;
    default: break;
    }
}

void Decoder::repeatCharacter(bool lastWasGraphic) {
    int n = nextByte();
    if (state_.serviceBreak || !lastWasGraphic) return;
    if (n > 0x7E) n = 0x7E;
    int count = n - 0x40;
    if (count <= 0) return;
    Glyph glyph{static_cast<GlyphClass>(state_.lastGlyphClass & 3), static_cast<uint8_t>(state_.lastGlyphCode)};
    state_.repeating = 1;
    for (int i = 0; i < count; ++i) placeGlyph(glyph);
    state_.repeating = 0;
}

void Decoder::singleShift(int set) {
    state_.singleShift = static_cast<uint16_t>(set);
    int b = nextByte();
    if (b < 0x20 || (b >= 0x80 && b < 0xA0)) {
        // A control cancels the shift and is processed as usual.
        state_.singleShift = 0;
        if (b > 7) pendingControl_ = b;
        return;
    }
    putCharacter(b);
    state_.singleShift = 0;
}

void Decoder::cancelRow() {
    int row = page_.cursorRow();
    if (rowProtected(row)) return;
    int index = page_.cursorIndex();
    PageCell& cursorCell = page_.cell(index);
    cursorCell.glyph = 0x20;
    display_->redrawCell(index);
    int end = row * kPageColumns + kPageColumns;
    for (int i = index + 1; i < end; ++i) {
        PageCell& c = page_.cell(i);
        c.background = cursorCell.background;
        c.foreground = cursorCell.foreground;
        c.attributes = cursorCell.attributes;
        c.glyph = 0x20;
        c.drawing = static_cast<uint8_t>(c.drawing & ~PageCell::kSerialMarkerBit);
        display_->redrawCell(i);
    }
}

// ---------------------------------------------------------------- graphic characters

void Decoder::putCharacter(int b) {
    int set = b >= 0x80 ? state_.gr : state_.gl;
    if (state_.singleShift) set = state_.singleShift;
    if (state_.repeating) set = state_.lastSet;
    set &= 3;
    state_.lastSet = static_cast<uint16_t>(set);
    b &= 0x7F;
    state_.heldCharacter = static_cast<uint16_t>(b);

    Glyph glyph;
    int control = -1;
    if (state_.mosaicMode) {
        if (b >= 0x40 && b <= 0x5F) {
            glyph = {GlyphText, static_cast<uint8_t>(b)};
        } else if (b == 0x7F) {
            glyph = {GlyphMosaic, 0x5F};
            state_.heldCharacter = 0x5F;
        } else {
            glyph = {GlyphMosaic, static_cast<uint8_t>(b)};
        }
    } else {
        glyph = selectGlyph(b, state_.designation[static_cast<size_t>(set)], *this, control);
    }
    placeGlyph(glyph);
    state_.lastGlyphClass = glyph.glyphClass;
    state_.lastGlyphCode = glyph.code;
    state_.lastWrittenValid = 1;
    if (control >= 0) pendingControl_ = control;
}

int Decoder::nextPhase() {
    static constexpr uint8_t kPhase[4] = {0, 0x20, 0x40, 0x60};
    if (state_.phaseCounterDown) {
        int p = state_.phaseCounterDown & 3;
        state_.phaseCounterDown = static_cast<uint8_t>(p == 1 ? 3 : p - 1);
        return kPhase[p];
    }
    if (state_.phaseCounterUp) {
        int p = state_.phaseCounterUp & 3;
        state_.phaseCounterUp = static_cast<uint8_t>(p == 3 ? 1 : p + 1);
        return kPhase[p];
    }
    return state_.attributes.flashPhase & 0x60;
}

void Decoder::placeGlyph(const Glyph& glyph) {
    int row = page_.cursorRow();
    int column = page_.cursorColumn();
    if (rowProtected(row)) {
        advanceCursor();
        return;
    }
    int targetRow = row;
    int index = row * kPageColumns + column;

    if (state_.serialMode) {
        PageCell& c = page_.cell(index);
        c.setGlyphClass(glyph.glyphClass);
        c.glyph = glyph.code;
    } else {
        const ParallelAttributes& a = state_.attributes;
        int size = a.size & 6;
        if (size == 2 || size == 6) {
            if (state_.scrollTop >= 0 && row == state_.scrollTop) {
                scrollAreaDown();
                int below = row + 1;
                if (below >= rows()) below = state_.wrapAround ? 0 : row;
                page_.setCursor(below, column);
            } else if (row > 0) {
                targetRow = row - 1;
            } else {
                size = size == 2 ? 0 : 4;
            }
        }
        if (targetRow != row && rowProtected(targetRow)) {
            advanceCursor();
            return;
        }
        index = targetRow * kPageColumns + column;
        PageCell& c = page_.cell(index);
        uint8_t fg = static_cast<uint8_t>(a.foreground & 31);
        uint8_t bg = static_cast<uint8_t>(a.background & 31);
        if (a.flash) {
            fg = static_cast<uint8_t>(fg | (a.flashMode & 0x60));
            bg = static_cast<uint8_t>(bg | nextPhase());
        }
        if (a.box) bg = static_cast<uint8_t>(bg | PageCell::kBoxBit);
        c.foreground = fg;
        c.background = bg;
        c.attributes = static_cast<uint8_t>(glyph.glyphClass | (size << 1) | (a.underline & 0x10) |
                                            (a.inverse & 0x40) | (a.conceal & 0x20));
        c.drawing = static_cast<uint8_t>(c.drawing & ~PageCell::kSerialMarkerBit);
        if ((size == 4 || size == 6) && column < kPageColumns - 1) {
            page_.cell(index + 1).setRequestedSize(size >> 1);
        }
    }
    PageCell& c = page_.cell(index);
    c.glyph = glyph.code;
    if (!(c.covered() && c.drawnSize() == SizeNormal)) display_->redrawCell(index);

    bool wide = (c.requestedSize() & SizeDoubleWidth) != 0;
    advanceCursor();
    if (wide && column < kPageColumns - 1) advanceCursor();
}

// ---------------------------------------------------------------- C1

void Decoder::control1(int b) {
    if (b == 0x9B) {
        controlSequence();
        return;
    }
    if (state_.serialMode) serialControl(b);
    else parallelControl(b);
}

void Decoder::parallelControl(int b) {
    ParallelAttributes& a = state_.attributes;
    int bank = state_.colourBank * 8;
    if (b >= 0x80 && b <= 0x87) {
        a.foreground = static_cast<uint8_t>(bank + b - 0x80);
        state_.mosaicMode = 0;
        return;
    }
    if (b >= 0x90 && b <= 0x97) {
        a.background = static_cast<uint8_t>(bank + b - 0x90);
        state_.mosaicMode = 0;
        return;
    }
    switch (b) {
    case 0x88:
        a.flash = 1;
        if (!a.flashMode) a.flashMode = 0x40;
        a.flashPhase = 0;
        state_.phaseCounterUp = state_.phaseCounterDown = 0;
        break;
    case 0x89:
        a.flash = 0;
        a.flashMode = a.flashPhase = 0;
        state_.phaseCounterUp = state_.phaseCounterDown = 0;
        break;
    case 0x8A: a.box = 0; break;
    case 0x8B: a.box = 1; break;
    case 0x8C: a.size = 0; break;
    case 0x8D: a.size = 2; break;
    case 0x8E: a.size = 4; break;
    case 0x8F: a.size = 6; break;
    case 0x98: a.conceal = 0x20; break;
    case 0x99: a.underline = 0; break;
    case 0x9A: a.underline = 0x10; break;
    case 0x9C: a.inverse = 0; break;
    case 0x9D: a.inverse = 0x40; break;
    case 0x9E: a.background = 8; break;
    case 0x9F: a.conceal = 0; break;
    default: break;
    }
}

template <typename Same, typename Change>
void Decoder::serialRun(Same same, Change change) {
    int start = page_.cursorIndex();
    int end = page_.cursorRow() * kPageColumns + kPageColumns;
    PageCell before = page_.cell(start);
    for (int i = start; i < end; ++i) {
        PageCell& c = page_.cell(i);
        if (!same(c, before)) break;
        change(c, i - start);
        display_->redrawCell(i);
    }
}

void Decoder::showHeldMosaic() {
    int index = page_.cursorIndex();
    PageCell& c = page_.cell(index);
    c.setGlyphClass(GlyphMosaic);
    c.glyph = static_cast<uint8_t>(state_.heldCharacter & 0x7F);
    if (c.glyph < 0x20) c.glyph = 0x20;
    display_->redrawCell(index);
}

void Decoder::serialControl(int b) {
    bool isProtected = rowProtected(page_.cursorRow());
    int bank = state_.colourBank * 8;
    auto sameForeground = [](const PageCell& c, const PageCell& s) {
        return c.foregroundColour() == s.foregroundColour();
    };
    auto sameFlashMode = [](const PageCell& c, const PageCell& s) { return c.flashMode() == s.flashMode(); };
    auto sameBox = [](const PageCell& c, const PageCell& s) { return c.box() == s.box(); };

    if (b >= 0x80 && b <= 0x87) {
        if (!isProtected) {
            state_.mosaicMode = 0;
            int index = page_.cursorIndex();
            page_.cell(index).drawing &= static_cast<uint8_t>(~PageCell::kSerialMarkerBit);
            int colour = bank + b - 0x80;
            serialRun([](const PageCell& c, const PageCell& s) {
                return c.foregroundColour() == s.foregroundColour() && !c.serialMarker();
            }, [colour](PageCell& c, int) { c.setForegroundColour(colour); });
            page_.cell(index).drawing |= PageCell::kSerialMarkerBit;
        }
    } else if (b >= 0x90 && b <= 0x97) {
        state_.mosaicMode = 1;
        if (state_.holdMosaic && !isProtected) showHeldMosaic();
        int colour = bank + b - 0x90;
        serialRun(sameForeground, [colour](PageCell& c, int) { c.setForegroundColour(colour); });
    } else {
        switch (b) {
        case 0x88:
            if (isProtected) break;
            state_.phaseCounterUp = state_.phaseCounterDown = 0;
            serialRun(sameFlashMode, [](PageCell& c, int) {
                if (!c.flashMode()) c.foreground = static_cast<uint8_t>(c.foreground | 0x40);
                c.background &= static_cast<uint8_t>(~PageCell::kFlashPhaseMask);
            });
            break;
        case 0x89:
            if (isProtected) break;
            state_.phaseCounterUp = state_.phaseCounterDown = 0;
            serialRun(sameFlashMode, [](PageCell& c, int) {
                c.foreground &= static_cast<uint8_t>(~(PageCell::kFlashModeMask | PageCell::kFlashStateBit));
                c.background &= static_cast<uint8_t>(~PageCell::kFlashPhaseMask);
            });
            break;
        case 0x8A:
        case 0x8B:
            if (isProtected) break;
            serialRun(sameBox, [b](PageCell& c, int) {
                c.background = static_cast<uint8_t>(b == 0x8B ? c.background | PageCell::kBoxBit
                                                              : c.background & ~PageCell::kBoxBit);
            });
            break;
        case 0x8C:
        case 0x8D:
        case 0x8E:
        case 0x8F: {
            if (isProtected) break;
            int row = page_.cursorRow();
            if (state_.scrollBottom >= 0 && row == state_.scrollBottom && state_.scrollTop > 0) {
                scrollAreaUp();
                if (row > 0) page_.setCursor(row - 1, page_.cursorColumn());
            }
            int size = b - 0x8C;
            serialRun([](const PageCell& c, const PageCell& s) { return c.requestedSize() == s.requestedSize(); },
                      [size](PageCell& c, int) { c.setRequestedSize(size); });
            break;
        }
        case 0x98:
            serialRun([](const PageCell& c, const PageCell&) { return !c.conceal(); },
                      [](PageCell& c, int) { c.attributes |= PageCell::kConcealBit; });
            break;
        case 0x99:
            if (isProtected) break;
            serialRun([](const PageCell& c, const PageCell&) { return c.underline(); },
                      [](PageCell& c, int) { c.attributes &= static_cast<uint8_t>(~PageCell::kUnderlineBit); });
            break;
        case 0x9A:
            if (isProtected) break;
            serialRun([](const PageCell& c, const PageCell&) { return !c.underline(); },
                      [](PageCell& c, int) { c.attributes |= PageCell::kUnderlineBit; });
            break;
        case 0x9C:
            if (isProtected) break;
            serialRun([](const PageCell& c, const PageCell& s) { return c.backgroundColour() == s.backgroundColour(); },
                      [bank](PageCell& c, int) { c.setBackgroundColour(bank); });
            break;
        case 0x9D:
            if (isProtected) break;
            serialRun(sameForeground, [](PageCell& c, int) { c.setBackgroundColour(c.foregroundColour()); });
            break;
        case 0x9E:
            if (isProtected) break;
            state_.holdMosaic = 1;
            showHeldMosaic();
            break;
        case 0x9F: state_.holdMosaic = 0; break;
        default: break;
        }
    }
    advanceCursor();
}

// ---------------------------------------------------------------- ESC

void Decoder::escape() {
    int b = nextByte();
    if (b < 0x20) return;
    auto isSetFinal = [](int f) { return f == 0x40 || f == 0x62 || f == 0x63 || f == 0x64; };
    if (b == 0x22) {
        int f = nextByte();
        if (f < 0x20) return;
        if (f == 0x41) {
            state_.serialMode = 0;
            state_.mosaicMode = 0;
        } else {
            state_.serialMode = 1;
        }
    } else if (b == 0x23) {
        int kind = nextByte();
        if (kind == 0x20 || kind == 0x21) {
            int f = nextByte();
            if (f < 0x20) return;
            if (kind == 0x20) fullScreenBackground(f);
            else fullRowAttribute(f);
        }
    } else if (b >= 0x28 && b <= 0x2B) {
        int f = nextByte();
        if (f < 0x20) return;
        int g = b - 0x28;
        switch (f) {
        case 0x40: state_.designation[static_cast<size_t>(g)] = SetPrimary; break;
        case 0x62: state_.designation[static_cast<size_t>(g)] = SetSupplementary; break;
        case 0x63: state_.designation[static_cast<size_t>(g)] = SetSecondMosaic; break;
        case 0x64: state_.designation[static_cast<size_t>(g)] = SetThirdMosaic; break;
        default:
            state_.designation[static_cast<size_t>(g)] = SetDrcs;
            nextByte();
            break;
        }
    } else if (b == 0x20 || b == 0x21 || (b >= 0x24 && b <= 0x27)) {
        int f = nextByte();
        if (f >= 0x20 && !isSetFinal(f)) nextByte();
    } else if (b == 0x6E) {
        state_.gl = 2;
        state_.mosaicMode = 0;
    } else if (b == 0x6F) {
        state_.gl = 3;
        state_.mosaicMode = 0;
    } else if (b == 0x7C) {
        state_.gr = 3;
    } else if (b == 0x7D) {
        state_.gr = 2;
    } else if (b >= 0x70) {
        state_.gr = 1;
    }
}

void Decoder::fullScreenBackground(int f) {
    int colour;
    if (f >= 0x50 && f <= 0x57) colour = state_.colourBank * 8 + f - 0x50;
    else if (f == 0x5E) colour = 8;
    else return;
    for (int r = 0; r < kPageMaxRows; ++r) page_.rowAttribute(r).setColour(colour);
    // The band spans the whole page window, beyond the cells: a drawn row
    // needs its band and then its cells again.
    for (int r = 0; r < rows(); ++r) {
        if (r == 0 || r == rows() - 1 || page_.rowAttribute(r).drawn()) {
            redrawRow(r);
        } else {
            display_->drawRowBackground(r);
        }
    }
}

void Decoder::fullRowAttribute(int f) {
    int row = page_.cursorRow();
    RowAttribute& attribute = page_.rowAttribute(row);
    int bank = state_.colourBank * 8;
    if ((f >= 0x50 && f <= 0x57) || f == 0x5E) {
        int colour = f == 0x5E ? 0 : bank + f - 0x50;
        if (colour == 8) colour = 0;
        attribute.setColour(colour);
        display_->drawRowBackground(row);
        if (attribute.drawn()) {
            for (int i = row * kPageColumns; i < (row + 1) * kPageColumns; ++i) {
                display_->redrawCell(i);
                if (page_.cell(i).coveredFromAbove() && row > 0) display_->redrawCell(i - kPageColumns);
            }
        }
        return;
    }
    if (attribute.isProtected()) return;
    if (f < 0x40 || f > 0x5F || (f >= 0x4D && f <= 0x4F) || f == 0x5B) return;
    for (int i = row * kPageColumns; i < (row + 1) * kPageColumns; ++i) {
        PageCell& c = page_.cell(i);
        if (f <= 0x47) {
            c.setForegroundColour(bank + f - 0x40);
        } else {
            switch (f) {
            case 0x48:
                c.background &= static_cast<uint8_t>(~PageCell::kFlashPhaseMask);
                c.foreground = static_cast<uint8_t>((c.foreground & PageCell::kColourMask) | 0x40);
                break;
            case 0x49:
                c.background &= static_cast<uint8_t>(~PageCell::kFlashPhaseMask);
                c.foreground &= PageCell::kColourMask;
                break;
            case 0x4A: c.background &= static_cast<uint8_t>(~PageCell::kBoxBit); break;
            case 0x4B: c.background |= PageCell::kBoxBit; break;
            case 0x4C: c.setRequestedSize(0); break;
            case 0x58: c.attributes |= PageCell::kConcealBit; break;
            case 0x59: c.attributes &= static_cast<uint8_t>(~PageCell::kUnderlineBit); break;
            case 0x5A: c.attributes |= PageCell::kUnderlineBit; break;
            case 0x5C: c.attributes &= static_cast<uint8_t>(~PageCell::kInverseBit); break;
            case 0x5D: c.attributes |= PageCell::kInverseBit; break;
            case 0x5F: c.attributes &= static_cast<uint8_t>(~PageCell::kConcealBit); break;
            default: break;
            }
        }
        display_->redrawCell(i);
    }
}

// ---------------------------------------------------------------- CSI

void Decoder::controlSequence() {
    int first = nextByte();
    if (first < 0x20) return;
    if (first == 0x42) {
        if (state_.serialMode) {
            serialRun([](const PageCell& c, const PageCell&) { return c.conceal(); },
                      [](PageCell& c, int) { c.attributes &= static_cast<uint8_t>(~PageCell::kConcealBit); });
            advanceCursor();
        } else {
            state_.attributes.conceal = 0;
        }
        return;
    }
    int second = nextByte();
    if (second < 0x40) {
        scrollingArea(first, second);
        return;
    }
    int p = first - 0x30;
    int f = second;
    bool moves = false;
    if (f == 0x60 && p >= 0 && p <= 3) {
        switch (p) {
        case 0: scrollAreaUp(); break;
        case 1: scrollAreaDown(); break;
        case 2: state_.implicitScrolling = 1; break;
        default: state_.implicitScrolling = 0; break;
        }
    } else if (f == 0x40 && p >= 0 && p <= 3) {
        state_.colourBank = static_cast<uint8_t>(p);
    } else if ((f == 0x41 && p >= 0 && p <= 3) || (p >= 4 && p <= 6)) {
        flashingForm(p);
        moves = true;
    } else if (p == 1 && (f == 0x50 || f == 0x51)) {
        int row = page_.cursorRow();
        page_.rowAttribute(row).setProtected(f == 0x50);
        relayoutRow(row - 1);
        relayoutRow(row);
    } else {
        moves = true;
    }
    if (moves && state_.serialMode) advanceCursor();
}

void Decoder::scrollingArea(int first, int second) {
    auto digit = [](int b) { return b >= 0x30 && b <= 0x39; };
    if (!digit(first)) return;
    int top = first - 0x30;
    int b = second;
    if (digit(b)) {
        top = top * 10 + b - 0x30;
        b = nextByte();
    }
    if (b != 0x3B) return;
    b = nextByte();
    if (!digit(b)) return;
    int bottom = b - 0x30;
    b = nextByte();
    if (digit(b)) {
        bottom = bottom * 10 + b - 0x30;
        b = nextByte();
    }
    if (b == 0x55) {
        if (top < 1 || top > bottom || bottom > rows()) return;
        state_.scrollTop = static_cast<int16_t>(top - 1);
        state_.scrollBottom = static_cast<int16_t>(bottom - 1);
        relayoutRow(top - 2);
        relayoutRow(bottom - 1);
    } else if (b == 0x56) {
        int oldTop = state_.scrollTop;
        int oldBottom = state_.scrollBottom;
        state_.scrollTop = state_.scrollBottom = -1;
        if (oldTop >= 0) {
            relayoutRow(oldTop - 1);
            relayoutRow(oldBottom);
        }
    }
}

void Decoder::flashingForm(int p) {
    if (p <= 4) state_.phaseCounterUp = state_.phaseCounterDown = 0;
    if (p == 5) state_.phaseCounterDown = 0;
    if (p == 6) state_.phaseCounterUp = 0;
    if (!state_.serialMode) {
        ParallelAttributes& a = state_.attributes;
        a.flash = 1;
        switch (p) {
        case 0: a.flashMode = 0x60; a.flashPhase = 0x60; break;
        case 1: a.flashMode = 0x20; a.flashPhase = 0x60; break;
        default:
            if (!a.flashMode) a.flashMode = 0x40;
            if (p == 2) a.flashPhase = 0x20;
            else if (p == 3) a.flashPhase = 0x40;
            else if (p == 4) a.flashPhase = 0x60;
            else if (p == 5) state_.phaseCounterUp = 1;
            else state_.phaseCounterDown = 1;
            break;
        }
        return;
    }
    if (rowProtected(page_.cursorRow())) return;
    static constexpr uint8_t kUp[3] = {0x20, 0x40, 0x60};
    static constexpr uint8_t kDown[3] = {0x20, 0x60, 0x40};
    if (p <= 1) {
        serialRun([](const PageCell& c, const PageCell&) { return c.flashMode() == 0; },
                  [p](PageCell& c, int) {
                      c.foreground = static_cast<uint8_t>((c.foreground & PageCell::kColourMask) | (p == 0 ? 0x60 : 0x20));
                      if (p == 0) c.background &= static_cast<uint8_t>(~PageCell::kFlashPhaseMask);
                  });
        return;
    }
    serialRun([](const PageCell& c, const PageCell&) { return c.flashPhase() == 0; },
              [p](PageCell& c, int n) {
                  int phase = p == 2 ? 0x20 : p == 3 ? 0x40 : p == 4 ? 0x60 : p == 5 ? kUp[n % 3] : kDown[n % 3];
                  c.foreground &= static_cast<uint8_t>(~PageCell::kFlashStateBit);
                  c.background = static_cast<uint8_t>((c.background & ~PageCell::kFlashPhaseMask) | phase);
              });
}

}  // namespace zz
