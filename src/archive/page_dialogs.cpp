#include "archive/page_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "archive/page_directory.h"
#include "archive/page_operations.h"
#include "common/message_sink.h"
#include "config/config.h"
#include "platform/code_page.h"
#include "ui/controls_button_group.h"
#include "ui/controls_edit_field.h"
#include "ui/controls_list_box.h"
#include "ui/dialog_engine.h"

namespace zz {

namespace {

using L = PageDialogLayout;

constexpr uint16_t kNoMemoryForDialog = 12;

std::string trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

// The directory's name as the user sees it: its last component, in capitals.
std::string shownDirectoryName(const PageDirectory& pages) {
    return dosUpper(utf8ToCp437Lossy(pages.name(), '_')).substr(0, 17);
}

std::string markedText(int marked) {
    char text[24];
    std::snprintf(text, sizeof text, "Markiert: %3d", std::clamp(marked, 0, 999));
    return text;
}

// One page dialog: the page list, an edit field for some, the buttons, and
// the lines its paint callback draws.
class PageListDialog {
public:
    enum class Kind { Load, Delete, Copy, Rename };

    PageListDialog(Kind kind, PageDirectory& pages) : kind_(kind), pages_(pages) {
        list_.id = kPageListId;
        list_.column = L::listColumn;
        list_.width = L::listWidth;
        list_.rows = L::listRows;
        int row = 0;
        switch (kind) {
        case Kind::Load:
            def_.title = "Seite laden";
            def_.width = 40, def_.height = 14;
            list_.row = 4;
            break;
        case Kind::Delete:
            def_.title = "Seite l\x94schen";
            def_.width = 40, def_.height = 14;
            list_.row = 4;
            break;
        case Kind::Copy:
            def_.title = "Seite kopieren";
            def_.width = 40, def_.height = 16;
            list_.row = 6;
            edit_ = {1, L::textColumn, 6, 99, 22, "^Verzeichnis:", &text_, &standardCharSets().path, "G"};
            break;
        case Kind::Rename:
            def_.title = "Seite umbenennen";
            def_.width = 40, def_.height = 15;
            list_.row = 5;
            edit_ = {1, L::textColumn, 5, 17, 17, "^Neuer Seitenname: ", &text_, &standardCharSets().printable,
                     nullptr};
            break;
        }
        // The buttons stand beside the list, from its first item row down.
        row = list_.row + 2;
        if (marks()) buttons_.push_back({1, L::buttonColumn, 0, "^Markieren", 0, CommandMark});
        buttons_.push_back({1, L::buttonColumn, 0, "   ^OK    ", KeyEnter, CommandOk});
        buttons_.push_back({1, L::buttonColumn, 0, " ^Abbruch ", KeyEsc, CommandCancel});
        buttons_.push_back({1, L::buttonColumn, 0, "  ^Hilfe  ", KeyF1, CommandHelp});
        for (ButtonDef& b : buttons_) {
            b.row = static_cast<uint8_t>(row);
            row += 2;
        }
        group_ = {static_cast<uint8_t>(buttons_.size()), static_cast<uint8_t>(marks() ? 1 : 0), buttons_.data()};

        if (kind == Kind::Copy || kind == Kind::Rename) {
            editIndex_ = count_;
            refs_[count_++] = controlRef(edit_);
        }
        listIndex_ = count_;
        refs_[count_++] = kind == Kind::Rename ? notifyingControlRef(list_) : controlRef(list_);
        refs_[count_++] = controlRef(group_);
        def_.controlCount = static_cast<uint8_t>(count_);
        def_.controls = refs_;
        def_.paint = [this](DialogEngine& e, const DialogDef& d) { paint(e, d); };
    }

    // The paint callback and the controls point into the object.
    PageListDialog(const PageListDialog&) = delete;
    PageListDialog& operator=(const PageListDialog&) = delete;

    bool marks() const { return kind_ == Kind::Delete || kind_ == Kind::Copy; }
    DialogDef& def() { return def_; }
    ListBoxData& list() { return list_; }
    std::string& text() { return text_; }
    int listIndex() const { return listIndex_; }
    int editIndex() const { return editIndex_; }

    int markedCount() const {
        return static_cast<int>(std::count_if(list_.items.begin(), list_.items.end(),
                                              [](const std::string& i) { return itemMarked(i); }));
    }

    void drawMarked(DialogEngine& e) {
        const Settings& s = e.settings();
        e.painter().text(def_.column + L::markedColumn, def_.row + 4, markedText(markedCount()), s.DLGTEXTV,
                         s.DLGTEXTH);
    }

private:
    void paint(DialogEngine& e, const DialogDef& d) {
        const Settings& s = e.settings();
        e.painter().text(d.column + L::textColumn, d.row + 3, "Seitenverzeichnis: " + shownDirectoryName(pages_),
                         s.DLGTEXTV, s.DLGTEXTH);
        if (kind_ == Kind::Rename) return;
        e.painter().text(d.column + L::textColumn, d.row + 4,
                         "Anzahl der Seiten: " + std::to_string(pages_.index().count()), s.DLGTEXTV, s.DLGTEXTH);
        if (marks()) drawMarked(e);
    }

    Kind kind_;
    PageDirectory& pages_;
    ListBoxData list_;
    EditFieldData edit_;
    std::string text_;
    std::vector<ButtonDef> buttons_;
    ButtonGroupData group_;
    ControlRef refs_[3];
    int count_ = 0;
    int listIndex_ = -1;
    int editIndex_ = -1;
    DialogDef def_;
};

// Opens the dialog with the page list filled and the current page selected;
// false (after message 12) when it could not open.
bool openPageDialog(DialogEngine& engine, MessageSink& messages, PageListDialog& d, PageDirectory& pages) {
    d.list().items = fillPageList(pages, d.marks());
    d.list().initialCurrent = std::min(pages.currentPosition(), std::max(0, pages.index().count() - 1));
    if (!engine.openDialog(d.def())) {
        engine.closeDialog(d.def());
        messages.showMessage(BoxError, kNoMemoryForDialog);
        return false;
    }
    return true;
}

void closePageDialog(DialogEngine& engine, PageListDialog& d) {
    listFreeItems(engine, kPageListId);
    engine.closeDialog(d.def());
}

// Runs a dialog with marks until OK or Abbruch: "^Markieren" and a double
// click flip the current item's mark and go on to the next item.
int runMarking(DialogEngine& engine, PageListDialog& d) {
    for (;;) {
        const int answer = engine.runDialog(d.def());
        if (answer == CommandMark || answer == DoubleClick) {
            const int current = listCurrent(engine, kPageListId);
            std::string item;
            if (listItemText(engine, item, current, kPageListId))
                listSetItemText(engine, flipMark(item), kPageListId, current, ListRedraw);
            d.drawMarked(engine);
            if (current + 1 < static_cast<int>(d.list().items.size()))
                listSelect(engine, kPageListId, current + 1, 0);
            continue;
        }
        if (answer == CommandOk || answer == CommandCancel) return answer;
    }
}

// A status window over the dialog with one changing line in its row 3.
class StatusLine {
public:
    StatusLine(DialogEngine& engine, int width, const char* title, std::string prefix)
        : engine_(engine), prefix_(std::move(prefix)) {
        open_ = engine.openStatusWindow(column_, row_, width, 5, title);
        width_ = width;
    }
    ~StatusLine() {
        if (open_) engine_.closeStatusWindow();
    }
    void show(const std::string& name) {
        if (!open_) return;
        const Settings& s = engine_.settings();
        std::string line = prefix_ + paddedPageName(trimmed(name));
        engine_.painter().text(column_ + 2, row_ + 3, line.substr(0, static_cast<size_t>(std::max(width_ - 4, 0))),
                               s.DLGTEXTV, s.DLGTEXTH);
    }

private:
    DialogEngine& engine_;
    std::string prefix_;
    int column_ = 0, row_ = 0, width_ = 0;
    bool open_ = false;
};

}  // namespace

std::string preparePageCopyTarget(FileSystem& files, MessageSink& messages, const std::string& hostDirectory,
                                  bool sortByName) {
    PageDirectory target(files, messages);
    if (target.open(hostDirectory, sortByName) == OpenResult::Failed) return {};
    return target.indexPath();
}

void PageDialogs::loadPageDialog() {
    PageListDialog d(PageListDialog::Kind::Load, p_.pages);
    if (!openPageDialog(p_.dialogs, p_.messages, d, p_.pages)) return;
    p_.dialogs.focusControl(d.listIndex());
    int answer = CommandCancel;
    do answer = p_.dialogs.runDialog(d.def());
    while (answer != CommandOk && answer != CommandCancel && answer != DoubleClick);
    const int chosen = listCurrent(p_.dialogs, kPageListId);
    closePageDialog(p_.dialogs, d);
    if (answer == CommandCancel || chosen < 0 || chosen >= p_.pages.index().count()) return;
    p_.pages.setCurrentPosition(chosen);
    if (p_.clearPendingName) p_.clearPendingName();
    if (p_.showPage) p_.showPage(chosen);
}

void PageDialogs::deletePagesDialog() {
    PageListDialog d(PageListDialog::Kind::Delete, p_.pages);
    if (!openPageDialog(p_.dialogs, p_.messages, d, p_.pages)) return;
    p_.dialogs.focusControl(d.listIndex());
    const int answer = runMarking(p_.dialogs, d);
    if (answer == CommandOk && d.markedCount() > 0 &&
        p_.messages.showMessage(BoxQuestion, MessageDeleteMarkedPages) == AnswerOk) {
        PageDirectory& pages = p_.pages;
        // The current page follows its number; when it goes, the page now
        // one place before where it stood becomes current.
        const int currentAt = pages.currentPosition();
        const int currentNumber = currentAt < pages.index().count() ? pages.index().at(currentAt).number : 0;
        bool allDeleted = true;
        {
            StatusLine status(p_.dialogs, 38, "Seiten l\x94schen", "L\x94sche die Seite ");
            int position = 0;
            for (const std::string& item : d.list().items) {
                if (!itemMarked(item)) {
                    ++position;
                    continue;
                }
                status.show(itemPageName(item, true));
                // The entries after it move up: the position stays, unless
                // the page is still there (its index could not be written).
                const int before = pages.index().count();
                if (!pages.deletePage(position)) {
                    allDeleted = false;
                    if (pages.index().count() == before) ++position;
                }
            }
        }
        if (currentNumber && pages.index().findByNumber(currentNumber) < 0) {
            pages.setCurrentPosition(std::min(std::max(0, currentAt - 1), std::max(0, pages.index().count() - 1)));
            if (p_.clearPendingName) p_.clearPendingName();
        }
        if (!allDeleted) p_.messages.showMessage(BoxError, MessageNotAllDeleted);
    }
    closePageDialog(p_.dialogs, d);
}

void PageDialogs::copyPagesDialog() {
    PageListDialog d(PageListDialog::Kind::Copy, p_.pages);
    if (!openPageDialog(p_.dialogs, p_.messages, d, p_.pages)) return;
    p_.dialogs.focusControl(d.listIndex());
    const int answer = runMarking(p_.dialogs, d);
    if (answer == CommandOk && d.markedCount() > 0) {
        const std::string target = trimmed(d.text());
        if (target.empty()) {
            p_.messages.showMessage(BoxInformation, MessageNoCopyTarget);
        } else if (const std::string index = p_.prepareCopyTarget ? p_.prepareCopyTarget(target) : std::string();
                   !index.empty()) {
            StatusLine status(p_.dialogs, 40, "Seiten kopieren", "Kopiere die Seite ");
            const std::vector<std::string>& items = d.list().items;
            for (size_t i = 0; i < items.size(); ++i) {
                if (!itemMarked(items[i])) continue;
                status.show(itemPageName(items[i], true));
                if (!copyPageTo(p_.pages, index, static_cast<int>(i))) break;
            }
        }
    }
    closePageDialog(p_.dialogs, d);
}

void PageDialogs::renamePageDialog() {
    PageListDialog d(PageListDialog::Kind::Rename, p_.pages);
    DialogEngine& engine = p_.dialogs;
    const int editIndex = d.editIndex();
    d.list().notify = [&engine, editIndex](int, int, const std::string& item) {
        if (ControlInstance* edit = engine.controlInstance(editIndex)) edit->setValue(itemPageName(item, false));
    };
    const int start = std::min(p_.pages.currentPosition(), std::max(0, p_.pages.index().count() - 1));
    if (start < p_.pages.index().count()) d.text() = trimmed(p_.pages.index().at(start).name);
    if (!openPageDialog(engine, p_.messages, d, p_.pages)) return;
    int answer = CommandCancel;
    do answer = engine.runDialog(d.def());
    while (answer != CommandOk && answer != CommandCancel);
    const int chosen = listCurrent(engine, kPageListId);
    const std::string name = trimmed(d.text());
    closePageDialog(engine, d);
    if (answer == CommandOk && !name.empty() && chosen >= 0)
        renamePage(p_.pages, chosen, name, p_.settings.SORT != 0);
}

}  // namespace zz
