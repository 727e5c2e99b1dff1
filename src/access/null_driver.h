#pragma once
// The driver that connects nothing: it starts, accepts every control
// operation, never receives a byte and reports no line.
#include "access/access_driver.h"

namespace zz {

constexpr std::string_view NullDriverName = "NULL";

class NullDriver : public AccessDriver {
public:
    int16_t init(uint16_t port, uint16_t irq, uint16_t baud, const DriverExtra& extra) override;
    int16_t control(uint16_t operation, uint16_t value) override;
    int16_t poll() override;
    void sendByte(uint16_t byte) override;
};

}  // namespace zz
