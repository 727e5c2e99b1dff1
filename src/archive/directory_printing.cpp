// The current page directory on the printer: its listing, and its pages one
// after another.
#include <cstdio>

#include "archive/page_directory.h"
#include "archive/page_output.h"
#include "archive/stored_page_view.h"
#include "common/text_helpers.h"
#include "config/config_table.h"
#include "decoder/cept_decoder.h"
#include "platform/tick_clock.h"
#include "print/page_printer.h"

namespace zz {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// The date and time of an index time (local seconds since 1970).
CalendarTime calendarOfIndexTime(uint32_t seconds) {
    CalendarTime t;
    const int64_t days = seconds / 86400;
    const int64_t rest = seconds % 86400;
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    // Days since 1970 to the Gregorian date, counting eras of 400 years from 1 March 0000.
    const int64_t z = days + 719468;
    const int64_t era = z / 146097;
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    t.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0));
    return t;
}

std::string twoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value % 100);
    return text;
}

}  // namespace

std::string PageOutput::listingLine(int position) const {
    const PageIndexEntry& e = p_.pages.index().at(position);
    const CalendarTime t = calendarOfIndexTime(e.time);
    char text[96];
    std::snprintf(text, sizeof text, "%-20s%2s.%2s.%4d     %2s:%2s     ", e.name.c_str(), twoDigits(t.day).c_str(),
                  twoDigits(t.month).c_str(), t.year, twoDigits(t.hour).c_str(), twoDigits(t.minute).c_str());
    const PageKind kind = p_.pages.pageKind(position);
    // A page file too short to be a page is marked as the page lists mark it.
    return text + std::string(kind == PageKind::Text ? "Text" : kind == PageKind::Graphic ? "Grafik" : "?");
}

bool PageOutput::printDirectoryListing() {
    std::unique_ptr<PrinterPort> port = p_.printerPort(p_.settings.PRINTNO);
    PrinterJob job(*port, p_.messages);
    // Line by line, so that the first printer error ends the listing.
    auto line = [&](std::string_view text) { return job.send(text) && job.send(kCrLf) && job.flush(); };
    bool ok = job.send("\x1B@") && job.flush() &&
              line("Seitenverzeichnis: " + directoryPart(p_.settings.PAGEDIR)) && line("") &&
              line(p_.messageText ? p_.messageText(MessageListingHeading) : std::string()) &&
              line(std::string(78, '-')) && line("");
    const int count = p_.pages.index().count();
    for (int i = 0; ok && i < count; ++i) ok = line(listingLine(i));
    ok = ok && line("") && line("") && line("Anzahl der Seiten: " + std::to_string(count) + "  ") && job.send("\f");
    return job.close() && ok;
}

bool PageOutput::printDirectoryPages(int flags) {
    escaped_ = false;
    std::unique_ptr<PrinterPort> port = p_.printerPort(p_.settings.PRINTNO);
    // The whole run is one job.
    PrinterJob job(*port, p_.messages);
    if ((flags & FormFeedBeforeRun) && !(job.send("\f") && job.flush())) return false;
    // No form feed before a page, one after each exactly with 0x80; the
    // settings themselves are left alone.
    PrintOptions options = printOptionsFrom(p_.settings);
    options.formFeedBefore = false;
    options.formFeedAfter = (flags & FormFeedAfterEachPage) != 0;
    const PrintSource source = printSource();
    bool ok = true;
    for (int i = 0; ok && i < p_.pages.index().count(); ++i) {
        if (source.escapePressed()) break;
        const PageKind kind = p_.pages.pageKind(i);
        int format = 0;
        if (kind == PageKind::Text && (flags & PrintTextPages)) format = PrintText;
        else if (kind == PageKind::Graphic && (flags & PrintGraphicPages)) format = PrintGrey;
        if (format == 0) continue;
        // A page that cannot be read is not printed (its message was shown).
        if (!showStoredPageAt(p_.pages, p_.renderer, i)) continue;
        if (source.escapePressed()) break;
        ok = sendPageRows(job, source, options, rightEdge(), p_.settings.PRINTFROM, p_.settings.PRINTTO, format);
        if (ok && !(flags & FormFeedAfterEachPage)) ok = job.send("\r\n\r\n\r\n\r\n\r\n") && job.flush();
    }
    if (ok && (flags & FormFeedAfterRun)) ok = job.send("\f");
    return job.close() && ok;
}

}  // namespace zz
