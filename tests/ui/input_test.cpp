// The input wait: how pointer transitions reach callers, keys, the blocking
// wait, the pointer's cell, areas and shapes, and the text cursor.
#include <gtest/gtest.h>

#include "input_harness.h"
#include "platform/keys.h"

namespace zz::testing {
namespace {

constexpr uint8_t LP = MouseLeftPressed, LR = MouseLeftReleased, RP = MouseRightPressed, RR = MouseRightReleased,
                  MP = MouseMiddlePressed, MV = MouseMoved;

// One call of waitForInput: what is queued before it, the mask it is given and the bits it must
// return. In the masks 0x01 is a move, 0x02 and 0x04 are left press and release, 0x08 is right
// press, 0x20 is middle press and 0x80 is a key.
struct WaitStep {
    std::vector<uint8_t> events;  // queued before the call, at (100, 100)
    bool key = false;             // a key queued before the call
    uint16_t mask = 0;
    uint16_t expected = 0;
};

struct WaitSequence {
    // Also becomes the test's name in gtest, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    bool swap = false;
    std::vector<WaitStep> steps;
};

// In the first row press and release are both queued before call one. That call returns 0x02, and
// the release is kept for call two, which returns 0x04 with nothing new queued. Call three has no
// news either and repeats 0x04 after blocking once, and the key in call four is reported alone as
// 0x80. In the third row the mask leaves out the press, and the release is then not repeated
// beside the key.
const WaitSequence kSequences[] = {
    {"PressAndReleaseBetweenTwoWaitsAreBothReported",
     false,
     {{{LP, LR}, false, 0x86, 0x02}, {{}, false, 0x86, 0x04}, {{}, false, 0x86, 0x04}, {{}, true, 0x86, 0x80}}},
    {"HeldPressIsReportedUntilItsRelease",
     false,
     {{{LP}, false, 0x87, 0x02},
      {{MV}, false, 0x87, 0x03},
      {{}, false, 0x87, 0x03},
      {{MV}, false, 0x87, 0x03},
      {{LR}, false, 0x87, 0x04},
      {{}, false, 0x87, 0x04},
      {{}, true, 0x87, 0x80}}},
    {"ReleaseIsReportedOnceWhenThePressWasNotSeen",
     false,
     {{{LP, LR}, false, 0x84, 0x04}, {{}, true, 0x84, 0x80}}},
    {"MouseSwapTurnsTheRightButtonIntoTheLeft",
     true,
     {{{RP}, false, 0x9E, 0x02}, {{RR}, false, 0x9E, 0x04}, {{}, false, 0x9E, 0x04}, {{}, true, 0x9E, 0x80}}},
    {"MiddlePressIsReportedOnce", false, {{{MP}, false, 0xA0, 0x20}, {{}, true, 0xA0, 0x80}}},
    {"TransitionsOutsideTheMaskDoNotHoldBackLaterOnes",
     false,
     {{{RP, RR, LP}, false, 0x82, 0x02}}},
    {"RightButtonWithoutSwap", false, {{{RP}, false, 0x0A, 0x08}}},
};

class WaitForInputSequence : public ::testing::TestWithParam<WaitSequence> {};

TEST_P(WaitForInputSequence, ReportsAsDescribed) {
    const WaitSequence& s = GetParam();
    // One harness serves the whole sequence, because what a call returns depends on what earlier
    // calls have reported.
    UiHarness h;
    h.settings.MOUSESWAP = s.swap ? 1 : 0;
    int n = 0;
    for (const WaitStep& step : s.steps) {
        for (uint8_t bits : step.events) h.host.pushPointer({bits, 100, 100});
        if (step.key) h.host.pushKey('k');
        // A call that holds only what was reported before blocks once first.
        h.host.steps.clear();
        // Exactly one empty wait is available to each call; clearing first drops a step the
        // previous call did not need. A call that blocks a second time gets the host's Esc and
        // button releases, which shows up as a wrong result in the masks that include them.
        h.host.then([] {});
        EXPECT_EQ(h.input.waitForInput(step.mask), step.expected) << "call " << n;
        // waitForInput leaves the key queued, so it is read here; otherwise a later call would
        // report it again.
        if (step.key) {
            EXPECT_EQ(h.input.readKey(), 'k');
        }
        ++n;
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, WaitForInputSequence, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaitForInput, BlocksOnTheHostBetweenPassesAndRunsTheIdleStep) {
    UiHarness h;
    int idles = 0;
    h.input.setIdleHook([&] { ++idles; });
    h.input.setDescriptorHook([] { return std::vector<int>{7}; });
    // Two waits that bring nothing and a third that brings the key. The idle step runs once per
    // pass, before the wait, and once more in the pass that finds the key: 3 + 1 = 4.
    h.host.then([] {});
    h.host.then([] {});
    h.host.key(KeyKeypadStar);
    EXPECT_EQ(h.input.waitForInput(EventKey | EventLeftPressed), EventKey);
    EXPECT_EQ(h.host.waits, 3);
    EXPECT_EQ(idles, 4);
    EXPECT_EQ(h.host.lastFds, std::vector<int>{7});
    EXPECT_EQ(h.host.lastTimeout, 0);  // the manual clock always has a tick due
    // The key was only looked at, not taken.
    EXPECT_TRUE(h.host.keyWaiting());
    EXPECT_EQ(h.input.readKey(), KeyKeypadStar);
}

TEST(WaitForInput, HeldButtonAloneDoesNotSpin) {
    UiHarness h;
    h.host.pushPointer({LP, 10, 10});
    // The press is new, so the first call reports it. The second has just the held button to
    // report and must block once before repeating it; a caller looping on a held button would
    // otherwise use the processor without pause.
    EXPECT_EQ(h.input.waitForInput(0x02), 0x02);
    const int waits = h.host.waits;
    h.host.then([] {});
    EXPECT_EQ(h.input.waitForInput(0x02), 0x02);
    EXPECT_EQ(h.host.waits, waits + 1);
}

TEST(WaitForInput, QuitRequestIsReportedOnce) {
    UiHarness h;
    h.host.requestQuit();
    EXPECT_EQ(h.input.waitForInput(EventKey | EventQuit), EventQuit);
    h.host.pushKey('x');
    EXPECT_EQ(h.input.waitForInput(EventKey | EventQuit), EventKey);
    // The window closed again after the question was answered with Abbruch.
    h.host.requestQuit();
    // The x from before was reported but not read, so it is still queued and its bit comes
    // together with the new quit request.
    EXPECT_EQ(h.input.waitForInput(EventKey | EventQuit), EventQuit | EventKey);
}

TEST(WaitForInput, WithoutMouseOnlyKeysCount) {
    UiHarness h(VideoAdapter::EGA, false);
    h.host.pushPointer({LP, 10, 10});
    h.host.pushKey('a');
    EXPECT_EQ(h.input.waitForInput(EventKey | EventLeftPressed), EventKey);
    // The pointer record is taken from the queue and dropped, not left there to pile up.
    EXPECT_FALSE(h.host.pointerWaiting());
}

TEST(Pointer, CellIsClampedToTheGrid) {
    struct Case {
        VideoAdapter adapter;
        int x, y, column, row;
    };
    // The first case is the one that needs the upper limit: 479 / 14 = 34, while the last of the
    // 34 rows is 33. The other adapters' last pixels fall in the last cell by division alone, as
    // 349 / 14 = 24. Negative positions end in cell 0.
    for (const Case& c : {Case{VideoAdapter::VGA, 639, 479, 79, 33}, Case{VideoAdapter::EGA, 639, 349, 79, 24},
                          Case{VideoAdapter::Hercules, 719, 347, 89, 24}, Case{VideoAdapter::VGA, -5, -20, 0, 0}}) {
        UiHarness h(c.adapter);
        h.host.pushPointer({LP, c.x, c.y});
        h.input.waitForInput(EventLeftPressed);
        EXPECT_EQ(h.input.pointerColumn(), c.column);
        EXPECT_EQ(h.input.pointerRow(), c.row);
    }
}

TEST(Pointer, AreasGiveTheirShapeAndTheLastAreaWins) {
    UiHarness h;
    const PointerShape a = makePointerShape(0x1111, 0x2222), b = makePointerShape(0x3333, 0x4444);
    // Areas are given as first column, first row, last column, last row, with both corners
    // included: cell (20, 8) still belongs to the first area and (21, 8) does not. Cell (15, 6)
    // lies in both areas, and the later one decides.
    const PointerArea areas[] = {{10, 5, 20, 8, a}, {15, 6, 16, 6, b}};
    h.mouse.setPointerAreas(areas);
    struct Case {
        int column, row;
        uint8_t area;
        PointerShape shape;
    };
    for (const Case& c : {Case{12, 5, 0, a}, Case{15, 6, 1, b}, Case{20, 8, 0, a}, Case{21, 8, kNoPointerArea, kArrowPointer},
                          Case{79, 33, kNoPointerArea, kArrowPointer}}) {
        // Turns the cell into a pixel two to the right of and below its corner, so the division
        // must round down to get the cell back.
        h.host.pushPointer({MV, c.column * 8 + 2, c.row * 14 + 2});
        h.input.waitForInput(EventMoved);
        EXPECT_EQ(h.input.pointerArea(), c.area) << c.column << "," << c.row;
        EXPECT_EQ(h.mouse.currentShape(), c.shape);
        EXPECT_EQ(h.sink.shapes.back(), c.shape);
    }
    // A changed default shape shows where no area is.
    h.mouse.setDefaultPointerShape(b);
    EXPECT_EQ(h.sink.shapes.back(), b);
}

TEST(Pointer, ShowAndHideReachTheHostAndTheGuardRestoresExactly) {
    UiHarness h;
    EXPECT_FALSE(h.sink.visible);
    h.mouse.showPointer();
    EXPECT_TRUE(h.sink.visible);
    {
        PointerGuard guard(h.mouse);
        EXPECT_FALSE(h.sink.visible);
    }
    EXPECT_TRUE(h.sink.visible);
    h.mouse.hidePointer();
    {
        // The pointer was hidden before this guard, so the guard's end must leave it hidden.
        // Simply showing it again would fail the next check.
        PointerGuard guard(h.mouse);
    }
    EXPECT_FALSE(h.sink.visible);
    // The position is given in cells: 3 * 8 = 24 and 2 * 14 = 28 pixels.
    h.mouse.setPointerPosition(3, 2);
    EXPECT_EQ(h.sink.warpX, 24);
    EXPECT_EQ(h.sink.warpY, 28);
}

// Puts the cursor on cell (10, 4), whose corner is pixel (80, 56), on a screen filled with colour
// 1. That is also the edit background, so an erased cursor reads as 1, a drawn one as 14 and the
// off form inside a marked block as 5.
class TextCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.settings.DLGEDITV = 14;
        h.settings.DLGEDITH = 1;
        h.settings.DLGMARKH = 5;
        h.prim->fillRectWith(0, 0, 639, 479, 1);
        h.cursor.setTextCursor(10, 4);
    }
    // Left edge (bar and box) and top edge away from the corner (box only).
    uint8_t leftEdge() const { return h.fb.pixel(80, 4 * 14 + 6); }
    uint8_t topEdge() const { return h.fb.pixel(84, 4 * 14); }
    UiHarness h;
};

TEST_F(TextCursorTest, InsertLockSwitchesBetweenBarAndBoxAtOnce) {
    h.cursor.showTextCursor();
    EXPECT_EQ(leftEdge(), 14);
    EXPECT_EQ(topEdge(), 1);  // overwrite: a bar only
    // Reading the key is what switches the mode: readKey toggles the cursor's form and still
    // returns KeyIns to its caller. The redraw is immediate, with no blink in between.
    h.host.pushKey(256 + ScanIns);
    EXPECT_EQ(h.input.readKey(), KeyIns);
    EXPECT_TRUE(h.cursor.insertMode());
    EXPECT_EQ(leftEdge(), 14);
    EXPECT_EQ(topEdge(), 14);  // insert: a box around the cell
    h.host.pushKey(256 + ScanIns);
    h.input.readKey();
    EXPECT_EQ(topEdge(), 1);
    EXPECT_EQ(leftEdge(), 14);
}

TEST_F(TextCursorTest, BlinkAndHideDrawTheOffForm) {
    h.cursor.showTextCursor();
    h.cursor.blink();
    EXPECT_FALSE(h.cursor.drawnOn());
    EXPECT_EQ(leftEdge(), 1);
    h.cursor.blink();
    EXPECT_EQ(leftEdge(), 14);
    // Inside a marked block the off form takes the mark's background, so hiding leaves 5 and not
    // the edit background 1.
    h.cursor.setInMarkedBlock(true);
    h.cursor.hideTextCursor();
    EXPECT_EQ(leftEdge(), 5);
    h.cursor.blink();  // a hidden cursor does not blink
    EXPECT_EQ(leftEdge(), 5);
}

TEST_F(TextCursorTest, MovingAVisibleCursorErasesTheOldCell) {
    h.cursor.showTextCursor();
    // Moving must first draw the off form at the old cell, or a second cursor would remain there.
    // The new cell's left edge is at 20 * 8 = 160.
    h.cursor.setTextCursor(20, 4);
    EXPECT_EQ(leftEdge(), 1);
    EXPECT_EQ(h.fb.pixel(160, 4 * 14 + 6), 14);
}

}  // namespace
}  // namespace zz::testing
