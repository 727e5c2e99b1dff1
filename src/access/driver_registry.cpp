/*
 * Keeps driver factories in a list under capitalised names. add() converts the name, but find()
 * compares exactly, so its callers must pass capitals.
 */
#include "access/driver_registry.h"

#include "access/null_driver.h"
#include "platform/ascii_case.h"

namespace zz {

DriverRegistry::DriverRegistry() {
    add(std::string(NullDriverName),
        [](const DriverDescriptor&) -> std::unique_ptr<AccessDriver> { return std::make_unique<NullDriver>(); });
}

void DriverRegistry::add(std::string name, DriverFactory factory) {
    name = asciiUpper(name);
    for (auto& entry : entries_) {
        if (entry.first == name) {
            entry.second = std::move(factory);
            return;
        }
    }
    entries_.emplace_back(std::move(name), std::move(factory));
}

const DriverFactory* DriverRegistry::find(std::string_view name) const {
    // The pointer leads into entries_, so a later add() may invalidate it or change its factory.
    for (const auto& entry : entries_)
        if (entry.first == name) return &entry.second;
    return nullptr;
}

}  // namespace zz
