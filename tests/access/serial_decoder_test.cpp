#include <gtest/gtest.h>

#include <unistd.h>

#include <random>

#include "access/built_in_drivers.h"
#include "access/serial_decoder_driver.h"
#include "online_test_support.h"
#include "pty_peer.h"

using namespace zz;
using namespace zz::test;

namespace {

struct DecoderRig : ConnectionRig {
    explicit DecoderRig(const std::string& device) : ConnectionRig(nullptr) {
        DriverHostConfig host;
        host.lines = lines;
        host.readWaitMs = 300;
        host.comDevices[0] = device;
        slots.bind(std::make_unique<SerialDecoderDriver>(host), "SERDEC");
        settings.DECODERNO = AccessSerialDecoder;
        initResult = slots.driverInit(0x3F8, 4, 2400, DriverExtra::modemCode(0));
        input.realPollMs = 20;
        input.ticksPerWait = 3;
        connection.setConnectWaitSeconds(5);
    }
    int16_t initResult = 0;
};

// The configuration the program writes for kind 20 (b = 7), with ONLINE "ATD".
std::string expectedConfiguration() {
    const int bytes[] = {1, 1, 137, 21, 159, 1, 132, 133, 131, 0, 2, 4, 1};
    std::string out;
    for (int b : bytes) out += static_cast<char>(b);
    out += "ATD\r";
    for (int b : {1, 137, 21, 31}) out += static_cast<char>(b);
    return out;
}

// A decoder that answers the end of the configuration with one event.
void playDecoder(PtyPeer& peer, uint8_t event, std::string after = {}) {
    const std::size_t total = expectedConfiguration().size();
    peer.run([=, sent = false](PtyPeer& p, const std::string&) mutable {
        if (!sent && p.received().size() >= total) {
            sent = true;
            p.send(std::string("\x01" "E") + static_cast<char>(event) + after);
        }
    });
}

TEST(SerialDecoder, RefusalCode37ShowsMessage920) {
    PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    playDecoder(peer, 37);
    DecoderRig rig(peer.slaveName);
    ASSERT_EQ(rig.initResult, 0);
    rig.settings.ONLINE = "ATD";
    EXPECT_EQ(rig.connection.connect(), 128);
    EXPECT_EQ(rig.connection.connectionState(), StateOffline);
    EXPECT_EQ(rig.messages.shown, (std::vector<std::pair<int, uint16_t>>{{BoxInformation, 920}}));
    peer.stop();
    EXPECT_EQ(peer.received().substr(0, expectedConfiguration().size()), expectedConfiguration());
}

TEST(SerialDecoder, ConnectedThenServiceBytesThenLostBox) {
    PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    playDecoder(peer, 35, "\x0c" "BTX\x1a");
    DecoderRig rig(peer.slaveName);
    rig.settings.ONLINE = "ATD";
    ASSERT_EQ(rig.connection.connect(), 0);
    EXPECT_EQ(rig.connection.connectionState(), StateOnline);
    EXPECT_EQ(rig.connection.waitForEndOfPage(5), 0);
    EXPECT_EQ(rig.decoder.page().rowText(0, 0, 3), "BTX");
    EXPECT_EQ(rig.slots.driverLineCheck(), 1);
    peer.stop();
    peer.closeMaster();
    for (int i = 0; i < 100 && rig.connection.connectionState() != StateOffline; ++i) {
        rig.connection.periodicCheck();
        ::usleep(2000);
    }
    EXPECT_EQ(rig.connection.connectionState(), StateOffline);
    EXPECT_TRUE(rig.messages.shown.empty());
}

TEST(SerialDecoder, PollReportsEventMarksAndDropsOtherLowBytes) {
    PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    DriverHostConfig host;
    host.comDevices[0] = peer.slaveName;
    host.readWaitMs = 300;
    SerialDecoderDriver box(host);
    ASSERT_EQ(box.init(1, 4, 1200, DriverExtra::modemCode(0)), 0);
    std::mt19937 random(7);
    std::string flood;
    for (int i = 0; i < 3000; ++i) flood += static_cast<char>(random());
    peer.send(flood);
    int quiet = 0;
    std::size_t marks = 0;
    while (quiet < 300) {
        int16_t b = box.poll();
        ASSERT_TRUE(b == 0 || b == 1 || (b > 7 && b <= 255)) << b;
        if (b == 1) ++marks;
        if (b == 0) {
            ++quiet;
            ::usleep(1000);
        } else {
            quiet = 0;
        }
    }
    EXPECT_EQ(marks, static_cast<std::size_t>(std::count(flood.begin(), flood.end(), '\x01')));
    // Configuration bytes go to the line as they are.
    box.control(18, 1);
    box.control(19, 0x189);  // only the low byte
    std::string got;
    peer.run([](PtyPeer&, const std::string&) {});
    for (int i = 0; i < 200 && peer.received().size() < 2; ++i) ::usleep(2000);
    peer.stop();
    EXPECT_EQ(peer.received(), std::string("\x01\x89", 2));
}

}  // namespace
