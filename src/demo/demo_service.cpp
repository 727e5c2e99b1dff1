/*
 * Runs a keyboard-driven page session one byte at a time: receive() takes a key, and replies
 * collect in output_ until nextByte() hands them out. The key goes to the input row, the current
 * form or the plain page handler, depending on inInput_ and on the fields of the current page.
 * Handlers that change the page go through show(), which moves current_ and resets the typing
 * state; notice() writes to the last row and leaves current_ alone. Pages come from DemoPageStore,
 * held by reference, so the store must outlive the service. connect() has to come before any key.
 */
#include "demo/demo_service.h"

#include <algorithm>

#include "demo/cept_writer.h"
#include "platform/ascii_case.h"

namespace zz {

namespace {

constexpr uint8_t INI = 0x13;
constexpr uint8_t TER = 0x1C;
constexpr uint8_t BS = 0x08;
constexpr uint8_t CR = 0x0D;
constexpr size_t HistoryDepth = 32;
// Marks the key of a page made at run time, so that it never equals a stored
// page's number.
constexpr char DynamicMark = '!';
constexpr size_t InputCapacity = 36;  // the input row keeps its echo on one line
// Shared with notice(), which sets the echo count to its text length: after the 21 characters of
// "Seite nicht vorhanden", 17 more are echoed.
constexpr int LooseEchoCapacity = 38;
// A page file larger than this is no page of ours.
constexpr size_t PageFileLimit = 64 * 1024;
constexpr size_t IndexFileLimit = 256 * 1024;

// The non-spacing marks as the terminal sends them (0xC1..0xCF, 0xC8 for
// the umlauts): they combine with the letter after them into one cell.
bool isMark(uint8_t b) { return b >= 0xC1 && b <= 0xCF; }
bool isLetterOrBlank(uint8_t b) { return b == 0x20 || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// Filters before it looks at the last byte, so a page ending in 0x1A 0x00 keeps its one end byte
// and gets no second one.
std::string cleanPage(std::string bytes) {
    std::erase_if(bytes, [](char c) { return static_cast<uint8_t>(c) < 8; });
    if (bytes.empty() || static_cast<uint8_t>(bytes.back()) != DemoEndOfPage) bytes.push_back(static_cast<char>(DemoEndOfPage));
    return bytes;
}

}  // namespace

// ---------------------------------------------------------------- store

DemoPageStore::DemoPageStore(const FileSystem& files, std::string directory)
    : files_(&files), directory_(std::move(directory)) {}

// The old index is dropped first, so a failed read leaves no directory pages behind. Lines that do
// not parse are skipped and still give true. A last line without a line end is taken as well.
bool DemoPageStore::load() {
    pages_.clear();
    if (!files_ || directory_.empty()) return false;
    std::string text;
    const std::string index = directory_ + "/" + std::string(DemoIndexFileName);
    if (files_->readFile(index, text, IndexFileLimit) != DosOk) return false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (auto info = parseDemoIndexLine(std::string_view(text).substr(start, end - start))) pages_.push_back(std::move(*info));
        start = end + 1;
    }
    return true;
}

// Replaces an earlier memory page with the same number, so memoryPages_ holds one entry per id.
// The id is copied first because page.info is moved away before the bytes are stored under it.
void DemoPageStore::add(DemoPage page) {
    std::string id = page.info.id;
    std::erase_if(memoryPages_, [&](const DemoPageInfo& p) { return p.id == id; });
    memoryPages_.push_back(std::move(page.info));
    memory_[id] = cleanPage(std::move(page.bytes));
}

// The pointer leads into one of the two vectors, so it must not be kept across add() or load().
const DemoPageInfo* DemoPageStore::find(std::string_view id) const {
    for (const DemoPageInfo& p : memoryPages_)
        if (p.id == id) return &p;
    for (const DemoPageInfo& p : pages_)
        if (p.id == id) return &p;
    return nullptr;
}

std::string DemoPageStore::bytes(std::string_view id) const {
    // Only a number known to the index or to memory gets as far as building a file name.
    if (!find(id)) return {};
    if (auto it = memory_.find(id); it != memory_.end()) return it->second;
    if (!files_ || directory_.empty()) return {};
    std::string data;
    if (files_->readFile(directory_ + "/" + demoPageFileName(id), data, PageFileLimit) != DosOk) return {};
    // Must come before cleanPage(), which would turn an empty file into a lone 0x1A that show()
    // accepts as a page.
    if (data.empty()) return {};
    return cleanPage(std::move(data));
}

// ---------------------------------------------------------------- service

void DemoService::connect() {
    disconnect();
    loggedOff_ = false;
    show(std::string(DemoStartPage), false);
    // With no current page show() fails silently, so an empty current_ is the sign that the start
    // page could not be read.
    if (current_.empty()) fallbackStartPage();
}

// Leaves loggedOff_ as it is, so finished() still holds after a log-off; connect() clears the
// flag.
void DemoService::disconnect() {
    output_.clear();
    readPosition_ = 0;
    current_.clear();
    history_.clear();
    dynamicId_.clear();
    dynamicBytes_.clear();
    inInput_ = false;
    input_.clear();
    looseEcho_ = 0;
    bsState_ = 0;
    bsEchoed_ = false;
    pendingMark_ = 0;
    field_ = 0;
    values_.clear();
    cells_.clear();
}

int DemoService::nextByte() {
    if (!hasOutput()) return -1;
    auto b = static_cast<uint8_t>(output_[readPosition_++]);
    if (readPosition_ == output_.size()) {
        output_.clear();
        readPosition_ = 0;
    }
    return b;
}

// Takes a block whole or not at all, so a page is never cut in the middle. The read part is
// removed once it exceeds half the buffer: with 1000 bytes, 501 read are erased, while 500 stay.
// This avoids moving the rest on every call.
void DemoService::queue(std::string_view bytes) {
    if (output_.size() - readPosition_ + bytes.size() > OutputLimit) return;
    if (readPosition_ > 0 && readPosition_ * 2 > output_.size()) {
        output_.erase(0, readPosition_);
        readPosition_ = 0;
    }
    output_.append(bytes);
}

// Null for a page made at run time and before any page is shown. Callers then fall back to 24
// rows, no fields, no choices and no next page.
const DemoPageInfo* DemoService::currentInfo() const { return current_ == dynamicId_ ? nullptr : store_.find(current_); }

int DemoService::rows() const {
    const DemoPageInfo* info = currentInfo();
    return info ? info->rows : 24;
}

void DemoService::receive(uint8_t b) {
    if (loggedOff_) return;
    // "*" and "#" typed on the main keyboard arrive as themselves; a
    // newcomer means the videotex keys, so they count as INI and TER.
    if (b == '*') b = INI;
    else if (b == '#') b = TER;
    // Tested ahead of the handlers, so a page request can also be started in the middle of a form;
    // the values typed so far stay until show() clears them.
    if (b == INI) {
        startInput();
        return;
    }
    if (inInput_) inputByte(b);
    else if (currentInfo() && !currentInfo()->fields.empty()) formByte(b);
    else pageByte(b);
}

// erase runs on the first BS only; the blank and the closing BS just finish the echo. With nothing
// to erase all three bytes are swallowed unechoed, which keeps the cursor from leaving the typed
// text. Any other byte ends the sequence and returns false, so the caller handles it.
template <typename Erase>
bool DemoService::backspace(uint8_t b, Erase erase) {
    if (b == BS) {
        if (bsState_ == 2) {  // the closing BS of BS blank BS
            bsState_ = 0;
            if (bsEchoed_) queue(std::string(1, static_cast<char>(BS)));
            return true;
        }
        bsState_ = 1;
        bsEchoed_ = erase();
        if (bsEchoed_) queue(std::string(1, static_cast<char>(BS)));
        return true;
    }
    if (b == 0x20 && bsState_ == 1) {
        bsState_ = 2;
        if (bsEchoed_) queue(" ");
        return true;
    }
    bsState_ = 0;
    return false;
}

void DemoService::startInput() {
    pendingMark_ = 0;
    bsState_ = 0;
    if (inInput_) {  // INI INI: the input is dropped and the page shown again
        inInput_ = false;
        input_.clear();
        show(current_, false);
        return;
    }
    inInput_ = true;
    input_.clear();
    CeptWriter w;
    w.apa(rows(), 1);
    w.bytes(std::string_view("\x9b\x31\x51 \x08\x18*", 7));  // unprotect, clear the row
    queue(w.data());
}

void DemoService::inputByte(uint8_t b) {
    if (backspace(b, [&] {
            if (input_.empty()) return false;
            input_.pop_back();
            return true;
        }))
        return;
    if (b == TER) {
        // Input mode has to end here, because request() may finish in notice(), which does not
        // reset it.
        inInput_ = false;
        std::string id = std::move(input_);
        input_.clear();
        request(std::move(id));
        return;
    }
    if (b > 0x20 && b < 0x7F && input_.size() < InputCapacity) {
        input_.push_back(static_cast<char>(b));
        queue(std::string(1, static_cast<char>(b)));
    }
}

void DemoService::formByte(uint8_t b) {
    const DemoPageInfo* info = currentInfo();
    const std::vector<DemoField>& fields = info->fields;
    // show() empties values_, so the first key on a form page sizes both lists and starts at the
    // first field.
    if (values_.size() != fields.size()) {
        values_.assign(fields.size(), {});
        cells_.assign(fields.size(), 0);
        field_ = 0;
    }
    const DemoField& f = fields[field_];
    std::string& value = values_[field_];
    int& cells = cells_[field_];

    // A mark is stored only together with its letter or blank, as two bytes in one cell. With any
    // other byte the mark is dropped and the byte is handled normally below.
    if (pendingMark_) {
        uint8_t mark = pendingMark_;
        pendingMark_ = 0;
        if (isLetterOrBlank(b)) {
            if (cells < f.length) {
                value.push_back(static_cast<char>(mark));
                value.push_back(static_cast<char>(b));
                ++cells;
                queue(std::string{static_cast<char>(mark), static_cast<char>(b)});
            }
            return;
        }
    }
    if (backspace(b, [&] {
            if (value.empty()) return false;
            // A byte in the mark range is never stored alone, so one in the second-last place
            // belongs to the last letter. For "A", 0xC8, "o" two bytes go but only one cell.
            size_t cut = value.size() >= 2 && isMark(static_cast<uint8_t>(value[value.size() - 2])) ? 2 : 1;
            value.resize(value.size() - cut);
            --cells;
            return true;
        }))
        return;
    // TER in the last field submits; CR there wraps round to the first field.
    if (b == TER && field_ + 1 == fields.size()) {
        submitForm();
        return;
    }
    if (b == TER || b == CR) {
        field_ = (field_ + 1) % fields.size();
        const DemoField& n = fields[field_];
        CeptWriter w;
        // Continues after the text already typed but stays inside the field: at column 10 with
        // length 5, two cells give column 12, and five give 14 instead of 15.
        w.apa(n.row, std::min(n.column + cells_[field_], std::min(40, n.column + n.length - 1)));
        queue(w.data());
        return;
    }
    if (isMark(b)) {
        pendingMark_ = b;
        return;
    }
    bool printable = (b >= 0x20 && b < 0x7F) || b >= 0xA0;
    if (printable && cells < f.length) {
        value.push_back(static_cast<char>(b));
        ++cells;
        queue(std::string(1, static_cast<char>(b)));
    }
}

void DemoService::pageByte(uint8_t b) {
    if (backspace(b, [&] {
            if (looseEcho_ == 0) return false;
            --looseEcho_;
            return true;
        }))
        return;
    const DemoPageInfo* info = currentInfo();
    if (b >= '0' && b <= '9') {
        const std::string* choice = info ? &info->choices[static_cast<size_t>(b - '0')] : nullptr;
        if (choice && !choice->empty() && store_.find(*choice)) {
            queue(std::string(1, static_cast<char>(b)));
            show(*choice, true);
        } else {
            notice("Seite nicht vorhanden");
        }
        return;
    }
    if (b == TER) {
        showNext();
        return;
    }
    // Anything else printable is echoed like a service does, within the row.
    bool printable = (b >= 0x20 && b < 0x7F) || (b >= 0xA0 && !isMark(b));
    if (printable && looseEcho_ < LooseEchoCapacity) {
        ++looseEcho_;
        queue(std::string(1, static_cast<char>(b)));
    }
}

void DemoService::request(std::string id) {
    id = asciiLower(id);
    if (id.empty()) {
        back();
        return;
    }
    // These numbers and "9" must be compared before the letter is added below, where "10" becomes
    // "10a".
    if (id == "00" || id == "09") {  // page again, page updated: the same here
        show(current_, false);
        return;
    }
    if (id == "9") {
        logOff();
        return;
    }
    if (!id.empty() && id.back() >= '0' && id.back() <= '9') id.push_back('a');
    if (!isDemoPageId(id) || !store_.find(id)) {
        notice("Seite nicht vorhanden");
        return;
    }
    show(id, true);
}

// On failure the current page, the history and any typed values stay as they were. Callers going
// back or repeating a page pass false for remember, or the history would grow with each repeat.
void DemoService::show(const std::string& id, bool remember) {
    std::string bytes = !id.empty() && id == dynamicId_ ? dynamicBytes_ : store_.bytes(id);
    if (bytes.empty()) {
        if (!current_.empty()) notice("Seite nicht vorhanden");
        return;
    }
    if (remember && !current_.empty()) {
        history_.push_back(current_);
        if (history_.size() > HistoryDepth) history_.pop_front();
    }
    queue(bytes);
    current_ = id;
    inInput_ = false;
    input_.clear();
    looseEcho_ = 0;
    pendingMark_ = 0;
    bsState_ = 0;
    field_ = 0;
    values_.clear();
    cells_.clear();
}

void DemoService::showNext() {
    const DemoPageInfo* info = currentInfo();
    std::string next = info ? info->next : std::string();
    // A page without its own next steps from "10a" to "10b"; "z" has no successor.
    if (next.empty() && info && info->id.back() < 'z') {
        next = info->id;
        ++next.back();
    }
    if (next.empty() || !store_.find(next)) {
        notice("Seite nicht vorhanden");
        return;
    }
    show(next, true);
}

// Going back adds nothing to the history. After 0a, 10a, 11a it shows 10a, then 0a, then 0a again.
void DemoService::back() {
    if (history_.empty()) {
        show(current_, false);
        return;
    }
    std::string previous = history_.back();
    history_.pop_back();
    show(previous, false);
}

void DemoService::notice(std::string_view text437) {
    CeptWriter w;
    w.apa(rows(), 1);
    w.bytes(std::string_view("\x9b\x31\x51 \x08\x18", 6));
    w.text437(text437);
    w.byte(0x11);
    w.byte(DemoEndOfPage);
    queue(w.data());
    // Counts the notice as echoed text, so Backspace can wipe it on a plain page.
    looseEcho_ = static_cast<int>(text437.size());
    pendingMark_ = 0;
}

// Form "30a" is answered by a page numbered "30b" but keyed "30b!". The values must be written out
// before show(), which clears them.
void DemoService::submitForm() {
    const DemoPageInfo* info = currentInfo();
    std::string answerId = info->id;
    if (answerId.back() < 'z') ++answerId.back();

    CeptWriter w;
    w.beginPage(24);
    w.apa(3, 2);
    w.bytes("\x8d");  // double height
    w.foreground(3);
    w.text437("Vielen Dank f\x81r Ihre Angaben!");
    w.apa(6, 2);
    w.text437("Folgendes ist bei uns eingegangen:");
    // Label and value on two rows each; a field holds at most 38 cells.
    for (size_t k = 0; k < info->fields.size() && k < DemoMaxFields; ++k) {
        // Six fields fill rows 8 to 19, clear of the closing lines from row 22.
        int row = 8 + 2 * static_cast<int>(k);
        w.apa(row, 2);
        w.foreground(6);
        w.text437(info->fields[k].label.substr(0, 37));
        w.text437(":");
        w.apa(row + 1, 3);
        w.foreground(7);
        // The echoed bytes: letters, blanks and marks with their letters.
        w.bytes(values_.size() > k ? values_[k] : std::string());
    }
    w.apa(22, 2);
    // The literal is split because "c" is a hex digit and would otherwise be read as part of the
    // escape.
    w.text437("Zur\x81""ck zum Formular mit *#,");
    w.apa(23, 2);
    w.text437("zur \x9a""bersicht mit *0#.");
    w.endPage(answerId, 24, 1);

    dynamicId_ = answerId + DynamicMark;
    dynamicBytes_ = w.take();
    show(dynamicId_, true);
}

void DemoService::logOff() {
    inInput_ = false;
    if (store_.find("9a")) {
        show("9a", true);
    } else {
        CeptWriter w;
        w.beginPage(24);
        w.apa(12, 10);
        w.text437("Auf Wiedersehen!");
        w.endPage("9a", 24, 1);
        queue(w.data());
    }
    // Set last: the farewell is already queued and still goes out, while receive() ignores further
    // keys.
    loggedOff_ = true;
}

void DemoService::fallbackStartPage() {
    CeptWriter w;
    w.beginPage(24);
    w.apa(4, 2);
    w.bytes("\x8d");
    w.foreground(3);
    w.text437("Willkommen beim Demo-Dienst");
    w.apa(8, 2);
    w.text437("Die Demo-Seiten wurden nicht gefunden.");
    w.apa(10, 2);
    w.text437("Sie geh\x94ren in den Ordner DEMO des");
    w.apa(11, 2);
    w.text437("Programmverzeichnisses.");
    w.apa(22, 2);
    w.text437("Abmelden mit *9#");
    w.endPage(DemoStartPage, 24, 1);
    // Registered as a run-time page so that INI INI can show it again without the store.
    dynamicId_ = std::string(DemoStartPage) + DynamicMark;
    dynamicBytes_ = w.take();
    show(dynamicId_, false);
}

}  // namespace zz
