// The dialog "Farben": the colours of the menus, dialogs and panel, one
// interface element at a time, on a working copy that only OK takes over.
#include <string>
#include <vector>

#include "config/colour_clamp.h"
#include "settings/colour_work_table.h"
#include "settings/option_dialog_fields.h"
#include "settings/settings_dialogs.h"
#include "ui/controls_button_group.h"
#include "ui/controls_list_box.h"
#include "ui/controls_radio_group.h"
#include "ui/window_stack.h"

namespace zz {

namespace {

// The list index goes straight into the working table as the element number, so the names from
// here on must stand in the table's element order.
constexpr uint16_t kFirstElementName = 8000;
constexpr std::size_t kElementNameCapacity = 30;  // 29 characters
constexpr int kElementListId = 5000;
constexpr int kColourListId = 5001;
constexpr int kForeground = 3000;
constexpr int kBackground = 3001;

// Geometry, in cells relative to the dialog's origin.
constexpr int kSampleRow = 13;
constexpr int kSampleFirstColumn = 2;
// Inclusive: columns 2 to 33 make 33 - 2 + 1 = 32 cells, just enough for one leading blank and the
// 31 characters of kSampleText.
constexpr int kSampleLastColumn = 33;
constexpr int kColourListColumn = 36;
constexpr int kFirstColourRow = 3;  // the colour list's first item row
constexpr int kSwatchColumn = 52;
constexpr int kSwatchWidth = 5;

constexpr const char* kSampleText = "Diese Farbkombination ist aktiv";

// Links four controls to one ColourWorkTable. A choice of element or side moves the colour list to
// the stored colour; a choice of colour writes to the table and redraws the sample. The settings
// stay untouched until the caller unpacks the table. An object must stay at one address, because
// the callbacks capture `this` and side_ points to sideValue_.
class ColourDialog {
public:
    ColourDialog(SettingsDialogParts& parts, std::vector<std::string> elementNames)
        : p_(parts), table_(ColourWorkTable::pack(parts.settings)) {
        elements_.id = kElementListId;
        elements_.column = 2;
        elements_.row = 1;
        elements_.width = 25;
        elements_.rows = 7;
        elements_.items = std::move(elementNames);
        elements_.current = 0;
        elements_.initialCurrent = 0;
        elements_.notify = [this](int, int index, const std::string&) { elementChosen(index); };

        colours_.id = kColourListId;
        colours_.column = kColourListColumn;
        colours_.row = 1;
        colours_.width = 11;
        colours_.rows = 16;
        for (const char* name : InterfaceColourNames) colours_.items.emplace_back(name);
        // The start must agree with elements_.current = 0 and sideValue_ = kForeground, or the
        // list would open on a colour that belongs to another element or side.
        colours_.current = table_.foreground(0);
        colours_.initialCurrent = colours_.current;
        colours_.notify = [this](int, int index, const std::string&) { colourChosen(index); };

        sideItems_[0] = {1, 3, 11, "^Vordergrund", kForeground};
        sideItems_[1] = {1, 19, 11, "H^intergrund", kBackground};
        side_ = {2, &sideValue_, sideItems_, [this](int, int, int) { showElementColour(); }};

        buttons_[0] = {1, 2, 15, "   ^OK    ", KeyEnter, CommandOk};
        buttons_[1] = {1, 19, 15, " ^Abbruch ", KeyEsc, CommandCancel};
        buttons_[2] = {1, 2, 17, "  ^Hilfe  ", KeyF1, CommandHelp};
        buttons_[3] = {1, 19, 17, " ^Standard", 0, CommandStandard};
        buttonGroup_ = {4, 0, buttons_};

        controls_[0] = notifyingControlRef(elements_);
        controls_[1] = notifyingControlRef(side_);
        controls_[2] = notifyingControlRef(colours_);
        controls_[3] = controlRef(buttonGroup_);
        def_.width = 60;
        def_.height = 20;
        def_.controlCount = 4;
        def_.controls = controls_;
        def_.title = "Farben";
        def_.paint = [this](DialogEngine& e, const DialogDef& d) { paint(e, d); };
    }

    // OK, Abbruch or Standard.
    int run() {
        DialogEngine& dialogs = p_.dialogs;
        // A dialog that does not open counts as Abbruch, so the caller leaves the settings alone.
        if (!openSettingsDialog(p_, def_)) return CommandCancel;
        int answer = 0;
        // Any other answer, such as CommandHelp, runs the dialog again with the working table as
        // it stands.
        do {
            answer = dialogs.runDialog(def_);
        } while (answer != CommandOk && answer != CommandCancel && answer != CommandStandard);
        dialogs.closeDialog(def_);
        return answer;
    }

    const ColourWorkTable& table() const { return table_; }

private:
    // Whatever is not kBackground counts as the foreground.
    bool foregroundSide() const { return sideValue_ != kBackground; }

    void elementChosen(int index) {
        // Must be set before showElementColour, which reads the table through element_.
        element_ = index;
        showElementColour();
    }

    void colourChosen(int colour) {
        if (foregroundSide()) table_.setForeground(element_, colour);
        else table_.setBackground(element_, colour);
        drawSample();
    }

    // The colour list follows the element and the side chosen.
    void showElementColour() {
        const int colour = foregroundSide() ? table_.foreground(element_) : table_.background(element_);
        // Element and side are already the new ones here, so if the list reports this selection to
        // colourChosen, the same colour is stored again and nothing changes.
        listSelect(p_.dialogs, kColourListId, colour, 0);
        drawSample();
    }

    void paint(DialogEngine& e, const DialogDef& d) {
        DialogPainter& painter = e.painter();
        // The frame colour comes from the engine's settings, not from table_, so the dialog keeps
        // its own look while its colours are being edited.
        const uint8_t line = clampColour(e.settings().DLGLINEV);
        // Each swatch framed, so that one in the dialog's own colour still shows.
        for (int c = 0; c < 16; ++c) {
            // Colour c lies on row 3 + c, beside its name in the list. This holds because the list
            // shows 16 rows for 16 names and so has no need to scroll.
            const int x = (d.column + kSwatchColumn) * kCellWidth, y = (d.row + kFirstColourRow + c) * kCellHeight;
            // One pixel row stays free above and below, which keeps neighbouring swatches apart.
            const PixelRect swatch{x, y + 1, x + kSwatchWidth * kCellWidth - 1, y + kCellHeight - 2};
            painter.fill(swatch, static_cast<uint8_t>(c));
            painter.rectangle(swatch, line);
        }
        // Both corners are inclusive: x2 is the last pixel of column 33, hence the + 1 on the
        // column and the - 1 on the pixel.
        const int x1 = (d.column + kSampleFirstColumn) * kCellWidth, x2 = (d.column + kSampleLastColumn + 1) * kCellWidth - 1;
        const int y1 = (d.row + kSampleRow) * kCellHeight, y2 = (d.row + kSampleRow + 1) * kCellHeight - 1;
        // The two frames lie 2 and 4 pixels outside the sample's cells, so drawSampleAt can repeat
        // the text alone after a colour change.
        painter.rectangle({x1 - 2, y1 - 2, x2 + 2, y2 + 2}, line);
        painter.rectangle({x1 - 4, y1 - 4, x2 + 4, y2 + 4}, line);
        drawSampleAt(painter, d);
    }

    void drawSample() {
        // The callbacks draw outside paint, so the sample is drawn only while this dialog is the
        // top one; otherwise it could land on a window above it.
        if (const DialogDef* top = p_.dialogs.topDialog(); top == &def_) drawSampleAt(p_.dialogs.painter(), def_);
    }

    void drawSampleAt(DialogPainter& painter, const DialogDef& d) {
        const int width = kSampleLastColumn - kSampleFirstColumn + 1;
        std::string text = " ";
        text += kSampleText;
        // Brings the text to exactly 32 cells: a shorter one is padded so that the background
        // fills the whole frame, a longer one is cut.
        text.resize(static_cast<std::size_t>(width), ' ');
        painter.text(d.column + kSampleFirstColumn, d.row + kSampleRow, text, table_.foreground(element_),
                     table_.background(element_));
    }

    SettingsDialogParts& p_;
    ColourWorkTable table_;
    int element_ = 0;
    int16_t sideValue_ = kForeground;
    ListBoxData elements_;
    ListBoxData colours_;
    RadioItemDef sideItems_[2];
    RadioGroupData side_;
    ButtonDef buttons_[4];
    ButtonGroupData buttonGroup_;
    ControlRef controls_[4];
    DialogDef def_;
};

}  // namespace

void SettingsDialogs::runColourDialog() {
    // The names come first: without them the list would show nothing to choose.
    std::vector<std::string> names;
    try {
        // A partial run of names is refused as a whole, since the list needs one name for each
        // table entry.
        if (p_.messageFile.lookupRun(kFirstElementName, InterfaceElementCount, names, kElementNameCapacity) <
            static_cast<int>(InterfaceElementCount)) {
            p_.messages.showMessage(BoxError, MessageColourNameMissing);
            return;
        }
    } catch (const std::bad_alloc&) {
        p_.messages.showMessage(BoxError, MessageSettingsNoMemory);
        return;
    }

    ColourDialog dialog(p_, std::move(names));
    const int answer = dialog.run();
    // Abbruch drops the working copy with the dialog object; nothing is written or redrawn.
    if (answer == CommandCancel) return;
    // Standard also ignores the working copy and sets the defaults in the settings directly, so
    // colours edited before it are lost.
    if (answer == CommandStandard) applyInterfaceColourDefaults(p_.settings, p_.hercules);
    else dialog.table().unpack(p_.settings);
    // Comes after both branches, because the configuration is to hold the colours just put into
    // the settings.
    writeOptionConfiguration(p_);
    if (p_.redrawMainScreen) p_.redrawMainScreen();
}

}  // namespace zz
