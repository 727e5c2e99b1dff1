#include "archive/change_directory_dialog.h"

#include <string>
#include <vector>

#include "common/file_helpers.h"
#include "common/message_sink.h"
#include "platform/ascii_case.h"
#include "platform/dos_files.h"
#include "screen/primitives.h"
#include "ui/controls_button_group.h"
#include "ui/controls_edit_field.h"
#include "ui/controls_list_box.h"
#include "ui/dialog_engine.h"

namespace zz {

namespace {

constexpr uint16_t kMessageNoDialogMemory = 12;

std::string trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool changeDirectoryDialog(const DirectoryDialogParts& parts, std::string browsePath, bool nameFirst) {
    DialogEngine& dialogs = parts.dialogs;
    if (browsePath.empty() || browsePath.back() != '\\') browsePath += '\\';
    std::string name;
    EditFieldData nameField{
        1, 2, 5, 12, 12, "Neues ^Verzeichnis: ", &name, &standardCharSets().directoryName, "G"};
    // The name field follows the list: a directory's name in capitals, nothing
    // for ".." and the drives.
    auto showEntry = [&dialogs](const std::string& entry) {
        if (EditField* field = dialogs.control<EditField>(0))
            field->setValue(entry.empty() || entry[0] == '[' || entry[0] == '.' ? std::string() : asciiUpper(entry));
    };
    ListBoxData list;
    list.id = kDirectoryListId;
    list.column = 2;
    list.row = 5;
    list.width = 15;
    list.rows = 7;
    list.notify = [&](int, int, const std::string& text) { showEntry(text); };
    ButtonDef buttons[] = {{1, 23, 7, "   ^OK    ", KeyEnter, CommandOk},
                           {1, 23, 9, " ^Wechseln", 0, CommandSwitch},
                           {1, 23, 11, " ^Abbruch ", KeyEsc, CommandCancel},
                           {1, 23, 13, "  ^Hilfe  ", KeyF1, CommandHelp}};
    ButtonGroupData buttonGroup{4, 0, buttons};
    const ControlRef controls[] = {controlRef(nameField), notifyingControlRef(list), controlRef(buttonGroup)};
    DialogDef def;
    def.width = 36;
    def.height = 15;
    def.controlCount = 3;
    def.controls = controls;
    def.title = "Verzeichnis wechseln";
    const std::string heading = "Seitenverzeichnis: " + parts.currentName;
    def.paint = [&heading](DialogEngine& e, const DialogDef& d) {
        const Settings& s = e.settings();
        e.painter().text(d.column + 2, d.row + 3, heading, s.DLGTEXTV, s.DLGTEXTH);
    };

    FileListBinding entries(
        [&dialogs](const std::vector<std::string>& items) {
            if (!listSetItems(dialogs, items, kDirectoryListId, static_cast<int>(items.size()), ListReset)) return false;
            listSelect(dialogs, kDirectoryListId, 0, ListRedraw);
            return true;
        },
        [&dialogs] { return listCurrent(dialogs, kDirectoryListId); });
    auto refill = [&] {
        fillFileList(entries, parts.dos, browsePath, "", FileListDirectories | FileListDrives);
        const FileListEntry* first = entries.selectedFileEntry();
        showEntry(first ? first->text : std::string());
    };

    if (!dialogs.openDialog(def)) {
        dialogs.closeDialog(def);
        parts.messages.showMessage(BoxError, kMessageNoDialogMemory);
        return false;
    }
    refill();
    dialogs.focusControl(nameFirst ? 0 : 1);
    bool opened = false;
    for (;;) {
        const int answer = dialogs.runDialog(def);
        const bool choose = answer == CommandOk || answer == DoubleClick;
        if (!choose && answer != CommandSwitch) break;
        const std::string wanted = trimmed(name);
        if (answer == CommandSwitch || wanted.empty()) {
            if (enterBrowseEntry(entries, parts.dos, browsePath, parts.messages)) refill();
            continue;
        }
        // Paths of page directories are kept in capitals.
        const std::string path = asciiUpper(browsePath + wanted);
        // A name the drive cannot hold is as unusable as a drive that fails.
        if (checkPath(parts.dos, path) < 0 || !parts.dos.hostPath(path, true)) {
            parts.messages.showMessage(BoxError, kMessageDriveError);
            continue;
        }
        if (parts.open && parts.open(path)) {
            opened = true;
            break;
        }
    }
    dialogs.closeDialog(def);
    return opened;
}

}  // namespace zz
