#pragma once
// The macro interpreter: the line loop of one macro level, the run entry,
// error reporting and the error handler, single step, check mode and the
// control commands (blocks, loops, jumps, MAKRO, START, KONTROLLE, SIGNAL).
// Every other command word goes to MacroCommands.
//
// Everything outside the macro folder reaches the interpreter through the
// small interfaces below, so that it runs with fakes in tests and headless.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "macro/macro_file.h"
#include "macro/macro_line.h"
#include "macro/macro_run_state.h"
#include "platform/tick_clock.h"

namespace zz {

class MacroEnvironment;

// Message numbers the interpreter shows.
enum MacroMessage : uint16_t {
    MessageMacroOutOfMemory = 11,
    MessageMacroErrorBase = 4000,
    MessageMacroFileMissing = 4401,
    MessageMacroSingleStep = 4402,
};

// Box kinds as the message box knows them (an information box, and the
// single-step box with " ^Weiter  ", " ^Normal  " and Abbruch).
enum MacroBoxKind : int { MacroBoxInformation = 0x10, MacroBoxError = 0x80, MacroBoxSingleStep = 0x110 };
// Answers of the single-step box.
enum MacroStepAnswer : int { MacroStepCancel = 2001, MacroStepContinue = 2037, MacroStepNormal = 2038 };

// The keyboard, the connection, the clock, the bell, message boxes and the
// display window.
class MacroHost {
public:
    virtual ~MacroHost() = default;
    // Reads and discards every waiting key; true when one of them was Esc
    // (or the run must end for another reason, such as a signal).
    virtual bool escapePressed() = 0;
    // One pass of the connection's background work (at most one received
    // byte, the periodic checks, the status clock).
    virtual void idleStep() = 0;
    // Forgets the received bytes that waits search.
    virtual void clearReceiveHistory() = 0;
    // Blocks until the next clock tick (START waits without spinning).
    virtual void waitTick() = 0;
    virtual CalendarTime now() const = 0;
    virtual void bell() = 0;
    // A message box of `kind` (MacroBoxKind) with these lines; its answer.
    virtual int messageBox(int kind, const std::vector<std::string>& lines) = 0;
    // The text of a numbered message, code page 437.
    virtual std::string messageText(uint16_t number) const = 0;
    // The display window: how many text lines it has (4, or 8 on VGA), and
    // drawing it with these lines; closing it.
    virtual int displayLineCount() const = 0;
    virtual void drawDisplayWindow(const std::vector<std::string>& lines) = 0;
    virtual void closeDisplayWindow() = 0;
};

// Macro files by DOS name: reading, the current directory, and the file
// operations of MAKRO.
class MacroFiles {
public:
    virtual ~MacroFiles() = default;
    // 0; 401 when the file cannot be opened; 999 when it is too large.
    virtual int readMacro(std::string_view dosName, MacroFile& file) = 0;
    virtual bool exists(std::string_view dosName) const = 0;
    virtual std::string currentDirectory() const = 0;
    virtual void changeDirectory(std::string_view dosDirectory) = 0;
    virtual void deleteFile(std::string_view dosName) = 0;
    virtual void copyFile(std::string_view from, std::string_view to) = 0;
    // Prints the file's listing; 0, or 1 when it cannot be opened.
    virtual int printFileListing(std::string_view dosName) = 0;
};

// The macro editor's line cursor during a check run.
class MacroCheckCursor {
public:
    virtual ~MacroCheckCursor() = default;
    // Moves to the line the interpreter takes next; false when the editor
    // has no more lines.
    virtual bool nextLine() = 0;
    // Puts the cursor back on the line that failed.
    virtual void showFailingLine() = 0;
    // The check has ended: drop the line marks and redraw.
    virtual void finishCheck() = 0;
};

// The display window's lines for a file, its level, the line being run (as
// written) and the text after it.
std::vector<std::string> macroDisplayLines(std::string_view fileName, int level, std::string_view currentLine,
                                           const MacroFile& file, std::size_t nextLine, int lineCount);

// How the last outermost run ended: its result and the failing line as
// written (empty for 98 and 99), for reports outside a box.
struct MacroRunOutcome {
    int result = 0;
    std::string line;
};

class MacroInterpreter {
public:
    static constexpr int kMaxLevels = 6;
    static constexpr int kMaxWhileDepth = 21;
    static constexpr int kMaxCountDepth = 20;
    static constexpr int kMaxIfCheckDepth = 20;

    MacroInterpreter(MacroRunState& state, MacroValues& values, MacroEnvironment& environment,
                     MacroCommands& commands, MacroHost& host, MacroFiles& files);

    // The editor's cursor for check runs; may be null.
    void setCheckCursor(MacroCheckCursor* cursor) { checkCursor_ = cursor; }
    // At most this many lines per outermost run (0: no limit); when they
    // are used up the run stops as if Esc had been pressed.
    void setLineBudget(uint64_t lines) { lineBudget_ = lines; }
    // Errors of outermost runs are not shown in a box (headless runs report
    // the outcome themselves).
    void setQuietErrors(bool quiet) { quietErrors_ = quiet; }

    // The entry for callers outside the interpreter: runs the file from its
    // own directory with a fresh run state; its result.
    int runMacroFile(std::string_view fileName);
    // One macro level; 0 after a normal end (MAKRO ENDE too), else the code
    // that stopped it.
    int runMacroLines(std::string_view fileName);

    const MacroRunOutcome& lastOutcome() const { return outcome_; }
    uint64_t linesRun() const { return linesRun_; }
    MacroCommands& commands() { return commands_; }
    MacroEvaluator& evaluator() { return evaluator_; }

private:
    struct Level;
    struct CountEntry {
        int32_t counter = 0, end = 0, step = 1;
        int slot = -1;
        std::size_t position = 0;
    };

    int runLine(Level& level, MacroCursor cursor, int code);
    int condition(MacroCursor& cursor, bool& truth, bool allowThen, bool& thenTaken);
    int ifCommand(Level& level, MacroCursor& cursor);
    int whileCommand(Level& level, MacroCursor& cursor, bool end);
    int countCommand(Level& level, MacroCursor& cursor, bool end);
    int jumpCommand(Level& level, MacroCursor& cursor);
    int errorHandlerCommand(MacroCursor& cursor);
    int macroCommand(MacroCursor& cursor);
    int startCommand(MacroCursor& cursor);
    int controlCommand(MacroCursor& cursor);
    void skipIfBlock(Level& level);
    void skipWhileBlock(Level& level);
    void runErrorMacro(int error);
    void reportFailure(int result, std::string_view line);
    void closeDisplay();

    MacroRunState& state_;
    MacroValues& values_;
    MacroCommands& commands_;
    MacroHost& host_;
    MacroFiles& files_;
    MacroEvaluator evaluator_;
    MacroCheckCursor* checkCursor_ = nullptr;

    std::array<std::size_t, kMaxWhileDepth + 1> whileStack_{};
    int whileDepth_ = 0;
    std::array<CountEntry, kMaxCountDepth + 1> countStack_{};
    int countDepth_ = 0;
    int ifCheckDepth_ = 0;

    uint64_t lineBudget_ = 0;
    uint64_t linesRun_ = 0;
    bool quietErrors_ = false;
    MacroRunOutcome outcome_;
};

}  // namespace zz
