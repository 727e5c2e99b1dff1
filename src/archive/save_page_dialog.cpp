// The dialog "Speichern unter": the page stored under a name of the user's,
// or written out as text rows or as a TIFF picture.
#include <string>

#include "archive/page_output.h"
#include "archive/page_store.h"
#include "common/message_sink.h"
#include "config/config_table.h"
#include "ui/controls_button_group.h"
#include "ui/controls_check_box.h"
#include "ui/controls_edit_field.h"
#include "ui/controls_radio_group.h"
#include "ui/dialog_engine.h"

namespace zz {

namespace {

constexpr uint16_t MessageNoMemory = 12;

int numberOf(const std::string& digits) {
    int n = 0;
    for (char c : digits)
        if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
    return n;
}

// Draws a group box around rows `first` to `last` of the dialog.
void groupBox(DialogEngine& e, const DialogDef& d, int first, int last, std::string_view caption) {
    const int x = d.column * kCellWidth, y = d.row * kCellHeight;
    e.drawGroupBox({x + 2 * kCellWidth, y + (first - 1) * kCellHeight, x + 45 * kCellWidth,
                    y + (last + 1) * kCellHeight + 4},
                   caption);
}

}  // namespace

void PageOutput::savePageAs() {
    if (!p_.dialogs) return;
    DialogEngine& engine = *p_.dialogs;
    const Settings& s = p_.settings;
    const CharSets& sets = standardCharSets();

    std::string name, from = std::to_string(s.FROM), to = std::to_string(s.TO), file = s.EXTERN;
    int16_t format = 0, append = s.APPEND ? 1 : 0;
    EditFieldData nameField{1, 4, 4, 17, 17, "Seiten^name:", &name, &sets.printable, nullptr};
    RadioItemDef formats[] = {{1, 4, 5, "^Text", StoreText},
                              {1, 36, 5, "^Bild", StoreSnapshot},
                              {1, 4, 8, "Te^xt", ExportText},
                              {1, 20, 8, "^Grafik (TIFF)", ExportTiff}};
    RadioGroupData formatGroup{4, &format, formats, {}};
    EditFieldData fromField{1, 4, 9, 2, 2, "^von Zeile", &from, &sets.digits, nullptr};
    EditFieldData toField{1, 20, 9, 2, 2, "b^is Zeile", &to, &sets.digits, nullptr};
    EditFieldData fileField{1, 4, 11, 99, 28, "^Dateiname: ", &file, &sets.path, "G"};
    CheckBoxData appendBox{1, 4, 12, "Anh\x84ng^en, wenn Datei schon existiert", &append};
    ButtonDef buttons[] = {{1, 4, 14, "   ^OK    ", KeyEnter, CommandOk},
                           {1, 18, 14, " ^Abbruch ", KeyEsc, CommandCancel},
                           {1, 32, 14, "  ^Hilfe  ", KeyF1, CommandHelp}};
    ButtonGroupData buttonGroup{3, 0, buttons};
    const ControlRef controls[] = {controlRef(nameField), controlRef(formatGroup), controlRef(fromField),
                                   controlRef(toField),   controlRef(fileField),   controlRef(appendBox),
                                   controlRef(buttonGroup)};
    DialogDef def;
    def.width = 47;
    def.height = 17;
    def.controlCount = 7;
    def.controls = controls;
    def.title = "Speichern unter";
    def.paint = [](DialogEngine& e, const DialogDef& d) {
        groupBox(e, d, 4, 5, "BTX-Seite");
        groupBox(e, d, 8, 12, "Externe Datei");
    };

    if (!engine.openDialog(def)) {
        engine.closeDialog(def);
        p_.messages.showMessage(BoxError, MessageNoMemory);
        return;
    }
    // The stored page kinds all count as "Bild".
    format = s.FORMAT == StoreText || s.FORMAT == ExportText || s.FORMAT == ExportTiff
                 ? static_cast<int16_t>(s.FORMAT)
                 : static_cast<int16_t>(StoreSnapshot);
    if (auto* group = engine.control<RadioGroup>(1)) group->selectByValue(format);
    const int answer = engine.runDialog(def);
    engine.closeDialog(def);
    if (answer != CommandOk) return;
    applySaveAs(SaveAsChoice{name, format, file, numberOf(from), numberOf(to), append != 0});
}

}  // namespace zz
