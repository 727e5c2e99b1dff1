#include "app/macro_dialog_view.h"

#include <algorithm>
#include <string>
#include <vector>

#include "config/config_table.h"
#include "macro/macro_errors.h"
#include "platform/keys.h"
#include "ui/controls_button_group.h"
#include "ui/controls_edit_field.h"
#include "ui/dialog_engine.h"
#include "ui/dialog_paint.h"

namespace zz {

int showMacroDialog(DialogEngine& engine, const MacroDialog& d, InputFieldTexts& fields, int& button) {
    const CharSets& sets = standardCharSets();
    std::vector<std::string> labels(static_cast<std::size_t>(d.buttonCount + d.fieldCount));
    std::vector<ButtonDef> buttons(static_cast<std::size_t>(d.buttonCount));
    for (int i = 0; i < d.buttonCount; ++i) {
        const MacroDialogButton& b = d.buttons[static_cast<std::size_t>(i)];
        labels[static_cast<std::size_t>(i)] = std::string(b.label.view());
        const uint16_t key = i == 0 ? KeyEnter : i == 1 ? KeyEsc : 0;
        buttons[static_cast<std::size_t>(i)] = {1, static_cast<uint8_t>(b.x), static_cast<uint8_t>(b.y),
                                                labels[static_cast<std::size_t>(i)].c_str(), key,
                                                static_cast<uint16_t>(kMacroButtonFirst + i)};
    }
    ButtonGroupData group{static_cast<uint8_t>(d.buttonCount), 0, buttons.data()};
    std::vector<std::string> texts(static_cast<std::size_t>(d.fieldCount));
    std::vector<EditFieldData> edits(static_cast<std::size_t>(d.fieldCount));
    static const char* const kOptions[] = {"V", "G", "K"};
    for (int i = 0; i < d.fieldCount; ++i) {
        const MacroDialogField& f = d.fields[static_cast<std::size_t>(i)];
        std::string& label = labels[static_cast<std::size_t>(d.buttonCount + i)];
        label = std::string(f.label.view());
        // The field holds at most its length, whatever EFn held before.
        const std::string_view old = fields.field[static_cast<std::size_t>(i)].view();
        const std::size_t kept = std::min<std::size_t>(old.size(), static_cast<std::size_t>(f.length));
        texts[static_cast<std::size_t>(i)] = std::string(old.substr(0, kept));
        const CharSet* allowed = &sets.printable;
        const char* options = nullptr;
        switch (f.type) {
        case 'Z': allowed = &sets.digits; break;
        case 'B': allowed = &sets.letters; break;
        case 'D': allowed = &sets.path; break;
        case 'H': allowed = &sets.hexDigits; break;
        case 'V': options = kOptions[0]; break;
        case 'G': options = kOptions[1]; break;
        case 'K': options = kOptions[2]; break;
        default: break;
        }
        edits[static_cast<std::size_t>(i)] = {1, static_cast<uint8_t>(f.x), static_cast<uint8_t>(f.y),
                                              static_cast<uint8_t>(f.length), static_cast<uint8_t>(f.width),
                                              label.c_str(), &texts[static_cast<std::size_t>(i)], allowed, options};
    }
    std::vector<ControlRef> controls;
    for (EditFieldData& e : edits) controls.push_back(controlRef(e));
    controls.push_back(controlRef(group));
    const std::string title(d.title.view());
    DialogDef def;
    def.width = static_cast<uint8_t>(d.width);
    def.height = static_cast<uint8_t>(d.height);
    def.controlCount = static_cast<uint8_t>(controls.size());
    def.controls = controls.data();
    def.title = title.c_str();
    def.paint = [&d](DialogEngine& e, const DialogDef& shown) {
        const Settings& s = e.settings();
        for (int i = 0; i < d.textCount; ++i) {
            const MacroDialogText& t = d.texts[static_cast<std::size_t>(i)];
            e.painter().text(shown.column + t.x, shown.row + t.y, std::string(t.text.view()), s.DLGTEXTV,
                             s.DLGTEXTH);
        }
    };
    if (!engine.openDialog(def)) {
        engine.closeDialog(def);
        return MacroErrorDialogOpen;
    }
    if (d.fieldCount > 0) engine.focusControl(0);
    const int answer = engine.runDialog(def);
    engine.closeDialog(def);
    for (int i = 0; i < d.fieldCount; ++i)
        fields.field[static_cast<std::size_t>(i)].assign(texts[static_cast<std::size_t>(i)]);
    button = answer >= kMacroButtonFirst && answer < kMacroButtonFirst + d.buttonCount
                 ? answer - kMacroButtonFirst + 1
                 : 2;
    return MacroOk;
}

}  // namespace zz
