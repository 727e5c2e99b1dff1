#pragma once
// Printing the page on a dot-matrix printer: as text, one printer line per
// page row, or as a hardcopy of the page pixels in the bit-image modes of
// 9- and 24-needle printers, black and white or with grey patterns.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/message_sink.h"
#include "platform/framebuffer.h"
#include "platform/printer_port.h"

namespace zz {

class PageMemory;
struct Settings;

// The printer error message, with retry and cancel.
constexpr uint16_t MessagePrinterError = 995;

// One print job on a printer port: bytes leave in order; a sink that cannot
// be opened or fails asks the user to retry or cancel. After a cancel the
// job sends nothing more.
class PrinterJob {
public:
    PrinterJob(PrinterPort& port, MessageSink& messages);
    ~PrinterJob();
    PrinterJob(const PrinterJob&) = delete;
    PrinterJob& operator=(const PrinterJob&) = delete;

    // Queues bytes; false once the job has failed.
    bool send(std::string_view bytes);
    bool send(uint8_t byte) { return send(std::string_view(reinterpret_cast<const char*>(&byte), 1)); }
    // Hands the queued bytes to the port; false once the job has failed.
    bool flush();
    // Flushes and closes the port; true when every byte reached it and it
    // closed cleanly. A port that fails on closing asks as well; a retry
    // sends the whole job again.
    bool close();
    bool failed() const { return failed_; }

private:
    // Asks whether to try again; false (and the job failed) on cancel.
    bool retry();

    PrinterPort& port_;
    MessageSink& messages_;
    std::string pending_;
    std::string sent_;  // the job so far, for a retry after the port failed at its end
    bool opened_ = false;
    bool closed_ = false;
    bool failed_ = false;
};

// Print formats.
enum PrintFormat : int { PrintText = 1, PrintGrey = 4, PrintBlackWhite = 2 };

// The PRINTER settings a print uses.
struct PrintOptions {
    bool nineNeedles = false;  // PRINTERTYP 1
    int linesBefore = 0;
    bool formFeedBefore = false;
    int linesAfter = 0;
    bool formFeedAfter = false;
};
PrintOptions printOptionsFrom(const Settings& settings);

// What a print reads: the page's text and its picture. The picture comes
// from `picture(defaultColours)`: the page drawn off the screen (no cursor,
// windows or pointer), in the default colours for black-and-white prints.
struct PrintSource {
    const PageMemory& page;
    std::function<const Framebuffer&(bool defaultColours)> picture;
    // Polled once per printed line or band: true when Escape was pressed
    // (other waiting keys are read and dropped).
    std::function<bool()> escapePressed;
};

// Prints the rectangle of screen pixels from left, top to right (included:
// the page window's right edge) and bottom (excluded: the top of the row
// after the last) in `format`. Answers true when the whole job reached the printer.
bool printRegion(PrinterJob& job, const PrintSource& source, const PrintOptions& options, int left, int top,
                 int right, int bottom, int format);
// The same without ending the job, for runs that print several pages as one
// job; false once the job has failed.
bool sendRegion(PrinterJob& job, const PrintSource& source, const PrintOptions& options, int left, int top,
                int right, int bottom, int format);

// Prints page rows `fromRow` to `toRow` (1-based, both included, as the
// PRINTFROM and PRINTTO settings give them; clamped to the page's rows) from
// the page's left edge to `rightEdge`, the page window's right edge. Nothing
// but the frame is printed when no row remains.
bool printPageRows(PrinterJob& job, const PrintSource& source, const PrintOptions& options, int rightEdge,
                   int fromRow, int toRow, int format);
bool sendPageRows(PrinterJob& job, const PrintSource& source, const PrintOptions& options, int rightEdge,
                  int fromRow, int toRow, int format);

// The page on the screen as the user prints it: rows PRINTFROM to PRINTTO
// in the standard format PRINTART.
bool printScreenPage(PrinterJob& job, const PrintSource& source, const Settings& settings, int rightEdge);

}  // namespace zz
