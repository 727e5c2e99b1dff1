#pragma once
// The far side of a serial line for tests: a pseudo-terminal whose master a
// thread plays (a Hayes modem, a serial decoder). The program's driver opens
// the slave as its COM port.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace zz::test {

class PtyPeer {
public:
    PtyPeer() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
            const char* name = ::ptsname(master_);
            if (name) slaveName = name;
        }
    }
    ~PtyPeer() {
        stop();
        closeMaster();
    }
    bool ok() const { return master_ >= 0 && !slaveName.empty(); }

    // Runs `onBytes` for every chunk the program writes, until stopped.
    void run(std::function<void(PtyPeer&, const std::string&)> onBytes) {
        thread_ = std::thread([this, onBytes] {
            char buffer[256];
            while (!stop_) {
                pollfd p{master_, POLLIN, 0};
                if (::poll(&p, 1, 10) <= 0) continue;
                ssize_t n = ::read(master_, buffer, sizeof buffer);
                if (n <= 0) {
                    ::usleep(2000);  // the program's side is closed
                    continue;
                }
                std::string chunk(buffer, static_cast<std::size_t>(n));
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    received_ += chunk;
                }
                onBytes(*this, chunk);
            }
        });
    }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    void send(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::write(master_, bytes.data(), bytes.size());
            if (n <= 0) return;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    std::string received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    void closeMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

    std::string slaveName;

private:
    int master_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::string received_;
};

}  // namespace zz::test
