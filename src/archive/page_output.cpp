#include "archive/page_output.h"

#include <algorithm>

#include "archive/page_directory.h"
#include "archive/page_store.h"
#include "common/file_helpers.h"
#include "common/message_sink.h"
#include "common/text_helpers.h"
#include "config/config_table.h"
#include "decoder/cept_decoder.h"
#include "platform/code_page.h"
#include "platform/dos_files.h"
#include "platform/tick_clock.h"
#include "print/page_pixels.h"
#include "print/page_printer.h"
#include "print/tiff_export.h"

namespace zz {

namespace {

// Files of the program in its home directory that no export may replace.
bool isProgramFile(const std::string& upperName) {
    const size_t dot = upperName.rfind('.');
    const std::string base = upperName.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : upperName.substr(dot + 1);
    return base == "ZOZIZOZU" || base == "MENUFONT" || base == "DEMO" || ext == "FNT" || ext == "DRV" ||
           ext == "BPT";
}

}  // namespace

std::optional<std::string> exportHostPath(const DosFileSystem& dos, std::string_view dosPath,
                                          const std::string& homeHost) {
    const std::string path(trimmedView(dosPath));
    if (path.empty() || path.back() == '\\' || path.back() == ':') return std::nullopt;
    // The directory must be there: an export never creates one.
    const std::string directory = directoryPart(path);
    if (!directory.empty() && checkPath(dos, directory) != 0) return std::nullopt;
    std::string host;
    const int r = dos.resolve(path, true, host);
    if (r != 0 && r != 2) return std::nullopt;
    const size_t slash = host.rfind('/');
    const std::string name = dosUpper(slash == std::string::npos ? host : host.substr(slash + 1));
    if (name.empty() || name == kIndexFileName) return std::nullopt;
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".BLD") == 0) return std::nullopt;
    const std::string parent = slash == std::string::npos ? std::string() : host.substr(0, slash);
    if ((parent == homeHost || (parent.empty() && homeHost.empty())) && isProgramFile(name)) return std::nullopt;
    return host;
}

bool PageOutput::applySaveAs(const SaveAsChoice& choice) {
    Settings& s = p_.settings;
    const std::string dosName(trimmedView(choice.externFile));
    // The picture goes to the name with ".TIF"; that is the file checked.
    const auto host = exportHostPath(p_.dos, choice.format == ExportTiff ? tiffFileName(dosName) : dosName, p_.homeHost);
    if (!host) {
        p_.messages.showMessage(BoxError, MessageBadExportFile);
        return false;
    }
    s.APPEND = choice.append ? 1 : 0;
    s.EXTERN = dosName.substr(0, 99);
    s.FROM = static_cast<int16_t>(choice.from);
    s.TO = static_cast<int16_t>(choice.to);
    const PageMemory& page = p_.decoder.page();
    switch (choice.format) {
    case ExportText:
        // Whole rows; rows outside the page are refused as a bad export.
        if (p_.store.exportPageText(page, *host, 0, choice.from, kPageColumns, choice.to - choice.from)) return true;
        p_.messages.showMessage(BoxError, MessageBadExportFile);
        return false;
    case ExportTiff: {
        if (p_.tiffStatus) p_.tiffStatus(true);
        const int written = exportTiff(p_.pages.files(), *host, p_.picture(false), pageAreaOf(page));
        if (p_.tiffStatus) p_.tiffStatus(false);
        if (written) return true;
        p_.messages.showMessage(BoxError, MessageBadExportFile);
        return false;
    }
    default: {
        // "Bild" stores the page as received when that is the configured
        // picture format and the page came in online.
        const int format = choice.format == StoreText ? StoreText : s.FORMAT == StoreRecorded ? StoreRecorded
                                                                                              : StoreSnapshot;
        const std::string* recorded = p_.recording ? p_.recording() : nullptr;
        return p_.store.storePage(choice.name, format, p_.decoder, p_.clock.now(), recorded);
    }
    }
}

PrintSource PageOutput::printSource() {
    return PrintSource{p_.decoder.page(), p_.picture, [this] {
                           // An Escape seen while a page prints also ends a run of pages.
                           if (!escaped_ && p_.escapePressed && p_.escapePressed()) escaped_ = true;
                           return escaped_;
                       }};
}

bool PageOutput::printPage() {
    escaped_ = false;
    std::unique_ptr<PrinterPort> port = p_.printerPort(p_.settings.PRINTNO);
    PrinterJob job(*port, p_.messages);
    return printScreenPage(job, printSource(), p_.settings, rightEdge());
}

}  // namespace zz
