#include "access/built_in_drivers.h"

#include "access/isdn_access.h"
#include "access/modem_driver.h"
#include "access/network_driver.h"
#include "access/serial_decoder_driver.h"

namespace zz {

int comPortIndex(uint16_t port) {
    switch (port) {
    case 0x3F8: return 0;
    case 0x2F8: return 1;
    case 0x3E8: return 2;
    case 0x2E8: return 3;
    case 1:
    case 2:
    case 3:
    case 4: return port - 1;
    default: return 0;
    }
}

void registerBuiltInDrivers(DriverRegistry& registry, const DriverHostConfig& host) {
    registry.add(std::string(NetworkDriverName), [host](const DriverDescriptor&) -> std::unique_ptr<AccessDriver> {
        return std::make_unique<NetworkDriver>(host);
    });
    registry.add(std::string(ModemDriverName), [host](const DriverDescriptor&) -> std::unique_ptr<AccessDriver> {
        return std::make_unique<ModemDriver>(host);
    });
    registry.add(std::string(SerialDecoderDriverName),
                 [host](const DriverDescriptor&) -> std::unique_ptr<AccessDriver> {
                     return std::make_unique<SerialDecoderDriver>(host);
                 });
    // Reached only through a file that begins "ISDN-", never by its name.
    registry.add(std::string(IsdnDriverName), [host](const DriverDescriptor&) -> std::unique_ptr<AccessDriver> {
        return std::make_unique<IsdnAccess>(host);
    });
}

}  // namespace zz
