#include "access/modem_driver.h"

#include <string_view>

#include "platform/ascii_case.h"

namespace zz {

namespace {
constexpr uint16_t kDirectLine = 0x0001;
constexpr uint16_t kStatusTimed = 0x8000;

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
}  // namespace

ModemDriver::ModemDriver(const DriverHostConfig& host) : SerialLineDriver(host) {}

int16_t ModemDriver::prepare(uint16_t value) {
    if (value != 0) return 0;
    if (!ensureOpen()) return 128;
    port_.setDataTerminalReady(true);
    port_.flushInput();
    resultCarrier_ = false;
    lineLength_ = 0;
    statusTimedConnected_ = false;
    auto lines = port_.modemLines();
    carrierArmed_ = !(lines && lines->carrier);
    return 0;
}

void ModemDriver::noteResultCode(uint8_t b) {
    if (b == '\r' || b == '\n') {
        std::string_view text(line_.data(), lineLength_);
        if (startsWith(text, "CONNECT")) resultCarrier_ = true;
        if (startsWith(text, "NO CARRIER") || startsWith(text, "BUSY") || startsWith(text, "NO DIALTONE") ||
            startsWith(text, "NO ANSWER"))
            resultCarrier_ = false;
        lineLength_ = 0;
        return;
    }
    if (lineLength_ < line_.size()) {
        line_[lineLength_++] = asciiUpper(static_cast<char>(b & 0x7F));
    }
}

int ModemDriver::nextByte(bool wait) {
    // Bytes 0-7 would read as "nothing"; they are dropped.
    for (int i = 0; i < 4096; ++i) {
        int b = nextRaw(wait);
        if (b < 0) return -1;
        noteResultCode(static_cast<uint8_t>(b));
        if (b > 7) return b;
    }
    return -1;
}

int16_t ModemDriver::poll() {
    int b = nextByte(false);
    // A carrier drop that the DCD line shows re-arms the carrier test.
    if (!carrierArmed_) {
        auto lines = port_.modemLines();
        if (lines && !lines->carrier) carrierArmed_ = true;
    }
    return static_cast<int16_t>(b < 0 ? 0 : b);
}

int16_t ModemDriver::readWait() {
    int b = nextByte(true);
    return static_cast<int16_t>(b < 0 ? 2 : b);
}

int16_t ModemDriver::lineCheck() {
    if (!port_.isOpen()) return 0;
    if (refill(false)) return 1;  // bytes still to hand out
    if (hungUp_) return 0;
    if ((modemCode_ & (kDirectLine | kStatusTimed)) || statusTimedConnected_) return 1;
    if (auto lines = port_.modemLines()) return lines->carrier ? 1 : 0;
    return resultCarrier_ ? 1 : 0;
}

int16_t ModemDriver::extraControl(uint16_t operation, uint16_t value) {
    if (operation == 10) statusTimedConnected_ = value == 1;
    return 0;
}

}  // namespace zz
