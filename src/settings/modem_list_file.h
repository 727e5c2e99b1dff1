#pragma once
// ZOZIZOZU.MOD, the modem list of the "Modemliste" dialog: records of 106
// bytes, kept as read and written back as raw bytes.
//
//   bytes 0-31    modem name, blank-filled
//   bytes 33-36   modem code, hexadecimal digits (MODEMCODE)
//   bytes 38-69   dial command, blank-filled (ONLINE)
//   bytes 71-102  hang-up command, blank-filled (OFFLINE)
//   bytes 32, 37, 70, 103-105 not used, written back as read
//
// The record count is the file size / 106 (a partial record at the end is
// not read), at most 80.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace zz {

constexpr std::size_t ModemRecordSize = 106;
constexpr std::size_t ModemListCapacity = 80;
constexpr std::size_t ModemCommandLength = 32;

enum class ListFileRead { Ok, Missing, NoMemory };

class ModemListFile {
public:
    // Takes the whole records at the start of `bytes`.
    static ModemListFile fromBytes(std::string_view bytes);
    // Reads the file: Missing when it cannot be opened or read.
    ListFileRead read(const FileSystem& files, const std::string& hostPath);
    // Writes every record over the start of the file (created when missing);
    // bytes beyond them stay as they are and the file is never shortened.
    bool write(FileSystem& files, const std::string& hostPath) const;
    // The file's bytes with the records written over their start.
    std::string overlay(std::string fileBytes) const;

    int count() const { return static_cast<int>(records_.size()); }
    const std::string& record(int k) const { return records_[static_cast<std::size_t>(k)]; }

    std::string name(int k) const;
    uint16_t code(int k) const;
    std::string dialCommand(int k) const;
    std::string hangUpCommand(int k) const;
    // Blank-fills both command fields of record k and writes the commands
    // over them from their first byte (each cut to 32 bytes).
    void setCommands(int k, std::string_view dial, std::string_view hangUp);

private:
    std::vector<std::string> records_;
};

}  // namespace zz
