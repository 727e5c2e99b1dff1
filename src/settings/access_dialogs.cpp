// Placeholder until the dialogs are built: the commands do nothing yet.
#include "settings/settings_dialogs.h"

namespace zz {

void SettingsDialogs::runModemDialog() {}
void SettingsDialogs::runDecoderDialog() {}

}  // namespace zz
