#pragma once
// The program's built-in access drivers, found by the name a .DRV file gives.
// A driver joins the program with one `add` call; the ISDN access is an entry
// under the reserved name "ISDN", used only for files that begin "ISDN-".
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "access/access_driver.h"
#include "access/driver_file.h"

namespace zz {

constexpr std::string_view IsdnDriverName = "ISDN";

// Makes a driver from its descriptor (options); nullptr = the options are
// unusable, which counts as a failed load.
using DriverFactory = std::function<std::unique_ptr<AccessDriver>(const DriverDescriptor&)>;

class DriverRegistry {
public:
    // Starts with the null driver ("NULL") registered.
    DriverRegistry();

    // Adds or replaces the driver called `name` (taken in capitals).
    void add(std::string name, DriverFactory factory);
    // The factory for `name`, or nullptr.
    const DriverFactory* find(std::string_view name) const;

private:
    std::vector<std::pair<std::string, DriverFactory>> entries_;
};

}  // namespace zz
