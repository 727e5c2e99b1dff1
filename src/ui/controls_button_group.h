#pragma once
// The button group: the push buttons of a dialog. One button carries the
// focus mark; without the focus it is the default button. A button is
// pressed by its key (Enter, Esc, F1 ...), its hotkey or the pointer, and the
// press answers the button's command id.
#include <cstdint>

#include "ui/controls_base.h"

namespace zz {

struct ButtonDef {
    int16_t enabled = 1;
    uint8_t column = 0;  // relative to the dialog's origin
    uint8_t row = 0;
    const char* text = "";  // '^' before the hotkey letter
    uint16_t key = 0;       // key code that presses the button, 0 = none
    uint16_t id = 0;        // command id
};

struct ButtonGroupData {
    uint8_t count = 0;
    uint8_t defaultIndex = 0;
    ButtonDef* buttons = nullptr;
};

extern const ControlOps ButtonGroupOps;
inline ControlRef controlRef(ButtonGroupData& data) { return {&data, &ButtonGroupOps}; }

class ButtonGroup : public DialogControl {
public:
    ButtonGroup(DialogEngine& engine, int level, ButtonGroupData& data);
    ~ButtonGroup() override;

    int key(uint16_t key) override;
    void leaveFocus() override;
    int pointer(int column, int row, uint16_t flags) override;
    void enterFocus(int how) override;
    bool canTakeFocus() const override { return true; }
    void draw() override;

    // Owner operation: enable(button, on / off / toggle), redrawing it.
    void enable(int index, int action);
    // The same for the button with that command id; false when none has it.
    bool enableById(int id, int action);

    int marked() const { return mark_; }
    bool hasFocus() const { return focus_; }

private:
    int count() const;
    bool enabled(int i) const;
    int defaultButton() const;
    int buttonAt(int column, int row) const;
    int findByKey(uint16_t key) const;
    void setMark(int i);
    void drawButton(int i, bool pressed);
    void drawMark(int i, bool on);
    int press(int i);

    ButtonGroupData& data_;
    int mark_ = 0;
    bool focus_ = false;
};

// enable by id on the active button group of the engine.
bool enableButtonById(DialogEngine& engine, int id, int action);

}  // namespace zz
