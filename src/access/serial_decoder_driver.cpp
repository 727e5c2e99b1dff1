#include "access/serial_decoder_driver.h"

namespace zz {

SerialDecoderDriver::SerialDecoderDriver(const DriverHostConfig& host) : SerialLineDriver(host) {}

int16_t SerialDecoderDriver::prepare(uint16_t value) {
    if (value != 0) return 0;
    if (!ensureOpen()) return 128;
    port_.setDataTerminalReady(true);
    auto lines = port_.modemLines();
    readySeen_ = lines && lines->dataSetReady;
    return 0;
}

int16_t SerialDecoderDriver::poll() {
    // Other bytes 0-7 would read as "nothing"; they are dropped.
    for (int i = 0; i < 4096; ++i) {
        int b = nextRaw(false);
        if (b < 0) return 0;
        if (b == kDecoderEventMark) return 1;
        if (b > 7) return static_cast<int16_t>(b);
    }
    return 0;
}

int16_t SerialDecoderDriver::lineCheck() {
    if (!port_.isOpen()) return 0;
    if (refill(false)) return 1;
    if (hungUp_) return 0;
    // A box that showed DSR when the call began is gone when DSR drops; one
    // without status lines (or that never sets DSR) holds the line while the
    // port is open.
    if (readySeen_) {
        if (auto lines = port_.modemLines()) return lines->dataSetReady ? 1 : 0;
    }
    return 1;
}

int16_t SerialDecoderDriver::extraControl(uint16_t operation, uint16_t value) {
    if (operation == 18 || operation == 19) writeByte(static_cast<uint8_t>(value));
    return 0;
}

}  // namespace zz
