/*
 * Asks for the parameters of the chosen decoder access in one of several small dialogs, picked by
 * kind. Each dialog copies settings into local values that its controls edit, then hands the
 * controls to ParameterDialog::run. The accept function passed along checks those values and is
 * the one place where the settings are written, so Abbruch leaves them unchanged. A true result
 * means confirmed, false means cancelled or not opened.
 */
#include "settings/decoder_parameter_dialogs.h"

#include <cstdio>
#include <functional>
#include <string>

#include "access/network_driver.h"
#include "common/text_helpers.h"
#include "platform/tcp_socket.h"
#include "settings/decoder_list_file.h"
#include "settings/list_file_fields.h"
#include "settings/option_dialog_fields.h"
#include "settings/settings_dialogs.h"
#include "ui/controls_button_group.h"
#include "ui/controls_edit_field.h"
#include "ui/controls_radio_group.h"

namespace zz {

namespace {

constexpr const char* kTitle = "Decoder";
constexpr const char* kGroupCaption = "Einstellung";

std::string hexText(unsigned value) {
    char buffer[8];
    // The mask keeps at most four digits, which fit the buffer with their terminator.
    std::snprintf(buffer, sizeof buffer, "%X", value & 0xFFFFu);
    return buffer;
}

// Host names and addresses: letters, digits, ". - _", the ":" before the
// port and the brackets of an IPv6 address.
const CharSet& addressCharacters() {
    // Built once and kept for the whole program, since the edit field holds a pointer to the set.
    static const CharSet set = [] {
        CharSet s;
        s.addRange('a', 'z');
        s.addRange('A', 'Z');
        s.addRange('0', '9');
        for (char c : {'.', '-', '_', ':', '[', ']'}) s.add(static_cast<uint8_t>(c));
        return s;
    }();
    return set;
}

// The frame every parameter dialog shares: the group box, OK and Abbruch in
// its bottom row. `accept` checks the confirmed values; when it refuses, the
// dialog runs on with what was typed.
struct ParameterDialog {
    // The caller's controls keep their positions 0, 1 and so on, because run appends the buttons
    // last. Callers rely on this when they address a control by number.
    DialogEngine& dialogs;
    MessageSink& messages;
    int width;
    int height;
    int groupLastRow;  // last dialog row inside the group box

    bool run(std::vector<ControlRef> controls, const std::function<void()>& afterOpen,
             const std::function<bool()>& accept) {
        // The buttons start three rows above the dialog's lower end: height 12 puts them on row 9.
        const int buttonRow = height - 3;
        // The same margin serves both sides, the right button being taken as 10 cells wide: width
        // 28 gives columns 3 and 15, width 31 gives 4 and 17.
        const int gap = width >= 31 ? 4 : 3;
        ButtonDef buttons[] = {{1, static_cast<uint8_t>(gap), static_cast<uint8_t>(buttonRow), "   ^OK    ", KeyEnter,
                                CommandOk},
                               {1, static_cast<uint8_t>(width - gap - 10), static_cast<uint8_t>(buttonRow),
                                " ^Abbruch ", KeyEsc, CommandCancel}};
        // The button group and the control list are locals that def refers to, so the dialog must
        // be closed before run returns.
        ButtonGroupData buttonGroup{2, 0, buttons};
        controls.push_back(controlRef(buttonGroup));
        DialogDef def;
        def.width = static_cast<uint8_t>(width);
        def.height = static_cast<uint8_t>(height);
        def.controlCount = static_cast<uint8_t>(controls.size());
        // Taken only after the push_back above, which may move the vector's storage.
        def.controls = controls.data();
        def.title = kTitle;
        const int w = width, last = groupLastRow;
        def.paint = [w, last](DialogEngine& e, const DialogDef& d) {
            const int x = d.column * kCellWidth, y = d.row * kCellHeight;
            e.drawGroupBox({x + 2 * kCellWidth - 4, y + 3 * kCellHeight, x + (w - 2) * kCellWidth + 3,
                            y + (last + 1) * kCellHeight + 4},
                           kGroupCaption);
        };
        if (!openSettingsDialog(dialogs, messages, def)) return false;
        // Runs once the dialog is open, as the controls must exist before a radio setting can be
        // shown in them.
        if (afterOpen) afterOpen();
        bool accepted = false;
        // A refused OK leads back into runDialog on the same open dialog; any answer other than OK
        // ends the loop with accepted still false.
        while (dialogs.runDialog(def) == CommandOk) {
            if (accept()) {
                accepted = true;
                break;
            }
        }
        dialogs.closeDialog(def);
        return accepted;
    }
};

// Kinds 1 and 2: the COM buttons with port and interrupt, and the speed.
bool runComDialog(DialogEngine& dialogs, MessageSink& messages, Settings& s, bool withSpeed) {
    // A COM setting outside 1 to 4 becomes 1, and the standard values below follow that choice.
    const int16_t com = s.COM >= 1 && s.COM <= 4 ? s.COM : 1;
    int16_t comValue = com, baudValue = s.BAUD;
    // Values a field cannot show are replaced by the button's standard pair.
    const uint16_t port = static_cast<uint16_t>(s.PORT);
    // The field takes three hexadecimal digits, so 0xFFF is the limit: 0x2F8 shows as "2F8", while
    // 0x1000 is replaced by the port of the COM button.
    std::string portText = hexText(port <= 0xFFF ? port : standardComPort(com));
    std::string irqText = std::to_string(s.IRQ >= 0 && s.IRQ <= 99 ? s.IRQ : standardComIrq(com));

    RadioItemDef comItems[] = {{1, 3, 4, "COM 1", 1}, {1, 3, 5, "COM 2", 2}, {1, 3, 6, "COM 3", 3}, {1, 3, 7, "COM 4", 4}};
    RadioGroupData comGroup{4, &comValue, comItems, {}};
    // The port and interrupt fields sit beside the COM buttons, or below them
    // side by side when the speed buttons take the right side.
    const uint8_t portColumn = withSpeed ? 3 : 15, irqColumn = 15;
    const uint8_t portRow = withSpeed ? 10 : 4, irqRow = withSpeed ? 10 : 6;
    EditFieldData portField{1, portColumn, portRow, 3, 3, "^Port:", &portText, &standardCharSets().hexDigits, "G"};
    // The interrupt is shown and read in decimal.
    EditFieldData irqField{1, irqColumn, irqRow, 2, 2, "^IRQ: ", &irqText, &standardCharSets().digits, nullptr};
    RadioItemDef speedItems[] = {{1, 15, 4, "1200", 1200},
                                 {1, 15, 5, "2400", 2400},
                                 {1, 15, 6, "4800", 4800},
                                 {1, 15, 7, "9600", 9600},
                                 {1, 15, 8, "19200", 19200}};
    RadioGroupData speedGroup{5, &baudValue, speedItems, {}};
    // Choosing a COM button overwrites both fields, even values typed by hand: COM 3 fills in 3E8
    // and 4. Numbers 1 and 2 are the positions of the port and interrupt fields in `controls`.
    comGroup.notify = [&dialogs](int value, int, int) {
        if (EditField* f = dialogs.control<EditField>(1)) f->setValue(hexText(standardComPort(value)));
        if (EditField* f = dialogs.control<EditField>(2)) f->setValue(std::to_string(standardComIrq(value)));
    };

    // The order is binding: the COM buttons are control 0, the port 1, the interrupt 2 and the
    // speed buttons 3, as the callbacks expect.
    std::vector<ControlRef> controls{notifyingControlRef(comGroup), controlRef(portField), controlRef(irqField)};
    if (withSpeed) controls.push_back(controlRef(speedGroup));
    ParameterDialog dialog{dialogs, messages, 28, withSpeed ? 15 : 12, withSpeed ? 10 : 7};
    auto afterOpen = [&] {
        showRadioSetting(dialogs, 0, comValue, com);
        if (!withSpeed) return;
        // A speed no button offers: the first button, as shown, is what OK takes.
        if (!showRadioSetting(dialogs, 3, baudValue, s.BAUD)) baudValue = speedItems[0].value;
    };
    return dialog.run(controls, afterOpen, [&] {
        s.COM = comValue;
        // Read from the text fields, not from the COM button, so a port typed by hand wins over
        // the standard one.
        s.PORT = static_cast<int16_t>(leadingHex(portText));
        s.IRQ = leadingDecimal(irqText);
        if (withSpeed) s.BAUD = baudValue;
        return true;
    });
}

bool runPortDialog(DialogEngine& dialogs, MessageSink& messages, Settings& s) {
    const uint16_t port = static_cast<uint16_t>(s.PORT);
    // With no COM button to fall back on, a port of more than three digits starts as an empty
    // field.
    std::string text = port <= 0xFFF ? hexText(port) : std::string();
    EditFieldData field{1, 3, 4, 3, 3, "^Port-Adresse:", &text, &standardCharSets().hexDigits, "G"};
    ParameterDialog dialog{dialogs, messages, 28, 9, 4};
    return dialog.run({controlRef(field)}, {}, [&] {
        s.PORT = static_cast<int16_t>(leadingHex(text));
        return true;
    });
}

bool runIrqDialog(DialogEngine& dialogs, MessageSink& messages, Settings& s) {
    // Two hexadecimal digits hold up to 0xFF; other values start as an empty field. Interrupt 10
    // appears as "A" here, but as "10" in the COM dialogs.
    std::string text = s.IRQ >= 0 && s.IRQ <= 0xFF ? hexText(static_cast<uint16_t>(s.IRQ)) : std::string();
    EditFieldData field{1, 3, 4, 2, 2, "^Interrupt:", &text, &standardCharSets().hexDigits, "G"};
    ParameterDialog dialog{dialogs, messages, 28, 9, 4};
    return dialog.run({controlRef(field)}, {}, [&] {
        s.IRQ = static_cast<int16_t>(leadingHex(text));
        return true;
    });
}

bool runNetworkDialog(DialogEngine& dialogs, MessageSink& messages, Settings& s) {
    // Cut to the capacity of the fields, 99 and 8 characters; shorter texts are taken whole.
    std::string path = s.LANPATH.substr(0, 99), id = s.NETID.substr(0, 8);
    EditFieldData pathField{1, 3, 4, 99, 19, "^Pfad:", &path, &addressCharacters(), nullptr};
    EditFieldData idField{1, 3, 6, 8, 8, "Benutzer-^ID:", &id, &standardCharSets().printable, nullptr};
    ParameterDialog dialog{dialogs, messages, 31, 11, 6};
    return dialog.run({controlRef(pathField), controlRef(idField)}, {}, [&] {
        // The trimmed copy is both checked and stored, while `path` keeps what was typed for
        // another round.
        std::string address(trimmedView(path));
        if (!validServiceAddress(address)) {
            messages.showMessage(BoxError, MessageNetworkPathError);
            // Puts the user back on the address field before the refusal makes run continue.
            dialogs.focusControl(0);
            return false;
        }
        s.LANPATH = address;
        s.NETID = id;
        return true;
    });
}

bool runIsdnDialog(DialogEngine& dialogs, MessageSink& messages, Settings& s) {
    // An empty setting offers the default number, which OK stores if it is left as it is.
    std::string number = s.ISDN.empty() ? std::string(DefaultIsdnNumber) : s.ISDN.substr(0, 17);
    EditFieldData field{1, 2, 4, 17, 18, "^Zugang:", &number, &standardCharSets().printable, nullptr};
    ParameterDialog dialog{dialogs, messages, 31, 9, 4};
    return dialog.run({controlRef(field)}, {}, [&] {
        std::string trimmed(trimmedView(number));
        // Tested after trimming, so a field of blanks alone is refused as well.
        if (trimmed.empty()) {
            messages.showMessage(BoxWarning, MessageIsdnNumberEmpty);
            dialogs.focusControl(0);
            return false;
        }
        s.ISDN = trimmed;
        return true;
    });
}

}  // namespace

bool validServiceAddress(std::string_view text) {
    std::string host;
    uint16_t port = 0;
    const std::string t(trimmedView(text));
    // A colon promises a port number.
    if (t.empty() || t.back() == ':') return false;
    // Host and port are split only to see whether the text can be taken apart; the port number is
    // not used further.
    if (!splitHostPort(t, kDefaultGatewayPort, host, port)) return false;
    // A colon within the host passes only if the text began with a bracket, as in [::1]. The loop
    // accepts no bracket, so a host that still carries one is refused.
    const bool bracketed = t.front() == '[';
    for (char c : host) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-' || c == '_';
        if (!plain && !(bracketed && c == ':')) return false;
    }
    return true;
}

bool runDecoderParameterDialog(DialogEngine& dialogs, MessageSink& messages, Settings& settings, int kind) {
    switch (kind) {
    case DecoderDialogCom: return runComDialog(dialogs, messages, settings, false);
    case DecoderDialogComSpeed: return runComDialog(dialogs, messages, settings, true);
    case DecoderDialogPort: return runPortDialog(dialogs, messages, settings);
    case DecoderDialogIrq: return runIrqDialog(dialogs, messages, settings);
    case DecoderDialogNetwork: return runNetworkDialog(dialogs, messages, settings);
    case DecoderDialogIsdn: return runIsdnDialog(dialogs, messages, settings);
    // A kind without a dialog has nothing to ask and counts as confirmed.
    default: return true;
    }
}

}  // namespace zz
