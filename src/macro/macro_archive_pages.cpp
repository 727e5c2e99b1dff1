/*
 * Carries out the page commands of a macro on the current page directory, by handing each to the
 * archive's operations or to a callable supplied by the program. A true or false outcome becomes 0
 * or 104 through one helper. A callable that showing, exporting, copying or changing directory
 * depends on counts as a failure when it is not set. The name preset in the store is cleared
 * wherever the page or directory it belonged to is left.
 */
#include "macro/macro_archive_pages.h"

#include <algorithm>

#include "archive/page_directory.h"
#include "archive/page_operations.h"
#include "archive/page_store.h"
#include "config/config_table.h"
#include "decoder/cept_decoder.h"
#include "macro/macro_errors.h"

namespace zz {

namespace {

int result(bool done) { return done ? MacroOk : MacroErrorDataFileOpen; }

}  // namespace

int MacroArchivePages::pageCount() const { return p_.pages.index().count(); }

int MacroArchivePages::findPage(std::string_view name) const { return p_.pages.findPageByName(name); }

// The stored position is clamped to the index: with 5 pages, a position of 7 gives 4. No pages
// must be handled first, because std::clamp needs its upper bound, here -1, not to be below 0.
int MacroArchivePages::currentPage() const {
    const int count = pageCount();
    return count == 0 ? 0 : std::clamp(p_.pages.currentPosition(), 0, count - 1);
}

int MacroArchivePages::showPage(int index) {
    // A name set for the next store belonged to the page that is going.
    p_.store.presetName({});
    return result(p_.showPage && p_.showPage(index));
}

int MacroArchivePages::storePage(std::string_view name) {
    const Settings& s = p_.settings;
    if (s.FORMAT == ExportTiff) return MacroOk;
    if (s.FORMAT == ExportText) {
        const auto host = p_.exportPath ? p_.exportPath(s.EXTERN) : std::nullopt;
        const PageMemory& page = p_.decoder.page();
        // A last row up to 24 on a shorter page means its last row.
        const int to = s.TO <= kPageMaxRows ? std::min<int>(s.TO, page.rows) : s.TO;
        // With FROM 4 and TO 24 on a page of 20 rows, the last row becomes 20 and the count passed
        // is 16.
        return result(host && p_.store.exportPageText(page, *host, 0, s.FROM, kPageColumns, to - s.FROM));
    }
    const CalendarTime now = p_.now ? p_.now() : CalendarTime{};
    return result(p_.store.storePage(name, s.FORMAT, p_.decoder, now, p_.recording ? p_.recording() : nullptr));
}

int MacroArchivePages::deletePage(int index) { return result(p_.pages.deletePage(index)); }

int MacroArchivePages::renamePage(int index, std::string_view newName) {
    // The zz:: is needed, since inside the class the member of the same name hides the free
    // function.
    return result(zz::renamePage(p_.pages, index, newName, p_.settings.SORT != 0));
}

int MacroArchivePages::copyPage(int index, std::string_view directory) {
    // An empty target means that no copy target could be prepared, so nothing is copied.
    const std::string target = p_.prepareCopyTarget ? p_.prepareCopyTarget(std::string(directory)) : std::string();
    return result(!target.empty() && copyPageTo(p_.pages, target, index));
}

int MacroArchivePages::changeDirectory(std::string_view name) {
    p_.store.presetName({});
    return result(p_.openDirectory && p_.openDirectory(std::string(name)));
}

int MacroArchivePages::deleteDirectory() {
    // Even without a list from the program, the root is handed over as a directory to refuse.
    const bool deleted = p_.pages.deletePageDirectory(p_.refusedDirectories ? p_.refusedDirectories()
                                                                            : std::vector<std::string>{"/"});
    p_.store.presetName({});
    // Done whether or not the deletion succeeded; the result tells of the deletion alone.
    if (p_.openDirectory && p_.workingDirectory) p_.openDirectory(p_.workingDirectory() + "STANDARD.BPV");
    return result(deleted);
}

int MacroArchivePages::restoreDirectory() {
    // The index has to be rebuilt before the directory is opened again, or the old entries would
    // be read.
    if (!p_.pages.restorePageDirectory(p_.settings.SORT != 0)) return MacroErrorDataFileOpen;
    if (p_.openDirectory) p_.openDirectory(p_.settings.PAGEDIR);
    return MacroOk;
}

}  // namespace zz
