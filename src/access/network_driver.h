#pragma once
// Network access: a TCP stream to LANPATH ("host:port", port 20000 when
// omitted). Connect events come from the socket state: 1 connected, 3
// refused or unreachable, 7 lost before the connection was reported. The
// connect event comes before any data; bytes 0-7 from the peer are dropped;
// a closed peer is reported by the line check only once every received byte
// has been handed out. The gateway login (NETID) is taken and not forwarded
// to a plain TCP service.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "access/access_driver.h"
#include "access/built_in_drivers.h"
#include "access/line_watch.h"
#include "platform/tcp_socket.h"

namespace zz {

constexpr uint16_t kDefaultGatewayPort = 20000;

class NetworkDriver : public AccessDriver, public PollableLine {
public:
    // The slot operations keep their names beside the helpers of the same name.
    using AccessDriver::lineCheck;
    using AccessDriver::readWait;
    using AccessDriver::release;
    explicit NetworkDriver(const DriverHostConfig& host);
    ~NetworkDriver() override;

    int16_t init(uint16_t port, uint16_t irq, uint16_t baud, const DriverExtra& extra) override;
    int16_t control(uint16_t operation, uint16_t value) override;
    int16_t poll() override;
    void sendByte(uint16_t byte) override;

    int readFd() const override;
    bool inputBuffered() const override;

private:
    enum class Phase { Idle, Connecting, Connected, Closed };

    int16_t start();
    void release();
    // Moves a pending connect on and queues its event.
    void advance();
    // Refills the receive buffer without blocking; false when nothing came.
    bool fill();
    // The next received byte above 7, or -1.
    int nextByte();
    int16_t readWait();
    int16_t lineCheck();
    void pushEvent(uint8_t code);

    std::shared_ptr<LineWatch> lines_;
    int readWaitMs_;
    std::string host_;
    uint16_t port_ = kDefaultGatewayPort;
    bool pathValid_ = false;

    TcpSocket socket_;
    Phase phase_ = Phase::Idle;
    bool peerClosed_ = false;
    bool inLogin_ = false;
    bool eventAnnounced_ = false;

    std::array<uint8_t, 4096> buffer_{};
    std::size_t head_ = 0;
    std::size_t tail_ = 0;
    std::array<uint8_t, 4> events_{};
    std::size_t eventCount_ = 0;
    // Bytes typed before the stream was up go out once it is.
    std::string pendingSend_;
};

}  // namespace zz
