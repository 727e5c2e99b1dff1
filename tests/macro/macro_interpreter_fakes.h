#pragma once
// What the interpreter reaches outside the macro folder, as fakes: macro
// files in memory, a host whose keyboard, boxes and clock a test scripts,
// commands that note what they were given, and the editor's line cursor.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "fake_macro_environment.h"
#include "macro/macro_errors.h"
#include "macro/macro_interpreter.h"
#include "platform/ascii_case.h"
#include "platform/memory_file_system.h"

namespace zz::testing {

// Macro files under "/m/" by upper-cased DOS name (directories are ignored).
class MemoryMacroFiles : public MacroFiles {
public:
    MemoryFileSystem memory;
    std::string current = "C:\\";
    std::vector<std::string> directories;  // every change, in order
    std::vector<std::string> operations;

    void add(std::string_view name, std::string_view text) { memory.addFile(hostPath(name), std::string(text)); }
    int readMacro(std::string_view dosName, MacroFile& file) override {
        ++reads;
        return readMacroFileHost(memory, hostPath(dosName), file);
    }
    bool exists(std::string_view dosName) const override { return memory.isFile(hostPath(dosName)); }
    std::string currentDirectory() const override { return current; }
    void changeDirectory(std::string_view dir) override {
        current = std::string(dir);
        directories.push_back(current);
    }
    void deleteFile(std::string_view name) override { operations.push_back("delete " + std::string(name)); }
    void copyFile(std::string_view from, std::string_view to) override {
        operations.push_back("copy " + std::string(from) + " " + std::string(to));
    }
    int printFileListing(std::string_view name) override {
        operations.push_back("print " + std::string(name));
        return 0;
    }
    int reads = 0;

    static std::string hostPath(std::string_view dosName) {
        const std::size_t cut = dosName.find_last_of("\\:");
        std::string name(cut == std::string_view::npos ? dosName : dosName.substr(cut + 1));
        for (char& c : name) c = asciiUpper(c);
        return "/m/" + name;
    }
};

class FakeMacroHost : public MacroHost {
public:
    // Keys: each poll takes one entry (true: an Esc was waiting).
    std::deque<bool> escapes;
    // After this many polls every poll sees Esc (-1: never).
    long escapeAfterPolls = -1;
    long polls = 0;
    int idleSteps = 0;
    int historyClears = 0;
    int ticks = 0;
    int bells = 0;
    CalendarTime clock{2026, 12, 16, 9, 5, 7};
    // Seconds the clock moves on per waited tick.
    int secondsPerTick = 0;
    std::deque<int> boxAnswers;  // answers of the next boxes (else 2000)
    std::vector<std::pair<int, std::vector<std::string>>> boxes;
    std::vector<std::vector<std::string>> displays;
    int displayCloses = 0;

    bool escapePressed() override {
        ++polls;
        if (escapeAfterPolls >= 0 && polls > escapeAfterPolls) return true;
        if (escapes.empty()) return false;
        const bool e = escapes.front();
        escapes.pop_front();
        return e;
    }
    void idleStep() override { ++idleSteps; }
    void clearReceiveHistory() override { ++historyClears; }
    void waitTick() override {
        ++ticks;
        clock.second += secondsPerTick;
        while (clock.second >= 60) {
            clock.second -= 60;
            if (++clock.minute == 60) {
                clock.minute = 0;
                clock.hour = (clock.hour + 1) % 24;
            }
        }
    }
    CalendarTime now() const override { return clock; }
    void bell() override { ++bells; }
    int messageBox(int kind, const std::vector<std::string>& lines) override {
        boxes.emplace_back(kind, lines);
        if (boxAnswers.empty()) return 2000;
        const int a = boxAnswers.front();
        boxAnswers.pop_front();
        return a;
    }
    std::string messageText(uint16_t number) const override { return "M" + std::to_string(number); }
    int displayLineCount() const override { return 4; }
    void drawDisplayWindow(const std::vector<std::string>& lines) override { displays.push_back(lines); }
    void closeDisplayWindow() override { ++displayCloses; }
};

// Notes every command word it is handed and answers `result`.
class NotingCommands : public MacroCommands {
public:
    std::vector<int> codes;
    std::vector<std::string> rests;  // the line behind the command word
    std::vector<bool> checkModes;
    int result = 0;
    int resets = 0;
    std::function<int(MacroCommandCall&)> action;

    void resetForRun() override { ++resets; }
    int run(MacroCommandCall& call) override {
        codes.push_back(call.code);
        rests.emplace_back(call.cursor.rest());
        checkModes.push_back(call.state.checkMode);
        return action ? action(call) : result;
    }
    int dataFileCount(int16_t& count) override {
        count = 0;
        return 0;
    }
};

class FakeCheckCursor : public MacroCheckCursor {
public:
    int lines = 0;      // lines the editor holds
    int taken = 0;
    int failingShown = 0;
    int finished = 0;
    bool nextLine() override {
        if (taken >= lines) return false;
        ++taken;
        return true;
    }
    void showFailingLine() override { ++failingShown; }
    void finishCheck() override { ++finished; }
};

// The interpreter with every fake around it.
struct InterpreterRig {
    MacroRunState state;
    MacroValues values;
    FakeMacroEnvironment environment;
    NotingCommands commands;
    FakeMacroHost host;
    MemoryMacroFiles files;
    MacroInterpreter interpreter{state, values, environment, commands, host, files};

    int run(std::string_view text, std::string_view name = "TEST.BPM") {
        files.add(name, text);
        return interpreter.runMacroFile(name);
    }
    // A number variable's value; -9999 when there is none.
    int number(std::string_view name) const {
        const MacroVariable* v = values.variables.find(name);
        return v && v->type == MacroVariableType::Number ? v->number : -9999;
    }
    std::string text(std::string_view name) const {
        const MacroVariable* v = values.variables.find(name);
        return v && v->type == MacroVariableType::String ? std::string(v->text.view()) : "<none>";
    }
};

}  // namespace zz::testing
