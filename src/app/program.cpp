#include "app/program.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/command_tables.h"
#include "app/macro_name_dialog.h"
#include "app/menu_table.h"
#include "app/program_macro_commands.h"
#include "archive/change_directory_dialog.h"
#include "archive/directory_commands.h"
#include "archive/slide_show.h"
#include "archive/stored_page_view.h"
#include "common/text_helpers.h"
#include "config/colour_clamp.h"
#include "demo/demo_driver.h"
#include "platform/capi_controllers.h"
#include "platform/code_page.h"
#include "platform/keys.h"
#include "platform/png_image.h"
#include "platform/sdl_host.h"
#include "screen/batch_render.h"
#include "screen/page_layout.h"
#include "ui/message_box.h"

namespace zz {

namespace {

// DRCS units first throw away the keys typed ahead, up to an Esc.
class KeyboardTypeAhead : public TypeAhead {
public:
    explicit KeyboardTypeAhead(HostInput& input) : input_(input) {}
    void discardUntilEscape() override {
        input_.pump();
        while (input_.keyWaiting())
            if (input_.takeKey() == KeyEsc) break;
    }

private:
    HostInput& input_;
};

// The mouse pointer's look goes to the window: the cell character of the
// shape in the menu font, or the inverted cell.
class WindowPointer : public PointerShapeSink {
public:
    WindowPointer(SdlHost& window, const FontFile& menuFont) : window_(window), menuFont_(menuFont) {}
    void applyPointerShape(PointerShape shape) override {
        if (shape == shape_) return;
        shape_ = shape;
        uint8_t character = static_cast<uint8_t>(cursorMaskOf(shape) & 0xFF);
        const uint8_t* rows = character ? menuFont_.menuRows(character) : nullptr;
        static constexpr uint8_t kEmpty[14] = {};
        window_.setPointerImage(rows ? rows : kEmpty, rows == nullptr);
    }
    void setPointerVisible(bool visible) override { window_.setPointerVisible(visible); }
    void warpPointer(int x, int y) override { window_.warpPointer(x, y); }
    void confinePointer(PixelRect range) override { window_.confinePointer(range); }

private:
    SdlHost& window_;
    const FontFile& menuFont_;
    PointerShape shape_ = 0;
};

// Shows a message in its box on the screen and also leaves it on standard
// error, where it stays readable after the window has gone.
class BoxAndStderr : public MessageSink {
public:
    BoxAndStderr(MessageSink* box, MessageSink& stderrLine) : box_(box), stderr_(stderrLine) {}
    int showMessage(int kind, uint16_t number) override {
        stderr_.showMessage(kind, number);
        return box_ ? box_->showMessage(kind, number) : AnswerOk;
    }

private:
    MessageSink* box_;
    MessageSink& stderr_;
};

// Keeps messages for the time when they can be shown.
class HeldMessages : public MessageSink {
public:
    int showMessage(int kind, uint16_t number) override {
        held.emplace_back(kind, number);
        return AnswerOk;
    }
    std::vector<std::pair<int, uint16_t>> held;
};

constexpr size_t kMemoryTestSize = 64000;
constexpr size_t kDriverImageSize = 5000;
constexpr size_t kPageIndexSize = 11799;
constexpr size_t kPageDataSize = 15000;
constexpr size_t kFatalTextCapacity = 99;
constexpr size_t kHomeDirectoryLimit = 93;

}  // namespace

Program::Program(CommandLine commandLine) : commandLine_(std::move(commandLine)) {}

Program::~Program() = default;

std::unique_ptr<PrinterPort> Program::printerPort(int port) const {
    if (port < 0 || port > 3) port = 0;
    return makePrinterPort(hostSettings_.get("lpt" + std::to_string(port + 1)).value_or(""), homeHost_, port);
}

std::string Program::homeFile(const std::string& name, bool forCreate) const {
    // Fixed files always come from the start-up directory, whatever the
    // current directory is later.
    if (auto p = dos_.hostPath(homeDirectory_ + name, forCreate)) return *p;
    return homeHost_ + "/" + name;
}

bool Program::reserve(std::vector<uint8_t>& buffer, size_t size) {
    try {
        buffer.assign(size, 0);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

int Program::run() {
    startUp();
    runMainLoop();
    exitWithMessage(0);
}

void Program::startUp() {
    for (const std::string& w : commandLine_.warnings) std::fprintf(stderr, "%s\n", w.c_str());
    for (const auto& [name, value] : commandLine_.hostOptions) hostSettings_.add(name, value);

    // The start-up directory becomes the home directory.
    homeHost_ = DosFileSystem::hostWorkingDirectory();
    hostSettings_.readFile(files_, homeHost_ + "/" + kHostSettingsFile);
    for (const std::string& name : hostSettings_.fileNames())
        if (!isKnownHostOption(name))
            std::fprintf(stderr, "%s: unbekannte Einstellung %s wird nicht beachtet\n", kHostSettingsFile, name.c_str());
    headless_ = hostSettings_.has("headless");
    for (const std::string& d : hostSettings_.all("drive")) {
        if (d.size() < 3 || d[1] != ':' || !dos_.setDrive(d[0], d.substr(2)))
            std::fprintf(stderr, "Laufwerksangabe nicht verwendbar: %s\n", d.c_str());
    }
    dos_.adoptHostDirectory(homeHost_);
    homeDirectory_ = dos_.dosPathOf(homeHost_);
    if (homeDirectory_.empty() || homeDirectory_.size() - 1 > kHomeDirectoryLimit) {
        std::fprintf(stderr, "\nDas Startverzeichnis ist fuer dieses Programm nicht erreichbar oder zu lang: %s\n",
                     homeHost_.c_str());
        std::exit(1);
    }
    // The default page directory and the other default files lie below the
    // home directory; cut to their settings' length they would name other files.
    if (!homeFitsDefaults(homeDirectory_)) {
        size_t longest = homeDirectory_.size();
        while (longest > 1 && !homeFitsDefaults(std::string(longest, 'X'))) --longest;
        std::fprintf(stderr,
                     "\nDas Startverzeichnis %s ist zu lang: als DOS-Pfad %zu Zeichen, hoechstens %zu passen in "
                     "die Vorgaben (PAGEDIR). Bitte aus einem kuerzeren Verzeichnis starten.\n",
                     homeHost_.c_str(), homeDirectory_.size() - 1, longest - 1);
        std::exit(1);
    }
    if (auto colours = hostSettings_.get("colours")) {
        const auto mode = parseColourMode(*colours);
        if (!mode) {
            std::fprintf(stderr, "%s\n", colourModeError(*colours).c_str());
            std::exit(1);
        }
        exactColours_ = *mode == ColourMode::Exact;
    }
    if (auto key = hostSettings_.get("userdatakey")) {
        if (auto parsed = parseUserDataKey(*key)) userData_.setKey(*parsed);
        else std::fprintf(stderr, "userdatakey: 20 Hexziffern erwartet\n");
    }

    // Until the window opens there is no mode to go back to at exit.
    graphicsModeSet_ = false;
    // Refuse to start where a long session would run out of memory later.
    {
        std::vector<uint8_t> probe;
        if (!reserve(probe, kMemoryTestSize)) exitWithMessage(FatalNoMemory);
    }
    // The driver image has room reserved before any driver is loaded.
    if (!reserve(driverImage_, kDriverImageSize)) exitWithMessage(FatalNoMemory);
    // Ticks drive the connection's timers and the page's flashing from now on.
    clock_ = std::make_unique<SystemTickClock>();
    clock_->installTickHandler([this] {
        timerTick(ticks_);
        if (renderer_) renderer_->tick();
    });
    installQuitSignals();
    // The adapter decides the screen mode, and the mode the font cells.
    selectAdapter();
    openDisplay();
    loadFonts();
    // A missing fixed file ends the start with its own message, before any
    // setting is read.
    checkFixedFiles();
    // /MI leaves the program keyboard-only.
    mousePresent_ = !commandLine_.options.noMouse;
    // Hercules has no palette; the others start from the standard levels.
    if (adapter_ != VideoAdapter::Hercules)
        for (int i = 0; i < 16; ++i) framebuffer_->setPaletteSlot(i, ColourTables::egaPaletteBits(i));
    // The archive's buffers are reserved up front so that storing a page
    // never fails for memory.
    if (!reserve(pageIndexBuffer_, kPageIndexSize) || !reserve(pageDataBuffer_, kPageDataSize))
        exitWithMessage(FatalNoMemory);
    // A missing or partial configuration leaves the defaults in place.
    configure();
    // The access needs the configuration (driver, path, decoder number).
    loadAndStartDriver();
    // The panel side is a setting, so the layout waits for the configuration.
    layout_ = makeScreenLayout(adapter_, panelSideFromSetting(settings_.MOUSEAREA));
    renderer_->applyLayout(pageLayoutFor(adapter_, static_cast<int>(panelSideFromSetting(settings_.MOUSEAREA))));
    applyDisplaySwitches();
    // The first page sees a decoder as the service expects it after power-on.
    decoder_->powerOn();
}

void Program::applyDisplaySwitches() {
    const bool colourAdapter = adapter_ != VideoAdapter::Hercules;
    RenderSettings& r = renderer_->settings();
    r.colours = colourAdapter && settings_.liveColours;
    r.attributes = settings_.ATTRIBUT == 0;
    r.reveal = settings_.BTXSHOW != 0;
    r.defaultForeground = clampColour(settings_.FOREGROUND);
    r.defaultBackground = clampColour(settings_.BACKGROUND);
    DecoderSettings& d = decoder_->settings();
    d.coloursOff = !r.colours;
    d.defaultForeground = r.defaultForeground;
    d.defaultBackground = r.defaultBackground;
}

void Program::selectAdapter() {
    if (auto forced = commandLine_.options.forcedAdapter) adapter_ = *forced;
    else if (auto a = hostSettings_.get("adapter")) {
        if (*a == "ega") adapter_ = VideoAdapter::EGA;
        else if (*a == "her") adapter_ = VideoAdapter::Hercules;
        else {
            if (*a != "vga") std::fprintf(stderr, "--adapter: ega, vga oder her; es bleibt bei VGA\n");
            adapter_ = VideoAdapter::VGA;
        }
    } else {
        adapter_ = VideoAdapter::VGA;
    }
}

void Program::openDisplay() {
    framebuffer_ = std::make_unique<Framebuffer>(adapter_, exactColours_);
    primitives_ = selectPrimitives(*framebuffer_);
    if (headless_) {
        std::vector<ScriptCommand> commands;
        if (auto path = hostSettings_.get("script")) {
            std::string source;
            if (files_.readFile(*path, source) != DosOk) {
                std::fprintf(stderr, "Skript nicht lesbar: %s\n", path->c_str());
                std::exit(1);
            }
            std::string error;
            if (!parseScript(source, commands, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                std::exit(1);
            }
        }
        script_ = std::make_unique<ScriptInput>(std::move(commands), *clock_);
        script_->setActions(this);
        // A headless macro run ends when the macro does; its waits must not
        // take the script's end for a quit.
        script_->setQuitAtEnd(!hostSettings_.has("macro"));
        input_ = script_.get();
    } else {
        WindowOptions wo;
        wo.scale = hostSettings_.number("scale", 0);
        wo.fullscreen = hostSettings_.has("fullscreen");
        std::string error;
        window_ = SdlHost::open(*framebuffer_, wo, error);
        if (!window_) {
            std::fprintf(stderr, "Kein Fenster: %s (ohne Anzeige: --headless)\n", error.c_str());
            exitWithMessage(FatalNoAdapter);
        }
        window_->setPresentSource(framebuffer_.get());
        input_ = window_.get();
    }
    graphicsModeSet_ = true;
}

void Program::loadFonts() {
    // The page renderer owns the character fonts: it reloads them when the
    // page format changes the cell height.
    decoder_ = std::make_unique<Decoder>();
    renderer_ = std::make_unique<PageRenderer>(*decoder_, *primitives_);
    renderer_->setFontDirectory(files_, homeHost_);
    renderer_->setFatalHandler([this](int message) { exitWithMessage(static_cast<uint16_t>(message)); });
    decoder_->setDisplay(renderer_.get());
    if (!renderer_->loadFonts(geometryOf(adapter_).textCellHeight)) exitWithMessage(FatalCharacterFont);
    if (menuFont_.loadMenuFont(files_, homeFile("MENUFONT.FNT")) != FontLoadResult::Loaded) exitWithMessage(FatalMenuFont);
    primitives_->setMenuFont(menuFont_.data().data(), menuFont_.data().size());
}

void Program::checkFixedFiles() {
    struct Fixed {
        const char* name;
        uint16_t message;
    };
    const Fixed files[] = {{"ZOZIZOZU.STR", FatalMessageFile},
                           {"ZOZIZOZU.MOD", FatalModemList},
                           {"ZOZIZOZU.DEC", FatalDecoderList},
                           {"NULL.DRV", FatalNullDriver},
                           {panelFileName(adapter_), FatalPanelBitmaps}};
    for (const Fixed& f : files) {
        // A pipe or device in its place is as good as missing.
        if (!dos_.fileExists(homeDirectory_ + f.name) || !files_.isFile(homeFile(f.name)))
            exitWithMessage(f.message);
        if (f.message == FatalMessageFile) {
            messages_ = std::make_unique<MessageFile>(files_, homeFile(f.name));
            if (!messages_->open()) exitWithMessage(FatalMessageFile);
            messageSink_ = std::make_unique<StderrMessages>(*messages_);
        }
        if (f.message == FatalPanelBitmaps) {
            PanelFileKind kind = adapter_ == VideoAdapter::VGA ? PanelFileKind::Colour : PanelFileKind::Mono;
            if (!panelFile_.open(files_, homeFile(f.name), kind)) exitWithMessage(FatalPanelBitmaps);
        }
    }
}

void Program::configure() {
    const bool hercules = adapter_ == VideoAdapter::Hercules;
    applyInterfaceColourDefaults(settings_, hercules);
    applyConfigDefaults(settings_, homeDirectory_, hercules);
    userData_.paths.path.fill(homeDirectory_);
    // Its problems go to standard error now and into boxes once the main
    // screen is up.
    HeldMessages held;
    readConfiguration(files_, settings_, homeFile("ZOZIZOZU.INI"), held, !hercules);
    for (const auto& [kind, number] : held.held) messageSink_->showMessage(kind, number);
    configMessages_ = std::move(held.held);
    if (commandLine_.options.standardColours) applyInterfaceColourDefaults(settings_, hercules);
    // --service=host[:port] chooses network access to that service, as the
    // access dialog would; the choice is kept in the configuration.
    if (auto service = hostSettings_.get("service")) {
        settings_.DRIVER = "NET.DRV";
        settings_.DECODERNO = 40;
        settings_.INDEX = 4;
        settings_.LANPATH = utf8ToCp437Lossy(*service).substr(0, 99);
    }
}

void Program::loadAndStartDriver() {
    DriverHostConfig host;
    for (int i = 0; i < 4; ++i)
        if (auto dev = hostSettings_.get("com" + std::to_string(i + 1))) host.comDevices[static_cast<size_t>(i)] = *dev;
    host.clock = clock_.get();
    host.lines = lines_;
    // ISDN: the dialled number reaches a TCP service through the bridge;
    // numbers without --isdn-map go to the decoder's LANPATH.
    std::vector<IsdnRoute> routes;
    for (const std::string& entry : hostSettings_.all("isdn-map")) {
        IsdnRoute route;
        if (parseIsdnRoute(entry, route))
            routes.push_back(route);
        else
            std::fprintf(stderr, "--isdn-map=%s: erwartet NUMMER=HOST[:PORT], wird nicht beachtet\n", entry.c_str());
    }
    host.makeCapi = [this, routes] {
        return std::make_unique<Capi>(
            std::make_unique<CapiTcpBridge>(routes, [this] { return cp437ToUtf8(settings_.LANPATH); }));
    };
    // Esc ends the access's waits, and so does a request to quit (a closed
    // window, a signal); other keys stay for the program.
    host.escapePressed = [this] {
        if (!input_) return quitSignalled();
        input_->pump();
        return input_->takeKeyIf(KeyEsc) || input_->quitRequested() || quitSignalled();
    };
    host.waitForLine = [this](int timeoutMs, const std::vector<int>& fds) {
        if (input_)
            input_->waitEvents(timeoutMs, fds);
        else
            pollDescriptors(timeoutMs, fds);
    };
    host.connectWaitMs = std::max(1, static_cast<int>(commandLine_.options.connectWaitSeconds)) * 1000;
    registerBuiltInDrivers(drivers_, host);
    registerDemoDriver(drivers_, files_, homeFile("DEMO"), lines_);
    DriverLocator locate = driverLocator();
    // Without a usable ISDN driver file the load falls back to the null
    // driver (and the settings with it); it is not started, as after a failed
    // ISDN start.
    const bool isdn = settings_.DECODERNO == DecoderIsdn;
    DriverLoadResult r = driverSlots_.loadDriver(settings_, drivers_, locate);
    if (r.fatalMessage) exitWithMessage(r.fatalMessage);
    const bool isdnLoaded = isdn && driverSlots_.driverName() == IsdnDriverName;
    int16_t result = 0;
    if (!isdn || isdnLoaded) {
        DriverExtra extra = settings_.DECODERNO == 40 ? DriverExtra::path(settings_.LANPATH)
                                                      : DriverExtra::modemCode(static_cast<uint16_t>(settings_.MODEMCODE));
        result = driverSlots_.driverInit(static_cast<uint16_t>(settings_.PORT), static_cast<uint16_t>(settings_.IRQ),
                                         static_cast<uint16_t>(settings_.BAUD), extra);
    }
    if (isdn && (!isdnLoaded || result < 0)) {
        // The ISDN adapter did not start: go on without access, and keep it so.
        std::fprintf(stderr, "ISDN-Zugang nicht verfuegbar; es geht ohne Zugang weiter.\n");
        settings_.DRIVER = std::string(NullDriverFile);
        settings_.DECODERNO = 0;
        settings_.INDEX = 0;
        if (isdnLoaded) {
            r = driverSlots_.loadDriver(settings_, drivers_, locate);
            if (r.fatalMessage) exitWithMessage(r.fatalMessage);
        }
    }
}

void Program::present() {
    if (window_) window_->present(*framebuffer_);
}

void Program::runMainLoop() {
    // The window layer: mouse, text cursor, input wait, window stack, dialogs.
    if (window_) pointerSink_ = std::make_unique<WindowPointer>(*window_, menuFont_);
    mouse_ = std::make_unique<Mouse>(adapter_, settings_, pointerSink_.get());
    mouse_->initMouse(mousePresent_);
    if (mousePresent_) mouse_->showPointer();
    textCursor_ = std::make_unique<TextCursor>(*primitives_, settings_, mouse_.get());
    inputWait_ = std::make_unique<InputWait>(*input_, *clock_, mouse_.get(), textCursor_.get());
    windows_ = std::make_unique<WindowStack>(*primitives_, screenGridOf(adapter_), textCursor_.get());
    dialogs_ = std::make_unique<DialogEngine>(DialogServices{*primitives_, settings_, *windows_, *inputWait_, *clock_,
                                                             textCursor_.get(), mouse_.get()});
    dialogMessages_ = std::make_unique<DialogMessages>(*dialogs_, *messages_);
    activeMessages_.target = dialogMessages_.get();
    if (headless_) activeMessages_.echo = messageSink_.get();

    connection_ = std::make_unique<OnlineConnection>(settings_, driverSlots_, *decoder_, *clock_, *input_, ticks_,
                                                     activeMessages_);
    OnlineConnection& conn = *connection_;
    decoder_->setByteSource(&conn);
    decoder_->setTerminalLink(&conn);
    typeAhead_ = std::make_unique<KeyboardTypeAhead>(*input_);
    decoder_->setTypeAhead(typeAhead_.get());
    conn.setLineWatch(lines_.get());
    conn.setCommandFiles(&dos_, homeDirectory_);
    conn.setConnectWaitSeconds(commandLine_.options.connectWaitSeconds);
    // While a menu, dialog or box is open, reception and page flashing pause.
    conn.hooks().windowOpen = [this] { return windows_->anyOpen() || slideShowRunning_; };
    conn.hooks().applyFlashClocks = [this] {
        renderer_->settings().windowOpen = windows_->anyOpen();
        renderer_->flashStep();
    };
    conn.hooks().blinkPageCursor = [this] { renderer_->cursorStep(); };
    conn.hooks().blinkTextCursor = [this] { textCursor_->blink(); };
    // The page on the screen is recorded as received, so that it can be stored so.
    conn.hooks().lineChanged = [this](bool up) { up ? recording_.start() : recording_.stop(); };
    conn.hooks().pageByte = [this](int b) { recording_.append(b, b == decoder_->settings().endOfPageByte); };
    conn.hooks().updateMenuStates = [this] {
        if (mainLoop_) mainLoop_->updateMenuStates();
    };

    inputWait_->setIdleHook([this] {
        connection_->idleStep();
        // A page comes in a burst: take what the line holds now, looking at
        // the keyboard between bytes, before the wait may block again.
        for (int n = 0; n < 8192 && !input_->keyWaiting(); ++n) {
            if (!connection_->receiveStep()) break;
            if (n % 64 == 63) input_->pump();
        }
    });
    inputWait_->setDescriptorHook([this] {
        // While a window is open received bytes wait in the driver: line
        // data must not wake the wait then.
        std::vector<int> fds;
        if (!windows_->anyOpen() && !slideShowRunning_) lines_->collect(fds);
        return fds;
    });

    menuBar_ = std::make_unique<MenuBar>(*primitives_, settings_, *messages_, *windows_, *inputWait_, mouse_.get());
    menuBar_->initMenus(mainMenuTable());
    menuBar_->setCommandKeys(keyCommandTable(), Command::Quit);
    menuBar_->makeMenuToggle(Command::Colours, renderer_->settings().colours);
    menuBar_->makeMenuToggle(Command::PlainDisplay, !renderer_->settings().attributes);
    menuBar_->makeMenuToggle(Command::Reveal, renderer_->settings().reveal);
    menuBar_->makeMenuToggle(Command::KeepAlive, conn.keepAliveLive());
    applyUserMenuTexts(*menuBar_, settings_);
    setPointerFields();
    menuBar_->setPointerFields(&pointerFields_);

    mainLoop_ = std::make_unique<MainLoop>(MainLoopParts{commandLine_.options, settings_, adapter_, *framebuffer_,
                                                         *primitives_, layout_, panelFile_, *decoder_, *renderer_,
                                                         conn, *inputWait_, *menuBar_, activeMessages_});
    menuBar_->setRedrawHandler([this] { mainLoop_->drawMainScreen(); });
    dialogs_->setScreenRedraw([this] { mainLoop_->drawMainScreen(); });
    // A termination signal and the end of a script quit without the question.
    mainLoop_->setQuitWithoutQuestion([this] { return quitSignalled() || (script_ && script_->finished()); });
    mainLoop_->setTerminalOutput([this](uint16_t message) {
        std::printf("\n%s\n", cp437ToUtf8(messages_->text(message, kFatalTextCapacity)).c_str());
        std::fflush(stdout);
    });
    mainLoop_->setCoveredQuery([this](PixelRect r) {
        if (!windows_->anyOpen()) return false;
        PixelRect w = pixelsOf(windows_->topWindow());
        // The saved image reaches one cell right and below (the shadow).
        w.x2 += 8;
        w.y2 += 14;
        return !(w.x2 < r.x1 || r.x2 < w.x1 || w.y2 < r.y1 || r.y2 < w.y1);
    });
    conn.setStatusSink(mainLoop_.get());
    mainLoop_->updateMenuStates();
    prepareMainLoop();
    if (auto macro = hostSettings_.get("macro")) runHeadlessMacro(*macro);
    else mainLoop_->run();
    // Settings changed during the run survive it; a failure is still shown
    // on the screen.
    BoxAndStderr exitMessages(dialogMessages_.get(), *messageSink_);
    writeConfiguration(files_, settings_, homeFile("ZOZIZOZU.INI", true), exitMessages);
    // The screen goes: what is left to say goes to the terminal.
    activeMessages_.target = messageSink_.get();
}

void Program::prepareMainLoop() {
    mainLoop_->drawMainScreen();
    for (const auto& [kind, number] : configMessages_) dialogMessages_->showMessage(kind, number);
    // The user's data and the country profile.
    std::string userFile = settings_.USERNAME.empty() ? std::string() : userDataFileName(settings_.USERNAME);
    userData_.loadAtStartUp(files_, settings_.USERNAME, userFile.empty() ? std::string() : homeFile(userFile),
                            activeMessages_);
    country_.loadCountryProfile(files_, settings_.COUNTRY, homeFile("ZOZIZOZU.LND"), activeMessages_, true);
    decoder_->settings().endOfPageByte = country_.profile.endOfPageByte();
    connection_->setCountryProfile(&country_.profile);
    showStartPage();
    pages_ = std::make_unique<PageDirectory>(files_, activeMessages_);
    pageStore_ = std::make_unique<PageStore>(*pages_, settings_);
    makePageOutput();
    pageDialogs_ = std::make_unique<PageDialogs>(PageDialogParts{
        *dialogs_, *pages_, activeMessages_, settings_,
        [this](int position) { showStoredPageAt(*pages_, *renderer_, position); },
        [this] { pageStore_->presetName({}); },
        [this](const std::string& typed) { return prepareCopyTarget(typed); }});
    openPageDirectory(settings_.PAGEDIR);
    mainLoop_->setStoredPageCount([this] { return pages_->isOpen() ? pages_->index().count() : 0; });
    mainLoop_->setCommandHandler([this](Command command) {
        if (command == Command::RunMacro) {
            runChosenMacro();
            return true;
        }
        const int n = commandNumber(command);
        if (n >= commandNumber(Command::FirstUserMacro) && n <= commandNumber(Command::LastUserMacro)) {
            // An entry without a macro file does nothing.
            const std::string& file = settings_.MA[n - commandNumber(Command::FirstUserMacro)];
            if (!trimmedView(file).empty()) runMacro(std::string(trimmedView(file)));
            return true;
        }
        return settingsDialogs_->run(command) || archiveCommand(command);
    });
    makeSettingsDialogs();
    makeMacroRunner();
    // Never with network access: then the dial field connects.
    mainLoop_->setDialMacro([this] { runMacro(homeDirectory_ + "ANWAHL.BPM"); });
    present();
    if (!commandLine_.options.startMacro.empty()) runMacro(commandLine_.options.startMacro);
}

void Program::setPointerFields() {
    pointerFields_.clear();
    pointerFields_.set(0, layout_.pageWindow, FieldPage);
    if (layout_.hasPanel()) pointerFields_.set(1, layout_.panel, FieldPanel);
    pointerFields_.set(2, layout_.keyBar, FieldKeyBar);
}

void Program::layOutScreen() {
    layout_ = makeScreenLayout(adapter_, panelSideFromSetting(settings_.MOUSEAREA));
    renderer_->applyLayout(pageLayoutFor(adapter_, settings_.MOUSEAREA));
    setPointerFields();
    if (mainLoop_) mainLoop_->drawMainScreen();
}

DriverLocator Program::driverLocator() {
    return [this](const std::string& dosName) -> std::optional<std::string> {
        std::string path = dosName.find_first_of(":\\") == std::string::npos ? homeDirectory_ + dosName : dosName;
        if (!dos_.fileExists(path)) return std::nullopt;
        return dos_.hostPath(path);
    };
}

void Program::applyPageColours() {
    RenderSettings& r = renderer_->settings();
    r.defaultForeground = clampColour(settings_.FOREGROUND);
    r.defaultBackground = clampColour(settings_.BACKGROUND);
    decoder_->settings().defaultForeground = r.defaultForeground;
    decoder_->settings().defaultBackground = r.defaultBackground;
}

void Program::makeSettingsDialogs() {
    SettingsDialogParts parts{*dialogs_,
                              settings_,
                              activeMessages_,
                              *messages_,
                              files_,
                              dos_,
                              homeDirectory_,
                              [this](const std::string& name, bool forCreate) { return homeFile(name, forCreate); },
                              adapter_ == VideoAdapter::Hercules,
                              {},
                              driverSlots_,
                              drivers_,
                              driverLocator(),
                              {},
                              userData_,
                              country_,
                              {},
                              {},
                              {},
                              {},
                              {},
                              {},
                              {}};
    parts.writeConfiguration = [this] {
        return writeConfiguration(files_, settings_, homeFile("ZOZIZOZU.INI", true), activeMessages_);
    };
    parts.resetDecoder = [this] {
        decoder_->powerOn();
        mainLoop_->drawMainScreen();
    };
    parts.countryChanged = [this] { decoder_->settings().endOfPageByte = country_.profile.endOfPageByte(); };
    parts.redrawMainScreen = [this] {
        applyPageColours();
        mainLoop_->drawMainScreen();
    };
    parts.toggleLiveColours = [this] {
        applyPageColours();
        mainLoop_->dispatch(Command::Colours);
    };
    parts.panelSideChanged = [this] { layOutScreen(); };
    parts.reopenPageDirectory = [this] { openPageDirectory(settings_.PAGEDIR); };
    parts.userMenuTextsChanged = [this] { applyUserMenuTexts(*menuBar_, settings_); };
    settingsDialogs_ = std::make_unique<SettingsDialogs>(std::move(parts));
}

void Program::makeMacroRunner() {
    MacroRunnerParts parts{settings_, userData_, dos_, files_, homeDirectory_, *clock_, *input_, *connection_,
                           *decoder_, *primitives_, true, {}, {}, {}, {}, {}, {}, {}, false};
    parts.vga = adapter_ == VideoAdapter::VGA;
    parts.pages = [this]() -> const PageDirectory* { return pages_.get(); };
    parts.messageBox = [this](int kind, const std::vector<std::string>& lines) {
        // A headless run whose script has ended has nobody to answer a box.
        if (script_ && script_->finished()) return kind == MacroBoxSingleStep ? int(MacroStepContinue) : int(AnswerOk);
        return messageBox(*dialogs_, kind, lines);
    };
    parts.messageText = [this](uint16_t number) { return messages_->text(number); };
    parts.waitTick = [this] { inputWait_->waitForInputUntil(EventKey, clock_->elapsedTicks() + 1); };
    parts.redrawScreen = [this] { mainLoop_->drawMainScreen(); };
    parts.present = [this] { present(); };
    parts.printBytes = [this](std::string_view bytes) {
        std::unique_ptr<PrinterPort> port = printerPort(settings_.PRINTNO);
        if (!port || !port->open()) return false;
        const bool written = port->write(bytes) == bytes.size();
        return port->close() && written;
    };
    parts.boxesToStderr = headless_;
    macroCommands_ = makeProgramMacroCommands(*this);
    macros_ = std::make_unique<MacroRunner>(std::move(parts), *macroCommands_);
    if (auto key = hostSettings_.get("macro-scramble-key")) {
        if (auto parsed = parseTextScrambleKey(*key)) macros_->setScrambleKey(*parsed);
        else std::fprintf(stderr, "macro-scramble-key: 14 Hexziffern erwartet\n");
    }
}

int Program::runMacro(const std::string& dosName) {
    if (!macros_ || macros_->state().level > 0) return 0;
    const int result = macros_->runMacroFile(dosName);
    present();
    return result;
}

void Program::runChosenMacro() {
    // The name is asked for in the MAKRO directory; the run comes back to
    // the directory it started from.
    const std::string remembered = dos_.currentDirectory();
    std::string last = settings_.MAKRO;
    const size_t cut = last.find_last_of("\\:");
    if (cut != std::string::npos) {
        std::string directory = last.substr(0, cut + 1);
        if (directory.size() > 3 && directory.back() == '\\') directory.pop_back();
        dos_.changeDirectory(directory);
        last = last.substr(cut + 1);
    }
    const std::string typed = askMacroFileName(*dialogs_, last);
    if (!typed.empty()) {
        std::string name = replaceExtension(std::string(typed), ".BPM");
        // MAKRO keeps the full path of the file chosen.
        const bool relative = name.find_first_of("\\:") == std::string::npos;
        settings_.MAKRO = (relative ? dos_.currentDirectory() + name : name).substr(0, 99);
        runMacro(name);
    }
    dos_.changeDirectory(remembered);
}

void Program::runHeadlessMacro(const std::string& name) {
    // A host path (absolute or relative to the start directory) or a DOS name.
    std::string dosName = name;
    if (name.find('\\') == std::string::npos && !(name.size() > 1 && name[1] == ':')) {
        const std::string host = name.front() == '/' ? name : homeHost_ + "/" + name;
        const std::string dos = dos_.dosPathOf(host);
        if (!dos.empty()) dosName = dos;
    }
    if (dosName.size() > 1 && dosName.back() == '\\') dosName.pop_back();
    const int result = macros_->runQuietly(dosName);
    macros_->reportOutcome();
    if (result != 0) macroFailed_ = true;
    if (auto out = hostSettings_.get("macro-vars")) {
        if (files_.writeFile(*out, macros_->variableListing()) != DosOk) {
            std::fprintf(stderr, "--macro-vars: %s nicht schreibbar\n", out->c_str());
            macroFailed_ = true;
        }
    }
}

bool Program::archiveCommand(Command command) {
    switch (command) {
    case Command::StorePage:
        // The name is made from the page; the recording counts only while online.
        pageStore_->storePage("", settings_.FORMAT, *decoder_, clock_->now(), recording_.page());
        return true;
    case Command::SavePageAs: pageOutput_->savePageAs(); return true;
    case Command::PrintPage: pageOutput_->printPage(); return true;
    case Command::PrintDirectory: pageOutput_->printDirectoryListing(); return true;
    case Command::LoadPage: pageDialogs_->loadPageDialog(); return true;
    case Command::DeletePages: pageDialogs_->deletePagesDialog(); return true;
    case Command::CopyPages: pageDialogs_->copyPagesDialog(); return true;
    case Command::RenamePage: pageDialogs_->renamePageDialog(); return true;
    case Command::NextStoredPage: showNeighbourPage(1); return true;
    case Command::PreviousStoredPage: showNeighbourPage(-1); return true;
    case Command::SlideShow: slideShow(true); return true;
    case Command::ChangeDirectory: changeDirectory(false); return true;
    case Command::NewDirectory: changeDirectory(true); return true;
    case Command::DeleteAllPages: deleteAllPages(); return true;
    case Command::RestoreDirectory: restoreDirectory(); return true;
    default: return false;
    }
}

void Program::slideShow(bool withDialog) {
    SlideShow show({*pages_, *renderer_, *primitives_, settings_, *inputWait_, *clock_, activeMessages_, mouse_.get(),
                    [this] {
                        layout_ = makeScreenLayout(adapter_, panelSideFromSetting(settings_.MOUSEAREA));
                        renderer_->applyLayout(pageLayoutFor(adapter_, settings_.MOUSEAREA));
                    },
                    [this] { mainLoop_->drawMainScreen(); }});
    pageStore_->presetName({});
    slideShowRunning_ = true;
    if (withDialog) slideShowDialog(*dialogs_, show, settings_, activeMessages_);
    else show.runSlideShow();
    slideShowRunning_ = false;
}

void Program::changeDirectory(bool newDirectory) {
    std::string browse = dos_.currentDirectory();
    if (newDirectory) {
        // The folder that holds the current page directory.
        const std::string& index = settings_.PAGEDIR;
        const size_t directoryEnd = index.rfind('\\');
        if (directoryEnd != std::string::npos && directoryEnd > 0) {
            const size_t parentEnd = index.rfind('\\', directoryEnd - 1);
            if (parentEnd != std::string::npos) browse = index.substr(0, parentEnd + 1);
        }
    }
    changeDirectoryDialog({*dialogs_, dos_, activeMessages_, shownDirectoryName(*pages_),
                           [this](const std::string& path) { return openPageDirectory(path); }},
                          browse, newDirectory);
}

void Program::deleteAllPages() {
    // Never the root, the start directory or the working directory.
    std::vector<std::string> refused{"/", homeHost_};
    if (auto working = dos_.hostPath(dos_.currentDirectory())) refused.push_back(*working);
    const DeleteAllResult result = zz::deleteAllPages(
        {*pages_, *dialogs_, activeMessages_, settings_, *clock_, std::move(refused), [this] { present(); }});
    if (result == DeleteAllResult::Failed && !pages_->isOpen()) {
        // What is left of it stays current; its pages can be restored.
        openPageDirectory(settings_.PAGEDIR);
    } else if (result == DeleteAllResult::Deleted) {
        dos_.changeDirectory(homeDirectory_);
        pageStore_->presetName({});
        openPageDirectory(homeDirectory_ + "STANDARD.BPV");
        mainLoop_->drawMainScreen();
    }
}

void Program::restoreDirectory() {
    if (!pages_->isOpen() || !offerRestore()) return;
    openPageDirectory(settings_.PAGEDIR);
}

void Program::makePageOutput() {
    printPicture_ = std::make_unique<PrintPicture>(files_, homeHost_);
    PageOutputParts parts{settings_, activeMessages_, dos_, homeHost_, *pages_, *pageStore_, *decoder_, *renderer_,
                          *clock_};
    parts.dialogs = dialogs_.get();
    parts.recording = [this] { return recording_.page(); };
    parts.picture = [this](bool defaultColours) -> const Framebuffer& {
        return printPicture_->draw(*decoder_, *framebuffer_, renderer_->settings(), renderer_->window(), defaultColours);
    };
    parts.escapePressed = [this] {
        bool escape = false;
        input_->pump();
        while (input_->keyWaiting())
            if (input_->takeKey() == KeyEsc) escape = true;
        return escape;
    };
    parts.printerPort = [this](int port) { return printerPort(port); };
    parts.tiffStatus = [this](bool writing) { connection_->showStatus(writing ? StatusTiff : StatusState); };
    parts.messageText = [this](uint16_t number) { return messages_->text(number); };
    parts.rightEdge = [this] { return renderer_->window().right; };
    pageOutput_ = std::make_unique<PageOutput>(std::move(parts));
}

void Program::showNeighbourPage(int step) {
    const int count = pages_->index().count();
    if (count <= 0) return;
    // A name set for the next store belonged to the page that is going.
    pageStore_->presetName({});
    showStoredPageAt(*pages_, *renderer_, ((pages_->currentPosition() + step) % count + count) % count);
}

bool Program::resolvePageDirectory(const std::string& path, std::string& indexPath, std::string& host) {
    indexPath = pageIndexPath(path, dos_.currentDirectory());
    const size_t slash = indexPath.rfind('\\');
    const std::string directory = slash == std::string::npos ? std::string() : indexPath.substr(0, slash);
    // A directory that cannot even be named on the host is unusable.
    if (directory.empty() || dos_.resolve(directory, true, host) != 0) {
        activeMessages_.showMessage(BoxError, MessageDirectoryUnusable);
        return false;
    }
    return true;
}

std::string Program::prepareCopyTarget(const std::string& typed) {
    std::string indexPath, host;
    if (!resolvePageDirectory(typed, indexPath, host)) return {};
    return preparePageCopyTarget(files_, activeMessages_, host, settings_.SORT != 0);
}

bool Program::openPageDirectory(const std::string& path) {
    std::string indexPath, host;
    if (!resolvePageDirectory(path, indexPath, host)) return false;
    const OpenResult opened = pages_->open(host, settings_.SORT != 0);
    if (opened == OpenResult::Failed) return false;
    settings_.PAGEDIR = indexPath;
    // An unreadable index is rebuilt from the page files only when the user
    // agrees; until then the directory stores nothing.
    // Read again as written; asked once only, whatever the reading answers.
    if (opened == OpenResult::Broken && offerRestore())
        return pages_->open(host, settings_.SORT != 0) != OpenResult::Failed;
    return true;
}

bool Program::offerRestore() {
    const std::string question = "Verzeichnis " + dosUpper(utf8ToCp437Lossy(pages_->name(), '_')) + " restaurieren?";
    if (messageBox(*dialogs_, BoxTitleQuestion | BoxFlagYesNo | BoxFlagHelp, {question}) != AnswerOk) return false;
    return pages_->restorePageDirectory(settings_.SORT != 0);
}

void Program::showStartPage() {
    // The start page 0000.PIC of the current directory, shown as stored.
    auto path = dos_.hostPath("0000.PIC");
    if (!path || !dos_.fileExists("0000.PIC")) return;
    DosFile file;
    if (file.open(dos_, "0000.PIC", DosOpenMode::Read) != 0) return;
    long size = file.size();
    if (size <= 0) return;
    std::vector<uint8_t> data;
    if (!reserve(data, static_cast<size_t>(size))) {
        activeMessages_.showMessage(BoxError, 11);
        return;
    }
    long got = file.read(data.data(), data.size());
    if (got <= 0) return;
    decoder_->replayStoredPage(data.data(), static_cast<size_t>(got));
}

bool Program::screenshot(const std::string& hostPath) { return writePng(hostPath, *framebuffer_); }

bool Program::dumpPage(const std::string& hostPath) {
    return files_.writeFile(hostPath, pageTextUtf8(decoder_->page())) == DosOk;
}

bool Program::pageContains(const std::string& cp437Text) {
    const PageMemory& page = decoder_->page();
    for (int row = 0; row < page.rows; ++row)
        if (page.rowText(0, row, kPageColumns).find(cp437Text) != std::string::npos) return true;
    return false;
}

void Program::shutdown() {
    // Release in the reverse order of start-up, so nothing still drawing
    // finds its resources gone.
    panelFile_.close();
    mousePresent_ = false;
    // A connection left open would go on costing the user money.
    if (connection_ && connection_->connectionState() != StateOffline) connection_->hangUpForExit();
    if (driverSlots_.driverLoaded()) driverSlots_.driverShutdown(DriverOpShutdown, 0);
    // No tick may reach objects that are about to go.
    if (clock_) clock_->removeTickHandler();
    macros_.reset();
    macroCommands_.reset();
    mainLoop_.reset();
    menuBar_.reset();
    activeMessages_.target = messageSink_.get();
    dialogMessages_.reset();
    dialogs_.reset();
    windows_.reset();
    inputWait_.reset();
    textCursor_.reset();
    mouse_.reset();
    pointerSink_.reset();
    connection_.reset();
    if (decoder_) decoder_->setTypeAhead(nullptr);
    typeAhead_.reset();
    renderer_.reset();
    decoder_.reset();
    menuFont_.release();
    pageIndexBuffer_ = {};
    pageDataBuffer_ = {};
    driverImage_ = {};
    // The window goes last: everything that drew into it is gone by now.
    if (graphicsModeSet_) {
        window_.reset();
        graphicsModeSet_ = false;
    }
}

void Program::exitWithMessage(uint16_t number) {
    if (exiting_) std::_Exit(number ? 1 : 0);
    exiting_ = true;
    shutdown();
    int failures = script_ ? script_->failures() : 0;
    if (number != 0) {
        std::string text;
        if (!messages_) messages_ = std::make_unique<MessageFile>(files_, homeFile("ZOZIZOZU.STR"));
        messages_->lookupMessage(number, text, kFatalTextCapacity);
        messages_.reset();
        std::printf("\n%s\n", cp437ToUtf8(text).c_str());
        std::fflush(stdout);
        std::exit(1);
    }
    messages_.reset();
    std::fflush(stdout);
    std::exit(failures || macroFailed_ ? 1 : 0);
}

}  // namespace zz
