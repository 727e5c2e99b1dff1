#include "scripted_host.h"

#include "ui/window_stack.h"

namespace zz::testing {

void ScriptedHost::pump() {
    for (uint16_t k : arriving) pushKey(k);
    arriving.clear();
    ++pumps;
}

void ScriptedHost::waitEvents(int timeoutMs, const std::vector<int>& readFds) {
    ++waits;
    lastTimeout = timeoutMs;
    lastFds = readFds;
    if (realPollMs > 0 && !readFds.empty()) pollDescriptors(realPollMs, readFds);
    if (clock_) clock_->advance(ticksPerWait);
    while (!scheduled_.empty() && scheduled_.front().first <= waits) {
        pushKey(scheduled_.front().second);
        scheduled_.pop_front();
    }
    if (holdScriptWhileInputWaits && (keyWaiting() || pointerWaiting())) return;
    while (!steps.empty()) {
        Step s = std::move(steps.front());
        steps.pop_front();
        if (s.ticks && clock_) clock_->advance(s.ticks);
        if (s.action) {
            s.action();
            return;
        }
        if (!s.ticks) return;  // a wait in which nothing happens
    }
    ++idleWaits;
    if (whenScriptEnds) whenScriptEnds();
}

void ScriptedHost::key(uint16_t k) {
    then([this, k] {
        pushKey(k);
        idleWaits = 0;
    });
}

void ScriptedHost::keys(std::initializer_list<uint16_t> ks) {
    for (uint16_t k : ks) key(k);
}

void ScriptedHost::keysFirst(std::initializer_list<uint16_t> ks) {
    std::deque<Step> rest = std::move(steps);
    steps.clear();
    keys(ks);
    for (Step& s : rest) steps.push_back(std::move(s));
}

void ScriptedHost::text(const std::string& s) {
    for (char c : s) key(static_cast<uint8_t>(c));
}

void ScriptedHost::pointerAt(uint8_t bits, int x, int y) {
    then([this, bits, x, y] {
        pushPointer({bits, x, y});
        idleWaits = 0;
    });
}

void ScriptedHost::pointer(uint8_t bits, int column, int row) {
    pointerAt(bits, column * kCellWidth + 3, row * kCellHeight + 6);
}

void ScriptedHost::click(int column, int row) {
    press(column, row);
    release(column, row);
}

void ScriptedHost::rightClick(int column, int row) {
    pointer(MouseRightPressed, column, row);
    pointer(MouseRightReleased, column, row);
}

void ScriptedHost::middleClick(int column, int row) {
    pointer(MouseMiddlePressed, column, row);
    pointer(MouseMiddleReleased, column, row);
}

void ScriptedHost::idle(int count) {
    for (int i = 0; i < count; ++i) steps.push_back({0, {}});
}

}  // namespace zz::testing
