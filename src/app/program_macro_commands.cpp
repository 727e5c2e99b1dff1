/*
 * Carries out macro commands on the running program: each command arrives at ProgramMacroCommands,
 * which passes it to HostMacroCommands, and that acts through ProgramMacroHost on the program's
 * own parts. Page archive commands take a further step through a MacroArchivePages object, which
 * reaches the program by references and callbacks. Most other calls go straight to the subsystem
 * concerned and turn its answer into a macro result code. The host keeps little state of its own,
 * chiefly the printer port opened by one command and written to by later ones. The Program must
 * outlive these objects.
 */
#include "app/program_macro_commands.h"

#include <optional>
#include <string>
#include <vector>

#include "app/macro_dialog_view.h"
#include "app/program.h"
#include "archive/stored_page_view.h"
#include "macro/macro_archive_pages.h"
#include "macro/macro_command_host.h"
#include "macro/macro_commands.h"
#include "macro/macro_errors.h"
#include "platform/code_page.h"
#include "platform/shell.h"
#include "ui/message_box.h"

namespace zz {

namespace {

constexpr uint16_t MessagePrinterNotReady = 995;
constexpr uint16_t MessageUserDataUnreadable = 60;
// Upper limit of questions within one printerBytes call, counted over the whole call and not per
// piece written.
constexpr int kPrinterRetries = 20;

}  // namespace

class ProgramMacroHost : public MacroCommandHost {
public:
    // The page directory, page store and decoder are dereferenced while archive_ is being built,
    // so all three must exist before a host is made. The lambdas look at the program only when
    // called and so see its state at that moment.
    explicit ProgramMacroHost(Program& program)
        : p_(program),
          archive_({*program.pages_, *program.pageStore_, program.settings_, *program.decoder_,
                    [&program] { return program.clock_->now(); }, [&program] { return program.recording_.page(); },
                    [&program](int index) { return showStoredPageAt(*program.pages_, *program.renderer_, index); },
                    [&program](const std::string& directory) { return program.prepareCopyTarget(directory); },
                    [&program](std::string_view dosPath) {
                        return exportHostPath(program.dos_, dosPath, program.homeHost_);
                    },
                    [&program](const std::string& dosPath) { return program.openPageDirectory(dosPath); },
                    [&program] { return program.dos_.currentDirectory(); },
                    [&program] {
                        // Never the root, the start directory or the working directory.
                        std::vector<std::string> refused{"/", program.homeHost_};
                        // Looked up at each call, because a macro can change the working directory
                        // between two commands. If it has no host path, the list holds just the
                        // first two entries.
                        if (auto working = program.dos_.hostPath(program.dos_.currentDirectory()))
                            refused.push_back(*working);
                        return refused;
                    }}) {}

    FileSystem& files() override { return p_.files_; }
    int resolvePath(std::string_view dosPath, bool forCreate, std::string& hostPath) override {
        return p_.dos_.resolve(dosPath, forCreate, hostPath);
    }

    void showInformation(std::string_view text) override {
        if (p_.dialogs_) messageBox(*p_.dialogs_, BoxInformation, {text});
    }

    void showMessage(int kind, uint16_t number) override { p_.activeMessages_.showMessage(kind, number); }

    Settings& settings() override { return p_.settings_; }
    // Spreads the COLORS setting to the places that keep their own switch; the decoder's is
    // inverted. COLORS = 0 gives liveColours false, the renderer's colours false and the decoder's
    // coloursOff true. The layout comes last so that the screen is drawn with the new values.
    void screenSettingsChanged() override {
        Settings& s = p_.settings_;
        s.liveColours = s.COLORS != 0;
        p_.renderer_->settings().colours = s.liveColours;
        p_.decoder_->settings().coloursOff = !s.liveColours;
        p_.applyPageColours();
        p_.layOutScreen();
    }
    bool readDecoderList(std::string& bytes) override {
        return p_.files_.readFile(p_.homeFile("ZOZIZOZU.DEC"), bytes, 1 << 20) == 0;
    }
    // The old driver is shut down before the new one is loaded and started from the current
    // settings. A fatal message at either step ends in MacroErrorDriverStart, and so does an ISDN
    // fallback, even though that start has no fatal message.
    int restartAccess() override {
        DriverLocator locate = p_.driverLocator();
        DriverSlots& slots = p_.driverSlots_;
        slots.driverShutdown();
        if (slots.loadDriver(p_.settings_, p_.drivers_, locate).fatalMessage) return MacroErrorDriverStart;
        const DriverStartResult started = slots.startDriver(p_.settings_, p_.drivers_, locate);
        return started.isdnFellBack || started.fatalMessage ? MacroErrorDriverStart : MacroOk;
    }
    void modemCodeChanged() override {
        p_.driverSlots_.driverControl(7, static_cast<uint16_t>(p_.settings_.MODEMCODE));
    }
    // Only the answer 1 counts as loaded. Any other answer is reported to the user in a box, while
    // the macro still receives MacroOk and goes on.
    int loadUserData(std::string_view name) override {
        const std::string file = userDataFileName(std::string(name));
        if (p_.userData_.loadUserData(p_.files_, name, p_.homeFile(file), p_.settings_.USERNAME) == 1) return MacroOk;
        p_.activeMessages_.showMessage(BoxError, MessageUserDataUnreadable);
        return MacroOk;
    }
    // The argument is not used: the country comes from the COUNTRY setting, which must therefore
    // be set before this call. The decoder has its own end-of-page byte, so it is copied over
    // after the profile is loaded; otherwise the decoder would go on looking for the previous
    // country's byte.
    int loadCountry(std::string_view) override {
        p_.country_.loadCountryProfile(p_.files_, p_.settings_.COUNTRY, p_.homeFile("ZOZIZOZU.LND"), p_.activeMessages_,
                                       true);
        p_.decoder_->settings().endOfPageByte = p_.country_.profile.endOfPageByte();
        return MacroOk;
    }

    // Without a dialog engine the macro gets an error code, and fields and button stay as the
    // caller set them.
    int runMacroDialog(const MacroDialog& d, InputFieldTexts& fields, int& button) override {
        if (!p_.dialogs_) return MacroErrorDialogOpen;
        return showMacroDialog(*p_.dialogs_, d, fields, button);
    }

    // Off unless the host option macro-shell is given with exactly the value "on"; a missing
    // option or any other value answers false.
    bool shellTakesServiceText() const override {
        const auto it = p_.commandLine_.hostOptions.find("macro-shell");
        return it != p_.commandLine_.hostOptions.end() && it->second == "on";
    }
    int runShell(std::string_view command) override {
        // The zz:: is needed: inside the class the plain name finds this method, which would
        // accept the converted string and call itself without end. The command is converted
        // because macro text is in code page 437 and the host expects UTF-8.
        const int result = zz::runShell(cp437ToUtf8(command));
        if (p_.mainLoop_) p_.mainLoop_->drawMainScreen();
        return result;
    }

    // Answers 0 while there is no connection object, so the state can be asked for at any time.
    int16_t connectionState() const override { return p_.connection_ ? p_.connection_->connectionState() : 0; }
    int connect() override { return p_.connection_->connect(); }
    void disconnect() override { p_.connection_->disconnect(); }
    int sendText(std::string_view text, bool raw) override { return p_.connection_->sendText(text, raw); }
    int waitForText(int seconds, std::string_view text) override {
        return p_.connection_->waitForText(seconds, text);
    }
    int waitForRowText(int seconds, int row, std::string_view text) override {
        return p_.connection_->waitForRowText(seconds, row, text);
    }
    int pause(int seconds) override { return p_.connection_->pause(seconds); }
    void endOfPageMark(MacroText& out) const override { out.assign(p_.country_.profile.endOfPageText()); }
    // The main loop's commands toggle, so the present state is read first and the command sent
    // only when something has to change. Mode 1 asks for on, mode 2 toggles regardless, other
    // values ask for off. With Reveal off, mode 1 dispatches (false differs from true) and mode 0
    // does nothing. For PlainDisplay the state compared is the renderer's attributes flag. Without
    // a main loop the call has no effect.
    void setDisplaySwitch(MacroDisplaySwitch which, int mode) override {
        if (!p_.mainLoop_) return;
        const RenderSettings& r = p_.renderer_->settings();
        bool on = false;
        Command command = Command::PlainDisplay;
        switch (which) {
        case MacroDisplaySwitch::PlainDisplay: on = r.attributes; break;
        case MacroDisplaySwitch::Reveal:
            on = r.reveal;
            command = Command::Reveal;
            break;
        case MacroDisplaySwitch::Colours:
            on = p_.settings_.liveColours;
            command = Command::Colours;
            break;
        case MacroDisplaySwitch::KeepAlive:
            on = p_.connection_->keepAliveLive();
            command = Command::KeepAlive;
            break;
        }
        if (mode == 2 || on != (mode == 1)) p_.mainLoop_->dispatch(command);
    }
    // Only asks the main loop to quit; the call returns and the macro is not cut short here.
    void endProgram() override {
        if (p_.mainLoop_) p_.mainLoop_->requestQuit();
    }

    int pageRows() const override { return p_.decoder_->page().rows; }
    void rowText(int column, int row, int count, MacroText& out) const override {
        out.assign(p_.decoder_->page().rowText(column, row, count));
    }

    int pageCount() override { return archive_.pageCount(); }
    int findPage(std::string_view name) override { return archive_.findPage(name); }
    int currentPage() override { return archive_.currentPage(); }
    int showPage(int index) override { return archive_.showPage(index); }
    int storePage(std::string_view name) override { return archive_.storePage(name); }
    int printScreen() override { return p_.pageOutput_->printPage() ? MacroOk : MacroErrorPrinterNotReady; }
    int deletePage(int index) override { return archive_.deletePage(index); }
    int renamePage(int index, std::string_view newName) override { return archive_.renamePage(index, newName); }
    int copyPage(int index, std::string_view directory) override { return archive_.copyPage(index, directory); }
    int printDirectory() override {
        return p_.pageOutput_->printDirectoryListing() ? MacroOk : MacroErrorPrinterNotReady;
    }
    int deleteDirectory() override { return archive_.deleteDirectory(); }
    int changeDirectory(std::string_view name) override { return archive_.changeDirectory(name); }
    // An empty index opens no dialog and still counts as success. What the user does in the dialog
    // does not reach the macro.
    int listDirectory() override {
        if (p_.pages_->index().count() > 0) p_.pageDialogs_->loadPageDialog();
        return MacroOk;
    }
    int restoreDirectory() override { return archive_.restoreDirectory(); }
    int slideShow(int seconds, bool graphicPagesOnly) override {
        // The setting has 16 bits, so longer times are cut to its largest value: 40000 seconds
        // become 32767 instead of wrapping to a negative number. Both settings keep their new
        // values after the show, which is started without its dialog and so reads them from there.
        p_.settings_.DIATIME = static_cast<int16_t>(std::min(seconds, 32767));
        p_.settings_.DIAPAGES = graphicPagesOnly ? 2 : 4;
        p_.slideShow(false);
        return MacroOk;
    }

    // Opens the port PRINTNO names and keeps it for the printerBytes calls that follow. A port
    // that fails to open is dropped at once, so that printerBytes sees a null pointer and answers
    // 1. Calling this again replaces the earlier port.
    int printerInitialise() override {
        printer_ = p_.printerPort(p_.settings_.PRINTNO);
        if (printer_ && printer_->open()) return 0;
        printer_.reset();
        return 1;
    }
    int printerBytes(std::string_view bytes) override {
        if (!printer_) return 1;
        // What the printer does not take is asked about; OK tries it again.
        // The retries are bounded so that a box answered without a user
        // (headless) cannot keep the macro here.
        for (int asked = 0; !bytes.empty();) {
            const std::size_t written = printer_->write(bytes);
            // A port may take just part of the bytes; the rest stays in the view for the next
            // round. The std::min keeps the step within the view, since removing more than it
            // holds is undefined.
            bytes.remove_prefix(std::min(written, bytes.size()));
            if (bytes.empty()) break;
            // For a port that takes nothing, the loop writes 21 times and asks 20 times: after the
            // 21st write asked is 21, and the call gives up without another question.
            if (++asked > kPrinterRetries || !askPrinter()) return 1;
        }
        return 0;
    }

private:
    // With no message target set, ActiveMessages answers AnswerOk by itself, which here means "try
    // again".
    bool askPrinter() { return p_.activeMessages_.showMessage(BoxQuestion, MessagePrinterNotReady) == AnswerOk; }

    Program& p_;
    MacroArchivePages archive_;
    std::unique_ptr<PrinterPort> printer_;
};

namespace {

// The commands together with the host they act through.
class ProgramMacroCommands : public MacroCommands {
public:
    explicit ProgramMacroCommands(Program& program) : host_(program), commands_(host_) {}
    void resetForRun() override { commands_.resetForRun(); }
    int run(MacroCommandCall& call) override { return commands_.run(call); }
    int dataFileCount(int16_t& count) override { return commands_.dataFileCount(count); }

private:
    // Must stay declared before commands_, which is constructed from it; members are built in this
    // order and destroyed in reverse.
    ProgramMacroHost host_;
    HostMacroCommands commands_;
};

}  // namespace

// Call this once the page directory, page store and decoder exist, since the host's constructor
// dereferences them. The caller owns the result.
std::unique_ptr<MacroCommands> makeProgramMacroCommands(Program& program) {
    return std::make_unique<ProgramMacroCommands>(program);
}

}  // namespace zz
