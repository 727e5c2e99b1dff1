// The dialog "Teilnehmer": the subscriber's access fields, and the choice,
// loading and deleting of the user data files of the working directory.
#include <optional>
#include <string>
#include <vector>

#include "common/file_helpers.h"
#include "common/text_helpers.h"
#include "platform/code_page.h"
#include "settings/option_dialog_fields.h"
#include "settings/settings_dialogs.h"
#include "ui/controls_button_group.h"
#include "ui/controls_edit_field.h"
#include "ui/controls_list_box.h"
#include "ui/window_stack.h"

namespace zz {

namespace {

constexpr int kUserFileListId = 5002;
constexpr std::size_t kUserFileNameLength = 8;  // a DOS file name without extension
constexpr const char* kStandardUser = "STANDARD";

// Control indexes: the five access fields, the file name, the list, the buttons.
enum UserDataControl : int { FieldFileName = 5, FileList = 6 };

std::string trimmed(std::string text) { return trimBoth(text); }

// The user name a list entry stands for: its name without the extension.
std::string userNameOfEntry(const std::string& entry) { return stripExtension(std::string(entry)); }

bool sameUser(std::string_view a, std::string_view b) {
    return dosUpper(stripExtension(fileNamePart(a))) == dosUpper(stripExtension(fileNamePart(b)));
}

class UserDataDialog {
public:
    explicit UserDataDialog(SettingsDialogs& owner) : owner_(owner), p_(owner.parts()) {
        const CharSets& sets = standardCharSets();
        // Swiss subscriber numbers hold letters too.
        const CharSet* numbers = p_.country.profile.countryNumber == 41 ? &sets.printable : &sets.digits;
        fields_[0] = {1, 4, 4, 12, 12, "^Teilnehmer-Nr.  :", &texts_[0], numbers, nullptr};
        fields_[1] = {1, 4, 6, 4, 4, "^Mitbenutzer-Nr. :", &texts_[1], numbers, nullptr};
        fields_[2] = {1, 4, 8, 12, 12, "Anschlu\xE1^kennung :", &texts_[2], numbers, "V"};
        fields_[3] = {1, 4, 10, 8, 8, "^Pers. Kennwort  :", &texts_[3], &sets.printable, "V"};
        fields_[4] = {1, 4, 12, 8, 8, "^Zusatz-Kennwort :", &texts_[4], &sets.printable, "V"};
        // Beside the list of files, at its middle row.
        fields_[5] = {1, 22, 16, static_cast<uint8_t>(kUserFileNameLength), static_cast<uint8_t>(kUserFileNameLength),
                      "Teil^nehmer-Datei:", &texts_[5], &sets.letters, "G"};

        list_.id = kUserFileListId;
        list_.column = 1;
        list_.row = 13;
        list_.width = 15;
        list_.rows = 3;
        list_.notify = [this](int, int, const std::string& text) { setField(FieldFileName, userNameOfEntry(text)); };

        buttons_[0] = {1, 38, 3, "  ^Laden  ", 0, CommandLoad};
        buttons_[1] = {1, 38, 5, " L\x94sch^en ", 0, CommandDelete};
        buttons_[2] = {1, 38, 7, "   ^OK    ", KeyEnter, CommandOk};
        buttons_[3] = {1, 38, 9, " ^Abbruch ", KeyEsc, CommandCancel};
        buttons_[4] = {1, 38, 11, "  ^Hilfe  ", KeyF1, CommandHelp};
        buttons_[5] = {1, 38, 13, "^Suchpfade", 0, CommandSearchPaths};
        buttonGroup_ = {6, 2, buttons_};

        for (int i = 0; i < 6; ++i) controls_[i] = controlRef(fields_[i]);
        controls_[FileList] = notifyingControlRef(list_);
        controls_[7] = controlRef(buttonGroup_);
        def_.width = 51;
        def_.height = 19;
        def_.controlCount = 8;
        def_.controls = controls_;
        def_.title = "Teilnehmer";
        def_.paint = [](DialogEngine& e, const DialogDef& d) {
            const int x = d.column * kCellWidth, y = d.row * kCellHeight;
            e.drawGroupBox({x + 2 * kCellWidth, y + 3 * kCellHeight, x + 36 * kCellWidth, y + 13 * kCellHeight + 4},
                           "Teilnehmer-Daten");
        };
        fillTexts();
    }

    void run() {
        DialogEngine& dialogs = p_.dialogs;
        if (!openSettingsDialog(p_, def_)) return;
        if (!fillList()) {
            dialogs.closeDialog(def_);
            p_.messages.showMessage(BoxError, MessageSettingsNoMemory);
            return;
        }
        for (;;) {
            const int answer = dialogs.runDialog(def_);
            if (answer == CommandCancel) break;
            if (answer == CommandOk) {
                if (confirm()) break;
            } else if (answer == CommandLoad) {
                load(trimmed(texts_[FieldFileName]));
            } else if (answer == DoubleClick) {
                std::string entry;
                listCurrentText(dialogs, entry, kUserFileListId);
                if (!entry.empty()) load(userNameOfEntry(entry));
            } else if (answer == CommandDelete) {
                remove();
            } else if (answer == CommandSearchPaths) {
                owner_.runSearchPathDialog();
            }
        }
        dialogs.closeDialog(def_);
    }

private:
    // The host path of user `name`'s file in the working directory.
    std::optional<std::string> hostPathOf(const std::string& name, bool forCreate) const {
        std::string host;
        if (p_.dos.resolve(userDataFileName(name), forCreate, host) != DosOk) return std::nullopt;
        return host;
    }

    bool nameGiven(const std::string& name) {
        if (!name.empty()) return true;
        p_.messages.showMessage(BoxWarning, MessageUserFileNameEmpty);
        return false;
    }

    int loadUser(const std::string& name) {
        const std::optional<std::string> host = hostPathOf(name, false);
        if (!host || !p_.userData.loadUserData(p_.files, name, *host, p_.settings.USERNAME)) return 0;
        recordOptionLine(p_, "TEILNEHMER", "\"" + name + "\"");
        return 1;
    }

    void load(const std::string& name) {
        if (!nameGiven(name)) return;
        // A longer name is no user of this program (USERNAME holds eight).
        if (name.size() > kUserFileNameLength || !loadUser(name)) {
            p_.messages.showMessage(BoxError, MessageUserFileUnreadable);
            return;
        }
        fillTexts();
        showTexts();
    }

    void remove() {
        const std::string name = trimmed(texts_[FieldFileName]);
        if (!nameGiven(name)) return;
        if (p_.messages.showMessage(BoxQuestion, MessageAskDeleteUserFile) != AnswerOk) return;
        if (p_.dos.remove(userDataFileName(name)) != DosOk) {
            p_.messages.showMessage(BoxError, MessageUserFileNotDeleted);
            return;
        }
        if (sameUser(name, p_.settings.USERNAME)) {
            // The deleted user's passwords must not live on in memory, even
            // when there is no STANDARD to take its place.
            p_.userData.user.personalPassword.clear();
            p_.userData.user.additionalPassword.clear();
            loadUser(kStandardUser);
            fillTexts();
        } else {
            // Another user's file: the data in force, and any typing in the
            // fields, stay; only the name goes back to the current user.
            texts_[FieldFileName] = p_.settings.USERNAME.substr(0, kUserFileNameLength);
        }
        fillList();
        showTexts();
    }

    bool confirm() {
        const std::string name = trimmed(texts_[FieldFileName]);
        if (!nameGiven(name)) return false;
        UserData& user = p_.userData.user;
        user.subscriberNumber = texts_[0];
        user.coUserNumber = texts_[1];
        user.connectionId = texts_[2];
        user.personalPassword = texts_[3];
        user.additionalPassword = texts_[4];
        const std::optional<std::string> host = hostPathOf(name, true);
        if (!host || !p_.userData.saveUserData(p_.files, name, *host, p_.settings.USERNAME)) {
            p_.messages.showMessage(BoxError, MessageUserFileNotWritten);
            return false;
        }
        // USERNAME names the file just written from now on.
        writeOptionConfiguration(p_);
        return true;
    }

    void fillTexts() {
        const UserData& user = p_.userData.user;
        texts_[0] = user.subscriberNumber.substr(0, 12);
        texts_[1] = user.coUserNumber.substr(0, 4);
        texts_[2] = user.connectionId.substr(0, 12);
        texts_[3] = user.personalPassword.substr(0, 8);
        texts_[4] = user.additionalPassword.substr(0, 8);
        texts_[5] = fileNamePart(p_.settings.USERNAME).substr(0, kUserFileNameLength);
    }

    // The fields show the texts again (each text goes in whole, as set text would cut it).
    void showTexts() {
        for (int i = 0; i < 6; ++i) {
            const std::string text = texts_[i];
            setField(i, text);
        }
    }

    void setField(int index, const std::string& text) {
        if (ControlInstance* field = p_.dialogs.controlInstance(index)) field->setValue(text);
        else texts_[index] = text;
    }

    bool fillList() {
        DialogEngine& dialogs = p_.dialogs;
        FileListBinding entries(
            [&dialogs](const std::vector<std::string>& items) {
                if (!listSetItems(dialogs, items, kUserFileListId, static_cast<int>(items.size()), ListReset))
                    return false;
                listSelect(dialogs, kUserFileListId, 0, ListRedraw);
                return true;
            },
            [&dialogs] { return listCurrent(dialogs, kUserFileListId); });
        return fillFileList(entries, p_.dos, p_.dos.currentDirectory(), "*.BPT", 0) == 1;
    }

    SettingsDialogs& owner_;
    SettingsDialogParts& p_;
    std::string texts_[6];
    EditFieldData fields_[6];
    ListBoxData list_;
    ButtonDef buttons_[6];
    ButtonGroupData buttonGroup_;
    ControlRef controls_[8];
    DialogDef def_;
};

}  // namespace

void SettingsDialogs::runUserDataDialog() {
    UserDataDialog dialog(*this);
    dialog.run();
}

}  // namespace zz
