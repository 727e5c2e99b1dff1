// The access settings in the real executable: the "Modemliste" and "Decoder"
// dialogs opened from the options menu, their choices in ZOZIZOZU.INI and the
// modem list, a network access to a loopback service chosen and used, and
// damaged list and configuration files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "golden_image.h"
#include "loopback_service.h"
#include "program_run.h"

namespace zz {
namespace {

using e2e::LoopbackService;
using e2e::messageText;
using e2e::RunDirectory;
using e2e::RunResult;

const std::string kOpenModemList = "key Alt+O\ntext m\n";
const std::string kOpenDecoder = "key Alt+O\ntext d\n";
// The entries of the generated decoder list used here.
constexpr int kModemCom2Entry = 2;
constexpr int kNetworkEntry = 4;
constexpr int kIsdnEntry = 5;

std::string down(int times) {
    std::string keys;
    for (int i = 0; i < times; ++i) keys += "key Down\n";
    return keys;
}

// A configuration with the given lines in its [Modem] and [Decoder] sections.
std::string configuration(const std::string& modem, const std::string& decoder) {
    return "\xF7 ZOZIZOZU \xF7\r\n[Modem]\r\n" + modem + "[Decoder]\r\n" + decoder;
}

const std::string kNoAccess = "Driver=NULL.DRV\r\nDecoderno=0\r\nIndex=0\r\n";

// The configuration a run in `dir` leaves when it starts from `ini` and does
// nothing (the paths in it name the directory).
std::string untouched(const RunDirectory& dir, const std::string& ini) {
    dir.write("ZOZIZOZU.INI", ini);
    const RunResult r = dir.run("wait 1\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return dir.read("ZOZIZOZU.INI");
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(SettingsAccess, ModemChoiceGoesIntoTheConfigurationAndTheList) {
    RunDirectory dir;
    const std::string original = dir.read("ZOZIZOZU.MOD");
    ASSERT_GT(original.size(), 3 * 106u);
    dir.write("ZOZIZOZU.INI", configuration("", kNoAccess));
    // The third modem, its dial command replaced.
    const RunResult r = dir.run(kOpenModemList + down(2) + "key Tab\nkey Ctrl+Y\ntext ATDT0190 9\nkey Enter\nwait 6\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const std::string record = original.substr(2 * 106, 106);
    std::string name = record.substr(0, 32), hangUp = record.substr(71, 32);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!hangUp.empty() && hangUp.back() == ' ') hangUp.pop_back();
    const std::string code = std::to_string(std::stoi(record.substr(33, 4), nullptr, 16));
    const std::string written = dir.read("ZOZIZOZU.INI");
    EXPECT_EQ(written,
              untouched(dir, configuration("Modemname=" + name + "\r\nOnline=ATDT0190 9\r\nOffline=" + hangUp +
                                          "\r\nModemtyp=2\r\nModemcode=" + code + "\r\n",
                                      kNoAccess)));
    std::string expected = original;
    expected.replace(2 * 106 + 38, 32, std::string("ATDT0190 9") + std::string(22, ' '));
    EXPECT_EQ(dir.read("ZOZIZOZU.MOD"), expected);
}

TEST(SettingsAccess, AbbruchLeavesEverythingAsItWas) {
    // The modem list cancelled after editing; the decoder list cancelled
    // after a COM port was confirmed whose device is missing: the driver
    // does not start, the list stays, and Abbruch brings the access back.
    RunDirectory dir;
    const std::string ini = configuration("Modemtyp=1\r\n", kNoAccess);
    dir.write("ZOZIZOZU.INI", ini);
    const std::string list = dir.read("ZOZIZOZU.MOD");
    const RunResult r = dir.run(kOpenModemList + "key Down\nkey Tab\ntext X\nkey Esc\nwait 6\n" + kOpenDecoder +
                                down(kModemCom2Entry) + "key Enter\nkey Enter\nwait 6\n" +
                                // The refusal's box, and the list.
                                "key Esc\nwait 6\nkey Esc\nwait 6\n",
                                {"--com2=/nonexistent/ttyS1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find(messageText(4530)), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("ZOZIZOZU.MOD"), list);
    const std::string written = dir.read("ZOZIZOZU.INI");
    EXPECT_EQ(written, untouched(dir, ini));
}

TEST(SettingsAccess, NetworkEntryTakesAServiceAddressAndConnects) {
    const std::string page = std::string("\x0C") + "Dienst hinter dem Decoder-Dialog" + "\x1A";
    LoopbackService service(page);
    RunDirectory dir;
    dir.write("ZOZIZOZU.INI", configuration("", kNoAccess + "Netid=KUNDE1\r\n"));
    const std::string address = "127.0.0.1:" + std::to_string(service.port());
    // First an address without its port number: message 98, the dialog stays.
    const RunResult r = dir.run(kOpenDecoder + down(kNetworkEntry) + "key Enter\ntext 127.0.0.1:\nkey Enter\nwait 4\n" +
                                "key Enter\nwait 4\nkey Ctrl+Y\ntext " + address + "\nkey Enter\nwait 6\n" +
                                "key Shift+F1\nwaitfor Decoder-Dialog 10\ndump page.txt\ntext 7\nwait 4\n" +
                                "key Shift+F2\nwait 4\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(count(r.err, messageText(98)), 1u) << r.err;
    EXPECT_NE(dir.read("page.txt").find("Dienst hinter dem Decoder-Dialog"), std::string::npos) << dir.read("page.txt");
    EXPECT_EQ(service.received(), "7");
    const std::string written = dir.read("ZOZIZOZU.INI");
    EXPECT_EQ(written, untouched(dir, configuration("", "Driver=NET.DRV\r\nLanpath=" + address +
                                                            "\r\nNetid=KUNDE1\r\nDecoderno=40\r\nIndex=4\r\nCom=1\r\n")));
}

TEST(SettingsAccess, IsdnEntryDialsTheOfferedNumberAndShowsThePage) {
    // The ISDN entry shows 19306 for an empty number; OK starts the access,
    // and dialling reaches the service the number maps to.
    const std::string page = std::string("\x0C") + "Dienst hinter ISDN 19306" + "\x1A";
    LoopbackService service(page);
    RunDirectory dir;
    dir.write("ZOZIZOZU.INI", configuration("", kNoAccess));
    const RunResult r = dir.run(kOpenDecoder + down(kIsdnEntry) + "key Enter\nkey Enter\nwait 6\n" +
                                    "key Shift+F1\nwaitfor ISDN 10\ndump page.txt\ntext 7\nwait 4\nkey Shift+F2\nwait 4\n",
                                {"--isdn-map=19306=127.0.0.1:" + std::to_string(service.port())});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find(messageText(75)), std::string::npos) << r.err;
    EXPECT_NE(dir.read("page.txt").find("Dienst hinter ISDN 19306"), std::string::npos) << dir.read("page.txt");
    EXPECT_EQ(service.received(), "7");
    const std::string written = dir.read("ZOZIZOZU.INI");
    EXPECT_EQ(written, untouched(dir, configuration("", "Driver=ISDN.DRV\r\nDecoderno=50\r\nIndex=5\r\n"
                                                        "Isdn=19306\r\nCom=1\r\n")));
}

TEST(SettingsAccess, DamagedListsAndSettingsLeaveTheProgramUsable) {
    struct Case {
        const char* what;
        std::string mod, dec;  // empty: the generated one
        std::string ini;
        std::vector<uint16_t> messages;
    };
    std::string garbage;
    for (int i = 0; i < 90; ++i) garbage += std::string(106, static_cast<char>(0x80 + i % 100));
    const Case cases[] = {
        {"short lists", std::string(105, 'x'), std::string(79, 'x'), configuration("", kNoAccess), {80, 70}},
        {"garbage lists", garbage + "rest", garbage.substr(0, 2100) + "x", configuration("", kNoAccess), {}},
        {"settings out of range", "", "",
         configuration("Modemtyp=999\r\nModemcode=65535\r\n",
                       "Driver=NULL.DRV\r\nDecoderno=0\r\nIndex=30000\r\nPort=65535\r\nIrq=999\r\nBaud=65000\r\n"),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunDirectory dir;
        // (Missing list files end the program at start-up already.)
        if (!c.mod.empty()) dir.write("ZOZIZOZU.MOD", c.mod);
        if (!c.dec.empty()) dir.write("ZOZIZOZU.DEC", c.dec);
        dir.write("ZOZIZOZU.INI", c.ini);
        // Each dialog confirmed as it opens (a refusal's box closes with the
        // same key), then both again with Esc.
        const RunResult r = dir.run(kOpenModemList + "key Enter\nwait 6\n" + kOpenDecoder +
                                    "key Enter\nwait 4\nkey Enter\nwait 4\nkey Enter\nwait 6\nkey Esc\nwait 6\n" +
                                    kOpenDecoder + "key Esc\nwait 6\nkey Esc\nwait 4\ndump page.txt\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        for (uint16_t m : c.messages) EXPECT_NE(r.err.find(messageText(m)), std::string::npos) << m << r.err;
        EXPECT_TRUE(std::filesystem::exists(dir.file("page.txt")));
        EXPECT_NE(dir.read("ZOZIZOZU.INI").find("[Decoder]"), std::string::npos);
    }
}

// The dialogs as they look; only the screen left of the panel is compared
// (the panel shows the clock).
constexpr int kComparedWidth = 512;

void expectGolden(const RunDirectory& dir, const std::string& shot, const std::string& name) {
    testing::expectGolden(name, testing::leftPart(testing::readImage(dir.file(shot).string()), kComparedWidth));
}

TEST(SettingsAccess, DialogsLook) {
    RunDirectory dir;
    dir.write("ZOZIZOZU.INI", configuration("Modemtyp=1\r\n", kNoAccess));
    const RunResult r = dir.run(kOpenModemList + "shot modem.png\nkey Esc\nwait 6\n" + kOpenDecoder +
                                down(kModemCom2Entry) + "shot decoder.png\nkey Enter\nwait 6\nshot com.png\nkey Esc\nwait 6\n" +
                                down(kNetworkEntry - kModemCom2Entry) + "key Enter\nwait 6\ntext 10.0.0.1:20000\n" +
                                // The focus on the buttons, away from the blinking text cursor.
                                "key Tab\nkey Tab\nwait 2\nshot network.png\nkey Esc\nwait 6\nkey Esc\nwait 6\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    expectGolden(dir, "modem.png", "settings_modem_list");
    expectGolden(dir, "decoder.png", "settings_decoder_list");
    expectGolden(dir, "com.png", "settings_decoder_com_speed");
    expectGolden(dir, "network.png", "settings_decoder_network");
}

}  // namespace
}  // namespace zz
