#pragma once
// The dialogs of the settings menu: the access to the service (modem list,
// decoder list and their parameters), the printer, page storage, screen,
// interface colours, keep-alive, user menu, the subscriber's data with its
// search paths, and the country.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "access/driver_registry.h"
#include "access/driver_slots.h"
#include "common/message_sink.h"
#include "config/config.h"
#include "config/country_profile.h"
#include "config/user_data.h"
#include "messages/message_file.h"
#include "platform/dos_files.h"
#include "platform/file_system.h"
#include "ui/command.h"
#include "ui/dialog_engine.h"

namespace zz {

// Messages the settings dialogs show.
enum SettingsMessage : uint16_t {
    MessageSettingsNoMemory = 12,        // dialog or list cannot be made
    MessageColourNameMissing = 32,       // element name missing in the message file
    MessageUserFileUnreadable = 60,
    MessageUserFileNotWritten = 61,
    MessageUserFileNotDeleted = 62,
    MessageAskDeleteUserFile = 63,
    MessageDecoderListMissing = 70,
    MessageIsdnNotStarted = 75,
    MessageIsdnNumberEmpty = 76,
    MessageModemListMissing = 80,
    MessageModemCodeRefused = 81,
    MessageModemListNotWritten = 82,
    MessageDriverNotLoaded = 90,
    MessageNetworkPathError = 98,
    MessageSearchPathUnusable = 102,
    MessageUserFileNameEmpty = 902,
};

// What the dialogs reach beyond the settings they edit. Hooks left empty do
// nothing.
struct SettingsDialogParts {
    DialogEngine& dialogs;
    Settings& settings;
    MessageSink& messages;
    MessageFile& messageFile;  // the element names of "Farben"
    FileSystem& files;         // list files and user data files (host paths)
    DosFileSystem& dos;        // working directory, search path directories
    std::string homeDirectory;  // DOS form with its trailing backslash
    // Host path of a fixed file of the home directory, found in any letter
    // case; with `forCreate` the path to create it under when it is missing.
    std::function<std::string(const std::string& name, bool forCreate)> homeFile;
    bool hercules = false;  // monochrome adapter: no colour display to switch

    // Writes ZOZIZOZU.INI; 1 when written (a failure has shown its message).
    std::function<int()> writeConfiguration;

    // The access driver in use and the drivers that can be loaded.
    DriverSlots& driver;
    const DriverRegistry& drivers;
    DriverLocator locateDriver;
    // Resets the decoder as at start-up, once a newly chosen access is running.
    std::function<void()> resetDecoder;

    // The subscriber's data and the country profile.
    UserDataStore& userData;
    CountryState& country;
    // A country profile was loaded: the end-of-page byte follows it.
    std::function<void()> countryChanged;

    // The screen.
    std::function<void()> redrawMainScreen;
    // The colour toggle of the menu: flips the live colour display, redraws the page.
    std::function<void()> toggleLiveColours;
    // The panel side changed: lay the screen out anew, clear it and draw it.
    std::function<void()> panelSideChanged;
    // Opens PAGEDIR again, so that its list follows a new sort order.
    std::function<void()> reopenPageDirectory;
    // ME0-ME19 changed: the user menu's entries take them.
    std::function<void()> userMenuTextsChanged;

    // The macro recorder: records the line OPTION <subWord> <argument>.
    // Empty while nothing is recorded.
    std::function<void(std::string_view subWord, std::string_view argument)> recordOption;
};

class SettingsDialogs {
public:
    explicit SettingsDialogs(SettingsDialogParts parts) : p_(std::move(parts)) {}

    // Runs the dialog of a settings-menu command; false for any other command.
    bool run(Command command);

    void runModemDialog();
    void runDecoderDialog();
    void runPrinterDialog();
    void runScreenDialog();
    void runColourDialog();
    void runPageStorageDialog();
    void runKeepAliveDialog();
    void runUserMenuDialog();
    void runUserDataDialog();
    void runSearchPathDialog();
    void runCountryDialog();

    SettingsDialogParts& parts() { return p_; }

private:
    SettingsDialogParts p_;
};

}  // namespace zz
