#pragma once
// The slide show: the stored pages of the current page directory one after
// another on the whole screen, each for a fixed time or until a key, with
// the page's name below it if wanted, once round or over and over.
#include <cstdint>
#include <functional>
#include <utility>

namespace zz {

class DialogEngine;
class InputWait;
class MessageSink;
class Mouse;
class PageDirectory;
class PageRenderer;
class PrimitiveTable;
class TickClock;
struct Settings;

enum SlideShowMessage : uint16_t {
    MessageDeleteShownPage = 159,
};

// Which pages the show takes (DIAPAGES): bit 0 text pages, bit 1 graphic
// pages, 4 all of them.
enum SlideShowPages : int { SlidesText = 1, SlidesGraphic = 2, SlidesAll = 4 };

struct SlideShowParts {
    PageDirectory& pages;
    PageRenderer& renderer;
    PrimitiveTable& primitives;
    Settings& settings;  // the DIASHOW options; MOUSEAREA is 0 while the show runs
    InputWait& input;
    const TickClock& clock;
    MessageSink& messages;
    Mouse* mouse = nullptr;
    // Lays the screen out anew for the panel side in MOUSEAREA.
    std::function<void()> layOut;
    // Draws the whole main screen again.
    std::function<void()> redrawScreen;
};

class SlideShow {
public:
    explicit SlideShow(SlideShowParts parts) : p_(std::move(parts)) {}

    // Runs the show with the options as they stand; the page reached last
    // stays the current one.
    void runSlideShow();
    // How many pages the last run showed (a page shown twice counts twice).
    int pagesShown() const { return shown_; }

private:
    // True when the page at `position` is one the options ask for.
    bool wanted(int position) const;
    void drawName(int position);
    // Shows the page until its time is up or a key asks for the next one;
    // false when the show is to end.
    bool holdPage(int position);
    bool escapeWaiting();
    bool quitRequested(uint16_t event);

    SlideShowParts p_;
    int shown_ = 0;
};

// The dialog "Dia-Show": on OK the options are stored and the show runs.
// False when the dialog was left without running it.
bool slideShowDialog(DialogEngine& dialogs, SlideShow& show, Settings& settings, MessageSink& messages);

}  // namespace zz
