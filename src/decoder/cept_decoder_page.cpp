// Operations on the whole page: clearing, resets, row format, scrolling.
#include "decoder/cept_decoder.h"

namespace zz {

void Decoder::resetModesForClear() {
    resetParallelAttributes();
    state_.colourBank = 0;
    state_.scrollTop = state_.scrollBottom = -1;
    state_.implicitScrolling = 1;
    state_.heldCharacter = 0x20;
}

void Decoder::clearScreen() {
    for (int r = 0; r < kPageMaxRows; ++r) {
        RowAttribute& a = page_.rowAttribute(r);
        a.value &= RowAttribute::kColourMask;
    }
    page_.blankCells();
    page_.setCursor(0, 0);
    resetModesForClear();
    for (int r = 0; r < rows(); ++r) display_->drawRowBackground(r);
    display_->restartCursorBlink();
}

void Decoder::resetPage(bool paint) {
    int oldHeight = page_.cellHeight;
    page_.applyFormat(24);
    page_.setCursor(0, 0);
    page_.blankCells();
    page_.rowAttributes.fill(RowAttribute{});
    resetModesForClear();
    state_.wrapAround = 1;
    state_.serviceBreak = 0;
    resetCharacterSets();
    if (page_.cellHeight != oldHeight) display_->reloadFonts();
    if (paint) display_->clearPageWindow();
}

void Decoder::setPageFormat(int rowCount) {
    page_.applyFormat(rowCount);
    display_->reloadFonts();
}

void Decoder::resetCharacterSets() {
    state_.designation = {SetPrimary, SetSecondMosaic, SetSupplementary, SetThirdMosaic};
    state_.gl = 0;
    state_.gr = 2;
    state_.singleShift = 0;
    state_.mosaicMode = 0;
    state_.holdMosaic = 0;
}

void Decoder::resetColours(bool redraw) {
    colours_.resetColours();
    if (redraw) redrawPage();
}

void Decoder::redrawPage() {
    if (rows() > 0) display_->redrawRange(0, rows() - 1, false);
}

void Decoder::scrollAreaUp() {
    int top = state_.scrollTop;
    int bottom = state_.scrollBottom;
    if (top <= 0 || bottom <= 0 || top > bottom || bottom >= rows()) return;
    display_->copyRowsUp(top, bottom);
    for (int r = top; r < bottom; ++r) {
        RowAttribute& a = page_.rowAttribute(r);
        uint8_t carried = page_.rowAttribute(r + 1).value & RowAttribute::kCarriedBits;
        a.value = static_cast<uint8_t>((a.value & RowAttribute::kColourMask) | carried);
        for (int c = 0; c < kPageColumns; ++c) page_.cellAt(r, c) = page_.cellAt(r + 1, c);
    }
    page_.rowAttribute(bottom).value &= RowAttribute::kColourMask;
    page_.blankRow(bottom);
    for (int c = 0; c < kPageColumns; ++c) page_.cellAt(top, c).drawing &= static_cast<uint8_t>(~PageCell::kCoveredAboveBit);
    display_->drawRowBackground(bottom);
    redrawRow(bottom);
    redrawRow(top);
    // Row colours stay in place while the pixels moved: a row whose band
    // came from a row of another colour is drawn again.
    for (int r = top + 1; r < bottom; ++r) {
        if (page_.rowAttribute(r).colour() != page_.rowAttribute(r + 1).colour()) redrawRow(r);
    }
}

void Decoder::scrollAreaDown() {
    int top = state_.scrollTop;
    int bottom = state_.scrollBottom;
    if (top <= 0 || bottom < 1 || bottom > 22 || top > bottom || bottom >= rows()) return;
    display_->copyRowsDown(top, bottom);
    for (int r = bottom; r > top; --r) {
        RowAttribute& a = page_.rowAttribute(r);
        uint8_t carried = page_.rowAttribute(r - 1).value & RowAttribute::kCarriedBits;
        a.value = static_cast<uint8_t>((a.value & RowAttribute::kColourMask) | carried);
        for (int c = 0; c < kPageColumns; ++c) page_.cellAt(r, c) = page_.cellAt(r - 1, c);
    }
    page_.rowAttribute(top).value &= RowAttribute::kColourMask;
    page_.blankRow(top);
    // The row that moved in at the top of the area is covered by nothing now.
    if (top + 1 <= bottom) {
        for (int c = 0; c < kPageColumns; ++c) page_.cellAt(top + 1, c).drawing &= static_cast<uint8_t>(~PageCell::kCoveredAboveBit);
    }
    // Nothing on the area's last row may reach below the area: the row that
    // moved onto it keeps only the width of its enlarged characters.
    for (int c = 0; c < kPageColumns; ++c) {
        PageCell& cell = page_.cellAt(bottom, c);
        cell.setDrawnSize(cell.drawnSize() & ~SizeDoubleHeight);
    }
    display_->drawRowBackground(top);
    redrawRow(top);
    redrawRow(bottom);
    for (int r = top + 1; r < bottom; ++r) {
        if (page_.rowAttribute(r).colour() != page_.rowAttribute(r - 1).colour()) redrawRow(r);
    }
}

}  // namespace zz
