// The real executable online: a loopback TCP peer plays the service.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "loopback_service.h"
#include "program_run.h"

namespace zz {
namespace {

using e2e::RunDirectory;
using e2e::RunResult;
using e2e::LoopbackService;

// A small page: clear screen, a title in row 1 and the page number in row 24.
const std::string kPage = std::string("\x0C") + "Willkommen beim Testdienst" + "\x1F\x58\x41" + "Seite 1a" + "\x1A";

std::string configFor(int port) {
    return "\xF7 ZOZIZOZU \xF7\r\n[Decoder]\r\nDriver=NET.DRV\r\nLanpath=127.0.0.1:" + std::to_string(port) +
           "\r\nDecoderno=40\r\nIndex=4\r\n";
}

TEST(Online, TypedKeysReachTheServiceAsCeptBytes) {
    LoopbackService service(kPage);
    RunDirectory dir;
    dir.write("ZOZIZOZU.INI", configFor(service.port()));
    RunResult r = dir.run(
        "key Shift+F1\n"
        "waitfor Testdienst 10\n"
        "key KP*\ntext 123\nkey KP+\n"  // a page request: INI 1 2 3 TER
        "text Grüße\n"                  // umlauts and sharp s in the service's code
        "key Enter\nkey Ctrl+Enter\n"
        "dump page.txt\n"
        "key Shift+F2\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(service.received(), std::string("\x13" "123\x1C" "Gr\xC8u\xFB" "e\x0D\x1C"));
    std::string page = dir.read("page.txt");
    EXPECT_NE(page.find("Willkommen beim Testdienst"), std::string::npos) << page;
    EXPECT_NE(page.find("Seite 1a"), std::string::npos) << page;
}

TEST(Online, EnterKeysSwapWithTheCrSwitch) {
    LoopbackService service(kPage);
    RunDirectory dir;
    dir.write("ZOZIZOZU.INI", configFor(service.port()));
    RunResult r = dir.run("key Shift+F1\nwaitfor Testdienst 10\nkey Enter\nkey Ctrl+Enter\nkey Shift+F2\n", {"/CR"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(service.received(), "\x1C\x0D");
}

TEST(Online, ClickOnAPageReferenceSendsIt) {
    // Row 2 reads "*1234# weiter": a left click on its first cell sends INI 1 2 3 4 TER.
    std::string page = std::string("\x0C") + "Titel" + "\x1F\x42\x41" + "*1234# weiter" + "\x1A";
    LoopbackService service(page);
    RunDirectory dir;
    dir.write("ZOZIZOZU.INI", configFor(service.port()));
    // VGA with the panel on the right: the page starts at x 24, y 40, cells 12 x 14.
    RunResult r = dir.run("key Shift+F1\nwaitfor weiter 10\nclick 30 60\nwait 2\nkey Shift+F2\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(service.received(), "\x13" "1234\x1C");
}

TEST(Online, AClosingPeerHangsUpAndTheLastPageStays) {
    LoopbackService service(kPage, 1);
    RunDirectory dir;
    dir.write("ZOZIZOZU.INI", configFor(service.port()));
    // After the peer closes, the periodic check hangs up; offline typing sends nothing.
    RunResult r = dir.run("key Shift+F1\nwaitfor Testdienst 10\ntext x\nwait 40\ntext yz\ndump page.txt\nshot s.png\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(service.received(), "x");
    EXPECT_NE(dir.read("page.txt").find("Willkommen beim Testdienst"), std::string::npos);
}

TEST(Online, RefusedConnectionEndsOffline) {
    int port;
    {
        LoopbackService probe("");
        port = probe.port();
        // Connect once so the probe's thread ends; then the port is closed.
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        close(s);
    }
    RunDirectory dir;
    dir.write("ZOZIZOZU.INI", configFor(port));
    RunResult r = dir.run("key Shift+F1\nwait 5\ntext abc\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace
}  // namespace zz
