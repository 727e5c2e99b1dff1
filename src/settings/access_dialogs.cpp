// The dialogs "Modemliste" and "Decoder": the modem from ZOZIZOZU.MOD with
// its dial and hang-up commands, and the access from ZOZIZOZU.DEC with its
// parameters, which restarts the access driver.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "access/connection.h"
#include "common/text_helpers.h"
#include "settings/decoder_list_file.h"
#include "settings/decoder_parameter_dialogs.h"
#include "settings/modem_list_file.h"
#include "settings/option_dialog_fields.h"
#include "settings/settings_dialogs.h"
#include "ui/controls_button_group.h"
#include "ui/controls_edit_field.h"
#include "ui/controls_list_box.h"

namespace zz {

namespace {

constexpr const char* kModemListName = "ZOZIZOZU.MOD";
constexpr const char* kDecoderListName = "ZOZIZOZU.DEC";
constexpr uint16_t kModemListId = 5003;
constexpr uint16_t kDecoderListId = 5004;
// "Zugangstreiber kann nicht gestartet werden"
constexpr uint16_t kMessageAccessNotStarted = 4530;

int clampedIndex(int index, int count) { return std::clamp(index, 0, std::max(count - 1, 0)); }

// The settings the decoder dialog may change, as they were when it opened.
struct DecoderSettings {
    std::string DRIVER, LANPATH, NETID, ISDN;
    int16_t DECODERNO, INDEX, PORT, IRQ, BAUD, COM;

    static DecoderSettings of(const Settings& s) {
        return {s.DRIVER, s.LANPATH, s.NETID, s.ISDN, s.DECODERNO, s.INDEX, s.PORT, s.IRQ, s.BAUD, s.COM};
    }
    void restore(Settings& s) const {
        s.DRIVER = DRIVER;
        s.LANPATH = LANPATH;
        s.NETID = NETID;
        s.ISDN = ISDN;
        s.DECODERNO = DECODERNO;
        s.INDEX = INDEX;
        s.PORT = PORT;
        s.IRQ = IRQ;
        s.BAUD = BAUD;
        s.COM = COM;
    }
};

// The access driver operations of the decoder dialog.
class AccessRestart {
public:
    explicit AccessRestart(SettingsDialogParts& p) : p_(p) {}

    // The null driver, whatever became of NULL.DRV: the program always keeps
    // an access that answers. The settings are left alone.
    void bindNullAccess() {
        p_.driver.driverShutdown();
        std::string driver(NullDriverFile);
        int16_t kind = 0, index = 0;
        if (!p_.driver.loadDriver(DriverChoice{driver, kind, index}, p_.drivers, p_.locateDriver).fatalMessage) return;
        if (const DriverFactory* null = p_.drivers.find("NULL")) {
            DriverDescriptor descriptor;
            descriptor.name = "NULL";
            if (auto d = (*null)(descriptor)) p_.driver.bind(std::move(d), descriptor.name);
        }
    }

    // Loads and starts the chosen access. False when it cannot be used (its
    // message shown, the null access in place): the list runs on. True when
    // it runs, and when an ISDN access did not start and the program goes on
    // without access, as the settings then say (the null driver, not started).
    bool startChosen() {
        Settings& s = p_.settings;
        const std::string chosenDriver = s.DRIVER;
        const int16_t chosenKind = s.DECODERNO;
        p_.driver.driverShutdown();
        const DriverLoadResult loaded = p_.driver.loadDriver(s, p_.drivers, p_.locateDriver);
        if (loaded.fatalMessage) bindNullAccess();
        // A driver that cannot be loaded has been replaced by NULL.DRV, and
        // the settings say so.
        if (loaded.fatalMessage || s.DRIVER != chosenDriver || s.DECODERNO != chosenKind) {
            p_.messages.showMessage(BoxError, MessageDriverNotLoaded);
            return false;
        }
        const DriverStartResult started = p_.driver.startDriver(s, p_.drivers, p_.locateDriver);
        if (started.initResult >= 0) return true;
        if (started.isdnFellBack) {
            p_.messages.showMessage(BoxError, MessageIsdnNotStarted);
            if (started.fatalMessage) bindNullAccess();
            return true;
        }
        bindNullAccess();
        p_.messages.showMessage(BoxError, kMessageAccessNotStarted);
        return false;
    }

    // Brings back the access of the settings as start-up does: loaded, and
    // started unless an ISDN access fell back to the null driver.
    void restore() {
        Settings& s = p_.settings;
        p_.driver.driverShutdown();
        const bool isdn = s.DECODERNO == DecoderIsdn;
        if (p_.driver.loadDriver(s, p_.drivers, p_.locateDriver).fatalMessage) {
            bindNullAccess();
            return;
        }
        if (isdn && p_.driver.driverName() != IsdnDriverName) return;
        if (p_.driver.startDriver(s, p_.drivers, p_.locateDriver).fatalMessage) bindNullAccess();
    }

private:
    SettingsDialogParts& p_;
};

}  // namespace

void SettingsDialogs::runModemDialog() {
    Settings& s = p_.settings;
    ModemListFile list;
    const ListFileRead read = list.read(p_.files, p_.homeFile(kModemListName, false));
    if (read == ListFileRead::NoMemory) {
        p_.messages.showMessage(BoxError, MessageSettingsNoMemory);
        return;
    }
    if (read == ListFileRead::Missing || list.count() == 0) {
        p_.messages.showMessage(BoxError, MessageModemListMissing);
        return;
    }

    DialogEngine& dialogs = p_.dialogs;
    const int first = clampedIndex(s.MODEMTYP, list.count());
    std::string dial = list.dialCommand(first), hangUp = list.hangUpCommand(first);
    ListBoxData names;
    try {
        for (int k = 0; k < list.count(); ++k) names.items.push_back(list.name(k));
    } catch (const std::bad_alloc&) {
        p_.messages.showMessage(BoxError, MessageSettingsNoMemory);
        return;
    }
    names.id = kModemListId;
    names.column = 2;
    names.row = 2;
    names.width = 31;
    names.rows = 6;
    // The fields follow the list's selection.
    names.notify = [&](int, int index, const std::string&) {
        if (index < 0 || index >= list.count()) return;
        if (EditField* f = dialogs.control<EditField>(1)) f->setValue(list.dialCommand(index));
        if (EditField* f = dialogs.control<EditField>(2)) f->setValue(list.hangUpCommand(index));
    };
    EditFieldData dialField{1, 2, 11, ModemCommandLength, 26, "A^nwahl:", &dial, &standardCharSets().printable, nullptr};
    EditFieldData hangUpField{
        1, 2, 13, ModemCommandLength, 26, "A^bwahl:", &hangUp, &standardCharSets().printable, nullptr};
    StandardButtons buttons(15, 3, 15, 27);
    const ControlRef controls[] = {notifyingControlRef(names), controlRef(dialField), controlRef(hangUpField),
                                   controlRef(buttons.group)};
    DialogDef def;
    def.width = 41;
    def.height = 18;
    def.controlCount = 4;
    def.controls = controls;
    def.title = "Modemliste";
    def.paint = [](DialogEngine& e, const DialogDef& d) {
        const int x = d.column * kCellWidth, y = d.row * kCellHeight;
        e.drawGroupBox({x + 2 * kCellWidth - 4, y + 3 * kCellHeight, x + 38 * kCellWidth + 3, y + 10 * kCellHeight + 5},
                       "Modems");
    };
    if (!openSettingsDialog(p_, def)) return;
    listSelect(dialogs, kModemListId, first, ListRedraw);
    const int answer = dialogs.runDialog(def);
    const int k = listCurrent(dialogs, kModemListId);
    if ((answer == CommandOk || answer == DoubleClick) && k >= 0 && k < list.count()) {
        s.MODEMTYP = static_cast<int16_t>(k);
        s.MODEMCODE = static_cast<int16_t>(list.code(k));
        // A serial decoder has no modem to tell.
        const bool refused = s.DECODERNO != AccessSerialDecoder && s.DECODERNO != AccessSerialDecoderB &&
                             p_.driver.driverControl(DriverOpModemCode, static_cast<uint16_t>(s.MODEMCODE)) != 0;
        if (refused) {
            p_.messages.showMessage(BoxError, MessageModemCodeRefused);
        } else {
            s.ONLINE = trimRight(std::string(dial));
            s.OFFLINE = trimRight(std::string(hangUp));
            s.MODEMNAME = list.name(k);
            writeOptionConfiguration(p_);
            list.setCommands(k, s.ONLINE, s.OFFLINE);
            if (!list.write(p_.files, p_.homeFile(kModemListName, true)))
                p_.messages.showMessage(BoxError, MessageModemListNotWritten);
        }
    }
    dialogs.closeDialog(def);
}

void SettingsDialogs::runDecoderDialog() {
    Settings& s = p_.settings;
    DecoderListFile list;
    const ListFileRead read = list.read(p_.files, p_.homeFile(kDecoderListName, false));
    if (read == ListFileRead::NoMemory) {
        p_.messages.showMessage(BoxError, MessageSettingsNoMemory);
        return;
    }
    if (read == ListFileRead::Missing || list.count() == 0) {
        p_.messages.showMessage(BoxError, MessageDecoderListMissing);
        return;
    }

    DialogEngine& dialogs = p_.dialogs;
    ListBoxData names;
    try {
        for (int k = 0; k < list.count(); ++k) names.items.push_back(list.entry(k).name);
    } catch (const std::bad_alloc&) {
        p_.messages.showMessage(BoxError, MessageSettingsNoMemory);
        return;
    }
    names.id = kDecoderListId;
    names.column = 3;
    names.row = 2;
    names.width = 29;
    names.rows = 6;
    StandardButtons buttons(11, 3, 15, 27);
    const ControlRef controls[] = {controlRef(names), controlRef(buttons.group)};
    DialogDef def;
    def.width = 41;
    def.height = 14;
    def.controlCount = 2;
    def.controls = controls;
    def.title = "Decoder";
    if (!openSettingsDialog(p_, def)) return;
    listSelect(dialogs, kDecoderListId, clampedIndex(s.INDEX, list.count()), ListRedraw);

    // Abbruch gives back the settings as they were and, once another driver
    // was loaded, the access as it was.
    const DecoderSettings before = DecoderSettings::of(s);
    AccessRestart access(p_);
    bool driverChanged = false, accepted = false;
    for (;;) {
        const int answer = dialogs.runDialog(def);
        if (answer != CommandOk && answer != DoubleClick) break;
        const int k = listCurrent(dialogs, kDecoderListId);
        if (k < 0 || k >= list.count()) continue;
        // The entry in use keeps its port, interrupt and speed.
        if (k != s.INDEX) selectDecoderEntry(s, list.entry(k), k);
        if (!runDecoderParameterDialog(dialogs, p_.messages, s, list.entry(k).dialogKind)) continue;
        driverChanged = true;
        if (access.startChosen()) {
            accepted = true;
            break;
        }
    }
    dialogs.closeDialog(def);

    if (!accepted) {
        before.restore(s);
        if (driverChanged) access.restore();
        return;
    }
    if (p_.resetDecoder) p_.resetDecoder();
    writeOptionConfiguration(p_);
}

}  // namespace zz
