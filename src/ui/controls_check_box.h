#pragma once
// The check box: a 0/1 value of the owner, toggled by Space, its hotkey or a
// click, set by Up/Left and cleared by Right/Down.
#include <cstdint>

#include "ui/controls_base.h"

namespace zz {

struct CheckBoxData {
    int16_t enabled = 1;
    uint8_t column = 0;  // relative to the dialog's origin
    uint8_t row = 0;
    const char* label = "";
    int16_t* variable = nullptr;  // the owner's value, 0 or 1
};

extern const ControlOps CheckBoxOps;
inline ControlRef controlRef(CheckBoxData& data) { return {&data, &CheckBoxOps}; }

class CheckBox : public DialogControl {
public:
    CheckBox(DialogEngine& engine, int level, CheckBoxData& data);

    int key(uint16_t key) override;
    void leaveFocus() override;
    int pointer(int column, int row, uint16_t flags) override;
    void enterFocus(int how) override;
    bool canTakeFocus() const override { return data_.enabled != 0; }
    void draw() override;

    // Owner operation: writes the variable and redraws.
    void setChecked(int value);
    int value() const { return *variable_ != 0 ? 1 : 0; }
    bool hasFocus() const { return focus_; }

private:
    bool hit(int column, int row) const;
    void drawFocus();

    CheckBoxData& data_;
    int16_t own_ = 0;
    int16_t* variable_;
    uint16_t hotkey_ = 0;
    bool focus_ = false;
    bool armed_ = false;
};

}  // namespace zz
