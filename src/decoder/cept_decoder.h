#pragma once
// The CEPT parser: turns the service's bytes into changes of the page memory
// and asks the display to redraw what changed. Fed one byte at a time; inside
// a multi-byte sequence it pulls the following bytes itself (nextByte).
//
// One class over four files, each named for its part: cept_decoder.cpp
// (dispatch, controls, characters, cursor), cept_decoder_units.cpp (units
// after US), cept_decoder_page.cpp (operations on the whole page) and
// cept_decoder_replay.cpp (stored pages and their state blocks).
#include <cstddef>
#include <cstdint>

#include "decoder/byte_source.h"
#include "decoder/colour_tables.h"
#include "decoder/decoder_state.h"
#include "decoder/drcs_store.h"
#include "decoder/page_display.h"
#include "decoder/page_memory.h"
#include "decoder/telesoftware_receiver.h"
#include "decoder/terminal_link.h"
#include "decoder/type_ahead.h"

namespace zz {

struct Glyph;

// Settings of the program that the decoder consults.
struct DecoderSettings {
    bool coloursOff = false;        // no colours on the adapter, or switched off
    uint8_t defaultForeground = 7;  // configured colours, used when colours are off
    uint8_t defaultBackground = 0;
    int endOfPageByte = 0x1A;       // country profile's end-of-page mark
};

// Size of the state blocks of S and D page files:
// 64 display colours, 64 RGB, 4 DRCS map, 24 row attributes, 96 descriptors, 2048 patterns.
constexpr int kStateBlockBytes = 64 + 64 + 4 + 24 + 96 + 2048;  // 2300

class Decoder : public UnitReader {
public:
    Decoder();
    // Holds pointers to its own do-nothing collaborators: not copyable.
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    PageMemory& page() { return page_; }
    const PageMemory& page() const { return page_; }
    ColourTables& colours() { return colours_; }
    const ColourTables& colours() const { return colours_; }
    DrcsStore& drcs() { return drcs_; }
    const DrcsStore& drcs() const { return drcs_; }
    DecoderState& state() { return state_; }
    const DecoderState& state() const { return state_; }
    DecoderSettings& settings() { return settings_; }
    const DecoderSettings& settings() const { return settings_; }

    // Collaborators; null resets to a do-nothing default.
    void setDisplay(PageDisplay* display);
    void setByteSource(ByteSource* source);
    void setTerminalLink(TerminalLink* link) { link_ = link; }
    void setTelesoftwareReceiver(TelesoftwareReceiver* receiver) { telesoftware_ = receiver; }
    void setTypeAhead(TypeAhead* typeAhead) { typeAhead_ = typeAhead; }

    // Processes one received byte (8..255; smaller values are ignored).
    void decodeByte(int b);
    // Previous byte = current byte, then the next byte from the source into
    // the current byte (2 when nothing came). Answers the new current byte.
    int nextByte() override;
    int currentByte() const override { return state_.currentByte; }

    // Page operations (cept_decoder_page.cpp).
    void clearScreen();
    void resetPage(bool paint);
    void setPageFormat(int rowCount);
    void scrollAreaUp();
    void scrollAreaDown();
    void resetCharacterSets();
    // Colour defaults; with `redraw` the whole page is drawn again.
    void resetColours(bool redraw);
    // Power-on state: page, character sets, colours, DRCS header values.
    void powerOn();

    // Stored pages (cept_decoder_replay.cpp).
    // Replays a stored page held in memory: T, S or D when the whole 32-byte
    // header is one (byte 18 the row count, 20 or 24, then blanks), raw CEPT
    // otherwise. Never reads past `length`, never sends or hands anything on.
    // Answers 1, or 0 for no data. The caller reads the file into memory (and
    // reports a failure to do so itself).
    int replayStoredPage(const uint8_t* data, size_t length);
    bool replaying() const { return replaying_; }

    // State blocks of S and D page files (kStateBlockBytes) and the cells.
    void writeStateBlocks(uint8_t* target) const;
    // Loads state blocks from up to `length` bytes; answers the bytes used.
    size_t readStateBlocks(const uint8_t* source, size_t length);

    // Redraws every cell whose glyph class is not text and whose glyph is `code`.
    void redrawDrcsCode(int code);
    // The whole page: backgrounds and cells of all rows.
    void redrawPage();

private:
    void dispatch(int b);
    // C0, C1, ESC, CSI
    void control0(int b);
    void control1(int b);
    void parallelControl(int b);
    void serialControl(int b);
    void escape();
    void fullRowAttribute(int f);
    void fullScreenBackground(int f);
    void controlSequence();
    void scrollingArea(int first, int second);
    void flashingForm(int p);
    void repeatCharacter(bool lastWasGraphic);
    void singleShift(int set);
    void cancelRow();
    void homeCursor();

    // graphic characters and the cursor
    void putCharacter(int b);
    void placeGlyph(const Glyph& glyph);
    void showHeldMosaic();
    void advanceCursor();
    void cursorLeft();
    void cursorRight();
    void cursorDown();
    void cursorUp();
    void resetParallelAttributes();
    void resetModesForClear();
    int nextPhase();

    // serial attributes: from the cursor cell to the end of the row while
    // `same(cell, cursor cell as it was)` holds
    template <typename Same, typename Change>
    void serialRun(Same same, Change change);
    bool rowProtected(int row) const;
    void redrawRow(int row);
    // Lays out every cell of the row again, then redraws the row (double
    // height permission may have changed).
    void relayoutRow(int row);

    // units (US), in cept_decoder_units.cpp
    void units();
    bool unit(int code);  // true: another unit follows
    bool cursorAddress(int rowByte);
    bool terminalIdentification();
    bool formatUnit();
    bool serviceBreakUnit();
    void restoreServiceBreak();
    bool skipUnit();
    bool skipToControl();
    bool afterUnit() const { return state_.currentByte == 0x1F; }
    bool drcsUnit();
    bool drcsHeader();
    bool drcsTransfer(int code);
    bool colourUnit();
    bool colourDefinition(int first);
    bool colourMap(int first);
    void redrawColourIndex(int index);
    void redrawTwoBitDrcs();

    void validateCells();

    int rows() const { return page_.rows; }

    PageMemory page_;
    ColourTables colours_;
    DrcsStore drcs_;
    DecoderState state_;
    DecoderSettings settings_;

    NullPageDisplay nullDisplay_;
    MemoryByteSource emptySource_;
    PageDisplay* display_ = &nullDisplay_;
    ByteSource* source_ = &emptySource_;
    TerminalLink* link_ = nullptr;
    TelesoftwareReceiver* telesoftware_ = nullptr;
    TypeAhead* typeAhead_ = nullptr;
    bool replaying_ = false;
    int pendingControl_ = -1;
};

}  // namespace zz
