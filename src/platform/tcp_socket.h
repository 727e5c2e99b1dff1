#pragma once
// A non-blocking TCP stream to a LAN gateway or a plain TCP service. Every
// call returns at once except the explicitly bounded waits.
#include <cstddef>
#include <cstdint>
#include <string>

namespace zz {

class TcpSocket {
public:
    enum class State { Closed, Connecting, Connected, Failed };
    // Why a connection attempt failed.
    enum class Failure { None, Refused, Unreachable, Other };

    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Resolves `host` and starts a non-blocking connect. False when the name
    // cannot be resolved or no socket can be made (failure() tells why).
    bool startConnect(const std::string& host, uint16_t port);
    // Advances a pending connect without blocking and answers the state.
    State update();
    State state() const { return state_; }
    Failure failure() const { return failure_; }

    // Reads up to `capacity` bytes without blocking: the count, 0 when
    // nothing is there, -1 when the peer closed or the stream broke.
    long receive(uint8_t* buffer, std::size_t capacity);
    // Sends all bytes, waiting at most `timeoutMs` for room; false when the
    // stream broke or stayed full.
    bool send(const uint8_t* data, std::size_t count, int timeoutMs);
    // Waits until bytes (or the peer's close) can be read; false on time-out.
    bool waitReadable(int timeoutMs) const;

    int fd() const { return fd_; }
    void close();

private:
    int fd_ = -1;
    State state_ = State::Closed;
    Failure failure_ = Failure::None;
};

// Splits "host:port" (a port 1-65535); without a port, `defaultPort`. An
// IPv6 address is written in brackets: "[::1]:20000". False when empty or the
// port is not a number in range.
bool splitHostPort(const std::string& text, uint16_t defaultPort, std::string& host, uint16_t& port);

}  // namespace zz
