#pragma once
// What the settings dialogs share: number fields shown and read back, group
// boxes placed by cells, the row of standard buttons, and opening with the
// out-of-memory message.
#include <string>
#include <string_view>

#include "settings/settings_dialogs.h"
#include "ui/controls_button_group.h"

namespace zz {

// The text a number field of `digits` digits starts with: the setting in
// decimal, brought into the range the field can show.
std::string numberFieldText(int value, int digits);
// The leading decimal number of a field (blanks before it skipped); 0 when
// the field holds none.
int fieldNumber(std::string_view text);

// A group box around the cells of columns `left` to `right` and rows `first`
// to `last` of the dialog, its caption on the top edge.
void optionGroupBox(DialogEngine& engine, const DialogDef& def, int left, int right, int first, int last,
                    std::string_view caption);

// OK, Abbruch and Hilfe in one row, starting at the given columns.
struct StandardButtons {
    StandardButtons(int row, int okColumn, int cancelColumn, int helpColumn);
    ButtonDef buttons[3];
    ButtonGroupData group{3, 0, buttons};
};

// Shows `value` in the radio group with control index `control` once the
// dialog is open (creating the group selected its first item and wrote that
// into the variable); false when no item has the value.
bool showRadioSetting(DialogEngine& dialogs, int control, int16_t& variable, int16_t value);

// Opens the dialog; when it cannot be opened, closes it again and shows
// message 12.
bool openSettingsDialog(DialogEngine& dialogs, MessageSink& messages, DialogDef& def);
bool openSettingsDialog(const SettingsDialogParts& parts, DialogDef& def);

// Writes ZOZIZOZU.INI; 1 when written (a failure has shown its message).
int writeOptionConfiguration(const SettingsDialogParts& parts);

// Sends one recorded line, OPTION <subWord> <argument>, when recording.
void recordOptionLine(const SettingsDialogParts& parts, std::string_view subWord, std::string_view argument);

}  // namespace zz
