#pragma once
// Shared helpers for decoder tests: a display that records what it is asked
// to redraw, and a way to feed byte strings through the parser the way the
// receive step does (one byte handed in, the rest of a sequence pulled).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "decoder/cept_decoder.h"

namespace zz::test {

struct RecordingDisplay : PageDisplay {
    std::vector<int> cells;
    std::vector<int> backgrounds;
    std::vector<std::pair<int, int>> ranges;
    std::vector<std::pair<int, int>> copiesUp, copiesDown;
    int clears = 0, fontReloads = 0, blinkRestarts = 0, suspends = 0, resumes = 0;

    void redrawCell(int index) override { cells.push_back(index); }
    void drawRowBackground(int row) override { backgrounds.push_back(row); }
    void redrawRange(int first, int last, bool singleCell) override {
        if (singleCell) cells.push_back(first);
        else ranges.emplace_back(first, last);
    }
    void copyRowsUp(int top, int bottom) override { copiesUp.emplace_back(top, bottom); }
    void copyRowsDown(int top, int bottom) override { copiesDown.emplace_back(top, bottom); }
    void clearPageWindow() override { ++clears; }
    void reloadFonts() override { ++fontReloads; }
    void restartCursorBlink() override { ++blinkRestarts; }
    void setCursorSuspended(bool s) override { s ? ++suspends : ++resumes; }

    void reset() { *this = RecordingDisplay{}; }
    bool cellRedrawn(int index) const {
        for (int c : cells) if (c == index) return true;
        return false;
    }
    bool rowRedrawn(int row) const {
        for (auto [a, b] : ranges) if (a <= row && row <= b) return true;
        return false;
    }
    // Every row and cell index the display was asked for lies in the page.
    bool allInside(int rows) const {
        for (int c : cells) if (c < 0 || c >= rows * 40) return false;
        for (int r : backgrounds) if (r < 0 || r >= rows) return false;
        for (auto [a, b] : ranges) if (a < 0 || b >= rows || a > b) return false;
        return true;
    }
};

// Bytes from a string literal with escapes, e.g. B("\x1f\x41\x41" "AB").
inline std::vector<uint8_t> B(const std::string& s) { return {s.begin(), s.end()}; }

class DecoderTest : public ::testing::Test {
protected:
    Decoder decoder;
    RecordingDisplay display;

    DecoderTest() {
        PageGeometry g;
        g.originX = 80;
        g.originY = 40;
        g.cellWidth = 12;
        g.cellHeight24 = 14;
        g.cellHeight20 = 17;
        decoder.page().setGeometry(g);
        decoder.setDisplay(&display);
    }

    // Hands each byte to decodeByte; bytes a handler pulls come from the same data.
    void feed(const std::vector<uint8_t>& bytes) {
        MemoryByteSource source(bytes.data(), static_cast<long>(bytes.size()));
        decoder.setByteSource(&source);
        while (!source.atEnd()) {
            int b = source.readByte();
            if (b > 7) decoder.decodeByte(b);
        }
        decoder.setByteSource(nullptr);
    }
    void feed(const std::string& s) { feed(B(s)); }

    PageMemory& page() { return decoder.page(); }
    const PageCell& cell(int row, int column) { return decoder.page().cellAt(row, column); }
    int cursorRow() { return decoder.page().cursorRow(); }
    int cursorColumn() { return decoder.page().cursorColumn(); }
    std::string text(int row, int column = 0, int count = 40) { return decoder.page().rowText(column, row, count); }
    DecoderState& state() { return decoder.state(); }
};

}  // namespace zz::test
