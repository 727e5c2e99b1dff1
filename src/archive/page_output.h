#pragma once
// The page going out of the program: "Speichern unter" (stored under a
// chosen name, or written out as text or as a TIFF picture), the page
// printed, and the current page directory printed as a listing or page by
// page. Menu commands and the macro language call the same operations.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/framebuffer.h"
#include "platform/printer_port.h"

namespace zz {

class Decoder;
class DialogEngine;
class DosFileSystem;
class MessageSink;
class PageDirectory;
class PageRenderer;
class PageStore;
class PrinterJob;
class TickClock;
struct PrintSource;
struct Settings;

// Messages of the page output.
enum PageOutputMessage : uint16_t {
    MessageBadExportFile = 900,
    MessageListingHeading = 7001,
};

// Flags of printDirectoryPages.
enum DirectoryPrintFlags : int {
    PrintTextPages = 0x01,
    PrintGraphicPages = 0x02,
    FormFeedBeforeRun = 0x20,
    FormFeedAfterRun = 0x40,
    FormFeedAfterEachPage = 0x80,
};

// What the operations use of the program around them.
struct PageOutputParts {
    Settings& settings;
    MessageSink& messages;
    const DosFileSystem& dos;      // EXTERN is a DOS path
    std::string homeHost;          // the program's own files lie here
    PageDirectory& pages;
    PageStore& store;
    Decoder& decoder;              // the page on the screen
    PageRenderer& renderer;        // shows stored pages
    const TickClock& clock;
    DialogEngine* dialogs = nullptr;  // savePageAs only
    // The page's received bytes while online (null otherwise).
    std::function<const std::string*()> recording{};
    // The page drawn off the screen; in the default colours when asked.
    std::function<const Framebuffer&(bool defaultColours)> picture{};
    // Reads the waiting keys; true when an Escape was among them.
    std::function<bool()> escapePressed{};
    // The sink of printer port n (0: LPT1).
    std::function<std::unique_ptr<PrinterPort>(int port)> printerPort{};
    // The status line's "TIFF ..." while the picture is written.
    std::function<void(bool writing)> tiffStatus{};
    // A text of the message file.
    std::function<std::string(uint16_t number)> messageText{};
    // The page window's right edge, where printed rows end.
    std::function<int()> rightEdge{};
};

// The choices of "Speichern unter".
struct SaveAsChoice {
    std::string name;       // for formats 0 and 1
    int format = 1;         // 0, 1, 3 or 4
    std::string externFile; // DOS path
    int from = 0, to = 24;  // rows of the text export, TO excluded
    bool append = false;
};

// The host file an export may write for the DOS path `dosPath`: its
// directory must exist; never the index, a page file, or a file of the
// program in `homeHost`. Nothing when the path is unusable.
std::optional<std::string> exportHostPath(const DosFileSystem& dos, std::string_view dosPath,
                                          const std::string& homeHost);

class PageOutput {
public:
    explicit PageOutput(PageOutputParts parts) : p_(std::move(parts)) {}

    // The dialog "Speichern unter"; Abbruch changes nothing.
    void savePageAs();
    // What OK does with the dialog's values: a bad file name is message 900
    // and changes nothing; otherwise APPEND, EXTERN, FROM and TO take the
    // values and the page is stored or written out. FORMAT keeps its value.
    // False after a message.
    bool applySaveAs(const SaveAsChoice& choice);

    // Prints the page on the screen (rows PRINTFROM to PRINTTO, format
    // PRINTART) on the configured port; false when the job failed.
    bool printPage();

    // Prints the index of the current directory; the first printer error
    // ends it. False when the job failed.
    bool printDirectoryListing();
    // Prints the directory's pages one after another, each shown first, as
    // `flags` choose; Escape stops the run. False when the job failed.
    bool printDirectoryPages(int flags);

private:
    PrintSource printSource();
    int rightEdge() const { return p_.rightEdge ? p_.rightEdge() : 639; }
    // The list line of the entry at `position`.
    std::string listingLine(int position) const;

    PageOutputParts p_;
    bool escaped_ = false;
};

}  // namespace zz
