#include "macro/macro_variables.h"

#include "macro/macro_errors.h"

namespace zz {

VariableTable::VariableTable() : slots_(kMacroVariableSlots) {}

int VariableTable::findVariable(std::string_view name, int& slot) const {
    name = macroVariableName(name);
    int freeSlot = -1;
    for (int i = 0; i < kMacroVariableSlots; ++i) {
        const Slot& s = slots_[static_cast<std::size_t>(i)];
        if (s.used) {
            if (s.variable.name == name) {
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

int VariableTable::setString(std::string_view name, std::string_view value) {
    int slot = -1;
    const int r = findVariable(name, slot);
    if (r == MacroErrorVariableTableFull) return r;
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    s.used = true;
    s.variable.name.assign(macroVariableName(name));
    s.variable.type = MacroVariableType::String;
    s.variable.number = 0;
    s.variable.text.assign(value.substr(0, value.find('\0')));
    return MacroOk;
}

int VariableTable::setNumber(std::string_view name, int16_t value) {
    int slot = -1;
    const int r = findVariable(name, slot);
    if (r == MacroErrorVariableTableFull) return r;
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    s.used = true;
    s.variable.name.assign(macroVariableName(name));
    s.variable.type = MacroVariableType::Number;
    s.variable.number = value;
    s.variable.text.clear();
    return MacroOk;
}

bool VariableTable::inUse(int slot) const {
    return slot >= 0 && slot < kMacroVariableSlots && slots_[static_cast<std::size_t>(slot)].used;
}

void VariableTable::setNumberAt(int slot, int16_t value) {
    if (!inUse(slot)) return;
    MacroVariable& v = slots_[static_cast<std::size_t>(slot)].variable;
    v.type = MacroVariableType::Number;
    v.number = value;
    v.text.clear();
}

int VariableTable::count() const {
    int n = 0;
    for (const Slot& s : slots_) n += s.used ? 1 : 0;
    return n;
}

void VariableTable::clear() {
    for (Slot& s : slots_) s.used = false;
}

}  // namespace zz
