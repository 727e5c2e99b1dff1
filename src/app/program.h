#pragma once
// The program object: start-up (each step needs what the earlier ones set
// up), the run, and the one fatal exit. It owns every subsystem's state for the whole run.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archive/page_dialogs.h"
#include "archive/page_directory.h"
#include "archive/page_output.h"
#include "archive/page_recording.h"
#include "archive/page_store.h"
#include "access/built_in_drivers.h"
#include "access/connection.h"
#include "access/driver_registry.h"
#include "access/line_watch.h"
#include "access/driver_slots.h"
#include "access/timer_tick.h"
#include "config/config.h"
#include "app/host_settings.h"
#include "messages/message_file.h"
#include "app/panel_bitmaps.h"
#include "app/program_macros.h"
#include "screen/screen_layout.h"
#include "app/start_options.h"
#include "messages/stderr_messages.h"
#include "platform/dos_files.h"
#include "platform/framebuffer.h"
#include "platform/host_file_system.h"
#include "platform/host_input.h"
#include "platform/printer_port.h"
#include "platform/script_input.h"
#include "platform/tick_clock.h"
#include "print/print_picture.h"
#include "decoder/cept_decoder.h"
#include "screen/font_file.h"
#include "settings/settings_dialogs.h"
#include "screen/page_renderer.h"
#include "screen/primitives.h"
#include "config/country_profile.h"
#include "config/user_data.h"
#include "app/main_loop.h"
#include "ui/dialog_engine.h"
#include "ui/dialog_messages.h"
#include "ui/input_wait.h"
#include "ui/menu_bar.h"
#include "ui/pointer.h"
#include "ui/pointer_field_table.h"
#include "ui/text_cursor.h"
#include "ui/window_stack.h"

namespace zz {

class SdlHost;

// Fatal message numbers of start-up.
enum StartupMessage : uint16_t {
    FatalCharacterFont = 1,
    FatalMenuFont = 2,
    FatalNullDriver = 3,
    FatalNoAdapter = 4,
    FatalPanelBitmaps = 8,
    FatalMessageFile = 9,
    FatalNoMemory = 10,
    FatalNoMemoryAfterShell = 11,
    FatalDecoderList = 70,
    FatalModemList = 80,
    FatalNoDriver = 91,
};

class Program : public ScriptActions {
public:
    explicit Program(CommandLine commandLine);
    ~Program() override;

    // Start-up, the run and shutdown; answers the process exit code.
    int run();

    // Ends the program: undoes start-up, prints message `number` (0: none).
    [[noreturn]] void exitWithMessage(uint16_t number);

    // Script actions of headless runs.
    bool screenshot(const std::string& hostPath) override;
    bool dumpPage(const std::string& hostPath) override;
    bool pageContains(const std::string& cp437Text) override;

    const StartOptions& options() const { return commandLine_.options; }
    Settings& settings() { return settings_; }
    const std::string& homeDirectory() const { return homeDirectory_; }
    // The sink of printer port `port` (0 for LPT1; others count as LPT1) as
    // the host options --lpt1 ... --lpt4 choose it.
    std::unique_ptr<PrinterPort> printerPort(int port) const;

private:
    // The macro commands reach the program's parts through it.
    friend class ProgramMacroHost;
    void startUp();
    void selectAdapter();
    void openDisplay();
    void loadFonts();
    void checkFixedFiles();
    void configure();
    void loadAndStartDriver();
    // The live display switches into the renderer and decoder.
    void applyDisplaySwitches();
    // The main loop's preparation and the loop itself.
    void runMainLoop();
    void prepareMainLoop();
    void showStartPage();
    // Makes the page directory of the index path `path` (DOS form, as in
    // PAGEDIR) current; false after its message.
    bool openPageDirectory(const std::string& path);
    // The index path (DOS) and host directory a page directory path names;
    // false after message 102 when the directory cannot be named on the host.
    bool resolvePageDirectory(const std::string& path, std::string& indexPath, std::string& host);
    // Asks whether to rebuild the current directory's unreadable index from
    // its page files, and does so on Ja; false when nothing was rebuilt.
    bool offerRestore();
    // The archive's commands of the main loop; false for any other command.
    bool archiveCommand(Command command);
    // The slide show, with its dialog first or with the stored options.
    void slideShow(bool withDialog);
    // "Verzeichnis wechseln"; for a new directory the list starts beside the
    // current page directory and the name field has the focus.
    void changeDirectory(bool newDirectory);
    void deleteAllPages();
    void restoreDirectory();
    // Shows the stored page `step` places after (or before) the current one,
    // wrapping at either end of the index.
    void showNeighbourPage(int step);
    // The page output's ties to the screen, the keyboard and the printers.
    void makePageOutput();
    // The copy dialog's target: the host path of the index of the directory
    // typed (created when needed), or empty after a message.
    std::string prepareCopyTarget(const std::string& typed);
    // The pointer fields of page, panel and key bar for the layout in force.
    void setPointerFields();
    // Lays the screen out for the panel side MOUSEAREA names and draws it.
    void layOutScreen();
    // Pages drawn without colours take FOREGROUND and BACKGROUND as they now stand.
    void applyPageColours();
    // The settings menu's dialogs, once the main screen is up.
    void makeSettingsDialogs();
    // The driver locator: a bare DOS name is looked for in the home directory.
    DriverLocator driverLocator();
    // The macro interpreter, once the main screen is up.
    void makeMacroRunner();
    // Runs a macro file named in DOS form; its result.
    int runMacro(const std::string& dosName);
    // The macro menu's run entry: the name asked for, run from the MAKRO
    // directory.
    void runChosenMacro();
    // --macro=FILE: one macro run to its end without the main loop.
    void runHeadlessMacro(const std::string& hostOrDosName);
    // Host path of a fixed file in the home directory (case-insensitive).
    std::string homeFile(const std::string& name, bool forCreate = false) const;
    bool reserve(std::vector<uint8_t>& buffer, size_t size);
    void present();
    void shutdown();

    CommandLine commandLine_;
    HostFileSystem files_;  // every whole-file read and write of the run
    HostSettings hostSettings_;
    DosFileSystem dos_;
    std::string homeHost_;       // the start-up directory on the host
    std::string homeDirectory_;  // its DOS form with a trailing backslash

    std::unique_ptr<TickClock> clock_;
    TickCounters ticks_;
    bool headless_ = false;
    VideoAdapter adapter_ = VideoAdapter::VGA;
    bool exactColours_ = false;  // --colours=exact
    bool graphicsModeSet_ = false;  // stands for "previous video mode known"
    std::unique_ptr<Framebuffer> framebuffer_;
    std::unique_ptr<PrimitiveTable> primitives_;
    std::unique_ptr<SdlHost> window_;
    std::unique_ptr<ScriptInput> script_;
    HostInput* input_ = nullptr;
    bool mousePresent_ = false;

    std::unique_ptr<Decoder> decoder_;
    std::unique_ptr<PageRenderer> renderer_;
    FontFile menuFont_;

    std::unique_ptr<MessageFile> messages_;
    std::unique_ptr<StderrMessages> messageSink_;
    PanelBitmapFile panelFile_;
    ScreenLayout layout_;

    std::vector<uint8_t> driverImage_;
    std::vector<uint8_t> pageIndexBuffer_;
    std::vector<uint8_t> pageDataBuffer_;

    Settings settings_;
    std::vector<std::pair<int, uint16_t>> configMessages_;  // from reading ZOZIZOZU.INI
    DriverRegistry drivers_;
    DriverSlots driverSlots_{files_};
    UserDataStore userData_;
    CountryState country_;
    std::shared_ptr<LineWatch> lines_ = std::make_shared<LineWatch>();
    std::unique_ptr<OnlineConnection> connection_;
    std::unique_ptr<TypeAhead> typeAhead_;
    std::unique_ptr<PointerShapeSink> pointerSink_;
    std::unique_ptr<Mouse> mouse_;
    std::unique_ptr<TextCursor> textCursor_;
    std::unique_ptr<InputWait> inputWait_;
    std::unique_ptr<WindowStack> windows_;
    std::unique_ptr<DialogEngine> dialogs_;
    std::unique_ptr<DialogMessages> dialogMessages_;
    std::unique_ptr<MenuBar> menuBar_;
    PointerFieldTable pointerFields_;
    // Where numbered messages go: boxes while the screen is up, else stderr.
    class ActiveMessages : public MessageSink {
    public:
        int showMessage(int kind, uint16_t number) override {
            // Headless runs also leave every message on standard error.
            if (echo && echo != target) echo->showMessage(kind, number);
            return target ? target->showMessage(kind, number) : AnswerOk;
        }
        MessageSink* target = nullptr;
        MessageSink* echo = nullptr;
    };
    ActiveMessages activeMessages_;
    std::unique_ptr<MainLoop> mainLoop_;
    std::unique_ptr<PageDirectory> pages_;
    std::unique_ptr<PageStore> pageStore_;
    // Saving the page as a file, printing it and the directory.
    std::unique_ptr<PrintPicture> printPicture_;
    std::unique_ptr<PageOutput> pageOutput_;
    std::unique_ptr<PageDialogs> pageDialogs_;
    std::unique_ptr<SettingsDialogs> settingsDialogs_;
    // The received bytes of the page on the screen, for storing it as received.
    PageRecording recording_{kMaxRecordedPageBytes};
    // The macro commands act on the program; the runner's interpreter uses them.
    std::unique_ptr<MacroCommands> macroCommands_;
    std::unique_ptr<MacroRunner> macros_;
    // Set by a headless macro run that failed: the exit status becomes 1.
    bool macroFailed_ = false;
    bool exiting_ = false;
    // Received bytes wait in the driver while the slide show runs.
    bool slideShowRunning_ = false;
};

}  // namespace zz
