// The dialog "Dia-Show" that sets the options of the slide show.
#include <string>

#include "archive/slide_show.h"
#include "common/message_sink.h"
#include "config/config.h"
#include "ui/controls_button_group.h"
#include "ui/controls_check_box.h"
#include "ui/controls_edit_field.h"
#include "ui/controls_radio_group.h"
#include "ui/dialog_engine.h"

namespace zz {

namespace {

constexpr uint16_t kMessageNoDialogMemory = 12;

}  // namespace

bool slideShowDialog(DialogEngine& dialogs, SlideShow& show, Settings& settings, MessageSink& messages) {
    // The controls work on copies: Abbruch leaves the options as they were.
    int16_t pages = settings.DIAPAGES, name = settings.DIANAME ? 1 : 0, waitKey = settings.DIAWAITKEY ? 1 : 0,
            repeat = settings.DIAREPEAT ? 1 : 0;
    std::string time = std::to_string(settings.DIATIME);

    RadioItemDef kinds[] = {{1, 4, 4, "a^lle Seiten", SlidesAll},
                            {1, 4, 5, "^Textseiten", SlidesText},
                            {1, 4, 6, "^Grafikseiten", SlidesGraphic}};
    RadioGroupData kindGroup{3, &pages, kinds, {}};
    CheckBoxData nameBox{1, 26, 4, "Seiten^name anzeigen", &name};
    CheckBoxData keyBox{1, 26, 5, "^Wechsel nach Taste", &waitKey};
    CheckBoxData repeatBox{1, 26, 6, "Autom. W^iederholung", &repeat};
    EditFieldData timeField{1, 4, 8, 3, 3, "^Standzeit der Seiten in Sekunden:", &time, &standardCharSets().digits,
                            nullptr};
    ButtonDef buttons[] = {{1, 6, 10, "   ^OK    ", KeyEnter, CommandOk},
                           {1, 21, 10, " ^Abbruch ", KeyEsc, CommandCancel},
                           {1, 36, 10, "  ^Hilfe  ", KeyF1, CommandHelp}};
    ButtonGroupData buttonGroup{3, 0, buttons};
    const ControlRef controls[] = {controlRef(kindGroup), controlRef(nameBox),    controlRef(keyBox),
                                   controlRef(repeatBox), controlRef(timeField), controlRef(buttonGroup)};
    DialogDef def;
    def.width = 54;
    def.height = 13;
    def.controlCount = 6;
    def.controls = controls;
    def.title = "Dia-Show";
    def.paint = [](DialogEngine& e, const DialogDef& d) {
        const int x = d.column * kCellWidth, y = d.row * kCellHeight;
        e.drawGroupBox({x + 2 * kCellWidth, y + 3 * kCellHeight, x + 51 * kCellWidth, y + 7 * kCellHeight + 4},
                       "DiaShow-Optionen");
    };

    if (!dialogs.openDialog(def)) {
        dialogs.closeDialog(def);
        messages.showMessage(BoxError, kMessageNoDialogMemory);
        return false;
    }
    // Creating the radio group selected its first item; the setting is shown instead.
    pages = settings.DIAPAGES;
    if (RadioGroup* group = dialogs.control<RadioGroup>(0); group && group->selectByValue(pages) < 0)
        pages = SlidesAll;
    const int answer = dialogs.runDialog(def);
    dialogs.closeDialog(def);
    if (answer != CommandOk) return false;

    int seconds = 0;
    for (char c : time)
        if (c >= '0' && c <= '9') seconds = seconds * 10 + (c - '0');
    settings.DIATIME = static_cast<int16_t>(seconds);
    settings.DIAPAGES = static_cast<uint8_t>(pages);
    settings.DIANAME = name;
    settings.DIAWAITKEY = waitKey;
    settings.DIAREPEAT = repeat;
    show.runSlideShow();
    return true;
}

}  // namespace zz
