#include "access/driver_registry.h"

#include "access/null_driver.h"

namespace zz {

DriverRegistry::DriverRegistry() {
    add(std::string(NullDriverName),
        [](const DriverDescriptor&) -> std::unique_ptr<AccessDriver> { return std::make_unique<NullDriver>(); });
}

void DriverRegistry::add(std::string name, DriverFactory factory) {
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (auto& entry : entries_) {
        if (entry.first == name) {
            entry.second = std::move(factory);
            return;
        }
    }
    entries_.emplace_back(std::move(name), std::move(factory));
}

const DriverFactory* DriverRegistry::find(std::string_view name) const {
    for (const auto& entry : entries_)
        if (entry.first == name) return &entry.second;
    return nullptr;
}

}  // namespace zz
