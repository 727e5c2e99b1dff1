#include "access/serial_line_driver.h"

#include "platform/tick_clock.h"

namespace zz {

namespace {
constexpr int kSendTimeoutMs = 2000;
constexpr unsigned kDefaultBaud = 2400;
}  // namespace

SerialLineDriver::SerialLineDriver(const DriverHostConfig& host)
    : lines_(host.lines), clock_(host.clock), devices_(host.comDevices), readWaitMs_(host.readWaitMs) {
    if (lines_) lines_->attach(this);
}

SerialLineDriver::~SerialLineDriver() {
    if (lines_) lines_->detach(this);
}

int16_t SerialLineDriver::init(uint16_t port, uint16_t, uint16_t baud, const DriverExtra& extra) {
    device_ = devices_[static_cast<std::size_t>(comPortIndex(port))];
    baud_ = baud ? baud : kDefaultBaud;
    if (!extra.isText) modemCode_ = extra.code;
    port_.close();  // a new start may name another port or speed
    return ensureOpen() ? 0 : -1;
}

bool SerialLineDriver::ensureOpen() {
    if (port_.isOpen() && !hungUp_) return true;
    port_.close();
    head_ = tail_ = 0;
    hungUp_ = false;
    return port_.open(device_, baud_);
}

void SerialLineDriver::restoreSpeed() { port_.setSpeed(baud_, baud_); }

uint64_t SerialLineDriver::ticksNow() const { return clock_ ? clock_->elapsedTicks() : 0; }

bool SerialLineDriver::refill(bool wait) {
    if (head_ < tail_) return true;
    if (!port_.isOpen() || hungUp_) return false;
    long n = port_.read(buffer_.data(), buffer_.size());
    if (n == 0 && wait && port_.waitReadable(readWaitMs_)) n = port_.read(buffer_.data(), buffer_.size());
    if (n < 0) {
        hungUp_ = true;
        return false;
    }
    head_ = 0;
    tail_ = static_cast<std::size_t>(n);
    return n > 0;
}

int SerialLineDriver::nextRaw(bool wait) { return refill(wait) ? buffer_[head_++] : -1; }

int16_t SerialLineDriver::lineStatus(uint16_t mask) const {
    if (!port_.isOpen() || hungUp_) return 0;
    uint16_t bits = 0;
    if (auto lines = port_.modemLines()) {
        // A carrier counts once it rose after the call was prepared, or when
        // the modem said CONNECT (a modem that holds DCD on all the time).
        if (lines->carrier && (carrierArmed_ || resultCarrier_)) bits |= LineCarrier;
        if (lines->dataSetReady) bits |= LineDataSetReady;
        if (lines->clearToSend) bits |= LineClearToSend;
    } else {
        // A pseudo-terminal has no status lines: it is ready while open.
        if (resultCarrier_) bits |= LineCarrier;
        bits |= LineDataSetReady | LineClearToSend;
    }
    return static_cast<int16_t>(bits & mask);
}

void SerialLineDriver::writeByte(uint8_t b) {
    if (!port_.isOpen() || hungUp_) return;
    // A line that stays full drops the byte; a hung-up line shows on reading.
    port_.write(&b, 1, kSendTimeoutMs);
}

void SerialLineDriver::sendByte(uint16_t byte) { writeByte(static_cast<uint8_t>(byte)); }

int16_t SerialLineDriver::readWait() {
    int b = nextRaw(true);
    return static_cast<int16_t>(b < 0 ? 2 : b);
}

int16_t SerialLineDriver::extraControl(uint16_t, uint16_t) { return 0; }

int16_t SerialLineDriver::control(uint16_t operation, uint16_t value) {
    switch (operation) {
    case DriverOpConnect: return prepare(value);
    case DriverOpRelease:
        port_.setDataTerminalReady(false);
        restoreSpeed();
        resultCarrier_ = false;
        return 0;
    case DriverOpReadWait: return readWait();
    case DriverOpModemCode: modemCode_ = value; return 0;
    case DriverOpLineCheck: return lineCheck();
    case 11:  // 1200: the split 1200/75 line after dialling; else the configured speed
        if (value == 1200)
            port_.setSpeed(1200, 75);
        else
            restoreSpeed();
        return 0;
    case 12: return lineStatus(value);
    case 14:  // the same switch through the other line-speed mechanism
        if (value == 0)
            port_.setSpeed(1200, 75);
        else
            restoreSpeed();
        return 0;
    case 15:
        if (value < 2) counterStart_[value] = ticksNow();
        return 0;
    case 16:
        if (value < 2) {
            uint64_t count = ticksNow() - counterStart_[value];
            return static_cast<int16_t>(count > 0x7FFF ? 0x7FFF : count);
        }
        return 0;
    case DriverOpShutdown:
        port_.close();
        head_ = tail_ = 0;
        resultCarrier_ = false;
        return 0;
    default: return extraControl(operation, value);
    }
}

int SerialLineDriver::readFd() const { return port_.isOpen() && !hungUp_ ? port_.fd() : -1; }

}  // namespace zz
