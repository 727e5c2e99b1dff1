// Running macro lines must not allocate: the global allocation functions of
// this test program count every call, and whole macro texts are walked,
// normalised, tokenised and evaluated, or run by the interpreter, between
// two readings of the count.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "fake_macro_environment.h"
#include "macro_interpreter_fakes.h"
#include "macro/macro_file.h"
#include "macro/macro_keywords.h"
#include "macro/macro_line.h"
#include "macro/macro_values.h"

namespace {
std::atomic<long> gAllocations{0};
}

void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// These pair with the operator new above, which the compiler cannot see
// when it looks at the free calls alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace zz;

namespace {

TEST(MacroAllocation, LinesRunWithoutAllocating) {
    MacroValues values;
    zz::testing::FakeMacroEnvironment env;
    env.state = 1;
    env.onlineSeconds = 100;
    MacroEvaluator eval(values, env);
    values.variables.setNumber("I", 0);
    const MacroFile file(
        "; counting and texts\r\n"
        "I = I + 1\r\n"
        "J = I + 1 * 3 / 2 - 1\r\n"
        "neu1 = \"Gr\x94\xE1" "e\" 5 * # ! $0D0A @65\r\n"
        "NEU2 = ZLI ZGR NEU1 3 ZMI \"ABCDEF\" 2 3 ZRE \"xyz\" 2 ZKP \"1.234,5\" ZTK \"\x84rger\"\r\n"
        "N = ZLN NEU2 + ZIZ NEU2 \"B\" + ZIN \"123\" + DZC 1 1 + DLG + MEZ\r\n"
        "T = TN MS AK PK ZK CR LF FF ZT DT VN PM PA PI PT PS PP OZ AA MET EF1 DT1\r\n"
        "V = ZE SP GF ON AV AD FE DN MN\r\n"
        "S = ZVE \"geheim\" ZEN ZVE \"geheim\"\r\n"
        "EF1 = \"feld\"\r\n"
        "GF = 1\r\n"
        "UNBEKANNT\r\n"
        "X = 1 / 0\r\n");
    auto runFile = [&] {
        MacroLine line;
        MacroToken first;
        for (std::size_t at = 0; file.lineAt(at, line); at = line.next) {
            if (!line.isLookedAt()) continue;
            MacroLineText text = copyMacroLine(line.used);
            normaliseMacroLine(text);
            MacroCursor cursor(text.view());
            if (!nextMacroToken(cursor, first)) continue;
            (void)findKeyword(first.view(), KeywordsCommand);
            (void)eval.runAssignment(MacroCursor(text.view()));
            MacroText out;
            (void)eval.evalStringExpression(cursor, out);
            values.rawBytes = false;
        }
    };
    runFile();  // creates the variables
    const long before = gAllocations.load();
    for (int i = 0; i < 20; ++i) runFile();
    EXPECT_EQ(gAllocations.load() - before, 0);
    EXPECT_EQ(values.variables.find("I")->number, 21);
}

// Allocations of one run of `text`; the run's own set-up (reading the file,
// the level's buffer) allocates a fixed amount whatever the line count.
long allocationsOf(zz::testing::InterpreterRig& rig, const std::string& text, const char* name) {
    rig.files.add(name, text);
    const long before = gAllocations.load();
    EXPECT_EQ(rig.interpreter.runMacroFile(name), 0) << text;
    return gAllocations.load() - before;
}

TEST(MacroRunAllocation, LoopsDoNotAllocatePerLine) {
    const char* bodies[] = {
        // A tight counting loop.
        "VON I = 1 BIS %d\n N = N + 1\nVONENDE\n",
        // Texts, conditions, jumps and built-in names.
        "H = \"\"\nVON I = 1 BIS %d\n H = ZLI \"abcdefghij\" 5 \"-\" I\n WENN ZLN H > 3 DANN GEHEZU W\n X = 1\n :W\n"
        " SOLANGE 0\n SOLANGEENDE\n WENN H = \"x\" DANN\n  Y = 1\n SONST\n  Y = 2\n WENNENDE\nVONENDE\n",
    };
    for (const char* body : bodies) {
        char shortText[512], longText[512];
        std::snprintf(shortText, sizeof shortText, body, 10);
        std::snprintf(longText, sizeof longText, body, 5000);
        zz::testing::InterpreterRig rig;
        rig.values.variables.setNumber("N", 0);
        const long few = allocationsOf(rig, shortText, "A.BPM");
        const long many = allocationsOf(rig, longText, "B.BPM");
        EXPECT_EQ(many, few) << body;
        EXPECT_GT(rig.interpreter.linesRun(), 10000u);
    }
}

}  // namespace
