#pragma once
// A one-connection TCP service on the loopback interface for end-to-end
// runs of the program with network access.
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <utility>

#include "loopback_listener.h"

namespace zz::e2e {

// A one-connection service: sends `page` on connect, records what arrives,
// and closes after `closeAfter` received bytes (0: when the program closes).
class LoopbackService {
public:
    LoopbackService(std::string page, size_t closeAfter = 0) : page_(std::move(page)), closeAfter_(closeAfter) {
        listener_ = test::listenOnLoopback(port_);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackService() {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        if (thread_.joinable()) thread_.join();
    }
    int port() const { return port_; }
    std::string received() {
        if (thread_.joinable()) thread_.join();
        return received_;
    }

private:
    void serve() {
        int c = accept(listener_, nullptr, nullptr);
        if (c < 0) return;
        timeval tv{20, 0};
        setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ssize_t ignored = send(c, page_.data(), page_.size(), 0);
        (void)ignored;
        char buf[256];
        for (;;) {
            if (closeAfter_ && received_.size() >= closeAfter_) break;
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            received_.append(buf, static_cast<size_t>(n));
        }
        close(c);
    }
    std::string page_;
    size_t closeAfter_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::string received_;
    std::thread thread_;
};

}  // namespace zz::e2e
