/*
 * Passes each slot call to the one driver it owns, or answers a fixed value while none is bound,
 * and chooses that driver. loadDriver gets from the settings to a driver by way of the locator,
 * the driver file and the registry, then hands it to bind, which replaces the old one. startDriver
 * initialises whatever is bound at that moment, so a load has to come first; only a failed ISDN
 * start makes it load again.
 */
#include "access/driver_slots.h"

#include <algorithm>

#include "config/config_table.h"

namespace zz {

int16_t DriverSlots::driverInit(uint16_t port, uint16_t irq, uint16_t baud, const DriverExtra& extra) {
    return driver_ ? driver_->init(port, irq, baud, extra) : int16_t{-1};
}

int16_t DriverSlots::driverControl(uint16_t operation, uint16_t value) {
    return driver_ ? driver_->control(operation, value) : int16_t{0};
}

int16_t DriverSlots::driverPoll(uint16_t) { return driver_ ? driver_->poll() : int16_t{0}; }

void DriverSlots::driverSendByte(uint16_t byte) {
    if (driver_) driver_->sendByte(byte);
}

// The driver object stays bound, so later slot calls still reach it although driverLoaded()
// answers false.
void DriverSlots::driverShutdown(uint16_t operation, uint16_t value) {
    if (driver_) driver_->shutdown(operation, value);
    loaded_ = false;
}

int16_t DriverSlots::driverLineCheck(uint16_t operation, uint16_t value) {
    return driver_ ? driver_->lineCheck(operation, value) : int16_t{0};
}

int16_t DriverSlots::driverConnect(uint16_t operation, uint16_t value) {
    return driver_ ? driver_->connect(operation, value, {}) : int16_t{0};
}

int16_t DriverSlots::driverConnect(uint16_t operation, std::string_view number) {
    return driver_ ? driver_->connect(operation, 0, number) : int16_t{0};
}

void DriverSlots::driverRelease(uint16_t operation, uint16_t value) {
    if (driver_) driver_->release(operation, value);
}

int16_t DriverSlots::driverReadWait(uint16_t operation, uint16_t value) {
    return driver_ ? driver_->readWait(operation, value) : int16_t{0};
}

void DriverSlots::driverSendBlock(std::span<const uint8_t> bytes) {
    // The cut is silent: of 70,000 bytes the first 65,535 go out and the last 4,465 are dropped.
    if (driver_) driver_->sendBlock(bytes.first(std::min<std::size_t>(bytes.size(), 0xFFFF)));
}

void DriverSlots::bind(std::unique_ptr<AccessDriver> driver, std::string name) {
    // Taking the new driver destroys the previous one. A null driver leaves the slots empty, with
    // a blank name whatever was passed in.
    driver_ = std::move(driver);
    name_ = driver_ ? std::move(name) : std::string();
    loaded_ = driver_ != nullptr;
}

void DriverSlots::clear() {
    driver_.reset();
    name_.clear();
    loaded_ = false;
}

// Null stands for every kind of failure: no such file, an unusable file, an unregistered name or a
// factory that made nothing. `name` is written only on success.
std::unique_ptr<AccessDriver> DriverSlots::loadFile(const std::string& dosName, const DriverRegistry& registry,
                                                    const DriverLocator& locate, std::string& name) {
    auto hostPath = locate(dosName);
    if (!hostPath) return nullptr;
    DriverFileResult file = readDriverFile(*files_, *hostPath);
    if (!file.ok()) return nullptr;
    const DriverFactory* factory = registry.find(file.descriptor.name);
    // The ISDN access is chosen by the "ISDN-" mark only, never by a name.
    if (!factory || file.descriptor.name == IsdnDriverName) return nullptr;
    auto driver = (*factory)(file.descriptor);
    if (driver) name = file.descriptor.name;
    return driver;
}

DriverLoadResult DriverSlots::loadDriver(DriverChoice choice, const DriverRegistry& registry,
                                         const DriverLocator& locate) {
    // The members of `choice` are references, so this changes the caller's settings and not a
    // copy.
    auto fallBackToNull = [&] {
        choice.DRIVER = std::string(NullDriverFile);
        choice.DECODERNO = 0;
        choice.INDEX = 0;
    };

    // This path looks at the file only for its mark and gives the factory a descriptor with just
    // the name filled in. If a step fails, the general path below goes on with NULL.DRV.
    if (choice.DECODERNO == DecoderIsdn) {
        auto hostPath = locate(choice.DRIVER);
        const DriverFactory* isdn = registry.find(IsdnDriverName);
        if (hostPath && isdn && isIsdnDriverFile(*files_, *hostPath)) {
            DriverDescriptor descriptor;
            descriptor.name = std::string(IsdnDriverName);
            if (auto driver = (*isdn)(descriptor)) {
                bind(std::move(driver), descriptor.name);
                return {1, 0};
            }
        }
        fallBackToNull();
    }

    std::string name;
    auto driver = loadFile(choice.DRIVER, registry, locate, name);
    if (!driver) {
        fallBackToNull();
        driver = loadFile(choice.DRIVER, registry, locate, name);
    }
    if (!driver) {
        clear();
        return {0, 91};
    }
    bind(std::move(driver), std::move(name));
    // DECODERNO is read after a possible fallback, so a configured access that ended up on
    // NULL.DRV reports 0 here.
    return {choice.DECODERNO != 0 ? 1 : 0, 0};
}

DriverLoadResult DriverSlots::loadDriver(Settings& settings, const DriverRegistry& registry,
                                         const DriverLocator& locate) {
    return loadDriver(DriverChoice{settings.DRIVER, settings.DECODERNO, settings.INDEX}, registry, locate);
}

DriverExtra driverExtraFor(const Settings& settings) {
    if (settings.DECODERNO == DecoderNetwork) return DriverExtra::path(settings.LANPATH);
    return DriverExtra::modemCode(static_cast<uint16_t>(settings.MODEMCODE));
}

DriverStartResult DriverSlots::startDriver(Settings& settings, const DriverRegistry& registry,
                                           const DriverLocator& locate) {
    DriverStartResult result;
    result.initResult = driverInit(static_cast<uint16_t>(settings.PORT), static_cast<uint16_t>(settings.IRQ),
                                   static_cast<uint16_t>(settings.BAUD), driverExtraFor(settings));
    // Other accesses that fail to start keep their driver and settings; the caller sees only the
    // negative initResult.
    if (settings.DECODERNO == DecoderIsdn && result.initResult < 0) {
        result.isdnFellBack = true;
        // The access that did not start gives back what it took.
        driverShutdown();
        settings.DRIVER = std::string(NullDriverFile);
        settings.DECODERNO = 0;
        settings.INDEX = 0;
        // initResult keeps the ISDN failure even when the null driver loads well.
        result.fatalMessage = loadDriver(settings, registry, locate).fatalMessage;
    }
    return result;
}

}  // namespace zz
