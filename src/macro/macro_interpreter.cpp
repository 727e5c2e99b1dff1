/*
 * Runs a macro text file line by line and carries out its control flow: conditions, loops, jumps,
 * nested macros and error handling. runMacroFile resets the run state and changes directory,
 * runMacroLines opens one level and loops over its lines, and runLine hands a line to the method
 * that fits its first word. A command steers the run by writing the level's next offset, which
 * already points at the following line when the command starts. Levels nest by recursion and share
 * the loop stacks, so a level notes the depths it began with and its caller restores them
 * afterwards. In check mode, branches and loop bodies are walked once whatever their conditions
 * say, and assignments are left out.
 */
#include "macro/macro_interpreter.h"

#include <cstdio>

#include "common/text_helpers.h"
#include "macro/macro_errors.h"
#include "macro/macro_keywords.h"

namespace zz {

namespace {

// Highest column, counted from 0, before which a DANN must begin for the statement behind it to be
// run. The four letters of DANN are added where the limit is used.
constexpr std::size_t kThenSearchLimit = 80;
// What evalTerm answers when the line has no more terms.
constexpr int kNoTerm = 0;

// Looks at the first character of the token and no further. condition uses it twice in a row, so
// that "<" and "=" arriving as two terms become one operator.
bool startsWithOperator(const TermValue& t) {
    return t.kind == TermKind::String && !t.token.empty() && (t.token[0] == '=' || t.token[0] == '<' || t.token[0] == '>');
}

// The text of a line as written, without its line end, cut and trimmed
// for showing.
std::string_view shownLine(std::string_view text, std::size_t limit) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    if (text.size() > limit) text = text.substr(0, limit);
    return text;
}

// Where the character at `normalised` of the normalised form of `raw` came
// from: the normalisation drops leading blanks and writes the umlauts and
// sharp s outside quotes as two letters.
std::size_t rawOffsetOf(std::string_view raw, std::size_t normalised) {
    // Example: raw text of two blanks, X, an umlaut and Y. In the normalised form Y is at 3,
    // because the umlaut takes 1 and 2. The walk starts at i = 2, X makes n 1, the umlaut makes n
    // 3, and the result is 4, the place of Y in the raw text.
    std::size_t i = 0;
    while (i < raw.size() && raw[i] == ' ') ++i;
    std::size_t n = 0;
    char quote = 0;
    while (i < raw.size() && n < normalised) {
        const char c = raw[i];
        const unsigned char u = static_cast<unsigned char>(c);
        if (quote) {
            // A quote is closed by the same character that opened it; the other kind of quote
            // inside it is plain text. Umlauts count as one place here, as they stay one character
            // between quotes.
            if (c == quote) quote = 0;
            n += 1;
        } else if (isMacroQuote(c)) {
            quote = c;
            n += 1;
        } else if (u == 0x81 || u == 0x9A || u == 0x84 || u == 0x8E || u == 0x94 || u == 0x99 || u == 0xE1) {
            n += 2;
        } else {
            n += 1;
        }
        ++i;
    }
    // An offset beyond the normalised text gives raw.size(), and one that falls between the two
    // letters of an umlaut gives the character after it.
    return i;
}

// The loop a line opens (+1) or ends (-1), for the depth correction of
// jumps: `whileChange` and `countChange`.
void loopChange(std::string_view line, int& whileChange, int& countChange) {
    // The first word, cut to three letters.
    MacroCursor c(line);
    MacroToken token;
    if (!nextMacroToken(c, token)) return;
    const std::string_view first = token.view().substr(0, 3);
    // The end form begins with the same word as the opening line, so the whole line has to be
    // searched to tell -1 from +1. The counts are added to, so the caller must start them at 0.
    if (first == "VON") countChange += containsBlockWord(line, BlockWord::VonEnde) ? -1 : 1;
    else if (first == "SOL") whileChange += containsBlockWord(line, BlockWord::SolangeEnde) ? -1 : 1;
}

int clampDepth(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// On/off arguments: a number is 0 or 1, a word counts by its first letter.
int onOff(const TermValue& t, int r, bool& on) {
    // `r` is what evalTerm returned for `t`. Errors must have been dealt with by the caller; the
    // missing term is handled here. `on` keeps its value when the argument is refused.
    if (r == kNoTerm || t.kind == TermKind::None) return MacroErrorArgumentMissing;
    if (t.kind == TermKind::Number) {
        if (t.number != 0 && t.number != 1) return MacroErrorArgumentKind;
        on = t.number == 1;
        return MacroOk;
    }
    const char first = t.text.empty() ? '\0' : t.text[0];
    if (first == 'E') on = true;
    else if (first == 'A') on = false;
    else return MacroErrorArgumentKind;
    return MacroOk;
}

}  // namespace

// One running level: its text, name, the line being run and where the next
// one starts.
struct MacroInterpreter::Level {
    MacroFile file;
    // A view of the string held by runMacroLines, which is declared before the level and so
    // outlives it.
    std::string_view name;
    MacroLine line;
    // The line twice: `written` keeps the spelling of the file for the display and for messages,
    // `text` is the normalised copy that the commands parse.
    MacroLineText written;
    MacroLineText text;
    // Offset in the file text where the run goes on. It may lie in the middle of a line, when a
    // statement behind DANN is to run as a line of its own.
    std::size_t next = 0;
    // Loop depths at the start of the level. They are the lower bound for this level's loop ends
    // and jumps, so that a nested macro can't close a loop of its caller.
    int baseWhile = 0;
    int baseCount = 0;
};

// Builds the header, the current line and then lineCount - 2 lines that follow in the file,
// whether or not the run will reach them. With a lineCount below 2 the first two lines are still
// returned.
std::vector<std::string> macroDisplayLines(std::string_view fileName, int level, std::string_view currentLine,
                                           const MacroFile& file, std::size_t nextLine, int lineCount) {
    std::vector<std::string> lines;
    // Room for the longest int: a sign, ten digits and the closing zero.
    char number[12];
    std::snprintf(number, sizeof number, "%d", level);
    lines.push_back("Makrodatei: " + std::string(fileName.substr(0, 50)) + "   Stufe: " + number);
    lines.push_back("--> " + std::string(trimmedView(shownLine(currentLine, 70))));
    MacroLine line;
    std::size_t at = nextLine;
    for (int i = 2; i < lineCount; ++i) {
        if (file.lineAt(at, line)) {
            lines.push_back("    " + std::string(shownLine(file.text().substr(line.start, line.length), 70)));
            at = line.next;
        } else {
            // `at` stays put once the file has ended, so the remaining rows become empty too and
            // the list keeps its full length.
            lines.emplace_back();
        }
    }
    return lines;
}

MacroInterpreter::MacroInterpreter(MacroRunState& state, MacroValues& values, MacroEnvironment& environment,
                                   MacroCommands& commands, MacroHost& host, MacroFiles& files)
    : state_(state), values_(values), commands_(commands), host_(host), files_(files),
      evaluator_(values, environment) {}

// Starts a fresh run at level 0. The file is looked for from the caller's directory, before the
// change of directory, and is then opened by its bare name from its own.
int MacroInterpreter::runMacroFile(std::string_view fileName) {
    const std::string name = macroFileName(trimmedView(fileName));
    outcome_ = {};
    if (!files_.exists(name)) {
        // The outcome is filled in even when errors are quiet, so a caller that suppresses the
        // message box can still read what went wrong.
        outcome_ = {MacroErrorFileNotOpened, name};
        if (!quietErrors_)
            host_.messageBox(MacroBoxError, {host_.messageText(MessageMacroFileMissing) + " (401)", name});
        return MacroErrorFileNotOpened;
    }
    // The macro runs in its own directory; the caller's comes back after it.
    const std::string remembered = files_.currentDirectory();
    const std::size_t cut = name.find_last_of("\\:");
    std::string bare = name;
    if (cut != std::string::npos) {
        std::string directory = name.substr(0, cut + 1);
        // The separator is dropped, except where it stands for the root: "A:\M\X" gives "A:\M",
        // but "A:\X" keeps "A:\" and "\X" keeps its single character. "A:X" gives "A:", which has
        // no separator to drop.
        if (directory.size() > 1 && directory.back() == '\\' && directory[directory.size() - 2] != ':')
            directory.pop_back();
        files_.changeDirectory(directory);
        bare = name.substr(cut + 1);
    }
    // The level must be 0 before runMacroLines starts, because that is how it knows the outermost
    // level, which reports a failure and finishes a check.
    state_.level = 0;
    state_.errorHandlerOn = false;
    state_.timeoutIsError = true;
    values_.lastError = 0;
    values_.found = 0;
    whileDepth_ = 0;
    countDepth_ = 0;
    ifCheckDepth_ = 0;
    // Counts lines over the whole run, nested and error macros included, so the line budget limits
    // them together and not level by level.
    linesRun_ = 0;
    commands_.resetForRun();
    const int result = runMacroLines(bare);
    // There is no return between the change of directory and this line, so a failed or stopped run
    // also gets back to the caller's directory.
    files_.changeDirectory(remembered);
    return result;
}

// Runs one level to its end and returns MacroOk for a normal end. Callers that are themselves
// inside a level must save macroRunning and the loop depths, as this method clears the first and
// may leave the others changed.
int MacroInterpreter::runMacroLines(std::string_view fileName) {
    const std::string name = macroFileName(fileName);
    // Once the program is ending no level starts.
    if (state_.programEnding) return MacroOk;
    Level level;
    level.name = name;
    int result = files_.readMacro(name, level.file);
    if (result != MacroOk) {
        // In a nested level the failure goes back as the result of the calling line, where the
        // error handler or the outermost level deals with it. The level has not been counted up
        // yet at this point.
        if (state_.level == 0) reportFailure(result, name);
        return result;
    }
    host_.clearReceiveHistory();
    state_.macroRunning = true;
    ++state_.level;
    level.baseWhile = whileDepth_;
    level.baseCount = countDepth_;
    bool lineShown = false;

    std::size_t position = 0;
    do {
        if (host_.escapePressed()) {
            result = MacroStoppedByUser;
            break;
        }
        // A budget of 0 means no limit. A used-up budget ends the run with the same result as the
        // user's escape key, which the error handler does not catch.
        if (lineBudget_ != 0 && linesRun_ >= lineBudget_) {
            result = MacroStoppedByUser;
            break;
        }
        ++linesRun_;
        if (state_.checkMode && checkCursor_ && !checkCursor_->nextLine()) break;
        if (!level.file.lineAt(position, level.line)) break;
        // Set before the command runs, so that a command which doesn't steer just falls through to
        // the following line, while loops, jumps and conditions overwrite it.
        level.next = level.line.next;
        result = MacroOk;
        if (level.line.isLookedAt()) {
            level.written = copyMacroLine(level.line.used);
            level.text = level.written;
            normaliseMacroLine(level.text);
            lineShown = true;
            host_.idleStep();
            if (state_.displayOpen)
                host_.drawDisplayWindow(macroDisplayLines(level.name, state_.level, level.written.view(), level.file,
                                                          level.line.next, host_.displayLineCount()));
            MacroCursor cursor(level.text.view());
            MacroToken first;
            if (nextMacroToken(cursor, first)) {
                // Labels are passed without a stop in single step, since there is nothing in them
                // to carry out.
                if (state_.singleStep && level.text[0] != ':') {
                    std::vector<std::string> lines{host_.messageText(MessageMacroSingleStep),
                                                   std::string(shownLine(level.written.view(), 127))};
                    const int answer = host_.messageBox(MacroBoxSingleStep, lines);
                    if (answer == MacroStepNormal) {
                        // Normal running is chosen for the rest of the macro. The line asked about
                        // is still run, as it is with the continue answer; any other answer stops
                        // the macro.
                        state_.singleStep = false;
                        closeDisplay();
                    } else if (answer != MacroStepContinue) {
                        result = MacroStoppedByUser;
                        break;
                    }
                }
                result = runLine(level, cursor, findKeyword(first.view(), KeywordsCommand));
            }
        }
        // Whatever a line sets here lasts no longer than that line.
        values_.rawBytes = false;
        // Taken over before the error macro is called, so that after a handled error the run goes
        // on where the failing line had pointed, normally at the line below it.
        position = level.next;
        if (isMacroError(result) && result != MacroStoppedByUser && state_.errorHandlerOn) {
            runErrorMacro(result);
            result = MacroOk;
        }
    } while (level.file.hasLineAt(position) && result < MacroEndLevel && !state_.programEnding);

    state_.macroRunning = false;
    --state_.level;
    if (result <= MacroEndLevel) result = MacroOk;
    // Single step shows an error at once, with the line of the level that
    // failed; otherwise the outermost level shows it once.
    if (result != MacroOk && (state_.level == 0 || state_.singleStep)) {
        if (state_.level == 0 && state_.checkMode && checkCursor_) checkCursor_->showFailingLine();
        // Before the first line is copied there is nothing to show, as when escape is pressed at
        // once; the message then gets an empty line.
        reportFailure(result, lineShown ? shownLine(level.written.view(), 127) : std::string_view{});
    }
    if (state_.level == 0 && state_.checkMode && checkCursor_) checkCursor_->finishCheck();
    return result;
}

// Records the outcome first and then shows it unless errors are quiet. A stop by the user and a
// timeout carry no line, because the macro text is not what caused them.
void MacroInterpreter::reportFailure(int result, std::string_view line) {
    outcome_.result = result;
    outcome_.line.clear();
    if (result != MacroStoppedByUser && result != MacroErrorTimeout) outcome_.line = std::string(line);
    if (quietErrors_) return;
    std::vector<std::string> lines;
    if (result == MacroErrorNoMemory || result == MacroErrorNoMemoryForFile) {
        lines.push_back(host_.messageText(MessageMacroOutOfMemory));
    } else if (result == MacroStoppedByUser || result == MacroErrorTimeout) {
        lines.push_back(host_.messageText(static_cast<uint16_t>(MessageMacroErrorBase + result)));
    } else {
        // Message texts are numbered in step with the results: the number of the text is the base
        // plus the result.
        lines.push_back(host_.messageText(static_cast<uint16_t>(MessageMacroErrorBase + result)) + " (" +
                        std::to_string(result) + ")");
        lines.push_back(outcome_.line);
    }
    host_.messageBox(MacroBoxInformation, lines);
}

void MacroInterpreter::closeDisplay() {
    // A closed window is left alone, so callers needn't ask first and the host is told just once.
    if (!state_.displayOpen) return;
    state_.displayOpen = false;
    host_.closeDisplayWindow();
}

void MacroInterpreter::runErrorMacro(int error) {
    // Stored before the error macro starts, so that it can find out which error it was called for.
    values_.lastError = static_cast<int16_t>(error);
    // Without an error macro the handler amounts to noting the error and going on with the next
    // line.
    if (state_.errorMacroName.empty()) return;
    if (state_.level >= kMaxLevels) {
        values_.lastError = MacroErrorTooManyLevels;
        return;
    }
    // The error macro runs with the handler off: an error inside it only
    // sets FE. The loops of the failed level stay as they were.
    const std::string name(state_.errorMacroName.view());
    const bool running = state_.macroRunning;
    const int whileDepth = whileDepth_, countDepth = countDepth_, ifDepth = ifCheckDepth_;
    state_.errorHandlerOn = false;
    const int r = runMacroLines(name);
    // The handler is on again afterwards, even if the error macro switched it off.
    state_.errorHandlerOn = true;
    state_.macroRunning = running;
    whileDepth_ = whileDepth;
    countDepth_ = countDepth;
    ifCheckDepth_ = ifDepth;
    // An error within the error macro replaces the one that called it; otherwise the first error
    // stays readable.
    if (isMacroError(r)) values_.lastError = static_cast<int16_t>(r);
}

// `cursor` stands behind the first word and is a copy, so the commands may move it freely. `code`
// is the keyword of that first word.
int MacroInterpreter::runLine(Level& level, MacroCursor cursor, int code) {
    switch (code) {
    case KwMakro: return macroCommand(cursor);
    case KwStart: return startCommand(cursor);
    case KwWenn:
    case KwWennEnde:
    case KwSonst: return ifCommand(level, cursor);
    case KwVon:
    // The opening and the end line of a loop share a method. Which one it is comes from the whole
    // line and not from `code`, so an end written as two words is recognised as well.
    case KwVonEnde: return countCommand(level, cursor, containsBlockWord(level.text.view(), BlockWord::VonEnde));
    case KwGehezu: return jumpCommand(level, cursor);
    case KwBei: return errorHandlerCommand(cursor);
    case KwSignal:
        if (!state_.checkMode) host_.bell();
        return MacroOk;
    case KwSolange:
    case KwSolangeEnde:
        return whileCommand(level, cursor, containsBlockWord(level.text.view(), BlockWord::SolangeEnde));
    case KwKontrolle: return controlCommand(cursor);
    case KwBtx: case KwAnwahl: case KwAbwahl: case KwAttribute: case KwAufdecken: case KwFarbe: case KwTimeout:
    case KwSenden: case KwLesen: case KwWarten: case KwSuchen: case KwEnde: case KwText: case KwSeite:
    case KwVerzeichnis: case KwKurzwahl: case KwOption: case KwDrucker: case KwDatei: case KwMeldung: case KwDialog:
    case KwEditor: case KwDos: {
        MacroCommandCall call{code, cursor, state_, evaluator_};
        return commands_.run(call);
    }
    default:
        // Assignments write variables; a check run writes none.
        if (state_.checkMode) return MacroOk;
        // An assignment starts with the name of its variable, which the caller has already read
        // past, so parsing begins again at the start of the line.
        return evaluator_.runAssignment(MacroCursor(level.text.view()));
    }
}

// Evaluates "term", "term operator term" or "term operator operator term" and puts the answer in
// `truth`, which is valid with MacroOk. `allowThen` is set for WENN, where DANN ends the
// condition. `thenTaken` tells the caller that DANN has been read already and must not be expected
// again.
int MacroInterpreter::condition(MacroCursor& cursor, bool& truth, bool allowThen, bool& thenTaken) {
    thenTaken = false;
    TermValue first, second;
    int r = evaluator_.evalTerm(cursor, first);
    if (r == kNoTerm) return MacroErrorSyntax;
    if (isMacroError(r)) return r;
    const MacroCursor beforeOperator = cursor;
    r = evaluator_.evalTerm(cursor, second);
    if (isMacroError(r)) return r;
    // "WENN GF DANN": the DANN is no operator but the end of the condition.
    if (r == kNoTerm || (allowThen && second.token == "DANN")) {
        // DANN is given back, because ifCommand reads it itself. Without an operator a string is
        // true when it is not empty and a number when it is not 0.
        if (r != kNoTerm) cursor = beforeOperator;
        truth = first.kind == TermKind::String ? !first.text.empty() : first.number != 0;
        return MacroOk;
    }
    if (second.kind == TermKind::Number) return MacroErrorNoOperator;
    if (!startsWithOperator(second)) return MacroErrorArgumentKind;
    char op[2] = {second.token[0], 0};
    TermValue comparand;
    r = evaluator_.evalTerm(cursor, comparand);
    if (r == kNoTerm) return MacroErrorArgumentMissing;
    if (isMacroError(r)) return r;
    // Two-character operators arrive as two terms. For "X <= 5" the second term gives '<', this
    // one gives '=', and the 5 is read next as the real comparand.
    if (startsWithOperator(comparand)) {
        op[1] = comparand.token[0];
        r = evaluator_.evalTerm(cursor, comparand);
        if (r == kNoTerm) return MacroErrorArgumentMissing;
        if (isMacroError(r)) return r;
    }
    if (allowThen && comparand.token == "DANN") {
        // "WENN X = DANN": the comparand is the empty string and the DANN counts.
        comparand.kind = TermKind::String;
        comparand.text.clear();
        thenTaken = true;
    }
    if (first.kind != comparand.kind) {
        // A check run assigns nothing, so a variable may still be unset.
        if (state_.checkMode) {
            truth = true;
            return MacroOk;
        }
        return MacroErrorKindsDiffer;
    }
    int order;
    if (first.kind == TermKind::Number) {
        order = first.number < comparand.number ? -1 : first.number > comparand.number ? 1 : 0;
    } else {
        // Strings are compared byte by byte as unsigned values, so characters from 0x80 up sort
        // behind the ASCII letters. If one is the beginning of the other, the shorter is the
        // smaller: "AB" comes before "ABC".
        const std::string_view a = first.text.view(), b = comparand.text.view();
        order = 0;
        const std::size_t n = a.size() < b.size() ? a.size() : b.size();
        for (std::size_t i = 0; i < n && order == 0; ++i) {
            const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
            order = x < y ? -1 : x > y ? 1 : 0;
        }
        if (order == 0 && a.size() != b.size()) order = a.size() < b.size() ? -1 : 1;
    }
    if (op[1] == 0) {
        truth = op[0] == '<' ? order < 0 : op[0] == '=' ? order == 0 : order > 0;
    } else if (op[0] == '<' && op[1] == '=') {
        truth = order <= 0;
    } else if (op[0] == '>' && op[1] == '=') {
        truth = order >= 0;
    } else if (op[0] == '<' && op[1] == '>') {
        truth = order != 0;
    } else {
        // Other pairs are refused, among them "=<", "==" and "><"; the order of the two characters
        // counts.
        return MacroErrorOperator;
    }
    return MacroOk;
}

int MacroInterpreter::ifCommand(Level& level, MacroCursor& cursor) {
    const std::string_view text = level.text.view();
    // The end form has to be tested before anything else, since the same method also receives the
    // opening line and would otherwise look for a condition.
    if (containsBlockWord(text, BlockWord::WennEnde)) {
        if (state_.checkMode) {
            if (ifCheckDepth_ == 0) return MacroErrorIfEndWithoutIf;
            --ifCheckDepth_;
        }
        return MacroOk;
    }
    if (containsBlockWord(text, BlockWord::Sonst)) {
        // The end of a true branch; a check run walks the other branch too.
        if (!state_.checkMode) skipIfBlock(level);
        return MacroOk;
    }
    // The depth is kept in check mode alone, to find ends without a beginning. A normal run needs
    // no stack for WENN, as its end line does nothing.
    if (state_.checkMode && ifCheckDepth_ > kMaxIfCheckDepth) return MacroErrorNestedTooDeep;
    bool truth = false, thenTaken = false;
    int r = condition(cursor, truth, true, thenTaken);
    if (r != MacroOk) return r;
    if (!thenTaken) {
        MacroToken then;
        if (!nextMacroToken(cursor, then) || then != "DANN") return MacroErrorThenMissing;
    }
    MacroCursor ahead = cursor;
    MacroToken statement;
    // A word behind DANN makes this the one-line form, which has no end line and so doesn't count
    // as an open block. Nothing behind DANN opens a block.
    if (nextMacroToken(ahead, statement)) {
        if (!truth && !state_.checkMode) return MacroOk;
        // The statement runs as if it were the next line: from the raw text
        // right after this DANN, never from a DANN inside quotes or names.
        const std::size_t raw = rawOffsetOf(level.line.used, cursor.position);
        // Example: for "WENN X = 1 DANN GEHEZU :A" at file offset 100, DANN ends before column 15,
        // so next becomes 115 and the loop in runMacroLines picks up the rest as a line. The
        // second test keeps the offset inside this line.
        if (raw < kThenSearchLimit + 4 && raw < level.line.length) level.next = level.line.start + raw;
        return MacroOk;
    }
    if (truth || state_.checkMode) {
        if (state_.checkMode) ++ifCheckDepth_;
        return MacroOk;
    }
    skipIfBlock(level);
    return MacroOk;
}

// Moves the run behind the SONST or the end line that belongs to the current block. `count` is the
// number of blocks open at that point, and inner blocks have to be closed before a SONST is
// accepted. If the file ends first, next lies behind the last line and the level ends.
void MacroInterpreter::skipIfBlock(Level& level) {
    int count = 1;
    MacroLine line;
    std::size_t at = level.line.next;
    while (count > 0 && level.file.lineAt(at, line)) {
        at = line.next;
        if (!line.isLookedAt()) continue;
        const MacroLineText text = normalisedMacroLine(line.used);
        const std::string_view t = text.view();
        if (containsBlockWord(t, BlockWord::WennEnde)) {
            if (count > 0) --count;
        } else if (containsBlockWord(t, BlockWord::Wenn)) {
            const std::size_t then = t.find(blockWord(BlockWord::Dann));
            // One-line conditions have no end of their own and must not be counted. Behind DANN
            // there have to be a blank and at least one character: "WENN X DANN Y" has DANN at 7
            // and 13 characters, 7 + 4 + 2, and is one line, while "WENN X DANN" has 11 and opens
            // a block.
            const bool oneLine = then != std::string_view::npos && t.size() >= then + 4 + 2;
            if (!oneLine) ++count;
        } else if (containsBlockWord(t, BlockWord::Sonst) && count == 1) {
            count = 0;
        }
    }
    level.next = at;
}

int MacroInterpreter::whileCommand(Level& level, MacroCursor& cursor, bool end) {
    if (end) {
        if (state_.checkMode) {
            // A check walks each loop once: the end closes it.
            if (whileDepth_ <= level.baseWhile) return MacroErrorWhileEndWithoutWhile;
            --whileDepth_;
            return MacroOk;
        }
        if (whileDepth_ <= level.baseWhile) return MacroErrorWhileEndWithoutWhile;
        // Goes back to the SOLANGE line itself and takes the loop off the stack. That line tests
        // its condition again and puts the loop back if it holds, so the depth doesn't grow from
        // round to round.
        level.next = whileStack_[static_cast<std::size_t>(whileDepth_)];
        --whileDepth_;
        return MacroOk;
    }
    // Tested before the condition, so a SOLANGE at full depth fails even if its body would have
    // been skipped.
    if (whileDepth_ >= kMaxWhileDepth) return MacroErrorNestedTooDeep;
    bool truth = false, thenTaken = false;
    const int r = condition(cursor, truth, false, thenTaken);
    if (r != MacroOk) return r;
    if (truth || state_.checkMode) {
        ++whileDepth_;
        // The depth is raised first, so entries run from 1 to kMaxWhileDepth and depth 0 means no
        // open loop. The start may lie behind a DANN; the loop then returns to that point and not
        // to the WENN.
        whileStack_[static_cast<std::size_t>(whileDepth_)] = level.line.start;
        return MacroOk;
    }
    skipWhileBlock(level);
    return MacroOk;
}

// Finds the end line that matches the current SOLANGE, counting the loops nested in its body, and
// continues behind it. Without a matching end the level runs out at the end of the file.
void MacroInterpreter::skipWhileBlock(Level& level) {
    int count = 1;
    MacroLine line;
    std::size_t at = level.line.next;
    while (count > 0 && level.file.lineAt(at, line)) {
        at = line.next;
        if (!line.isLookedAt()) continue;
        const MacroLineText text = normalisedMacroLine(line.used);
        const std::string_view t = text.view();
        if (t.empty() || t[0] == ';') continue;
        // The end form is tested first, because it also holds the opening word and would otherwise
        // be counted as another loop.
        if (containsBlockWord(t, BlockWord::SolangeEnde)) --count;
        else if (containsBlockWord(t, BlockWord::Sol)) ++count;
    }
    level.next = at;
}

// The opening line stores start, end, step and the place of the body; the end line adds the step
// and decides. The bound is not tested at the opening, so the body runs at least once.
int MacroInterpreter::countCommand(Level& level, MacroCursor& cursor, bool end) {
    if (end) {
        // Without an open VON of this level the line does nothing.
        if (countDepth_ <= level.baseCount) return MacroOk;
        CountEntry& e = countStack_[static_cast<std::size_t>(countDepth_)];
        const VariableTable& vars = values_.variables;
        if (e.slot >= 0 && vars.inUse(e.slot)) {
            // The variable is read afresh, so a macro can shorten or lengthen its loop by
            // assigning to it. If it holds a string by now it counts as 0; if it is gone, the
            // stored counter carries on by itself.
            const MacroVariable& v = vars.at(e.slot);
            const int32_t current = v.type == MacroVariableType::Number ? v.number : 0;
            e.counter = current + e.step;
            if (!state_.checkMode) values_.variables.setNumberAt(e.slot, static_cast<int16_t>(e.counter));
        } else {
            e.counter += e.step;
        }
        // The 32-bit counter is compared, not the 16-bit variable. "VON 1 BIS 3" counts 2 and 3
        // and returns to the body, then 4 exceeds the end and the loop is left after three rounds.
        // A check run leaves after the first.
        if (state_.checkMode || e.end < e.counter) {
            --countDepth_;
            return MacroOk;
        }
        // Returns to the line behind VON, unlike SOLANGE, so start, end and step are evaluated
        // once and later changes to their variables have no effect on them.
        level.next = e.position;
        return MacroOk;
    }
    if (countDepth_ >= kMaxCountDepth) return MacroErrorNestedTooDeep;
    // Kept at the variable's name, because evalTerm moves on past it and the assignment needs to
    // read the name itself, not its value.
    const MacroCursor nameCursor = cursor;
    TermValue first, t;
    int r = evaluator_.evalTerm(cursor, first);
    if (r == kNoTerm) return MacroErrorArgumentMissing;
    if (isMacroError(r)) return r;
    r = evaluator_.evalTerm(cursor, t);
    if (r == kNoTerm) return MacroErrorArgumentMissing;
    if (isMacroError(r)) return r;
    int32_t start = 0;
    int slot = -1;
    if (t.isOperator('=')) {
        TermValue value;
        r = evaluator_.evalTerm(cursor, value);
        if (r == kNoTerm) return MacroErrorArgumentMissing;
        if (isMacroError(r)) return r;
        if (value.kind != TermKind::Number) return MacroErrorKindsDiffer;
        start = value.number;
        // A check run assigns nothing and leaves the slot at -1, so the end line then works with
        // the stored counter.
        if (!state_.checkMode) {
            r = evaluator_.setNumberVariable(nameCursor, value.number);
            if (r != MacroOk) return r;
            // Looked up after the assignment, which creates the variable if need be; the slot
            // saves the end line from searching by name.
            if (values_.variables.findVariable(macroVariableName(first.token.view()), slot) != 0) slot = -1;
            if (slot < 0) return MacroErrorVariableTableFull;
        }
        r = evaluator_.evalTerm(cursor, t);
        if (isMacroError(r)) return r;
        if (t.kind != TermKind::String) return MacroErrorNoOperator;
    } else {
        // Without '=' the first term is the start value, as in "VON 1 BIS 5", and the word already
        // in `t` must be the BIS.
        if (first.kind != TermKind::Number) return MacroErrorKindsDiffer;
        start = first.number;
    }
    if (t.kind != TermKind::String || t.text.view().find(blockWord(BlockWord::Bis)) == std::string_view::npos)
        return MacroErrorNoOperator;
    TermValue endValue;
    r = evaluator_.evalTerm(cursor, endValue);
    if (r == kNoTerm) return MacroErrorArgumentMissing;
    if (isMacroError(r)) return r;
    if (endValue.kind != TermKind::Number) return MacroErrorKindsDiffer;
    int32_t step = 1;
    TermValue stepWord;
    r = evaluator_.evalTerm(cursor, stepWord);
    if (isMacroError(r)) return r;
    // The step is optional and stays 1 when the line ends after the end value; a word found there
    // must be followed by a number.
    if (r != kNoTerm) {
        if (stepWord.kind == TermKind::Number) return MacroErrorArgumentKind;
        if (stepWord.text.view().find(blockWord(BlockWord::Schr)) == std::string_view::npos)
            return MacroErrorNoSubWord;
        TermValue stepValue;
        r = evaluator_.evalTerm(cursor, stepValue);
        if (r == kNoTerm) return MacroErrorArgumentMissing;
        if (isMacroError(r)) return r;
        if (stepValue.kind != TermKind::Number) return MacroErrorKindsDiffer;
        step = stepValue.number;
    }
    ++countDepth_;
    countStack_[static_cast<std::size_t>(countDepth_)] = {start, endValue.number, step, slot, level.line.next};
    return MacroOk;
}

int MacroInterpreter::jumpCommand(Level& level, MacroCursor& cursor) {
    TermValue t;
    int r = evaluator_.evalTerm(cursor, t);
    if (r == kNoTerm) return MacroErrorArgumentMissing;
    if (isMacroError(r)) return r;
    if (t.kind != TermKind::String) return MacroErrorArgumentKind;
    // A check run tests the form of the argument but neither looks for the label nor leaves the
    // order of the lines.
    if (state_.checkMode) return MacroOk;
    MacroLineText pattern;
    if (t.isOperator(':')) {
        // "GEHEZU :ENDE": the colon is a token of its own; the label is the
        // word after it.
        TermValue word;
        r = evaluator_.evalTerm(cursor, word);
        if (isMacroError(r)) return r;
        pattern.assign(":");
        pattern.append(word.token.view());
    } else {
        // The colon may be left out: "ENDE" becomes ":ENDE", and ":ENDE" stays as it is.
        if (t.text.empty() || t.text[0] != ':') pattern.assign(":");
        pattern.append(t.text.view());
    }
    // The lines are searched in their normalised form, so the label has to be brought into the
    // same form or an umlaut in it would not match.
    normaliseMacroLine(pattern);
    if (pattern.empty()) return MacroErrorLabelNotFound;

    MacroLine line;
    bool found = false;
    MacroLine label;
    for (std::size_t at = 0; level.file.lineAt(at, line); at = line.next) {
        if (!line.isLookedAt()) continue;
        if (normalisedMacroLine(line.used).view().find(pattern.view()) != std::string_view::npos) {
            label = line;
            found = true;
            break;
        }
    }
    if (!found) return MacroErrorLabelNotFound;

    // Leave the loops between the jump and the label.
    int whileChange = 0, countChange = 0;
    const std::size_t here = level.line.start;
    if (label.start > here) {
        // A jump behind DANN starts in the middle of its line, so counting begins at the real
        // start of that line. Leaving a loop forwards passes its end line, which gives -1.
        for (std::size_t at = level.file.lineStartOf(here); level.file.lineAt(at, line) && line.start < label.start;
             at = line.next)
            if (line.isLookedAt()) loopChange(normalisedMacroLine(line.used).view(), whileChange, countChange);
    } else {
        const std::size_t jumpLine = level.file.lineStartOf(here);
        for (std::size_t at = label.next; level.file.lineAt(at, line) && line.start < jumpLine; at = line.next)
            if (line.isLookedAt()) loopChange(normalisedMacroLine(line.used).view(), whileChange, countChange);
        // Going backwards undoes the lines between, so the signs turn round: a SOLANGE between the
        // label and the jump counts +1 and lowers the depth by one.
        whileChange = -whileChange;
        countChange = -countChange;
    }
    // The lower bound protects the caller's loops, the upper one keeps the depth within the stack.
    whileDepth_ = clampDepth(whileDepth_ + whileChange, level.baseWhile, kMaxWhileDepth);
    countDepth_ = clampDepth(countDepth_ + countChange, level.baseCount, kMaxCountDepth);
    // A label on the last line ends the run there, normally.
    level.next = label.next;
    return MacroOk;
}

int MacroInterpreter::errorHandlerCommand(MacroCursor& cursor) {
    TermValue t;
    int r = evaluator_.evalTerm(cursor, t);
    if (r == kNoTerm) return MacroErrorArgumentMissing;
    if (isMacroError(r)) return r;
    if (t.kind != TermKind::String || t.text.empty() || t.text[0] != 'F') return MacroErrorArgumentKind;
    if (state_.checkMode) return MacroOk;
    state_.errorHandlerOn = true;
    r = evaluator_.evalTerm(cursor, t);
    if (isMacroError(r)) return r;
    // No second argument means that errors are noted and nothing is run. A string names the error
    // macro, 0 switches the handler off, and another number leaves it on with the name it had.
    if (r == kNoTerm) state_.errorMacroName.clear();
    else if (t.kind == TermKind::String) state_.errorMacroName.assign(t.text.view());
    else if (t.number == 0) state_.errorHandlerOn = false;
    return MacroOk;
}

int MacroInterpreter::macroCommand(MacroCursor& cursor) {
    MacroToken word;
    nextMacroToken(cursor, word);
    const uint16_t sub = findKeyword(word.view(), KeywordsMacro);
    TermValue t;
    // The first argument is read before the sub-word is looked at, so an error in it is reported
    // ahead of an unknown sub-word. A missing one is left to the cases, since it is allowed for
    // KwEnde.
    int r = evaluator_.evalTerm(cursor, t);
    if (isMacroError(r)) return r;
    const bool none = r == kNoTerm;
    switch (sub) {
    case KwAusfuehren:
    case KwDrucken:
    case KwLoeschen:
    case KwKopieren: {
        if (none) return MacroErrorArgumentMissing;
        if (t.kind != TermKind::String) return MacroErrorArgumentKind;
        TermValue target;
        if (sub == KwKopieren) {
            r = evaluator_.evalTerm(cursor, target);
            if (r == kNoTerm) return MacroErrorArgumentMissing;
            if (isMacroError(r)) return r;
            if (target.kind != TermKind::String) return MacroErrorArgumentKind;
        }
        if (state_.checkMode) return MacroOk;
        if (sub == KwAusfuehren) {
            if (state_.level >= kMaxLevels) return MacroErrorTooManyLevels;
            // The nested level clears macroRunning when it ends, although this one is still
            // running, and it may end inside an open loop. Both are put back whatever its result.
            const bool running = state_.macroRunning;
            const int ifDepth = ifCheckDepth_, whileDepth = whileDepth_, countDepth = countDepth_;
            const std::string name(t.text.view());
            r = runMacroLines(name);
            state_.macroRunning = running;
            ifCheckDepth_ = ifDepth;
            whileDepth_ = whileDepth;
            countDepth_ = countDepth;
            return r;
        }
        // File commands work on macros alone: whatever extension is given, it is replaced by
        // ".BPM", for the copy's target as well.
        const std::string name = replaceExtension(std::string(trimmedView(t.text.view())), ".BPM");
        if (sub == KwDrucken) files_.printFileListing(name);
        else if (sub == KwLoeschen) files_.deleteFile(name);
        else files_.copyFile(name, replaceExtension(std::string(trimmedView(target.text.view())), ".BPM"));
        return MacroOk;
    }
    case KwEnde:
        if (state_.checkMode) return MacroOk;
        // Both results are cleared first, so that a value from an earlier macro can't be taken for
        // this one's. The type of the argument decides which of the two is filled.
        values_.endText.clear();
        values_.endNumber = 0;
        if (t.kind == TermKind::String) values_.endText.assign(t.text.view());
        else if (t.kind == TermKind::Number) values_.endNumber = t.number;
        return MacroEndLevel;
    case KwTimeout:
    case KwEditor: {
        bool on = false;
        r = onOff(t, r, on);
        if (r != MacroOk || state_.checkMode) return r;
        if (sub == KwTimeout) state_.timeoutIsError = on;
        else if (on) state_.displayOpen = true;
        else closeDisplay();
        return MacroOk;
    }
    default: return MacroErrorNoSubWord;
    }
}

// Waits for a time, "18:30" or "18:30:15", with an optional date before it. For "24.12 18:30" the
// day is 24, the '.' leads to month 12, the next term 18 is the hour, and 30 follows the ':'. The
// year is the current one unless a second '.' introduces it.
int MacroInterpreter::startCommand(MacroCursor& cursor) {
    auto number = [&](int& out) {
        TermValue t;
        const int r = evaluator_.evalTerm(cursor, t);
        if (isMacroError(r)) return r;
        // The casts give the lambda one return type, which the compiler needs to deduce it.
        if (t.kind != TermKind::Number) return static_cast<int>(MacroErrorArgumentKind);
        out = t.number;
        return static_cast<int>(MacroOk);
    };
    TermValue t;
    int r = evaluator_.evalTerm(cursor, t);
    if (r == kNoTerm) return MacroErrorArgumentMissing;
    if (isMacroError(r)) return r;
    if (t.kind != TermKind::Number) return MacroErrorArgumentKind;
    const int firstNumber = t.number;
    TermValue op;
    r = evaluator_.evalTerm(cursor, op);
    if (isMacroError(r)) return r;
    const CalendarTime now = host_.now();
    int day = 0, month = 0, year = now.year % 100, hours = 0, minutes = 0, seconds = 0;
    bool withDate = false;
    if (op.isOperator('.')) {
        withDate = true;
        day = firstNumber;
        if ((r = number(month)) != MacroOk) return r;
        r = evaluator_.evalTerm(cursor, t);
        if (isMacroError(r)) return r;
        if (t.isOperator('.')) {
            if ((r = number(year)) != MacroOk) return r;
            r = evaluator_.evalTerm(cursor, t);
            if (isMacroError(r)) return r;
        }
        // A date needs a time after it.
        if (r == kNoTerm) return MacroErrorArgumentMissing;
        if (t.kind != TermKind::Number) return MacroErrorArgumentKind;
        hours = t.number;
        r = evaluator_.evalTerm(cursor, op);
        if (isMacroError(r)) return r;
        if (!op.isOperator(':')) return MacroErrorArgumentKind;
    } else if (op.isOperator(':')) {
        hours = firstNumber;
    } else {
        return MacroErrorArgumentKind;
    }
    if ((r = number(minutes)) != MacroOk) return r;
    // Seconds are optional, so they are looked for on a copy; the cursor moves on when a ':' is
    // really there.
    MacroCursor ahead = cursor;
    r = evaluator_.evalTerm(ahead, t);
    if (t.isOperator(':')) {
        cursor = ahead;
        if ((r = number(seconds)) != MacroOk) return r;
    }
    if (state_.checkMode) return MacroOk;
    // A point in time the clock can never show would wait for ever.
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59 ||
        (withDate && (month < 1 || month > 12 || day < 1 || day > 31 || year < 0 || year > 99)))
        return MacroErrorArgumentKind;
    char targetDate[40], targetTime[40];
    std::snprintf(targetDate, sizeof targetDate, "%02d/%02d/%02d", month, day, year);
    std::snprintf(targetTime, sizeof targetTime, "%02d:%02d:%02d", hours, minutes, seconds);
    for (;;) {
        const CalendarTime c = host_.now();
        char date[40], time[40];
        std::snprintf(date, sizeof date, "%02d/%02d/%02d", c.month % 100, c.day % 100, c.year % 100);
        // Two digits with leading zeros make the text order the same as the order in time:
        // "09:05:00" sorts before "18:30:00". With no date given, a time already past today counts
        // as reached at once.
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", c.hour % 100, c.minute % 100, c.second % 100);
        const bool dateReached = !withDate || std::string_view(date) >= std::string_view(targetDate);
        if (dateReached && std::string_view(time) >= std::string_view(targetTime)) break;
        // Escape ends the wait, and the command then returns the same result as when the time has
        // come.
        if (host_.escapePressed()) break;
        host_.idleStep();
        host_.waitTick();
    }
    return MacroKindString;
}

// The first argument switches the display, the optional second one single step. The token is
// looked at instead of the text, so words and the numbers 0 and 1 are handled alike; another first
// character leaves the setting as it was.
int MacroInterpreter::controlCommand(MacroCursor& cursor) {
    TermValue t;
    int r = evaluator_.evalTerm(cursor, t);
    if (r == kNoTerm) return MacroErrorArgumentMissing;
    if (isMacroError(r)) return r;
    if (state_.checkMode) return MacroOk;
    const char display = t.token.empty() ? '\0' : t.token[0];
    if (display == 'E' || display == '1') state_.displayOpen = true;
    else if (display == 'A' || display == '0') closeDisplay();
    r = evaluator_.evalTerm(cursor, t);
    if (isMacroError(r)) return r;
    if (r != kNoTerm) {
        const char step = t.token.empty() ? '\0' : t.token[0];
        if (step == 'E' || step == '1') state_.singleStep = true;
        else if (step == 'A' || step == '0') state_.singleStep = false;
    }
    return MacroOk;
}

}  // namespace zz
