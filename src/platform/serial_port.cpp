#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fd_io.h"

namespace zz {

namespace {

speed_t speedFor(unsigned baud) {
    struct Entry {
        unsigned baud;
        speed_t speed;
    };
    static constexpr Entry table[] = {
        {115200, B115200}, {57600, B57600}, {38400, B38400}, {19200, B19200}, {9600, B9600},
        {4800, B4800},     {2400, B2400},   {1200, B1200},   {600, B600},     {300, B300},
        {150, B150},       {110, B110},     {75, B75},       {50, B50},
    };
    for (const Entry& e : table)
        if (baud >= e.baud) return e.speed;
    return B50;
}

}  // namespace

SerialPort::~SerialPort() { close(); }

bool SerialPort::open(const std::string& device, unsigned baud) {
    close();
    if (device.empty()) return false;
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        ::close(fd);
        return false;
    }
    cfmakeraw(&t);
    // The carrier is watched by the program, so it must not stop the line;
    // closing the port drops DTR, which makes a modem hang up.
    t.c_cflag |= CLOCAL | CREAD | HUPCL;
    t.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    speed_t s = speedFor(baud);
    cfsetispeed(&t, s);
    cfsetospeed(&t, s);
    tcsetattr(fd, TCSANOW, &t);
    fd_ = fd;
    return true;
}

void SerialPort::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool SerialPort::setSpeed(unsigned receiveBaud, unsigned sendBaud) {
    if (fd_ < 0) return false;
    termios t{};
    if (tcgetattr(fd_, &t) != 0) return false;
    cfsetispeed(&t, speedFor(receiveBaud));
    cfsetospeed(&t, speedFor(sendBaud));
    return tcsetattr(fd_, TCSANOW, &t) == 0;
}

long SerialPort::read(uint8_t* buffer, std::size_t capacity) {
    if (fd_ < 0) return -1;
    if (capacity == 0) return 0;
    for (;;) {
        ssize_t r = ::read(fd_, buffer, capacity);
        if (r > 0) return static_cast<long>(r);
        if (r == 0) {
            // A terminal in raw mode answers 0 for "nothing yet"; a hung-up
            // line shows as POLLHUP.
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR))) return -1;
            return 0;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return -1;  // EIO: the other side of a pseudo-terminal closed
    }
}

bool SerialPort::write(const uint8_t* data, std::size_t count, int timeoutMs) {
    if (fd_ < 0) return false;
    return writeAll(fd_, data, count, timeoutMs,
                    [this](const uint8_t* d, std::size_t n) { return ::write(fd_, d, n); });
}

bool SerialPort::waitReadable(int timeoutMs) const { return fd_ >= 0 && waitForFd(fd_, POLLIN, timeoutMs); }

void SerialPort::flushInput() {
    if (fd_ >= 0) tcflush(fd_, TCIFLUSH);
}

std::optional<ModemLines> SerialPort::modemLines() const {
    if (fd_ < 0) return std::nullopt;
    int bits = 0;
    if (ioctl(fd_, TIOCMGET, &bits) != 0) return std::nullopt;
    ModemLines lines;
    lines.carrier = bits & TIOCM_CAR;
    lines.dataSetReady = bits & TIOCM_DSR;
    lines.clearToSend = bits & TIOCM_CTS;
    lines.ring = bits & TIOCM_RNG;
    return lines;
}

void SerialPort::setDataTerminalReady(bool on) {
    if (fd_ < 0) return;
    int bit = TIOCM_DTR;
    ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit);
}

}  // namespace zz
