#pragma once
// The clocks the timer tick advances: the periodic-check countdown and the
// flash clocks. The tick only counts; all drawing happens in the main thread.
#include <cstdint>

namespace zz {

struct TickCounters {
    int16_t checkCountdown = 10;
    // Three-phase flash: phase 1..3, a change requests a phase pass.
    uint8_t phaseCounter = 1;
    uint8_t phase = 3;
    bool phaseChanged = false;
    // Slow flash: toggles every 18 ticks, a change requests a slow pass.
    uint8_t slowCounter = 1;
    bool slowPhase = false;
    bool slowChanged = false;
};

void timerTick(TickCounters& c);

}  // namespace zz
