/*
 * Runs macro files by connecting the macro interpreter to the program through three adapters: one
 * answers questions about the program's state, one handles keys, boxes and the screen, and one
 * maps DOS file names to host files. MacroRunner builds the adapters first and the interpreter
 * last, and each adapter reaches the program through the runner's parts. Several parts are
 * optional callbacks, tested before use, so a macro can also run without a screen or printer.
 * After a run, the runner can report the outcome on standard error and list the variables.
 */
#include "app/program_macros.h"

#include <cstdio>
#include <ctime>

#include "access/connection.h"
#include "archive/page_directory.h"
#include "common/file_helpers.h"
#include "config/config_table.h"
#include "config/user_data.h"
#include "decoder/cept_decoder.h"
#include "macro/macro_errors.h"
#include "platform/code_page.h"
#include "platform/dos_files.h"
#include "platform/file_system.h"
#include "platform/host_input.h"
#include "platform/keys.h"
#include "platform/tick_clock.h"
#include "screen/primitives.h"
#include "ui/dialog_def.h"
#include "ui/message_box.h"

namespace zz {

// The interpreter names boxes and answers in its own terms; they must be the
// message box's.
static_assert(int(MacroBoxInformation) == int(BoxTitleInformation) && int(MacroBoxError) == int(BoxTitleError));
// The kind is handed on to the message box as a plain number, so the flags that choose the three
// step buttons must be part of it.
static_assert(int(MacroBoxSingleStep) == (BoxTitleInformation | BoxFlagContinueNormalCancel));
// The box's answer goes back to the interpreter unconverted; if one of these values drifted, a
// button would trigger the wrong step.
static_assert(int(MacroStepContinue) == int(CommandContinue) && int(MacroStepNormal) == int(CommandNormal) &&
              int(MacroStepCancel) == int(CommandCancel));

class MacroRunner::Environment : public MacroEnvironment {
public:
    Environment(MacroRunner& runner) : r_(runner) {}

    void userText(MacroUserText which, MacroText& out) const override {
        const UserData& u = r_.p_.userData.user;
        switch (which) {
        case MacroUserText::SubscriberNumber: out.assign(u.subscriberNumber); break;
        case MacroUserText::CoUserNumber: out.assign(u.coUserNumber); break;
        case MacroUserText::ConnectionId: out.assign(u.connectionId); break;
        case MacroUserText::PersonalPassword: out.assign(u.personalPassword); break;
        case MacroUserText::AdditionalPassword: out.assign(u.additionalPassword); break;
        }
    }
    // The text is cleared first, so an index outside 0 to 3 gives an empty path and not what the
    // caller had in it.
    void searchPath(int index, MacroText& out) const override {
        out.clear();
        if (index >= 0 && index < 4) out.assign(r_.p_.userData.paths.path[static_cast<size_t>(index)]);
    }
    void pageDirectoryPath(MacroText& out) const override { out.assign(r_.p_.settings.PAGEDIR); }
    void workingDirectory(MacroText& out) const override { out.assign(r_.p_.dos.currentDirectory()); }
    void homeDirectory(MacroText& out) const override { out.assign(r_.p_.homeDirectory); }
    int16_t connectionState() const override { return r_.p_.connection.connectionState(); }
    // A connect time of 0 means there is none to count from. The host clock can be set back during
    // a connection, so a negative span becomes 0: connected at 1000, the time 1090 gives 90 and
    // the time 990 gives 0.
    int64_t secondsSinceConnect() const override {
        const int64_t since = r_.p_.connection.connectTime();
        if (since == 0) return 0;
        const int64_t now = static_cast<int64_t>(std::time(nullptr));
        return now > since ? now - since : 0;
    }
    // Counts as 0 when the callback is not set, when it yields no directory, or when the directory
    // is not open; the index is touched only after all three tests.
    int16_t pageCount() const override {
        const PageDirectory* pages = r_.p_.pages ? r_.p_.pages() : nullptr;
        return pages && pages->isOpen() ? static_cast<int16_t>(pages->index().count()) : 0;
    }
    int dataFileCount(int16_t& count) override { return r_.commands_->dataFileCount(count); }
    int16_t decoderNumber() const override { return r_.p_.settings.DECODERNO; }
    int16_t modemSelection() const override { return r_.p_.settings.MODEMTYP; }
    CalendarTime now() const override { return r_.p_.clock.now(); }
    // The page memory counts rows and columns from 0, macros from 1.
    int cursorRow() const override { return r_.p_.decoder.page().cursorRow() + 1; }
    int cursorColumn() const override { return r_.p_.decoder.page().cursorColumn() + 1; }
    int pageRows() const override { return r_.p_.decoder.page().rows; }
    // Rows and columns count from 1 here, while the cells form one run, row after row. If a row
    // had 40 columns, row 2, column 3 would be cell (2 - 1) * 40 + 3 - 1 = 42. A position off the
    // page gives a default cell; the row limit is read from the page itself.
    PageCell pageCell(int row, int column) const override {
        const PageMemory& page = r_.p_.decoder.page();
        if (row < 1 || row > page.rows || column < 1 || column > kPageColumns) return PageCell{};
        return page.cell((row - 1) * kPageColumns + column - 1);
    }

private:
    MacroRunner& r_;
};

class MacroRunner::Host : public MacroHost {
public:
    Host(MacroRunner& runner) : r_(runner) {}

    bool escapePressed() override {
        // A signal ends a runaway macro like Esc, and the program after it.
        bool escape = quitSignalled();
        HostInput& in = r_.p_.input;
        in.pump();
        // Empties the whole key queue even once Esc is found, so an Esc behind other keys is still
        // noticed. The other keys are discarded and do not reach a later reader.
        while (in.keyWaiting())
            if (in.takeKey() == KeyEsc) escape = true;
        return escape;
    }
    void idleStep() override { r_.p_.connection.idleStep(); }
    void clearReceiveHistory() override { r_.p_.connection.receiveHistory().clear(); }
    void waitTick() override {
        if (r_.p_.waitTick) r_.p_.waitTick();
    }
    CalendarTime now() const override { return r_.p_.clock.now(); }
    void bell() override {
        std::fputc('\a', stdout);
        // Standard output may be buffered, and without a newline the bell could otherwise sound
        // much later.
        std::fflush(stdout);
    }
    // Writing to standard error and showing a box are independent: with both set up, the text
    // appears in both places. Without a box callback a fixed answer is returned, so the macro does
    // not wait for a user; for the single-step box it is "continue", which lets the run go on.
    int messageBox(int kind, const std::vector<std::string>& lines) override {
        if (r_.p_.boxesToStderr) {
            std::string all;
            // The space goes in front of each line after the first text, so "A" and "B" become "A
            // B" with no blank at either end.
            for (const std::string& line : lines) all += (all.empty() ? "" : " ") + cp437ToUtf8(line);
            std::fprintf(stderr, "%s\n", all.c_str());
        }
        if (!r_.p_.messageBox) return kind == MacroBoxSingleStep ? MacroStepContinue : 2000;
        return r_.p_.messageBox(kind, lines);
    }
    // Without message texts the number itself serves as the text.
    std::string messageText(uint16_t number) const override {
        return r_.p_.messageText ? r_.p_.messageText(number) : std::to_string(number);
    }
    int displayLineCount() const override { return r_.p_.vga ? 8 : 4; }
    void drawDisplayWindow(const std::vector<std::string>& lines) override {
        // A framed band over 80 text columns at the bottom of the screen,
        // lines 11 pixels apart; drawn straight on the screen so that the
        // line goes on receiving while it shows.
        PrimitiveTable& t = r_.p_.primitives;
        // Eleven pixels for each line plus ten for the border: 8 lines give 98 pixels, 4 lines
        // give 54. With maxY 479 and 8 lines the band runs from y 382 to 479.
        const int height = static_cast<int>(lines.size()) * 11 + 10;
        const int y2 = t.maxY();
        // The band stays 640 pixels wide and is centred on wider screens: maxX 639 gives x1 = 0,
        // maxX 799 gives x1 = 80 and x2 = 719.
        const int x1 = (t.maxX() + 1 - 640) / 2, x2 = x1 + 639;
        const int y1 = y2 - height + 1;
        const uint8_t back = r_.p_.settings.DLGBOXH, fore = r_.p_.settings.DLGTEXTV;
        t.fillRectWith(x1, y1, x2, y2, back);
        t.setPointColour(fore);
        drawFrame(t, x1 + 1, y1 + 1, x2 - 1, y2 - 1);
        t.setPatternColour(fore);
        t.setFillColour(back);
        // At 8 pixels a column, 78 characters take 624 pixels from x1 + 8 and end at x1 + 631,
        // inside the frame's right edge at x1 + 638. Longer lines are cut.
        for (size_t i = 0; i < lines.size(); ++i)
            drawMenuString(t, x1 + 8, y1 + 3 + static_cast<int>(i) * 11, std::string_view(lines[i]).substr(0, 78),
                           x1 + 8, y1);
        if (r_.p_.present) r_.p_.present();
    }
    // Nothing under the band was saved when it was drawn, so the whole screen is redrawn, and only
    // then presented.
    void closeDisplayWindow() override {
        if (r_.p_.redrawScreen) r_.p_.redrawScreen();
        if (r_.p_.present) r_.p_.present();
    }

private:
    MacroRunner& r_;
};

class MacroRunner::Files : public MacroFiles {
public:
    Files(MacroRunner& runner) : r_(runner) {}

    int readMacro(std::string_view dosName, MacroFile& file) override {
        return readMacroFile(r_.p_.dos, r_.p_.files, dosName, file);
    }
    // True only for a file; a name that cannot be resolved counts as not existing.
    bool exists(std::string_view dosName) const override {
        std::string host;
        return r_.p_.dos.resolve(dosName, false, host) == DosOk && r_.p_.files.isFile(host);
    }
    std::string currentDirectory() const override { return r_.p_.dos.currentDirectory(); }
    // A drive letter is handled first: C:\MAKRO selects drive C and then changes the directory
    // with the full name. The caller is not told whether either step worked.
    void changeDirectory(std::string_view directory) override {
        if (directory.size() >= 2 && directory[1] == ':') r_.p_.dos.changeDrive(directory[0]);
        r_.p_.dos.changeDirectory(directory);
    }
    // A name that does not resolve, or is not a file, is passed over silently.
    void deleteFile(std::string_view dosName) override {
        std::string host;
        if (r_.p_.dos.resolve(dosName, false, host) == DosOk && r_.p_.files.isFile(host)) r_.p_.files.removeFile(host);
    }
    // The zz:: is needed because this method's own name hides the free function inside the class.
    void copyFile(std::string_view from, std::string_view to) override { zz::copyFile(r_.p_.dos, from, to); }
    // Builds the whole listing in memory and passes it on in one call. Answers 1 when the file
    // cannot be found or read or there is no print callback; 0 means the listing was handed over.
    int printFileListing(std::string_view dosName) override {
        MacroFile file;
        std::string host, bytes;
        if (r_.p_.dos.resolve(dosName, false, host) != DosOk || r_.p_.files.readFile(host, bytes) != DosOk) return 1;
        if (!r_.p_.printBytes) return 1;
        const CalendarTime c = r_.p_.clock.now();
        char when[40];
        std::snprintf(when, sizeof when, "%02d.%02d.%04d %02d:%02d:%02d", c.day, c.month, c.year, c.hour, c.minute,
                      c.second);
        // The printer is initialised (ESC @) before the listing, as for every printout.
        std::string out = "\x1b@\r\n\r\nMakrodatei: " + std::string(dosName) + std::string(10, ' ') + when + "\r\n" +
                          std::string(78, '-') + "\r\n";
        size_t at = 0;
        while (at < bytes.size()) {
            // The last line may lack its newline and then ends with the file. For "A\r\nB" the
            // newline is at 2, giving "A" once the \r is removed; then at = 3, nothing is found,
            // end = 4 gives "B", and at = 5 ends the loop. A final newline adds no empty line.
            size_t end = bytes.find('\n', at);
            if (end == std::string::npos) end = bytes.size();
            std::string line = bytes.substr(at, end - at);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Anything past 256 characters of a line is left out, not wrapped.
            out += line.substr(0, 256) + "\r\n";
            at = end + 1;
        }
        out += '\f';
        r_.p_.printBytes(out);
        return 0;
    }

private:
    MacroRunner& r_;
};

// The adapters only store a reference to the runner here, so they can be made before it is
// complete. The interpreter needs all three and is therefore created in the body. Both parts and
// adapters point at objects that must outlive the runner, and the runner must keep its address.
MacroRunner::MacroRunner(MacroRunnerParts parts, MacroCommands& commands)
    : p_(std::move(parts)),
      commands_(&commands),
      environment_(std::make_unique<Environment>(*this)),
      host_(std::make_unique<Host>(*this)),
      files_(std::make_unique<Files>(*this)) {
    interpreter_ = std::make_unique<MacroInterpreter>(state_, values_, *environment_, *commands_, *host_, *files_);
}

// Defined here because the nested adapter classes are complete only in this file, and destroying
// the pointers to them needs the full types.
MacroRunner::~MacroRunner() = default;

int MacroRunner::runMacroFile(const std::string& dosName) {
    interpreter_->setQuietErrors(false);
    return interpreter_->runMacroFile(dosName);
}

// Error display is off for this one run and on again before returning. The outcome is still
// recorded by the interpreter, so reportOutcome can print it afterwards.
int MacroRunner::runQuietly(const std::string& dosName) {
    interpreter_->setQuietErrors(true);
    const int result = interpreter_->runMacroFile(dosName);
    interpreter_->setQuietErrors(false);
    return result;
}

void MacroRunner::reportOutcome() const {
    const MacroRunOutcome& o = interpreter_->lastOutcome();
    if (o.result == 0) return;
    std::fprintf(stderr, "Makro: Fehler %d in Zeile: %s\n", o.result, cp437ToUtf8(o.line).c_str());
}

// One line for each slot in use, in slot order and in UTF-8: a number appears as NAME=12, a text
// as NAME="abc". With no variables the result is empty.
std::string MacroRunner::variableListing() const {
    std::string out;
    const VariableTable& vars = values_.variables;
    for (int slot = 0; slot < kMacroVariableSlots; ++slot) {
        if (!vars.inUse(slot)) continue;
        const MacroVariable& v = vars.at(slot);
        out += cp437ToUtf8(std::string(v.name.view()));
        out += '=';
        if (v.type == MacroVariableType::Number) out += std::to_string(v.number);
        else out += "\"" + cp437ToUtf8(std::string(v.text.view())) + "\"";
        out += '\n';
    }
    return out;
}

}  // namespace zz
