// Which dialog a settings-menu command opens.
#include "settings/settings_dialogs.h"

namespace zz {

bool SettingsDialogs::run(Command command) {
    switch (command) {
    case Command::UserDataDialog: runUserDataDialog(); return true;
    case Command::DecoderDialog: runDecoderDialog(); return true;
    case Command::ModemDialog: runModemDialog(); return true;
    case Command::PrinterDialog: runPrinterDialog(); return true;
    case Command::ScreenDialog: runScreenDialog(); return true;
    case Command::ColourDialog: runColourDialog(); return true;
    case Command::PageStorageDialog: runPageStorageDialog(); return true;
    case Command::KeepAliveDialog: runKeepAliveDialog(); return true;
    case Command::CountryDialog: runCountryDialog(); return true;
    case Command::UserMenuDialog: runUserMenuDialog(); return true;
    default: return false;
    }
}

}  // namespace zz
