#include "print/page_printer.h"

#include <algorithm>
#include <array>

#include "config/config_table.h"
#include "decoder/page_memory.h"
#include "print/page_pixels.h"

namespace zz {

// ---- the job ----

PrinterJob::PrinterJob(PrinterPort& port, MessageSink& messages) : port_(port), messages_(messages) {}

PrinterJob::~PrinterJob() { close(); }

bool PrinterJob::retry() {
    if (messages_.showMessage(BoxQuestionCancel, MessagePrinterError) == AnswerOk) return true;
    failed_ = true;
    pending_.clear();
    return false;
}

bool PrinterJob::send(std::string_view bytes) {
    if (failed_ || closed_) return false;
    pending_.append(bytes);
    // Keeps the queue short; lines and bands flush on their own.
    if (pending_.size() >= 4096) return flush();
    return true;
}

bool PrinterJob::flush() {
    if (failed_ || closed_) return false;
    while (!opened_) {
        opened_ = port_.open();
        if (!opened_ && !retry()) return false;
    }
    size_t done = 0;
    while (done < pending_.size()) {
        done += port_.write(std::string_view(pending_).substr(done));
        if (done < pending_.size() && !retry()) return false;
    }
    sent_ += pending_;
    pending_.clear();
    return true;
}

bool PrinterJob::close() {
    if (closed_) return !failed_;
    if (!failed_) flush();
    // A spooler that fails at the end (no printer, a full queue) has lost the
    // job: a retry sends it whole once more.
    while (opened_ && !port_.close()) {
        opened_ = false;
        if (failed_ || !retry()) break;
        pending_ = std::move(sent_);
        sent_.clear();
        if (!flush()) {
            if (opened_) port_.close();
            break;
        }
    }
    closed_ = true;
    return !failed_;
}

PrintOptions printOptionsFrom(const Settings& settings) {
    PrintOptions o;
    o.nineNeedles = settings.PRINTERTYP == 1;
    o.linesBefore = settings.LINESBEVOR;
    o.formFeedBefore = settings.FFBEVOR != 0;
    o.linesAfter = settings.LINESAFTER;
    o.formFeedAfter = settings.FFAFTER != 0;
    return o;
}

// ---- the formats ----

namespace {

constexpr char ESC = 0x1B;
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kLfCr = "\n\r";

// Grey patterns by display palette entry: three 2-bit columns for 9 needles,
// two 3-bit columns for 24 needles.
constexpr std::array<std::array<uint8_t, 3>, 16> kGrey9 = {{{3, 3, 3}, {2, 1, 1}, {2, 0, 0}, {0, 1, 0},
                                                             {1, 2, 2}, {1, 0, 2}, {0, 1, 1}, {0, 0, 0},
                                                             {2, 2, 2}, {2, 1, 2}, {2, 0, 1}, {0, 2, 0},
                                                             {3, 1, 1}, {1, 2, 0}, {1, 1, 1}, {1, 0, 1}}};
constexpr std::array<std::array<uint8_t, 2>, 16> kGrey24 = {{{7, 7}, {4, 2}, {3, 0}, {1, 0},
                                                              {5, 2}, {4, 1}, {2, 0}, {0, 0},
                                                              {5, 2}, {3, 2}, {4, 2}, {1, 2},
                                                              {3, 3}, {4, 2}, {2, 2}, {0, 4}}};

struct Region {
    int left, top, right, bottom;  // right included, bottom excluded
    int columns() const { return right - left + 1; }
};

// ESC Y n for the 9-needle black-and-white mode, ESC * m n for the others.
std::string imageHeader(int mode, int count) {
    std::string h;
    h += ESC;
    if (mode < 0) {
        h += 'Y';
    } else {
        h += '*';
        h += static_cast<char>(mode);
    }
    h += static_cast<char>(count & 0xFF);
    h += static_cast<char>((count >> 8) & 0xFF);
    return h;
}

class Body {
public:
    Body(PrinterJob& job, const PrintSource& source) : job_(job), source_(source) {}

    // After each line or band: the queue goes out and the keyboard is read.
    // False when the body is to end (Escape, or the job failed).
    bool lineDone() {
        if (!job_.flush()) return false;
        return !(source_.escapePressed && source_.escapePressed());
    }
    bool send(std::string_view b) { return job_.send(b); }

private:
    PrinterJob& job_;
    const PrintSource& source_;
};

void printText(Body& body, const PageMemory& page, const PrintOptions& options, const Region& r) {
    if (options.formFeedBefore && !body.send("\f")) return;
    const int cw = std::max<int>(1, page.cellWidth), ch = std::max<int>(1, page.cellHeight);
    const int firstRow = std::max(0, (r.top - page.originY) / ch);
    const int endRow = std::min<int>(page.rows, std::max(0, r.bottom - page.originY) / ch);
    const int column = std::max(0, (r.left - page.originX) / cw);
    const int endColumn = std::min(kPageColumns, std::max(0, r.right - page.originX + 1) / cw);
    for (int row = firstRow; row < endRow; ++row) {
        std::string line(20, ' ');
        if (column < endColumn) {
            for (char c : page.rowText(column, row, endColumn - column)) {
                const auto b = static_cast<uint8_t>(c);
                line += b < 0x20 || b == 0x7F ? ' ' : c;
            }
        }
        line += kCrLf;
        if (!body.send(line) || !body.lineDone()) return;
    }
}

// Pixel row `k` (0..7) of an 8-row band: three needles from the top, as
// bits of a 24-bit printer column.
constexpr uint32_t needles24(int k, uint32_t pattern) { return pattern << (21 - 3 * k); }

void put24(std::string& out, uint32_t column) {
    out += static_cast<char>((column >> 16) & 0xFF);
    out += static_cast<char>((column >> 8) & 0xFF);
    out += static_cast<char>(column & 0xFF);
}

void printBlackWhite(Body& body, const Framebuffer& fb, bool nineNeedles, const Region& r) {
    const PagePixels pixels(fb);
    auto lit = [&](int x, int y) { return y < r.bottom && pixels.entry(x, y) != 0; };
    const int count = r.columns() + 180;
    if (!body.send(nineNeedles ? std::string_view("\x1B\x33\x18\x1B\x02", 5) : std::string_view("\x1B\x33\x18", 3)))
        return;
    for (int top = r.top; top < r.bottom; top += 8) {
        std::string band = imageHeader(nineNeedles ? -1 : 33, count);
        band.append(nineNeedles ? 180 : 540, '\0');
        for (int x = r.left; x <= r.right; ++x) {
            if (nineNeedles) {
                uint8_t b = 0;
                for (int k = 0; k < 8; ++k)
                    if (lit(x, top + k)) b |= static_cast<uint8_t>(0x80 >> k);
                band += static_cast<char>(b);
            } else {
                uint32_t column = 0;
                for (int k = 0; k < 8; ++k)
                    if (lit(x, top + k)) column |= needles24(k, 7);
                put24(band, column);
            }
        }
        band += kLfCr;
        if (!body.send(band) || !body.lineDone()) break;
    }
    // Also after an Escape: the printer leaves its graphics spacing.
    if (nineNeedles) body.send("\x1B ");
}

void printGrey(Body& body, const Framebuffer& fb, bool nineNeedles, const Region& r) {
    const PagePixels pixels(fb);
    auto entry = [&](int x, int y) { return y < r.bottom ? pixels.entry(x, y) : uint8_t{7}; };
    if (nineNeedles) {
        if (!body.send("\x1B\x33\x12\n\r\n\r")) return;
        const int count = 3 * r.columns();
        for (int top = r.top; top < r.bottom; top += 4) {
            std::string band = imageHeader(3, count);
            for (int x = r.left; x <= r.right; ++x) {
                for (int j = 0; j < 3; ++j) {
                    uint8_t b = 0;
                    // The band's first row is left out: three rows of two
                    // needles each keep the page's proportions on paper.
                    for (int k = 1; k < 4; ++k)
                        b |= static_cast<uint8_t>(kGrey9[entry(x, top + k)][j] << (8 - 2 * k));
                    band += static_cast<char>(b);
                }
            }
            band += kLfCr;
            if (!body.send(band) || !body.lineDone()) break;
        }
        body.send("\x1B ");
        return;
    }
    if (!body.send("\x1B\x33\x18")) return;
    const int count = 2 * (r.columns() + 40);
    for (int top = r.top; top < r.bottom; top += 8) {
        std::string band = imageHeader(39, count);
        band.append(240, '\0');
        for (int x = r.left; x <= r.right; ++x) {
            for (int j = 0; j < 2; ++j) {
                uint32_t column = 0;
                for (int k = 0; k < 8; ++k) column |= needles24(k, kGrey24[entry(x, top + k)][j]);
                put24(band, column);
            }
        }
        band += kLfCr;
        if (!body.send(band) || !body.lineDone()) break;
    }
}

}  // namespace

bool sendRegion(PrinterJob& job, const PrintSource& source, const PrintOptions& options, int left, int top,
                int right, int bottom, int format) {
    std::string frame = "\x1B@";
    for (int i = 0; i < options.linesBefore; ++i) frame += kCrLf;
    job.send(frame);

    Body body(job, source);
    if (format == PrintText) {
        printText(body, source.page, options, {left, top, right, bottom});
    } else {
        const Framebuffer& fb = source.picture(format != PrintGrey);
        // Only what the screen holds is printed; the printer's column
        // count stays within its 16 bits.
        Region r{std::max(0, left), std::max(0, top), std::min(right, fb.width() - 1), std::min(bottom, fb.height())};
        if (r.right < r.left) r.right = r.left - 1;
        if (format == PrintGrey)
            printGrey(body, fb, options.nineNeedles, r);
        else
            printBlackWhite(body, fb, options.nineNeedles, r);
    }

    if (options.formFeedAfter) {
        job.send("\f");
    } else {
        for (int i = 0; i < options.linesAfter; ++i) job.send(kCrLf);
    }
    return job.flush();
}

bool printRegion(PrinterJob& job, const PrintSource& source, const PrintOptions& options, int left, int top,
                 int right, int bottom, int format) {
    sendRegion(job, source, options, left, top, right, bottom, format);
    return job.close();
}

bool sendPageRows(PrinterJob& job, const PrintSource& source, const PrintOptions& options, int rightEdge,
                  int fromRow, int toRow, int format) {
    const PageMemory& page = source.page;
    const int rows = page.rows;
    const int from = std::clamp(fromRow, 1, rows + 1);
    const int to = std::clamp(toRow, from - 1, rows);
    const int top = page.originY + (from - 1) * page.cellHeight;
    const int bottom = page.originY + to * page.cellHeight;
    return sendRegion(job, source, options, page.originX, top, rightEdge, bottom, format);
}

bool printPageRows(PrinterJob& job, const PrintSource& source, const PrintOptions& options, int rightEdge,
                   int fromRow, int toRow, int format) {
    sendPageRows(job, source, options, rightEdge, fromRow, toRow, format);
    return job.close();
}

bool printScreenPage(PrinterJob& job, const PrintSource& source, const Settings& settings, int rightEdge) {
    return printPageRows(job, source, printOptionsFrom(settings), rightEdge, settings.PRINTFROM, settings.PRINTTO,
                         settings.PRINTART);
}

}  // namespace zz
