// Macros driving the real program against the demo service: dial, wait for
// a text, read a row, search the page, store the page, and a data file
// written and read back.
#include <gtest/gtest.h>

#include <string>

#include "archive/page_index.h"
#include "loopback_service.h"
#include "program_run.h"

namespace zz {
namespace {

using e2e::RunDirectory;
using e2e::RunResult;

TEST(MacroCommands, OnlineRunStoresThePageAndKeepsADataFile) {
    RunDirectory dir;
    dir.write("ZOZIZOZU.INI", "\xF7 ZOZIZOZU \xF7\r\n[Decoder]\r\nDriver=DEMO.DRV\r\nDecoderno=40\r\nIndex=6\r\n");
    dir.write("ONLINE.BPM",
              "ANWAHL\r\n"
              "WARTEN 10 \"Demo-Dienst\"\r\n"
              "LESEN 1 ZEILE\r\n"
              "SUCHEN \"DEMO-DIENST\"\r\n"
              "ZEILENNR = GF\r\n"
              "SEITE SPEICHERN \"Aus dem Makro\"\r\n"
              "ABWAHL\r\n"
              "DATEI OEFFNEN \"KUNDEN.DAT\" F 5 3\r\n"
              "DATEI SCHREIBEN \"Meier\" 42\r\n"
              "DATEI SCHREIBEN \"Schulze-Lang\" 7\r\n"
              "DATEI LESEN 2 NAME ALTER\r\n"
              "DATEI SCHLIESSEN\r\n"
              "SEITE SUCHEN \"Aus dem Makro\"\r\n"
              "GESPEICH = GF\r\n");
    const RunResult r = dir.run("", {"--macro=ONLINE.BPM", "--macro-vars=vars.txt"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string vars = dir.read("vars.txt");
    EXPECT_NE(vars.find("ZEILE=\" ZOZIZOZU Demo-Dienst"), std::string::npos) << vars;
    EXPECT_NE(vars.find("NAME=\"Schul\"\n"), std::string::npos) << vars;
    EXPECT_NE(vars.find("ALTER=\"7  \"\n"), std::string::npos) << vars;
    EXPECT_NE(vars.find("GESPEICH=1\n"), std::string::npos) << vars;
    EXPECT_NE(vars.find("ZEILENNR=1\n"), std::string::npos) << vars;  // the first row holds it

    // Fixed fields: 5 and 3 bytes, filled with blanks, no separators.
    EXPECT_EQ(dir.read("KUNDEN.DAT"), "Meier42 Schul7  ");
    // The page went into the page directory under its name.
    PageIndex index;
    ASSERT_EQ(index.decode(dir.read("STANDARD.BPV/0000.INX")), IndexReadResult::Ok);
    ASSERT_EQ(index.count(), 1);
    EXPECT_EQ(index.at(0).name, paddedPageName("Aus dem Makro"));
    const std::string page = dir.read("STANDARD.BPV/1001.BLD");
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(page.substr(0, 18), "S" + paddedPageName("Aus dem Makro"));
}

TEST(MacroCommands, DialsATcpServiceSendsAndReadsThePage) {
    const std::string page = std::string("\x0C") + "Willkommen beim Testdienst" + "\x1F\x58\x41" + "Seite 1a" + "\x1A";
    e2e::LoopbackService service(page);
    RunDirectory dir;
    dir.write("ZOZIZOZU.INI", "\xF7 ZOZIZOZU \xF7\r\n[Decoder]\r\nDriver=NET.DRV\r\nLanpath=127.0.0.1:" +
                                  std::to_string(service.port()) + "\r\nDecoderno=40\r\nIndex=4\r\n");
    dir.write("TCP.BPM",
              "ANWAHL\r\n"
              "WARTEN 10 \"Seite 1a\" 24\r\n"
              "LESEN 1 1 26 TITEL\r\n"
              "SENDEN \"*123#\"\r\n"
              "SEITE SPEICHERN \"Testdienst\"\r\n"
              "ABWAHL\r\n");
    const RunResult r = dir.run("", {"--macro=TCP.BPM", "--macro-vars=vars.txt"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(dir.read("vars.txt").find("TITEL=\"Willkommen beim Testdienst\"\n"), std::string::npos)
        << dir.read("vars.txt");
    // Text goes out as written (a macro writes INI and TER as "$13" and "$1C").
    EXPECT_EQ(service.received(), "*123#");
    PageIndex index;
    ASSERT_EQ(index.decode(dir.read("STANDARD.BPV/0000.INX")), IndexReadResult::Ok);
    ASSERT_EQ(index.count(), 1);
    EXPECT_EQ(index.at(0).name, paddedPageName("Testdienst"));
}

TEST(MacroCommands, MacroFilePrintedToThePrinterPort) {
    RunDirectory dir;
    dir.write("LISTE.BPM", "A1 = 1\r\nMAKRO DRUCKEN \"LISTE\"\r\n");
    const RunResult r = dir.run("", {"--macro=LISTE.BPM", "--lpt1=drucker.prn"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string paper = dir.read("drucker.prn");
    ASSERT_EQ(paper.substr(0, 18), "\x1b@\r\n\r\nMakrodatei: ");
    const std::string body = "\r\n" + std::string(78, '-') + "\r\nA1 = 1\r\nMAKRO DRUCKEN \"LISTE\"\r\n\f";
    ASSERT_GE(paper.size(), body.size());
    EXPECT_EQ(paper.substr(paper.size() - body.size()), body);
}

}  // namespace
}  // namespace zz
