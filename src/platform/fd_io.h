#pragma once
// Waiting on one descriptor and writing a whole buffer to a non-blocking one:
// shared by the serial port and the TCP socket.
#include <poll.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace zz {

// True when `events` arrived on fd within timeoutMs.
bool waitForFd(int fd, short events, int timeoutMs);

// Writes all bytes with `writeSome(data, count)` (a write or send call),
// waiting up to timeoutMs whenever the descriptor is full. False on any
// other failure or when the wait runs out.
template <typename WriteSome>
bool writeAll(int fd, const uint8_t* data, std::size_t count, int timeoutMs, WriteSome writeSome) {
    std::size_t done = 0;
    while (done < count) {
        long r = static_cast<long>(writeSome(data + done, count - done));
        if (r > 0) {
            done += static_cast<std::size_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitForFd(fd, POLLOUT, timeoutMs)) return false;
            continue;
        }
        return false;
    }
    return true;
}

}  // namespace zz
