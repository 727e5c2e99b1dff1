#pragma once
// The ten operations of the access driver in use, and loading a driver by the
// DRIVER setting. All arguments and results are 16-bit as the driver sees
// them. Before a successful load the slots answer as a driver that has
// nothing: init fails (-1), everything else does nothing and answers 0.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "access/access_driver.h"
#include "access/driver_registry.h"
#include "platform/file_system.h"

namespace zz {

struct Settings;

constexpr std::string_view NullDriverFile = "NULL.DRV";
constexpr int16_t DecoderIsdn = 50;

// Maps a driver's DOS file name (as DRIVER holds it) to a host path, looking
// in the home directory; nullopt when there is no such file.
using DriverLocator = std::function<std::optional<std::string>(const std::string& dosName)>;

// The settings loadDriver reads and, on a fallback, changes.
struct DriverChoice {
    std::string& DRIVER;
    int16_t& DECODERNO;
    int16_t& INDEX;
};

struct DriverLoadResult {
    int configured = 0;         // 1 when an access is configured (DECODERNO not 0)
    uint16_t fatalMessage = 0;  // 91: no driver at all; the caller ends the program
};

struct DriverStartResult {
    int16_t initResult = 0;     // the driver's init answer; negative = failed
    bool isdnFellBack = false;  // ISDN did not start: NULL.DRV is loaded, not started
    uint16_t fatalMessage = 0;  // 91 when even that load failed
};

constexpr int16_t DecoderNetwork = 40;

// The fourth init argument for the configured access: LANPATH for network
// access, MODEMCODE otherwise.
DriverExtra driverExtraFor(const Settings& settings);

class DriverSlots {
public:
    // Driver files are read from `files`.
    explicit DriverSlots(const FileSystem& files) : files_(&files) {}

    // Slot 0: PORT, IRQ, BAUD, extra. Negative = failed.
    int16_t driverInit(uint16_t port, uint16_t irq, uint16_t baud, const DriverExtra& extra);
    // Slot 1.
    int16_t driverControl(uint16_t operation, uint16_t value);
    // Slot 2: 8-255 a received byte, 1 an event follows, else nothing.
    int16_t driverPoll(uint16_t value = 0);
    // Slot 3.
    void driverSendByte(uint16_t byte);
    // Slot 4. Clears the loaded mark.
    void driverShutdown(uint16_t operation = DriverOpShutdown, uint16_t value = 0);
    // Slot 5: 0 = connection lost.
    int16_t driverLineCheck(uint16_t operation = DriverOpLineCheck, uint16_t value = 0);
    // Slot 6: (0, 0) or (0, 1); with a number (ISDN): 0 = connected.
    int16_t driverConnect(uint16_t operation, uint16_t value);
    int16_t driverConnect(uint16_t operation, std::string_view number);
    // Slot 7.
    void driverRelease(uint16_t operation = DriverOpRelease, uint16_t value = 0);
    // Slot 8: the next byte or event code, waiting for it; 7 or less = none.
    int16_t driverReadWait(uint16_t operation = DriverOpReadWait, uint16_t value = 0);
    // Slot 9: ISDN only; at most 65,535 bytes are passed.
    void driverSendBlock(std::span<const uint8_t> bytes);

    // Loads the driver named by DRIVER: with DECODERNO 50 and a file that
    // begins "ISDN-" the ISDN access; otherwise the built-in driver its file
    // names. A missing or unusable file falls back to NULL.DRV (DRIVER,
    // DECODERNO and INDEX changed); when that fails too the slots are left
    // empty and the result carries fatal message 91.
    DriverLoadResult loadDriver(DriverChoice choice, const DriverRegistry& registry,
                                const DriverLocator& locate);
    DriverLoadResult loadDriver(Settings& settings, const DriverRegistry& registry,
                                const DriverLocator& locate);

    // Starts the loaded driver with PORT, IRQ, BAUD and driverExtraFor. When
    // an ISDN access (DECODERNO 50) does not start, it is shut down, DRIVER
    // becomes NULL.DRV, DECODERNO and INDEX 0 and the null driver is loaded
    // without starting it; showing message 75 is the caller's choice.
    DriverStartResult startDriver(Settings& settings, const DriverRegistry& registry, const DriverLocator& locate);

    // Set by a successful load, cleared by driverShutdown and a failed load.
    bool driverLoaded() const { return loaded_; }
    // The name of the built-in driver in use ("ISDN" for the ISDN access),
    // empty when none.
    const std::string& driverName() const { return name_; }
    // Binds a driver directly (tests, and the ISDN fallback's callers).
    void bind(std::unique_ptr<AccessDriver> driver, std::string name);

private:
    std::unique_ptr<AccessDriver> loadFile(const std::string& dosName, const DriverRegistry& registry,
                                           const DriverLocator& locate, std::string& name);
    void clear();

    const FileSystem* files_;
    std::unique_ptr<AccessDriver> driver_;
    std::string name_;
    bool loaded_ = false;
};

}  // namespace zz
