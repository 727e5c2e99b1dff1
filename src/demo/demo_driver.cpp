/*
 * Stands in for a line by joining the demo service to the driver interface. A connect request
 * loads the pages, starts the service and leaves one pending event; poll and the read-wait
 * operation deliver that event first and then the service's bytes. Both share the event and its
 * announced flag, so the two are cleared together.
 */
#include "demo/demo_driver.h"

namespace zz {

DemoDriver::DemoDriver(const FileSystem& files, std::string pageDirectory, std::shared_ptr<LineWatch> lines)
    : store_(files, std::move(pageDirectory)), service_(store_), lines_(std::move(lines)) {
    if (lines_) lines_->attach(this);
}

DemoDriver::~DemoDriver() {
    // The constructor gave the watch this object's address, and the watch may outlive the driver.
    if (lines_) lines_->detach(this);
}

int16_t DemoDriver::init(uint16_t, uint16_t, uint16_t, const DriverExtra&) {
    stop();
    store_.load();
    return 0;
}

void DemoDriver::stop() {
    online_ = false;
    event_ = 0;
    eventAnnounced_ = false;
    identifying_ = false;
    service_.disconnect();
}

int16_t DemoDriver::control(uint16_t operation, uint16_t value) {
    switch (operation) {
    case DriverOpConnect:
        if (value == 0) {
            // Pages are read afresh for every session, so new ones show at once.
            stop();
            store_.load();
            online_ = true;
            // Set after stop(), which clears event_.
            event_ = DemoEventConnected;
            service_.connect();
        } else if (online_) {
            identifying_ = true;
        }
        return 0;
    case DriverOpRelease:
    case DriverOpShutdown:
        stop();
        return 0;
    case DriverOpReadWait: {
        if (!online_) return DemoNothing;
        if (event_) {
            int16_t code = event_;
            event_ = 0;
            eventAnnounced_ = false;
            return code;
        }
        int b = service_.nextByte();
        return b >= 0 ? static_cast<int16_t>(b) : DemoNothing;
    }
    case DriverOpLineCheck:
        // A logged-off session reports the line gone once its last page is out.
        return online_ && !service_.finished() ? 1 : 0;
    case 12:  // line status test: the carrier bit for a modem-style connect
        return online_ ? static_cast<int16_t>(value & 8) : 0;
    default:
        return 0;
    }
}

int16_t DemoDriver::poll() {
    if (!online_) return 0;
    if (event_) {
        // The first poll answers 1 and leaves the event for a read-wait; a second poll without
        // that read drops it and goes on to the bytes.
        if (!eventAnnounced_) {
            eventAnnounced_ = true;
            return 1;
        }
        // Announced but never read: a caller that does not take events.
        event_ = 0;
        eventAnnounced_ = false;
    }
    int b = service_.nextByte();
    return b >= 0 ? static_cast<int16_t>(b) : 0;
}

void DemoDriver::sendByte(uint16_t byte) {
    if (!online_) return;
    auto b = static_cast<uint8_t>(byte & 0xFF);
    if (identifying_) {
        // The closing 0 is swallowed too; the byte after it is the first to reach the service.
        if (b == 0) identifying_ = false;
        return;
    }
    service_.receive(b);
}

void registerDemoDriver(DriverRegistry& registry, const FileSystem& files, std::string pageDirectory,
                        std::shared_ptr<LineWatch> lines) {
    registry.add(std::string(DemoDriverName),
                 [&files, directory = std::move(pageDirectory), lines = std::move(lines)](const DriverDescriptor&) {
                     // The captured directory is copied, not moved, so the factory can build
                     // further drivers; they share one watch.
                     return std::unique_ptr<AccessDriver>(std::make_unique<DemoDriver>(files, directory, lines));
                 });
}

}  // namespace zz
