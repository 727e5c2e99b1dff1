#pragma once
// The countdown the timer tick advances for the periodic check. The flash
// clocks advance with it in the page renderer; the tick only counts, all
// drawing happens in the main thread.
#include <cstdint>

namespace zz {

struct TickCounters {
    int16_t checkCountdown = 10;
};

inline void timerTick(TickCounters& c) { --c.checkCountdown; }

}  // namespace zz
