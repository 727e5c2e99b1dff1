#include "app/main_loop.h"

#include "access/connection.h"
#include "decoder/cept_decoder.h"
#include "config/colour_clamp.h"
#include "config/config.h"
#include "common/message_sink.h"
#include "app/command_tables.h"
#include "app/panel_bitmaps.h"
#include "app/start_options.h"
#include "platform/keys.h"
#include "platform/shell.h"
#include "screen/page_renderer.h"
#include "screen/primitives.h"
#include "ui/input_wait.h"
#include "ui/menu_bar.h"
#include "ui/pointer_field_table.h"

namespace zz {

namespace {

constexpr char INI = 0x13, TER = 0x1C, DCT = 0x1A;

// Calls the one of several callables that takes the alternative held.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

MainLoop::MainLoop(MainLoopParts parts) : p_(parts) {}

void MainLoop::send(std::string_view bytes) { p_.connection.sendText(bytes); }

void MainLoop::run() {
    while (!quit_) {
        std::visit(Overloaded{
                       [this](MenuKeyEvent k) { handleKey(k.key); },
                       [this](Command c) {
                           // A quit request of the host (window closed, signal, end of a
                           // script) arrives as the quit command.
                           if (c == Command::Quit && quitWithoutQuestion_ && quitWithoutQuestion_()) quit_ = true;
                           else dispatch(c);
                       },
                       [this](PointerFieldEvent f) { pointerEvent(f.field, f.bits); },
                   },
                   p_.menus.nextMenuEvent());
    }
}

void MainLoop::pointerEvent(uint8_t field, uint16_t bits) {
    // The wait reports a release a second time when the call before still
    // saw the press; the loop acts on a release only after its press.
    uint16_t act = bits;
    const std::pair<uint16_t, uint16_t> buttons[] = {{EventLeftPressed, EventLeftReleased},
                                                     {EventRightPressed, EventRightReleased},
                                                     {EventMiddlePressed, EventMiddleReleased}};
    for (const auto& [press, release] : buttons) {
        if (bits & press) buttonsDown_ |= press;
        if (bits & release) {
            if (buttonsDown_ & press) buttonsDown_ &= static_cast<uint16_t>(~press);
            else act &= static_cast<uint16_t>(~release);
        }
    }
    if (!(act & EventAnyPointer)) return;
    const int x = p_.input.pointerX(), y = p_.input.pointerY();
    if (field == FieldPage) pagePointer(act, x, y);
    else if (field == FieldPanel || (field == FieldKeyBar && !p_.options.noKeyBar)) panelPointer(act, x, y);
}

void MainLoop::handleKey(uint16_t key) {
    const bool cr = p_.options.enterSendsTerminator;
    switch (key) {
    case KeyBackspace: send("\x08 \x08"); return;
    case KeyTab: send("   "); return;
    case KeyEnter: send(cr ? std::string_view("\x1C") : std::string_view("\x0D")); return;
    case KeyCtrlEnter: send(cr ? std::string_view("\x0D") : std::string_view("\x1C")); return;
    case KeyLeft: send("\x08"); return;
    case KeyRight: send("\x09"); return;
    case KeyUp: send("\x0B"); return;
    case KeyDown: send("\x0A"); return;
    case KeyHome: send("\x1E"); return;
    case KeyEnd: send("\x0D\x08\x0A"); return;
    case KeyIns:
        send("\x11");
        p_.decoder.state().cursorVisible = true;
        return;
    case KeyDel:
        send("\x14");
        p_.decoder.state().cursorVisible = false;
        return;
    case KeyF9: case KeyKeypadStar: send(std::string_view(&INI, 1)); return;
    case KeyF10: case KeyKeypadPlus: send(std::string_view(&TER, 1)); return;
    case KeyShiftF10: send(std::string_view(&DCT, 1)); return;
    case KeyShiftTab:
        shiftTab_ = !shiftTab_;
        p_.connection.shiftTabSwitched(shiftTab_);
        return;
    default: break;
    }
    if (key >= KeySpace && key <= 255) {
        char c = static_cast<char>(key);
        send(std::string_view(&c, 1));
        p_.connection.receiveStep();
    }
}

// Commands that make no sense in the present state are answered with a
// message here, before the part that carries them out is asked at all.
bool MainLoop::refused(Command command) {
    const bool offline = p_.connection.connectionState() == StateOffline;
    uint16_t message = 0;
    switch (command) {
    case Command::LoadPage:
    case Command::NextStoredPage:
    case Command::PreviousStoredPage:
    case Command::DeletePages:
    case Command::CopyPages:
    case Command::RenamePage:
    case Command::PrintDirectory:
    case Command::SlideShow:
        if (!storedPages_ || storedPages_() <= 0) message = MessageNoStoredPages;
        break;
    case Command::SendFile:
        if (offline) message = MessageOnlyOnline;
        break;
    case Command::ModemDialog:
        // The menu entry is disabled online; the key-bar field still reports it.
        if (!offline) message = MessageOnlyOffline;
        break;
    default: break;
    }
    if (message) p_.messages.showMessage(BoxInformation, message);
    return message != 0;
}

void MainLoop::dispatch(Command command) {
    command = commandForField(command);
    if (refused(command)) return;
    switch (command) {
    case Command::Connect: p_.connection.connect(); break;
    case Command::Disconnect: p_.connection.disconnect(); break;
    case Command::PlainDisplay:
    case Command::Reveal:
    case Command::KeepAlive:
    case Command::Colours: toggle(command); break;
    case Command::Quit: quit(); break;
    case Command::DosShell: dosShell(); break;
    default:
        // Commands of parts of the program that are not there yet do nothing.
        if (handler_) handler_(command);
        break;
    }
}

void MainLoop::toggle(Command command) {
    RenderSettings& r = p_.renderer.settings();
    switch (command) {
    case Command::PlainDisplay:
        r.attributes = !r.attributes;
        p_.connection.plainDisplaySwitched();
        redrawPage();
        break;
    case Command::Reveal:
        r.reveal = !r.reveal;
        p_.connection.revealSwitched(!r.attributes);
        if (r.attributes) redrawPage();
        break;
    case Command::KeepAlive: p_.connection.toggleKeepAlive(); break;
    case Command::Colours:
        if (p_.adapter == VideoAdapter::Hercules) {
            p_.messages.showMessage(BoxInformation, MessageNoColoursOnHercules);
            break;
        }
        // The live switch changes; the stored COLORS key stays.
        p_.settings.liveColours = !p_.settings.liveColours;
        r.colours = p_.settings.liveColours;
        p_.decoder.settings().coloursOff = !r.colours;
        redrawPage();
        break;
    default: break;
    }
    updateMenuStates();
}

void MainLoop::redrawPage() { p_.renderer.redrawPage(); }

void MainLoop::quit() {
    if (p_.options.quitWithoutAsking) {
        quit_ = true;
        return;
    }
    drawField(30, true);
    int answer = p_.messages.showMessage(BoxQuestion, MessageQuitQuestion);
    drawField(30, false);
    quit_ = answer == AnswerOk;
}

void MainLoop::dosShell() {
    if (terminal_) terminal_(MessageShellReturn);
    int result = runShell(std::string());
    drawMainScreen();
    if (result == 1) p_.messages.showMessage(BoxError, MessageShellNoMemory);
    if (result == 2) p_.messages.showMessage(BoxError, MessageShellNotStarted);
}

void MainLoop::drawField(int field, bool highlighted) {
    drawPanelField(p_.framebuffer, p_.layout, p_.panel, field, highlighted ? PanelLook::Highlighted : PanelLook::Normal,
                   p_.settings.BITMAPV, p_.settings.BITMAPH, p_.options.noKeyBar);
}

void MainLoop::pagePointer(uint16_t bits, int x, int y) {
    if (highlighted_ >= 0) {
        drawField(highlighted_, false);
        highlighted_ = -1;
    }
    if (!(bits & EventLeftReleased)) return;
    const PageMemory& page = p_.decoder.page();
    if (page.cellWidth <= 0 || page.cellHeight <= 0) return;
    int column = (x - page.originX) / page.cellWidth;
    int row = (y - page.originY) / page.cellHeight;
    if (x < page.originX || y < page.originY || column >= kPageColumns || row >= page.rows) return;
    // The page reference under the pointer: the leading run of printable
    // characters, with * and # as the service's INI and TER.
    std::string text = page.rowText(column, row, kPageColumns - column);
    std::string out;
    for (unsigned char c : text) {
        if (c < 33 || c > 154) break;
        out += c == '*' ? INI : c == '#' ? TER : static_cast<char>(c);
    }
    if (!out.empty()) send(out);
}

void MainLoop::keypadField(int field) {
    const bool online = p_.connection.connectionState() != StateOffline;
    switch (field) {
    case 4: send("\x2F\x1C"); break;
    case 5: send(std::string_view(&DCT, 1)); break;
    case 6: send("\x13\x13"); break;
    case 16:
        if (online) handleKey(KeyKeypadStar);
        else dispatch(Command::PreviousStoredPage);
        break;
    case 18:
        if (online) handleKey(KeyKeypadPlus);
        else dispatch(Command::NextStoredPage);
        break;
    case 19: send("\x13" "0\x1C"); break;
    case 20: send("19"); break;
    case 21: send("\x13\x1C"); break;
    default: {
        // 7-9, 10-12, 13-15 and 17 are the digits of a telephone keypad.
        static constexpr char kDigits[] = {'7', '8', '9', '4', '5', '6', '1', '2', '3', 0, '0'};
        if (field >= 7 && field <= 17 && kDigits[field - 7]) send(std::string_view(&kDigits[field - 7], 1));
        break;
    }
    }
}

void MainLoop::panelPointer(uint16_t bits, int x, int y) {
    int field = p_.layout.fieldAt(x, y);
    if (bits & EventRightReleased) {
        if (field == 0) {
            if (p_.settings.DECODERNO == 40) dispatch(Command::Connect);
            else if (dialMacro_) dialMacro_();
        }
        return;
    }
    if (bits & EventLeftReleased) {
        if (highlighted_ >= 0) drawField(highlighted_, false);
        highlighted_ = -1;
        if (field == kNoField) return;
        if (field >= 4 && field <= 21) keypadField(field);
        else dispatch(fieldCommand(field));
        return;
    }
    if ((bits & EventLeftPressed) && field != highlighted_) {
        if (highlighted_ >= 0) drawField(highlighted_, false);
        highlighted_ = field;
        if (field != kNoField) drawField(field, true);
    }
}

void MainLoop::drawMainScreen() {
    Framebuffer& fb = p_.framebuffer;
    fb.fill({0, p_.layout.menuBar.y2 + 1, fb.width() - 1, fb.height() - 1}, 0);
    p_.menus.drawMenuBar();
    // The page memory as it stands: a page received before hanging up stays.
    p_.renderer.redrawPage();
    for (int field = kFirstKeyBarField; field <= kLastKeyBarField; ++field) drawField(field, false);
    if (p_.layout.hasPanel()) {
        drawPanelFrame(fb, p_.layout, p_.settings.BITMAPV, p_.settings.BITMAPH);
        for (int field = 0; field < kPanelFieldCount; ++field) drawField(field, false);
    }
    highlighted_ = -1;
    p_.connection.showStatus(StatusState | StatusConnectTime | StatusClock);
}

bool MainLoop::statusFieldsShown() const {
    return p_.layout.hasPanel() && !(covered_ && covered_(p_.layout.panel));
}

void MainLoop::drawStatusField(StatusField field, std::string_view text, uint8_t foreground, uint8_t background) {
    PixelRect r = p_.layout.statusRect(field);
    if (r.empty()) return;
    p_.primitives.fillRectWith(r.x1, r.y1, r.x2, r.y2, clampColour(background));
    p_.primitives.setPointColour(clampColour(foreground));
    int width = (r.x2 - r.x1 + 1) / 8;
    int x = r.x1 + ((r.x2 - r.x1 + 1) - static_cast<int>(text.size()) * 8) / 2;
    for (size_t i = 0; i < text.size() && static_cast<int>(i) < width; ++i)
        p_.primitives.drawMenuChar(x + static_cast<int>(i) * 8, r.y1, static_cast<uint8_t>(text[i]));
}

}  // namespace zz

namespace zz {

void MainLoop::updateMenuStates() {
    MenuBar& m = p_.menus;
    const bool offline = p_.connection.connectionState() == StateOffline;
    m.setMenuFlag(Command::Connect, MenuFlag::Disabled, !offline);
    m.setMenuFlag(Command::Disconnect, MenuFlag::Disabled, offline);
    m.setMenuFlag(Command::SendFile, MenuFlag::Disabled, offline);
    m.setMenuFlag(Command::DecoderDialog, MenuFlag::Disabled, !offline);
    m.setMenuFlag(Command::ModemDialog, MenuFlag::Disabled, !offline);
    // There is no clipboard yet, so it is always empty.
    m.setMenuFlag(Command::Clipboard, MenuFlag::Disabled, true);
    m.setMenuFlag(Command::SendClipboard, MenuFlag::Disabled, true);
    m.setMenuFlag(Command::Colours, MenuFlag::Disabled, p_.adapter == VideoAdapter::Hercules);
    const RenderSettings& r = p_.renderer.settings();
    m.setMenuFlag(Command::Colours, MenuFlag::Ticked, r.colours);
    m.setMenuFlag(Command::PlainDisplay, MenuFlag::Ticked, !r.attributes);
    m.setMenuFlag(Command::Reveal, MenuFlag::Ticked, r.reveal);
    m.setMenuFlag(Command::KeepAlive, MenuFlag::Ticked, p_.connection.keepAliveLive());
    m.drawMenuBar();
}

}  // namespace zz
