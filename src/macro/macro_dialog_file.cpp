/*
 * Finds a named dialog in the text of a definition file and fills a MacroDialog from the lines
 * below its heading. readMacroDialog() first looks for the DIALOG line with that name and fixes
 * the size, then passes each line to readElement() until a line starting with DIA. The size must
 * come first, because the elements are checked against it. An element that does not fit is left
 * out silently, while a wrong or missing argument ends the reading with an error.
 */
#include "macro/macro_dialog_file.h"

#include <algorithm>

#include "macro/macro_errors.h"
#include "macro/macro_line.h"
#include "platform/ascii_case.h"

namespace zz {

namespace {

constexpr std::size_t kNameLength = 30;

// The next line of the file (CR LF or LF), cut to what a line holds.
bool nextLine(std::string_view bytes, std::size_t& at, MacroLineText& line) {
    // An empty line still returns true; only the end of the bytes returns false. at may end up one
    // beyond the size, which this test covers.
    if (at >= bytes.size()) return false;
    std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view text = bytes.substr(at, end - at);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    at = end + 1;
    line = normalisedMacroLine(text.substr(0, std::min<std::size_t>(text.size(), 128)));
    return true;
}

// Only the first 30 characters count, without regard to case: names of 35 and 40 characters that
// agree in the first 30 are the same.
bool sameName(std::string_view a, std::string_view b) {
    a = a.substr(0, std::min(a.size(), kNameLength));
    b = b.substr(0, std::min(b.size(), kNameLength));
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
    return true;
}

// Asks for one term of a given kind. evalTerm gives 0 when no term is left, which becomes 414; a
// term of the other kind becomes 413.
int term(MacroEvaluator& evaluator, MacroCursor& cursor, TermValue& t, TermKind kind) {
    const int r = evaluator.evalTerm(cursor, t);
    if (isMacroError(r)) return r;
    if (r == 0) return MacroErrorArgumentMissing;
    return t.kind == kind ? MacroOk : MacroErrorArgumentKind;
}

template <std::size_t N>
void cutText(FixedText<N>& out, std::string_view text, int limit) {
    const int size = std::max(0, std::min<int>(limit, static_cast<int>(text.size())));
    out.assign(text.substr(0, static_cast<std::size_t>(size)));
}

// One element line of the dialog; lines of other words change nothing.
int readElement(std::string_view word, MacroEvaluator& ev, MacroCursor& cursor, MacroDialog& d) {
    TermValue text, x, y, width, length;
    const int w = d.width, h = d.height;
    if (word == "KNO") {
        if (int r = term(ev, cursor, text, TermKind::String)) return r;
        if (int r = term(ev, cursor, x, TermKind::Number)) return r;
        if (int r = term(ev, cursor, y, TermKind::Number)) return r;
        const int size = static_cast<int>(std::min<std::size_t>(text.text.size(), 9));
        // Tested after all terms are read, so a wrong argument is an error even in a button that
        // would be left out. Buttons left out do not count towards the two a dialog needs.
        if (d.buttonCount >= MacroDialog::kMaxButtons) return MacroOk;
        // The label and 3 more columns must fit: at width 40 "OK" may start at column 35 at most.
        // Rows run from 3 to h - 2, which leaves just row 3 at the least height of 5.
        if (x.number < 1 || x.number > w - size - 3 || y.number < 3 || y.number > h - 2) return MacroOk;
        MacroDialogButton& b = d.buttons[static_cast<std::size_t>(d.buttonCount++)];
        cutText(b.label, text.text.view(), 9);
        b.x = x.number;
        b.y = y.number;
    } else if (word == "EIN") {
        if (int r = term(ev, cursor, text, TermKind::String)) return r;
        if (int r = term(ev, cursor, x, TermKind::Number)) return r;
        if (int r = term(ev, cursor, y, TermKind::Number)) return r;
        if (int r = term(ev, cursor, width, TermKind::Number)) return r;
        if (int r = term(ev, cursor, length, TermKind::Number)) return r;
        MacroToken type;
        nextMacroToken(cursor, type);
        const int size = static_cast<int>(std::min<std::size_t>(text.text.size(), 30));
        if (d.fieldCount >= MacroDialog::kMaxFields) return MacroOk;
        // Label, input width and one more column must fit together: at width 40, a label of 6 and
        // a width of 20 allow x up to 13, as 13 + 20 + 6 + 1 = 40.
        if (x.number < 1 || y.number < 3 || y.number > h - 2 || width.number < 1 || length.number < 1 ||
            length.number > 255 || x.number + width.number + size + 1 > w)
            return MacroOk;
        MacroDialogField& f = d.fields[static_cast<std::size_t>(d.fieldCount++)];
        cutText(f.label, text.text.view(), 30);
        f.x = x.number;
        f.y = y.number;
        f.width = width.number;
        f.length = length.number;
        f.type = 0;
        // The type is optional; a missing or unlisted letter leaves 0.
        if (!type.empty() && std::string_view("ZBDHGKV").find(type[0]) != std::string_view::npos) f.type = type[0];
    } else if (word == "TIT") {
        if (int r = term(ev, cursor, text, TermKind::String)) return r;
        // At width 40 the title is cut to 36 characters, from width 54 on to 50. A later TIT line
        // replaces an earlier one.
        cutText(d.title, text.text.view(), std::min(50, w - 4));
    } else if (word == "TEX") {
        if (int r = term(ev, cursor, text, TermKind::String)) return r;
        if (int r = term(ev, cursor, x, TermKind::Number)) return r;
        if (int r = term(ev, cursor, y, TermKind::Number)) return r;
        if (d.textCount >= MacroDialog::kMaxTexts) return MacroOk;
        if (x.number < 1 || x.number > w - 1 || y.number < 3 || y.number > h - 1) return MacroOk;
        MacroDialogText& t = d.texts[static_cast<std::size_t>(d.textCount++)];
        cutText(t.text, text.text.view(), std::min(50, w - 4));
        t.x = x.number;
        t.y = y.number;
    }
    return MacroOk;
}

}  // namespace

int readMacroDialog(std::string_view bytes, std::string_view name, MacroEvaluator& evaluator, MacroDialog& dialog) {
    // Starts from an empty dialog, so nothing of an earlier one remains. After an error it may be
    // partly filled.
    dialog = MacroDialog{};
    std::size_t at = 0;
    MacroLineText line;
    bool found = false;
    while (!found && nextLine(bytes, at, line)) {
        const std::size_t start = line.view().find("DIALOG ");
        if (start == std::string_view::npos) continue;
        // 7 is the length of "DIALOG " with its blank, so the cursor stands at the name.
        MacroCursor cursor(line.view(), start + 7);
        TermValue dialogName, w, h;
        const int r = evaluator.evalTerm(cursor, dialogName);
        // A heading whose name cannot be evaluated ends the search, even if the wanted dialog
        // comes later.
        if (isMacroError(r)) return r;
        if (dialogName.kind != TermKind::String || !sameName(dialogName.text.view(), name)) continue;
        if (int e = term(evaluator, cursor, w, TermKind::Number)) return e;
        if (int e = term(evaluator, cursor, h, TermKind::Number)) return e;
        // Sizes out of range are pulled in, not refused: 100 by 3 becomes 76 by 5.
        dialog.width = std::clamp<int>(w.number, 10, 76);
        dialog.height = std::clamp<int>(h.number, 5, 22);
        found = true;
    }
    if (!found) return MacroErrorDialogNotFound;
    while (nextLine(bytes, at, line)) {
        MacroCursor cursor(line.view());
        MacroToken first;
        if (!nextMacroToken(cursor, first)) continue;
        // Three letters decide, so longer spellings such as KNOPF work too. The heading of a
        // following dialog also starts with DIA and so ends this one.
        const std::string_view word = first.view().substr(0, std::min<std::size_t>(first.size(), 3));
        if (word == "DIA") return dialog.buttonCount < 2 ? MacroErrorDialogButtons : MacroOk;
        if (int r = readElement(word, evaluator, cursor, dialog)) return r;
    }
    return MacroErrorDialogEnd;
}

}  // namespace zz
