// Placeholder until the dialogs are built: the commands do nothing yet.
#include "settings/settings_dialogs.h"

namespace zz {

void SettingsDialogs::runColourDialog() {}

}  // namespace zz
