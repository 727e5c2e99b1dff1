#include "archive/slide_show.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "archive/page_directory.h"
#include "archive/stored_page_view.h"
#include "common/message_sink.h"
#include "config/colour_clamp.h"
#include "config/config.h"
#include "platform/host_input.h"
#include "platform/keys.h"
#include "platform/tick_clock.h"
#include "screen/primitives.h"
#include "ui/input_wait.h"
#include "ui/pointer.h"
#include "ui/window_stack.h"

namespace zz {

namespace {

constexpr int kNameColumn = 30;
constexpr int kNameClearColumns = 18;  // columns 30 to 47
constexpr int kMaxStandSeconds = 999;  // three digits in the dialog

// The screen row under the page that takes the page names.
int nameRowOf(VideoAdapter adapter) { return adapter == VideoAdapter::VGA ? 30 : 24; }

}  // namespace

bool SlideShow::wanted(int position) const {
    const PageKind kind = p_.pages.pageKind(position);
    // Pages too short to be shown are passed over whatever the choice.
    if (kind == PageKind::Undersized) return false;
    const int choice = p_.settings.DIAPAGES;
    if (choice & SlidesAll) return true;
    return (choice & (kind == PageKind::Text ? SlidesText : SlidesGraphic)) != 0;
}

bool SlideShow::escapeWaiting() {
    HostInput& host = p_.input.host();
    host.pump();
    return host.takeKeyIf(KeyEsc);
}

bool SlideShow::quitRequested(uint16_t event) {
    if (!(event & EventQuit)) return false;
    // The show ends as with Esc; the request is made again so that the main
    // loop still sees it (a termination signal stays reported anyway).
    if (!quitSignalled()) p_.input.host().requestQuit();
    return true;
}

void SlideShow::drawName(int position) {
    PrimitiveTable& prim = p_.primitives;
    const int y = nameRowOf(prim.framebuffer().adapter()) * kCellHeight;
    const int x = kNameColumn * kCellWidth;
    prim.fillRectWith(x, y, x + kNameClearColumns * kCellWidth - 1, y + kCellHeight - 1, 0);
    std::string name = p_.pages.index().at(position).name;
    name.erase(name.find_last_not_of(' ') + 1);
    if (name.empty()) return;
    prim.fillRectWith(x, y, x + static_cast<int>(name.size()) * kCellWidth - 1, y + kCellHeight - 1,
                      clampColour(p_.settings.BITMAPH));
    prim.setPointColour(clampColour(p_.settings.BITMAPV));
    for (size_t i = 0; i < name.size(); ++i)
        prim.drawMenuChar(x + static_cast<int>(i) * kCellWidth, y, static_cast<uint8_t>(name[i]));
}

bool SlideShow::holdPage(int position) {
    InputWait& input = p_.input;
    HostInput& host = input.host();
    if (p_.settings.DIAWAITKEY) {
        const uint16_t event = input.waitForInput(EventKey | EventQuit);
        if (quitRequested(event) || escapeWaiting()) return false;
        if (host.takeKeyIf(KeyDel)) {
            // Nothing typed ahead may answer the question.
            host.discardKeys();
            if (p_.messages.showMessage(BoxQuestion, MessageDeleteShownPage) == AnswerOk) p_.pages.deletePage(position);
            // The box gave the pointer back; the show keeps it hidden.
            if (p_.mouse) p_.mouse->hidePointer();
        }
        return true;
    }
    const int seconds = std::clamp<int>(p_.settings.DIATIME, 0, kMaxStandSeconds);
    // At least one tick, so that even a zero time shows the page on the
    // screen and a repeating show still waits between pages.
    const long ticks = std::max(1L, std::lround(seconds * kTicksPerSecond));
    const uint64_t until = p_.clock.elapsedTicks() + static_cast<uint64_t>(ticks);
    for (;;) {
        if (escapeWaiting()) return false;
        // Other keys do not shorten the wait; they are thrown away after the
        // page anyway, and left waiting they would wake the wait at once.
        host.discardKeys();
        const uint16_t event = input.waitForInputUntil(EventKey | EventQuit, until);
        if (quitRequested(event)) return false;
        if (!(event & EventKey)) return true;
    }
}

void SlideShow::runSlideShow() {
    shown_ = 0;
    PageDirectory& pages = p_.pages;
    Settings& s = p_.settings;
    const bool pointerShown = p_.mouse && p_.mouse->pointerVisible();
    // The page gets the whole screen: no panel beside it, no pointer over it.
    const int16_t mouseArea = s.MOUSEAREA;
    s.MOUSEAREA = 0;
    if (p_.layOut) p_.layOut();
    if (p_.mouse) p_.mouse->hidePointer();
    Framebuffer& fb = p_.primitives.framebuffer();
    fb.clear(0);

    const bool repeat = s.DIAREPEAT != 0;
    // Pages are known by their numbers: deleting one on the way moves the
    // positions of those after it, not the way through them.
    int reachedPosition = pages.currentPosition();
    int reachedNumber = pages.index().count() > 0 ? pages.index().at(reachedPosition).number : 0;
    const int startNumber = reachedNumber;
    // Steps since the last page shown: a whole round without one ends the
    // show, as a repeat would never show anything again.
    int passedOver = 0;
    for (;;) {
        if (escapeWaiting()) break;
        const int count = pages.index().count();
        if (count <= 0) break;
        const int at = pages.index().findByNumber(reachedNumber);
        // A deleted page's follower has taken its place.
        const int position = at >= 0 ? (at + 1) % count : reachedPosition % count;
        reachedPosition = position;
        reachedNumber = pages.index().at(position).number;
        pages.setCurrentPosition(position);
        if (!repeat && reachedNumber == startNumber) break;
        if (++passedOver > count) break;
        if (!wanted(position)) continue;
        if (escapeWaiting()) break;
        // A page that cannot be read was reported; the show goes on.
        if (!showStoredPageAt(pages, p_.renderer, position)) continue;
        ++shown_;
        passedOver = 0;
        if (s.DIANAME) drawName(position);
        const bool goOn = holdPage(position);
        p_.input.host().discardKeys();
        if (!goOn) break;
    }

    s.MOUSEAREA = mouseArea;
    if (p_.layOut) p_.layOut();
    p_.input.host().discardKeys();
    if (p_.redrawScreen) p_.redrawScreen();
    if (pointerShown) p_.mouse->showPointer();
}

}  // namespace zz
