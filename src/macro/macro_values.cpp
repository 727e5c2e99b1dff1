/*
 * Reads the terms of a macro line and turns them into numbers or text, both for expressions and
 * for assignment lines. A term is cut off by the tokeniser, then taken as a literal, a special
 * character, a built-in name, a variable or, failing these, as its own spelling. Built-in
 * functions fetch their arguments by calling the term reader again, on the same cursor and one
 * level deeper. The two expression loops join terms as text or calculate from left to right, and
 * an assignment picks one of them by its first term. State shared through MacroValues is changed
 * on the way: reading the last error clears it, and reading text that came from the service sets a
 * flag that the assigned variable inherits.
 */
#include "macro/macro_values.h"

#include <cstdint>
#include <cstdio>

#include "macro/macro_environment.h"
#include "macro/macro_errors.h"
#include "platform/hex_digit.h"

namespace zz {

namespace {

// Functions may take functions as arguments; a nesting this deep cannot come
// from a line of 127 characters and ends the term instead of the stack.
constexpr int kMaxTermDepth = 160;

// A term's kind and an error code share one int as return value, so callers compare the result
// with None and test isMacroError before they use the term.
constexpr int kind(TermKind k) { return static_cast<int>(k); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Keeps the low 16 bits and reads them as signed, so results wrap around instead of failing: 40000
// becomes -25536.
int16_t wrap16(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF)); }

// Sets kind and text but leaves t.token alone. The number loop still needs the token to recognise
// an operator, and views of the token stay valid.
void setString(TermValue& t, std::string_view text) {
    t.kind = TermKind::String;
    t.text.assign(text);
}

void setNumber(TermValue& t, int32_t value) {
    t.kind = TermKind::Number;
    t.number = wrap16(value);
}

// The text without a trailing backslash, as PS and PP show directories.
void withoutTrailingBackslash(MacroText& text) {
    // One backslash at most is removed: "C:\DOS\" becomes "C:\DOS", and a root such as "C:\"
    // becomes "C:".
    if (!text.empty() && text[text.size() - 1] == '\\') text.truncate(text.size() - 1);
}

// The view points into the caller's buffer, so it must be copied before the buffer goes out of
// scope. Two digits are the minimum width; a larger value is written in full, and a result too
// long for the buffer is cut.
std::string_view twoDigits(int a, int b, int c, char separator, char (&buffer)[32]) {
    const int n = std::snprintf(buffer, sizeof buffer, "%02d%c%02d%c%02d", a, separator, b, separator, c);
    return std::string_view(buffer, n < 0 ? 0 : static_cast<std::size_t>(n) < sizeof buffer ? n : sizeof buffer - 1);
}

// Letters of the telex repertoire; false for a character that is dropped.
bool appendTelex(MacroText& out, unsigned char c) {
    // Umlauts and sharp s are recognised by their code page 437 and their Latin-1 values, so 0x81
    // and 0xFC both give "ue". Capital umlauts become small letters too, and one input character
    // can give two in the output.
    switch (c) {
        case 0x81: case 0x9A: case 0xFC: case 0xDC: return out.append("ue");
        case 0x84: case 0x8E: case 0xE4: case 0xC4: return out.append("ae");
        case 0x94: case 0x99: case 0xF6: case 0xD6: return out.append("oe");
        case 0xE1: case 0xDF: return out.append("ss");
        default: break;
    }
    if (c >= 'A' && c <= 'Z') return out.push_back(static_cast<char>(c - 'A' + 'a'));
    if ((c >= 'a' && c <= 'z') || isDigit(static_cast<char>(c))) return out.push_back(static_cast<char>(c));
    switch (c) {
        case ' ': case '\'': case '(': case ')': case '+': case ',': case '-':
        case '.': case '/': case ':': case '=': case '?':
            return out.push_back(static_cast<char>(c));
        default: return false;
    }
}

// Packs two letters into one integer so that names can be case labels: 'T','N' gives 0x544E. The
// casts to unsigned char keep a character above 127 from spilling sign bits into the other half.
constexpr uint16_t nameKey(char a, char b) {
    return static_cast<uint16_t>(static_cast<unsigned char>(a) << 8 | static_cast<unsigned char>(b));
}

// Ef and Dt stand for nine names each; which of the nine is meant is read from the token's last
// character later.
enum class Builtin3 {
    None, Ini, Ter, Dct, Zln, Zrs, Zls, Zli, Zmi, Zre, Zkp, Ziz, Zgr, Zkl, Ztk, Zin,
    Dzc, Dfn, Dvf, Dhf, Dlg, Ef, Zve, Zen, Mez, Met, Dt,
};

Builtin3 builtin3(std::string_view n) {
    if (n.size() != 3) return Builtin3::None;
    // Only the digits 1 to 9 count, which lets later code use the digit minus '1' as an index from
    // 0 to 8. "EF0" is therefore an ordinary variable name.
    if ((n.starts_with("EF") || n.starts_with("DT")) && n[2] >= '1' && n[2] <= '9')
        return n[0] == 'E' ? Builtin3::Ef : Builtin3::Dt;
    struct Entry {
        std::string_view name;
        Builtin3 kind;
    };
    static constexpr Entry kTable[] = {
        {"INI", Builtin3::Ini}, {"TER", Builtin3::Ter}, {"DCT", Builtin3::Dct}, {"ZLN", Builtin3::Zln},
        {"ZRS", Builtin3::Zrs}, {"ZLS", Builtin3::Zls}, {"ZLI", Builtin3::Zli}, {"ZMI", Builtin3::Zmi},
        {"ZRE", Builtin3::Zre}, {"ZKP", Builtin3::Zkp}, {"ZIZ", Builtin3::Ziz}, {"ZGR", Builtin3::Zgr},
        {"ZKL", Builtin3::Zkl}, {"ZTK", Builtin3::Ztk}, {"ZIN", Builtin3::Zin}, {"DZC", Builtin3::Dzc},
        {"DFN", Builtin3::Dfn}, {"DVF", Builtin3::Dvf}, {"DHF", Builtin3::Dhf}, {"DLG", Builtin3::Dlg},
        {"ZVE", Builtin3::Zve}, {"ZEN", Builtin3::Zen}, {"MEZ", Builtin3::Mez}, {"MET", Builtin3::Met},
    };
    for (const Entry& e : kTable)
        if (e.name == n) return e.kind;
    return Builtin3::None;
}

// Holds the same names as the switch in twoLetterName. The term reader goes by the switch and not
// by this list, so a name added to one must be added to the other.
constexpr uint16_t kTwoLetterNames[] = {
    nameKey('T', 'N'), nameKey('M', 'S'), nameKey('A', 'K'), nameKey('P', 'K'), nameKey('Z', 'K'),
    nameKey('W', 'R'), nameKey('C', 'R'), nameKey('Z', 'V'), nameKey('L', 'F'), nameKey('P', 'V'),
    nameKey('F', 'F'), nameKey('Z', 'E'), nameKey('S', 'P'), nameKey('G', 'F'), nameKey('O', 'N'),
    nameKey('A', 'V'), nameKey('A', 'D'), nameKey('Z', 'T'), nameKey('D', 'T'), nameKey('V', 'N'),
    nameKey('F', 'E'), nameKey('D', 'N'), nameKey('M', 'N'), nameKey('P', 'M'), nameKey('P', 'A'),
    nameKey('P', 'I'), nameKey('P', 'T'), nameKey('P', 'S'), nameKey('P', 'P'), nameKey('O', 'Z'),
    nameKey('A', 'A'), nameKey('A', 'F'),
};

}  // namespace

bool isTwoLetterName(std::string_view name) {
    if (name.size() != 2) return false;
    const uint16_t key = nameKey(name[0], name[1]);
    for (uint16_t k : kTwoLetterNames)
        if (k == key) return true;
    return false;
}

// Uses the same lookup as the evaluation itself, so the two cannot disagree about which names are
// built in.
bool isThreeLetterName(std::string_view name) { return builtin3(name) != Builtin3::None; }

// Reads leading digits and ignores what follows, so "12AB" gives 12. Text that starts with no
// digit ("-5"), has six or more characters, or exceeds 32767 is refused, and value is then left
// untouched. The limit of five characters also keeps the sum at 99999 or less, well inside 32
// bits.
bool readShortDecimal(std::string_view text, int16_t& value) {
    if (text.empty() || !isDigit(text[0]) || text.size() >= 6) return false;
    int32_t v = 0;
    for (char c : text) {
        if (!isDigit(c)) break;
        v = v * 10 + (c - '0');
    }
    if (v > 32767) return false;
    value = static_cast<int16_t>(v);
    return true;
}

// The longest result, "-32768", needs seven bytes with its terminator and fits the buffer. The
// view points into that buffer, which must outlive it.
std::string_view formatMacroNumber(int16_t value, char (&buffer)[8]) {
    const int n = std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
    return std::string_view(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// The outermost term has depth 0. The "this->" is needed because the parameter hides the method of
// the same name.
int MacroEvaluator::evalTerm(MacroCursor& cursor, TermValue& term) { return this->term(cursor, term, 0); }

// Reads one term and moves the cursor behind it and its arguments. The result is the kind of the
// term, None when the tokeniser finds no token, or an error code. The old content of t is cleared
// first, so a caller that still needs its own term must pass another TermValue for an argument.
int MacroEvaluator::term(MacroCursor& cursor, TermValue& t, int depth) {
    t.kind = TermKind::None;
    t.number = 0;
    t.text.clear();
    if (!nextMacroToken(cursor, t.token)) return kind(TermKind::None);
    // Tested after the token has been read, so the cursor has moved on even when this fails; the
    // loop that skips failing terms relies on that to come to an end.
    if (depth > kMaxTermDepth) return MacroErrorArgumentKind;
    const std::string_view token = t.token.view();
    const char first = token[0];

    if (isDigit(first)) {
        // Hexadecimal, as in "0X1F" for 31. Reading stops at the first character that is no hex
        // digit, and only the last four digits count: "0X12345" gives 0x2345, and "0XFFFF" gives
        // -1.
        if (token.size() > 1 && token[1] == 'X') {
            uint16_t v = 0;
            for (char c : token.substr(2)) {
                const int d = hexDigitValue(c);
                if (d < 0) break;
                v = static_cast<uint16_t>(v << 4 | d);
            }
            setNumber(t, static_cast<int16_t>(v));
        } else if (int16_t v = 0; readShortDecimal(token, v)) {
            setNumber(t, v);
        } else {
            // Digits that do not fit a number stay text, so "40000" or a long telephone number
            // keeps its digits and leading zeros.
            setString(t, token);
        }
        return kind(t.kind);
    }
    if (isMacroQuote(first)) {
        // The tokeniser always writes the closing quote.
        setString(t, token.size() >= 2 ? token.substr(1, token.size() - 2) : std::string_view{});
        return kind(t.kind);
    }
    // These three characters must be handled before the general operator test below. Although '*'
    // gets a control character as its text, t.token still holds the '*', and that is where the
    // number loop takes the multiplication sign from.
    switch (first) {
        case '*': setString(t, "\x13"); return kind(t.kind);
        case '#': setString(t, "\x1C"); return kind(t.kind);
        case '!': setString(t, "\x1A"); return kind(t.kind);
        case '$': {
            t.kind = TermKind::String;
            // Takes hex digits in pairs: "$4142" gives "AB". A single digit left over at the end
            // is ignored.
            for (std::size_t i = 1; i + 1 < token.size(); i += 2) {
                const int high = hexDigitValue(token[i]);
                const int low = hexDigitValue(token[i + 1]);
                // A zero byte would end the string; other characters have
                // no value.
                if (high < 0 || low < 0 || (high | low) == 0) break;
                t.text.push_back(static_cast<char>(high * 16 + low));
            }
            // Set for a "$" token even when it gave no byte; the evaluator does not clear it
            // again.
            values_.rawBytes = true;
            return kind(t.kind);
        }
        case '@': {
            // "@65": the rest of the token is the term; "@" alone takes the
            // next term of the line.
            TermValue n;
            int r;
            if (token.size() > 1) {
                // The cursor holds only a view, so this copy of the token has to live until the
                // inner term has been read.
                const MacroToken rest(token.substr(1));
                MacroCursor inner(rest.view());
                r = term(inner, n, depth + 1);
            } else {
                r = term(cursor, n, depth + 1);
            }
            if (r == kind(TermKind::None)) return MacroErrorArgumentMissing;
            if (isMacroError(r)) return r;
            if (n.kind != TermKind::Number) return MacroErrorArgumentKind;
            t.kind = TermKind::String;
            // Only the low eight bits count: 65 and 321 both give "A". A value whose low byte is 0
            // gives empty text, as a zero byte would end the string.
            const char byte = static_cast<char>(static_cast<uint8_t>(n.number));
            if (byte != '\0') t.text.push_back(byte);
            return kind(t.kind);
        }
        default: break;
    }
    if (isMacroOperator(first)) {
        // An operator is also a one-character text, so that a text expression can take it
        // literally; the number loop gives it its arithmetic meaning.
        setString(t, token.substr(0, 1));
        return kind(t.kind);
    }

    // A name: a built-in one, else a variable, else the name itself.
    if (token.size() == 2) {
        int result = 0;
        // Built-in names come before variables, so a new built-in name hides a variable that
        // macros already use under that name.
        if (twoLetterName(t, result)) return result;
    } else if (token.size() == 3 && isThreeLetterName(token)) {
        return threeLetterName(cursor, t, depth);
    }
    int slot = -1;
    const int found = values_.variables.findVariable(token, slot);
    if (found == MacroErrorVariableTableFull) return found;
    if (found == 0) {
        const MacroVariable& v = values_.variables.at(slot);
        // Remembered here because the text alone no longer shows where it came from; runAssignment
        // passes the flag on to the new variable.
        if (v.fromService) values_.serviceTextRead = true;
        if (v.type == MacroVariableType::Number)
            setNumber(t, v.number);
        else
            setString(t, v.text.view());
    } else {
        // A name without a variable stands for itself: if HELLO was not set, the term is the text
        // "HELLO".
        setString(t, token);
    }
    return kind(t.kind);
}

// Returns false when the name is not built in, and the caller then looks for a variable. On true,
// result holds the kind of the term or an error code.
bool MacroEvaluator::twoLetterName(TermValue& t, int& result) {
    const std::string_view token = t.token.view();
    const uint16_t key = nameKey(token[0], token[1]);
    auto text = [&](auto&& fill) {
        t.kind = TermKind::String;
        t.text.clear();
        fill(t.text);
        result = kind(t.kind);
        return true;
    };
    auto number = [&](int32_t v) {
        setNumber(t, v);
        result = kind(t.kind);
        return true;
    };
    auto literal = [&](std::string_view s) {
        setString(t, s);
        result = kind(t.kind);
        return true;
    };
    switch (key) {
        case nameKey('T', 'N'): return text([&](MacroText& o) { environment_.userText(MacroUserText::SubscriberNumber, o); });
        case nameKey('M', 'S'): return text([&](MacroText& o) { environment_.userText(MacroUserText::CoUserNumber, o); });
        case nameKey('A', 'K'): return text([&](MacroText& o) { environment_.userText(MacroUserText::ConnectionId, o); });
        case nameKey('P', 'K'): return text([&](MacroText& o) { environment_.userText(MacroUserText::PersonalPassword, o); });
        case nameKey('Z', 'K'): return text([&](MacroText& o) { environment_.userText(MacroUserText::AdditionalPassword, o); });
        case nameKey('W', 'R'): case nameKey('C', 'R'): return literal("\r");
        case nameKey('Z', 'V'): case nameKey('L', 'F'): return literal("\n");
        case nameKey('P', 'V'): case nameKey('F', 'F'): return literal("\f");
        case nameKey('Z', 'E'): return number(environment_.cursorRow());
        case nameKey('S', 'P'): return number(environment_.cursorColumn());
        case nameKey('G', 'F'): return number(values_.found);
        case nameKey('O', 'N'): return number(environment_.connectionState());
        case nameKey('A', 'V'): return number(environment_.pageCount());
        case nameKey('A', 'D'): {
            int16_t count = 0;
            const int r = environment_.dataFileCount(count);
            // The error goes up through result; t keeps kind None, so the caller must go by the
            // returned code.
            if (r != 0) {
                result = r;
                return true;
            }
            return number(count);
        }
        case nameKey('Z', 'T'): {
            const CalendarTime now = environment_.now();
            char buffer[32];
            return literal(twoDigits(now.hour, now.minute, now.second, ':', buffer));
        }
        case nameKey('D', 'T'): {
            const CalendarTime now = environment_.now();
            char buffer[32];
            return literal(twoDigits(now.day, now.month, now.year % 100, '.', buffer));
        }
        case nameKey('V', 'N'): return text([&](MacroText& o) { environment_.pageDirectoryPath(o); });
        case nameKey('F', 'E'): {
            // Reading clears the stored error, so a second read in the same line gives 0. A macro
            // that needs the value twice has to keep it in a variable.
            const int16_t e = values_.lastError;
            values_.lastError = 0;
            return number(e);
        }
        case nameKey('D', 'N'): return number(environment_.decoderNumber());
        case nameKey('M', 'N'): return number(environment_.modemSelection());
        case nameKey('P', 'M'): return text([&](MacroText& o) { environment_.searchPath(0, o); });
        case nameKey('P', 'A'): return text([&](MacroText& o) { environment_.searchPath(1, o); });
        case nameKey('P', 'I'): return text([&](MacroText& o) { environment_.searchPath(2, o); });
        case nameKey('P', 'T'): return text([&](MacroText& o) { environment_.searchPath(3, o); });
        case nameKey('P', 'S'):
            return text([&](MacroText& o) {
                environment_.workingDirectory(o);
                withoutTrailingBackslash(o);
            });
        case nameKey('P', 'P'):
            return text([&](MacroText& o) {
                environment_.homeDirectory(o);
                withoutTrailingBackslash(o);
            });
        case nameKey('O', 'Z'): {
            // Without a connection the text has dots, while a running connection gives colons, as
            // in "01:02:05" for 3725 seconds.
            if (environment_.connectionState() != 1) return literal("00.00.00");
            int64_t s = environment_.secondsSinceConnect();
            if (s < 0) s = 0;
            // Limits the seconds before the casts to int below; hours may then take more than two
            // digits.
            if (s > INT32_MAX) s = INT32_MAX;
            char buffer[32];
            return literal(twoDigits(static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                                     static_cast<int>(s % 60), ':', buffer));
        }
        case nameKey('A', 'A'): case nameKey('A', 'F'): return literal({});
        default: return false;
    }
}

// Reads one term as text into out. A number is an error unless numbersToo is set; then it is
// written out in decimal, and its value is also stored through number if that is given. The
// returned kind tells the caller which of the two it was.
int MacroEvaluator::stringArgument(MacroCursor& cursor, MacroText& out, int depth, bool numbersToo,
                                   int16_t* number) {
    TermValue a;
    const int r = term(cursor, a, depth + 1);
    if (r == kind(TermKind::None)) return MacroErrorArgumentMissing;
    if (isMacroError(r)) return r;
    if (a.kind == TermKind::Number) {
        if (!numbersToo) return MacroErrorArgumentKind;
        if (number) *number = a.number;
        char buffer[8];
        out.assign(formatMacroNumber(a.number, buffer));
        return kind(TermKind::Number);
    }
    out.assign(a.text.view());
    return kind(TermKind::String);
}

// Returns 0 on success and leaves out unchanged otherwise. The caller chooses the code for a
// missing argument through missing. A literal such as "-1" fails here, because its first term is
// the operator '-'; a negative value can come from a variable.
int MacroEvaluator::numberArgument(MacroCursor& cursor, int16_t& out, int missing, int depth) {
    TermValue a;
    const int r = term(cursor, a, depth + 1);
    if (r == kind(TermKind::None)) return missing;
    if (isMacroError(r)) return r;
    if (a.kind != TermKind::Number) return MacroErrorArgumentKind;
    out = a.number;
    return 0;
}

// An argument is a single term, not an expression, and the tokeniser skips commas and parentheses,
// so "ZLI(A,3)" and "ZLI A 3" read the same. Arguments go into local values because t.token is
// still needed here for the digit of the EF and DT names.
int MacroEvaluator::threeLetterName(MacroCursor& cursor, TermValue& t, int depth) {
    const std::string_view token = t.token.view();
    const Builtin3 which = builtin3(token);
    auto done = [&] { return kind(t.kind); };
    MacroText s;
    int r = 0;
    // The functions taking one string.
    switch (which) {
        // For these names a number as first argument is an error. ZLN and ZIN accept numbers as
        // well and therefore read their argument in their own cases.
        case Builtin3::Zrs: case Builtin3::Zls: case Builtin3::Zkp: case Builtin3::Zgr:
        case Builtin3::Zkl: case Builtin3::Ztk: case Builtin3::Zve: case Builtin3::Zen:
        case Builtin3::Zli: case Builtin3::Zmi: case Builtin3::Zre: case Builtin3::Ziz:
            r = stringArgument(cursor, s, depth, false);
            if (isMacroError(r)) return r;
            break;
        default: break;
    }
    // Text is the default, so cases that append characters one by one need only fill t.text;
    // setNumber replaces the kind where a number results.
    t.kind = TermKind::String;
    t.text.clear();
    switch (which) {
        case Builtin3::None: return done();  // not reached: names are checked first
        case Builtin3::Ini: setString(t, "\x13"); return done();
        case Builtin3::Ter: setString(t, "\x1C"); return done();
        case Builtin3::Dct: setString(t, "\x1A"); return done();
        case Builtin3::Zln:
            r = stringArgument(cursor, s, depth, true);
            if (isMacroError(r)) return r;
            // A number is measured by its decimal spelling, so 300 has length 3.
            setNumber(t, static_cast<int32_t>(s.size()));
            return done();
        case Builtin3::Zin: {
            int16_t n = 0;
            r = stringArgument(cursor, s, depth, true, &n);
            if (isMacroError(r)) return r;
            // Text that cannot be read as a number gives 0 and no error: "12AB" gives 12, while
            // "ABC", "-5" and "40000" give 0.
            if (r != kind(TermKind::Number) && !readShortDecimal(s.view(), n)) n = 0;
            setNumber(t, n);
            return done();
        }
        case Builtin3::Zrs: {
            // Drops control characters as well as blanks at the end, line ends included. ZLS below
            // removes blanks alone, so a leading tab stays.
            std::string_view v = s.view();
            while (!v.empty() && static_cast<unsigned char>(v.back()) <= 32) v.remove_suffix(1);
            setString(t, v);
            return done();
        }
        case Builtin3::Zls: {
            std::string_view v = s.view();
            while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
            setString(t, v);
            return done();
        }
        case Builtin3::Zli: case Builtin3::Zre: {
            int16_t n = 0;
            r = numberArgument(cursor, n, MacroErrorArgumentKind, depth);
            if (r != 0) return r;
            // A negative count is taken as 0 and a count beyond the length gives the whole text.
            // With "ABCDE" and 2, ZLI gives "AB" and ZRE gives "DE".
            const std::size_t count = n < 0 ? 0 : static_cast<std::size_t>(n);
            const std::string_view v = s.view();
            if (count >= v.size())
                setString(t, v);
            else
                setString(t, which == Builtin3::Zli ? v.substr(0, count) : v.substr(v.size() - count));
            return done();
        }
        case Builtin3::Zmi: {
            int16_t p = 0;
            r = numberArgument(cursor, p, MacroErrorArgumentKind, depth);
            if (r != 0) return r;
            // The length is optional: no term means the rest of the text.
            MacroCursor ahead = cursor;
            TermValue n;
            const int rn = term(ahead, n, depth + 1);
            std::size_t count = MacroText::kCapacity;
            if (rn != kind(TermKind::None)) {
                if (isMacroError(rn)) return rn;
                // Whatever term follows is taken as the length, so text or an operator after the
                // position is an error. The form without a length has to stand at the end of the
                // line.
                if (n.kind != TermKind::Number) return MacroErrorArgumentKind;
                count = n.number < 0 ? 0 : static_cast<std::size_t>(n.number);
                cursor = ahead;
            }
            const std::string_view v = s.view();
            // Positions count from 1, and smaller ones are taken as 1. "ABCDE" with 2 and 3 gives
            // "BCD"; a start behind the end gives empty text.
            const std::size_t from = p < 1 ? 0 : static_cast<std::size_t>(p - 1);
            setString(t, from >= v.size() ? std::string_view{} : v.substr(from, count));
            return done();
        }
        case Builtin3::Zkp:
            // Turns a German number into one with a decimal point: "1.234,56" becomes "1234.56".
            for (char c : s.view()) {
                if (c == '.') continue;
                t.text.push_back(c == ',' ? '.' : c);
            }
            return done();
        case Builtin3::Ziz: {
            MacroText what;
            r = stringArgument(cursor, what, depth, false);
            if (isMacroError(r)) return r;
            const std::size_t at = s.view().find(what.view());
            // The position counts from 1, so 0 is free to mean not found: "CD" in "ABCDE" gives 3.
            // An empty search text is found at 1.
            setNumber(t, at == std::string_view::npos ? 0 : static_cast<int32_t>(at + 1));
            return done();
        }
        case Builtin3::Zgr:
            // Only A to Z and a to z are converted, here and in ZKL; umlauts pass unchanged.
            for (char c : s.view()) t.text.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
            return done();
        case Builtin3::Zkl:
            for (char c : s.view()) t.text.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
            return done();
        case Builtin3::Ztk:
            for (std::size_t i = 0; i < s.size(); ++i) appendTelex(t.text, s.byteAt(i));
            return done();
        case Builtin3::Zve: case Builtin3::Zen: {
            // ZVE adds the repeating key modulo 256 and ZEN subtracts it: 0xF0 plus 0x20 gives
            // 0x10, and 0x10 minus 0x20 gives 0xF0 again. The key starts afresh with each call, so
            // a text converted in one piece must also be converted back in one piece.
            const TextScrambleKey& key = values_.scrambleKey;
            for (std::size_t i = 0; i < s.size(); ++i) {
                const uint8_t k = key[i % key.size()];
                const uint8_t b = static_cast<uint8_t>(which == Builtin3::Zve ? s.byteAt(i) + k : s.byteAt(i) - k);
                if (b == 0) break;  // a zero byte ends the text
                t.text.push_back(static_cast<char>(b));
            }
            return done();
        }
        case Builtin3::Dzc: case Builtin3::Dfn: case Builtin3::Dvf: case Builtin3::Dhf: {
            int16_t row = 0, column = 0;
            r = numberArgument(cursor, row, MacroErrorArgumentMissing, depth);
            if (r != 0) return r;
            r = numberArgument(cursor, column, MacroErrorArgumentMissing, depth);
            if (r != 0) return r;
            int value = 0;
            // Rows and columns count from 1. A position outside the page gives 0 without an error,
            // and the service flag is then not set, as nothing was read from the page.
            if (row >= 1 && row <= environment_.pageRows() && row <= kPageMaxRows && column >= 1 &&
                column <= kPageColumns) {
                const PageCell cell = environment_.pageCell(row, column);
                values_.serviceTextRead = true;
                value = which == Builtin3::Dzc   ? cell.glyph
                        : which == Builtin3::Dfn ? (cell.attributes & PageCell::kClassMask)
                        : which == Builtin3::Dvf ? (cell.foreground & PageCell::kColourMask)
                                                 : (cell.background & PageCell::kColourMask);
            }
            setNumber(t, value);
            return done();
        }
        case Builtin3::Dlg: setNumber(t, values_.dialogButton); return done();
        case Builtin3::Ef: {
            const auto i = static_cast<std::size_t>(token[2] - '1');
            if (values_.inputFieldFromService[i]) values_.serviceTextRead = true;
            setString(t, values_.inputFields.field[i].view());
            return done();
        }
        case Builtin3::Dt: {
            const auto i = static_cast<std::size_t>(token[2] - '1');
            if (values_.dialogTextFromService[i]) values_.serviceTextRead = true;
            setString(t, values_.dialogTexts.text[i].view());
            return done();
        }
        case Builtin3::Mez: setNumber(t, values_.endNumber); return done();
        case Builtin3::Met: setString(t, values_.endText.view()); return done();
    }
    return done();
}

// Joins the term already in t and those that follow, without a separator. An operator is plain
// text here: "A" + 5 gives "A+5". At most 254 characters are collected; a term that would reach
// 255 ends the loop with the kind of that term, which is neither MacroOk nor an error, and text
// keeps what was joined before.
int MacroEvaluator::finishString(MacroCursor& cursor, TermValue& t, MacroText& text) {
    for (;;) {
        char buffer[8];
        const std::string_view add =
            t.kind == TermKind::Number ? formatMacroNumber(t.number, buffer) : t.text.view();
        if (text.size() + add.size() >= 255) return kind(t.kind);
        text.append(add);
        const int r = term(cursor, t, 0);
        if (r == kind(TermKind::None)) return MacroOk;
        if (isMacroError(r)) return r;
    }
}

// An empty expression is valid and gives empty text.
int MacroEvaluator::evalStringExpression(MacroCursor& cursor, MacroText& text) {
    text.clear();
    TermValue t;
    const int r = term(cursor, t, 0);
    if (r == kind(TermKind::None)) return MacroOk;
    if (isMacroError(r)) return r;
    return finishString(cursor, t, text);
}

// Calculates strictly from left to right, without precedence: 2+3*4 gives 20. Parentheses are
// separators to the tokeniser and do not group, so 2*(3+4) gives 2*3+4 = 10. The caller passes the
// first term, or one of kind None to have it read here.
int MacroEvaluator::finishNumber(MacroCursor& cursor, TermValue& t, int16_t accumulator, char pending,
                                 int16_t& number) {
    for (;;) {
        if (t.kind == TermKind::String) {
            // An operator is only remembered until the next number, so of several in a row the
            // last one counts.
            if (t.isOperator('+') || t.isOperator('-') || t.isOperator('*') || t.isOperator('/'))
                pending = t.token[0];
            else
                return MacroErrorOperator;
        } else if (t.kind == TermKind::Number) {
            // Widened to 32 bits, where even the largest product fits; the result is wrapped at
            // every step, so 300*300 gives 24464.
            const int32_t a = accumulator, b = t.number;
            switch (pending) {
                case '-': accumulator = wrap16(a - b); break;
                case '*': accumulator = wrap16(a * b); break;
                case '/':
                    if (b == 0) return MacroErrorArgumentKind;
                    accumulator = wrap16(a / b);  // -32768 / -1 wraps to -32768
                    break;
                default: accumulator = wrap16(a + b); break;
            }
            // Numbers without an operator between them are added: "5 3" gives 8.
            pending = '+';
        }
        // Terms that fail are skipped; every term reads at least one token,
        // so this ends.
        int r;
        do {
            r = term(cursor, t, 0);
        } while (isMacroError(r));
        // An operator left at the end has no effect, and a line without terms leaves the starting
        // value, which is 0 for evalNumberExpression.
        if (r == kind(TermKind::None)) {
            number = accumulator;
            return MacroOk;
        }
    }
}

int MacroEvaluator::evalNumberExpression(MacroCursor& cursor, int16_t& number) {
    TermValue t;  // kind none: the loop starts by reading the first term
    return finishNumber(cursor, t, 0, '+', number);
}

// The cursor is passed by value, so the caller's position does not move. EF1 to EF9 and DT1 to DT9
// go into their own fields, where threeLetterName reads them, and other names into the variable
// table. The origin flag is stored with the value in either case.
int MacroEvaluator::setStringVariable(MacroCursor nameCursor, std::string_view value, bool fromService) {
    MacroToken name;
    if (!nextMacroToken(nameCursor, name)) return MacroErrorArgumentMissing;
    // The value ends before its first zero byte; without one, the whole text is kept.
    value = value.substr(0, value.find('\0'));
    const std::string_view n = name.view();
    if (n.size() == 3 && n[2] >= '1' && n[2] <= '9') {
        const std::size_t i = static_cast<std::size_t>(n[2] - '1');
        if (n.starts_with("EF")) {
            values_.inputFields.field[i].assign(value);
            values_.inputFieldFromService[i] = fromService;
            return MacroOk;
        }
        if (n.starts_with("DT")) {
            values_.dialogTexts.text[i].assign(value);  // cut at 100
            values_.dialogTextFromService[i] = fromService;
            return MacroOk;
        }
    }
    return values_.variables.setString(n, value, fromService);
}

int MacroEvaluator::setNumberVariable(MacroCursor nameCursor, int16_t value) {
    MacroToken name;
    if (!nextMacroToken(nameCursor, name)) return MacroErrorArgumentMissing;
    // This name is stored outside the variable table, because twoLetterName reads it from there
    // and would not find a variable.
    if (name == "GF") {
        values_.found = value;
        return MacroOk;
    }
    return values_.variables.setNumber(name.view(), value);
}

int MacroEvaluator::runAssignment(MacroCursor line) {
    // Kept at the start of the line, because the setters cut the name from it again once the value
    // is known.
    const MacroCursor nameCursor = line;
    MacroToken token;
    if (!nextMacroToken(line, token)) return MacroOk;
    if (token == ":") return MacroOk;  // a label
    if (!nextMacroToken(line, token) || token != "=") return MacroErrorSyntax;
    // The new value carries on whether any of it came from the service.
    values_.serviceTextRead = false;
    TermValue t;
    const int r = term(line, t, 0);
    if (r == kind(TermKind::None)) return MacroErrorNothingAfterEquals;
    if (isMacroError(r)) return r;
    // The first term decides the type: X = 5 + 3 stores the number 8, X = "5" + 3 the text "5+3".
    bool number = t.kind == TermKind::Number;
    if (!number && (t.isOperator('-') || t.isOperator('+'))) {
        // "X = -300" is the number -300, not the text "-300".
        MacroCursor ahead = line;
        MacroToken next;
        // A sign counts only before a digit, so X = -A gives a "-" followed by the value of A as
        // text. The look-ahead cuts a token without evaluating it, as evaluating could already
        // clear the last error.
        number = nextMacroToken(ahead, next) && isDigit(next[0]);
    }
    if (number) {
        int16_t value = 0;
        // Here t may still be the sign: for -300 the loop first stores '-' as the pending operator
        // and then calculates 0 - 300.
        const int e = finishNumber(line, t, 0, '+', value);
        if (e != MacroOk) return e;
        return setNumberVariable(nameCursor, value);
    }
    MacroText text;
    const int e = finishString(line, t, text);
    if (isMacroError(e)) return e;
    if (e != MacroOk) return MacroOk;  // cut off at 255 characters: nothing is assigned
    return setStringVariable(nameCursor, text.view(), values_.serviceTextRead);
}

}  // namespace zz
