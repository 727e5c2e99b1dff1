#pragma once
// Shared pieces of the connection and driver tests: the scripted host on a
// manual clock, recording sinks, a scripted driver.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "access/access_driver.h"
#include "access/connection.h"
#include "access/driver_slots.h"
#include "access/line_watch.h"
#include "screen/status_fields.h"
#include "access/timer_tick.h"
#include "decoder/cept_decoder.h"
#include "config/config.h"
#include "common/message_sink.h"
#include "platform/host_input.h"
#include "platform/memory_file_system.h"
#include "platform/tick_clock.h"
#include "recording_messages.h"
#include "scripted_host.h"

namespace zz::test {

using testing::RecordingMessages;

struct RecordingStatus : StatusFieldSink {
    bool statusFieldsShown() const override { return shown; }
    void drawStatusField(StatusField field, std::string_view text, uint8_t fg, uint8_t bg) override {
        drawn.push_back({field, std::string(text), fg, bg});
    }
    struct Entry {
        StatusField field;
        std::string text;
        uint8_t fg, bg;
    };
    std::string last(StatusField field) const {
        for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
            if (it->field == field) return it->text;
        return {};
    }
    bool shown = true;
    std::vector<Entry> drawn;
};

// A driver whose answers the test scripts.
class ScriptedDriver : public AccessDriver {
public:
    int16_t init(uint16_t, uint16_t, uint16_t, const DriverExtra&) override { return 0; }
    int16_t control(uint16_t operation, uint16_t value) override {
        controls.emplace_back(operation, value);
        switch (operation) {
        case 0: return connectResult;
        case 4:
            if (readQueue.empty()) return readSource ? readSource() : int16_t{2};
            {
                int16_t v = readQueue.front();
                readQueue.pop_front();
                return v;
            }
        case 9: return lineAlive ? 1 : 0;
        case 12: return lineStatus ? lineStatus(value) : 0;
        default: return 0;
        }
    }
    int16_t poll() override {
        ++polls;
        int16_t v = 0;
        if (!pollQueue.empty()) {
            v = pollQueue.front();
            pollQueue.pop_front();
        } else if (pollSource) {
            v = pollSource();
        }
        if (v > 7) log.push_back("P" + std::string(1, static_cast<char>(v)));
        return v;
    }
    void sendByte(uint16_t byte) override {
        sent.push_back(static_cast<uint8_t>(byte));
        log.push_back("S" + std::string(1, static_cast<char>(byte)));
        if (onSend) onSend(static_cast<uint8_t>(byte));
    }
    void sendBlock(std::span<const uint8_t> bytes) override { blocks.emplace_back(bytes.begin(), bytes.end()); }

    bool sawControl(uint16_t operation, uint16_t value) const {
        for (auto& c : controls)
            if (c.first == operation && c.second == value) return true;
        return false;
    }
    std::string sentText() const { return std::string(sent.begin(), sent.end()); }

    std::deque<int16_t> pollQueue;
    std::deque<int16_t> readQueue;
    std::vector<uint8_t> sent;
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<std::pair<uint16_t, uint16_t>> controls;
    std::function<void(uint8_t)> onSend;
    std::function<int16_t()> pollSource;  // when the queue is empty
    std::function<int16_t()> readSource;
    std::vector<std::string> log;  // "S" + byte sent, "P" + byte polled, in order
    std::function<int16_t(uint16_t)> lineStatus;
    int16_t connectResult = 0;
    bool lineAlive = true;
    long polls = 0;
};

// Everything a connection needs, with a driver bound in the slots.
struct ConnectionRig {
    explicit ConnectionRig(std::unique_ptr<AccessDriver> bound = std::make_unique<ScriptedDriver>())
        : input(&clock), connection(settings, slots, decoder, clock, input, ticks, messages) {
        driver = dynamic_cast<ScriptedDriver*>(bound.get());
        slots.bind(std::move(bound), "TEST");
        connection.setStatusSink(&status);
        connection.setLineWatch(lines.get());
        connection.setConnectWaitSeconds(5);
        settings.MOUSEAREA = 1;
        settings.BITMAPV = 15;
        settings.BITMAPH = 1;
    }

    // Runs the program's idle loop, a periodic check each pass, until the
    // connection ends or `passes` ran.
    void idleUntilOffline(int passes) {
        for (int i = 0; i < passes && connection.connectionState() != StateOffline; ++i) {
            ticks.checkCountdown = 0;
            connection.idleStep();
            std::vector<int> fds;
            if (!connection.collectLineDescriptors(fds)) input.waitEvents(0, fds);
        }
    }

    Settings settings;
    MemoryFileSystem files;  // drivers are bound, never read from files
    DriverSlots slots{files};
    Decoder decoder;
    ManualTickClock clock;
    testing::ScriptedHost input;  // each wait one tick
    TickCounters ticks;
    RecordingMessages messages;
    RecordingStatus status;
    std::shared_ptr<LineWatch> lines = std::make_shared<LineWatch>();
    ScriptedDriver* driver = nullptr;  // null when a real driver is bound
    OnlineConnection connection;
};

inline std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

}  // namespace zz::test
