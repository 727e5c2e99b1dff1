// The dialog "Drucker": print format, needles, feeds, the printed rows, the
// margin, the port and the list page length.
#include <algorithm>
#include <string>

#include "settings/option_dialog_fields.h"
#include "ui/controls_check_box.h"
#include "ui/controls_edit_field.h"
#include "ui/controls_radio_group.h"

namespace zz {

namespace {

// The rows a printed section may cover. On OK, a bound outside them falls back to its end of this
// range.
constexpr int kFirstPageRow = 1, kLastPageRow = 24;
// LPT1 to LPT4, as the dialog shows them.
constexpr int kFirstPort = 1, kLastPort = 4;

// Indexes of the radio groups in controls, where they must stay the first two entries.
enum PrinterControl { FormatGroup, NeedleGroup };

}  // namespace

void SettingsDialogs::runPrinterDialog() {
    Settings& s = p_.settings;
    const CharSet& digits = standardCharSets().digits;
    // The controls work on copies: Abbruch leaves every setting as it was.
    const int16_t initialArt = s.PRINTART == 1 ? 1 : 4;
    // Every stored value but 1 is shown as 24 needles, so an untouched OK turns a 0 into 2. The
    // print format is handled alike, with 4 as its other value.
    const int16_t initialNeedles = s.PRINTERTYP == 1 ? 1 : 2;
    int16_t art = initialArt, needles = initialNeedles;
    int16_t ffBefore = s.FFBEVOR ? 1 : 0, ffAfter = s.FFAFTER ? 1 : 0, withDate = s.PRINTDATE ? 1 : 0;
    // PRINTNO counts from 0 and the field from 1: a stored 0 is shown as port 1, and OK takes the
    // 1 off again.
    std::string before = numberFieldText(s.LINESBEVOR, 2), after = numberFieldText(s.LINESAFTER, 2),
                from = numberFieldText(s.PRINTFROM, 2), to = numberFieldText(s.PRINTTO, 2),
                left = numberFieldText(s.PRINTLEFT, 2), port = numberFieldText(s.PRINTNO + 1, 2),
                lines = numberFieldText(s.PRINTLINES, 2);

    // The last number of an item is the value stored in PRINTART, not its position, hence 1 and 4.
    RadioItemDef arts[] = {{1, 27, 3, "^Text", 1}, {1, 37, 3, "^Bild", 4}};
    RadioGroupData artGroup{2, &art, arts, {}};
    RadioItemDef needleItems[] = {{1, 27, 4, "9", 1}, {1, 37, 4, "24", 2}};
    RadioGroupData needleGroup{2, &needles, needleItems, {}};
    EditFieldData beforeField{1, 3, 7, 2, 2, "Vorschub:  Zeilen vo^r ", &before, &digits, nullptr};
    EditFieldData afterField{1, 31, 7, 2, 2, "Zeilen ^nach", &after, &digits, nullptr};
    EditFieldData fromField{1, 3, 9, 2, 2, "Ausschnitt von ^Zeile  ", &from, &digits, nullptr};
    EditFieldData toField{1, 30, 9, 2, 2, "b^is Zeile  ", &to, &digits, nullptr};
    EditFieldData leftField{1, 3, 11, 2, 2, "^Linker Rand in Spalte:", &left, &digits, nullptr};
    EditFieldData portField{1, 30, 11, 2, 2, "L^PT-Nr:    ", &port, &digits, nullptr};
    EditFieldData linesField{1, 3, 13, 2, 2, "^Seitenl\x84nge f\x81r Listendruck:", &lines, &digits, nullptr};
    CheckBoxData beforeBox{1, 3, 15, "Seitenvorschub ^vorher und", &ffBefore};
    CheckBoxData afterBox{1, 34, 15, "^danach", &ffAfter};
    CheckBoxData dateBox{1, 3, 16, "Dateiname und Dat^um drucken", &withDate};
    StandardButtons buttons(18, 5, 18, 31);
    // The position in this array is the control index that showRadioSetting is given below.
    const ControlRef controls[] = {controlRef(artGroup),   controlRef(needleGroup), controlRef(beforeField),
                                   controlRef(afterField), controlRef(fromField),   controlRef(toField),
                                   controlRef(leftField),  controlRef(portField),   controlRef(linesField),
                                   controlRef(beforeBox),  controlRef(afterBox),    controlRef(dateBox),
                                   controlRef(buttons.group)};
    DialogDef def;
    def.width = 48;
    def.height = 20;
    // Has to match the number of entries in controls.
    def.controlCount = 13;
    def.controls = controls;
    def.title = "Drucker";
    // The lambda captures nothing, so the colours come from the engine's settings. The text calls
    // add the dialog's position themselves, while optionGroupBox takes cells relative to the
    // dialog.
    def.paint = [](DialogEngine& e, const DialogDef& d) {
        const Settings& colours = e.settings();
        e.painter().text(d.column + 3, d.row + 3, "Standard-Druckformat", colours.DLGTEXTV, colours.DLGTEXTH);
        e.painter().text(d.column + 3, d.row + 4, "Nadeln bei Grafikdruck", colours.DLGTEXTV, colours.DLGTEXTH);
        optionGroupBox(e, d, 2, 46, 7, 16, "Drucker-Optionen");
    };

    if (!openSettingsDialog(p_, def)) return;
    // Creating a radio group selects its first item; the settings are shown instead.
    showRadioSetting(p_.dialogs, FormatGroup, art, initialArt);
    // Opening has set needles to 1, the first item. Without this call, an OK on a 24-needle
    // setting would store 9 needles.
    showRadioSetting(p_.dialogs, NeedleGroup, needles, initialNeedles);
    const int answer = p_.dialogs.runDialog(def);
    p_.dialogs.closeDialog(def);
    if (answer != CommandOk) return;

    s.PRINTART = static_cast<uint8_t>(art);
    s.PRINTERTYP = static_cast<uint8_t>(needles);
    s.LINESBEVOR = static_cast<int16_t>(fieldNumber(before));
    s.LINESAFTER = static_cast<int16_t>(fieldNumber(after));
    s.PRINTLEFT = static_cast<int16_t>(fieldNumber(left));
    s.PRINTLINES = static_cast<int16_t>(fieldNumber(lines));
    // Limited before the subtraction, so PRINTNO stays within 0 to 3: an empty field or 0 gives
    // port 1 and stores 0, while 9 gives port 4 and stores 3.
    s.PRINTNO = static_cast<int16_t>(std::clamp(fieldNumber(port), kFirstPort, kLastPort) - 1);
    s.FFBEVOR = ffBefore;
    s.FFAFTER = ffAfter;
    s.PRINTDATE = withDate;
    int first = fieldNumber(from), last = fieldNumber(to);
    // Each bound is corrected on its own: an empty first row becomes 1, and a last row of 30
    // becomes 24 while the first one stays as typed.
    if (first < kFirstPageRow || first > kLastPageRow) first = kFirstPageRow;
    if (last < kFirstPageRow || last > kLastPageRow) last = kLastPageRow;
    // A reversed range is not swapped but replaced by the whole page: 20 to 5 becomes 1 to 24.
    // This test comes after the single corrections, so it compares two valid rows.
    if (last < first) {
        first = kFirstPageRow;
        last = kLastPageRow;
    }
    s.PRINTFROM = static_cast<int16_t>(first);
    s.PRINTTO = static_cast<int16_t>(last);
    // Written only once the corrected port and rows are in the settings, so the file does not get
    // the raw input.
    writeOptionConfiguration(p_);

    // The recorded lines are built from the stored settings, not from the field texts, so rows
    // typed as 20 to 5 are recorded as "A 1 24".
    recordOptionLine(p_, "DRUCKER", s.PRINTART == 1 ? "F T" : "F B");
    recordOptionLine(p_, "DRUCKER", "V " + std::to_string(s.LINESBEVOR));
    recordOptionLine(p_, "DRUCKER", "A " + std::to_string(s.PRINTFROM) + " " + std::to_string(s.PRINTTO));
    recordOptionLine(p_, "DRUCKER", "R " + std::to_string(s.PRINTLEFT));
}

}  // namespace zz
