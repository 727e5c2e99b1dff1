#pragma once
// One access driver as the program calls it: ten operations with 16-bit
// arguments and results. A plain driver implements only the first four; the
// next five reach it as `control` with their operation numbers, exactly as
// the slot table binds them, and the block send does nothing.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zz {

// Operation numbers that the bound slots 4-8 pass to `control`.
enum DriverOperation : uint16_t {
    DriverOpConnect = 0,
    DriverOpRelease = 1,
    DriverOpReadWait = 4,
    DriverOpModemCode = 7,
    DriverOpLineCheck = 9,
    DriverOpShutdown = 20,
};

// The fourth argument of init: MODEMCODE, or for network access (DECODERNO 40)
// the LANPATH text, which the original passed by address.
struct DriverExtra {
    uint16_t code = 0;
    bool isText = false;
    std::string text;

    static DriverExtra modemCode(uint16_t value) { return {value, false, {}}; }
    static DriverExtra path(std::string lanPath) { return {0, true, std::move(lanPath)}; }
};

class AccessDriver {
public:
    virtual ~AccessDriver() = default;

    // Slot 0. Negative = failed.
    virtual int16_t init(uint16_t port, uint16_t irq, uint16_t baud, const DriverExtra& extra) = 0;
    // Slot 1. Result per operation.
    virtual int16_t control(uint16_t operation, uint16_t value) = 0;
    // Slot 2. 8-255 a received byte, 1 an event follows, anything else nothing.
    virtual int16_t poll() = 0;
    // Slot 3.
    virtual void sendByte(uint16_t byte) = 0;

    // Slots 4-8: bound to `control` unless a driver fills them itself.
    virtual void shutdown(uint16_t operation, uint16_t value) { control(operation, value); }
    virtual int16_t lineCheck(uint16_t operation, uint16_t value) { return control(operation, value); }
    // The number form is used by the ISDN access only; a plain driver never
    // sees the text, only (operation, 0).
    virtual int16_t connect(uint16_t operation, uint16_t value, std::string_view /*number*/) {
        return control(operation, value);
    }
    virtual void release(uint16_t operation, uint16_t value) { control(operation, value); }
    virtual int16_t readWait(uint16_t operation, uint16_t value) { return control(operation, value); }
    // Slot 9: unbound for plain drivers.
    virtual void sendBlock(std::span<const uint8_t> /*bytes*/) {}
};

}  // namespace zz
