// Placeholder until the dialogs are built: the commands do nothing yet.
#include "settings/settings_dialogs.h"

namespace zz {

void SettingsDialogs::runUserDataDialog() {}
void SettingsDialogs::runSearchPathDialog() {}
void SettingsDialogs::runCountryDialog() {}

}  // namespace zz
