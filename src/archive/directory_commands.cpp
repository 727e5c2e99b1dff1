#include "archive/directory_commands.h"

#include <cstdint>

#include "archive/page_directory.h"
#include "common/message_sink.h"
#include "config/config.h"
#include "platform/code_page.h"
#include "platform/tick_clock.h"
#include "ui/dialog_engine.h"
#include "ui/message_box.h"

namespace zz {

std::string shownDirectoryName(const PageDirectory& pages) {
    return pages.isOpen() ? dosUpper(utf8ToCp437Lossy(pages.name(), '_')) : std::string();
}

DeleteAllResult deleteAllPages(const DeleteAllParts& parts) {
    if (!parts.pages.isOpen()) return DeleteAllResult::Declined;
    const std::string warning = "Alle Seiten im Verzeichnis " + shownDirectoryName(parts.pages) + " werden gel\x94scht!";
    if (messageBox(parts.dialogs, BoxTitleWarning | BoxFlagYesNo | BoxFlagHelp, {warning}) != AnswerOk)
        return DeleteAllResult::Declined;
    int column = 0, row = 0;
    const bool window = parts.dialogs.openStatusWindow(column, row, 34, 5, "Verzeichnis l\x94schen");
    uint64_t shownAt = parts.clock.elapsedTicks();
    if (parts.present) parts.present();
    const bool deleted = parts.pages.deletePageDirectory(parts.refused, [&](const std::string& file) {
        if (!window) return;
        std::string line = "L\x94sche die Seite " + dosUpper(utf8ToCp437Lossy(file, '_'));
        line.resize(30, ' ');
        parts.dialogs.painter().text(column + 2, row + 3, line, parts.settings.DLGTEXTV, parts.settings.DLGTEXTH);
        // At most one picture a tick: the window must not slow the work down.
        if (parts.present && parts.clock.elapsedTicks() != shownAt) {
            shownAt = parts.clock.elapsedTicks();
            parts.present();
        }
    });
    if (window) parts.dialogs.closeStatusWindow();
    if (deleted) return DeleteAllResult::Deleted;
    parts.messages.showMessage(BoxError, MessageDirectoryNotDeleted);
    return DeleteAllResult::Failed;
}

}  // namespace zz
