#pragma once
// The built-in driver "DEMO": a local demo service in place of a line. It
// behaves like the network access (DECODERNO 40): control (0, 0) starts it,
// the connect event 1 comes through poll (1) and readWait, then the service's
// pages arrive one byte per poll. It has no descriptor; everything it sends
// is produced on demand, and it tells the program's waits not to block while
// bytes wait.
#include <memory>
#include <string>

#include "access/access_driver.h"
#include "demo/demo_service.h"
#include "access/driver_registry.h"
#include "access/line_watch.h"

namespace zz {

constexpr std::string_view DemoDriverName = "DEMO";
// Event codes of the network kind that the demo reports.
constexpr int16_t DemoEventConnected = 1;
// What readWait answers when nothing waits.
constexpr int16_t DemoNothing = 2;

class DemoDriver : public AccessDriver, public PollableLine {
public:
    // `pageDirectory`: host path in `files` of the folder holding DEMO.IDX
    // and the page files (the home directory's DEMO folder). With `lines` the driver
    // is announced to the program's waits for as long as it lives.
    DemoDriver(const FileSystem& files, std::string pageDirectory, std::shared_ptr<LineWatch> lines = nullptr);
    ~DemoDriver() override;
    DemoDriver(const DemoDriver&) = delete;
    DemoDriver& operator=(const DemoDriver&) = delete;

    int16_t init(uint16_t port, uint16_t irq, uint16_t baud, const DriverExtra& extra) override;
    int16_t control(uint16_t operation, uint16_t value) override;
    int16_t poll() override;
    void sendByte(uint16_t byte) override;

    int readFd() const override { return -1; }
    // Bytes or an event wait: the caller must not block.
    bool inputBuffered() const override { return online_ && (event_ != 0 || service_.hasOutput()); }

    bool online() const { return online_; }
    DemoService& service() { return service_; }
    DemoPageStore& pages() { return store_; }

private:
    void stop();

    DemoPageStore store_;
    DemoService service_;
    std::shared_ptr<LineWatch> lines_;
    bool online_ = false;
    int16_t event_ = 0;        // pending event code
    bool eventAnnounced_ = false;
    bool identifying_ = false;  // the user identification runs up to a 0 byte
};

// Registers "DEMO" with pages from `pageDirectory` (a host path in `files`,
// which must outlive the registry); its drivers attach to `lines` (the same
// LineWatch the other built-in drivers use).
void registerDemoDriver(DriverRegistry& registry, const FileSystem& files, std::string pageDirectory,
                        std::shared_ptr<LineWatch> lines = nullptr);

}  // namespace zz
