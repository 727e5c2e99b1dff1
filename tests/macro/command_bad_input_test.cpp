// Command lines of any shape end with a result code, never outside a buffer.
#include <gtest/gtest.h>

#include <random>

#include "command_fixture.h"
#include "macro/macro_errors.h"

using namespace zz;
using zz::testing::MacroCommandTest;

namespace {

using CommandBadInputTest = MacroCommandTest;

TEST_F(CommandBadInputTest, EveryWordWithJunkArgumentsAnswersACode) {
    host.memory.addFile("/D/X.DLG", "DIALOG \"x\" 99999 -5\r\nKNO \"\" -1 -1\r\nEIN \"\" 1 3 -9 9999\r\nTEX @ 0 0\r\n");
    const char* words[] = {"BTX",    "ANWAHL", "SENDEN", "LESEN",  "WARTEN",  "SUCHEN",  "SEITE SUCHEN",
                           "SEITE LADEN", "SEITE UMBENENNEN", "VERZEICHNIS DIASHOW", "DRUCKER SENDEN",
                           "DATEI OEFFNEN", "DATEI SCHREIBEN", "DATEI LESEN", "DATEI SUCHEN", "DIALOG",
                           "MELDUNG", "OPTION SEITE", "OPTION DRUCKER", "OPTION BILDSCHIRM", "OPTION MODEM",
                           "KURZWAHL", "EDITOR", "FARBE"};
    const char* tails[] = {"",        " \"",     " -32768 -32768 -32768 X", " 99999 99999", " (((((", " $ZZ",
                           " F 1 T S", " \"x.dlg\" \"x\"", " @", " ; nichts", " 0 0 0 0 0 0 0 0 0 0 0",
                           " \"\" \"\" \"\"", " ZLI(\"abc\",-5) ZRE(\"\",40000)", " 1 \"\" 1 \"\" 1"};
    for (const char* w : words)
        for (const char* t : tails) {
            const std::string line = std::string(w) + t;
            const int r = run(line);
            EXPECT_TRUE(r >= 0 && r <= 999) << line << " -> " << r;
        }
    // Random bytes after each word.
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        std::string line = words[random() % std::size(words)];
        line += ' ';
        const int length = static_cast<int>(random() % 140);
        for (int k = 0; k < length; ++k) line += static_cast<char>(random() % 256);
        const int r = run(line);
        EXPECT_TRUE(r >= 0 && r <= 999) << r;
    }
}

}  // namespace
