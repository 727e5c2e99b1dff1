// The real executable with the ISDN access: the dialled number reaches a
// loopback TCP service through the program's own CAPI bridge.
#include <gtest/gtest.h>

#include <string>

#include "loopback_service.h"
#include "loopback_listener.h"
#include "program_run.h"

namespace zz {
namespace {

using e2e::LoopbackService;
using e2e::messageText;
using e2e::RunDirectory;
using e2e::RunResult;

const std::string kPage = std::string("\x0C") + "ISDN-Testdienst" + "\x1F\x58\x41" + "Seite 19306" + "\x1A";

std::string isdnConfig(const std::string& lanPath = {}) {
    return "\xF7 ZOZIZOZU \xF7\r\n[Decoder]\r\nDriver=ISDN.DRV\r\nDecoderno=50\r\nIndex=5\r\nIsdn=19306\r\n" +
           (lanPath.empty() ? std::string() : "Lanpath=" + lanPath + "\r\n");
}

// A port on the loopback interface where nobody listens.
int closedPort() {
    uint16_t port = 0;
    int s = test::listenOnLoopback(port);
    close(s);
    return port;
}

TEST(Isdn, DiallingShowsTheServicesPageAndSendsTheKeys) {
    LoopbackService service(kPage);
    RunDirectory dir;
    dir.write("ZOZIZOZU.INI", isdnConfig());
    RunResult r = dir.run(
        "key Shift+F1\n"
        "waitfor ISDN-Testdienst 10\n"
        "key KP*\ntext 1\nkey KP+\n"
        "text Grüße\n"
        "dump page.txt\n"
        "key Shift+F2\n",
        {"--isdn-map=19306=127.0.0.1:" + std::to_string(service.port())});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string page = dir.read("page.txt");
    EXPECT_NE(page.find("ISDN-Testdienst"), std::string::npos) << page;
    EXPECT_NE(page.find("Seite 19306"), std::string::npos) << page;
    // The keys arrive as the service's bytes, without the blocks' prefix.
    EXPECT_EQ(service.received(), std::string("\x13" "1\x1C" "Gr\xC8u\xFB" "e"));
}

TEST(Isdn, QuittingOnlineClearsTheCall) {
    LoopbackService service(kPage);
    RunDirectory dir;
    dir.write("ZOZIZOZU.INI", isdnConfig());
    RunResult r = dir.run("key Shift+F1\nwaitfor ISDN-Testdienst 10\ntext x\n",
                          {"--isdn-map=19306=127.0.0.1:" + std::to_string(service.port())});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The key arrived, and the hang-up at the end did not hold the exit.
    EXPECT_EQ(service.received(), "x");
}

TEST(Isdn, NumbersWithoutAMapGoToLanpath) {
    LoopbackService service(kPage);
    RunDirectory dir;
    dir.write("ZOZIZOZU.INI", isdnConfig("127.0.0.1:" + std::to_string(service.port())));
    RunResult r = dir.run("key Shift+F1\nwaitfor ISDN-Testdienst 10\ndump page.txt\nkey Shift+F2\n",
                          {"--isdn-map=0190=127.0.0.1:1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(dir.read("page.txt").find("Seite 19306"), std::string::npos);
}

TEST(Isdn, AnUnreachableServiceIsRefusedWithMessage920) {
    RunDirectory dir;
    dir.write("ZOZIZOZU.INI", isdnConfig());
    RunResult r = dir.run("key Shift+F1\nwait 3\nkey Enter\ntext abc\ndump page.txt\n",
                          {"--isdn-map=19306=127.0.0.1:" + std::to_string(closedPort())});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find(messageText(920)), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("page.txt").find("abc"), std::string::npos);
}

TEST(Isdn, AMalformedMapEntryIsReported) {
    RunDirectory dir;
    dir.write("ZOZIZOZU.INI", isdnConfig());
    RunResult r = dir.run("", {"--isdn-map=19306"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("--isdn-map=19306"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zz
