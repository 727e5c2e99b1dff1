// The access settings: the modem and decoder list files record by record,
// and the dialogs "Modemliste" and "Decoder" with their parameter dialogs on
// a headless screen, with drivers of the test's own that log what the
// program asks of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../ui/dialog_harness.h"
#include "access/driver_file.h"
#include "config/country_profile.h"
#include "config/user_data.h"
#include "headless_ui.h"
#include "messages/message_file.h"
#include "platform/dos_files.h"
#include "platform/host_file_system.h"
#include "recording_messages.h"
#include "settings/decoder_list_file.h"
#include "settings/decoder_parameter_dialogs.h"
#include "settings/modem_list_file.h"
#include "settings/settings_dialogs.h"
#include "temp_directory.h"

namespace zz {
namespace {

namespace fs = std::filesystem;
using testing::DialogHarness;

// ------------------------------------------------------------ list records

std::string field(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

std::string modemRecord(const std::string& name, const std::string& code, const std::string& dial,
                        const std::string& hangUp) {
    std::string r = field(name, 32) + "|" + field(code, 4) + "|" + field(dial, 32) + "|" + field(hangUp, 32) + "#\r\n";
    EXPECT_EQ(r.size(), ModemRecordSize);
    return r;
}

std::string decoderRecord(const std::string& name, const std::string& driver, const std::string& kind,
                          const std::string& access, const std::string& port, const std::string& irq,
                          const std::string& baud) {
    std::string r = field(name, 32) + field(driver, 12) + " " + field(kind, 2) + field(access, 2) + " " +
                    field(port, 4) + " " + field(irq, 2) + " " + field(baud, 4);
    r.resize(DecoderRecordSize - 2, ' ');
    return r + "\r\n";
}

const std::string kModems = modemRecord("Erstes Modem", "0000", "ATZ$0D~ATDT01910", "~+++~ATH0") +
                            modemRecord("Zweites Modem", "0010", "ATDT0190", "ATH") +
                            modemRecord("Drittes Modem", "8000", "ATX3DT1", "~+++~");

TEST(ModemListFile, A250ByteFileHasTwoRecordsAndWritingBackTouchesOnlyThem) {
    // Two records and 38 bytes of a third.
    const std::string original = kModems.substr(0, 250);
    testing::TempDirectory home;
    const std::string path = home.write("ZOZIZOZU.MOD", original).string();
    HostFileSystem files;
    ModemListFile list;
    ASSERT_EQ(list.read(files, path), ListFileRead::Ok);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.name(1), "Zweites Modem");
    EXPECT_EQ(list.code(1), 0x10);
    EXPECT_EQ(list.dialCommand(0), "ATZ$0D~ATDT01910");
    EXPECT_EQ(list.hangUpCommand(0), "~+++~ATH0");

    list.setCommands(1, "ATDT12345", "");
    ASSERT_TRUE(list.write(files, path));
    const std::string written = home.read("ZOZIZOZU.MOD");
    ASSERT_EQ(written.size(), 250u);
    EXPECT_EQ(written.substr(212), original.substr(212));
    std::string expected = original;
    expected.replace(106 + 38, 32, field("ATDT12345", 32));
    expected.replace(106 + 71, 32, std::string(32, ' '));
    EXPECT_EQ(written, expected);
}

TEST(ModemListFile, OnlyTheFirst80RecordsAreReadAndWrittenBack) {
    std::string original;
    for (int i = 0; i < 85; ++i) original += modemRecord("Modem " + std::to_string(i), "0000", "ATD", "ATH");
    original += "partial record";
    testing::TempDirectory home;
    const std::string path = home.write("ZOZIZOZU.MOD", original).string();
    HostFileSystem files;
    ModemListFile list;
    ASSERT_EQ(list.read(files, path), ListFileRead::Ok);
    ASSERT_EQ(list.count(), 80);
    EXPECT_EQ(list.name(79), "Modem 79");
    list.setCommands(79, "ATDT9", "ATH9");
    ASSERT_TRUE(list.write(files, path));
    const std::string written = home.read("ZOZIZOZU.MOD");
    ASSERT_EQ(written.size(), original.size());
    EXPECT_EQ(written.substr(80 * ModemRecordSize), original.substr(80 * ModemRecordSize));
    EXPECT_EQ(written.substr(79 * ModemRecordSize + 38, 4), "ATDT");
    EXPECT_EQ(written.substr(0, 79 * ModemRecordSize), original.substr(0, 79 * ModemRecordSize));
}

TEST(ModemListFile, DamagedRecordsReadSafely) {
    // A name with control bytes, codes that are no hexadecimal numbers.
    const std::string bytes = modemRecord(std::string("Mo\x07" "dem\x1B", 7), "12G4", "AT\x0D" "D", "") +
                              modemRecord("B", "ZZZZ", "", "") + modemRecord("C", " 1F", "", "") +
                              std::string(105, '\xFF');
    const ModemListFile list = ModemListFile::fromBytes(bytes);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.name(0), "Mo dem");
    EXPECT_EQ(list.code(0), 0x12);
    EXPECT_EQ(list.dialCommand(0), "AT D");
    EXPECT_EQ(list.code(1), 0);
    EXPECT_EQ(list.code(2), 0x1F);
    EXPECT_EQ(ModemListFile::fromBytes(std::string(105, 'x')).count(), 0);
}

TEST(ModemListFile, WritingCreatesAMissingFileAndReportsAFailure) {
    testing::TempDirectory home;
    HostFileSystem files;
    const ModemListFile list = ModemListFile::fromBytes(kModems);
    ASSERT_TRUE(list.write(files, home.file("NEU.MOD").string()));
    EXPECT_EQ(home.read("NEU.MOD"), kModems);
    fs::create_directory(home.file("ORDNER.MOD"));
    EXPECT_FALSE(list.write(files, home.file("ORDNER.MOD").string()));
    EXPECT_FALSE(list.write(files, home.file("fehlt/X.MOD").string()));
    ModemListFile missing;
    EXPECT_EQ(missing.read(files, home.file("KEINE.MOD").string()), ListFileRead::Missing);
}

TEST(DecoderListFile, TheGeneratedListReadsAsItsSource) {
    const std::vector<uint8_t> raw = testing::readRunFile("ZOZIZOZU.DEC");
    const DecoderListFile list = DecoderListFile::fromBytes(std::string(raw.begin(), raw.end()));
    ASSERT_GE(list.count(), 6);
    const DecoderEntry& com2 = list.entry(2);
    EXPECT_EQ(com2.name, "Modem an COM 2");
    EXPECT_EQ(com2.driver, "MODEM.DRV");
    EXPECT_EQ(com2.dialogKind, 2);
    EXPECT_EQ(com2.accessKind, 1);
    EXPECT_EQ(com2.port, 0x2F8);
    EXPECT_EQ(com2.irq, 3);
    EXPECT_EQ(com2.baud, 2400);
    bool network = false;
    for (int k = 0; k < list.count(); ++k)
        if (list.entry(k).dialogKind == DecoderDialogNetwork) {
            network = true;
            EXPECT_EQ(list.entry(k).accessKind, 40);
            EXPECT_EQ(list.entry(k).driver, "NET.DRV");
        }
    EXPECT_TRUE(network);
}

TEST(DecoderListFile, GarbageNumbersAndTooManyRecords) {
    std::string bytes = decoderRecord("Kaputt", "X.DRV  \x01", "x5", "-3", "G3F8", "Z", "12ab") +
                        decoderRecord("Leer", "", "", "", "", "", "") +
                        decoderRecord("Blanks", "Y.DRV", " 6", " 4", "  2F", "  ", "  96");
    for (int i = 3; i < 25; ++i) bytes += decoderRecord("E" + std::to_string(i), "N.DRV", "0", "1", "3F8", "4", "2400");
    bytes += "partial";
    const DecoderListFile list = DecoderListFile::fromBytes(bytes);
    ASSERT_EQ(list.count(), 20);
    const DecoderEntry& bad = list.entry(0);
    EXPECT_EQ(bad.driver, "X.DRV");
    EXPECT_EQ(bad.dialogKind, 0);
    EXPECT_EQ(bad.accessKind, -3);
    EXPECT_EQ(bad.port, 0);
    EXPECT_EQ(bad.irq, 0);
    EXPECT_EQ(bad.baud, 12);
    EXPECT_EQ(list.entry(1).driver, "");
    EXPECT_EQ(list.entry(2).dialogKind, 6);
    EXPECT_EQ(list.entry(2).accessKind, 4);
    EXPECT_EQ(list.entry(2).port, 0x2F);
    EXPECT_EQ(list.entry(2).baud, 96);
    EXPECT_EQ(list.entry(19).name, "E19");
}

TEST(DecoderListFile, TakingOverAnEntrySetsComFromItsPortAndInterrupt) {
    struct Case {
        uint16_t port, irq;
        int16_t com;
    };
    const Case cases[] = {{0x3F8, 4, 1}, {0x2F8, 3, 2}, {0x3E8, 4, 3}, {0x2E8, 3, 4},
                          {0x2F8, 4, 1}, {0x3F8, 3, 1}, {0, 0, 1},     {0x300, 5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        Settings s;
        DecoderEntry e{"X", "X.DRV", 1, 20, c.port, c.irq, 1200};
        selectDecoderEntry(s, e, 7);
        EXPECT_EQ(s.COM, c.com);
        EXPECT_EQ(s.PORT, static_cast<int16_t>(c.port));
        EXPECT_EQ(s.IRQ, c.irq);
        EXPECT_EQ(s.BAUD, 1200);
        EXPECT_EQ(s.DECODERNO, 20);
        EXPECT_EQ(s.DRIVER, "X.DRV");
        EXPECT_EQ(s.INDEX, 7);
    }
}

TEST(ServiceAddress, HostAndPortAreChecked) {
    const std::pair<const char*, bool> cases[] = {
        {"localhost:20000", true}, {"127.0.0.1:1", true}, {"btx.example.de", true}, {"[::1]:20000", true},
        {" host:80 ", true},       {"", false},           {"host:", false},         {":20000", false},
        {"host:0", false},         {"host:65536", false}, {"host:2x", false},       {"C:\\BTX", false},
        {"a b:20", false},         {"[::1", false},       {"[::1]x", false},        {"host:123456", false},
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(validServiceAddress(text), valid) << text;
}

// ------------------------------------------------------------ dialogs

// What the program asked of the test's drivers, one line per call.
struct DriverLog {
    std::vector<std::string> calls;
    int16_t controlAnswer = 0;
};

class LoggingDriver : public AccessDriver {
public:
    LoggingDriver(std::string name, int16_t initAnswer, std::shared_ptr<DriverLog> log)
        : name_(std::move(name)), initAnswer_(initAnswer), log_(std::move(log)) {}
    int16_t init(uint16_t port, uint16_t irq, uint16_t baud, const DriverExtra& extra) override {
        char line[120];
        std::snprintf(line, sizeof line, "%s init %X %u %u %s", name_.c_str(), port, irq, baud,
                      extra.isText ? extra.text.c_str() : std::to_string(extra.code).c_str());
        log_->calls.push_back(line);
        return initAnswer_;
    }
    int16_t control(uint16_t operation, uint16_t value) override {
        if (operation == DriverOpShutdown) {
            log_->calls.push_back(name_ + " shutdown");
            return 0;
        }
        log_->calls.push_back(name_ + " control " + std::to_string(operation) + " " + std::to_string(value));
        return log_->controlAnswer;
    }
    int16_t poll() override { return 0; }
    void sendByte(uint16_t) override {}

private:
    std::string name_;
    int16_t initAnswer_;
    std::shared_ptr<DriverLog> log_;
};

// 0 none, 1 COM 2 with speed, 2 port, 3 network, 4 ISDN, 5 a missing
// driver, 6 a driver that does not start, 7 COM 3.
const std::string kDecoders = decoderRecord("Kein Zugang", "NULL.DRV", "0", "0", "0", "0", "0") +
                              decoderRecord("Test an COM 2", "TEST.DRV", "2", "1", "2F8", "3", "2400") +
                              decoderRecord("Test-Decoder", "TEST.DRV", "3", "20", "300", "5", "1200") +
                              decoderRecord("Netzwerk", "TEST.DRV", "6", "40", "0", "0", "0") +
                              decoderRecord("ISDN", "ISDN.DRV", "7", "50", "0", "0", "0") +
                              decoderRecord("Fehlt", "FEHLT.DRV", "0", "1", "3F8", "4", "2400") +
                              decoderRecord("Startet nicht", "STUR.DRV", "4", "1", "3F8", "4", "2400") +
                              decoderRecord("Test an COM 3", "TEST.DRV", "1", "1", "3E8", "4", "9600");

class AccessDialogsTest : public ::testing::Test {
protected:
    AccessDialogsTest() {
        home.write("ZOZIZOZU.MOD", kModems);
        home.write("ZOZIZOZU.DEC", kDecoders);
        home.write("NULL.DRV", buildDriverFile("NULL\r\n", "Null"));
        home.write("TEST.DRV", buildDriverFile("TEST\r\n", "Test"));
        home.write("STUR.DRV", buildDriverFile("STUR\r\n", "Stur"));
        home.write("ISDN.DRV", buildDriverFile("ISDN\r\n", "ISDN", IsdnSignature));
        for (const char* name : {"TEST", "STUR"}) {
            const int16_t answer = std::string(name) == "STUR" ? -1 : 0;
            drivers.add(name, [this, name = std::string(name), answer](const DriverDescriptor&) {
                return std::make_unique<LoggingDriver>(name, answer, log);
            });
        }
        // The ISDN adapter is there but does not start.
        drivers.add(std::string(IsdnDriverName), [this](const DriverDescriptor&) {
            return std::make_unique<LoggingDriver>("ISDN", -1, log);
        });

        Settings& s = h.settings;
        s.DRIVER = "TEST.DRV";
        s.DECODERNO = 1;
        s.INDEX = 1;
        s.PORT = 0x2F8;
        s.IRQ = 3;
        s.BAUD = 2400;
        s.COM = 2;
        s.MODEMCODE = 0;
        s.NETID = "ICH";
        s.ONLINE = "ATD";
        s.OFFLINE = "ATH";
        s.MODEMNAME = "Altes Modem";
        EXPECT_EQ(slots.loadDriver(s, drivers, locate()).configured, 1);
        slots.driverInit(0x2F8, 3, 2400, DriverExtra::modemCode(0));
        log->calls.clear();
    }

    DriverLocator locate() {
        return [this](const std::string& name) -> std::optional<std::string> {
            const fs::path p = home.file(name);
            if (!fs::is_regular_file(p)) return std::nullopt;
            return p.string();
        };
    }

    SettingsDialogs makeDialogs() {
        SettingsDialogParts parts{h.engine,
                                  h.settings,
                                  messages,
                                  messageFile,
                                  files,
                                  dos,
                                  "C:\\",
                                  [this](const std::string& name, bool) { return home.file(name).string(); },
                                  false,
                                  [this] {
                                      ++configWrites;
                                      return 1;
                                  },
                                  slots,
                                  drivers,
                                  locate(),
                                  [this] { ++decoderResets; },
                                  userData,
                                  country,
                                  {},
                                  {},
                                  {},
                                  {},
                                  {},
                                  {},
                                  {}};
        return SettingsDialogs(std::move(parts));
    }
    void runModem() { makeDialogs().runModemDialog(); }
    void runDecoder() { makeDialogs().runDecoderDialog(); }

    std::vector<uint16_t> shown() const {
        std::vector<uint16_t> numbers;
        for (const auto& m : messages.shown) numbers.push_back(m.second);
        return numbers;
    }
    using Calls = std::vector<std::string>;

    testing::TempDirectory home;
    DialogHarness h;
    HostFileSystem files;
    DosFileSystem dos;
    testing::RecordingMessages messages;
    MessageFile messageFile{files, testing::runFile("ZOZIZOZU.STR")};
    UserDataStore userData;
    CountryState country;
    DriverRegistry drivers;
    DriverSlots slots{files};
    std::shared_ptr<DriverLog> log = std::make_shared<DriverLog>();
    int configWrites = 0;
    int decoderResets = 0;
};

TEST_F(AccessDialogsTest, ModemChosenWithAnEditedDialCommand) {
    // The second modem; its dial command replaced, its hang-up command kept.
    h.host.keys({KeyDown, KeyTab, KeyCtrlY});
    h.host.text("ATDT0190 1");
    h.host.keys({KeyEnter});
    runModem();
    const Settings& s = h.settings;
    EXPECT_EQ(s.MODEMTYP, 1);
    EXPECT_EQ(s.MODEMCODE, 0x10);
    EXPECT_EQ(s.ONLINE, "ATDT0190 1");
    EXPECT_EQ(s.OFFLINE, "ATH");
    EXPECT_EQ(s.MODEMNAME, "Zweites Modem");
    EXPECT_EQ(configWrites, 1);
    EXPECT_EQ(log->calls, (Calls{"TEST control 7 16"}));
    EXPECT_TRUE(messages.shown.empty());
    std::string expected = kModems;
    expected.replace(106 + 38, 32, field("ATDT0190 1", 32));
    EXPECT_EQ(home.read("ZOZIZOZU.MOD"), expected);
}

TEST_F(AccessDialogsTest, ModemAbbruchChangesNothing) {
    h.host.keys({KeyDown, KeyDown, KeyTab, KeyCtrlY, KeyEsc});
    runModem();
    EXPECT_EQ(h.settings.MODEMTYP, 0);
    EXPECT_EQ(h.settings.ONLINE, "ATD");
    EXPECT_EQ(h.settings.MODEMNAME, "Altes Modem");
    EXPECT_EQ(configWrites, 0);
    EXPECT_TRUE(log->calls.empty());
    EXPECT_EQ(home.read("ZOZIZOZU.MOD"), kModems);
}

TEST_F(AccessDialogsTest, ARefusedModemCodeKeepsOnlyTheChoice) {
    log->controlAnswer = 1;
    h.host.keys({KeyDown, KeyDown, KeyEnter});
    runModem();
    EXPECT_EQ(shown(), (std::vector<uint16_t>{MessageModemCodeRefused}));
    EXPECT_EQ(h.settings.MODEMTYP, 2);
    EXPECT_EQ(h.settings.MODEMCODE, static_cast<int16_t>(0x8000));
    EXPECT_EQ(h.settings.ONLINE, "ATD");
    EXPECT_EQ(h.settings.MODEMNAME, "Altes Modem");
    EXPECT_EQ(configWrites, 0);
    EXPECT_EQ(home.read("ZOZIZOZU.MOD"), kModems);
}

TEST_F(AccessDialogsTest, ASerialDecoderIsNotToldTheModemCode) {
    for (int16_t kind : {20, 21}) {
        SCOPED_TRACE(kind);
        log->calls.clear();
        log->controlAnswer = 1;
        h.settings.DECODERNO = kind;
        h.settings.MODEMTYP = 0;
        h.host.keys({KeyDown, KeyEnter});
        runModem();
        EXPECT_TRUE(log->calls.empty());
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(h.settings.ONLINE, "ATDT0190");
    }
}

TEST_F(AccessDialogsTest, ModemSelectionOutOfRangeIsClamped) {
    const std::pair<int16_t, int16_t> cases[] = {{200, 2}, {-5, 0}, {3, 2}};
    for (const auto& [stored, chosen] : cases) {
        SCOPED_TRACE(stored);
        h.settings.MODEMTYP = stored;
        h.host.keys({KeyEnter});
        runModem();
        EXPECT_EQ(h.settings.MODEMTYP, chosen);
    }
}

TEST_F(AccessDialogsTest, ModemListMissingEmptyOrUnwritable) {
    fs::remove(home.file("ZOZIZOZU.MOD"));
    runModem();
    home.write("ZOZIZOZU.MOD", std::string(105, ' '));
    runModem();
    EXPECT_EQ(shown(), (std::vector<uint16_t>{MessageModemListMissing, MessageModemListMissing}));
    messages.shown.clear();

    // The file turns into a directory while the dialog is open: the settings
    // are stored, the list cannot be written.
    home.write("ZOZIZOZU.MOD", kModems);
    h.host.keys({KeyDown});
    h.host.then([this] {
        fs::remove(home.file("ZOZIZOZU.MOD"));
        fs::create_directory(home.file("ZOZIZOZU.MOD"));
        h.host.pushKey(KeyEnter);
    });
    runModem();
    EXPECT_EQ(shown(), (std::vector<uint16_t>{MessageModemListNotWritten}));
    EXPECT_EQ(h.settings.MODEMTYP, 1);
    EXPECT_EQ(h.settings.ONLINE, "ATDT0190");
    EXPECT_EQ(configWrites, 1);
}

TEST_F(AccessDialogsTest, TakingOverAnEntryRestartsTheAccess) {
    // "Test-Decoder": its port dialog, the port typed anew.
    h.host.keys({KeyDown, KeyEnter, KeyCtrlY});
    h.host.text("2e0");
    h.host.keys({KeyEnter});
    runDecoder();
    const Settings& s = h.settings;
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(s.INDEX, 2);
    EXPECT_EQ(s.DRIVER, "TEST.DRV");
    EXPECT_EQ(s.DECODERNO, 20);
    EXPECT_EQ(s.PORT, 0x2E0);
    EXPECT_EQ(s.IRQ, 5);
    EXPECT_EQ(s.BAUD, 1200);
    EXPECT_EQ(s.COM, 1);
    EXPECT_EQ(log->calls, (Calls{"TEST shutdown", "TEST init 2E0 5 1200 0"}));
    EXPECT_EQ(configWrites, 1);
    EXPECT_EQ(decoderResets, 1);
}

TEST_F(AccessDialogsTest, TheEntryInUseKeepsItsPortInterruptAndSpeed) {
    h.settings.PORT = 0x2E8;
    h.settings.IRQ = 3;
    h.settings.BAUD = 19200;
    h.settings.COM = 4;
    h.host.keys({KeyEnter, KeyEnter});
    runDecoder();
    EXPECT_EQ(h.settings.PORT, 0x2E8);
    EXPECT_EQ(h.settings.BAUD, 19200);
    EXPECT_EQ(h.settings.COM, 4);
    EXPECT_EQ(log->calls, (Calls{"TEST shutdown", "TEST init 2E8 3 19200 0"}));
}

TEST_F(AccessDialogsTest, ComButtonsFillPortAndInterrupt) {
    struct Case {
        std::vector<uint16_t> keys;  // in the parameter dialog
        int16_t com, port, irq, baud;
    };
    const Case cases[] = {
        // The COM 3 record keeps its port and shows its button.
        {{KeyEnter}, 3, 0x3E8, 4, 9600},
        // One button down: COM 4's pair.
        {{KeyDown, KeyEnter}, 4, 0x2E8, 3, 9600},
        // Typed values win over the button's.
        {{KeyUp, KeyTab, KeyCtrlY, '2', '3', '0', KeyTab, KeyCtrlY, '1', '1', KeyEnter}, 2, 0x230, 11, 9600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.com);
        h.settings.INDEX = 1;
        h.host.keys({KeyEnd, KeyEnter});
        for (uint16_t k : c.keys) h.host.key(k);
        runDecoder();
        EXPECT_EQ(h.settings.INDEX, 7);
        EXPECT_EQ(h.settings.COM, c.com);
        EXPECT_EQ(h.settings.PORT, c.port);
        EXPECT_EQ(h.settings.IRQ, c.irq);
        EXPECT_EQ(h.settings.BAUD, c.baud);
    }
}

TEST_F(AccessDialogsTest, SpeedButtonsSetTheSpeed) {
    // "Test an COM 2" with its speed dialog; the focus goes to the speeds.
    h.settings.INDEX = 0;
    h.host.keys({KeyDown, KeyEnter, KeyTab, KeyTab, KeyTab, KeyDown, KeyDown, KeyDown, KeyEnter});
    runDecoder();
    EXPECT_EQ(h.settings.INDEX, 1);
    EXPECT_EQ(h.settings.BAUD, 19200);
    EXPECT_EQ(log->calls.back(), "TEST init 2F8 3 19200 0");
}

TEST_F(AccessDialogsTest, AbbruchBringsBackTheSettingsAndTheAccess) {
    // A driver that cannot be loaded: message 90, the null access meanwhile,
    // the list again; then Abbruch.
    Settings before = h.settings;
    h.host.keys({KeyDown, KeyDown, KeyDown, KeyDown, KeyEnter});
    h.host.idle(10);
    h.host.then([this] {
        EXPECT_EQ(slots.driverName(), "NULL");
        h.host.pushKey(KeyEsc);
    });
    runDecoder();
    EXPECT_EQ(shown(), (std::vector<uint16_t>{MessageDriverNotLoaded}));
    const Settings& s = h.settings;
    EXPECT_EQ(s.DRIVER, before.DRIVER);
    EXPECT_EQ(s.DECODERNO, before.DECODERNO);
    EXPECT_EQ(s.INDEX, before.INDEX);
    EXPECT_EQ(s.PORT, before.PORT);
    EXPECT_EQ(s.IRQ, before.IRQ);
    EXPECT_EQ(s.BAUD, before.BAUD);
    EXPECT_EQ(s.COM, before.COM);
    EXPECT_EQ(slots.driverName(), "TEST");
    EXPECT_EQ(log->calls, (Calls{"TEST shutdown", "TEST init 2F8 3 2400 0"}));
    EXPECT_EQ(configWrites, 0);
    EXPECT_EQ(decoderResets, 0);
}

TEST_F(AccessDialogsTest, AbbruchOfAParameterDialogKeepsTheListOpen) {
    // The port dialog cancelled, then the list cancelled: nothing happened.
    h.host.keys({KeyDown, KeyEnter, KeyEsc});
    h.host.idle(10);
    h.host.then([this] {
        EXPECT_EQ(h.engine.level(), 1);
        h.host.pushKey(KeyEsc);
    });
    runDecoder();
    EXPECT_EQ(h.settings.INDEX, 1);
    EXPECT_EQ(h.settings.PORT, 0x2F8);
    EXPECT_TRUE(log->calls.empty());
    EXPECT_EQ(configWrites, 0);
}

TEST_F(AccessDialogsTest, AnAccessThatDoesNotStartLeavesTheNullAccess) {
    // "Startet nicht": its interrupt dialog, then the driver refuses to start.
    h.host.keys({KeyEnd, KeyUp, KeyEnter, KeyEnter});
    h.host.idle(10);
    h.host.then([this] {
        EXPECT_EQ(slots.driverName(), "NULL");
        EXPECT_EQ(h.engine.level(), 1);
        h.host.pushKey(KeyEsc);
    });
    runDecoder();
    EXPECT_EQ(shown(), (std::vector<uint16_t>{4530}));
    EXPECT_EQ(h.settings.DRIVER, "TEST.DRV");
    EXPECT_EQ(slots.driverName(), "TEST");
    EXPECT_EQ(log->calls,
              (Calls{"TEST shutdown", "STUR init 3F8 4 2400 0", "STUR shutdown", "TEST init 2F8 3 2400 0"}));
}

TEST_F(AccessDialogsTest, IsdnThatDoesNotStartFallsBackToNoAccess) {
    // The number cleared: message 76 and the dialog again; then a number.
    h.host.keys({KeyDown, KeyDown, KeyDown, KeyEnter, KeyCtrlY, KeyEnter});
    h.host.text("0190");
    h.host.keys({KeyEnter});
    runDecoder();
    EXPECT_EQ(messages.shown, (std::vector<std::pair<int, uint16_t>>{{BoxWarning, MessageIsdnNumberEmpty},
                                                                     {BoxError, MessageIsdnNotStarted}}));
    const Settings& s = h.settings;
    EXPECT_EQ(s.ISDN, "0190");
    EXPECT_EQ(s.DRIVER, "NULL.DRV");
    EXPECT_EQ(s.DECODERNO, 0);
    EXPECT_EQ(s.INDEX, 0);
    EXPECT_EQ(slots.driverName(), "NULL");
    EXPECT_EQ(log->calls, (Calls{"TEST shutdown", "ISDN init 0 0 0 0", "ISDN shutdown"}));
    EXPECT_EQ(configWrites, 1);
    EXPECT_EQ(decoderResets, 1);
}

TEST_F(AccessDialogsTest, IsdnWithoutItsAccessIsADriverThatCannotBeLoaded) {
    DriverRegistry plain;
    plain.add("TEST", [this](const DriverDescriptor&) { return std::make_unique<LoggingDriver>("TEST", 0, log); });
    SettingsDialogs dialogs = makeDialogs();
    SettingsDialogParts parts = dialogs.parts();
    SettingsDialogs withoutIsdn(SettingsDialogParts{parts.dialogs, parts.settings, parts.messages, parts.messageFile,
                                                    parts.files, parts.dos, parts.homeDirectory, parts.homeFile,
                                                    false, parts.writeConfiguration, parts.driver, plain,
                                                    parts.locateDriver, parts.resetDecoder, parts.userData,
                                                    parts.country, {}, {}, {}, {}, {}, {}, {}});
    h.host.keys({KeyDown, KeyDown, KeyDown, KeyEnter, KeyEnter, KeyEsc});
    withoutIsdn.runDecoderDialog();
    EXPECT_EQ(shown(), (std::vector<uint16_t>{MessageDriverNotLoaded}));
    EXPECT_EQ(h.settings.DRIVER, "TEST.DRV");
    EXPECT_EQ(h.settings.INDEX, 1);
    EXPECT_EQ(slots.driverName(), "TEST");
}

TEST_F(AccessDialogsTest, NetworkAddressIsCheckedAndTheIdKept) {
    h.host.keys({KeyDown, KeyDown, KeyEnter});
    h.host.text("localhost:");
    h.host.keys({KeyEnter});
    h.host.idle(10);
    h.host.then([this] {
        // Still the parameter dialog, with what was typed.
        EXPECT_EQ(h.engine.level(), 2);
    });
    h.host.text("20000");
    h.host.keys({KeyEnter});
    runDecoder();
    EXPECT_EQ(shown(), (std::vector<uint16_t>{MessageNetworkPathError}));
    EXPECT_EQ(h.settings.LANPATH, "localhost:20000");
    EXPECT_EQ(h.settings.NETID, "ICH");
    EXPECT_EQ(h.settings.DECODERNO, 40);
    EXPECT_EQ(log->calls, (Calls{"TEST shutdown", "TEST init 0 0 0 localhost:20000"}));
}

TEST_F(AccessDialogsTest, ADoubleClickOnAListChoosesItsEntry) {
    // Both lists start in the dialog's row 4, one column in from the list.
    auto doubleClick = [this](int listColumn, int item) {
        h.host.then([this, listColumn, item] {
            const int column = h.engine.originColumn(1) + listColumn + 2;
            const int row = h.engine.originRow(1) + 4 + item;
            h.host.click(column, row);
            h.host.click(column, row);
        });
    };
    doubleClick(2, 1);
    runModem();
    EXPECT_EQ(h.settings.MODEMTYP, 1);
    EXPECT_EQ(h.settings.MODEMNAME, "Zweites Modem");
    doubleClick(3, 0);
    runDecoder();
    EXPECT_EQ(h.settings.INDEX, 0);
    EXPECT_EQ(h.settings.DRIVER, "NULL.DRV");
    EXPECT_EQ(slots.driverName(), "NULL");
    EXPECT_EQ(configWrites, 2);
}

TEST_F(AccessDialogsTest, DecoderListMissingEmptyOrOversized) {
    fs::remove(home.file("ZOZIZOZU.DEC"));
    runDecoder();
    home.write("ZOZIZOZU.DEC", std::string(79, ' '));
    runDecoder();
    EXPECT_EQ(shown(), (std::vector<uint16_t>{MessageDecoderListMissing, MessageDecoderListMissing}));

    // 25 entries of which 20 are shown; INDEX far beyond them selects the last.
    std::string many = kDecoders;
    for (int i = 8; i < 25; ++i) many += decoderRecord("E" + std::to_string(i), "NULL.DRV", "0", "0", "0", "0", "0");
    home.write("ZOZIZOZU.DEC", many);
    for (int16_t index : {99, -3}) {
        SCOPED_TRACE(index);
        h.settings.INDEX = index;
        h.host.keys({KeyEnter});
        runDecoder();
        EXPECT_EQ(h.settings.INDEX, index < 0 ? 0 : 19);
        EXPECT_EQ(messages.shown.size(), 2u);
    }
}

}  // namespace
}  // namespace zz
