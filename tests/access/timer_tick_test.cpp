#include "access/timer_tick.h"

#include <gtest/gtest.h>

namespace zz {
namespace {

TEST(TimerTick, PhasesAndSlowFlashFollowTheTickCount) {
    TickCounters c;
    int phaseChanges = 0, slowChanges = 0;
    std::vector<int> phaseAt;
    for (int tick = 1; tick <= 36; ++tick) {
        timerTick(c);
        if (c.phaseChanged) {
            ++phaseChanges;
            phaseAt.push_back(tick * 10 + c.phase);
            c.phaseChanged = false;
        }
        if (c.slowChanged) {
            ++slowChanges;
            c.slowChanged = false;
        }
    }
    // Phase 2 after the counter passes 6, 3 after 12, back to 1 after 18.
    EXPECT_EQ(phaseAt, (std::vector<int>{181, 242, 303, 361}));
    EXPECT_EQ(slowChanges, 2);
    EXPECT_FALSE(c.slowPhase);
    EXPECT_EQ(c.checkCountdown, 10 - 36);
}

}  // namespace
}  // namespace zz
