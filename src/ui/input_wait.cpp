#include "ui/input_wait.h"

#include "platform/host_input.h"
#include "platform/tick_clock.h"
#include "ui/pointer.h"
#include "ui/text_cursor.h"

namespace zz {

namespace {
constexpr uint16_t kHeldButtons = EventLeftPressed | EventRightPressed;
}

InputWait::InputWait(HostInput& host, TickClock& clock, Mouse* mouse, TextCursor* cursor)
    : host_(host), clock_(clock), mouse_(mouse), cursor_(cursor) {}

bool InputWait::quitPending() const { return host_.quitRequested() || quitSignalled(); }

void InputWait::runBackground() {
    // Ticks that passed are handed to the tick handler before the idle step.
    clock_.deliverTicks();
    if (idle_) idle_();
    host_.pump();
}

void InputWait::blockUntilNextTick() {
    std::vector<int> fds;
    if (descriptors_) fds = descriptors_();
    host_.waitEvents(clock_.millisToNextTick(), fds);
}

void InputWait::idlePass() {
    runBackground();
    blockUntilNextTick();
}

void InputWait::takePointerEvents(uint16_t mask) {
    PointerEvent e;
    if (!mouse_ || !mouse_->present()) {
        // Without a mouse, events come from the keyboard only.
        while (host_.takePointer(e)) {
        }
        return;
    }
    while ((mouse_->eventWord() & mask & fresh_) == 0 && host_.takePointer(e)) {
        const uint16_t before = mouse_->eventWord();
        mouse_->handleEvent(e.bits, e.x, e.y);
        const uint16_t after = mouse_->eventWord();
        fresh_ |= static_cast<uint16_t>(after & ~before);
        if (e.bits & MouseMoved) fresh_ |= EventMoved;
    }
}

void InputWait::syncInsertLock() {
    if (cursor_) cursor_->setInsertMode(host_.insertLock());
}

uint16_t InputWait::waitForInput(uint16_t mask) { return wait(mask, nullptr); }

uint16_t InputWait::waitForInputUntil(uint16_t mask, uint64_t tick) { return wait(mask, &tick); }

uint16_t InputWait::wait(uint16_t mask, const uint64_t* deadline) {
    // Nothing could ever end a wait for nothing.
    if ((mask & (EventAny | EventQuit)) == 0 && !deadline) return 0;
    const uint16_t pointerMask = mask & EventAnyPointer;
    uint16_t result = 0;
    bool blocked = false;
    bool quit = false;
    for (;;) {
        runBackground();
        takePointerEvents(pointerMask);
        const uint16_t word = mouse_ ? mouse_->eventWord() : 0;
        result = word & pointerMask;
        const bool key = (mask & EventKey) && host_.keyWaiting();
        if (key) result |= EventKey;
        quit = (mask & EventQuit) && quitPending();
        if (quit) result |= EventQuit;
        // A word that holds only what earlier calls reported (a held button)
        // is answered after one blocking pass, so loops over it do not spin.
        if (result != 0 && (key || quit || (result & fresh_) || blocked)) break;
        if (deadline && clock_.elapsedTicks() >= *deadline) {
            result = 0;
            break;
        }
        blockUntilNextTick();
        blocked = true;
    }
    if (quit) host_.clearQuitRequest();
    lastNew_ = static_cast<uint16_t>(result & (fresh_ | EventKey | EventQuit));
    if (mouse_) {
        const uint16_t word = mouse_->eventWord();
        const bool held = ((word | lastSeen_) & kHeldButtons) != 0;
        lastSeen_ = word;
        if (!held) mouse_->setEventWord(0);
        column_ = mouse_->column();
        row_ = mouse_->row();
        area_ = mouse_->area();
        x_ = mouse_->pixelX();
        y_ = mouse_->pixelY();
    }
    fresh_ = 0;
    return result;
}

uint16_t InputWait::readKey() {
    syncInsertLock();
    while (!host_.keyWaiting()) {
        runBackground();
        if (host_.keyWaiting()) break;
        blockUntilNextTick();
    }
    const uint16_t key = host_.takeKey();
    syncInsertLock();
    return key;
}

}  // namespace zz
