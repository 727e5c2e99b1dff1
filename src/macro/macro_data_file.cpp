/*
 * Carries out the DATEI command on one data file at a time, as records of fixed fields or as text
 * lines ended by CR. run() picks the subcommand; open() settles mode, field lengths and path, and
 * the later commands work from those. Reading, writing, searching and counting load the whole file
 * into bytes_ anew, and writing hands all of it back. position_ and searchPosition_ are byte
 * offsets that outlive a command, so sequential reads and repeated searches go on where the last
 * one stopped. In check mode the commands return before they touch a file.
 */
#include "macro/macro_data_file.h"

#include <algorithm>
#include <limits>

#include "macro/macro_command_args.h"
#include "macro/macro_command_host.h"
#include "macro/macro_errors.h"
#include "macro/macro_keywords.h"
#include "platform/file_system.h"

namespace zz {

namespace {

// The largest size a write may give a file, 2147483647 bytes. write() compares against it before
// resizing bytes_, so a record number that lands beyond it ends in an error first.
constexpr int64_t kMaxOffset = std::numeric_limits<int32_t>::max();

// Empty and overlong names are refused before the host is asked. Callers turn false into 104,
// except the existence test, which takes it as "not there".
bool resolveName(MacroCommandHost& host, std::string_view name, bool forCreate, std::string& hostPath) {
    if (name.empty() || name.size() > MacroDataFile::kMaxName) return false;
    return host.resolvePath(name, forCreate, hostPath) == 0;
}

// The end of the line that starts at `from`: the offset of its CR, or the
// size when it has none.
std::size_t lineEnd(std::string_view bytes, std::size_t from) {
    // Only a CR ends a line here; a lone LF stays part of the text. In A CR LF B the line from 0
    // ends at 1, and the one from 3 has no CR and ends at 4, the size.
    const std::size_t cr = bytes.find('\r', from);
    return cr == std::string_view::npos ? bytes.size() : cr;
}
// Where the next line starts: behind the CR and an LF after it.
std::size_t nextLine(std::string_view bytes, std::size_t end) {
    // At the size both steps are skipped, so the result never passes the end and the loops that
    // walk over lines stop there. In A CR LF B an end of 1 gives 3.
    if (end < bytes.size()) ++end;
    if (end < bytes.size() && bytes[end] == '\n') ++end;
    return end;
}

}  // namespace

// fields_ and bytes_ may stay as they are: no field is looked at while fieldCount_ is 0, and
// bytes_ is loaded afresh before each use.
void MacroDataFile::reset() {
    mode_ = None;
    name_.clear();
    fieldCount_ = 0;
    recordLength_ = 0;
    recordCount_ = 0;
    position_ = 0;
    searchPosition_ = 0;
    hostPath_.clear();
}

// Needs the path set by open(). A file that has gone since then also ends in 104.
int MacroDataFile::load() {
    return host_.files().readFile(hostPath_, bytes_) == 0 ? MacroOk : MacroErrorDataFileOpen;
}

int MacroDataFile::store() {
    return host_.files().replaceFile(hostPath_, bytes_) == 0 ? MacroOk : MacroErrorDataFileOpen;
}

int MacroDataFile::run(MacroCommandCall& call) {
    MacroToken word;
    nextMacroToken(call.cursor, word);
    const int code = findKeyword(word.view(), KeywordsDataFile);
    switch (code) {
    case KwOeffnen: return open(call);
    case KwSchliessen:
        // Nothing has to be flushed, as each write has already stored the file. Clearing the mode
        // is enough to make the next read, write or search end in 450.
        if (!call.state.checkMode) mode_ = None;
        return MacroOk;
    case KwSenden:
    case KwLesen:
    case KwSuchen:
        // In check mode nothing was opened, so the mode says nothing.
        if (call.state.checkMode && mode_ == None) return MacroOk;
        if (mode_ == None) return MacroErrorNoDataFile;
        if (code == KwSenden) return write(call);
        if (code == KwLesen) return read(call);
        return search(call);
    case KwLoeschen:
    case KwUmbenennen:
    case KwKopieren:
    case KwVorhanden:
    case KwFont: return fileCommand(call, code);
    default: return MacroErrorNoSubWord;
    }
}

// Arguments are gathered in locals, and members change only behind the check mode test. Wrong
// arguments therefore leave the file opened before usable, while a later failure leaves none open,
// because mode_ is None by then.
int MacroDataFile::open(MacroCommandCall& call) {
    TermValue name;
    if (int r = requireString(call, name)) return r;
    if (name.text.size() > kMaxName) return MacroErrorDataFileOpen;
    MacroToken kind;
    if (!nextMacroToken(call.cursor, kind)) return MacroErrorArgumentMissing;
    Mode mode = None;
    char textMode = 0;
    std::array<int, kMaxFields> fields{};
    int fieldCount = 0;
    if (kind[0] == 'F') {
        mode = Fields;
        TermValue length;
        // Lengths are taken until no term is left: 10 5 20 makes three fields and a record of 35
        // bytes.
        for (;;) {
            if (int r = optionalTerm(call, length)) return r;
            if (length.kind == TermKind::None) break;
            // The range keeps recordLength_ at 1 or more, which the divisions by it need, and at
            // 16 * 255 = 4080 or less, the size of the buffer in write().
            if (length.kind != TermKind::Number || length.number < 1 || length.number > 255)
                return MacroErrorArgumentKind;
            // More lengths than the table holds are refused, never stored.
            if (fieldCount == kMaxFields) return MacroErrorArgumentKind;
            fields[static_cast<std::size_t>(fieldCount++)] = length.number;
        }
        if (fieldCount == 0) return MacroErrorArgumentMissing;
    } else if (kind[0] == 'T') {
        MacroToken how;
        if (!nextMacroToken(call.cursor, how)) return MacroErrorArgumentMissing;
        textMode = how[0];
        // L reads lines, S starts with an empty file, and A adds to what is there.
        if (textMode == 'L') mode = TextRead;
        else if (textMode == 'S' || textMode == 'A') mode = TextWrite;
        else return MacroErrorArgumentKind;
    } else {
        return MacroErrorArgumentKind;
    }
    if (call.state.checkMode) return MacroOk;

    mode_ = None;
    if (!resolveName(host_, name.text.view(), mode != TextRead, hostPath_)) return MacroErrorDataFileOpen;
    FileSystem& files = host_.files();
    const int read = files.readFile(hostPath_, bytes_);
    // Codes 2 and 3 count as "no such file yet". Any other failure must stop here, or the store()
    // below could replace a file that exists but could not be read.
    const bool missing = read == 2 || read == 3;
    if (read != 0 && !missing) return MacroErrorDataFileOpen;
    if (missing && mode == TextRead) return MacroErrorDataFileOpen;
    // Storing at once makes sure the file exists before the first command, since load() fails on a
    // missing one.
    if (missing || textMode == 'S') {
        bytes_.clear();
        if (store() != MacroOk) return MacroErrorDataFileOpen;
    }
    name_.assign(name.text.view());
    mode_ = mode;
    fields_ = fields;
    fieldCount_ = fieldCount;
    recordLength_ = 0;
    for (int i = 0; i < fieldCount; ++i) recordLength_ += fields[static_cast<std::size_t>(i)];
    recordCount_ = mode == Fields ? static_cast<int64_t>(bytes_.size()) / recordLength_ : 0;
    position_ = 0;
    searchPosition_ = 0;
    return MacroOk;
}

// Text mode adds one line at the end; Fields mode builds a whole record and puts it over the old
// one or behind the last.
int MacroDataFile::write(MacroCommandCall& call) {
    if (mode_ == TextRead) return MacroErrorDataFileMode;
    if (mode_ == TextWrite) {
        MacroText text;
        if (isMacroError(call.evaluator.evalStringExpression(call.cursor, text))) return MacroErrorArgumentMissing;
        if (call.state.checkMode) return MacroOk;
        // The file is read again because it may have changed since the last command. If it has
        // been deleted it counts as empty and is created anew, while the record branch below
        // reports 104 for that.
        const int r = host_.files().readFile(hostPath_, bytes_);
        if (r == 2 || r == 3) bytes_.clear();
        else if (r != 0) return MacroErrorDataFileOpen;
        // The 2 stands for the CR LF added behind the text.
        if (bytes_.size() + text.size() + 2 > static_cast<std::size_t>(kMaxOffset)) return MacroErrorArgumentKind;
        bytes_.append(text.view());
        bytes_.append("\r\n");
        return store();
    }

    std::array<char, kMaxFields * 255> record;
    // Starting from blanks pads short values and fields without a term. With lengths 5 and 3, the
    // terms "AB" and 7 give "AB   7  ".
    std::fill(record.begin(), record.end(), ' ');
    TermValue term;
    if (int r = optionalTerm(call, term)) return r;
    int64_t offset = position_;
    // A number in first place is the record number, counted from 1, and never a field value; a
    // first field that is to hold a number needs the record number before it. With 35-byte
    // records, 3 gives the offset 2 * 35 = 70.
    if (term.kind == TermKind::Number) {
        if (term.number < 1) return MacroErrorArgumentKind;
        offset = static_cast<int64_t>(term.number - 1) * recordLength_;
        if (int r = optionalTerm(call, term)) return r;
    }
    std::size_t at = 0;
    for (int i = 0; i < fieldCount_ && term.kind != TermKind::None; ++i) {
        const std::size_t length = static_cast<std::size_t>(fields_[static_cast<std::size_t>(i)]);
        std::string_view value = term.text.view();
        char digits[8];
        if (term.kind == TermKind::Number) value = formatMacroNumber(term.number, digits);
        std::copy_n(value.data(), std::min(value.size(), length), record.data() + at);
        at += length;
        // No term is read behind the last field, so further ones stay unread at the cursor.
        if (i + 1 < fieldCount_) {
            if (int r = optionalTerm(call, term)) return r;
        }
    }
    if (call.state.checkMode) return MacroOk;

    if (load() != MacroOk) return MacroErrorDataFileOpen;
    if (offset < 0) offset = static_cast<int64_t>(bytes_.size());
    if (offset + recordLength_ > kMaxOffset) return MacroErrorArgumentKind;
    // With 10-byte records, writing record 5 into a file of 20 bytes makes it 50 bytes long, with
    // records 3 and 4 blank.
    const std::size_t from = static_cast<std::size_t>(offset);
    // A record written beyond the end leaves blank records before it.
    if (bytes_.size() < from + static_cast<std::size_t>(recordLength_))
        bytes_.resize(from + static_cast<std::size_t>(recordLength_), ' ');
    std::copy_n(record.data(), recordLength_, bytes_.data() + from);
    if (int r = store()) return r;
    // Moved only after the store, so a failed write leaves the next one at the same record.
    position_ = offset + recordLength_;
    recordCount_ = static_cast<int64_t>(bytes_.size()) / recordLength_;
    return MacroOk;
}

int MacroDataFile::read(MacroCommandCall& call) {
    if (mode_ == TextWrite) return MacroErrorDataFileMode;
    return mode_ == Fields ? readRecord(call) : readLine(call);
}

int MacroDataFile::readRecord(MacroCommandCall& call) {
    int64_t offset = position_;
    {
        // The record number is optional. Whatever else stands first is the first variable name, so
        // the cursor goes back to let it be read as a name.
        MacroCursor back = call.cursor;
        TermValue first;
        if (int r = optionalTerm(call, first)) return r;
        if (first.kind == TermKind::Number) {
            if (first.number < 1) return MacroErrorArgumentKind;
            offset = static_cast<int64_t>(first.number - 1) * recordLength_;
        } else {
            call.cursor = back;
        }
    }
    {
        // Walks the names on a copy of the cursor, so that a number among them is refused before
        // any variable has been changed.
        MacroCursor names = call.cursor;
        MacroToken name;
        for (int i = 0; i < fieldCount_ && nextMacroToken(names, name); ++i)
            if (looksLikeNumber(name.view())) return MacroErrorArgumentKind;
    }
    if (call.state.checkMode) return MacroOk;
    if (load() != MacroOk) return MacroErrorDataFileOpen;
    if (offset < 0 || offset >= static_cast<int64_t>(bytes_.size())) return MacroErrorDataFileEnd;
    // A cut last record reads as if filled with blanks.
    if (bytes_.size() < static_cast<std::size_t>(offset + recordLength_))
        bytes_.resize(static_cast<std::size_t>(offset + recordLength_), ' ');
    // The blanks are added in memory only. With 10-byte records and a 25-byte file, record 3
    // starts at 20 and gets five blanks; position_ then becomes 30, and the next read ends in 108.
    std::size_t at = static_cast<std::size_t>(offset);
    for (int i = 0; i < fieldCount_; ++i) {
        const std::size_t length = static_cast<std::size_t>(fields_[static_cast<std::size_t>(i)]);
        const MacroCursor nameAt = call.cursor;
        MacroToken name;
        // Fewer names than fields are allowed; the remaining fields are passed over, and position_
        // still moves by a whole record.
        if (!nextMacroToken(call.cursor, name)) break;
        // A data file may hold what a page said: its text counts as the service's.
        if (int r = call.evaluator.setStringVariable(nameAt, std::string_view(bytes_).substr(at, length), true)) return r;
        at += length;
    }
    position_ = offset + recordLength_;
    return MacroOk;
}

// Without a line number this reads the line at position_, which is the one behind the last read or
// the one search() has just found.
int MacroDataFile::readLine(MacroCommandCall& call) {
    int lineNumber = 0;
    {
        MacroCursor back = call.cursor;
        TermValue first;
        if (int r = optionalTerm(call, first)) return r;
        if (first.kind == TermKind::Number) {
            if (first.number < 1) return MacroErrorArgumentKind;
            lineNumber = first.number;
        } else {
            call.cursor = back;
        }
    }
    const MacroCursor nameAt = call.cursor;
    MacroToken name;
    if (!nextMacroToken(call.cursor, name)) return MacroErrorArgumentMissing;
    if (looksLikeNumber(name.view())) return MacroErrorArgumentKind;
    if (call.state.checkMode) return MacroOk;

    if (load() != MacroOk) return MacroErrorDataFileOpen;
    const std::string_view bytes = bytes_;
    if (lineNumber > 0) {
        std::size_t at = 0;
        for (int line = 1; line < lineNumber && at < bytes.size(); ++line) at = nextLine(bytes, lineEnd(bytes, at));
        position_ = static_cast<int64_t>(at);
    }
    if (position_ < 0 || position_ >= static_cast<int64_t>(bytes.size())) {
        position_ = -1;
        return MacroErrorDataFileEnd;
    }
    const std::size_t from = static_cast<std::size_t>(position_);
    const std::size_t end = lineEnd(bytes, from);
    // A variable gets at most 255 bytes. The rest of a longer line is dropped, because the next
    // read starts behind its CR.
    const std::string_view text = bytes.substr(from, std::min<std::size_t>(end - from, 255));
    if (int r = call.evaluator.setStringVariable(nameAt, text, true)) return r;
    // A last line without CR gives -1, one with CR gives the size; the test above takes both as
    // the end of the file.
    position_ = end >= bytes.size() ? -1 : static_cast<int64_t>(nextLine(bytes, end));
    return MacroOk;
}

// Starts at searchPosition_, not at position_, so reads between two searches do not move the
// search. A hit sets position_ to its start, so the next read without a number returns it.
int MacroDataFile::search(MacroCommandCall& call) {
    TermValue text;
    if (int r = requireString(call, text)) return r;
    if (call.state.checkMode) return MacroOk;
    // Cleared before the steps that can fail, so that a macro does not see the last search's hit
    // after an error.
    call.evaluator.values().found = 0;
    if (mode_ != Fields && mode_ != TextRead && mode_ != TextWrite) return MacroErrorDataFileMode;
    if (load() != MacroOk) return MacroErrorDataFileOpen;
    const std::string_view bytes = bytes_;
    const std::string_view wanted = text.text.view();
    const std::size_t size = bytes.size();
    // The file may have become shorter since the last search; then the loops below do not run and
    // found stays 0.
    std::size_t at = static_cast<std::size_t>(std::clamp<int64_t>(searchPosition_, 0, static_cast<int64_t>(size)));
    if (mode_ == Fields) {
        const std::size_t length = static_cast<std::size_t>(recordLength_);
        for (; at < size; at += length) {
            std::size_t field = at;
            // Each field is searched by itself: with fields "ABC" and "DEF", "CD" is not found.
            // The test against size is needed in a cut last record, as substr throws when it
            // starts beyond the end.
            for (int i = 0; i < fieldCount_ && field < size; ++i) {
                const std::size_t n = static_cast<std::size_t>(fields_[static_cast<std::size_t>(i)]);
                if (bytes.substr(field, n).find(wanted) != std::string_view::npos) {
                    const int64_t record = static_cast<int64_t>(at / length) + 1;
                    // found has 16 bits, so higher record numbers show as 32767, while position_
                    // keeps the exact offset.
                    call.evaluator.values().found = static_cast<int16_t>(std::min<int64_t>(record, 32767));
                    position_ = static_cast<int64_t>(at);
                    searchPosition_ = static_cast<int64_t>(at + length);
                    return MacroOk;
                }
                field += n;
            }
        }
        return MacroOk;
    }
    int64_t line = 0;
    while (at < size) {
        ++line;
        const std::size_t end = lineEnd(bytes, at);
        if (bytes.substr(at, end - at).find(wanted) != std::string_view::npos) {
            call.evaluator.values().found = static_cast<int16_t>(std::min<int64_t>(line, 32767));
            position_ = static_cast<int64_t>(at);
            // Goes on behind the whole line, so two hits in one line count once. Without a hit
            // searchPosition_ stays, and the same search covers the same rest again.
            searchPosition_ = static_cast<int64_t>(nextLine(bytes, end));
            return MacroOk;
        }
        at = nextLine(bytes, end);
    }
    return MacroOk;
}

// Works on names of its own and keeps paths and bytes in locals, so an open data file keeps its
// path and position.
int MacroDataFile::fileCommand(MacroCommandCall& call, int code) {
    TermValue first;
    if (int r = requireString(call, first)) return r;
    TermValue second;
    if (code == KwUmbenennen || code == KwKopieren) {
        if (int r = requireString(call, second)) return r;
    }
    if (code == KwFont) return MacroOk;
    if (call.state.checkMode) return MacroOk;
    FileSystem& files = host_.files();
    std::string from;
    if (code == KwVorhanden) {
        // A name that cannot be resolved is an answer here, found = 0, not an error.
        const bool there = resolveName(host_, first.text.view(), false, from) && files.isFile(from);
        call.evaluator.values().found = there ? 1 : 0;
        return MacroOk;
    }
    if (!resolveName(host_, first.text.view(), false, from)) return MacroErrorDataFileOpen;
    if (code == KwLoeschen) return files.removeFile(from) == 0 ? MacroOk : MacroErrorDataFileOpen;
    std::string to;
    if (!resolveName(host_, second.text.view(), true, to)) return MacroErrorDataFileOpen;
    if (code == KwUmbenennen) return files.renameFile(from, to, false) == 0 ? MacroOk : MacroErrorDataFileOpen;
    // A copy onto itself would empty the file before reading it.
    if (files.sameFile(from, to)) return MacroErrorArgumentKind;
    std::string bytes;
    // The source is read completely before the target is replaced, so an unreadable source leaves
    // the target as it was.
    if (files.readFile(from, bytes) != 0) return MacroErrorDataFileOpen;
    if (files.replaceFile(to, bytes) != 0) return MacroErrorDataFileOpen;
    int64_t stamp = 0;
    // The copy takes over the source's time. A failure here is passed over, as the contents are
    // already in place.
    if (files.modificationTime(from, stamp)) files.setModificationTime(to, stamp);
    return MacroOk;
}

int MacroDataFile::count(int16_t& out) {
    out = 0;
    if (mode_ == None) return MacroOk;
    if (load() != MacroOk) return MacroErrorDataFileOpen;
    int64_t n = 0;
    if (mode_ == Fields) {
        // Only whole records count: 25 bytes with 10-byte records give 2.
        n = static_cast<int64_t>(bytes_.size()) / recordLength_;
    } else {
        // Each CR ends a line, and text behind the last one is a line too: A CR LF B gives 1 + 1 =
        // 2. A closing LF adds nothing.
        n = std::count(bytes_.begin(), bytes_.end(), '\r');
        if (!bytes_.empty() && bytes_.back() != '\r' && bytes_.back() != '\n') ++n;
    }
    out = static_cast<int16_t>(std::min<int64_t>(n, 32767));
    return MacroOk;
}

}  // namespace zz
