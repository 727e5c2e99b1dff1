#pragma once
// What the built-in value names of macros read from the rest of the program:
// user data, paths, connection, page directory, data file, clock, cursor and
// page cells. The program implements it; tests hand in a fake.
#include <cstdint>

#include "decoder/page_memory.h"
#include "macro/macro_variables.h"
#include "platform/tick_clock.h"

namespace zz {

enum class MacroUserText { SubscriberNumber, CoUserNumber, ConnectionId, PersonalPassword, AdditionalPassword };

class MacroEnvironment {
public:
    virtual ~MacroEnvironment() = default;

    // TN MS AK PK ZK.
    virtual void userText(MacroUserText which, MacroText& out) const = 0;
    // PM PA PI PT: the search paths 0-3 of the user data.
    virtual void searchPath(int index, MacroText& out) const = 0;
    // VN: the current page directory's path.
    virtual void pageDirectoryPath(MacroText& out) const = 0;
    // PS and PP: the current working directory and the home directory, as
    // DOS paths (a trailing backslash is taken off by the caller).
    virtual void workingDirectory(MacroText& out) const = 0;
    virtual void homeDirectory(MacroText& out) const = 0;

    // ON: 0 offline, -1 connecting, 1 online, -2 hanging up.
    virtual int16_t connectionState() const = 0;
    // OZ: seconds since the connection was made.
    virtual int64_t secondsSinceConnect() const = 0;
    // AV: pages in the current page directory.
    virtual int16_t pageCount() const = 0;
    // AD: records or lines of the open data file (0 when none is open);
    // 0, or 104 when the file cannot be opened for counting.
    virtual int dataFileCount(int16_t& count) = 0;
    // DN and MN: the decoder number setting and the selected modem entry.
    virtual int16_t decoderNumber() const = 0;
    virtual int16_t modemSelection() const = 0;
    // ZT and DT: the local date and time.
    virtual CalendarTime now() const = 0;
    // ZE and SP: the page cursor's row and column, counted from 1.
    virtual int cursorRow() const = 0;
    virtual int cursorColumn() const = 0;
    // DZC DFN DVF DHF: the page's row count and a cell (row 1..pageRows(),
    // column 1..40; asked only within those).
    virtual int pageRows() const = 0;
    virtual PageCell pageCell(int row, int column) const = 0;
};

}  // namespace zz
