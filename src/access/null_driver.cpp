#include "access/null_driver.h"

namespace zz {

int16_t NullDriver::init(uint16_t, uint16_t, uint16_t, const DriverExtra&) { return 0; }

// 0 answers every operation soundly: a modem code is accepted, the line check
// and the status tests report no line, a read finds nothing.
int16_t NullDriver::control(uint16_t, uint16_t) { return 0; }

int16_t NullDriver::poll() { return 0; }

void NullDriver::sendByte(uint16_t) {}

}  // namespace zz
