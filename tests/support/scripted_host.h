#pragma once
// The host of headless tests: input comes from a script that the program's
// blocking waits play, time from a manual clock that each wait moves on.
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/host_input.h"
#include "platform/tick_clock.h"

namespace zz::testing {

class ScriptedHost : public HostInput {
public:
    // Without a clock, waits take no time.
    explicit ScriptedHost(ManualTickClock* clock = nullptr, uint64_t ticksPerWait = 1)
        : ticksPerWait(ticksPerWait), clock_(clock) {}

    void pump() override;
    // Looks at the descriptors (for up to `realPollMs` of real time), moves
    // the clock on, delivers the keys due at this wait and plays steps up to
    // the next one that ends a wait.
    void waitEvents(int timeoutMs, const std::vector<int>& readFds) override;

    // One step of the script: the clock moves on by `ticks`, then `action`
    // runs. A step without action and with ticks goes straight on to the next.
    struct Step {
        uint64_t ticks = 0;
        std::function<void()> action;
    };

    // Script building. Positions in pixels, or in user-interface cells.
    void then(std::function<void()> action) { steps.push_back({0, std::move(action)}); }
    void key(uint16_t k);
    void keys(std::initializer_list<uint16_t> ks);
    // Keys played before the rest of the script (for input inside a callback).
    void keysFirst(std::initializer_list<uint16_t> ks);
    void text(const std::string& s);
    void pointerAt(uint8_t bits, int x, int y);
    void pointer(uint8_t bits, int column, int row);
    void press(int column, int row) { pointer(MouseLeftPressed, column, row); }
    void release(int column, int row) { pointer(MouseLeftReleased, column, row); }
    void move(int column, int row) { pointer(MouseMoved, column, row); }
    void click(int column, int row);
    void rightClick(int column, int row);
    void middleClick(int column, int row);
    // Ticks that pass before the next step.
    void wait(int ticks) { steps.push_back({static_cast<uint64_t>(ticks), {}}); }
    // Waits that bring no input (a button's press pause, for instance).
    void idle(int waits);
    // A key that arrives at the given wait, whatever the script does.
    void keyAtWait(long wait, uint16_t k) { scheduled_.emplace_back(wait, k); }

    std::deque<Step> steps;
    // Runs on each wait that finds the script used up.
    std::function<void()> whenScriptEnds;
    // Steps wait while earlier input is still queued.
    bool holdScriptWhileInputWaits = false;
    uint64_t ticksPerWait;
    int realPollMs = 0;
    // Keys that the next pump takes in.
    std::vector<uint16_t> arriving;

    long waits = 0;
    int pumps = 0;
    int lastTimeout = -1;
    std::vector<int> lastFds;
    // Waits that found the script used up since the last key or pointer step.
    int idleWaits = 0;

private:
    ManualTickClock* clock_;
    std::deque<std::pair<long, uint16_t>> scheduled_;
};

}  // namespace zz::testing
