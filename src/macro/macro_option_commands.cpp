// OPTION, KURZWAHL and EDITOR.
#include <algorithm>

#include "common/message_sink.h"
#include "config/config_table.h"
#include "macro/macro_command_args.h"
#include "macro/macro_commands.h"
#include "macro/macro_errors.h"
#include "macro/macro_keywords.h"
#include "platform/ascii_case.h"
#include "platform/file_system.h"
#include "platform/hex_digit.h"

namespace zz {

namespace {

// Short dials are not part of this program yet: every short-dial file reads
// as missing, and the editor's buffer as not available.
constexpr uint16_t MessageShortDialFileUnreadable = 200;
// Shown by KURZWAHL LOESCHEN when the path cannot be resolved or the file cannot be removed; the
// macro itself goes on.
constexpr uint16_t MessageShortDialFileNotDeleted = 204;
constexpr uint16_t MessageEditorNoMemory = 13;

// A value of the settings lists: a number, or a word (or string) of which
// the first letter counts. 0, 414 when the line has ended, or a term's error.
struct Choice {
    // Tells which of the next two fields counts. For a number the letter is 0, so callers can test
    // "number or letter" in one condition without a false match.
    bool isNumber = false;
    int16_t number = 0;
    char letter = 0;
    MacroText text;
};

// Reads one choice in two ways: a bare word is taken directly from the line, while numbers, quoted
// texts and the rest go through optionalTerm. Callers then compare the number or the first letter,
// so T and a longer word beginning with T choose the same thing.
int readChoice(MacroCommandCall& call, Choice& c) {
    MacroToken token;
    // Only looks at the token; it must stay in the line because optionalTerm may have to read it
    // as part of a term.
    if (!peekToken(call.cursor, token)) return MacroErrorArgumentMissing;
    if (!looksLikeNumber(token.view()) && !isMacroQuote(token[0]) && token[0] >= 'A' && token[0] <= 'Z') {
        // A bare word is the word itself, never a variable.
        nextMacroToken(call.cursor, token);
        c.isNumber = false;
        c.letter = token[0];
        c.text.assign(token.view());
        return MacroOk;
    }
    TermValue t;
    if (int r = optionalTerm(call, t)) return r;
    if (t.kind == TermKind::None) return MacroErrorArgumentMissing;
    c.isNumber = t.kind == TermKind::Number;
    c.number = t.number;
    c.text.assign(t.text.view());
    // Quoted text keeps its case when a line is normalised, so the letter is raised here: "text"
    // in quotes gives T. An empty string has no first character and gives 0.
    c.letter = c.isNumber || t.text.empty() ? 0 : asciiUpper(t.text[0]);
    return MacroOk;
}

// Up to `count` optional numbers; a string among them is 413.
int readNumbers(MacroCommandCall& call, int16_t* out, int count, int& got) {
    // Counts the values stored so far. Callers pass arrays without initial values, so they may
    // read only the first `got` elements.
    got = 0;
    for (; got < count; ++got) {
        TermValue t;
        if (int r = optionalTerm(call, t)) return r;
        // The first missing term ends the list without an error; fewer numbers than `count` are
        // allowed.
        if (t.kind == TermKind::None) break;
        if (t.kind != TermKind::Number) return MacroErrorArgumentKind;
        out[got] = t.number;
    }
    return MacroOk;
}

// The decoder list holds 80-byte lines: the driver file in columns 33-44,
// the decoder kind in columns 47-48. The line of DECODERNO gives DRIVER and
// INDEX; without one they stay.
void applyDecoderListEntry(std::string_view list, Settings& s) {
    constexpr std::size_t kLine = 80;
    // `index` counts each line passed, matching or not, since it is what INDEX stores. A last line
    // shorter than 80 bytes still counts if it reaches column 48, the end of the decoder kind.
    for (std::size_t at = 0, index = 0; at + 48 <= list.size(); at += kLine, ++index) {
        const std::string_view line = list.substr(at, std::min(kLine, list.size() - at));
        int kind = 0;
        bool digits = false;
        for (char c : line.substr(46, 2)) {
            if (c >= '0' && c <= '9') {
                kind = kind * 10 + (c - '0');
                digits = true;
            } else if (c != ' ') {
                // Any other character makes the whole field invalid, even after a digit: " 7"
                // gives 7, but "7X" skips the line.
                digits = false;
                break;
            }
        }
        if (!digits || kind != s.DECODERNO) continue;
        std::string_view driver = line.substr(32, 12);
        while (!driver.empty() && (driver.back() == ' ' || driver.back() == '\0')) driver.remove_suffix(1);
        while (!driver.empty() && driver.front() == ' ') driver.remove_prefix(1);
        s.DRIVER = std::string(driver);
        s.INDEX = static_cast<int16_t>(index);
        // The first line with the right kind wins; later ones with the same number are not looked
        // at.
        return;
    }
}

}  // namespace

// Finds the option word, then handles each option in the same order: read and test the arguments,
// leave if this is a check run, and only then write the settings. That order lets a check run
// report bad arguments without changing anything, so a new option must keep its writes and host
// calls behind the check test. Writes go straight to the host's settings, and some options then
// tell the host to act on them.
int HostMacroCommands::option(MacroCommandCall& call) {
    MacroToken word;
    nextMacroToken(call.cursor, word);
    const int code = findKeyword(word.view(), KeywordsOption);
    const bool check = call.state.checkMode;
    Settings& s = host_.settings();
    switch (code) {
    case KwTimeout: {
        TermValue text;
        if (int r = requireString(call, text)) return r;
        int16_t seconds = 0;
        int got = 0;
        if (int r = readNumbers(call, &seconds, 1, got)) return r;
        if (check) return MacroOk;
        s.TIMEOUTSTR = std::string(text.text.view());
        // Without a number the old limit stays and only the text is replaced.
        if (got) s.TIMEOUTLIMIT = seconds;
        return MacroOk;
    }
    case KwSeite: {
        MacroToken which;
        if (!nextMacroToken(call.cursor, which)) return MacroErrorArgumentMissing;
        if (which[0] == 'N') {
            int16_t v[8];
            int got = 0;
            if (int r = readNumbers(call, v, 8, got)) return r;
            if (check) return MacroOk;
            int16_t* targets[6] = {&s.LINE_1, &s.COLUMN_1, &s.LENGTH_1, &s.LINE_2, &s.COLUMN_2, &s.LENGTH_2};
            // Settings are filled from the left and the rest keep their values: three numbers
            // change LINE_1, COLUMN_1 and LENGTH_1 only.
            for (int i = 0; i < got && i < 6; ++i) *targets[i] = v[i];
            // The last two numbers are switches: exactly 1 turns them on, any other value off.
            if (got > 6) s.DATE = v[6] == 1 ? 1 : 0;
            if (got > 7) s.TIME = v[7] == 1 ? 1 : 0;
            return MacroOk;
        }
        Choice c;
        if (int r = readChoice(call, c)) return r;
        if (which[0] == 'F') {
            int format = -1;
            // The number written in the macro is not the number stored: 1 or S gives 1, 3 or T
            // gives 0, 4 or E gives 3. Anything else, such as 2, leaves -1 and is refused.
            if ((c.isNumber && c.number == 1) || c.letter == 'S') format = 1;
            else if ((c.isNumber && c.number == 3) || c.letter == 'T') format = 0;
            else if ((c.isNumber && c.number == 4) || c.letter == 'E') format = 3;
            if (format < 0) return MacroErrorArgumentKind;
            TermValue file;
            // Only this format takes a file name, and the name is optional; without one EXTERN
            // keeps its value.
            if (format == 3) {
                if (int r = optionalTerm(call, file)) return r;
                if (file.kind == TermKind::Number) return MacroErrorArgumentKind;
            }
            if (check) return MacroOk;
            s.FORMAT = static_cast<int16_t>(format);
            if (file.kind == TermKind::String) s.EXTERN = std::string(file.text.view().substr(0, 99));
            return MacroOk;
        }
        if (which[0] != 'S' && which[0] != 'V') return MacroErrorArgumentKind;
        if (c.isNumber) return MacroErrorArgumentKind;
        if (check) return MacroOk;
        // One letter selects 0 (Z for SORT, N for OVERWRITE); every other letter, and an empty
        // string too, gives 1.
        if (which[0] == 'S') s.SORT = c.letter == 'Z' ? 0 : 1;
        else s.OVERWRITE = c.letter == 'N' ? 0 : 1;
        return MacroOk;
    }
    case KwDrucker: {
        MacroToken which;
        if (!nextMacroToken(call.cursor, which)) return MacroErrorArgumentMissing;
        const char w = which[0];
        if (w == 'F') {
            Choice c;
            if (int r = readChoice(call, c)) return r;
            int art = -1;
            // Again the stored value differs from the written one: 1 or T gives 1, but 2 or B
            // gives 4.
            if ((c.isNumber && c.number == 1) || c.letter == 'T') art = 1;
            else if ((c.isNumber && c.number == 2) || c.letter == 'B') art = 4;
            if (art < 0) return MacroErrorArgumentKind;
            if (!check) s.PRINTART = static_cast<uint8_t>(art);
            return MacroOk;
        }
        int16_t v[2];
        int got = 0;
        // A and V take a pair of numbers, the other letters a single one. An unknown letter is
        // refused before any number is read.
        const int wanted = (w == 'A' || w == 'V') ? 2 : 1;
        if (w != 'A' && w != 'D' && w != 'P' && w != 'R' && w != 'V') return MacroErrorArgumentKind;
        if (int r = readNumbers(call, v, wanted, got)) return r;
        // With no number the command is accepted and changes nothing; past this point v[0] is
        // certain to be set, while v[1] still needs the test of `got`.
        if (check || got == 0) return MacroOk;
        switch (w) {
        case 'A':
            s.PRINTFROM = v[0];
            if (got > 1) s.PRINTTO = v[1];
            break;
        case 'D': s.PRINTDATE = v[0] == 1 ? 1 : 0; break;
        case 'P': s.FFAFTER = v[0] == 1 ? 1 : 0; break;
        case 'R': s.PRINTLEFT = v[0]; break;
        case 'V':
            s.LINESBEVOR = v[0];
            if (got > 1) s.LINESAFTER = v[1];
            break;
        }
        return MacroOk;
    }
    case KwBildschirm: {
        MacroToken which;
        if (!nextMacroToken(call.cursor, which)) return MacroErrorArgumentMissing;
        Choice c;
        if (int r = readChoice(call, c)) return r;
        if (which[0] == 'F') {
            const bool off = (c.isNumber && c.number == 0) || c.letter == 'A';
            const bool on = (c.isNumber && c.number == 1) || c.letter == 'E';
            if (!off && !on) return MacroErrorArgumentKind;
            int16_t colours[2];
            int got = 0;
            // Colours are read only when the choice is off; with 0 or A two optional numbers may
            // follow, the foreground first.
            if (off && isMacroError(readNumbers(call, colours, 2, got))) return MacroErrorArgumentKind;
            if (check) return MacroOk;
            // Colours outside the palette are ignored, not clamped.
            if (got > 0 && colours[0] >= 0 && colours[0] <= 31) s.FOREGROUND = colours[0];
            // Each colour is judged by itself: after 7 and 40 the foreground becomes 7 and the
            // background stays as it was.
            if (got > 1 && colours[1] >= 0 && colours[1] <= 31) s.BACKGROUND = colours[1];
            s.COLORS = on ? 1 : 0;
        } else if (which[0] == 'M') {
            int area = -1;
            // Stored values differ from the written ones: 2 or L gives 1, 1 or R gives 2, 3 or A
            // gives 0.
            if ((c.isNumber && c.number == 2) || c.letter == 'L') area = 1;
            else if ((c.isNumber && c.number == 1) || c.letter == 'R') area = 2;
            else if ((c.isNumber && c.number == 3) || c.letter == 'A') area = 0;
            if (area < 0) return MacroErrorArgumentKind;
            if (check) return MacroOk;
            s.MOUSEAREA = static_cast<int16_t>(area);
        } else {
            return MacroErrorArgumentKind;
        }
        // Reached only after settings were written; check runs and refused arguments have returned
        // before, so the host is not told for nothing.
        host_.screenSettingsChanged();
        return MacroOk;
    }
    case KwTeilnehmer:
    case KwLand: {
        TermValue name;
        if (int r = requireString(call, name)) return r;
        if (check) return MacroOk;
        // The host's result becomes the result of the command, so a failed load is passed on to
        // the macro.
        if (code == KwTeilnehmer) return host_.loadUserData(name.text.view());
        s.COUNTRY = std::string(name.text.view());
        return host_.loadCountry(name.text.view());
    }
    case KwModem: {
        // `code` hides the option's keyword code inside this case; here it is the modem code
        // argument.
        TermValue name, code, dial, hangUp;
        if (int r = requireString(call, name)) return r;
        if (int r = optionalTerm(call, code)) return r;
        if (code.kind == TermKind::None) return MacroErrorArgumentMissing;
        if (int r = optionalTerm(call, dial)) return r;
        if (dial.kind == TermKind::Number) return MacroErrorArgumentKind;
        if (dial.kind == TermKind::String) {
            // The fourth argument is looked for only when the third was given, so OFFLINE cannot
            // be set without ONLINE.
            if (int r = optionalTerm(call, hangUp)) return r;
            if (hangUp.kind == TermKind::Number) return MacroErrorArgumentKind;
        }
        // The code is hexadecimal text, also when it was written as digits.
        const std::string_view hex = code.kind == TermKind::Number ? code.token.view() : code.text.view();
        uint32_t value = 0;
        for (char c : hex) {
            const int digit = hexDigitValue(c);
            // Reading stops at the first character that is no hex digit, keeping what came before:
            // "1G" gives 1, and a text that starts with such a character gives 0.
            if (digit < 0) break;
            // The mask keeps the last four hex digits: 12345 becomes 0x2345. Digits written as a
            // number count as hex too, so 10 gives 0x10, which is 16.
            value = (value << 4 | static_cast<uint32_t>(digit)) & 0xFFFF;
        }
        // Unless the connection state is 0 the command is accepted but changes nothing. The test
        // comes after the arguments, so wrong ones are still reported.
        if (check || host_.connectionState() != 0) return MacroOk;
        s.MODEMNAME = std::string(name.text.view().substr(0, 32));
        s.MODEMCODE = static_cast<int16_t>(static_cast<uint16_t>(value));
        if (dial.kind == TermKind::String) s.ONLINE = std::string(dial.text.view().substr(0, 32));
        if (hangUp.kind == TermKind::String) s.OFFLINE = std::string(hangUp.text.view().substr(0, 32));
        if (s.DECODERNO != 20 && s.DECODERNO != 21) host_.modemCodeChanged();
        return MacroOk;
    }
    case KwDecoder: {
        // Four numbers are required; the kind of the optional fifth value decides where it goes, a
        // string to LANPATH and a number to COM.
        TermValue values[4], last;
        for (TermValue& v : values)
            if (int r = requireNumber(call, v)) return r;
        if (int r = optionalTerm(call, last)) return r;
        if (check || host_.connectionState() != 0) return MacroOk;
        // Must be stored before the list is applied, because applyDecoderListEntry searches for
        // the line of the new DECODERNO. The restart comes last so that DRIVER and INDEX are
        // already set.
        s.DECODERNO = values[0].number;
        s.PORT = values[1].number;
        s.IRQ = values[2].number;
        s.BAUD = values[3].number;
        if (last.kind == TermKind::String) s.LANPATH = std::string(last.text.view());
        if (last.kind == TermKind::Number) s.COM = last.number;
        std::string list;
        if (!host_.readDecoderList(list)) return MacroErrorDriverStart;
        applyDecoderListEntry(list, s);
        return host_.restartAccess();
    }
    default: return MacroErrorNoSubWord;
    }
}

// Tests the arguments of each sub-word first, so a check run finds the same argument errors as a
// real one. In a real run LOESCHEN works on a file, and the other words end in a message box; the
// result is MacroOk either way, so the macro continues.
int HostMacroCommands::shortDial(MacroCommandCall& call) {
    MacroToken word;
    nextMacroToken(call.cursor, word);
    const int code = findKeyword(word.view(), KeywordsShortDial);
    const bool check = call.state.checkMode;
    TermValue argument;
    switch (code) {
    case KwLaden:
    case KwLoeschen:
        if (int r = requireString(call, argument)) return r;
        break;
    case KwDrucken:
    case KwUebernehmen:
        if (int r = optionalTerm(call, argument)) return r;
        if (argument.kind == TermKind::Number) return MacroErrorArgumentKind;
        break;
    case KwKurzwahlSenden:
    case KwNaechste: break;
    default: return MacroErrorNoSubWord;
    }
    if (check) return MacroOk;
    if (code == KwLoeschen) {
        // The file named, with the short-dial extension.
        std::string name(argument.text.view());
        // Searching for separators as well as the dot keeps a dot in a directory name from being
        // cut: LISTE.TXT becomes LISTE.BPK, while C:\A.B\LISTE becomes C:\A.B\LISTE.BPK.
        const std::size_t cut = name.find_last_of(".\\:");
        if (cut != std::string::npos && name[cut] == '.') name.resize(cut);
        name += ".BPK";
        std::string hostPath;
        // An unresolved path skips the removal, since hostPath is then not usable; both failures
        // show the same message.
        if (host_.resolvePath(name, false, hostPath) != 0 || host_.files().removeFile(hostPath) != 0)
            host_.showMessage(BoxError, MessageShortDialFileNotDeleted);
        return MacroOk;
    }
    host_.showMessage(BoxError, MessageShortDialFileUnreadable);
    return MacroOk;
}

int HostMacroCommands::editor(MacroCommandCall& call) {
    TermValue file;
    // The file name is optional, but it is read in check runs too, so that a number in its place
    // is reported there.
    if (int r = optionalTerm(call, file)) return r;
    if (file.kind == TermKind::Number) return MacroErrorArgumentKind;
    if (!call.state.checkMode) host_.showMessage(BoxError, MessageEditorNoMemory);
    return MacroOk;
}

}  // namespace zz
