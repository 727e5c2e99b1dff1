#include "app/macro_name_dialog.h"

#include "common/text_helpers.h"
#include "platform/keys.h"
#include "ui/controls_button_group.h"
#include "ui/controls_edit_field.h"
#include "ui/dialog_engine.h"

namespace zz {

std::string askMacroFileName(DialogEngine& engine, const std::string& name) {
    const CharSets& sets = standardCharSets();
    std::string typed = name.substr(0, 99);
    EditFieldData nameField{1, 3, 2, 99, 30, "^Name: ", &typed, &sets.path, "G"};
    ButtonDef buttons[] = {{1, 6, 4, "   ^OK    ", KeyEnter, CommandOk},
                           {1, 22, 4, " ^Abbruch ", KeyEsc, CommandCancel}};
    ButtonGroupData buttonGroup{2, 0, buttons};
    const ControlRef controls[] = {controlRef(nameField), controlRef(buttonGroup)};
    DialogDef def;
    def.width = 43;
    def.height = 7;
    def.controlCount = 2;
    def.controls = controls;
    def.title = "Makrodatei";
    if (!engine.openDialog(def)) {
        engine.closeDialog(def);
        return {};
    }
    const int answer = engine.runDialog(def);
    engine.closeDialog(def);
    if (answer != CommandOk) return {};
    return std::string(trimmedView(typed));
}

}  // namespace zz
