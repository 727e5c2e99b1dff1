#pragma once
// The dialog engine: opens a dialog over whatever is on the screen, runs its
// modal input loop that routes keys and pointer events to the controls, and
// closes it again, restoring the screen. Dialogs nest up to four levels; the
// run state of the dialog below is kept while a nested one is open.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/dialog_def.h"
#include "ui/dialog_paint.h"
#include "ui/window_stack.h"

namespace zz {

class PrimitiveTable;
class InputWait;
class Mouse;
class TextCursor;
class TickClock;
class ButtonGroup;
class ListBox;
struct Settings;

// What the engine draws with and waits on. `cursor` and `mouse` may be null.
struct DialogServices {
    PrimitiveTable& primitives;
    const Settings& settings;
    WindowStack& windows;
    InputWait& input;
    const TickClock& clock;
    TextCursor* cursor = nullptr;
    Mouse* mouse = nullptr;
};

class DialogEngine {
public:
    explicit DialogEngine(DialogServices services);
    ~DialogEngine();
    DialogEngine(const DialogEngine&) = delete;
    DialogEngine& operator=(const DialogEngine&) = delete;

    // Opens the dialog as the new top level. On failure the owner still
    // calls closeDialog (and then shows message 12).
    bool openDialog(DialogDef& def);
    // Runs the input loop until a control or key ends it; answers the end
    // code (a command id other than 2022, 1006 or 128). Controls keep their
    // state, so the owner may run again.
    int runDialog(DialogDef& def);
    // Closes the dialog when it is the top one (also after a failed open).
    void closeDialog(DialogDef& def);

    // Gives control `index` of the top dialog the focus (enter focus 1001).
    void focusControl(int index);
    // The instance of control `index` of the top dialog, or null.
    ControlInstance* controlInstance(int index);
    template <typename T>
    T* control(int index) {
        return dynamic_cast<T*>(controlInstance(index));
    }
    // Index of the control with the focus in the top dialog, or -1.
    int currentControl() const;

    // A plain framed window for progress displays; a 0 column or row is
    // centred and the computed origin written back.
    bool openStatusWindow(int& column, int& row, int width, int height, std::string_view title);
    void closeStatusWindow();

    // Drawing aids for paint callbacks (pixel rectangles).
    void drawGroupBox(PixelRect r, std::string_view caption) { painter_.groupBox(r, caption); }
    void drawSunkenFrame(PixelRect r) { painter_.sunkenFrame(r); }

    // Help requests (F1, the middle button, a Hilfe button) go here; the
    // handler does nothing when help is unavailable or already showing.
    void setHelpHandler(std::function<void()> handler) { help_ = std::move(handler); }
    // Redraws the whole screen under the windows when a saved image is missing.
    void setScreenRedraw(std::function<void()> redraw) { redrawScreen_ = std::move(redraw); }

    // Nesting level of the top dialog (0: none open).
    int level() const { return static_cast<int>(levels_.size()); }
    // Origin of the dialog at `level` (1 = the first opened); 0 for none.
    int originColumn(int level) const;
    int originRow(int level) const;
    const DialogDef* topDialog() const;

    // Services for the controls.
    DialogPainter& painter() { return painter_; }
    const Settings& settings() const { return services_.settings; }
    const ScreenGrid& grid() const { return services_.windows.grid(); }
    TextCursor* textCursor() { return services_.cursor; }
    InputWait& input() { return services_.input; }
    bool insertMode() const;
    // Clock ticks (55 ms) since start; waits of that many ticks keep the
    // background work running.
    uint64_t ticks() const;
    void pauseTicks(int count);

    // The one active button group: a nested dialog's group hides the one below.
    void pushButtonGroup(ButtonGroup* group);
    void popButtonGroup(ButtonGroup* group);
    ButtonGroup* activeButtonGroup() const { return buttonGroups_.empty() ? nullptr : buttonGroups_.back(); }

    // At most two list boxes exist at a time.
    static constexpr int kListSlots = 2;
    bool claimListSlot(ListBox* list);
    void releaseListSlot(ListBox* list);
    ListBox* findList(int id) const;

private:
    enum class Held { None, Left, Right };

    struct RunState {
        DialogDef* def = nullptr;
        int column = 0, row = 0, width = 0, height = 0, count = 0;
        uint8_t flags = 0;
        std::array<std::unique_ptr<ControlInstance>, kMaxControls> instances;
        int current = -1;
        Held held = Held::None;
        bool rightDown = false;
        bool ended = false;
        int endCode = 0;
        // The text cursor while a nested dialog is open above.
        int cursorColumn = 0, cursorRow = 0;
        bool cursorVisible = false;
    };

    RunState* top() { return levels_.empty() ? nullptr : levels_.back().get(); }
    void drawDialogFrame(const RunState& s);
    void redrawAll();
    void dispatchKey(RunState& s, uint16_t key);
    void leftPress(RunState& s);
    void heldPointer(RunState& s, uint16_t event);
    void command(RunState& s, int code);
    void moveFocusTo(RunState& s, int index, int how);
    void stepFocus(RunState& s, int direction);
    void endRun(RunState& s, int code);
    void endOnQuit(RunState& s);
    void requestHelp(RunState& s);

    DialogServices services_;
    DialogPainter painter_;
    std::vector<std::unique_ptr<RunState>> levels_;
    const DialogDef* failedOpen_ = nullptr;
    std::function<void()> help_;
    std::function<void()> redrawScreen_;
    std::vector<ButtonGroup*> buttonGroups_;
    std::array<ListBox*, kListSlots> listSlots_{};
    bool statusOpen_ = false;
};

}  // namespace zz
