#pragma once
// The values of macro lines: terms, string and number expressions, the
// assignment statement and the built-in names of two and three letters.
//
// Numbers are signed 16-bit and wrap; decimal terms are read in 32 bits, so
// that 65537 is a string and not the number 1. Strings are at most 255
// bytes and never hold a zero byte. Nothing here allocates.
#include <array>
#include <cstdint>
#include <string_view>

#include "macro/macro_token.h"
#include "macro/macro_variables.h"
#include "macro/text_scramble_key.h"

namespace zz {

class MacroEnvironment;

enum class TermKind : uint8_t { None = 0, String = 1, Number = 2 };

// One term: its kind and value, and the raw token it started with (commands
// recognise operators, EIN/AUS, sub-words and names by the token).
struct TermValue {
    TermKind kind = TermKind::None;
    int16_t number = 0;
    MacroText text;
    MacroToken token;

    // True when the term was the operator character `c` itself.
    bool isOperator(char c) const { return token.size() == 1 && token[0] == c; }
};

// The values that outlive a macro run, shared by all levels.
struct MacroValues {
    VariableTable variables;
    InputFieldTexts inputFields;  // EF1 ... EF9
    DialogTexts dialogTexts;      // DT1 ... DT9
    // Which of EF1-EF9 and DT1-DT9 hold text that came from the service.
    std::array<bool, 9> inputFieldFromService{};
    std::array<bool, 9> dialogTextFromService{};
    // Set whenever an evaluation reads text that came from the service (a
    // marked variable or field, a page cell); the caller clears it before
    // and looks at it after.
    bool serviceTextRead = false;
    FoundFlag found = 0;          // GF
    int16_t lastError = 0;        // FE
    int16_t endNumber = 0;        // MEZ
    MacroText endText;            // MET
    int16_t dialogButton = 0;     // DLG
    // Set when a line produced a "$" string; the interpreter clears it after
    // every line.
    bool rawBytes = false;
    TextScrambleKey scrambleKey = DefaultTextScrambleKey;
};

// True for the built-in names a term reads instead of a variable.
bool isTwoLetterName(std::string_view name);
bool isThreeLetterName(std::string_view name);

// A decimal term: the text begins with a digit, is shorter than 6
// characters and its leading digits give at most 32767 (read in 32 bits).
bool readShortDecimal(std::string_view text, int16_t& value);

// "12", "-300": a number in decimal; `buffer` holds the characters.
std::string_view formatMacroNumber(int16_t value, char (&buffer)[8]);

class MacroEvaluator {
public:
    MacroEvaluator(MacroValues& values, MacroEnvironment& environment)
        : values_(values), environment_(environment) {}

    // Reads one term (a function reads its arguments too) and moves the
    // cursor behind it. 0 (kind none: no more tokens), 1 (string), 2 (number)
    // or an error code above 3.
    int evalTerm(MacroCursor& cursor, TermValue& term);

    // The remaining terms written one after the other. 0; the kind (1 or 2)
    // of the term that would have made the text reach 255 characters (the
    // text stays as it was before it); or the error of a term.
    int evalStringExpression(MacroCursor& cursor, MacroText& text);

    // Arithmetic over the remaining terms, left to right without precedence;
    // terms that fail are skipped. 0; 418 for a string that is no + - * /;
    // 413 for a division by zero.
    int evalNumberExpression(MacroCursor& cursor, int16_t& number);

    // Store a value under the name token at `nameCursor`: EF1-EF9 and DT1-DT9
    // (strings) and GF (numbers) are the built-in texts and flag, any other
    // name a variable. 0; 414 without a name; 415 when the table is full.
    int setStringVariable(MacroCursor nameCursor, std::string_view value, bool fromService = false);
    int setNumberVariable(MacroCursor nameCursor, int16_t value);

    // The statement `NAME = value` of a line whose first word is no command.
    // 0; 411 without "="; 417 with nothing after it; or the error of the value
    // or of storing it. A label line (":NAME") does nothing.
    int runAssignment(MacroCursor line);

    MacroValues& values() { return values_; }

private:
    int term(MacroCursor& cursor, TermValue& t, int depth);
    bool twoLetterName(TermValue& t, int& result);
    int threeLetterName(MacroCursor& cursor, TermValue& t, int depth);
    int stringArgument(MacroCursor& cursor, MacroText& out, int depth, bool numbersToo, int16_t* number = nullptr);
    int numberArgument(MacroCursor& cursor, int16_t& out, int missing, int depth);
    int finishString(MacroCursor& cursor, TermValue& t, MacroText& text);
    int finishNumber(MacroCursor& cursor, TermValue& t, int16_t accumulator, char pending, int16_t& number);

    MacroValues& values_;
    MacroEnvironment& environment_;
};

}  // namespace zz
