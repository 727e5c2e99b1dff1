// Feeds arbitrary bytes through the macro language's front end: the file is
// read as a macro file, each line looked at is normalised and cut into
// tokens, and its value parts are evaluated as expressions and assignments
// against a fixed environment. The work per input is bounded by a line
// count. Every result must stay within its buffers and capacities.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "macro/macro_errors.h"
#include "macro/macro_file.h"
#include "macro/macro_keywords.h"
#include "macro/macro_line.h"
#include "../tests/macro/fake_macro_environment.h"
#include "macro/macro_token.h"
#include "macro/macro_values.h"
#include "platform/memory_file_system.h"
#include "scratch_file.h"

namespace {

using namespace zz;
using zzfuzz::require;

constexpr int kMaxLines = 2000;

using FixedEnvironment = testing::FakeMacroEnvironment;

void checkValues(const MacroValues& values) {
    require(values.variables.count() <= kMacroVariableSlots, "at most 300 variables");
    for (int i = 0; i < kMacroVariableSlots; ++i) {
        if (!values.variables.inUse(i)) continue;
        const MacroVariable& v = values.variables.at(i);
        require(v.name.size() >= 1 && v.name.size() <= 8, "names of 1 to 8 characters");
        require(v.text.view().find('\0') == std::string_view::npos, "no zero byte in a string");
    }
    for (const DialogText& t : values.dialogTexts.text) require(t.size() <= 100, "dialog texts of 100 characters");
    for (const InputFieldText& t : values.inputFields.field) require(t.size() <= 254, "input fields of 254 characters");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FixedEnvironment environment;
    static MacroValues values;  // variables outlive runs, as in the program
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    MemoryFileSystem files;
    files.addFile("/m/FUZZ.BPM", bytes);
    MacroFile file;
    require(readMacroFileHost(files, "/m/FUZZ.BPM", file) == MacroOk, "a small file is read");
    require(file.text() == MacroFile(bytes).text(), "read and given bytes agree");
    require(file.size() <= size, "the text lies within the file");

    MacroEvaluator eval(values, environment);
    MacroLine line;
    std::size_t at = 0;
    for (int n = 0; n < kMaxLines && file.lineAt(at, line); ++n) {
        require(line.next > at && line.next <= file.size(), "every line moves on");
        at = line.next;
        if (!line.isLookedAt()) continue;
        require(line.used.size() <= kMacroLineLimit, "at most 127 bytes of a line");

        MacroLineText text = copyMacroLine(line.used);
        normaliseMacroLine(text);
        require(text.size() <= kMacroLineLimit, "a normalised line fits");
        require(text.empty() || static_cast<unsigned char>(text[text.size() - 1]) > 32, "no trailing blanks");
        MacroLineText again = text;
        normaliseMacroLine(again);
        require(again.view() == text.view(), "normalising twice changes nothing");

        // Tokens: each fits its buffer and the cursor moves on.
        MacroCursor cursor(text.view());
        MacroToken token;
        int tokens = 0;
        uint16_t firstCode = kNoKeyword;
        for (;;) {
            const std::size_t before = cursor.position;
            const bool found = nextMacroToken(cursor, token);
            require(token.size() <= kMacroTokenLimit, "a token fits its buffer");
            require(cursor.position <= text.size() + 1, "the cursor stays in the line");
            if (found) {
                require(!token.empty() && cursor.position > before, "a token moves the cursor");
                if (tokens++ == 0) firstCode = findKeyword(token.view(), KeywordsCommand);
                for (int g = 0; g < kKeywordGroupCount; ++g) (void)keywordWord(findKeyword(token.view(), g), g);
            } else if (cursor.position == before || cursor.position >= text.size()) {
                break;
            }
            require(tokens <= 128, "at most one token per byte");
        }
        (void)firstCode;

        // Values: the whole line as a string and a number expression, the
        // line after its first word, and the line as an assignment.
        MacroText out;
        int16_t number = 0;
        MacroCursor c1(text.view());
        const int rs = eval.evalStringExpression(c1, out);
        require(rs >= 0 && out.size() <= 254, "a string expression stays below 255");
        MacroCursor c2(text.view());
        (void)eval.evalNumberExpression(c2, number);
        MacroCursor c3(text.view());
        if (nextMacroToken(c3, token)) {
            TermValue t;
            while (eval.evalTerm(c3, t) != 0) require(t.text.size() <= MacroText::kCapacity, "a term fits");
        }
        (void)eval.runAssignment(MacroCursor(text.view()));
        values.rawBytes = false;
        checkValues(values);
    }
    return 0;
}
