#pragma once
// ZOZIZOZU.DEC, the access list of the "Decoder" dialog: records of 80 bytes,
// never written by the program.
//
//   bytes 0-31    access name
//   bytes 32-43   driver file name (DRIVER)
//   bytes 45-46   parameter dialog kind, decimal
//   bytes 47-48   access kind, decimal (DECODERNO)
//   bytes 50-53   port address, hexadecimal (PORT)
//   bytes 55-56   interrupt number, hexadecimal (IRQ)
//   bytes 58-61   line speed, decimal (BAUD)
//
// The record count is the file size / 80, at most 20.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "settings/modem_list_file.h"

namespace zz {

struct Settings;

constexpr std::size_t DecoderRecordSize = 80;
constexpr std::size_t DecoderListCapacity = 20;

struct DecoderEntry {
    std::string name;
    std::string driver;
    int dialogKind = 0;
    int16_t accessKind = 0;
    uint16_t port = 0;
    uint16_t irq = 0;
    int16_t baud = 0;
};

DecoderEntry decoderEntryOf(std::string_view record);

class DecoderListFile {
public:
    static DecoderListFile fromBytes(std::string_view bytes);
    // Reads the file: Missing when it cannot be opened or read.
    ListFileRead read(const FileSystem& files, const std::string& hostPath);

    int count() const { return static_cast<int>(entries_.size()); }
    const DecoderEntry& entry(int k) const { return entries_[static_cast<std::size_t>(k)]; }

private:
    std::vector<DecoderEntry> entries_;
};

// The standard serial ports of the COM buttons: port and interrupt of COM n
// (1-4); any other n gives COM 1's.
uint16_t standardComPort(int com);
uint16_t standardComIrq(int com);
// The COM button of a port and interrupt pair: 1-4 for the standard pairs,
// 1 for any other.
int16_t comOf(uint16_t port, uint16_t irq);

// Takes over entry k: PORT, IRQ, BAUD, DECODERNO and DRIVER from the record,
// COM from its port and interrupt, INDEX = k.
void selectDecoderEntry(Settings& settings, const DecoderEntry& entry, int k);

}  // namespace zz
