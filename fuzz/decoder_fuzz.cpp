// Feeds arbitrary bytes to the CEPT parser, online and as stored page files of
// every format, and checks that nothing is asked of the display outside the
// page and that the spare cell stays blank.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "decoder/cept_decoder.h"

namespace {

using namespace zz;

struct CheckingDisplay : PageDisplay {
    const PageMemory* page = nullptr;
    void check(bool ok) {
        if (!ok) std::abort();
    }
    void redrawCell(int index) override { check(index >= 0 && index < page->rows * kPageColumns); }
    void drawRowBackground(int row) override { check(row >= 0 && row < page->rows); }
    void redrawRange(int first, int last, bool single) override {
        if (single) check(first >= 0 && first < page->rows * kPageColumns);
        else check(first >= 0 && first <= last && last < page->rows);
    }
    void copyRowsUp(int top, int bottom) override { check(top >= 1 && top <= bottom && bottom < page->rows); }
    void copyRowsDown(int top, int bottom) override { check(top >= 1 && top <= bottom && bottom < page->rows); }
    void clearPageWindow() override {}
    void reloadFonts() override {}
    void restartCursorBlink() override {}
    void setCursorSuspended(bool) override {}
};

struct SilentLink : TerminalLink {
    void sendText(const uint8_t*, size_t) override {}
    void awaitIdentificationAck() override {}
};

// Reads a telesoftware unit up to the next control, as a receiver would.
struct DrainingReceiver : TelesoftwareReceiver {
    void receiveUnit(UnitReader& reader) override {
        for (int i = 0; i < 4096 && reader.nextByte() >= 0x20; ++i) {
        }
    }
};

void checkPage(const Decoder& d) {
    const PageMemory& p = d.page();
    if (!p.cells[kSpareCell].isBlank()) std::abort();
    if (p.rows != 20 && p.rows != 24) std::abort();
    if (p.cursorRow() >= p.rows) std::abort();
    const DecoderState& s = d.state();
    if (s.scrollTop >= kPageMaxRows || s.scrollBottom >= kPageMaxRows) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Decoder decoder;
    CheckingDisplay display;
    display.page = &decoder.page();
    SilentLink link;
    DrainingReceiver receiver;
    decoder.setDisplay(&display);
    decoder.setTerminalLink(&link);
    decoder.setTelesoftwareReceiver(&receiver);

    const uint8_t mode = data[0];
    ++data;
    --size;
    if (mode % 4 == 0) {
        // Online: one byte handed in, the rest of a sequence pulled.
        MemoryByteSource source(data, static_cast<long>(size));
        decoder.setByteSource(&source);
        while (!source.atEnd()) {
            int b = source.readByte();
            if (b > 7) decoder.decodeByte(b);
        }
    } else if (mode % 4 == 1) {
        // Stored page file as it is (raw CEPT, or T, S, D when its header is one).
        std::vector<uint8_t> file(data, data + size);
        if (!file.empty()) decoder.replayStoredPage(file.data(), file.size());
    } else {
        // A header of each stored format before the data.
        static constexpr char kFormats[] = {'T', 'S', 'D'};
        std::vector<uint8_t> file(32, ' ');  // letter, name, row count, blanks
        file[0] = static_cast<uint8_t>(kFormats[(mode >> 2) % 3]);
        file[18] = (mode & 0x80) ? 20 : 24;
        file.insert(file.end(), data, data + size);
        decoder.replayStoredPage(file.data(), file.size());
    }
    checkPage(decoder);
    return 0;
}
