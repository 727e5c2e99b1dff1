/*
 * Keeps the modem list as raw records and decodes a field only when it is asked for, so bytes
 * nobody edits go back unchanged. Reading replaces the held records, setCommands edits one in
 * place, and writing reads the file again and lays the records over its start. The record index is
 * not checked: k must be at least 0 and below count().
 */
#include "settings/modem_list_file.h"

#include <algorithm>
#include <new>

#include "settings/list_file_fields.h"

namespace zz {

namespace {

constexpr std::size_t kNameAt = 0, kNameWidth = 32;
constexpr std::size_t kCodeAt = 33, kCodeWidth = 4;
constexpr std::size_t kDialAt = 38;
constexpr std::size_t kHangUpAt = 71;

// Blanking the whole field first keeps the tail of a longer old command from surviving. Both steps
// replace equal lengths, so the record keeps its size.
void putField(std::string& record, std::size_t at, std::string_view text) {
    record.replace(at, ModemCommandLength, ModemCommandLength, ' ');
    record.replace(at, std::min(text.size(), ModemCommandLength), text.substr(0, ModemCommandLength));
}

}  // namespace

ModemListFile ModemListFile::fromBytes(std::string_view bytes) {
    ModemListFile list;
    // The division drops a partial record: 250 bytes give 2 records, and the last 38 bytes are
    // left out.
    const std::size_t n = std::min(bytes.size() / ModemRecordSize, ModemListCapacity);
    list.records_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) list.records_.emplace_back(bytes.substr(i * ModemRecordSize, ModemRecordSize));
    return list;
}

// Missing leaves the records held before untouched, while NoMemory empties the list.
ListFileRead ModemListFile::read(const FileSystem& files, const std::string& hostPath) {
    try {
        std::string bytes;
        // Nothing past the last record that can be shown is needed.
        if (files.readFile(hostPath, bytes, ModemRecordSize * ModemListCapacity) != 0) return ListFileRead::Missing;
        *this = fromBytes(bytes);
        return ListFileRead::Ok;
    } catch (const std::bad_alloc&) {
        records_.clear();
        return ListFileRead::NoMemory;
    }
}

std::string ModemListFile::overlay(std::string fileBytes) const {
    const std::size_t used = records_.size() * ModemRecordSize;
    // Without this growth, a replace below could start past the end of a shorter file and throw.
    if (fileBytes.size() < used) fileBytes.resize(used, ' ');
    for (std::size_t i = 0; i < records_.size(); ++i) fileBytes.replace(i * ModemRecordSize, ModemRecordSize, records_[i]);
    return fileBytes;
}

bool ModemListFile::write(FileSystem& files, const std::string& hostPath) const {
    try {
        // The records read are written back in place; whatever follows them
        // in the file now (more records than the list shows, a partial one)
        // is kept.
        std::string current;
        const int read = files.readFile(hostPath, current);
        // A file that exists but cannot be read ends the write, since replacing it would lose the
        // bytes behind the records.
        if (read != 0 && files.exists(hostPath)) return false;
        if (read != 0) current.clear();
        return files.replaceFile(hostPath, overlay(std::move(current))) == 0;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::string ModemListFile::name(int k) const { return columnText(record(k), kNameAt, kNameWidth); }
uint16_t ModemListFile::code(int k) const { return columnHex(record(k), kCodeAt, kCodeWidth); }
std::string ModemListFile::dialCommand(int k) const { return columnText(record(k), kDialAt, ModemCommandLength); }
std::string ModemListFile::hangUpCommand(int k) const {
    return columnText(record(k), kHangUpAt, ModemCommandLength);
}

void ModemListFile::setCommands(int k, std::string_view dial, std::string_view hangUp) {
    std::string& r = records_[static_cast<std::size_t>(k)];
    putField(r, kDialAt, dial);
    putField(r, kHangUpAt, hangUp);
}

}  // namespace zz
