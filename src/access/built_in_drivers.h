#pragma once
// The program's own access drivers, registered by the names their .DRV files
// give: NET (TCP to a LAN gateway or service), MODEM (Hayes modem on a serial
// port) and SERDEC (serial decoder), and the ISDN access under its reserved
// name. Each speaks only through the slots.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "access/driver_registry.h"
#include "access/line_watch.h"
#include "platform/capi.h"
#include "platform/tcp_socket.h"

namespace zz {

class TickClock;

constexpr std::string_view NetworkDriverName = "NET";
constexpr std::string_view ModemDriverName = "MODEM";
constexpr std::string_view SerialDecoderDriverName = "SERDEC";

// Host settings the drivers need; none of them is in ZOZIZOZU.INI.
struct DriverHostConfig {
    // Device of COM1-COM4.
    std::array<std::string, 4> comDevices{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
    // Source of the tick counters of control operations 15 and 16.
    const TickClock* clock = nullptr;
    // Where drivers announce their descriptors; shared so that it outlives them.
    std::shared_ptr<LineWatch> lines;
    // Longest wait of a read-with-wait, in milliseconds.
    int readWaitMs = 3000;
    // How the network access finds a host by name; empty: the system's.
    NameResolver resolver;
    // The ISDN access: makes the CAPI it speaks through (with its
    // controller); empty or nullptr: no CAPI is installed.
    std::function<std::unique_ptr<Capi>()> makeCapi;
    // True when Esc was pressed (the key is taken); ends the ISDN waits.
    std::function<bool()> escapePressed;
    // Blocks until one of the descriptors can be read, input arrives or
    // timeoutMs passed; empty: the descriptors alone are waited on.
    std::function<void(int timeoutMs, const std::vector<int>& fds)> waitForLine;
    // Longest wait of an ISDN connect, in milliseconds.
    int connectWaitMs = 45000;
};

void registerBuiltInDrivers(DriverRegistry& registry, const DriverHostConfig& host);

// COM port 0-3 for the PORT setting: the usual I/O addresses 3F8, 2F8, 3E8,
// 2E8, or the numbers 1-4; anything else is COM1.
int comPortIndex(uint16_t port);

}  // namespace zz
