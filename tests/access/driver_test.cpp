/*
 * Exercises the path of an access driver from the bytes of its file to calls through the bound
 * slots. Driver images are built in memory or in a temporary directory, parsed into a descriptor
 * with a name and options, and matched by that name to a factory in the registry. DriverSlots then
 * owns the driver that results and forwards calls to it, which recording drivers write to a log
 * for comparison. Loading and starting also rewrite the caller's driver choice when they fall back
 * to the null driver, so the tests check those fields as well as the results. The last tests read
 * the files in the run directory and check their fixed record layouts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "access/driver_file.h"
#include "access/driver_registry.h"
#include "access/driver_slots.h"
#include "access/null_driver.h"
#include "platform/host_file_system.h"
#include "platform/memory_file_system.h"
#include "config/config_table.h"
#include "temp_directory.h"

namespace fs = std::filesystem;
using namespace zz;

namespace {

// Puts a CR before each LF, so "A\n" becomes "A\r\n". The input must have bare LF ends, since a CR
// already there would be doubled.
std::string crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// ---------------------------------------------------------------- file format

struct ParseCase {
    const char* what;
    std::string bytes;
    DriverFileError expected;
};

// Takes the string by value, so the caller's good image stays intact for the next case. The index
// must lie inside the string.
std::string withByte(std::string s, std::size_t at, char value) {
    s[at] = value;
    return s;
}

TEST(DriverFile, ParsesOrRefuses) {
    const std::string good = buildDriverFile(crlf("; comment\nnet\nHOST = gateway \nPORT=20005\n"), "Netzwerk");
    // One byte over the limit: "DEMO\r\n; " is 8 bytes, the filler is capacity - 9 and the line
    // end 2, giving capacity + 1. With 5000 that is 8 + 4991 + 2 = 5001.
    std::string bigText = "DEMO\r\n; " + std::string(DriverImageCapacity - 9, 'x') + "\r\n";
    // Exactly at the limit: cut to capacity - 2, here 4998 bytes, then closed with a 2-byte line
    // end. The pair of texts pins the boundary from both sides, so keep both sums in step when the
    // prefix changes.
    std::string maxText = bigText.substr(0, DriverImageCapacity - 2) + "\r\n";
    // Most refusals start from the good image and alter one property, so that the expected error
    // can be told from its neighbours. The changed byte, for instance, replaces the last digit of
    // the port and keeps the length, which leaves the checksum to catch it. The 21-byte cut ends
    // one byte before the title field does, as that field covers bytes 10 to 21.
    const ParseCase cases[] = {
        {"valid", good, DriverFileError::None},
        {"LF line ends", buildDriverFile("NULL\nA=1\n", ""), DriverFileError::None},
        {"no line end at all", buildDriverFile("NULL", ""), DriverFileError::None},
        {"descriptor of exactly 5000 bytes", buildDriverFile(maxText, ""), DriverFileError::None},
        {"empty file", "", DriverFileError::TooShort},
        {"header cut short", good.substr(0, 21), DriverFileError::TooShort},
        {"descriptor above 5000 bytes", buildDriverFile(bigText, ""), DriverFileError::TooBig},
        {"foreign file", std::string(40, 'M'), DriverFileError::BadSignature},
        {"ISDN mark is no plain driver", buildDriverFile("ISDN\r\n", "", IsdnSignature),
         DriverFileError::BadSignature},
        {"version 2", withByte(good, 5, 2), DriverFileError::BadVersion},
        {"truncated descriptor", good.substr(0, good.size() - 3), DriverFileError::BadLength},
        {"trailing bytes", good + "X", DriverFileError::BadLength},
        {"changed byte", withByte(good, good.size() - 3, 'Y'), DriverFileError::BadChecksum},
        {"only comments", buildDriverFile("; nothing\r\n\r\n", ""), DriverFileError::BadText},
        {"name too long", buildDriverFile("NETWORKXX\r\n", ""), DriverFileError::BadText},
        {"name with blank", buildDriverFile("NE T\r\n", ""), DriverFileError::BadText},
        {"option without =", buildDriverFile("NET\r\nHOST\r\n", ""), DriverFileError::BadText},
        {"empty option key", buildDriverFile("NET\r\n=1\r\n", ""), DriverFileError::BadText},
        {"duplicate option", buildDriverFile("NET\r\nA=1\r\na=2\r\n", ""), DriverFileError::BadText},
        {"zero byte", buildDriverFile(std::string("NET\r\nA=\0\r\n", 9), ""), DriverFileError::BadText},
        {"lone CR inside a line", buildDriverFile("NET\rA=1\r\n", ""), DriverFileError::BadText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = parseDriverFile(c.bytes);
        EXPECT_EQ(result.error, c.expected);
        // A refused file must not hand out a half-filled descriptor: the name stays empty
        // whichever check failed.
        if (!result.ok()) {
            EXPECT_TRUE(result.descriptor.name.empty());
        }
    }

    auto parsed = parseDriverFile(good);
    ASSERT_TRUE(parsed.ok());
    // The source text says "net" after a comment line, so this shows both that comments are
    // skipped and that the name is raised to upper case.
    EXPECT_EQ(parsed.descriptor.name, "NET");
    // Blanks around the key and the value are dropped: "HOST = gateway " yields "gateway".
    EXPECT_EQ(parsed.descriptor.option("HOST"), "gateway");
    EXPECT_EQ(parsed.descriptor.option("PORT"), "20005");
    // An absent option gives nullopt, which keeps it distinct from an option with an empty value.
    EXPECT_EQ(parsed.descriptor.option("NONE"), std::nullopt);
    // The title is padded with blanks to its 12 bytes: 8 letters and 4 blanks.
    EXPECT_EQ(good.substr(10, 12), "Netzwerk    ");
}

// ------------------------------------------------------------ test directory

class DriverDir : public ::testing::Test {
public:
    void write(const std::string& name, const std::string& bytes) { temp_.write(name, bytes); }
    // File name and driver name are separate arguments because loading goes by the name inside the
    // file. A test can thus put a driver called FAX into MODEM.DRV.
    void writeDriver(const std::string& fileName, const std::string& driverName) {
        write(fileName, buildDriverFile(driverName + "\r\n", driverName));
    }
    // Answers nullopt for a file that does not exist. The returned function holds a pointer to the
    // fixture and must not be used after it is gone.
    DriverLocator locator() {
        return [this](const std::string& name) -> std::optional<std::string> {
            auto p = dir_ / name;
            if (!fs::exists(p)) return std::nullopt;
            return p.string();
        };
    }

    zz::testing::TempDirectory temp_{"zz_driver"};
    // Initialised from temp_, so temp_ has to stay declared before it.
    const fs::path& dir_ = temp_.path();
    HostFileSystem files_;
};

TEST_F(DriverDir, ReadingAHugeFileStopsAtTheCapacity) {
    // A valid image comes first and two million bytes follow. Read from disk this is TooBig,
    // whereas the parser reports BadLength for a surplus that stays within the capacity, such as
    // the single extra byte in the table above.
    write("BIG.DRV", buildDriverFile("NULL\r\n", "") + std::string(2'000'000, ';'));
    EXPECT_EQ(readDriverFile(files_, (dir_ / "BIG.DRV").string()).error, DriverFileError::TooBig);
    EXPECT_EQ(readDriverFile(files_, (dir_ / "MISSING.DRV").string()).error, DriverFileError::CannotOpen);
    // A directory path is reported like a missing file.
    EXPECT_EQ(readDriverFile(files_, dir_.string()).error, DriverFileError::CannotOpen);
}

TEST_F(DriverDir, IsdnMarkNeedsAllFiveBytes) {
    // The five bytes alone are enough; this check does not ask for a complete driver image. Four
    // bytes or lower case letters fail it.
    write("A.DRV", "ISDN-");
    write("B.DRV", "ISDN");
    write("C.DRV", "isdn-capi");
    EXPECT_TRUE(isIsdnDriverFile(files_, (dir_ / "A.DRV").string()));
    EXPECT_FALSE(isIsdnDriverFile(files_, (dir_ / "B.DRV").string()));
    EXPECT_FALSE(isIsdnDriverFile(files_, (dir_ / "C.DRV").string()));
    // No D.DRV is written: a file that cannot be found counts as unmarked and raises no error.
    EXPECT_FALSE(isIsdnDriverFile(files_, (dir_ / "D.DRV").string()));
}

// --------------------------------------------------------------- the slots

// Records every call; its control answer is configurable.
struct Call {
    std::string op;
    // Wider than the 16-bit arguments they record, so 0xFFFF is logged as 65535 and not as -1.
    int a = 0, b = 0;
    std::string text;
    // Compares all four fields, so comparing two logs checks the calls, their arguments and their
    // order at once.
    bool operator==(const Call&) const = default;
};

// Overrides only init, control, poll and sendByte. Every other slot keeps the behaviour of
// AccessDriver, which is what the plain driver test observes. The log is borrowed and must be
// alive whenever a logging method is called.
class RecordingDriver : public AccessDriver {
public:
    explicit RecordingDriver(std::vector<Call>* log, int16_t answer = 0) : log_(log), answer_(answer) {}
    int16_t init(uint16_t port, uint16_t irq, uint16_t baud, const DriverExtra& extra) override {
        // The text column shows which kind of extra arrived. A path is logged as it is, without
        // the baud rate; a modem code is logged as code/baud, so 0x8001 at 2400 gives
        // "32769/2400".
        log_->push_back({"init", port, irq, extra.isText ? extra.text : std::to_string(extra.code) + "/" +
                                                                            std::to_string(baud)});
        return 0;
    }
    int16_t control(uint16_t operation, uint16_t value) override {
        log_->push_back({"control", operation, value, {}});
        return answer_;
    }
    // Polls are not logged, so they never show up in an expected call list.
    int16_t poll() override { return 0x41; }
    void sendByte(uint16_t byte) override { log_->push_back({"send", byte, 0, {}}); }

public:
    std::vector<Call>* log_;
    int16_t answer_;
};

// Fills every slot itself, as the ISDN access does.
class FullDriver : public RecordingDriver {
public:
    using RecordingDriver::RecordingDriver;
    int16_t connect(uint16_t operation, uint16_t value, std::string_view number) override {
        log_->push_back({"connect", operation, value, std::string(number)});
        return 0;
    }
    void sendBlock(std::span<const uint8_t> bytes) override {
        // Only the length is kept, which is enough to see how a large block is cut.
        log_->push_back({"block", static_cast<int>(bytes.size()), 0, {}});
    }
};

TEST(DriverSlotsBinding, PlainDriverSeesSlotsFourToEightAsControl) {
    std::vector<Call> log;
    MemoryFileSystem files;
    DriverSlots slots(files);
    slots.bind(std::make_unique<RecordingDriver>(&log), "TEST");
    slots.driverInit(0x3F8, 4, 2400, DriverExtra::modemCode(0x8001));
    slots.driverInit(0, 0, 0, DriverExtra::path("N:\\BTX"));
    slots.driverSendByte(0x13);
    // Shutdown arrives as control 20 and does not unbind the driver: the calls after it still
    // reach the log.
    slots.driverShutdown();
    slots.driverLineCheck();
    slots.driverConnect(0, 0);
    slots.driverConnect(0, 1);
    slots.driverRelease();
    slots.driverReadWait();
    const uint8_t block[3] = {1, 2, 3};
    slots.driverSendBlock(block);  // unbound for a plain driver
    EXPECT_EQ(slots.driverPoll(), 0x41);
    // Nine records for eleven calls, since the block is dropped and the poll is not logged.
    // Without overrides, shutdown, line check, release and read-wait become control operations 20,
    // 9, 1 and 4, while connect passes its own operation and value on.
    const std::vector<Call> expected = {
        {"init", 0x3F8, 4, "32769/2400"}, {"init", 0, 0, "N:\\BTX"}, {"send", 0x13, 0, ""},
        {"control", 20, 0, ""},           {"control", 9, 0, ""},     {"control", 0, 0, ""},
        {"control", 0, 1, ""},            {"control", 1, 0, ""},     {"control", 4, 0, ""},
    };
    EXPECT_EQ(log, expected);
}

TEST(DriverSlotsBinding, ADriverFillingAllSlotsGetsTheNumberAndTheBlock) {
    std::vector<Call> log;
    MemoryFileSystem files;
    DriverSlots slots(files);
    slots.bind(std::make_unique<FullDriver>(&log), "ISDN");
    EXPECT_EQ(slots.driverConnect(0, "19306"), 0);
    // Longer than a 16-bit length can express. The driver gets one call with 65535 bytes, and the
    // remaining 4465 are not sent in a second one.
    std::vector<uint8_t> big(70000, 0x20);
    slots.driverSendBlock(big);
    const std::vector<Call> expected = {{"connect", 0, 0, "19306"}, {"block", 0xFFFF, 0, ""}};
    EXPECT_EQ(log, expected);
}

TEST(DriverSlotsBinding, ResultsKeepTheir16BitForm) {
    std::vector<Call> log;
    MemoryFileSystem files;
    DriverSlots slots(files);
    // 0x8103 has its top bit set and is -32509 as int16_t. Callers test for failure with a sign
    // check and may also read the bits, so the slots must neither widen nor clamp the value.
    slots.bind(std::make_unique<RecordingDriver>(&log, static_cast<int16_t>(0x8103)), "TEST");
    int16_t r = slots.driverControl(7, 0xFFFF);
    EXPECT_LT(r, 0);
    EXPECT_EQ(static_cast<uint16_t>(r), 0x8103);
    EXPECT_EQ(log.back(), (Call{"control", 7, 0xFFFF, ""}));
}

TEST(DriverSlotsBinding, EmptySlotsFailInitAndAnswerNothing) {
    MemoryFileSystem files;
    DriverSlots slots(files);
    EXPECT_FALSE(slots.driverLoaded());
    // Init is the one slot that fails without a driver. The polls and checks answer 0 and the
    // sends do nothing, so callers need no test before each call.
    EXPECT_LT(slots.driverInit(0, 0, 0, {}), 0);
    EXPECT_EQ(slots.driverPoll(), 0);
    EXPECT_EQ(slots.driverLineCheck(), 0);
    EXPECT_EQ(slots.driverReadWait(), 0);
    slots.driverSendByte(1);
    slots.driverShutdown();
}

TEST(NullDriverTest, StartsAndHasNothing) {
    NullDriver d;
    EXPECT_EQ(d.init(0x3F8, 4, 2400, DriverExtra::modemCode(1)), 0);
    EXPECT_EQ(d.control(7, 0x8000), 0);   // a modem code is accepted
    EXPECT_EQ(d.lineCheck(9, 0), 0);       // no line
    EXPECT_EQ(d.control(12, 8), 0);        // no carrier
    EXPECT_EQ(d.readWait(4, 0), 0);        // nothing received
    // Repeated because a poll may depend on earlier ones; only the upper bound is checked.
    for (int i = 0; i < 3; ++i) EXPECT_LE(d.poll(), 7);
}

// ---------------------------------------------------------------- loading

class LoadDriver : public DriverDir {
public:
    // The choice refers to the fixture's own fields, so a fallback shows up in driver, decoderNo
    // and index after the call. Set them again before loading another driver.
    DriverLoadResult load() {
        return slots.loadDriver(DriverChoice{driver, decoderNo, index}, registry, locator());
    }
    void registerRecording(const std::string& name) {
        registry.add(name, [this](const DriverDescriptor& d) -> std::unique_ptr<AccessDriver> {
            // Records that the factory ran, and for which descriptor name. An empty list therefore
            // proves that a file was refused before any driver was made.
            made.push_back(d.name);
            return std::make_unique<RecordingDriver>(&log);
        });
    }

    DriverRegistry registry;
    DriverSlots slots{files_};
    std::string driver = "MODEM.DRV";
    int16_t decoderNo = 1;
    int16_t index = 2;
    std::vector<std::string> made;
    std::vector<Call> log;
};

TEST_F(LoadDriver, ConfiguredDriverIsBound) {
    registerRecording("MODEM");
    writeDriver("NULL.DRV", "NULL");
    writeDriver("MODEM.DRV", "MODEM");
    auto r = load();
    EXPECT_EQ(r.configured, 1);
    EXPECT_EQ(r.fatalMessage, 0);
    EXPECT_TRUE(slots.driverLoaded());
    EXPECT_EQ(slots.driverName(), "MODEM");
    EXPECT_EQ(made, std::vector<std::string>{"MODEM"});
    // A successful load leaves the choice untouched; only the fallback rewrites it.
    EXPECT_EQ(driver, "MODEM.DRV");
    EXPECT_EQ(decoderNo, 1);
    EXPECT_EQ(index, 2);
}

TEST_F(LoadDriver, NoAccessConfiguredAnswersZeroButLoads) {
    registerRecording("MODEM");
    writeDriver("MODEM.DRV", "MODEM");
    decoderNo = 0;
    auto r = load();
    // configured follows the access kind, not the success of the load: with kind 0 the driver is
    // bound and the answer is still 0.
    EXPECT_EQ(r.configured, 0);
    EXPECT_EQ(r.fatalMessage, 0);
    EXPECT_EQ(slots.driverName(), "MODEM");
}

TEST_F(LoadDriver, UnusableConfiguredDriverFallsBackToNull) {
    registerRecording("MODEM");
    writeDriver("NULL.DRV", "NULL");
    struct Case {
        const char* what;
        std::function<void(LoadDriver&)> prepare;
    };
    // Each case breaks one step between locating the file and getting a driver from the factory.
    // The oversized image, for example, has 8 + 5000 = 5008 bytes of text.
    const Case cases[] = {
        {"missing file", [](LoadDriver&) {}},
        {"name not built in", [](LoadDriver& t) { t.writeDriver("MODEM.DRV", "FAX"); }},
        {"image too big",
         [](LoadDriver& t) { t.write("MODEM.DRV", buildDriverFile("MODEM\r\n;" + std::string(5000, 'x'), "")); }},
        {"damaged file", [](LoadDriver& t) { t.write("MODEM.DRV", "ZZDRV garbage"); }},
        {"ISDN name in a plain file", [](LoadDriver& t) { t.writeDriver("MODEM.DRV", "ISDN"); }},
        {"factory refuses the options",
         [](LoadDriver& t) {
             // Adding a name again replaces its factory, and a null result counts as a failed
             // load. The replacement stays in the registry, so this case has to remain last: cases
             // after it would fall back for this reason instead of their own.
             t.registry.add("MODEM", [](const DriverDescriptor&) { return std::unique_ptr<AccessDriver>(); });
             t.writeDriver("MODEM.DRV", "MODEM");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous round may have left a file and has rewritten the choice to the null driver,
        // so both are reset. Removing a file that is not there is no error.
        fs::remove(dir_ / "MODEM.DRV");
        driver = "MODEM.DRV";
        decoderNo = 1;
        index = 2;
        c.prepare(*this);
        auto r = load();
        EXPECT_EQ(r.configured, 0);
        EXPECT_EQ(r.fatalMessage, 0);
        EXPECT_EQ(driver, "NULL.DRV");
        EXPECT_EQ(decoderNo, 0);
        EXPECT_EQ(index, 0);
        EXPECT_TRUE(slots.driverLoaded());
        // NULL was not registered here, so the registry supplies it by itself.
        EXPECT_EQ(slots.driverName(), "NULL");
        EXPECT_EQ(slots.driverInit(0, 0, 0, {}), 0);
    }
    EXPECT_TRUE(made.empty());
}

TEST_F(LoadDriver, NeitherDriverNorNullIsFatal91) {
    struct Case {
        const char* what;
        const char* nullContent;  // nullptr: no NULL.DRV
    };
    const Case cases[] = {{"both missing", nullptr}, {"NULL.DRV damaged", "not a driver file at all"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir_ / "NULL.DRV");
        if (c.nullContent) write("NULL.DRV", c.nullContent);
        // A driver loaded before must not stay marked after the failure.
        slots.bind(std::make_unique<NullDriver>(), "NULL");
        driver = "MODEM.DRV";
        auto r = load();
        EXPECT_EQ(r.fatalMessage, 91);
        EXPECT_EQ(r.configured, 0);
        EXPECT_FALSE(slots.driverLoaded());
        EXPECT_LT(slots.driverInit(0, 0, 0, {}), 0);
        // The choice is switched to NULL.DRV before that file is tried, so the new name remains
        // even though nothing could be loaded.
        EXPECT_EQ(driver, "NULL.DRV");
    }
}

TEST_F(LoadDriver, IsdnAccessNeedsKind50AndTheMark) {
    // The factory hands out a driver with its own connect and sendBlock, and notes each use in
    // made.
    registry.add(std::string(IsdnDriverName), [this](const DriverDescriptor&) -> std::unique_ptr<AccessDriver> {
        made.push_back("ISDN");
        return std::make_unique<FullDriver>(&log);
    });
    writeDriver("NULL.DRV", "NULL");
    write("ISDN.DRV", buildDriverFile("ISDN\r\n", "", IsdnSignature));
    writeDriver("PLAIN.DRV", "NULL");

    driver = "ISDN.DRV";
    decoderNo = 50;
    auto r = load();
    EXPECT_EQ(r.configured, 1);
    EXPECT_EQ(slots.driverName(), "ISDN");
    EXPECT_EQ(driver, "ISDN.DRV");
    EXPECT_EQ(decoderNo, 50);
    EXPECT_EQ(index, 2);

    // Kind 50 with a file that lacks the mark: the null driver, no access.
    driver = "PLAIN.DRV";
    r = load();
    EXPECT_EQ(r.configured, 0);
    EXPECT_EQ(slots.driverName(), "NULL");
    EXPECT_EQ(driver, "NULL.DRV");
    EXPECT_EQ(decoderNo, 0);
    EXPECT_EQ(index, 0);

    // The marked file with another kind is no loadable driver.
    driver = "ISDN.DRV";
    decoderNo = 1;
    index = 3;
    r = load();
    EXPECT_EQ(r.configured, 0);
    EXPECT_EQ(slots.driverName(), "NULL");
    // One entry for three loads: neither the unmarked file nor the wrong kind got as far as the
    // ISDN factory.
    EXPECT_EQ(made, std::vector<std::string>{"ISDN"});
}

TEST_F(LoadDriver, IsdnWithoutTheBuiltInAccessFallsBack) {
    writeDriver("NULL.DRV", "NULL");
    // File, mark and kind all fit, but no factory is registered under the ISDN name, so the load
    // ends at the null driver.
    write("ISDN.DRV", buildDriverFile("ISDN\r\n", "", IsdnSignature));
    driver = "ISDN.DRV";
    decoderNo = 50;
    auto r = load();
    EXPECT_EQ(r.configured, 0);
    EXPECT_EQ(driver, "NULL.DRV");
    EXPECT_EQ(slots.driverName(), "NULL");
}

TEST_F(LoadDriver, ShutdownClearsTheLoadedMark) {
    writeDriver("NULL.DRV", "NULL");
    driver = "NULL.DRV";
    decoderNo = 0;
    load();
    EXPECT_TRUE(slots.driverLoaded());
    slots.driverShutdown();
    EXPECT_FALSE(slots.driverLoaded());
    // Shutdown is not final; the same slots can load again.
    load();
    EXPECT_TRUE(slots.driverLoaded());
}

// An ISDN access whose sign-on fails.
class FailingInit : public FullDriver {
public:
    using FullDriver::FullDriver;
    // Fails without logging, so a test sees the failure only through the result.
    int16_t init(uint16_t, uint16_t, uint16_t, const DriverExtra&) override { return -1; }
};

TEST_F(LoadDriver, StartPassesTheExtraOfTheAccessKind) {
    registerRecording("NET");
    registerRecording("MODEM");
    writeDriver("NULL.DRV", "NULL");
    writeDriver("NET.DRV", "NET");
    writeDriver("MODEM.DRV", "MODEM");
    Settings s;
    s.PORT = 0x3F8;
    s.IRQ = 4;
    s.BAUD = static_cast<int16_t>(19200);
    // Stored as a negative number, -32767, but it has to reach the driver with the same bits,
    // which read as 32769 unsigned.
    s.MODEMCODE = static_cast<int16_t>(0x8001);
    s.LANPATH = "N:\\BTX";

    s.DRIVER = "NET.DRV";
    s.DECODERNO = 40;
    ASSERT_EQ(slots.loadDriver(s, registry, locator()).configured, 1);
    EXPECT_EQ(slots.startDriver(s, registry, locator()).initResult, 0);
    s.DRIVER = "MODEM.DRV";
    s.DECODERNO = 1;
    ASSERT_EQ(slots.loadDriver(s, registry, locator()).configured, 1);
    EXPECT_EQ(slots.startDriver(s, registry, locator()).initResult, 0);
    // Kind 40 gets the LAN path as its extra and kind 1 the modem code. Port and IRQ are the same
    // for both.
    const std::vector<Call> expected = {{"init", 0x3F8, 4, "N:\\BTX"}, {"init", 0x3F8, 4, "32769/19200"}};
    EXPECT_EQ(log, expected);
}

TEST_F(LoadDriver, IsdnThatDoesNotStartLeavesTheNullDriverUnstarted) {
    registry.add(std::string(IsdnDriverName), [this](const DriverDescriptor&) -> std::unique_ptr<AccessDriver> {
        return std::make_unique<FailingInit>(&log);
    });
    writeDriver("NULL.DRV", "NULL");
    write("ISDN.DRV", buildDriverFile("ISDN\r\n", "", IsdnSignature));
    Settings s;
    s.DRIVER = "ISDN.DRV";
    s.DECODERNO = 50;
    s.INDEX = 5;
    ASSERT_EQ(slots.loadDriver(s, registry, locator()).configured, 1);
    // Needs the registry and locator because a failed ISDN start loads the null driver within this
    // call.
    auto r = slots.startDriver(s, registry, locator());
    // The result stays negative although a usable driver is bound by now; isdnFellBack tells this
    // case from a plain failure.
    EXPECT_LT(r.initResult, 0);
    EXPECT_TRUE(r.isdnFellBack);
    EXPECT_EQ(r.fatalMessage, 0);
    EXPECT_EQ(s.DRIVER, "NULL.DRV");
    EXPECT_EQ(s.DECODERNO, 0);
    EXPECT_EQ(s.INDEX, 0);
    EXPECT_EQ(slots.driverName(), "NULL");
    EXPECT_TRUE(slots.driverLoaded());

    // Any other access keeps its failed driver; the caller decides.
    slots.bind(std::make_unique<FailingInit>(&log), "MODEM");
    s.DRIVER = "MODEM.DRV";
    s.DECODERNO = 1;
    r = slots.startDriver(s, registry, locator());
    EXPECT_LT(r.initResult, 0);
    EXPECT_FALSE(r.isdnFellBack);
    // The settings are left alone here, unlike after the ISDN failure above.
    EXPECT_EQ(s.DRIVER, "MODEM.DRV");
}

// ---------------------------------------------------- the generated files

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GeneratedDrivers, EveryFileNamesItsBuiltInDriver) {
    const fs::path run = ZZ_RUN_DIR;
    HostFileSystem host;
    const std::pair<const char*, const char*> files[] = {
        {"NULL.DRV", "NULL"}, {"NET.DRV", "NET"}, {"MODEM.DRV", "MODEM"},
        {"SERDEC.DRV", "SERDEC"}, {"DEMO.DRV", "DEMO"},
    };
    for (const auto& [file, name] : files) {
        SCOPED_TRACE(file);
        auto r = readDriverFile(host, (run / file).string());
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.descriptor.name, name);
    }
    EXPECT_TRUE(isIsdnDriverFile(host, (run / "ISDN.DRV").string()));

    // Only NULL is built in so far; the others fall back until registered.
    DriverRegistry registry;
    DriverSlots slots(host);
    std::string driver = "NULL.DRV";
    int16_t decoderNo = 0, index = 0;
    // Returns a path without looking whether the file exists, unlike the fixture's locator.
    auto locate = [&](const std::string& n) -> std::optional<std::string> { return (run / n).string(); };
    auto r = slots.loadDriver(DriverChoice{driver, decoderNo, index}, registry, locate);
    EXPECT_EQ(r.fatalMessage, 0);
    EXPECT_EQ(slots.driverName(), "NULL");
}

TEST(GeneratedDrivers, DecoderListRecordsNameExistingDrivers) {
    const fs::path run = ZZ_RUN_DIR;
    std::string dec = readAll(run / "ZOZIZOZU.DEC");
    ASSERT_GT(dec.size(), 0u);
    // Records are 80 bytes each with no separator, so a remainder means a damaged list and every
    // later offset would be off.
    ASSERT_EQ(dec.size() % 80, 0u);
    ASSERT_LE(dec.size() / 80, 20u);
    std::vector<int> kinds;
    for (std::size_t at = 0; at < dec.size(); at += 80) {
        std::string rec = dec.substr(at, 80);
        std::string drv = rec.substr(32, 12);
        // The name is padded to 12 characters: in "NULL.DRV    " the last non-blank is at 7, so
        // everything from 8 on is erased.
        drv.erase(drv.find_last_not_of(' ') + 1);
        SCOPED_TRACE(drv);
        EXPECT_TRUE(fs::exists(run / drv));
        // The kind is two decimal digits at 47, right after the two dialog digits at 45. std::stoi
        // throws on a field without a number, which fails the test too.
        kinds.push_back(std::stoi(rec.substr(47, 2)));
        int dialog = std::stoi(rec.substr(45, 2));
        EXPECT_TRUE(dialog == 0 || dialog == 1 || dialog == 2 || dialog == 6 || dialog == 7);
        // Compares two conditions, so it works both ways: port 2F8 requires IRQ 3, and IRQ 3 is
        // allowed with no other port. Both fields are hexadecimal.
        EXPECT_EQ(std::stoi(rec.substr(50, 4), nullptr, 16) == 0x2F8, std::stoi(rec.substr(55, 2), nullptr, 16) == 3);
    }
    for (int kind : {0, 1, 20, 40, 50}) EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
    EXPECT_EQ(kinds.front(), 0);  // entry 0 is "no access", the INDEX of a fresh configuration
}

TEST(GeneratedDrivers, ModemListRecordsAreWhole) {
    std::string mod = readAll(fs::path(ZZ_RUN_DIR) / "ZOZIZOZU.MOD");
    ASSERT_GT(mod.size(), 0u);
    ASSERT_EQ(mod.size() % 106, 0u);
    ASSERT_LE(mod.size() / 106, 80u);
    for (std::size_t at = 0; at < mod.size(); at += 106) {
        // Four hexadecimal digits at 33 to 36, upper case only; a blank or a lower case letter
        // fails the check below.
        std::string code = mod.substr(at + 33, 4);
        SCOPED_TRACE(mod.substr(at, 32));
        EXPECT_EQ(code.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        EXPECT_NE(mod[at], ' ');
        // These columns separate the fields. A record with a byte too many or too few shifts its
        // neighbours, and text then tends to land in a gap.
        for (std::size_t gap : {32u, 37u, 70u}) EXPECT_EQ(mod[at + gap], ' ');
    }
}

}  // namespace
