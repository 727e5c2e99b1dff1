#pragma once
// Runs macro command lines as the interpreter hands them over: the first
// word is looked up in the command words, the rest goes to the commands.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "fake_command_host.h"
#include "fake_macro_environment.h"
#include "macro/macro_commands.h"
#include "macro/macro_keywords.h"
#include "macro/macro_line.h"

namespace zz::testing {

// Runs one line as the interpreter hands it over: its first word looked up
// in the command words, the cursor behind it.
inline int runCommandLine(MacroCommands& commands, MacroRunState& state, MacroEvaluator& eval,
                          std::string_view line) {
    const MacroLineText text = normalisedMacroLine(line);
    MacroCursor cursor(text.view());
    MacroToken word;
    nextMacroToken(cursor, word);
    MacroCommandCall call{findKeyword(word.view(), KeywordsCommand), cursor, state, eval};
    return commands.run(call);
}

// A command line, its result and the one effect it has on the host (none
// when null).
struct CommandCase {
    const char* line;
    int result;
    const char* call;
};

class MacroCommandTest : public ::testing::Test {
public:
    MacroCommandTest() { host.memory.addDirectory("/D"); }
    int run(std::string_view line) {
        const int r = runCommandLine(commands, state, eval, line);
        values.rawBytes = false;
        return r;
    }
    std::string text(std::string_view name) {
        const MacroVariable* v = values.variables.find(name);
        return v && v->type == MacroVariableType::String ? std::string(v->text.view()) : "<none>";
    }
    void expectEffects(std::initializer_list<CommandCase> cases) {
        for (const CommandCase& c : cases) {
            host.calls.clear();
            EXPECT_EQ(run(c.line), c.result) << c.line;
            if (c.call) {
                ASSERT_EQ(host.calls.size(), 1u) << c.line;
                EXPECT_EQ(host.calls[0], c.call) << c.line;
            } else {
                EXPECT_TRUE(host.calls.empty()) << c.line;
            }
        }
    }
    std::string file(const std::string& name) { return host.memory.contents("/D/" + name).value_or("<none>"); }

    FakeCommandHost host;
    MacroValues values;
    FakeMacroEnvironment env;
    MacroEvaluator eval{values, env};
    MacroRunState state;
    HostMacroCommands commands{host};
};

}  // namespace zz::testing
