#pragma once
// The menu's commands on the whole page directory that need the user's
// word first: deleting all its pages.
#include <functional>
#include <string>
#include <vector>

namespace zz {

class DialogEngine;
class MessageSink;
class PageDirectory;
class TickClock;
struct Settings;

// The current directory's name as the user sees it (capitals, code page 437).
std::string shownDirectoryName(const PageDirectory& pages);

enum class DeleteAllResult { Declined, Deleted, Failed };

struct DeleteAllParts {
    PageDirectory& pages;
    DialogEngine& dialogs;
    MessageSink& messages;
    const Settings& settings;
    const TickClock& clock;
    // Host directories that are never deleted (the root, the start and the
    // working directory).
    std::vector<std::string> refused;
    // Puts the screen as it stands in front of the user.
    std::function<void()> present;
};

// Warns that all pages go (Ja, Nein, Hilfe), deletes the directory while a
// window names each page file, and shows message 103 when anything stays.
// After Deleted and Failed the caller makes a directory current again.
DeleteAllResult deleteAllPages(const DeleteAllParts& parts);

}  // namespace zz
