// The dialog "Timeout": the text the keep-alive sends, its interval and
// whether it is on at the next start.
#include <string>

#include "settings/option_dialog_fields.h"
#include "ui/controls_check_box.h"
#include "ui/controls_edit_field.h"

namespace zz {

namespace {

constexpr int kKeepAliveTextLength = 15;

// The text as a macro string: in double quotes, or in the first other quote
// character of the macro language that the text does not hold, so that the
// recorded line reads back the same text. Empty when it holds all three.
std::string quotedMacroText(const std::string& text) {
    for (char quote : {'"', '\'', '`'})
        if (text.find(quote) == std::string::npos) return quote + text + quote;
    return {};
}

}  // namespace

void SettingsDialogs::runKeepAliveDialog() {
    Settings& s = p_.settings;
    std::string text = s.TIMEOUTSTR.substr(0, kKeepAliveTextLength);
    std::string seconds = numberFieldText(s.TIMEOUTLIMIT, 3);
    int16_t on = s.TIMEOUTON ? 1 : 0;

    EditFieldData textField{1, 4, 4, kKeepAliveTextLength, kKeepAliveTextLength, "^Zeichenfolge:", &text,
                            &standardCharSets().printable, nullptr};
    EditFieldData secondsField{1, 4, 6, 3, 3, "Zeitabstand in ^Sekunden: ", &seconds, &standardCharSets().digits,
                               nullptr};
    CheckBoxData onBox{1, 4, 8, "^Timeout aktivieren", &on};
    StandardButtons buttons(11, 3, 15, 27);
    const ControlRef controls[] = {controlRef(textField), controlRef(secondsField), controlRef(onBox),
                                   controlRef(buttons.group)};
    DialogDef def;
    def.width = 41;
    def.height = 13;
    def.controlCount = 4;
    def.controls = controls;
    def.title = "Timeout";
    def.paint = [](DialogEngine& e, const DialogDef& d) { optionGroupBox(e, d, 2, 38, 4, 8, "Timeout-Optionen"); };

    if (!openSettingsDialog(p_, def)) return;
    const int answer = p_.dialogs.runDialog(def);
    p_.dialogs.closeDialog(def);
    if (answer != CommandOk) return;

    s.TIMEOUTSTR = text;
    s.TIMEOUTLIMIT = static_cast<int16_t>(fieldNumber(seconds));
    // For the next start only: the keep-alive in force stays as the menu set it.
    s.TIMEOUTON = on;
    writeOptionConfiguration(p_);
    const std::string quoted = quotedMacroText(s.TIMEOUTSTR);
    if (!quoted.empty()) recordOptionLine(p_, "TIMEOUT", quoted + " " + std::to_string(s.TIMEOUTLIMIT));
}

}  // namespace zz
