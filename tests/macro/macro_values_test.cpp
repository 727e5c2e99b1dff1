/*
 * Checks how the evaluator turns macro text into values and stores them. A line is normalised, a
 * cursor walks it, and terms are joined into a text or calculated into a 16-bit number, which an
 * assignment puts into a variable or a built-in field. The evaluator shares its state with the
 * tests through MacroValues and asks a fake environment for clock, page, paths and connection.
 * Results 0 to 2 tell that nothing, a text or a number was read; codes in the hundreds are errors.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "fake_macro_environment.h"
#include "macro/macro_errors.h"
#include "macro/macro_line.h"
#include "macro/macro_values.h"

using namespace zz;

namespace {

// Holds copies of what a term gave, so it stays usable after the line buffer and the TermValue of
// the helper are gone.
struct Result {
    int code = 0;
    TermKind kind = TermKind::None;
    int number = 0;
    std::string text;
};

// The framework builds a new object for each test, so variables, fields and the fake environment
// start fresh. The helpers share one evaluator, and within a test a later call sees what an
// earlier one stored.
class MacroValuesTest : public ::testing::Test {
public:
    // One term of the normalised line.
    Result term(std::string_view line) {
        const MacroLineText text = normalisedMacroLine(line);
        MacroCursor cursor(text.view());
        TermValue t;
        Result r;
        r.code = eval.evalTerm(cursor, t);
        r.kind = t.kind;
        r.number = t.number;
        r.text = std::string(t.text.view());
        return r;
    }
    // Returns the text together with the code even on failure, because the part joined before the
    // failing term is also checked.
    std::pair<int, std::string> str(std::string_view line) {
        const MacroLineText text = normalisedMacroLine(line);
        MacroCursor cursor(text.view());
        MacroText out;
        const int r = eval.evalStringExpression(cursor, out);
        return {r, std::string(out.view())};
    }
    std::pair<int, int> num(std::string_view line) {
        const MacroLineText text = normalisedMacroLine(line);
        MacroCursor cursor(text.view());
        // A start value that no case produces as a result. If it comes back, the expression failed
        // without writing to its output.
        int16_t out = 12345;
        const int r = eval.evalNumberExpression(cursor, out);
        return {r, out};
    }
    int run(std::string_view line) {
        const MacroLineText text = normalisedMacroLine(line);
        return eval.runAssignment(MacroCursor(text.view()));
    }
    // Gives a pointer into the variable table, or null when the name is not there. It sees plain
    // variables only, not built-in names such as EF1.
    const MacroVariable* var(std::string_view name) { return values.variables.find(name); }
    std::string stringVar(std::string_view name) {
        const MacroVariable* v = var(name);
        // A missing variable and one of the wrong type give the same marker, which keeps them
        // apart from a variable that holds an empty text.
        if (!v || v->type != MacroVariableType::String) return "<none>";
        return std::string(v->text.view());
    }
    int numberVar(std::string_view name) {
        const MacroVariable* v = var(name);
        // The marker lies outside the 16-bit range, so no stored number can be mistaken for it.
        if (!v || v->type != MacroVariableType::Number) return -99999;
        return v->number;
    }

    // Writing "struct" here declares TermCase in the enclosing namespace before its definition
    // further down. Without it the name would be unknown at this point.
    void expectTerms(std::initializer_list<struct TermCase> cases);

    MacroValues values;
    zz::testing::FakeMacroEnvironment env;
    // Must stay below values and env: members are initialised in the order of their declaration,
    // and the evaluator is built from both.
    MacroEvaluator eval{values, env};
};

constexpr TermKind S = TermKind::String;
constexpr TermKind N = TermKind::Number;
constexpr TermKind None = TermKind::None;

// A term, its result code and, for a value, its kind and number or text.
struct TermCase {
    const char* line;
    // The kind of the value for a success: 1 for a text, 2 for a number, 0 when the line holds no
    // term.
    int code;
    TermKind kind;
    int number;
    std::string text;
};

void MacroValuesTest::expectTerms(std::initializer_list<TermCase> cases) {
    for (const TermCase& c : cases) {
        SCOPED_TRACE(c.line);
        const Result r = term(c.line);
        EXPECT_EQ(r.code, c.code);
        // For an error the other columns are not compared, so the kind and text given in those
        // rows have no meaning.
        if (c.code > 3) continue;
        EXPECT_EQ(r.kind, c.kind);
        if (c.kind == N) { EXPECT_EQ(r.number, c.number); }
        if (c.kind == S) { EXPECT_EQ(r.text, c.text); }
    }
}

// A decimal number must fit 16 signed bits: 32767 is a number, while 40000 stays the text of its
// own digits. Hex numbers wrap instead, so 0xffff is -1 and 0X12345 keeps its low 16 bits, 0x2345.
// Reading stops at the first wrong digit, which makes 12AB the number 12 and 0XZZ zero.
TEST_F(MacroValuesTest, Terms) {
    // "$" takes digit pairs, so $414 gives one byte and drops the last 4. "@" makes a character
    // from the number behind it, modulo 256: 321 - 256 = 65, an A. With nothing behind it the
    // result is 414, with a text 413. That is also why @40000 fails: 40000 already counts as a
    // text.
    expectTerms({
        {"32767", 2, N, 32767, ""},
        {"40000", 1, S, 0, "40000"},
        {"65537", 1, S, 0, "65537"},  // read in 32 bits: no 16-bit 1
        {"123456", 1, S, 0, "123456"},
        {"007", 2, N, 7, ""},
        {"12AB", 2, N, 12, ""},
        {"0", 2, N, 0, ""},
        {"0X7FFF", 2, N, 32767, ""},
        {"0xffff", 2, N, -1, ""},
        {"0X12345", 2, N, 0x2345, ""},  // any 16-bit pattern, wrapping
        {"0XZZ", 2, N, 0, ""},
        {"0X", 2, N, 0, ""},
        {"\"Hallo Welt\"", 1, S, 0, "Hallo Welt"},
        {"'a\"b'", 1, S, 0, "a\"b"},
        {"\"open", 1, S, 0, "open"},
        {"\"\"", 1, S, 0, ""},
        {"*", 1, S, 0, "\x13"},
        {"#", 1, S, 0, "\x1C"},
        {"!", 1, S, 0, "\x1A"},
        {"$0D0A", 1, S, 0, "\r\n"},
        {"$1b5b48", 1, S, 0, "\x1B[H"},
        {"$414", 1, S, 0, "A"},      // an odd last digit is ignored
        {"$4100", 1, S, 0, "A"},     // a zero byte ends the string
        {"$41G142", 1, S, 0, "A"},   // no value beyond a wrong digit
        {"$", 1, S, 0, ""},
        {"@65", 1, S, 0, "A"},
        {"@ 66", 1, S, 0, "B"},
        {"@321", 1, S, 0, "A"},      // modulo 256
        {"@0XFFFF", 1, S, 0, "\xFF"},
        {"@0", 1, S, 0, ""},
        {"@", 414, S, 0, ""},
        {"@ \"x\"", 413, S, 0, ""},
        {"@@65", 413, S, 0, ""},
        {"@40000", 413, S, 0, ""},
        {"+", 1, S, 0, "+"},
        {"-", 1, S, 0, "-"},
        {"=", 1, S, 0, "="},
        {"\\", 1, S, 0, "\\"},
        {":", 1, S, 0, ":"},
        {"hallo", 1, S, 0, "HALLO"},  // no variable: the name itself
        {"HALLOWELT12", 1, S, 0, "HALLOWELT12"},
        {"", 0, None, 0, ""},
        {"; comment", 0, None, 0, ""},
    });
}

TEST_F(MacroValuesTest, RawBytesAndTokensOfTerms) {
    EXPECT_FALSE(values.rawBytes);
    // Inside quotes the dollar sign is plain text and must not set the flag. Only the unquoted
    // form below does.
    term("\"$41\"");
    EXPECT_FALSE(values.rawBytes);
    term("$41");
    EXPECT_TRUE(values.rawBytes);

    const MacroLineText line = normalisedMacroLine("\"EIN\" aus * ZLI \"abc\" 2");
    MacroCursor cursor(line.view());
    TermValue t;
    ASSERT_EQ(eval.evalTerm(cursor, t), 1);
    // The token keeps its quotes while the value loses them, so a caller can still tell "EIN" in
    // quotes from the bare word.
    EXPECT_EQ(t.token, "\"EIN\"");
    ASSERT_EQ(eval.evalTerm(cursor, t), 1);
    EXPECT_EQ(t.token, "AUS");
    ASSERT_EQ(eval.evalTerm(cursor, t), 1);
    // The star has two faces: as a term it has the text \x13, and through isOperator a number
    // expression can still take it as multiplication.
    EXPECT_TRUE(t.isOperator('*'));
    EXPECT_EQ(t.text, "\x13");
    ASSERT_EQ(eval.evalTerm(cursor, t), 1);  // a function reads its arguments
    EXPECT_EQ(t.token, "ZLI");
    // ZLI has consumed both "abc" and 2, so the next call finds the line empty and returns 0. The
    // token remains the name of the function, not its last argument.
    EXPECT_EQ(t.text, "ab");
    EXPECT_EQ(eval.evalTerm(cursor, t), 0);
}

TEST_F(MacroValuesTest, StringExpressions) {
    values.variables.setNumber("N", -5);
    values.variables.setString("T", "text");
    struct Case {
        const char* line;
        int code;
        std::string text;
    };
    // Terms are joined with nothing between them, and numbers are written in decimal, so N T N
    // gives -5text-5. A "+" is a text like others here. On an error the text collected so far is
    // kept, as the two last cases show.
    const Case cases[] = {
        {"\"A\" 5 \"B\"", 0, "A5B"},
        {"\"abc\" + \"def\"", 0, "abc+def"},  // no concatenation operator
        {"*20#", 0, "\x13" "20\x1C"},
        {"N T N", 0, "-5text-5"},
        {"40000 1", 0, "400001"},
        {"", 0, ""},
        {"\"A\" @", 414, "A"},
        {"\"A\" ZLI 5 1", 413, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(str(c.line), std::make_pair(c.code, c.text));
    }
}

TEST_F(MacroValuesTest, StringExpressionStopsBefore255Characters) {
    values.variables.setString("A", std::string(127, 'a'));
    values.variables.setString("B", std::string(127, 'b'));
    values.variables.setString("L", std::string(200, 'l'));
    values.variables.setNumber("N", 7);
    // 127 + 127 = 254 is the longest text that is accepted.
    EXPECT_EQ(str("A B").second.size(), 254u);
    // Reaching 255 stops with the kind of the term that did not fit.
    EXPECT_EQ(str("A B \"x\""), std::make_pair(1, std::string(127, 'a') + std::string(127, 'b')));
    // The code is that of the refused term: 1 for the quoted x above, 2 for the number here.
    EXPECT_EQ(str("A B N").first, 2);
    // A term that does not fit is left out whole: 200 + 200 would be too long, so the first 200
    // letters stay and no part of the second L is added.
    EXPECT_EQ(str("L L").second, std::string(200, 'l'));

    // An assignment of a cut-off text assigns nothing and succeeds.
    EXPECT_EQ(run("X = L L L"), 0);
    EXPECT_EQ(var("X"), nullptr);
    EXPECT_EQ(run("X = A B"), 0);
    EXPECT_EQ(stringVar("X").size(), 254u);
}

TEST_F(MacroValuesTest, NumberExpressions) {
    values.variables.setNumber("X", 5);
    values.variables.setString("T", "+");
    struct Case {
        const char* line;
        int code;
        int number;
    };
    // Works strictly from left to right, so 2 + 3 * 4 is 5 * 4 = 20. Without an operator the
    // number is added, and of several operators the last one counts: 7 / - 2 is 7 - 2. Results
    // wrap to 16 bits: 300 * 300 = 90000, less 65536 is 24464. A failing term is skipped, but a
    // text gives 418 and a division by zero 413, both without touching the output.
    const Case cases[] = {
        {"X * 2 + 1", 0, 11},
        {"2 + 3 * 4", 0, 20},  // no precedence
        {"-7 / 2", 0, -3},     // truncates towards zero
        {"7 / 2", 0, 3},
        {"- 5", 0, -5},
        {"5 5", 0, 10},        // two numbers are added
        {"7 / - 2", 0, 5},     // the last operator counts
        {"100 / 3 * 3", 0, 99},
        {"32767 + 1", 0, -32768},
        {"0 - 32767 - 2", 0, 32767},
        {"300 * 300", 0, 24464},
        {"0X8000 / 0XFFFF", 0, -32768},  // -32768 / -1 wraps
        {"0X8000 * 0XFFFF", 0, -32768},
        {"0X8000 - 1", 0, 32767},
        {"", 0, 0},
        {"5 + @ \"x\" 1", 0, 6},  // a failing term is skipped
        {"5 + ZLI", 0, 5},
        {"1 / 0", 413, 12345},
        {"5 \"A\"", 418, 12345},
        {"5 T", 418, 12345},  // a variable holding "+" is no operator
        {"5 * 40000", 418, 12345},
        {"5 < 3", 418, 12345},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(num(c.line), std::make_pair(c.code, c.number));
    }
}

TEST_F(MacroValuesTest, Assignments) {
    struct Case {
        const char* line;
        int code;
    };
    // The steps build on each other: Y needs the X set before it. The start of the right side
    // decides the type: S begins with a text, so the 5 is joined to it, while S2 begins with a
    // number and then fails on "B" with 418. A lone "-" is a text, but with a number behind it a
    // sign. A missing "=" gives 411, an empty right side 417, and a label is accepted without
    // effect.
    const Case steps[] = {
        {"X = 5", 0},
        {"Y = X * 2 + 1", 0},
        {"Z = 2 + 3 * 4", 0},
        {"NEG = -300", 0},
        {"POS = + 7", 0},
        {"MINUS = -", 0},
        {"S = \"A\" 5 \"B\"", 0},
        {"P = \"abc\" + \"def\"", 0},
        {"W = hallo", 0},
        {"ABLAGE = 1", 0},
        {"S2 = 5 \"B\"", 418},
        {"Q 5", 411},
        {"Q", 411},
        {"Q =", 417},
        {"Q = @", 414},
        {":MARKE", 0},
        {"", 0},
    };
    for (const Case& c : steps) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run(c.line), c.code);
    }
    EXPECT_EQ(numberVar("X"), 5);
    EXPECT_EQ(numberVar("Y"), 11);
    EXPECT_EQ(numberVar("Z"), 20);
    EXPECT_EQ(numberVar("NEG"), -300);
    EXPECT_EQ(term("NEG").number, -300);
    EXPECT_EQ(numberVar("POS"), 7);
    EXPECT_EQ(stringVar("MINUS"), "-");
    EXPECT_EQ(stringVar("S"), "A5B");
    EXPECT_EQ(stringVar("P"), "abc+def");
    EXPECT_EQ(stringVar("W"), "HALLO");
    EXPECT_EQ(numberVar("ABLAGE"), 1);
    // A failed assignment must not leave an empty or half-filled variable behind.
    EXPECT_EQ(var("S2"), nullptr);
    EXPECT_EQ(var("Q"), nullptr);
    EXPECT_EQ(var(":"), nullptr);

    // A variable changes its type with the value.
    EXPECT_EQ(run("X = \"text\""), 0);
    EXPECT_EQ(stringVar("X"), "text");
    // The right side is evaluated completely before X is overwritten, so the old text is still
    // there to be extended. The quoted "!" is a character, the bare one stands for \x1A.
    EXPECT_EQ(run("X = X \"!\" !"), 0);
    EXPECT_EQ(stringVar("X"), "text!\x1A");
    EXPECT_EQ(run("X = 0X10"), 0);
    EXPECT_EQ(numberVar("X"), 16);
}

TEST_F(MacroValuesTest, AssignedBuiltInTexts) {
    EXPECT_EQ(run("EF1 = \"Eingabe\""), 0);
    EXPECT_EQ(run("EF9 = 12 \"x\""), 418);
    EXPECT_EQ(run("EF9 = \"x\" 12"), 0);
    // The names count from 1 and the arrays from 0, so EF1 is field[0] and EF9 is field[8].
    EXPECT_EQ(values.inputFields.field[0], "Eingabe");
    EXPECT_EQ(values.inputFields.field[8], "x12");
    EXPECT_EQ(term("EF1").text, "Eingabe");

    const std::string longText(120, 'd');
    EXPECT_EQ(run("DT3 = \"" + longText + "\""), 0);
    // The text is cut from 120 to 100 characters and the assignment still succeeds. The check of
    // text[3] below shows that the neighbour stays empty.
    EXPECT_EQ(values.dialogTexts.text[2].view(), longText.substr(0, 100));  // never spills
    EXPECT_EQ(term("DT3").text, longText.substr(0, 100));
    EXPECT_TRUE(values.dialogTexts.text[3].empty());

    EXPECT_EQ(run("GF = 3"), 0);
    EXPECT_EQ(values.found, 3);
    EXPECT_EQ(term("GF").number, 3);
    // Assignments to built-in names so far have gone to their own fields and used up no slot of
    // the variable table.
    EXPECT_EQ(values.variables.count(), 0);

    // Other spellings are plain variables; a built-in name hides one.
    EXPECT_EQ(run("EF0 = \"a\""), 0);
    EXPECT_EQ(run("EF10 = \"b\""), 0);
    // The type matters as well as the name: GF takes numbers and EF1 takes texts. The other type
    // creates a plain variable of the same name, which is stored but cannot be read as a term,
    // since the built-in value is found first.
    EXPECT_EQ(run("GF = \"c\""), 0);
    EXPECT_EQ(run("EF1 = 5"), 0);
    EXPECT_EQ(stringVar("EF0"), "a");
    EXPECT_EQ(stringVar("EF10"), "b");
    EXPECT_EQ(stringVar("GF"), "c");
    EXPECT_EQ(term("GF").number, 3);
    EXPECT_EQ(term("EF1").text, "Eingabe");
    values.variables.setString("TN", "mine");
    EXPECT_EQ(term("TN").text, "123456789012");

    MacroCursor noName(std::string_view("   "));
    // With no name on the line both setters give 414, before the variable table is touched.
    EXPECT_EQ(eval.setStringVariable(noName, "x"), 414);
    EXPECT_EQ(eval.setNumberVariable(noName, 1), 414);
}

TEST_F(MacroValuesTest, VariableTableLimits) {
    // Names count by their first 8 characters.
    EXPECT_EQ(run("ZAEHLER12 = 1"), 0);
    // ZAEHLER12 and ZAEHLER1 agree in their first 8 characters, so this overwrites the same slot
    // instead of adding a second one.
    EXPECT_EQ(run("ZAEHLER1 = 2"), 0);
    EXPECT_EQ(values.variables.count(), 1);
    EXPECT_EQ(numberVar("ZAEHLER1"), 2);
    EXPECT_EQ(term("ZAEHLER19").number, 2);
    EXPECT_EQ(values.variables.at(0).name, "ZAEHLER1");

    int slot = -1;
    // The result has three cases: 0 with the slot of the variable, 1 with the free slot a new one
    // would take, and 415 with slot -1 when the table is full.
    EXPECT_EQ(values.variables.findVariable("ZAEHLER1", slot), 0);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(values.variables.findVariable("NEU", slot), 1);
    EXPECT_EQ(slot, 1);

    // Starts at 1 because slot 0 already holds ZAEHLER1. The 299 names V1 to V299 then fill the
    // table exactly.
    for (int i = 1; i < kMacroVariableSlots; ++i)
        ASSERT_EQ(values.variables.setNumber("V" + std::to_string(i), static_cast<int16_t>(i)), 0);
    EXPECT_EQ(values.variables.count(), 300);
    EXPECT_EQ(values.variables.findVariable("NEU", slot), 415);
    EXPECT_EQ(slot, -1);

    // The 301st variable is refused; existing ones stay usable.
    EXPECT_EQ(run("NEU = 1"), 415);
    EXPECT_EQ(run("NEU = \"a\""), 415);
    // Overwriting needs no free slot, even when the type changes from number to text.
    EXPECT_EQ(run("V299 = \"now a text\""), 0);
    EXPECT_EQ(stringVar("V299"), "now a text");
    EXPECT_EQ(run("GF = 1"), 0);
    EXPECT_EQ(run("EF2 = \"still\""), 0);
    // Reading a name that is no variable now fails instead of giving the name.
    EXPECT_EQ(term("NEU").code, 415);
    EXPECT_EQ(term("V7").number, 7);
    // The same failing term has two effects: a number expression skips it and succeeds, while a
    // string expression stops and passes the 415 on.
    EXPECT_EQ(num("V7 + NEU"), std::make_pair(0, 7));  // skipped
    EXPECT_EQ(str("\"a\" NEU").first, 415);

    values.variables.clear();
    EXPECT_EQ(values.variables.count(), 0);
    EXPECT_EQ(run("NEU = 1"), 0);
}

TEST_F(MacroValuesTest, VariableSlotsKeepNumbersAndTexts) {
    ASSERT_EQ(values.variables.setNumber("I", -32768), 0);
    int slot = -1;
    ASSERT_EQ(values.variables.findVariable("I", slot), 0);
    values.variables.setNumberAt(slot, 32767);
    EXPECT_EQ(numberVar("I"), 32767);
    values.variables.setNumberAt(299, 1);  // a free slot stays free
    EXPECT_FALSE(values.variables.inUse(299));
    // Indexes outside 0 to 299 are answered with false, so inUse can be asked about the -1 that a
    // full table gives.
    EXPECT_FALSE(values.variables.inUse(-1));
    EXPECT_FALSE(values.variables.inUse(300));
    ASSERT_EQ(values.variables.setString("T", std::string("ab\0cd", 5)), 0);
    EXPECT_EQ(stringVar("T"), "ab");
    ASSERT_EQ(values.variables.setString("LONG", std::string(300, 'x')), 0);
    // A variable can hold 255 characters, one more than a string expression delivers. Longer texts
    // are cut and the call still succeeds.
    EXPECT_EQ(stringVar("LONG").size(), 255u);
}

TEST_F(MacroValuesTest, TwoLetterNames) {
    // Values that differ from one another, so a name that reads the wrong field shows up in the
    // table below.
    env.row = 3;
    env.column = 17;
    env.pages = 42;
    env.decoder = 20;
    env.modem = 4;
    env.dataFileRecords = 9;
    values.found = 2;
    struct Case {
        const char* name;
        TermKind kind;
        int number;
        std::string text;
    };
    // Some names share a value, such as WR and CR or ZV and LF. The time online is written with
    // dots while offline and with colons while online, so OZ tells the two apart. PM, PA, PI and
    // PT end in a backslash, PS and PP do not.
    const Case cases[] = {
        {"TN", S, 0, "123456789012"}, {"MS", S, 0, "0001"},      {"AK", S, 0, "KENNUNG"},
        {"PK", S, 0, "geheim"},       {"ZK", S, 0, "zusatz"},    {"WR", S, 0, "\r"},
        {"CR", S, 0, "\r"},           {"ZV", S, 0, "\n"},        {"LF", S, 0, "\n"},
        {"PV", S, 0, "\f"},           {"FF", S, 0, "\f"},        {"ZE", N, 3, ""},
        {"SP", N, 17, ""},            {"GF", N, 2, ""},          {"ON", N, 0, ""},
        {"AV", N, 42, ""},            {"AD", N, 9, ""},          {"ZT", S, 0, "09:05:07"},
        {"DT", S, 0, "16.12.26"},     {"VN", S, 0, "C:\\ZZ\\STANDARD.BPV"},
        {"DN", N, 20, ""},            {"MN", N, 4, ""},          {"PM", S, 0, "C:\\BTX\\MITT\\"},
        {"PA", S, 0, "C:\\BTX\\ANTW\\"}, {"PI", S, 0, "C:\\BTX\\INFO\\"}, {"PT", S, 0, "C:\\BTX\\TSW\\"},
        {"PS", S, 0, "C:\\ZZ\\MAKROS"}, {"PP", S, 0, "C:\\ZZ"},   {"OZ", S, 0, "00.00.00"},
        {"AA", S, 0, ""},             {"AF", S, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(isTwoLetterName(c.name));
        const Result r = term(c.name);
        EXPECT_EQ(r.kind, c.kind);
        // Relies on the enum values of TermKind being the same as the success codes: String is 1
        // and Number is 2.
        EXPECT_EQ(r.code, static_cast<int>(c.kind));
        if (c.kind == N) { EXPECT_EQ(r.number, c.number); }
        if (c.kind == S) { EXPECT_EQ(r.text, c.text); }
    }
    EXPECT_FALSE(isTwoLetterName("XY"));
    EXPECT_FALSE(isTwoLetterName("TNX"));
    // A name that is not built in and not a variable falls through to its own text, like longer
    // words do.
    EXPECT_EQ(term("XY").text, "XY");
}

TEST_F(MacroValuesTest, TwoLetterNamesThatChangeOrFail) {
    // FE reads the last caught error once.
    values.lastError = 410;
    // Reading clears the value, which is why the second read gives 0. A macro that needs the code
    // twice has to store it first.
    EXPECT_EQ(term("FE").number, 410);
    EXPECT_EQ(term("FE").number, 0);
    values.lastError = 99;
    // If the assignment evaluated FE a second time, for instance after finding out its type, X
    // would get 0 instead of 99.
    EXPECT_EQ(run("X = FE"), 0);  // read once, also in an assignment
    EXPECT_EQ(numberVar("X"), 99);
    EXPECT_EQ(values.lastError, 0);

    // AD is counted anew each time and passes on a file that cannot be opened.
    env.dataFileCounts = 0;
    term("AD");
    term("AD");
    EXPECT_EQ(env.dataFileCounts, 2);
    env.dataFileResult = 104;
    // The code from the environment becomes the result of the term unchanged.
    EXPECT_EQ(term("AD").code, 104);

    // OZ while online; other states read as offline.
    env.state = 1;
    env.onlineSeconds = 42;
    EXPECT_EQ(term("OZ").text, "00:00:42");
    env.onlineSeconds = 3725;
    // 3725 seconds are 3600 + 2 * 60 + 5. A negative duration is raised to zero below.
    EXPECT_EQ(term("OZ").text, "01:02:05");
    env.onlineSeconds = -5;
    EXPECT_EQ(term("OZ").text, "00:00:00");
    env.onlineSeconds = int64_t{1} << 40;
    // 2 to the power of 40 is held at the largest signed 32-bit number, 2147483647 seconds: 596523
    // hours leave 847 seconds, which are 14 minutes and 7 seconds.
    EXPECT_EQ(term("OZ").text, "596523:14:07");  // hours keep all their digits
    EXPECT_EQ(term("ON").number, 1);
    env.state = -1;
    // OZ treats -1 as offline, but ON passes the state on as it is.
    EXPECT_EQ(term("OZ").text, "00.00.00");
    EXPECT_EQ(term("ON").number, -1);

    // The root keeps no backslash either.
    env.working = "C:\\";
    EXPECT_EQ(term("PS").text, "C:");
    // An empty path has no last character to look at, so removing the backslash must cope with it.
    env.home = "";
    EXPECT_EQ(term("PP").text, "");
    env.clock = CalendarTime{2000, 1, 2, 23, 59, 0};
    EXPECT_EQ(term("DT").text, "02.01.00");
    EXPECT_EQ(term("ZT").text, "23:59:00");
}

TEST_F(MacroValuesTest, ThreeLetterFunctions) {
    // The negative value has to come from a variable: written as -1 in the line, the "-" would be
    // a term of its own and be taken as the argument.
    values.variables.setNumber("NEG", -1);
    values.variables.setNumber("BIG", 30000);
    // Counts are limited to the text: ZLI with 5 of 3 characters gives them all, a negative count
    // none. Positions start at 1, and ZMI treats a smaller start as 1, so NEG 1 gives A. ZIZ
    // returns 3 for CA in ABCABC and 0 when nothing is found. Arguments may be functions
    // themselves: ZLI ZGR "abcdef" 3 first makes ABCDEF and then takes ABC. ZIN gives 0 for 40000
    // and 65537 instead of wrapping them.
    expectTerms({
        {"INI", 1, S, 0, "\x13"},
        {"TER", 1, S, 0, "\x1C"},
        {"DCT", 1, S, 0, "\x1A"},
        {"ZLN \"abc\"", 2, N, 3, ""},
        {"ZLN 12345", 2, N, 5, ""},
        {"ZLN NEG", 2, N, 2, ""},
        {"ZLN \"\"", 2, N, 0, ""},
        {"ZLN", 414, N, 0, ""},
        {"ZRS \"ab  \t\"", 1, S, 0, "ab"},
        {"ZRS 5", 413, S, 0, ""},
        {"ZLS \"  ab \"", 1, S, 0, "ab "},
        {"ZLI \"ABCDEF\" 2", 1, S, 0, "AB"},
        {"ZLI \"ABC\" 5", 1, S, 0, "ABC"},
        {"ZLI \"ABC\" NEG", 1, S, 0, ""},
        {"ZLI \"ABC\"", 413, S, 0, ""},
        {"ZLI \"ABC\" \"2\"", 413, S, 0, ""},
        {"ZLI 5 2", 413, S, 0, ""},
        {"ZLI", 414, S, 0, ""},
        {"ZMI \"ABCDEF\" 2 3", 1, S, 0, "BCD"},
        {"ZMI \"ABCDEF\" 2", 1, S, 0, "BCDEF"},
        {"ZMI \"ABCDEF\" 5 BIG", 1, S, 0, "EF"},
        {"ZMI \"ABC\" 9 1", 1, S, 0, ""},
        {"ZMI \"ABC\" 0 2", 1, S, 0, "AB"},
        {"ZMI \"ABC\" NEG 1", 1, S, 0, "A"},
        {"ZMI \"ABC\" 2 NEG", 1, S, 0, ""},
        {"ZMI \"ABC\" 2 \"X\"", 413, S, 0, ""},
        {"ZMI \"ABC\"", 413, S, 0, ""},
        {"ZRE \"ABC\" 5", 1, S, 0, "ABC"},
        {"ZRE \"ABCDEF\" 2", 1, S, 0, "EF"},
        {"ZRE \"ABC\" NEG", 1, S, 0, ""},
        {"ZRE \"ABC\"", 413, S, 0, ""},
        {"ZKP \"1.234,56\"", 1, S, 0, "1234.56"},
        {"ZIZ \"ABCABC\" \"CA\"", 2, N, 3, ""},
        {"ZIZ \"ABC\" \"X\"", 2, N, 0, ""},
        {"ZIZ \"ABC\" \"\"", 2, N, 1, ""},
        {"ZIZ \"ABC\" 5", 413, N, 0, ""},
        {"ZIZ \"ABC\"", 414, N, 0, ""},
        {"ZGR \"abc\x84z\"", 1, S, 0, "ABC\x84Z"},
        {"ZKL \"ABC\x8EZ\"", 1, S, 0, "abc\x8Ez"},
        {"ZTK \"Gr\x94\xE1" "e 10%\"", 1, S, 0, "groesse 10"},
        {"ZTK \"\xDC\xC4\xD6\xFC\xE4\xF6\xDF\"", 1, S, 0, "ueaeoeueaeoess"},
        {"ZTK \"A'(+,-./:=?)\t*\"", 1, S, 0, "a'(+,-./:=?)"},
        {"ZIN \"123\"", 2, N, 123, ""},
        {"ZIN \"12345\"", 2, N, 12345, ""},
        {"ZIN \"123456\"", 2, N, 0, ""},
        {"ZIN \"A1\"", 2, N, 0, ""},
        {"ZIN \"65537\"", 2, N, 0, ""},
        {"ZIN \"40000\"", 2, N, 0, ""},
        {"ZIN \"12AB\"", 2, N, 12, ""},
        {"ZIN NEG", 2, N, -1, ""},
        {"ZIN", 414, N, 0, ""},
        {"ZLI ZGR \"abcdef\" 3", 1, S, 0, "ABC"},
        {"ZLN ZMI \"ABCDEF\" 2", 2, N, 5, ""},
    });
}

TEST_F(MacroValuesTest, ThreeLetterValues) {
    // These values are set directly in the shared state, where other parts of a run would leave
    // them; the terms only read them.
    values.dialogButton = 2;
    values.endNumber = -7;
    values.endText.assign("fertig");
    values.inputFields.field[4].assign("feld5");
    values.dialogTexts.text[8].assign("text9");
    EXPECT_EQ(term("DLG").number, 2);
    EXPECT_EQ(term("MEZ").number, -7);
    EXPECT_EQ(term("MET").text, "fertig");
    EXPECT_EQ(term("EF5").text, "feld5");
    EXPECT_EQ(term("EF1").text, "");
    EXPECT_EQ(term("DT9").text, "text9");
    for (const char* name : {"INI", "TER", "DCT", "ZLN", "ZRS", "ZLS", "ZLI", "ZMI", "ZRE", "ZKP", "ZIZ",
                             "ZGR", "ZKL", "ZTK", "ZIN", "DZC", "DFN", "DVF", "DHF", "DLG", "EF1",
                             "EF9", "ZVE", "ZEN", "MEZ", "MET", "DT1", "DT9"})
        EXPECT_TRUE(isThreeLetterName(name)) << name;
    // The digit must be 1 to 9, and the whole name must match: ZL is too short and ZLNX too long,
    // although both share their start with ZLN.
    for (const char* name : {"EF0", "DT0", "ZZZ", "ZL", "ZLNX"}) EXPECT_FALSE(isThreeLetterName(name)) << name;
}

TEST_F(MacroValuesTest, PageCells) {
    PageCell cell;
    cell.glyph = 0x41;
    cell.attributes = 0x40 | GlyphDrcs;
    // The colours are returned without their upper bits: 0x80 | 17 must read as 17 and 0x60 | 30
    // as 30.
    cell.foreground = 0x80 | 17;
    cell.background = 0x60 | 30;
    env.cells[{2, 40}] = cell;
    EXPECT_EQ(term("DZC 2 40").number, 0x41);
    EXPECT_EQ(term("DFN 2 40").number, 3);
    EXPECT_EQ(term("DVF 2 40").number, 17);
    EXPECT_EQ(term("DHF 2 40").number, 30);
    // A cell that the test has not set reads as 0x20, a blank.
    EXPECT_EQ(term("DZC 1 1").number, 0x20);

    // Outside the page: 0, and the page is not asked.
    env.rows = 20;
    // Resets the counter after the reads above, so that 0 at the end proves these positions were
    // rejected before the page was touched.
    env.cellReads = 0;
    values.variables.setNumber("NEG", -1);
    // Rows run from 1 to env.rows, columns from 1 to 40. DZC 24 1 fails only because the page has
    // 20 rows here. A position outside is a normal number, code 2 with value 0, and not an error.
    for (const char* line : {"DZC 0 1", "DZC 21 1", "DZC 24 1", "DZC 1 0", "DZC 1 41", "DHF NEG NEG", "DVF 0X7FFF 1"}) {
        SCOPED_TRACE(line);
        const Result r = term(line);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.number, 0);
    }
    EXPECT_EQ(env.cellReads, 0);
    env.rows = 99;  // a page claiming more rows than exist is held to 24
    EXPECT_EQ(term("DZC 25 1").number, 0);
    EXPECT_EQ(env.cellReads, 0);

    // A missing row or column gives 414, a text in its place 413.
    EXPECT_EQ(term("DZC 1").code, 414);
    EXPECT_EQ(term("DZC").code, 414);
    EXPECT_EQ(term("DZC \"1\" 1").code, 413);
    EXPECT_EQ(term("DFN 1 \"1\"").code, 413);
}

TEST_F(MacroValuesTest, ScrambledTexts) {
    values.scrambleKey = {1, 2, 3, 4, 5, 6, 7};
    // The key bytes are added in turn and start over after seven: A + 1 is B, A + 7 is H, and the
    // eighth A becomes B again. ZEN subtracts them in the same order.
    EXPECT_EQ(term("ZVE \"AAAAAAAAA\"").text, "BCDEFGHBC");
    EXPECT_EQ(term("ZEN \"BCDEFGHBC\"").text, "AAAAAAAAA");
    EXPECT_EQ(term("ZVE 5").code, 413);
    EXPECT_EQ(term("ZEN").code, 414);

    // Every text of bytes that never become zero reads back.
    values.scrambleKey = DefaultTextScrambleKey;
    ASSERT_EQ(run("S = ZVE \"Geheim 123 \x84\x94\x81\""), 0);
    EXPECT_EQ(term("ZEN S").text, "Geheim 123 \x84\x94\x81");
    // A byte that becomes zero ends the text.
    values.scrambleKey = {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10};
    values.variables.setString("Z", "ab\xF0" "cd");
    // 0x61 + 0x10 is 0x71, a q, but 0xF0 + 0x10 is 0x100, which is zero in a byte. The text ends
    // there and "cd" is lost. In the other direction 0x10 - 0x10 does the same.
    EXPECT_EQ(term("ZVE Z").text, "qr");
    values.variables.setString("Z", "a\x10" "b");
    EXPECT_EQ(term("ZEN Z").text, "Q");
}

TEST(TextScrambleKey, ParsesFourteenHexDigits) {
    // Two digits make one byte, in upper or lower case, so seven bytes need exactly 14. A wrong
    // count or a single wrong digit rejects the whole key, with no partly filled result.
    const auto key = parseTextScrambleKey("0102030405a6FF");
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(*key, (TextScrambleKey{1, 2, 3, 4, 5, 0xA6, 0xFF}));
    EXPECT_FALSE(parseTextScrambleKey("0102030405A6F").has_value());
    EXPECT_FALSE(parseTextScrambleKey("0102030405A6FF00").has_value());
    EXPECT_FALSE(parseTextScrambleKey("0102030405A6FG").has_value());
    EXPECT_FALSE(parseTextScrambleKey("").has_value());
}

TEST_F(MacroValuesTest, DeepNestingEndsTheTerm) {
    // The longest "@" chain a line can hold.
    EXPECT_EQ(term(std::string(125, '@') + "65").code, 413);
    // Texts that are no macro lines: nesting is cut off, the stack survives.
    std::string nested;
    for (int i = 0; i < 5000; ++i) nested += "ZGR ";
    nested += "\"x\"";
    // The cursor is set on the raw text because the term helper would normalise it and cut it to
    // 127 bytes, far too short to test the depth limit.
    MacroCursor cursor(nested);
    TermValue t;
    EXPECT_EQ(eval.evalTerm(cursor, t), 413);
    std::string ats(5000, ' ');
    // Puts "@" at the even positions. The blanks between them make 2500 separate tokens, and each
    // sign asks for the next term as its argument, which nests one level deeper.
    for (std::size_t i = 0; i < ats.size(); i += 2) ats[i] = '@';
    MacroCursor c2(ats);
    EXPECT_EQ(eval.evalTerm(c2, t), 413);
}

}  // namespace
