// The dialog "Suchpfade": the four directories of the subscriber's messages,
// answer pages, info pages and telesoftware. A directory that is missing is
// created; one that can be neither found nor created gives way to the home
// directory.
#include <array>
#include <string>

#include "common/file_helpers.h"
#include "common/text_helpers.h"
#include "settings/option_dialog_fields.h"
#include "settings/settings_dialogs.h"
#include "ui/controls_button_group.h"
#include "ui/controls_edit_field.h"

namespace zz {

void SettingsDialogs::runSearchPathDialog() {
    const CharSets& sets = standardCharSets();
    SearchPaths& paths = p_.userData.paths;
    std::array<std::string, 4> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = paths.path[i].substr(0, SearchPathReadLimit);
    static constexpr const char* labels[] = {"^Mitteilungen: ", "Ant^wortseiten:", "^Infoseiten:   ",
                                             "^Telesoftware: "};
    EditFieldData fields[4];
    for (std::size_t i = 0; i < 4; ++i)
        fields[i] = {1, 2, static_cast<uint8_t>(3 + 2 * i), SearchPathReadLimit, 24, labels[i], &texts[i], &sets.path,
                     nullptr};
    StandardButtons buttons(11, 2, 16, 30);
    const ControlRef controls[] = {controlRef(fields[0]), controlRef(fields[1]), controlRef(fields[2]),
                                   controlRef(fields[3]), controlRef(buttons.group)};
    DialogDef def;
    def.width = 43;
    def.height = 13;
    def.controlCount = 5;
    def.controls = controls;
    def.title = "Suchpfade";

    DialogEngine& dialogs = p_.dialogs;
    if (!openSettingsDialog(p_, def)) return;
    const int answer = dialogs.runDialog(def);
    dialogs.closeDialog(def);
    if (answer != CommandOk) return;

    for (std::size_t i = 0; i < texts.size(); ++i) paths.path[i] = trimBoth(texts[i]);
    for (std::string& path : paths.path) {
        // An empty path stays empty: nothing to test or create.
        if (path.empty() || ensureDirectory(p_.dos, path)) continue;
        p_.messages.showMessage(BoxError, MessageSearchPathUnusable);
        path = p_.homeDirectory.substr(0, SearchPathReadLimit);
    }
}

}  // namespace zz
