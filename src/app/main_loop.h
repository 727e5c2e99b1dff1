#pragma once
// The main loop: the screen of page, mouse panel and key bar; every key,
// panel field and pointer event on the page turned into a command code or
// bytes for the service, and the commands carried out.
#include <cstdint>
#include <functional>
#include <string>

#include "screen/status_fields.h"
#include "screen/screen_layout.h"
#include "platform/framebuffer.h"
#include "ui/command.h"

namespace zz {

struct Settings;
struct StartOptions;
class Decoder;
class InputWait;
class MenuBar;
class MessageSink;
class OnlineConnection;
class PageRenderer;
class PanelBitmapFile;
class PrimitiveTable;

// Messages the loop shows itself.
enum MainLoopMessage : uint16_t {
    MessageNoColoursOnHercules = 95,
    MessageQuitQuestion = 99,
    MessageNoStoredPages = 151,
    MessageOnlyOnline = 930,
    MessageOnlyOffline = 931,
    MessageShellNotStarted = 980,
    MessageShellNoMemory = 981,
    MessageShellReturn = 982,
};

struct MainLoopParts {
    const StartOptions& options;
    Settings& settings;
    VideoAdapter adapter;
    Framebuffer& framebuffer;
    PrimitiveTable& primitives;
    const ScreenLayout& layout;
    const PanelBitmapFile& panel;
    Decoder& decoder;
    PageRenderer& renderer;
    OnlineConnection& connection;
    InputWait& input;
    MenuBar& menus;
    MessageSink& messages;
};

class MainLoop : public StatusFieldSink {
public:
    explicit MainLoop(MainLoopParts parts);

    // Asked when the host wants the program to end (window closed, signal,
    // end of a script): answers whether to quit without asking.
    void setQuitWithoutQuestion(std::function<bool()> check) { quitWithoutQuestion_ = std::move(check); }
    // Whether an open window covers a part of the screen (status fields
    // are not drawn under it).
    void setCoveredQuery(std::function<bool(PixelRect)> covered) { covered_ = std::move(covered); }
    // How many pages the current page directory holds; without it the
    // directory counts as empty.
    void setStoredPageCount(std::function<int()> count) { storedPages_ = std::move(count); }
    // Carries out commands of the parts above the loop (the page archive);
    // answers whether it took the command.
    void setCommandHandler(std::function<bool(Command)> handler) { handler_ = std::move(handler); }
    // Runs the dial macro (a right click on the dial field without network
    // access).
    void setDialMacro(std::function<void()> run) { dialMacro_ = std::move(run); }
    // Prints a message on the terminal the program was started from (DOS shell).
    void setTerminalOutput(std::function<void(uint16_t message)> out) { terminal_ = std::move(out); }

    // Runs until the quit command succeeds.
    void run();
    void drawMainScreen();
    // Disabled and ticked marks of the menus that follow the program's state.
    void updateMenuStates();

    // One key code, one command code, one pointer event: what the loop does with them.
    void handleKey(uint16_t key);
    void dispatch(Command command);
    // A pointer event on a field of the main screen (page, panel, key bar).
    void pointerEvent(uint8_t field, uint16_t bits);
    bool quitting() const { return quit_; }
    // Ends the loop without asking, as a macro's end of the program does.
    void requestQuit() { quit_ = true; }
    int highlightedField() const { return highlighted_; }
    bool shiftTabSwitch() const { return shiftTab_; }

    // The status fields of the mouse panel.
    bool statusFieldsShown() const override;
    void drawStatusField(StatusField field, std::string_view text, uint8_t foreground,
                         uint8_t background) override;

private:
    void send(std::string_view bytes);
    void keypadField(int field);
    void panelPointer(uint16_t bits, int x, int y);
    void pagePointer(uint16_t bits, int x, int y);
    void drawField(int field, bool highlighted);
    void toggle(Command command);
    void quit();
    void dosShell();
    void redrawPage();
    bool refused(Command command);

    MainLoopParts p_;
    std::function<bool()> quitWithoutQuestion_;
    std::function<void(uint16_t)> terminal_;
    std::function<bool(PixelRect)> covered_;
    std::function<int()> storedPages_;
    std::function<bool(Command)> handler_;
    std::function<void()> dialMacro_;
    bool quit_ = false;
    int highlighted_ = -1;
    bool shiftTab_ = false;
    uint16_t buttonsDown_ = 0;  // press bits of buttons whose release is still to come
};

}  // namespace zz
