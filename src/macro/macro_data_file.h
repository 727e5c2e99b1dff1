#pragma once
// DATEI: fixed-field and text data files. The file is never kept open:
// every command reads it, works and writes it back, so a macro stopped
// anywhere leaves a whole file behind.
#include <array>
#include <cstdint>
#include <string>

#include "macro/fixed_text.h"
#include "macro/macro_run_state.h"

namespace zz {

class MacroCommandHost;

class MacroDataFile {
public:
    enum Mode : int { None = 0, Fields = 1, TextRead = 4, TextWrite = 5 };
    static constexpr int kMaxFields = 16;
    static constexpr std::size_t kMaxName = 99;

    explicit MacroDataFile(MacroCommandHost& host) : host_(host) {}

    void reset();
    // The DATEI command with the cursor behind its word.
    int run(MacroCommandCall& call);
    // AD: records or lines; 0 with no file, 104 when it cannot be read.
    int count(int16_t& out);

    Mode mode() const { return mode_; }
    int64_t position() const { return position_; }

private:
    int open(MacroCommandCall& call);
    int write(MacroCommandCall& call);
    int read(MacroCommandCall& call);
    int search(MacroCommandCall& call);
    int fileCommand(MacroCommandCall& call, int code);
    int load();
    int store();
    int readRecord(MacroCommandCall& call);
    int readLine(MacroCommandCall& call);

    MacroCommandHost& host_;
    Mode mode_ = None;
    FixedText<kMaxName> name_;
    std::array<int, kMaxFields> fields_{};
    int fieldCount_ = 0;
    int recordLength_ = 0;
    int64_t recordCount_ = 0;
    int64_t position_ = 0;  // -1: end of file
    int64_t searchPosition_ = 0;
    std::string hostPath_;
    std::string bytes_;  // kept between commands so its room is reused
};

}  // namespace zz
