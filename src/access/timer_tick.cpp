#include "access/timer_tick.h"

namespace zz {

void timerTick(TickCounters& c) {
    --c.checkCountdown;
    ++c.phaseCounter;
    if (c.phase == 1 && c.phaseCounter > 6) {
        c.phase = 2;
        c.phaseChanged = true;
    } else if (c.phase == 2 && c.phaseCounter > 12) {
        c.phase = 3;
        c.phaseChanged = true;
    } else if (c.phase == 3 && c.phaseCounter > 18) {
        c.phase = 1;
        c.phaseCounter = 1;
        c.phaseChanged = true;
    }
    if (++c.slowCounter > 18) {
        c.slowCounter = 1;
        c.slowPhase = !c.slowPhase;
        c.slowChanged = true;
    }
}

}  // namespace zz
