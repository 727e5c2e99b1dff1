// The real executable dialling through a Hayes modem: a pseudo-terminal is
// the COM port and a thread plays the modem.
#include <gtest/gtest.h>

#include "pty_peer.h"
#include "program_run.h"

namespace zz {
namespace {

TEST(Modem, DialsReceivesAPageAndHangsUpOnNoCarrier) {
    test::PtyPeer modem;
    ASSERT_TRUE(modem.ok());
    std::string line;
    bool connected = false;
    modem.run([&](test::PtyPeer& peer, const std::string& chunk) {
        line += chunk;
        size_t cr;
        while ((cr = line.find('\r')) != std::string::npos) {
            std::string command = line.substr(0, cr);
            line.erase(0, cr + 1);
            if (command.find("ATDT") != std::string::npos && !connected) {
                connected = true;
                peer.send("\r\nCONNECT 2400\r\n");
                peer.send(std::string("\x0C") + "Modemseite erreicht" + "\x1A");
            } else if (command.rfind("AT", 0) == 0) {
                peer.send("\r\nOK\r\n");
            }
        }
        // Once the page request arrived, the far side hangs up.
        if (connected && line.find('\x1C') != std::string::npos) {
            line.clear();
            peer.send("\r\nNO CARRIER\r\n");
        }
    });
    e2e::RunDirectory dir;
    dir.write("ZOZIZOZU.INI",
              "\xF7 ZOZIZOZU \xF7\r\n[Modem]\r\nOnline=ATZ~ATDT0190\r\nOffline=ATH\r\n[Decoder]\r\n"
              "Driver=MODEM.DRV\r\nDecoderno=1\r\nIndex=1\r\nPort=1\r\nBaud=2400\r\n");
    e2e::RunResult r = dir.run(
        "key Shift+F1\nwaitfor Modemseite 15\nkey KP*\ntext 1\nkey KP+\nwait 40\ndump page.txt\n",
        {"--com1=" + modem.slaveName});
    modem.stop();
    std::string sent = modem.received();
    EXPECT_EQ(r.exitCode, 0) << r.err << sent;
    // The dial command (the pause sends nothing, the CR ends the whole command),
    // the page request, and the hang-up command.
    EXPECT_EQ(sent.rfind("ATZATDT0190\r", 0), 0u) << sent;
    EXPECT_NE(sent.find("\x13" "1\x1C"), std::string::npos) << sent;
    EXPECT_NE(sent.find("ATH\r"), std::string::npos) << sent;
    EXPECT_NE(dir.read("page.txt").find("Modemseite erreicht"), std::string::npos);
}

}  // namespace
}  // namespace zz
