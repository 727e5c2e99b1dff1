/*
 * Keeps the macro variables in two parallel vectors of fixed size, where slot i of the keys names
 * the value in slot i. Both setters look the name up first, then claim the slot they got, whether
 * it was the variable's own or the first free one. Emptying the table drops the claims alone, so
 * old values stay in memory until a setter overwrites them.
 */
#include "macro/macro_variables.h"

#include "macro/macro_errors.h"

namespace zz {

VariableTable::VariableTable() : keys_(kMacroVariableSlots), slots_(kMacroVariableSlots) {}

// Names are cut to 8 characters before comparing, so ABCDEFGHI and ABCDEFGHJ are one variable. The
// walk goes on past a free slot, so a missing name costs all 300 keys.
int VariableTable::findVariable(std::string_view name, int& slot) const {
    name = macroVariableName(name);
    int freeSlot = -1;
    for (int i = 0; i < kMacroVariableSlots; ++i) {
        const Key& k = keys_[static_cast<std::size_t>(i)];
        if (k.used) {
            if (k.name == name) {
                slot = i;
                return 0;
            }
        } else if (freeSlot < 0) {
            freeSlot = i;
        }
    }
    slot = freeSlot;
    return freeSlot < 0 ? MacroErrorVariableTableFull : 1;
}

const MacroVariable* VariableTable::find(std::string_view name) const {
    int slot = -1;
    return findVariable(name, slot) == 0 ? &at(slot) : nullptr;
}

// `slot` must come from findVariable and be a valid index. Number, text and origin mark keep their
// former contents here, so the setters write all three.
MacroVariable& VariableTable::store(int slot, std::string_view name, MacroVariableType type) {
    Key& k = keys_[static_cast<std::size_t>(slot)];
    k.used = true;
    k.name.assign(macroVariableName(name));
    MacroVariable& v = slots_[static_cast<std::size_t>(slot)];
    v.name = k.name;
    v.type = type;
    return v;
}

int VariableTable::setString(std::string_view name, std::string_view value, bool fromService) {
    int slot = -1;
    // Answers 0 and 1 both leave a usable slot, so the full table is the one case that stops here.
    if (findVariable(name, slot) == MacroErrorVariableTableFull) return MacroErrorVariableTableFull;
    MacroVariable& v = store(slot, name, MacroVariableType::String);
    v.number = 0;
    v.fromService = fromService;
    v.text.assign(value.substr(0, value.find('\0')));  // the value may be this variable's own text
    return MacroOk;
}

int VariableTable::setNumber(std::string_view name, int16_t value) {
    int slot = -1;
    if (findVariable(name, slot) == MacroErrorVariableTableFull) return MacroErrorVariableTableFull;
    MacroVariable& v = store(slot, name, MacroVariableType::Number);
    v.number = value;
    v.fromService = false;
    v.text.clear();
    return MacroOk;
}

bool VariableTable::inUse(int slot) const {
    return slot >= 0 && slot < kMacroVariableSlots && keys_[static_cast<std::size_t>(slot)].used;
}

void VariableTable::setNumberAt(int slot, int16_t value) {
    if (!inUse(slot)) return;
    MacroVariable& v = slots_[static_cast<std::size_t>(slot)];
    v.type = MacroVariableType::Number;
    v.number = value;
    v.text.clear();
}

int VariableTable::count() const {
    int n = 0;
    for (const Key& k : keys_) n += k.used ? 1 : 0;
    return n;
}

void VariableTable::clear() {
    for (Key& k : keys_) k.used = false;
}

}  // namespace zz
