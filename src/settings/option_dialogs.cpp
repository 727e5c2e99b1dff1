// Placeholder until the dialogs are built: the commands do nothing yet.
#include "settings/settings_dialogs.h"

namespace zz {

void SettingsDialogs::runPrinterDialog() {}
void SettingsDialogs::runScreenDialog() {}
void SettingsDialogs::runPageStorageDialog() {}
void SettingsDialogs::runKeepAliveDialog() {}
void SettingsDialogs::runUserMenuDialog() {}

}  // namespace zz
