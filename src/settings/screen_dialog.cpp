// The dialog "Bildschirm": colour or monochrome pages with their colours, the
// side of the mouse panel and the mouse buttons.
#include <algorithm>
#include <string>

#include "settings/option_dialog_fields.h"
#include "ui/controls_check_box.h"
#include "ui/controls_edit_field.h"
#include "ui/controls_radio_group.h"

namespace zz {

namespace {

enum ScreenControl { ColourGroup, ForegroundField, BackgroundField, PanelGroup };

// The panel side as the screen layout reads MOUSEAREA: anything but 0 and 1
// puts the panel on the right.
int16_t panelChoice(int16_t mouseArea) { return mouseArea == 0 || mouseArea == 1 ? mouseArea : 2; }

// The OPTION BILDSCHIRM word of a panel side.
const char* panelWord(int16_t mouseArea) {
    switch (mouseArea) {
    case 1: return "M L";
    case 0: return "M A";
    default: return "M R";
    }
}

}  // namespace

void SettingsDialogs::runScreenDialog() {
    Settings& s = p_.settings;
    const CharSet& digits = standardCharSets().digits;
    const int16_t initialColours = s.COLORS ? 1 : 0;
    const int16_t initialPanel = panelChoice(s.MOUSEAREA);
    int16_t colours = initialColours, panel = initialPanel, swap = s.MOUSESWAP ? 1 : 0;
    std::string foreground = numberFieldText(s.FOREGROUND, 2), background = numberFieldText(s.BACKGROUND, 2);

    RadioItemDef colourItems[] = {{1, 4, 4, "^Farbig", 1}, {1, 4, 5, "^Monochrom", 0}};
    RadioGroupData colourGroup{2, &colours, colourItems, {}};
    EditFieldData foregroundField{1, 4, 7, 2, 2, "^Vordergrund:", &foreground, &digits, nullptr};
    EditFieldData backgroundField{1, 4, 9, 2, 2, "H^intergrund:", &background, &digits, nullptr};
    RadioItemDef panelItems[] = {
        {1, 24, 4, "^Linke Seite", 1}, {1, 24, 5, "^Rechte Seite", 2}, {1, 24, 6, "Aus^schalten", 0}};
    RadioGroupData panelGroup{3, &panel, panelItems, {}};
    CheckBoxData swapBox{1, 24, 10, "Maustasten ^tauschen", &swap};
    StandardButtons buttons(12, 6, 20, 34);
    const ControlRef controls[] = {controlRef(colourGroup), controlRef(foregroundField), controlRef(backgroundField),
                                   controlRef(panelGroup),  controlRef(swapBox),         controlRef(buttons.group)};
    DialogDef def;
    def.width = 51;
    def.height = 14;
    def.controlCount = 6;
    def.controls = controls;
    def.title = "Bildschirm";
    def.paint = [](DialogEngine& e, const DialogDef& d) {
        optionGroupBox(e, d, 2, 20, 4, 10, "Farbdarstellung");
        optionGroupBox(e, d, 22, 49, 4, 6, "Maus-Bedienfeld");
        optionGroupBox(e, d, 22, 49, 10, 10, "Maus-Optionen");
    };

    if (!openSettingsDialog(p_, def)) return;
    // Creating a radio group selects its first item; the settings are shown instead.
    showRadioSetting(p_.dialogs, ColourGroup, colours, initialColours);
    showRadioSetting(p_.dialogs, PanelGroup, panel, initialPanel);
    const int answer = p_.dialogs.runDialog(def);
    p_.dialogs.closeDialog(def);
    if (answer != CommandOk) return;

    // Page colours are palette entries.
    const int16_t oldForeground = s.FOREGROUND, oldBackground = s.BACKGROUND;
    s.FOREGROUND = static_cast<int16_t>(std::clamp(fieldNumber(foreground), 0, 15));
    s.BACKGROUND = static_cast<int16_t>(std::clamp(fieldNumber(background), 0, 15));
    s.COLORS = colours;
    // A monochrome adapter has no colour display to switch. Either way the
    // redrawn screen shows a page without colours in the new ones.
    const bool pageColoursChanged = s.FOREGROUND != oldForeground || s.BACKGROUND != oldBackground;
    if (!p_.hercules && (s.COLORS != 0) != s.liveColours) {
        if (p_.toggleLiveColours) p_.toggleLiveColours();
    } else if (pageColoursChanged && !s.liveColours && p_.redrawMainScreen) {
        p_.redrawMainScreen();
    }
    const int16_t oldArea = s.MOUSEAREA;
    s.MOUSEAREA = panel;
    s.MOUSESWAP = swap;
    writeOptionConfiguration(p_);
    if (s.MOUSEAREA != oldArea && p_.panelSideChanged) p_.panelSideChanged();

    recordOptionLine(p_, "BILDSCHIRM",
                     s.liveColours ? std::string("F 1")
                                   : "F 0 " + std::to_string(s.FOREGROUND) + " " + std::to_string(s.BACKGROUND));
    recordOptionLine(p_, "BILDSCHIRM", panelWord(s.MOUSEAREA));
}

}  // namespace zz
