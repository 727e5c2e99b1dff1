// The dialog "Anwender-Makros": the text and the macro file of each of the
// twenty entries of the user menu.
#include <array>
#include <string>
#include <vector>

#include "common/text_helpers.h"
#include "settings/option_dialog_fields.h"
#include "ui/controls_edit_field.h"
#include "ui/controls_list_box.h"

namespace zz {

namespace {

constexpr int kUserMenuListId = 5013;
constexpr int kMenuTextLength = 20, kMacroFileLength = 50, kFieldWidth = 25;
constexpr const char* kFreeEntryText = "( frei f\x81r Makros )";

enum UserMenuControl { MenuTextField, MacroFileField, EntryList };

}  // namespace

void SettingsDialogs::runUserMenuDialog() {
    Settings& s = p_.settings;
    // Abbruch gives every entry back as it was when the dialog opened.
    std::array<std::string, UserMenuEntries> savedTexts, savedFiles;
    for (size_t n = 0; n < UserMenuEntries; ++n) {
        savedTexts[n] = s.ME[n];
        savedFiles[n] = s.MA[n];
    }

    std::string menuText = s.ME[0].substr(0, kMenuTextLength), macroFile = s.MA[0].substr(0, kMacroFileLength);
    EditFieldData textField{1, 1, 3, kMenuTextLength, kFieldWidth, "Menu^text:  ", &menuText,
                            &standardCharSets().printable, nullptr};
    EditFieldData fileField{1, 1, 5, kMacroFileLength, kFieldWidth, "^Makrodatei:", &macroFile,
                            &standardCharSets().path, nullptr};
    ListBoxData list;
    list.id = kUserMenuListId;
    list.column = 1;
    list.row = 5;
    list.width = 20;
    list.rows = 5;
    list.initialCurrent = 0;
    // The list keeps the texts it was built with; the fields show the entry.
    try {
        for (size_t n = 0; n < UserMenuEntries; ++n)
            list.items.push_back(s.ME[n].empty() ? "Anwender-Menu " + std::to_string(n + 1) : s.ME[n]);
    } catch (const std::bad_alloc&) {
        p_.messages.showMessage(BoxError, MessageSettingsNoMemory);
        return;
    }
    size_t shown = 0;
    // The fields go into the entry they show; a cleared text frees the entry.
    auto storeFields = [&] {
        std::string text = menuText;
        trimBoth(text);
        s.ME[shown] = text.empty() ? std::string(kFreeEntryText) : text;
        std::string file = macroFile;
        s.MA[shown] = trimBoth(file);
    };
    list.notify = [&](int, int index, const std::string&) {
        if (index < 0 || static_cast<size_t>(index) >= UserMenuEntries || static_cast<size_t>(index) == shown) return;
        storeFields();
        shown = static_cast<size_t>(index);
        if (auto* field = p_.dialogs.control<EditField>(MenuTextField)) field->setValue(s.ME[shown]);
        if (auto* field = p_.dialogs.control<EditField>(MacroFileField)) field->setValue(s.MA[shown]);
    };
    StandardButtons buttons(7, 27, 27, 27);
    buttons.buttons[1].row = 9;
    buttons.buttons[2].row = 11;
    const ControlRef controls[] = {controlRef(textField), controlRef(fileField), notifyingControlRef(list),
                                   controlRef(buttons.group)};
    DialogDef def;
    def.width = 41;
    def.height = 13;
    def.controlCount = 4;
    def.controls = controls;
    def.title = "Anwender-Makros";

    if (!openSettingsDialog(p_, def)) return;
    p_.dialogs.focusControl(EntryList);
    int answer;
    // A double click on an entry does not end the dialog.
    while ((answer = p_.dialogs.runDialog(def)) == DoubleClick) {
    }
    storeFields();
    p_.dialogs.closeDialog(def);
    if (answer != CommandOk) {
        for (size_t n = 0; n < UserMenuEntries; ++n) {
            s.ME[n] = savedTexts[n];
            s.MA[n] = savedFiles[n];
        }
        return;
    }
    writeOptionConfiguration(p_);
    if (p_.userMenuTextsChanged) p_.userMenuTextsChanged();
}

}  // namespace zz
