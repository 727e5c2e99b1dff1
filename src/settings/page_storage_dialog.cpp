// The dialog "Btx-Seiten": how pages are stored, how they are named, how the
// page list is sorted and what happens to a page whose name exists.
#include <string>

#include "settings/option_dialog_fields.h"
#include "ui/controls_check_box.h"
#include "ui/controls_edit_field.h"
#include "ui/controls_radio_group.h"

namespace zz {

namespace {

// FORMAT values the dialog offers.
enum PageFormat : int16_t { FormatText = 0, FormatPicture = 1, FormatAscii = 3, FormatTiff = 4 };

// Indexes into the controls array of the dialog, so they must follow its order: the two page
// number fields stand between the format and sort groups, and eight name controls between the sort
// and overwrite groups.
enum PageStorageControl { FormatGroup, SortGroup = 3, OverwriteGroup = 12 };

// Tells whether a stored format has its own radio item. It picks the item shown at the start and,
// on OK, decides whether choosing "Bild" may replace the stored value.
bool offeredFormat(int16_t format) {
    return format == FormatText || format == FormatPicture || format == FormatAscii || format == FormatTiff;
}

}  // namespace

// The controls write into local copies through pointers, so the settings stay unchanged on Abbruch
// or when opening fails. The copies and the control data must therefore live until the dialog is
// closed.
void SettingsDialogs::runPageStorageDialog() {
    Settings& s = p_.settings;
    const CharSet& digits = standardCharSets().digits;
    // Every other stored format is a kind of picture.
    const int16_t initialFormat = offeredFormat(s.FORMAT) ? s.FORMAT : int16_t(FormatPicture);
    // Any nonzero flag becomes 1, because the radio items carry only 0 and 1; a stored 5 would
    // match no item.
    const int16_t initialSort = s.SORT ? 1 : 0, initialOverwrite = s.OVERWRITE ? 1 : 0;
    // Kept apart from the initial values, since opening the dialog overwrites these variables.
    int16_t format = initialFormat, sort = initialSort, overwrite = initialOverwrite;
    int16_t withDate = s.DATE ? 1 : 0, withTime = s.TIME ? 1 : 0;
    // A stored 120 is shown as 99, and an OK without any edit then stores 99.
    std::string from = numberFieldText(s.FROM, 2), to = numberFieldText(s.TO, 2);
    std::string line1 = numberFieldText(s.LINE_1, 2), column1 = numberFieldText(s.COLUMN_1, 2),
                length1 = numberFieldText(s.LENGTH_1, 2), line2 = numberFieldText(s.LINE_2, 2),
                column2 = numberFieldText(s.COLUMN_2, 2), length2 = numberFieldText(s.LENGTH_2, 2);

    RadioItemDef formats[] = {{1, 4, 4, "^Bild", FormatPicture},
                              {1, 4, 5, "^Text", FormatText},
                              {1, 4, 6, "AS^CII", FormatAscii},
                              {1, 4, 7, "T^IFF", FormatTiff}};
    RadioGroupData formatGroup{4, &format, formats, {}};
    EditFieldData fromField{1, 13, 5, 2, 2, "^von:", &from, &digits, nullptr};
    EditFieldData toField{1, 13, 7, 2, 2, "^bis:", &to, &digits, nullptr};
    RadioItemDef sorts[] = {{1, 4, 11, "Datum/^Uhrzeit", 0}, {1, 4, 12, "alpha^numerisch", 1}};
    RadioGroupData sortGroup{2, &sort, sorts, {}};
    EditFieldData line1Field{1, 25, 4, 2, 2, "^Zeile:", &line1, &digits, nullptr};
    EditFieldData column1Field{1, 36, 4, 2, 2, "^Spalte:", &column1, &digits, nullptr};
    EditFieldData length1Field{1, 48, 4, 2, 2, "^L\x84nge:", &length1, &digits, nullptr};
    EditFieldData line2Field{1, 25, 6, 2, 2, "^Zeile:", &line2, &digits, nullptr};
    EditFieldData column2Field{1, 36, 6, 2, 2, "^Spalte:", &column2, &digits, nullptr};
    EditFieldData length2Field{1, 48, 6, 2, 2, "^L\x84nge:", &length2, &digits, nullptr};
    CheckBoxData dateBox{1, 25, 8, "Datu^m", &withDate};
    CheckBoxData timeBox{1, 36, 8, "Uhrz^eit", &withTime};
    // The literal is split after \x81 because the following b is a hexadecimal digit and would be
    // read as part of the escape. The \x84 before an n above needs no split.
    RadioItemDef overwrites[] = {{1, 25, 11, "als neue Seite s^peichern", 0},
                                 {1, 25, 12, "alte Seite \x81" "bersch^reiben", 1}};
    RadioGroupData overwriteGroup{2, &overwrite, overwrites, {}};
    StandardButtons buttons(14, 8, 25, 42);
    const ControlRef controls[] = {controlRef(formatGroup),  controlRef(fromField),    controlRef(toField),
                                   controlRef(sortGroup),    controlRef(line1Field),   controlRef(column1Field),
                                   controlRef(length1Field), controlRef(line2Field),   controlRef(column2Field),
                                   controlRef(length2Field), controlRef(dateBox),      controlRef(timeBox),
                                   controlRef(overwriteGroup), controlRef(buttons.group)};
    DialogDef def;
    def.width = 61;
    def.height = 16;
    // Must equal the number of entries in controls.
    def.controlCount = 14;
    def.controls = controls;
    def.title = "Btx-Seiten";
    // The row ranges repeat the rows of the controls, such as 4 to 7 for the four formats, so a
    // moved control needs its box moved too.
    def.paint = [](DialogEngine& e, const DialogDef& d) {
        optionGroupBox(e, d, 2, 21, 4, 7, "Speicherformat");
        optionGroupBox(e, d, 23, 58, 4, 8, "Seitenname");
        optionGroupBox(e, d, 2, 21, 11, 12, "Sortierung");
        optionGroupBox(e, d, 23, 58, 11, 12, "Seitenname bereits vorhanden");
    };

    if (!openSettingsDialog(p_, def)) return;
    // Creating a radio group selects its first item; the settings are shown instead.
    showRadioSetting(p_.dialogs, FormatGroup, format, initialFormat);
    // With SORT at 1, opening has put 0 into sort; without this call an untouched OK would store
    // 0.
    showRadioSetting(p_.dialogs, SortGroup, sort, initialSort);
    showRadioSetting(p_.dialogs, OverwriteGroup, overwrite, initialOverwrite);
    const int answer = p_.dialogs.runDialog(def);
    // Closed before the answer is tested, so that both outcomes pass through here.
    p_.dialogs.closeDialog(def);
    if (answer != CommandOk) return;

    // "Bild" keeps a picture kind the dialog does not name (a recorded page).
    if (format != FormatPicture || offeredFormat(s.FORMAT)) s.FORMAT = format;
    // Stored before the page directory is reopened, so that the reopening can go by the new order.
    s.SORT = sort;
    s.OVERWRITE = overwrite;
    // The page list follows the new order.
    if (p_.reopenPageDirectory) p_.reopenPageDirectory();
    // An empty field is stored as 0, here and in the fields below.
    s.FROM = static_cast<int16_t>(fieldNumber(from));
    s.TO = static_cast<int16_t>(fieldNumber(to));
    s.LINE_1 = static_cast<int16_t>(fieldNumber(line1));
    s.COLUMN_1 = static_cast<int16_t>(fieldNumber(column1));
    s.LENGTH_1 = static_cast<int16_t>(fieldNumber(length1));
    s.LINE_2 = static_cast<int16_t>(fieldNumber(line2));
    s.COLUMN_2 = static_cast<int16_t>(fieldNumber(column2));
    s.LENGTH_2 = static_cast<int16_t>(fieldNumber(length2));
    s.DATE = withDate;
    s.TIME = withTime;

    // OPTION SEITE F reads S as picture, T as text and E as the ASCII file;
    // it has no word for TIFF, so that choice is not recorded.
    switch (format) {
    // The choice made in the dialog counts here, not s.FORMAT, so a picture kind that was kept is
    // recorded as "F S" too.
    case FormatPicture: recordOptionLine(p_, "SEITE", "F S"); break;
    case FormatText: recordOptionLine(p_, "SEITE", "F T"); break;
    case FormatAscii: recordOptionLine(p_, "SEITE", "F E"); break;
    default: break;
    }
    std::string name = "N";
    for (int16_t v : {s.LINE_1, s.COLUMN_1, s.LENGTH_1, s.LINE_2, s.COLUMN_2, s.LENGTH_2, s.DATE, s.TIME})
        name += " " + std::to_string(v);
    recordOptionLine(p_, "SEITE", name);
    // "S A" stands for the alphanumeric order, "S Z" for date and time.
    recordOptionLine(p_, "SEITE", s.SORT == 1 ? "S A" : "S Z");
    // "V U" overwrites the old page, "V N" stores a new one.
    recordOptionLine(p_, "SEITE", s.OVERWRITE == 1 ? "V U" : "V N");
    // The result is not used: a failed write has shown its message, and the new settings stay set
    // in memory.
    writeOptionConfiguration(p_);
}

}  // namespace zz
