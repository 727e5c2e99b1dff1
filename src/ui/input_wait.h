#pragma once
// The wait for the next input event and the reading of keys. While waiting,
// the program's background work (reception, clock, blinking) runs through the
// idle hook once per pass, and between passes the wait blocks on the host
// until input, a line descriptor or the next timer tick.
#include <cstdint>
#include <functional>
#include <vector>

namespace zz {

class HostInput;
class Mouse;
class TextCursor;
class TickClock;

// Bits of the event word and of the masks given to waitForInput.
enum InputEventBits : uint16_t {
    EventMoved = 0x01,
    EventLeftPressed = 0x02,
    EventLeftReleased = 0x04,
    EventRightPressed = 0x08,
    EventRightReleased = 0x10,
    EventMiddlePressed = 0x20,
    EventMiddleReleased = 0x40,
    EventKey = 0x80,
    // The host asks the program to end (window closed, termination signal);
    // reported once per request to callers whose mask contains it; a
    // termination signal stays reported.
    EventQuit = 0x100,
    EventAnyPointer = 0x7F,
    EventAny = 0xFF,
};

class InputWait {
public:
    // `mouse` and `cursor` may be null (no mouse; no text cursor).
    // Elapsed ticks of `clock` are delivered before every idle step.
    InputWait(HostInput& host, TickClock& clock, Mouse* mouse = nullptr, TextCursor* cursor = nullptr);

    // The background work run once per pass (the online connection's idle step).
    void setIdleHook(std::function<void()> hook) { idle_ = std::move(hook); }
    // Descriptors the blocking wait also watches (the access line). Give
    // none while their data is left unread (a window is open), or the wait
    // would wake at once on every pass.
    void setDescriptorHook(std::function<std::vector<int>()> hook) { descriptors_ = std::move(hook); }

    // Waits until the event word masked with `mask` is non-zero, or the mask
    // holds EventKey and a key is waiting. Answers the masked event word plus
    // EventKey when asked for and a key is waiting; the key stays queued.
    //
    // A press is reported by every call until its release arrives; a release
    // is reported by the call that first sees it and, when the call before
    // still saw the press, by the next call as well. Button transitions are
    // queued, so a press and its release between two calls are both reported,
    // in order. A call whose answer holds nothing new blocks for up to one
    // tick first, so callers that loop while a button is held do not spin.
    uint16_t waitForInput(uint16_t mask);
    // The same, but answers 0 once the clock has reached `tick` with nothing
    // to report (timed waits that input may end early).
    uint16_t waitForInputUntil(uint16_t mask, uint64_t tick);

    // The next key code; runs the background work until one is waiting.
    // A change of the Insert lock redraws a visible text cursor in its form.
    uint16_t readKey();

    // The bits of the last answer that no earlier answer held (a held
    // button reported again is not among them).
    uint16_t newInLastAnswer() const { return lastNew_; }

    // The pointer's cell and area as the last waitForInput left them.
    int pointerColumn() const { return column_; }
    int pointerRow() const { return row_; }
    uint8_t pointerArea() const { return area_; }
    int pointerX() const { return x_; }
    int pointerY() const { return y_; }

    HostInput& host() { return host_; }
    Mouse* mouse() { return mouse_; }

    // One pass of background work and a blocking host wait until the next
    // tick or input; for callers with waits of their own.
    void idlePass();

private:
    // Folds queued pointer events into the event word, stopping at the first
    // new transition inside `mask` so that later ones wait for the next call.
    void takePointerEvents(uint16_t mask);
    uint16_t wait(uint16_t mask, const uint64_t* deadline);
    void syncInsertLock();
    void runBackground();
    void blockUntilNextTick();
    bool quitPending() const;

    HostInput& host_;
    TickClock& clock_;
    Mouse* mouse_;
    TextCursor* cursor_;
    std::function<void()> idle_;
    std::function<std::vector<int>()> descriptors_;
    uint16_t fresh_ = 0;     // event-word bits set since the last answer
    uint16_t lastSeen_ = 0;  // the event word seen by the previous call
    uint16_t lastNew_ = 0;
    int column_ = 0, row_ = 0;
    uint8_t area_ = 255;
    int x_ = 0, y_ = 0;
};

}  // namespace zz
