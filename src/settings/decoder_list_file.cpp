/*
 * Turns the fixed-width records of the access list into entries and takes a chosen one over into
 * the settings. read loads the bytes, fromBytes cuts them into records and decoderEntryOf cuts
 * each record into columns. selectDecoderEntry then copies an entry and derives the COM button
 * from its port and interrupt.
 */
#include "settings/decoder_list_file.h"

#include <algorithm>
#include <new>

#include "config/config.h"
#include "settings/list_file_fields.h"

namespace zz {

namespace {

struct ComPort {
    uint16_t port;
    uint16_t irq;
};
constexpr ComPort kComPorts[] = {{0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}};

}  // namespace

DecoderEntry decoderEntryOf(std::string_view record) {
    DecoderEntry e;
    e.name = columnText(record, 0, 32);
    e.driver = columnText(record, 32, 12);
    e.dialogKind = columnDecimal(record, 45, 2);
    e.accessKind = columnDecimal(record, 47, 2);
    e.port = columnHex(record, 50, 4);
    e.irq = columnHex(record, 55, 2);
    e.baud = columnDecimal(record, 58, 4);
    return e;
}

DecoderListFile DecoderListFile::fromBytes(std::string_view bytes) {
    DecoderListFile list;
    // Only whole records count: 250 bytes give 3, and the last 10 are ignored.
    const std::size_t n = std::min(bytes.size() / DecoderRecordSize, DecoderListCapacity);
    list.entries_.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        list.entries_.push_back(decoderEntryOf(bytes.substr(i * DecoderRecordSize, DecoderRecordSize)));
    return list;
}

ListFileRead DecoderListFile::read(const FileSystem& files, const std::string& hostPath) {
    try {
        std::string bytes;
        // Returns before the assignment, so a failed read keeps the earlier entries, whereas
        // running out of memory empties the list.
        if (files.readFile(hostPath, bytes, DecoderRecordSize * DecoderListCapacity) != 0)
            return ListFileRead::Missing;
        *this = fromBytes(bytes);
        return ListFileRead::Ok;
    } catch (const std::bad_alloc&) {
        entries_.clear();
        return ListFileRead::NoMemory;
    }
}

uint16_t standardComPort(int com) { return kComPorts[com >= 1 && com <= 4 ? com - 1 : 0].port; }
uint16_t standardComIrq(int com) { return kComPorts[com >= 1 && com <= 4 ? com - 1 : 0].irq; }

int16_t comOf(uint16_t port, uint16_t irq) {
    // Both values must match. COM 1 and COM 3 share interrupt 4, so only the port tells them
    // apart; 0x3E8 with interrupt 5 matches no pair and gives 1.
    for (int i = 0; i < 4; ++i)
        if (kComPorts[i].port == port && kComPorts[i].irq == irq) return static_cast<int16_t>(i + 1);
    return 1;
}

void selectDecoderEntry(Settings& settings, const DecoderEntry& entry, int k) {
    // PORT is signed, so addresses from 0x8000 up are stored as negative numbers; the parameter
    // dialogs cast back to uint16_t before use.
    settings.PORT = static_cast<int16_t>(entry.port);
    settings.IRQ = static_cast<int16_t>(entry.irq);
    settings.BAUD = entry.baud;
    settings.DECODERNO = entry.accessKind;
    settings.DRIVER = entry.driver;
    // A record on COM 3 or COM 4 shows its own button, so that confirming
    // the parameters keeps its port.
    settings.COM = comOf(entry.port, entry.irq);
    settings.INDEX = static_cast<int16_t>(k);
}

}  // namespace zz
