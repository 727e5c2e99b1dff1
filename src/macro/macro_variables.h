#pragma once
// The user variables of the macro language and the other values macros may
// assign: the input field texts of DIALOG and the dialog texts. They live for
// the whole program run.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "macro/fixed_text.h"

namespace zz {

// A macro string value: at most 255 bytes (a data-file line), never a zero byte.
using MacroText = FixedText<255>;

constexpr int kMacroVariableSlots = 300;
constexpr std::size_t kMacroVariableNameLength = 8;

enum class MacroVariableType : uint8_t { String = 1, Number = 2 };

struct MacroVariable {
    MacroVariableType type = MacroVariableType::Number;
    FixedText<kMacroVariableNameLength> name;
    int16_t number = 0;
    MacroText text;
    // The text holds something that came from the service (a page row, a
    // data file): it may not become a shell command.
    bool fromService = false;
};

// A name as the table compares it: its first 8 characters.
constexpr std::string_view macroVariableName(std::string_view name) {
    return name.substr(0, kMacroVariableNameLength);
}

class VariableTable {
public:
    VariableTable();

    // 0 with the variable's slot when the name is there; 1 with the first
    // free slot when it is not; 415 (slot -1) when it is not and no slot is
    // free.
    int findVariable(std::string_view name, int& slot) const;
    // The variable of that name, or null.
    const MacroVariable* find(std::string_view name) const;

    // Store a value under the name, creating the variable or changing its
    // type. 0, or 415 when the table is full. A string is cut at its first
    // zero byte.
    int setString(std::string_view name, std::string_view value, bool fromService = false);
    int setNumber(std::string_view name, int16_t value);

    // Slots in table order (for loops that keep a slot, and for listing).
    bool inUse(int slot) const;
    const MacroVariable& at(int slot) const { return slots_[static_cast<std::size_t>(slot)]; }
    // Sets the number of a slot in use (it becomes a number variable).
    void setNumberAt(int slot, int16_t value);
    int count() const;
    void clear();

private:
    // The names apart from the values, so that a lookup walks 4 KB, not 80.
    struct Key {
        bool used = false;
        FixedText<kMacroVariableNameLength> name;
    };
    MacroVariable& store(int slot, std::string_view name, MacroVariableType type);

    std::vector<Key> keys_;
    std::vector<MacroVariable> slots_;
};

// EF1 ... EF9: 254 characters each.
using InputFieldText = FixedText<254>;
struct InputFieldTexts {
    std::array<InputFieldText, 9> field;
};

// DT1 ... DT9: 100 characters each; longer values are cut.
using DialogText = FixedText<100>;
struct DialogTexts {
    std::array<DialogText, 9> text;
};

// GF: set by the searching commands, assignable like a variable.
using FoundFlag = int16_t;

}  // namespace zz
