/*
 * Converts between integer settings and the text of number fields, and gives the settings dialogs
 * common steps for layout, opening, saving and recording. A dialog opens first, then sets its
 * radio groups, because those exist only while it is open. The callbacks for saving and recording
 * are optional and tested here, so the dialogs call the helpers without a check.
 */
#include "settings/option_dialog_fields.h"

#include <algorithm>

#include "platform/keys.h"
#include "settings/list_file_fields.h"
#include "ui/controls_radio_group.h"

namespace zz {

std::string numberFieldText(int value, int digits) {
    // Two digits make largest 100, so -5 is shown as 0 and 250 as 99.
    int largest = 1;
    for (int i = 0; i < digits; ++i) largest *= 10;
    // A value the field cannot hold (negative, or too many digits) would be
    // cut into another number; the nearest one it can hold is shown instead.
    return std::to_string(std::clamp(value, 0, largest - 1));
}

// leadingDecimal accepts a sign, so a negative number becomes 0 here. Its upper limit of 32767
// lets callers cast the result to int16_t without loss.
int fieldNumber(std::string_view text) { return std::max<int>(0, leadingDecimal(text)); }

void optionGroupBox(DialogEngine& engine, const DialogDef& def, int left, int right, int first, int last,
                    std::string_view caption) {
    // The box is drawn in screen units, so the dialog's own cell position is added to the relative
    // columns and rows.
    const int x = def.column * kCellWidth, y = def.row * kCellHeight;
    engine.drawGroupBox({x + left * kCellWidth, y + (first - 1) * kCellHeight, x + right * kCellWidth,
                         y + (last + 1) * kCellHeight + 4},
                        caption);
}

StandardButtons::StandardButtons(int row, int okColumn, int cancelColumn, int helpColumn)
    : buttons{{1, static_cast<uint8_t>(okColumn), static_cast<uint8_t>(row), "   ^OK    ", KeyEnter, CommandOk},
              {1, static_cast<uint8_t>(cancelColumn), static_cast<uint8_t>(row), " ^Abbruch ", KeyEsc, CommandCancel},
              {1, static_cast<uint8_t>(helpColumn), static_cast<uint8_t>(row), "  ^Hilfe  ", KeyF1, CommandHelp}} {}

bool showRadioSetting(DialogEngine& dialogs, int control, int16_t& variable, int16_t value) {
    // Set before the lookup, so the variable gets the value even when there is no such group.
    variable = value;
    RadioGroup* group = dialogs.control<RadioGroup>(control);
    return group && group->selectByValue(value) >= 0;
}

bool openSettingsDialog(DialogEngine& dialogs, MessageSink& messages, DialogDef& def) {
    if (dialogs.openDialog(def)) return true;
    dialogs.closeDialog(def);
    messages.showMessage(BoxError, MessageSettingsNoMemory);
    return false;
}

bool openSettingsDialog(const SettingsDialogParts& parts, DialogDef& def) {
    return openSettingsDialog(parts.dialogs, parts.messages, def);
}

int writeOptionConfiguration(const SettingsDialogParts& parts) {
    // Without a callback the result is 0, which means not written.
    return parts.writeConfiguration ? parts.writeConfiguration() : 0;
}

void recordOptionLine(const SettingsDialogParts& parts, std::string_view subWord, std::string_view argument) {
    if (parts.recordOption) parts.recordOption(subWord, argument);
}

}  // namespace zz
