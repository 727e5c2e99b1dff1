#pragma once
// Static description of a dialog: its definition record, the list of its
// controls and the operations every control kind offers the dialog engine.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace zz {

class DialogEngine;
struct DialogDef;

// Answers of the key and pointer operations, and the focus reasons.
enum ControlResult : int {
    TakeFocusByPointer = 1000,  // also: enter focus "by the pointer"
    TakeFocusByHotkey = 1001,   // also: enter focus "by hotkey or by the owner"
    Handled = 1002,
    NotMine = 1003,
    FocusNext = 1004,  // also: enter focus by Tab, and at the start of a run
    FocusPrevious = 1005,
    EndDialog = 1006,
    DoubleClick = 128,
};

// Command ids of the standard buttons and of the dialog-specific ones.
enum CommandId : int {
    CommandFirst = 2000,
    CommandOk = 2000,
    CommandCancel = 2001,
    CommandHelp = 2022,
    CommandLoad = 2024,
    CommandMark = 2026,
    CommandChange = 2027,
    CommandDelete = 2028,
    CommandNew = 2029,
    CommandSearchPaths = 2032,
    CommandContinue = 2037,
    CommandNormal = 2038,
    CommandSwitch = 2047,
    CommandStandard = 2048,
    CommandSend = 2049,
    CommandLast = 2100,
};

inline bool isCommand(int code) { return code >= CommandFirst && code <= CommandLast; }

// Dialog flags.
enum DialogFlags : uint8_t {
    DialogEscIsOk = 0x01,    // Esc ends the dialog with 2000 at once
    DialogNoTitle = 0x02,
    DialogNoTitleRule = 0x04,
};

// One live control. Destroying it is the kind's "destroy" operation.
class ControlInstance {
public:
    virtual ~ControlInstance() = default;
    // Replaces the text of an edit field; the other kinds ignore it.
    virtual void setValue(std::string_view) {}
    virtual int key(uint16_t key) = 0;
    virtual void leaveFocus() = 0;
    // `flags` is the event word; the position is the pointer's screen cell.
    virtual int pointer(int column, int row, uint16_t flags) = 0;
    virtual void enterFocus(int how) = 0;
    virtual bool canTakeFocus() const = 0;
    virtual void draw() = 0;
};

// A control kind. `create` answers null when the instance cannot be made;
// the data record belongs to the dialog's definition and outlives the instance.
struct ControlOps {
    const char* name;
    std::unique_ptr<ControlInstance> (*create)(DialogEngine& engine, void* data, int level);
};

// One entry of a dialog's control list.
struct ControlRef {
    void* data = nullptr;
    const ControlOps* ops = nullptr;
};

using PaintCallback = std::function<void(DialogEngine& engine, const DialogDef& def)>;

struct DialogDef {
    uint8_t column = 0;  // 0: centred, and the computed column is written back
    uint8_t row = 0;     // 0: centred, likewise
    uint8_t width = 0;
    uint8_t height = 0;
    uint8_t controlCount = 0;  // 1 to 15
    PaintCallback paint;       // after frame and title, before the controls
    const ControlRef* controls = nullptr;
    const char* title = "";
    uint8_t flags = 0;
    uint8_t reserved = 0;
};

constexpr int kMaxControls = 15;
constexpr int kMaxDialogLevels = 4;

}  // namespace zz
