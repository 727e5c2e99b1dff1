/*
 * Shows a modal message box and returns the command that ended it. The bits of `kind` choose the
 * buttons, the title and the line alignment. The layout is computed first, from the texts, the
 * button count and the screen size alone; the box then hands it to the dialog engine as a
 * one-control dialog whose paint callback draws the lines. Button set and layout must come from
 * the same `kind`, as the columns are matched to the buttons by index.
 */
#include "ui/message_box.h"

#include <algorithm>

#include "ui/controls_button_group.h"
#include "ui/dialog_engine.h"
#include "ui/text_cursor.h"

namespace zz {

namespace {

// Column and row stay 0 here; `messageBox` fills them in on its own copies.
const ButtonDef kOk{1, 0, 0, "   ^OK    ", KeyEnter, CommandOk};
const ButtonDef kCancel{1, 0, 0, " ^Abbruch ", KeyEsc, CommandCancel};
const ButtonDef kHelp{1, 0, 0, "  ^Hilfe  ", KeyF1, CommandHelp};
// Yes and No answer the same commands as OK and Cancel, so a caller tests for CommandOk in both
// kinds of box.
const ButtonDef kYes{1, 0, 0, "   ^Ja    ", KeyEnter, CommandOk};
const ButtonDef kNo{1, 0, 0, "  ^Nein   ", KeyEsc, CommandCancel};
const ButtonDef kContinue{1, 0, 0, " ^Weiter  ", KeyEnter, CommandContinue};
const ButtonDef kNormal{1, 0, 0, " ^Normal  ", 0, CommandNormal};

// If several set flags are given, the first match wins. Help is appended only while there is room
// for a third button, so the continue set never gets it.
std::vector<ButtonDef> buttonsFor(int kind) {
    std::vector<ButtonDef> b;
    if (kind & BoxFlagContinueNormalCancel) {
        b = {kContinue, kNormal, kCancel};
    } else if (kind & BoxFlagYesNo) {
        b = {kYes, kNo};
    } else if (kind & BoxFlagOkCancel) {
        b = {kOk, kCancel};
    } else {
        b = {kOk};
    }
    if ((kind & BoxFlagHelp) && b.size() < 3) b.push_back(kHelp);
    return b;
}

const char* titleFor(int kind) {
    if (kind & BoxTitleInformation) return "INFORMATION";
    if (kind & BoxTitleWarning) return "ACHTUNG !";
    if (kind & BoxTitleQuestion) return "FRAGE ?";
    if (kind & BoxTitleError) return "FEHLER !";
    return "";
}

// Ignores the help flag: a box with OK and Help still counts as OK only.
bool onlyOk(int kind) { return !(kind & (BoxFlagContinueNormalCancel | BoxFlagYesNo | BoxFlagOkCancel)); }

// A lone tab stands for a blank row, because an empty string ends the list.
bool isEmptyLine(const std::string& line) { return line == "\t"; }

}  // namespace

MessageBoxLayout layoutMessageBox(int kind, const std::vector<std::string>& lines, int columns, int rows) {
    MessageBoxLayout l;
    const int buttons = static_cast<int>(buttonsFor(kind).size());
    // Lines are cut so that the box fits the screen.
    const int maxLine = std::max(columns - 9, 1);
    // Blank rows take up height but do not count for the width.
    for (const std::string& line : lines) {
        if (line.empty() || static_cast<int>(l.lines.size()) >= kMessageBoxMaxLines) break;
        l.lines.push_back(line.substr(0, static_cast<size_t>(maxLine)));
        if (!isEmptyLine(l.lines.back())) l.longest = std::max(l.longest, static_cast<int>(l.lines.back().size()));
    }
    const int n = static_cast<int>(l.lines.size());
    l.height = std::max(n, 3) + 6;
    // For 80 columns and one 20-character line with OK: width 28, column 26, d = 19, button column
    // 8.
    l.width = std::min(std::max(l.longest + 8, 15 * buttons), columns - 1);
    l.column = (columns - l.width) / 2;
    l.row = std::max((rows - l.height) / 2, 0);
    l.buttonRow = l.height - 2;
    const int d = l.width - 9;
    switch (buttons) {
    case 1: l.buttonColumns = {d / 2 - 1}; break;
    case 2: l.buttonColumns = {d / 6 + 1, d * 5 / 7 + 1}; break;
    default: l.buttonColumns = {d / 8 - 1, d / 2 - 1, d * 10 / 11 - 1}; break;
    }
    // Centres the lines between the top row and the button row: one line in a box of height 9
    // lands on row 4.
    l.firstLineRow = 1 + (l.height - 2 - n) / 2;
    return l;
}

int messageBox(DialogEngine& engine, int kind, const std::vector<std::string>& lines) {
    const ScreenGrid& grid = engine.grid();
    const MessageBoxLayout l = layoutMessageBox(kind, lines, grid.columns, grid.rows);
    std::vector<ButtonDef> buttons = buttonsFor(kind);
    for (size_t i = 0; i < buttons.size(); ++i) {
        // In a very narrow box a computed column can be negative, which the unsigned field could
        // not hold.
        buttons[i].column = static_cast<uint8_t>(std::max(l.buttonColumns[i], 0));
        buttons[i].row = static_cast<uint8_t>(l.buttonRow);
    }
    ButtonGroupData group{static_cast<uint8_t>(buttons.size()), 0, buttons.data()};
    const ControlRef controls[1] = {controlRef(group)};

    DialogDef def;
    // A computed column of 0 would read as "centred"; the engine then centres it.
    def.column = static_cast<uint8_t>(l.column);
    def.row = static_cast<uint8_t>(l.row);
    def.width = static_cast<uint8_t>(l.width);
    def.height = static_cast<uint8_t>(l.height);
    def.controlCount = 1;
    def.controls = controls;
    def.title = titleFor(kind);
    def.flags = onlyOk(kind) ? DialogEscIsOk : 0;
    // `l` and `grid` are captured by reference, so both must outlive the dialog run below.
    def.paint = [&l, kind, &grid](DialogEngine& e, const DialogDef& d) {
        const Settings& s = e.settings();
        for (size_t i = 0; i < l.lines.size(); ++i) {
            const std::string& line = l.lines[i];
            if (isEmptyLine(line)) continue;
            const int len = static_cast<int>(line.size());
            // Centred lines are placed one by one around the screen's centre; otherwise all share
            // one left edge, set by the longest line.
            const int col = (kind & BoxFlagCentreLines) ? grid.centreColumn() - len / 2 - 1
                                                        : d.column + 3 + (d.width - 6 - l.longest) / 2;
            e.painter().text(col, d.row + l.firstLineRow + static_cast<int>(i), line, s.DLGTEXTV, s.DLGTEXTH);
        }
    };

    TextCursor* cursor = engine.textCursor();
    const bool cursorShown = cursor && cursor->visible();
    if (cursorShown) cursor->hideTextCursor();
    // The answer if the dialog cannot be opened: the harmless choice, Cancel, wherever there is
    // one.
    int result = onlyOk(kind) ? CommandOk : CommandCancel;
    if (engine.openDialog(def)) result = engine.runDialog(def);
    engine.closeDialog(def);
    if (cursorShown) cursor->showTextCursor();
    return result;
}

int messageBox(DialogEngine& engine, int kind, std::initializer_list<std::string_view> lines) {
    std::vector<std::string> v;
    for (std::string_view s : lines) v.emplace_back(s);
    return messageBox(engine, kind, v);
}

}  // namespace zz
