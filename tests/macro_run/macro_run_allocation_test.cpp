// Running macro lines must not allocate: the global allocation functions of
// this test program count every call, and the count is read before and
// after tight loops have run many thousands of lines.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "../macro/macro_interpreter_fakes.h"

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
