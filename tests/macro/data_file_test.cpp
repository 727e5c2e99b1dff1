#include <gtest/gtest.h>

#include "command_fixture.h"
#include "macro/macro_errors.h"

using namespace zz;
using zz::testing::MacroCommandTest;

namespace {

using DataFileTest = MacroCommandTest;

TEST_F(DataFileTest, FixedFieldRecordsRoundTripByteExact) {
    ASSERT_EQ(run("DATEI OEFFNEN \"a.dat\" F 10 5"), 0);
    EXPECT_EQ(file("A.DAT"), "");
    ASSERT_EQ(run("DATEI SCHREIBEN \"Kunde\" 42"), 0);
    ASSERT_EQ(run("DATEI SENDEN \"Zweiter Kunde, zu lang\" \"123456\""), 0);
    EXPECT_EQ(file("A.DAT"), "Kunde     42   Zweiter Ku12345");
    ASSERT_EQ(run("DATEI LESEN 1 N Z"), 0);
    EXPECT_EQ(text("N"), "Kunde     ");
    EXPECT_EQ(text("Z"), "42   ");
    // Without a record number reading goes on behind the last record read.
    ASSERT_EQ(run("DATEI LESEN N"), 0);
    EXPECT_EQ(text("N"), "Zweiter Ku");
    EXPECT_EQ(text("Z"), "42   ");
    EXPECT_EQ(run("DATEI LESEN N"), MacroErrorDataFileEnd);
    int16_t count = 0;
    EXPECT_EQ(commands.dataFileCount(count), 0);
    EXPECT_EQ(count, 2);
    // Record 4 leaves a blank record 3 before it; record 1 is overwritten.
    ASSERT_EQ(run("DATEI SCHREIBEN 4 \"vier\""), 0);
    ASSERT_EQ(run("DATEI SCHREIBEN 1 \"eins\" 7"), 0);
    EXPECT_EQ(file("A.DAT"), "eins      7    Zweiter Ku12345               vier           ");
    // Reopening counts the records already there and starts at the first.
    ASSERT_EQ(run("DATEI OEFFNEN \"A.DAT\" F 10 5"), 0);
    ASSERT_EQ(run("DATEI LESEN N"), 0);
    EXPECT_EQ(text("N"), "eins      ");
}

TEST_F(DataFileTest, TextFilesWriteAppendReadAndEnd) {
    ASSERT_EQ(run("DATEI OEFFNEN \"t.txt\" T S"), 0);
    ASSERT_EQ(run("DATEI SCHREIBEN \"eins\" \"-\" 1"), 0);
    ASSERT_EQ(run("DATEI SCHREIBEN \"zwei\""), 0);
    EXPECT_EQ(run("DATEI LESEN X"), MacroErrorDataFileMode);
    ASSERT_EQ(run("DATEI OEFFNEN \"t.txt\" T A"), 0);
    ASSERT_EQ(run("DATEI SCHREIBEN \"drei\""), 0);
    EXPECT_EQ(file("T.TXT"), "eins-1\r\nzwei\r\ndrei\r\n");
    ASSERT_EQ(run("DATEI OEFFNEN \"t.txt\" T L"), 0);
    EXPECT_EQ(run("DATEI SCHREIBEN \"vier\""), MacroErrorDataFileMode);
    ASSERT_EQ(run("DATEI LESEN X"), 0);
    EXPECT_EQ(text("X"), "eins-1");
    ASSERT_EQ(run("DATEI LESEN 3 X"), 0);
    EXPECT_EQ(text("X"), "drei");
    EXPECT_EQ(run("DATEI LESEN X"), MacroErrorDataFileEnd);
    EXPECT_EQ(run("DATEI LESEN X"), MacroErrorDataFileEnd);
    ASSERT_EQ(run("DATEI LESEN 2 X"), 0);
    EXPECT_EQ(text("X"), "zwei");
    EXPECT_EQ(run("DATEI LESEN 9 X"), MacroErrorDataFileEnd);
    int16_t count = 0;
    EXPECT_EQ(commands.dataFileCount(count), 0);
    EXPECT_EQ(count, 3);
    // Reading "T L" needs the file; a long line is read to 255 bytes.
    EXPECT_EQ(run("DATEI OEFFNEN \"fehlt.txt\" T L"), MacroErrorDataFileOpen);
    host.memory.addFile("/D/LANG.TXT", std::string(300, 'x') + "\r\nnach\r\n");
    ASSERT_EQ(run("DATEI OEFFNEN \"lang.txt\" T L"), 0);
    ASSERT_EQ(run("DATEI LESEN X"), 0);
    EXPECT_EQ(text("X"), std::string(255, 'x'));
    ASSERT_EQ(run("DATEI LESEN X"), 0);
    EXPECT_EQ(text("X"), "nach");
}

TEST_F(DataFileTest, SearchContinuesBehindTheLastFind) {
    host.memory.addFile("/D/K.DAT", "Meier     1    Huber     2    Meier     3    ");
    ASSERT_EQ(run("DATEI OEFFNEN \"k.dat\" F 10 5"), 0);
    ASSERT_EQ(run("DATEI SUCHEN \"Meier\""), 0);
    EXPECT_EQ(values.found, 1);
    ASSERT_EQ(run("DATEI SUCHEN \"Meier\""), 0);
    EXPECT_EQ(values.found, 3);
    ASSERT_EQ(run("DATEI LESEN N Z"), 0);
    EXPECT_EQ(text("Z"), "3    ");
    ASSERT_EQ(run("DATEI SUCHEN \"Meier\""), 0);
    EXPECT_EQ(values.found, 0);
    EXPECT_EQ(run("DATEI SUCHEN 5"), MacroErrorArgumentKind);

    host.memory.addFile("/D/L.TXT", "a\r\nbx\r\nc\r\nbx\r\n");
    ASSERT_EQ(run("DATEI OEFFNEN \"l.txt\" T L"), 0);
    ASSERT_EQ(run("DATEI SUCHEN \"b\""), 0);
    EXPECT_EQ(values.found, 2);
    ASSERT_EQ(run("DATEI LESEN X"), 0);
    EXPECT_EQ(text("X"), "bx");
    // Counted from where the search went on.
    ASSERT_EQ(run("DATEI SUCHEN \"b\""), 0);
    EXPECT_EQ(values.found, 2);
}

TEST_F(DataFileTest, ArgumentsAndModesAreChecked) {
    struct Case {
        const char* line;
        int result;
    };
    const Case cases[] = {
        {"DATEI SCHREIBEN \"x\"", MacroErrorNoDataFile},
        {"DATEI LESEN X", MacroErrorNoDataFile},
        {"DATEI SUCHEN \"x\"", MacroErrorNoDataFile},
        {"DATEI OEFFNEN", MacroErrorArgumentMissing},
        {"DATEI OEFFNEN 5 F 10", MacroErrorArgumentKind},
        {"DATEI OEFFNEN \"a.dat\"", MacroErrorArgumentMissing},
        {"DATEI OEFFNEN \"a.dat\" F", MacroErrorArgumentMissing},
        {"DATEI OEFFNEN \"a.dat\" F 0", MacroErrorArgumentKind},
        {"DATEI OEFFNEN \"a.dat\" F 256", MacroErrorArgumentKind},
        {"DATEI OEFFNEN \"a.dat\" F 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", MacroErrorArgumentKind},
        {"DATEI OEFFNEN \"a.dat\" F \"10\"", MacroErrorArgumentKind},
        {"DATEI OEFFNEN \"a.dat\" X", MacroErrorArgumentKind},
        {"DATEI OEFFNEN \"a.dat\" T Q", MacroErrorArgumentKind},
        {"DATEI QUATSCH", MacroErrorNoSubWord},
        {"DATEI FONT \"x\"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.line), c.result) << c.line;
    EXPECT_EQ(commands.dataFile().mode(), MacroDataFile::None);

    const std::string longName(100, 'N');
    EXPECT_EQ(run("DATEI OEFFNEN \"" + longName + "\" T S"), MacroErrorDataFileOpen);
    ASSERT_EQ(run("DATEI OEFFNEN \"a.dat\" F 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1"), 0);
    EXPECT_EQ(run("DATEI SCHREIBEN 0 \"x\""), MacroErrorArgumentKind);
    EXPECT_EQ(run("DATEI LESEN 0 X"), MacroErrorArgumentKind);
    EXPECT_EQ(run("DATEI LESEN 1 5"), MacroErrorArgumentKind);
    EXPECT_EQ(file("A.DAT"), "");
    // Check mode reads the arguments and writes nothing.
    state.checkMode = true;
    EXPECT_EQ(run("DATEI SCHREIBEN \"x\""), 0);
    EXPECT_EQ(run("DATEI OEFFNEN \"neu.dat\" T S"), 0);
    EXPECT_EQ(file("A.DAT"), "");
    EXPECT_EQ(file("NEU.DAT"), "<none>");
    state.checkMode = false;
    ASSERT_EQ(run("DATEI SCHLIESSEN"), 0);
    EXPECT_EQ(run("DATEI SCHREIBEN \"x\""), MacroErrorNoDataFile);
    int16_t count = 5;
    EXPECT_EQ(commands.dataFileCount(count), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(DataFileTest, FileCommands) {
    host.memory.addFile("/D/A.TXT", "inhalt");
    ASSERT_EQ(run("DATEI VORHANDEN \"a.txt\""), 0);
    EXPECT_EQ(values.found, 1);
    ASSERT_EQ(run("DATEI KOPIEREN \"a.txt\" \"b.txt\""), 0);
    EXPECT_EQ(file("B.TXT"), "inhalt");
    // A copy onto itself is refused and leaves the file whole.
    EXPECT_EQ(run("DATEI KOPIEREN \"a.txt\" \"A.TXT\""), MacroErrorArgumentKind);
    EXPECT_EQ(file("A.TXT"), "inhalt");
    ASSERT_EQ(run("DATEI UMBENENNEN \"b.txt\" \"c.txt\""), 0);
    EXPECT_EQ(file("B.TXT"), "<none>");
    EXPECT_EQ(file("C.TXT"), "inhalt");
    EXPECT_EQ(run("DATEI UMBENENNEN \"c.txt\" \"a.txt\""), MacroErrorDataFileOpen);
    ASSERT_EQ(run("DATEI LOESCHEN \"c.txt\""), 0);
    ASSERT_EQ(run("DATEI VORHANDEN \"c.txt\""), 0);
    EXPECT_EQ(values.found, 0);
    EXPECT_EQ(run("DATEI LOESCHEN \"c.txt\""), MacroErrorDataFileOpen);
    EXPECT_EQ(run("DATEI KOPIEREN \"a.txt\""), MacroErrorArgumentMissing);
    EXPECT_EQ(run("DATEI LOESCHEN 5"), MacroErrorArgumentKind);
}

TEST_F(DataFileTest, AFileThatCannotBeWrittenIsReported) {
    ASSERT_EQ(run("DATEI OEFFNEN \"a.dat\" F 3"), 0);
    host.memory.setWritesFail(true);
    EXPECT_EQ(run("DATEI SCHREIBEN \"abc\""), MacroErrorDataFileOpen);
    host.memory.setWritesFail(false);
    host.memory.addDirectory("/D/DIR.DAT");
    EXPECT_EQ(run("DATEI OEFFNEN \"dir.dat\" F 3"), MacroErrorDataFileOpen);
    EXPECT_EQ(commands.dataFile().mode(), MacroDataFile::None);
}

}  // namespace
