#pragma once
// What the modem and the serial decoder drivers share: the serial port of
// the configured COM number, received bytes, the modem-status lines, the two
// tick counters of control operations 15 and 16, and the hang-up of the far
// side.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "access/access_driver.h"
#include "access/built_in_drivers.h"
#include "access/line_watch.h"
#include "platform/serial_port.h"

namespace zz {

// Bits of the line status test (control 12).
enum LineStatusBits : uint16_t {
    LineCarrier = 8,
    LineDataSetReady = 16,
    LineClearToSend = 32,
};

class SerialLineDriver : public AccessDriver, public PollableLine {
public:
    // The slot operations keep their names beside the helpers of the same name.
    using AccessDriver::lineCheck;
    using AccessDriver::readWait;
    explicit SerialLineDriver(const DriverHostConfig& host);
    ~SerialLineDriver() override;

    // Opens the COM port named by PORT at BAUD; negative when it cannot.
    int16_t init(uint16_t port, uint16_t irq, uint16_t baud, const DriverExtra& extra) override;
    int16_t control(uint16_t operation, uint16_t value) override;
    void sendByte(uint16_t byte) override;

    int readFd() const override;
    bool inputBuffered() const override { return head_ < tail_; }

    const std::string& device() const { return device_; }

protected:
    // Operations the kinds answer differently; anything else answers 0.
    virtual int16_t prepare(uint16_t value) = 0;
    virtual int16_t lineCheck() = 0;
    virtual int16_t extraControl(uint16_t operation, uint16_t value);
    virtual int16_t readWait();

    bool ensureOpen();
    // The next raw byte (0-255), or -1 when none is there now; with `wait`
    // up to the read-wait time.
    int nextRaw(bool wait);
    // Reads into the empty buffer (hang-up noted); true when bytes wait.
    bool refill(bool wait);
    int16_t lineStatus(uint16_t mask) const;
    void writeByte(uint8_t b);
    void restoreSpeed();

    SerialPort port_;
    bool hungUp_ = false;
    // Carrier for a line without status lines, as the modem's result codes
    // tell it.
    bool resultCarrier_ = false;
    // A carrier already present before dialling does not count until it has
    // dropped once.
    bool carrierArmed_ = true;
    uint16_t modemCode_ = 0;

private:
    uint64_t ticksNow() const;

    std::shared_ptr<LineWatch> lines_;
    const TickClock* clock_;
    std::array<std::string, 4> devices_;
    int readWaitMs_;
    std::string device_;
    unsigned baud_ = 2400;
    std::array<uint64_t, 2> counterStart_{};
    std::array<uint8_t, 512> buffer_{};
    std::size_t head_ = 0;
    std::size_t tail_ = 0;
};

}  // namespace zz
