#pragma once
// The dialog "Verzeichnis wechseln": browse the directories and drives, and
// make a directory (new or existing) the current page directory.
#include <cstdint>
#include <functional>
#include <string>

namespace zz {

class DialogEngine;
class DosFileSystem;
class MessageSink;

constexpr uint16_t kDirectoryListId = 5011;

struct DirectoryDialogParts {
    DialogEngine& dialogs;
    const DosFileSystem& dos;
    MessageSink& messages;
    // The current page directory's name, shown above the controls.
    std::string currentName;
    // Makes the directory at a DOS path current; false after its message.
    std::function<bool(const std::string& dosPath)> open;
};

// Runs the dialog with the list on `browsePath` (a DOS directory ending in
// "\\"); with `nameFirst` the name field has the focus at the start. True
// when a directory was made current.
bool changeDirectoryDialog(const DirectoryDialogParts& parts, std::string browsePath, bool nameFirst = false);

}  // namespace zz
