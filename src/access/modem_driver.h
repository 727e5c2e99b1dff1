#pragma once
// A Hayes-compatible modem on a serial port. The program dials with the
// ONLINE text and hangs up with OFFLINE; this driver gives the line: the
// carrier from the DCD line or, where the device has no status lines (a
// pseudo-terminal), from the modem's CONNECT and NO CARRIER result codes.
#include <array>

#include "access/serial_line_driver.h"

namespace zz {

class ModemDriver : public SerialLineDriver {
public:
    explicit ModemDriver(const DriverHostConfig& host);

    // Received bytes above 7; the modem has no events.
    int16_t poll() override;

    bool carrierFromResultCodes() const { return resultCarrier_; }

protected:
    int16_t prepare(uint16_t value) override;
    int16_t lineCheck() override;
    int16_t extraControl(uint16_t operation, uint16_t value) override;
    int16_t readWait() override;

private:
    // The next received byte above 7 (result codes noted), or -1.
    int nextByte(bool wait);
    void noteResultCode(uint8_t b);

    std::array<char, 24> line_{};
    std::size_t lineLength_ = 0;
    bool statusTimedConnected_ = false;
};

}  // namespace zz
