/*
 * Stands in for the program around the macro commands. Effects are appended as text to calls, sent
 * or printed, in the order they happen, while queries answer from public fields that a test fills
 * beforehand. Files are found through resolvePath, which leads to names in the memory file system,
 * and waits take their answers from a queue. The logs are not emptied between macro lines, so a
 * test that runs several lines on one host sees the entries of all of them.
 */
#pragma once
// A macro command host that records every call, with its files in memory
// under /D (DOS names resolve to upper case there), a page of rows the test
// sets, and a small page directory.
#include <array>
#include <string>
#include <vector>

#include "macro/macro_command_host.h"
#include "platform/ascii_case.h"
#include "config/config_table.h"
#include "platform/memory_file_system.h"

namespace zz::testing {

class FakeCommandHost : public MacroCommandHost {
public:
    MemoryFileSystem memory;
    std::vector<std::string> calls;  // "what arg" for every effect
    std::string sent;                // bytes sent, raw ones marked "<raw>"
    int16_t state = 1;
    bool shellOn = false;
    std::vector<int> waitResults;  // answers of the next waits, then 99
    // Indexed from 0; a row may be shorter than the 40 columns, as rowText pads it.
    std::array<std::string, 24> rows;
    int rowCount = 24;
    std::vector<std::string> pages;
    // Set by the test alone: showPage records its call but does not move this.
    int current = 0;
    int dialogResult = 0, dialogButton = 1;
    MacroDialog lastDialog;
    // Returned unchanged by printerInitialise; any nonzero value also makes printerBytes answer 1
    // and drop its bytes.
    int printerFails = 0;
    std::string printed;

    FileSystem& files() override { return memory; }
    // Maps maske.dlg to /D/MASKE.DLG, so a test must add its files under the upper-case name. An
    // empty path gives 3 and leaves hostPath as it was. Directory parts are not split off, and the
    // flag is ignored.
    int resolvePath(std::string_view dosPath, bool, std::string& hostPath) override {
        if (dosPath.empty()) return 3;
        hostPath = "/D/" + asciiUpper(dosPath);
        return 0;
    }
    void showInformation(std::string_view text) override { calls.push_back("box " + std::string(text)); }
    void showMessage(int, uint16_t number) override { calls.push_back("message " + std::to_string(number)); }
    // settings() hands out this very object, so a test can set values before a line runs and read
    // the changed ones afterwards.
    Settings config;
    Settings& settings() override { return config; }
    void screenSettingsChanged() override { calls.push_back("screen"); }
    std::string decoderList;
    bool decoderListThere = true;
    int restartResult = 0;
    // The bytes are filled in even when the answer is false, so the caller has to go by the return
    // value.
    bool readDecoderList(std::string& bytes) override {
        bytes = decoderList;
        return decoderListThere;
    }
    // Notes the driver and index as they stand at the moment of the call, which shows whether the
    // settings were changed before the restart.
    int restartAccess() override {
        calls.push_back("restart " + config.DRIVER + " " + std::to_string(config.INDEX));
        return restartResult;
    }
    void modemCodeChanged() override { calls.push_back("modem " + std::to_string(config.MODEMCODE)); }
    int loadUserData(std::string_view name) override { return record("user " + std::string(name)); }
    int loadCountry(std::string_view name) override { return record("country " + std::string(name)); }
    // The field text and the button are written even when dialogResult reports a failure. The
    // dialog is copied, so the test can look at it after the command has returned.
    int runMacroDialog(const MacroDialog& dialog, InputFieldTexts& fields, int& button) override {
        lastDialog = dialog;
        fields.field[0].assign("typed");
        button = dialogButton;
        return dialogResult;
    }
    bool shellTakesServiceText() const override { return shellOn; }
    int runShell(std::string_view command) override {
        calls.push_back("shell " + std::string(command));
        return 0;
    }
    int16_t connectionState() const override { return state; }
    int connect() override {
        calls.push_back("connect");
        return 0;
    }
    void disconnect() override { calls.push_back("disconnect"); }
    // The mark goes in front of each raw piece: "A" sent plainly and then "B" sent raw leave
    // "A<raw>B".
    int sendText(std::string_view text, bool raw) override {
        sent += raw ? "<raw>" + std::string(text) : std::string(text);
        return 0;
    }
    // Records the wait first, then takes the oldest scripted answer. With waitResults {0, 1} the
    // first two waits get 0 and 1 and a third gets 99.
    int nextWait(std::string what) {
        calls.push_back(std::move(what));
        if (waitResults.empty()) return 99;
        const int r = waitResults.front();
        waitResults.erase(waitResults.begin());
        return r;
    }
    int waitForText(int seconds, std::string_view text) override {
        return nextWait("wait " + std::to_string(seconds) + " " + std::string(text));
    }
    int waitForRowText(int seconds, int row, std::string_view text) override {
        return nextWait("waitrow " + std::to_string(seconds) + " " + std::to_string(row) + " " + std::string(text));
    }
    // Returns at once and takes nothing from waitResults.
    int pause(int seconds) override {
        calls.push_back("pause " + std::to_string(seconds));
        return 0;
    }
    void endOfPageMark(MacroText& out) const override { out.assign("\x1a"); }
    void setDisplaySwitch(MacroDisplaySwitch which, int mode) override {
        calls.push_back("switch " + std::to_string(static_cast<int>(which)) + " " + std::to_string(mode));
    }
    void endProgram() override { calls.push_back("end"); }
    int pageRows() const override { return rowCount; }
    // The row is brought to exactly 40 characters before the part is cut out: "ABC" with column 1
    // and count 4 gives "BC" and two blanks. The row must lie within the array and the column must
    // not exceed 40, where substr throws; a count running past the end is shortened.
    void rowText(int column, int row, int count, MacroText& out) const override {
        std::string text = rows[static_cast<std::size_t>(row)];
        text.resize(40, ' ');
        out.assign(std::string_view(text).substr(static_cast<std::size_t>(column), static_cast<std::size_t>(count)));
    }
    int pageCount() override { return static_cast<int>(pages.size()); }
    // Compares names exactly, case included, and gives the index of the first match or -1.
    int findPage(std::string_view name) override {
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (pages[i] == name) return static_cast<int>(i);
        return -1;
    }
    int currentPage() override { return current; }
    // Adds the index behind the text when it is not negative, so record("show", 3) notes "show 3"
    // and calls without an index note the bare word. It answers 0, which makes the page commands
    // built on it succeed.
    int record(std::string what, int index = -1) {
        if (index >= 0) what += " " + std::to_string(index);
        calls.push_back(std::move(what));
        return 0;
    }
    int showPage(int index) override { return record("show", index); }
    int storePage(std::string_view name) override { return record("store " + std::string(name)); }
    int printScreen() override { return record("printscreen"); }
    int deletePage(int index) override { return record("delete", index); }
    // The new name comes before the index in the note, as in "rename NEU 2".
    int renamePage(int index, std::string_view name) override { return record("rename " + std::string(name), index); }
    int copyPage(int index, std::string_view dir) override { return record("copy " + std::string(dir), index); }
    int printDirectory() override { return record("printdir"); }
    int deleteDirectory() override { return record("deletedir"); }
    int changeDirectory(std::string_view name) override { return record("chdir " + std::string(name)); }
    int listDirectory() override { return record("list"); }
    int restoreDirectory() override { return record("restore"); }
    int slideShow(int seconds, bool graphic) override {
        return record("slides " + std::to_string(seconds) + (graphic ? " graphic" : " all"));
    }
    int printerInitialise() override { return printerFails; }
    int printerBytes(std::string_view bytes) override {
        if (printerFails) return 1;
        printed += bytes;
        return 0;
    }
};

}  // namespace zz::testing
