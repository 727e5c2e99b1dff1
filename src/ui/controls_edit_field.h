#pragma once
// The edit field: a one-line text entry with a label, scrolling within its
// visible width, limited to a set of allowed characters and a maximum length.
#include <array>
#include <cstdint>
#include <string>

#include "ui/controls_base.h"

namespace zz {

// 256 bits, bit 7 - (c mod 8) of byte c / 8 standing for character c.
struct CharSet {
    std::array<uint8_t, 32> bits{};
    bool contains(uint8_t c) const { return (bits[c / 8] & (0x80 >> (c % 8))) != 0; }
    void add(uint8_t c) { bits[c / 8] = static_cast<uint8_t>(bits[c / 8] | (0x80 >> (c % 8))); }
    void addRange(uint8_t first, uint8_t last) {
        for (int c = first; c <= last; ++c) add(static_cast<uint8_t>(c));
    }
};

// The sets of allowed characters, built once.
struct CharSets {
    CharSet printable;
    CharSet letters;
    CharSet directoryName;
    CharSet path;
    CharSet digits;
    CharSet hexDigits;
};
const CharSets& standardCharSets();

struct EditFieldData {
    int16_t enabled = 1;
    uint8_t labelColumn = 0;  // relative to the dialog's origin
    uint8_t row = 0;
    uint8_t maxLength = 0;
    uint8_t width = 0;          // visible columns
    const char* label = "";     // '^' before the hotkey letter
    std::string* text = nullptr;  // the owner's text, at most maxLength bytes
    const CharSet* allowed = nullptr;
    const char* options = nullptr;  // "V" shows '*', "G" capitals, "K" small letters
};

extern const ControlOps EditFieldOps;
inline ControlRef controlRef(EditFieldData& data) { return {&data, &EditFieldOps}; }

class EditField : public DialogControl {
public:
    EditField(DialogEngine& engine, int level, EditFieldData& data);

    // Owner operation "set text": trailing blanks and control characters cut
    // off, cut to the maximum length, redrawn.
    void setValue(std::string_view text) override;
    int key(uint16_t key) override;
    void leaveFocus() override;
    int pointer(int column, int row, uint16_t flags) override;
    void enterFocus(int how) override;
    bool canTakeFocus() const override { return data_.enabled != 0; }
    void draw() override;

    int scrollOffset() const { return scroll_; }
    int cursor() const { return cursor_; }
    bool hasFocus() const { return focus_; }
    // First screen column of the text area.
    int fieldColumn() const;

private:
    std::string& text() { return *text_; }
    int width() const { return data_.width; }
    int maxLength() const { return data_.maxLength; }
    bool hasOption(char letter) const;
    void clampPosition();
    void moveRight();
    void moveLeft();
    void type(uint8_t c);
    void drawText();
    void placeCursor();

    EditFieldData& data_;
    std::string dummy_;
    std::string* text_ = nullptr;
    bool focus_ = false;
    bool drag_ = false;
    int scroll_ = 0;
    int cursor_ = 0;
    uint16_t hotkey_ = 0;
};

}  // namespace zz
