#pragma once
// A serial line (COM port) through termios: raw 8N1 bytes, non-blocking
// reads, bounded writes and the modem-status lines.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zz {

struct ModemLines {
    bool carrier = false;  // DCD
    bool dataSetReady = false;
    bool clearToSend = false;
    bool ring = false;
};

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device in raw mode at `baud` (unsupported speeds take the
    // nearest lower standard one). False when it cannot be opened.
    bool open(const std::string& device, unsigned baud);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Receive and send speeds; split speeds where the line allows them.
    bool setSpeed(unsigned receiveBaud, unsigned sendBaud);

    // Reads up to `capacity` bytes without blocking: the count, 0 when nothing
    // is there, -1 when the other side hung up or the line broke.
    long read(uint8_t* buffer, std::size_t capacity);
    // Writes all bytes, waiting at most `timeoutMs` for room.
    bool write(const uint8_t* data, std::size_t count, int timeoutMs);
    bool waitReadable(int timeoutMs) const;
    // Drops bytes received but not yet read.
    void flushInput();

    // The modem-status lines, or nothing when the device has none (a
    // pseudo-terminal).
    std::optional<ModemLines> modemLines() const;
    void setDataTerminalReady(bool on);

private:
    int fd_ = -1;
};

}  // namespace zz
