#pragma once
// A serial decoder: an external box that holds the line to the service and
// talks to the PC over a serial port. The program configures it with bytes
// (control 18 starts, control 19 sends one byte) and the box reports events
// in-line as SOH (0x01), a class byte and the event code; the SOH reads as
// "an event follows" and the two bytes after it come through the read with
// waiting. Everything else is the service's byte stream.
#include "access/serial_line_driver.h"

namespace zz {

constexpr uint8_t kDecoderEventMark = 0x01;

class SerialDecoderDriver : public SerialLineDriver {
public:
    explicit SerialDecoderDriver(const DriverHostConfig& host);

    // A received byte above 7, or 1 for an event mark.
    int16_t poll() override;

protected:
    int16_t prepare(uint16_t value) override;
    int16_t lineCheck() override;
    int16_t extraControl(uint16_t operation, uint16_t value) override;

private:
    bool readySeen_ = false;  // the box showed DSR when the call was prepared
};

}  // namespace zz
