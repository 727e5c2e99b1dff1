/*
 * Runs the macro commands that reach outside the macro: run picks a method by the command's code,
 * and that method reads sub-words and arguments from the call's cursor, then has the host act.
 * Arguments are read in check mode too, so that mistakes in a line are found, but the commands
 * then stop before they act. Values for the macro to look at later, such as a found position or a
 * dialog's button, go into the evaluator's values. The printer's open state and the data file last
 * from one command to the next until resetForRun clears them.
 */
#include "macro/macro_commands.h"

#include <algorithm>

#include "macro/macro_command_args.h"
#include "macro/macro_dialog_file.h"
#include "macro/macro_errors.h"
#include "macro/macro_keywords.h"
#include "platform/ascii_case.h"
#include "platform/file_system.h"

namespace zz {

namespace {

constexpr int kDefaultWaitSeconds = 60;
constexpr int kPageColumns = 40;
// Dialog definition files are small; a larger one is read only this far.
constexpr std::size_t kDialogFileLimit = 1 << 20;

// Tries each start in the haystack, ignoring the case of ASCII letters: "btx" in "Im BTX" is found
// with at = 3. An empty needle matches at 0, and at keeps its old value when nothing is found.
bool containsUpper(std::string_view haystack, std::string_view needle, std::size_t& at) {
    if (needle.size() > haystack.size()) return false;
    for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && asciiUpper(haystack[i + k]) == asciiUpper(needle[k])) ++k;
        if (k == needle.size()) {
            at = i;
            return true;
        }
    }
    return false;
}

// A page named by a string or numbered from 1: its index, or 222.
int pageIndex(MacroCommandHost& host, const TermValue& term, int& index) {
    // A string is looked up by name and a number is checked against the page count: with 5 pages,
    // 5 gives index 4, while 0 and 6 are not found. The index is fit for use only when the result
    // is MacroOk.
    if (term.kind == TermKind::String) {
        index = host.findPage(term.text.view());
        return index < 0 ? MacroErrorPageNotFound : MacroOk;
    }
    if (term.number < 1 || term.number > host.pageCount()) return MacroErrorPageNotFound;
    index = term.number - 1;
    return MacroOk;
}

}  // namespace

// Forgets an open printer without sending it anything, so a new run has to open it again before it
// can print.
void HostMacroCommands::resetForRun() {
    printerOpen_ = false;
    dataFile_.reset();
}

// Reads no further than the word that selects the method; the cursor is left at the arguments,
// where the chosen method goes on. A code without a case here is a syntax error.
int HostMacroCommands::run(MacroCommandCall& call) {
    switch (call.code) {
    case KwBtx: {
        MacroToken word;
        nextMacroToken(call.cursor, word);
        return online(call, findKeyword(word.view(), KeywordsBtx));
    }
    case KwAnwahl:
    case KwAbwahl:
    case KwAttribute:
    case KwAufdecken:
    case KwFarbe:
    case KwTimeout:
    case KwSenden:
    case KwLesen:
    case KwWarten:
    case KwSuchen:
    case KwEnde:
    case KwText: {
        // Handed over at the start of the line, the word is read again among
        // the online words; behind it, its code stands.
        if (call.cursor.position == 0) {
            MacroToken word;
            nextMacroToken(call.cursor, word);
            return online(call, findKeyword(word.view(), KeywordsBtx));
        }
        return online(call, call.code);
    }
    case KwSeite: return page(call);
    case KwVerzeichnis: return directory(call);
    case KwDrucker: return printer(call);
    case KwDatei: return dataFile_.run(call);
    case KwDialog: return dialog(call);
    case KwMeldung: return message(call);
    case KwDos: return shell(call);
    case KwKurzwahl: return shortDial(call);
    case KwEditor: return editor(call);
    case KwOption: return option(call);
    default: return MacroErrorSyntax;
    }
}

// The word is a keyword code that run has already looked up, so the cursor stands behind it. A
// word that is not an online word ends in the syntax error.
int HostMacroCommands::online(MacroCommandCall& call, int word) {
    const bool check = call.state.checkMode;
    switch (word) {
    case KwAnwahl: return check ? MacroOk : host_.connect();
    case KwAbwahl:
        if (!check) host_.disconnect();
        return MacroOk;
    case KwAttribute: return onOff(call, MacroDisplaySwitch::PlainDisplay);
    case KwAufdecken: return onOff(call, MacroDisplaySwitch::Reveal);
    case KwFarbe: return onOff(call, MacroDisplaySwitch::Colours);
    case KwTimeout: return onOff(call, MacroDisplaySwitch::KeepAlive);
    case KwSenden: return send(call);
    case KwLesen: return readRow(call);
    case KwWarten: return wait(call);
    case KwSuchen: return searchPage(call);
    case KwEnde:
        if (check) return MacroOk;
        // The host ends the program only after the macro run has returned, so the flag is set and
        // the end-of-level result sent back to bring the run to its end.
        call.state.programEnding = true;
        host_.endProgram();
        return MacroEndLevel;
    default: return MacroErrorSyntax;
    }
}

// Reads an optional switch position: a bare word with E is on and one with A is off, as are the
// numbers 1 and 0 and strings starting with either letter. Without an argument the mode stays 2,
// which toggles.
int HostMacroCommands::onOff(MacroCommandCall& call, MacroDisplaySwitch which) {
    int mode = 2;
    MacroToken token;
    // Bare words are only peeked at first, so that anything else is still there to be evaluated as
    // a term.
    if (peekToken(call.cursor, token) && (token[0] == 'E' || token[0] == 'A')) {
        nextMacroToken(call.cursor, token);
        mode = token[0] == 'E' ? 1 : 0;
    } else {
        TermValue value;
        if (int r = optionalTerm(call, value)) return r;
        if (value.kind == TermKind::Number) {
            if (value.number != 0 && value.number != 1) return MacroErrorArgumentKind;
            mode = value.number;
        } else if (value.kind == TermKind::String) {
            // An empty string has no first character to read; it becomes 0 and is turned down as
            // the wrong kind.
            const char first = value.text.empty() ? 0 : asciiUpper(value.text[0]);
            if (first != 'E' && first != 'A') return MacroErrorArgumentKind;
            mode = first == 'E' ? 1 : 0;
        }
    }
    if (!call.state.checkMode) host_.setDisplaySwitch(which, mode);
    return MacroOk;
}

int HostMacroCommands::send(MacroCommandCall& call) {
    MacroText text;
    const int r = call.evaluator.evalStringExpression(call.cursor, text);
    if (isMacroError(r)) return r;
    // An expression cut at 255 characters would send half a request.
    if (r != 0) return MacroOk;
    // Offline, the command succeeds without sending, so a macro does not stop here.
    if (call.state.checkMode || host_.connectionState() == 0) return MacroOk;
    return host_.sendText(text.view(), call.evaluator.values().rawBytes);
}

// Takes a row, an optional column and length, and the name of the variable that receives the
// characters. Column and length are numbers; the first term that is not one is put back, since it
// may be the variable's name.
int HostMacroCommands::readRow(MacroCommandCall& call) {
    TermValue row;
    if (int r = requireNumber(call, row)) return r;
    int column = 1, length = kPageColumns;
    {
        MacroCursor back = call.cursor;
        TermValue t;
        if (int r = optionalTerm(call, t)) return r;
        if (t.kind == TermKind::Number) {
            column = t.number;
            // The mark moves on behind the column, so that a missing length puts back only the
            // term after it and the column is not read twice.
            back = call.cursor;
            if (int r = optionalTerm(call, t)) return r;
            if (t.kind == TermKind::Number) length = t.number;
            else call.cursor = back;
        } else {
            call.cursor = back;
        }
    }
    // The variable is set through a cursor standing before its name, so the place is kept before
    // the name is consumed to prove that it is there.
    const MacroCursor nameAt = call.cursor;
    MacroToken name;
    if (!nextMacroToken(call.cursor, name)) return MacroErrorArgumentMissing;
    if (call.state.checkMode) return MacroOk;
    // Row 30 on a page of 24 rows reads row 24, and row 0 reads row 1.
    const int rowNumber = std::max(1, std::min<int>(row.number, host_.pageRows()));
    column = std::clamp(column, 1, kPageColumns);
    // The length may reach the right edge and no further: column 35 leaves 41 - 35 = 6 characters,
    // so a length of 40 becomes 6. The column has to be clamped before this.
    length = std::clamp(length, 0, kPageColumns + 1 - column);
    MacroText text;
    host_.rowText(column - 1, rowNumber - 1, length, text);
    return call.evaluator.setStringVariable(nameAt, text.view(), true);
}

// Reads optional seconds, then either the end of the line for a plain pause, the end-of-page word,
// or a text with an optional row. A negative time counts as 0, a missing one as 60.
int HostMacroCommands::wait(MacroCommandCall& call) {
    int seconds = kDefaultWaitSeconds;
    bool secondsGiven = false;
    {
        MacroCursor back = call.cursor;
        TermValue t;
        if (int r = optionalTerm(call, t)) return r;
        if (t.kind == TermKind::Number) {
            seconds = std::max<int>(0, t.number);
            secondsGiven = true;
        } else {
            // The first term was the text to wait for, not a time, so it is put back to be read
            // below.
            call.cursor = back;
        }
    }
    MacroToken token;
    if (!peekToken(call.cursor, token)) {
        if (call.state.checkMode) return MacroOk;
        return host_.pause(seconds) == 0 ? MacroOk : 1;
    }
    (void)secondsGiven;
    MacroText text;
    // Below 0 means no particular row. Row 5 of the macro becomes 4 for the host; row 0 becomes -1
    // and so waits for the text anywhere.
    int row = -1;
    const std::string_view word = token.view();
    if (word[0] == 'E' && word.find("END") != std::string_view::npos) {
        nextMacroToken(call.cursor, token);
        if (!call.state.checkMode) host_.endOfPageMark(text);
    } else {
        TermValue t;
        if (int r = requireString(call, t)) return r;
        text.assign(t.text.view());
        TermValue rowTerm;
        if (int r = optionalTerm(call, rowTerm)) return r;
        if (rowTerm.kind == TermKind::String) return MacroErrorArgumentKind;
        if (rowTerm.kind == TermKind::Number) row = rowTerm.number - 1;
    }
    if (call.state.checkMode) return MacroOk;
    // A time-out starts the same wait again with the full seconds, unless the macro treats
    // time-outs as errors. Arrival of the text and Esc leave the loop at once.
    for (;;) {
        const int r = row < 0 ? host_.waitForText(seconds, text.view())
                              : host_.waitForRowText(seconds, row, text.view());
        // Waiting on for a line that is gone would never end.
        if (r != MacroErrorTimeout || call.state.timeoutIsError || host_.connectionState() == 0) return r;
    }
}

// What found means depends on the numbers given. With none or two it is the first row holding the
// text, on the whole page or within that range; with one it is the column in that row. Rows and
// columns count from 1, and 0 means not found.
int HostMacroCommands::searchPage(MacroCommandCall& call) {
    TermValue text, first, second;
    if (int r = requireString(call, text)) return r;
    if (int r = optionalTerm(call, first)) return r;
    if (first.kind == TermKind::String) return MacroErrorArgumentKind;
    if (first.kind == TermKind::Number) {
        if (int r = optionalTerm(call, second)) return r;
        if (second.kind == TermKind::String) return MacroErrorArgumentKind;
    }
    if (call.state.checkMode) return MacroOk;
    int16_t& found = call.evaluator.values().found;
    // Cleared before the search, so that a result of an earlier search cannot pass for a hit.
    found = 0;
    const int rows = host_.pageRows();
    MacroText row;
    std::size_t at = 0;
    // Leaves the offset of the match in at, which the search in a single row needs for its column.
    auto rowHolds = [&](int r) {
        host_.rowText(0, r - 1, kPageColumns, row);
        return containsUpper(row.view(), text.text.view(), at);
    };
    // In the returns below, the comma stores the row in found and then yields MacroOk as the
    // result.
    if (first.kind == TermKind::None) {
        for (int r = 1; r <= rows; ++r)
            if (rowHolds(r)) return found = static_cast<int16_t>(r), MacroOk;
    } else if (second.kind == TermKind::None) {
        // A match at offset 4 of the row gives column 5. A row outside the page is not read and
        // leaves found at 0.
        if (first.number >= 1 && first.number <= rows && rowHolds(first.number)) found = static_cast<int16_t>(at + 1);
    } else {
        // The range is cut to the page: rows 5 to 99 on 24 rows search 5 to 24. A first row behind
        // the last searches nothing.
        const int last = std::min<int>(second.number, rows);
        for (int r = std::max<int>(1, first.number); r <= last; ++r)
            if (rowHolds(r)) return found = static_cast<int16_t>(r), MacroOk;
    }
    return MacroOk;
}

// The sub-word selects the operation. Pages may be given by name or by number from 1; pageIndex
// turns both into the index from 0 that the host expects, and only after the check mode test,
// since it asks the host.
int HostMacroCommands::page(MacroCommandCall& call) {
    MacroToken word;
    nextMacroToken(call.cursor, word);
    const int code = findKeyword(word.view(), KeywordsPage);
    const bool check = call.state.checkMode;
    TermValue first, second;
    int index = 0;
    switch (code) {
    case KwSuchen:
        if (int r = requireString(call, first)) return r;
        // A missing page comes back as -1 and so gives 0; index 0 gives 1, the number by which the
        // macro can name the page.
        if (!check) call.evaluator.values().found = static_cast<int16_t>(host_.findPage(first.text.view()) + 1);
        return MacroOk;
    case KwLaden:
    case KwLoeschen:
        if (int r = optionalTerm(call, first)) return r;
        if (check) return MacroOk;
        if (first.kind == TermKind::None) {
            // An empty directory has no current page to fall back on: loading then does nothing
            // and succeeds, while deleting reports that the page was not found.
            if (host_.pageCount() == 0) return code == KwLaden ? MacroOk : MacroErrorPageNotFound;
            index = host_.currentPage();
        } else if (int r = pageIndex(host_, first, index)) {
            return r;
        }
        return code == KwLaden ? host_.showPage(index) : host_.deletePage(index);
    case KwSpeichern:
        if (int r = optionalTerm(call, first)) return r;
        if (first.kind == TermKind::Number) return MacroErrorArgumentKind;
        return check ? MacroOk : host_.storePage(first.text.view());
    case KwDrucken: return check ? MacroOk : host_.printScreen();
    case KwUmbenennen:
    case KwKopieren: {
        // Evaluated directly rather than through requireString or requireNumber, because the page
        // may be given as either kind.
        const int r1 = call.evaluator.evalTerm(call.cursor, first);
        if (isMacroError(r1)) return r1;
        if (r1 == 0) return MacroErrorArgumentMissing;
        if (int r = requireString(call, second)) return r;
        if (check) return MacroOk;
        if (int r = pageIndex(host_, first, index)) return r;
        return code == KwUmbenennen ? host_.renamePage(index, second.text.view())
                                    : host_.copyPage(index, second.text.view());
    }
    default: return MacroErrorNoSubWord;
    }
}

// Each sub-word acts on the current page directory; only changing it and the slide show read
// arguments.
int HostMacroCommands::directory(MacroCommandCall& call) {
    MacroToken word;
    nextMacroToken(call.cursor, word);
    const int code = findKeyword(word.view(), KeywordsDirectory);
    const bool check = call.state.checkMode;
    switch (code) {
    case KwDrucken: return check ? MacroOk : host_.printDirectory();
    case KwLoeschen: return check ? MacroOk : host_.deleteDirectory();
    case KwListen: return check ? MacroOk : host_.listDirectory();
    case KwRestaurieren: return check ? MacroOk : host_.restoreDirectory();
    case KwWechseln: {
        TermValue name;
        if (int r = requireString(call, name)) return r;
        return check ? MacroOk : host_.changeDirectory(name.text.view());
    }
    case KwDiashow: {
        TermValue seconds, kind;
        if (int r = optionalTerm(call, seconds)) return r;
        if (seconds.kind == TermKind::String) return MacroErrorArgumentKind;
        // The second number is looked for only behind a first one, so the choice of pages cannot
        // be given without the time.
        if (seconds.kind == TermKind::Number) {
            if (int r = optionalTerm(call, kind)) return r;
            if (kind.kind == TermKind::String) return MacroErrorArgumentKind;
        }
        if (check) return MacroOk;
        // Without a time each page has 15 seconds, and a negative time becomes 0. A second number
        // other than 0 limits the show to graphic pages.
        const int time = seconds.kind == TermKind::Number ? std::max<int>(0, seconds.number) : 15;
        return host_.slideShow(time, kind.kind == TermKind::Number && kind.number != 0);
    }
    default: return MacroErrorNoSubWord;
    }
}

// Opening comes first, then sending any number of lines, then closing. The open flag carries this
// order from one command to the next.
int HostMacroCommands::printer(MacroCommandCall& call) {
    MacroToken word;
    nextMacroToken(call.cursor, word);
    const int code = findKeyword(word.view(), KeywordsPrinter);
    const bool check = call.state.checkMode;
    switch (code) {
    case KwOeffnen:
        if (check) return MacroOk;
        // The bytes are ESC @, which resets a printer that understands ESC/P. The printer counts
        // as open only when both steps succeeded.
        if (host_.printerInitialise() != 0 || host_.printerBytes("\x1b@") != 0) return MacroErrorPrinterNotReady;
        printerOpen_ = true;
        return MacroOk;
    case KwSenden: {
        MacroText text;
        const int r = call.evaluator.evalStringExpression(call.cursor, text);
        if (isMacroError(r)) return r;
        if (check) return MacroOk;
        // Tested after check mode has returned, because nothing is opened there and each line sent
        // would seem out of order.
        if (!printerOpen_) return MacroErrorPrinterNotOpen;
        if (host_.printerBytes(text.view()) != 0 || host_.printerBytes("\r\n") != 0) return MacroErrorPrinterNotReady;
        return MacroOk;
    }
    case KwSchliessen:
        if (check) return MacroOk;
        // The form feed pushes out the last page. It is sent only when the printer was open, so
        // closing twice does not eject a blank sheet.
        if (printerOpen_) host_.printerBytes("\f");
        printerOpen_ = false;
        return MacroOk;
    default: return MacroErrorNoSubWord;
    }
}

int HostMacroCommands::dialog(MacroCommandCall& call) {
    TermValue file, name;
    if (int r = requireString(call, file)) return r;
    if (int r = requireString(call, name)) return r;
    if (call.state.checkMode) return MacroOk;
    std::string hostPath;
    // Both a path that cannot be resolved and a file that cannot be read give the same dialog file
    // error.
    if (host_.resolvePath(file.text.view(), false, hostPath) != 0 ||
        host_.files().readFile(hostPath, fileBytes_, kDialogFileLimit) != 0)
        return MacroErrorDialogFile;
    MacroDialog definition;
    if (int r = readMacroDialog(fileBytes_, name.text.view(), call.evaluator, definition)) return r;
    int button = 0;
    // The fields edit the macro's input texts directly. The button is stored only once the dialog
    // was shown, so a failure leaves the earlier number in place.
    if (host_.runMacroDialog(definition, call.evaluator.values().inputFields, button) != 0) return MacroErrorDialogOpen;
    call.evaluator.values().dialogButton = static_cast<int16_t>(button);
    return MacroOk;
}

int HostMacroCommands::message(MacroCommandCall& call) {
    MacroText text;
    const int r = call.evaluator.evalStringExpression(call.cursor, text);
    if (isMacroError(r)) return r;
    if (call.state.checkMode) return MacroOk;
    // Longer texts are cut to 70 characters and still shown.
    text.truncate(70);
    host_.showInformation(text.view());
    return MacroOk;
}

int HostMacroCommands::shell(MacroCommandCall& call) {
    MacroValues& values = call.evaluator.values();
    // Cleared before the command is evaluated, so that afterwards it tells of this command's text
    // and not of an earlier one. The test below must therefore follow the evaluation.
    values.serviceTextRead = false;
    TermValue command;
    if (int r = optionalTerm(call, command)) return r;
    if (command.kind == TermKind::Number) return MacroErrorArgumentKind;
    // A page could otherwise make the shell run whatever it likes: a command
    // built from text that came from the service runs only when allowed.
    if (values.serviceTextRead && !host_.shellTakesServiceText()) return MacroErrorArgumentKind;
    if (call.state.checkMode) return MacroOk;
    // Without an argument the command is empty, which asks the host for an interactive shell.
    host_.runShell(command.text.view());
    return MacroOk;
}

}  // namespace zz
