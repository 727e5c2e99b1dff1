#pragma once
// The macro interpreter as the program runs it: what built-in names read,
// the keyboard, the connection's idle step, boxes and the display window,
// macro files through the DOS layer, and the output of headless runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "macro/macro_environment.h"
#include "macro/macro_interpreter.h"
#include "macro/macro_run_state.h"
#include "macro/macro_values.h"

namespace zz {

class Decoder;
class DosFileSystem;
class FileSystem;
class HostInput;
class OnlineConnection;
class PageDirectory;
class PrimitiveTable;
class TickClock;
class UserDataStore;
struct Settings;

// What the program's parts give the macros. Functions stand for parts that
// come and go during the run (boxes need the dialog engine, which exists only
// once the main loop is prepared).
struct MacroRunnerParts {
    const Settings& settings;
    const UserDataStore& userData;
    DosFileSystem& dos;
    FileSystem& files;
    std::string homeDirectory;  // DOS form with its trailing backslash
    TickClock& clock;
    HostInput& input;
    OnlineConnection& connection;
    const Decoder& decoder;
    PrimitiveTable& primitives;
    bool vga = true;
    std::function<const PageDirectory*()> pages;
    // A message box; null while there is no screen to show one on.
    std::function<int(int kind, const std::vector<std::string>& lines)> messageBox;
    std::function<std::string(uint16_t number)> messageText;
    // Waits for input or the next tick (the program idles meanwhile).
    std::function<void()> waitTick;
    std::function<void()> redrawScreen;
    std::function<void()> present;
    // Printing a listing: opens the printer and answers whether it did.
    std::function<bool(std::string_view bytes)> printBytes;
    // Boxes are also written to standard error (headless runs).
    bool boxesToStderr = false;
};

class MacroRunner {
public:
    // `commands` act on the rest of the program and outlive the runner.
    MacroRunner(MacroRunnerParts parts, MacroCommands& commands);
    ~MacroRunner();

    void setScrambleKey(const TextScrambleKey& key) { values_.scrambleKey = key; }

    // Runs a macro file (a DOS name, relative to the current directory).
    int runMacroFile(const std::string& dosName);
    // A headless run: no boxes; the outcome is left for reportOutcome.
    int runQuietly(const std::string& dosName);
    // "Makro: Fehler 410 in Zeile: GEHEZU X" on standard error for a
    // failed run; nothing after success.
    void reportOutcome() const;
    // The variable table, one NAME=value line per variable in table order
    // (texts quoted and converted to UTF-8, numbers bare).
    std::string variableListing() const;

    MacroRunState& state() { return state_; }
    MacroValues& values() { return values_; }
    MacroInterpreter& interpreter() { return *interpreter_; }

private:
    class Environment;
    class Host;
    class Files;

    MacroRunnerParts p_;
    MacroRunState state_;
    MacroValues values_;
    MacroCommands* commands_ = nullptr;
    std::unique_ptr<Environment> environment_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<Files> files_;
    std::unique_ptr<MacroInterpreter> interpreter_;
};

}  // namespace zz
