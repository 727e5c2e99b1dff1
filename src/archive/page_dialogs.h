#pragma once
// The page dialogs of the page menu: "Seite laden", "Seite löschen", "Seite
// kopieren" and "Seite umbenennen", each over the page list of the current
// page directory, starting at the current page.
#include <functional>
#include <string>

namespace zz {

class DialogEngine;
class FileSystem;
class MessageSink;
class PageDirectory;
struct Settings;

// The page list's id in every page dialog.
constexpr int kPageListId = 5002;

// Positions in the dialogs (cells from the dialog's origin).
struct PageDialogLayout {
    static constexpr int listColumn = 1;
    static constexpr int listWidth = 19;
    static constexpr int listRows = 7;
    static constexpr int buttonColumn = 27;
    static constexpr int textColumn = 2;       // the lines of the paint callbacks
    static constexpr int markedColumn = 26;    // "Markiert:"
};

struct PageDialogParts {
    DialogEngine& dialogs;
    PageDirectory& pages;
    MessageSink& messages;
    const Settings& settings;
    // Shows the stored page at an index position (it becomes the current page).
    std::function<void(int position)> showPage;
    // Forgets a name set for the next store: it belonged to the page going.
    std::function<void()> clearPendingName;
    // Makes the directory the user typed (trimmed, DOS form) ready as a copy
    // target and answers the host path of its index file; empty after a
    // message.
    std::function<std::string(const std::string& typed)> prepareCopyTarget;
};

class PageDialogs {
public:
    explicit PageDialogs(PageDialogParts parts) : p_(std::move(parts)) {}

    // Menu command 3201: choose a page and show it.
    void loadPageDialog();
    // 3207: mark pages and delete them (question 158, message 157).
    void deletePagesDialog();
    // 3208: mark pages and copy them into another directory (message 105).
    void copyPagesDialog();
    // 3209: give a page a new name.
    void renamePageDialog();

private:
    PageDialogParts p_;
};

// Opens (and creates when needed) the host directory as a copy target
// without making it current; answers its index file's host path, or empty
// after the directory's message (102, 100).
std::string preparePageCopyTarget(FileSystem& files, MessageSink& messages, const std::string& hostDirectory,
                                  bool sortByName);

}  // namespace zz
