#pragma once
// What the macro commands need from the rest of the program: files, boxes
// and dialogs, the shell, the online connection, the page on screen, the
// page archive and the printer. The program implements it; tests hand in a
// fake. Every call returns at once in check mode because the commands never
// make one then.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "macro/fixed_text.h"
#include "macro/macro_variables.h"

namespace zz {

class FileSystem;
struct Settings;

// A dialog read from a dialog definition file; every element fits the
// dialog's size.
struct MacroDialogButton {
    FixedText<9> label;
    int x = 0, y = 0;
};
// type: 0 for any printable character, else the letter Z B D H G K V.
struct MacroDialogField {
    FixedText<30> label;
    int x = 0, y = 0, width = 0, length = 0;
    char type = 0;
};
struct MacroDialogText {
    FixedText<50> text;
    int x = 0, y = 0;
};
struct MacroDialog {
    static constexpr int kMaxButtons = 9;
    static constexpr int kMaxFields = 9;
    static constexpr int kMaxTexts = 10;
    int width = 10, height = 5;
    FixedText<50> title;
    std::array<MacroDialogButton, kMaxButtons> buttons;
    std::array<MacroDialogField, kMaxFields> fields;
    std::array<MacroDialogText, kMaxTexts> texts;
    int buttonCount = 0, fieldCount = 0, textCount = 0;
};

// The display switches of the online words: 0 off, 1 on, 2 toggle.
enum class MacroDisplaySwitch { PlainDisplay, Reveal, Colours, KeepAlive };

class MacroCommandHost {
public:
    virtual ~MacroCommandHost() = default;

    // Files: DOS paths resolve to host paths (names found without regard to
    // case); the bytes go through the file system.
    virtual FileSystem& files() = 0;
    // 0, or the DOS error of the path.
    virtual int resolvePath(std::string_view dosPath, bool forCreate, std::string& hostPath) = 0;

    // MELDUNG: an information box; returns when the user closed it.
    virtual void showInformation(std::string_view text) = 0;
    // A numbered message in a box of `kind` (MessageBoxKind).
    virtual void showMessage(int kind, uint16_t number) = 0;
    // DIALOG: shows the dialog, the fields editing `fields`; 0 with the
    // number of the button (1 = first or Enter, 2 = second or Esc), or 906
    // when it cannot be opened.
    virtual int runMacroDialog(const MacroDialog& dialog, InputFieldTexts& fields, int& button) = 0;

    // DOS and AUSFUEHREN: true when the host option lets text from the
    // service build shell commands.
    virtual bool shellTakesServiceText() const = 0;
    // Runs the command (empty: an interactive shell); 0 when it ran.
    virtual int runShell(std::string_view command) = 0;

    // The online connection: 0 offline, -1 connecting, 1 online, -2 hanging up.
    virtual int16_t connectionState() const = 0;
    virtual int connect() = 0;
    virtual void disconnect() = 0;
    // 0, or 99 after a missing echo; nothing is sent while offline.
    virtual int sendText(std::string_view text, bool raw) = 0;
    // 0 when the text arrived among the last received bytes, 1 after Esc,
    // 99 after the time-out or the loss of the line.
    virtual int waitForText(int seconds, std::string_view text) = 0;
    // 1 when the text stands in the first 40 characters of the row (from 0)
    // or after Esc, 99 after the time-out or the loss of the line.
    virtual int waitForRowText(int seconds, int row, std::string_view text) = 0;
    // 0 after the time, 1 after Esc.
    virtual int pause(int seconds) = 0;
    // The end-of-page mark of the country profile.
    virtual void endOfPageMark(MacroText& out) const = 0;
    virtual void setDisplaySwitch(MacroDisplaySwitch which, int mode) = 0;
    // Ends the program as a normal end, once the macro run has returned.
    virtual void endProgram() = 0;

    // The page on screen: its row count and the characters of a row as shown
    // (column and row from 0).
    virtual int pageRows() const = 0;
    virtual void rowText(int column, int row, int count, MacroText& out) const = 0;

    // The current page directory. Indexes count from 0; results above 3 are
    // the operations' error codes.
    virtual int pageCount() = 0;
    virtual int findPage(std::string_view name) = 0;  // -1 when none
    virtual int currentPage() = 0;
    virtual int showPage(int index) = 0;
    virtual int storePage(std::string_view name) = 0;  // empty: the default name
    virtual int printScreen() = 0;
    virtual int deletePage(int index) = 0;
    virtual int renamePage(int index, std::string_view newName) = 0;
    virtual int copyPage(int index, std::string_view directory) = 0;
    virtual int printDirectory() = 0;
    virtual int deleteDirectory() = 0;
    virtual int changeDirectory(std::string_view name) = 0;
    virtual int listDirectory() = 0;
    virtual int restoreDirectory() = 0;
    virtual int slideShow(int seconds, bool graphicPagesOnly) = 0;

    // OPTION: the settings of the run, and what must follow a change.
    virtual Settings& settings() = 0;
    virtual void screenSettingsChanged() = 0;  // colours or mouse panel: lay out and redraw
    virtual int loadUserData(std::string_view name) = 0;  // 0 or the failure's error code
    virtual int loadCountry(std::string_view name) = 0;
    // MODEMCODE changed: passed on to the access driver.
    virtual void modemCodeChanged() = 0;
    // The decoder list file of the home directory; false when it cannot be read.
    virtual bool readDecoderList(std::string& bytes) = 0;
    // Loads and starts the access driver of the settings: 0, or 530 when it
    // did not start (an ISDN access then falls back to the null driver).
    virtual int restartAccess() = 0;

    // The printer port: 0, or non-zero when it failed (after the user gave up).
    virtual int printerInitialise() = 0;
    virtual int printerBytes(std::string_view bytes) = 0;
};

}  // namespace zz
