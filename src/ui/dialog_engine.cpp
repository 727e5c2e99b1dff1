#include "ui/dialog_engine.h"

#include <algorithm>
#include <new>

#include "config/config.h"
#include "platform/host_input.h"
#include "platform/keys.h"
#include "platform/tick_clock.h"
#include "screen/primitives.h"
#include "ui/controls_list_box.h"
#include "ui/input_wait.h"
#include "ui/pointer.h"
#include "ui/text_cursor.h"

namespace zz {

DialogEngine::DialogEngine(DialogServices services)
    : services_(services), painter_(services.primitives, services.settings, services.mouse) {}

DialogEngine::~DialogEngine() {
    // Controls unregister themselves from the engine while it is still whole.
    while (!levels_.empty()) levels_.pop_back();
}

int DialogEngine::originColumn(int level) const {
    return level >= 1 && level <= this->level() ? levels_[static_cast<size_t>(level - 1)]->column : 0;
}

int DialogEngine::originRow(int level) const {
    return level >= 1 && level <= this->level() ? levels_[static_cast<size_t>(level - 1)]->row : 0;
}

const DialogDef* DialogEngine::topDialog() const { return levels_.empty() ? nullptr : levels_.back()->def; }

bool DialogEngine::insertMode() const { return services_.cursor && services_.cursor->insertMode(); }

uint64_t DialogEngine::ticks() const { return services_.clock.elapsedTicks(); }

void DialogEngine::pauseTicks(int count) {
    const uint64_t until = ticks() + static_cast<uint64_t>(std::max(count, 0));
    while (ticks() < until) services_.input.idlePass();
}

// ---------------------------------------------------------------- opening

bool DialogEngine::openDialog(DialogDef& def) {
    failedOpen_ = nullptr;
    if (level() >= kMaxDialogLevels || def.controlCount < 1 || def.controlCount > kMaxControls || !def.controls ||
        def.width < 1 || def.height < 1) {
        failedOpen_ = &def;
        return false;
    }
    // The dialog below keeps its text cursor for when it is back on top.
    if (RunState* below = top()) {
        if (TextCursor* c = services_.cursor) {
            below->cursorColumn = c->column();
            below->cursorRow = c->row();
            below->cursorVisible = c->visible();
            c->hideTextCursor();
        }
    }
    std::unique_ptr<RunState> s;
    try {
        s = std::make_unique<RunState>();
    } catch (const std::bad_alloc&) {
        failedOpen_ = &def;
        return false;
    }
    const ScreenGrid& g = grid();
    if (def.column == 0) def.column = static_cast<uint8_t>(std::max(0, g.centreColumn() - def.width / 2));
    if (def.row == 0) def.row = static_cast<uint8_t>(std::max(0, g.centreRow() - def.height / 2));
    s->def = &def;
    s->column = def.column;
    s->row = def.row;
    s->width = def.width;
    s->height = def.height;
    s->count = def.controlCount;
    s->flags = def.flags;

    PointerGuard guard(services_.mouse);
    if (!services_.windows.pushWindow(s->column, s->row, s->column + s->width - 1, s->row + s->height - 1)) {
        // Nothing was drawn: the dialog below keeps its cursor.
        if (RunState* below = top(); below && below->cursorVisible && services_.cursor)
            services_.cursor->showTextCursor();
        failedOpen_ = &def;
        return false;
    }
    levels_.push_back(std::move(s));
    RunState& st = *levels_.back();
    drawDialogFrame(st);
    for (int i = 0; i < st.count; ++i) {
        const ControlRef& ref = def.controls[i];
        std::unique_ptr<ControlInstance> inst;
        if (ref.ops && ref.ops->create) inst = ref.ops->create(*this, ref.data, level());
        if (!inst) return false;
        st.instances[static_cast<size_t>(i)] = std::move(inst);
        st.instances[static_cast<size_t>(i)]->draw();
    }
    for (int i = 0; i < st.count; ++i) {
        if (st.instances[static_cast<size_t>(i)]->canTakeFocus()) {
            st.current = i;
            break;
        }
    }
    return true;
}

void DialogEngine::drawDialogFrame(const RunState& s) {
    PointerGuard guard(services_.mouse);
    const PixelRect r{s.column * kCellWidth, s.row * kCellHeight, (s.column + s.width) * kCellWidth - 1,
                      (s.row + s.height) * kCellHeight - 1};
    painter_.windowFrame(r);
    if (!(s.flags & DialogNoTitleRule)) painter_.titleRule(r, s.row + 1);
    if (!(s.flags & DialogNoTitle) && s.def->title && *s.def->title) {
        const std::string_view title(s.def->title);
        const int col = grid().centreColumn() - static_cast<int>(title.size()) / 2;
        painter_.text(col, s.row + 1, title, settings().DLGBOXV, settings().DLGBOXH, 2);
    }
    if (s.def->paint) s.def->paint(*this, *s.def);
}

// ---------------------------------------------------------------- closing

void DialogEngine::closeDialog(DialogDef& def) {
    if (failedOpen_ == &def) {
        failedOpen_ = nullptr;
        return;
    }
    RunState* s = top();
    if (!s || s->def != &def) return;
    PointerGuard guard(services_.mouse);
    if (services_.cursor) services_.cursor->hideTextCursor();
    for (auto& inst : s->instances) inst.reset();
    const bool restored = services_.windows.popWindow(true);
    levels_.pop_back();
    if (!restored) redrawAll();
    if (RunState* below = top()) {
        if (TextCursor* c = services_.cursor) {
            c->setTextCursor(below->cursorColumn, below->cursorRow);
            if (below->cursorVisible) c->showTextCursor();
        }
        if (below->current >= 0) focusControl(below->current);
    }
}

void DialogEngine::redrawAll() {
    PointerGuard guard(services_.mouse);
    if (redrawScreen_) redrawScreen_();
    for (auto& s : levels_) {
        drawDialogFrame(*s);
        for (int i = 0; i < s->count; ++i)
            if (auto& inst = s->instances[static_cast<size_t>(i)]) inst->draw();
    }
}

// ---------------------------------------------------------------- focus

int DialogEngine::currentControl() const { return levels_.empty() ? -1 : levels_.back()->current; }

ControlInstance* DialogEngine::controlInstance(int index) {
    RunState* s = top();
    if (!s || index < 0 || index >= s->count) return nullptr;
    return s->instances[static_cast<size_t>(index)].get();
}

void DialogEngine::focusControl(int index) {
    RunState* s = top();
    if (!s || index < 0 || index >= s->count || !s->instances[static_cast<size_t>(index)]) return;
    moveFocusTo(*s, index, TakeFocusByHotkey);
}

void DialogEngine::moveFocusTo(RunState& s, int index, int how) {
    if (s.current >= 0 && s.current != index) s.instances[static_cast<size_t>(s.current)]->leaveFocus();
    s.current = index;
    s.instances[static_cast<size_t>(index)]->enterFocus(how);
}

void DialogEngine::stepFocus(RunState& s, int direction) {
    const int n = s.count;
    const int from = s.current < 0 ? (direction > 0 ? n - 1 : 0) : s.current;
    for (int step = 1; step < n + (s.current < 0 ? 1 : 0); ++step) {
        const int i = ((from + direction * step) % n + n) % n;
        if (s.instances[static_cast<size_t>(i)]->canTakeFocus()) {
            moveFocusTo(s, i, direction > 0 ? FocusNext : FocusPrevious);
            return;
        }
    }
}

// ---------------------------------------------------------------- running

int DialogEngine::runDialog(DialogDef& def) {
    RunState* sp = top();
    if (!sp || sp->def != &def) return (def.flags & DialogEscIsOk) ? CommandOk : CommandCancel;
    RunState& s = *sp;
    s.ended = false;
    s.held = Held::None;
    s.rightDown = false;
    if (s.current >= 0) s.instances[static_cast<size_t>(s.current)]->enterFocus(FocusNext);
    InputWait& in = services_.input;
    while (!s.ended) {
        if (s.held == Held::None) {
            const uint16_t ev =
                in.waitForInput(EventKey | EventLeftPressed | EventRightPressed | EventMiddlePressed | EventQuit);
            if (ev & EventQuit) {
                endOnQuit(s);
            } else if (ev & EventKey) {
                dispatchKey(s, in.readKey());
            } else if (ev & EventRightPressed) {
                s.held = Held::Right;
            } else if (ev & EventMiddlePressed) {
                dispatchKey(s, KeyF1);
            } else if (ev & EventLeftPressed) {
                leftPress(s);
            }
        } else if (s.held == Held::Right) {
            // Only keys and the release of the right button count now.
            const uint16_t ev = in.waitForInput(EventKey | EventRightReleased | EventQuit);
            if (ev & EventQuit) {
                endOnQuit(s);
            } else if (ev & EventKey) {
                dispatchKey(s, in.readKey());
            } else if (ev & EventRightReleased) {
                s.held = Held::None;
                dispatchKey(s, KeyEsc);
            }
        } else {
            const uint16_t ev = in.waitForInput(EventAny | EventQuit);
            if (ev & EventQuit) {
                endOnQuit(s);
            } else if (ev & EventKey) {
                dispatchKey(s, in.readKey());
            } else {
                heldPointer(s, ev);
            }
        }
    }
    if (services_.cursor) services_.cursor->hideTextCursor();
    return s.endCode;
}

void DialogEngine::endOnQuit(RunState& s) {
    // The dialog ends as with Esc; a closed window is asked for again so that
    // the main loop still sees it (a termination signal stays reported).
    if (!quitSignalled()) services_.input.host().requestQuit();
    endRun(s, (s.flags & DialogEscIsOk) ? CommandOk : CommandCancel);
}

void DialogEngine::endRun(RunState& s, int code) {
    s.ended = true;
    s.endCode = code;
    s.held = Held::None;
}

void DialogEngine::leftPress(RunState& s) {
    const int col = services_.input.pointerColumn(), row = services_.input.pointerRow();
    for (int i = 0; i < s.count; ++i) {
        const int r = s.instances[static_cast<size_t>(i)]->pointer(col, row, EventLeftPressed);
        if (r != TakeFocusByPointer && r != Handled) continue;
        if (i != s.current) moveFocusTo(s, i, TakeFocusByPointer);
        s.held = Held::Left;
        s.rightDown = false;
        return;
    }
}

void DialogEngine::heldPointer(RunState& s, uint16_t ev) {
    if (ev & EventRightPressed) s.rightDown = true;
    if ((ev & EventRightReleased) && s.rightDown) {
        s.rightDown = false;
        dispatchKey(s, KeyEsc);
        if (s.ended) return;
    }
    const uint16_t pointerBits = ev & (EventMoved | EventLeftPressed | EventLeftReleased);
    if (pointerBits && s.current >= 0) {
        const int col = services_.input.pointerColumn(), row = services_.input.pointerRow();
        const int r = s.instances[static_cast<size_t>(s.current)]->pointer(col, row, pointerBits);
        if (r == NotMine) {
            for (int i = 0; i < s.count; ++i) {
                if (i == s.current) continue;
                if (s.instances[static_cast<size_t>(i)]->pointer(col, row, pointerBits) == TakeFocusByPointer) {
                    moveFocusTo(s, i, TakeFocusByPointer);
                    break;
                }
            }
        } else if (isCommand(r)) {
            command(s, r);
        } else if (r == EndDialog || r == DoubleClick) {
            endRun(s, r);
        }
    }
    // The held mode lasts until the left button that started it is released.
    if ((ev & EventLeftReleased) && !s.ended) s.held = Held::None;
}

void DialogEngine::dispatchKey(RunState& s, uint16_t key) {
    if ((s.flags & DialogEscIsOk) && key == KeyEsc) {
        endRun(s, CommandOk);
        return;
    }
    const int n = s.count;
    int r = NotMine;
    if (s.current >= 0) r = s.instances[static_cast<size_t>(s.current)]->key(key);
    if (r == NotMine) {
        // Enter reaches the OK button and Alt+letter the control with that
        // hotkey this way.
        const int start = s.current < 0 ? -1 : s.current;
        for (int step = 1; step <= n; ++step) {
            const int i = ((start + step) % n + n) % n;
            if (i == s.current) continue;
            const int a = s.instances[static_cast<size_t>(i)]->key(key);
            if (a == NotMine) continue;
            if (a == TakeFocusByHotkey) {
                moveFocusTo(s, i, TakeFocusByHotkey);
            } else if (isCommand(a)) {
                command(s, a);
            }
            return;
        }
        // F1 asks for help even in a dialog without a Hilfe button.
        if (key == KeyF1) command(s, CommandHelp);
        return;
    }
    if (r == FocusNext || r == FocusPrevious) {
        stepFocus(s, r == FocusNext ? 1 : -1);
    } else if (isCommand(r)) {
        command(s, r);
    }
}

void DialogEngine::command(RunState& s, int code) {
    if (code == CommandHelp) {
        requestHelp(s);
        return;
    }
    endRun(s, code);
}

void DialogEngine::requestHelp(RunState& s) {
    s.held = Held::None;
    if (help_) help_();
}

// ---------------------------------------------------------------- status window

bool DialogEngine::openStatusWindow(int& column, int& row, int width, int height, std::string_view title) {
    if (statusOpen_ || width < 1 || height < 1) return false;
    const ScreenGrid& g = grid();
    if (column == 0) column = std::max(0, g.centreColumn() - width / 2);
    if (row == 0) row = std::max(0, g.centreRow() - height / 2);
    PointerGuard guard(services_.mouse);
    if (!services_.windows.pushWindow(column, row, column + width - 1, row + height - 1)) return false;
    statusOpen_ = true;
    const PixelRect r{column * kCellWidth, row * kCellHeight, (column + width) * kCellWidth - 1,
                      (row + height) * kCellHeight - 1};
    painter_.windowFrame(r);
    if (!title.empty()) {
        painter_.titleRule(r, row + 1);
        const int col = g.centreColumn() - static_cast<int>(title.size()) / 2;
        painter_.fillCells(col - 1, row + 1, static_cast<int>(title.size()) + 2, 1, settings().DLGBOXH);
        painter_.text(col, row + 1, title, settings().DLGBOXV, settings().DLGBOXH, 2);
    }
    return true;
}

void DialogEngine::closeStatusWindow() {
    if (!statusOpen_) return;
    statusOpen_ = false;
    PointerGuard guard(services_.mouse);
    if (!services_.windows.popWindow(true)) redrawAll();
}

// ---------------------------------------------------------------- registries

void DialogEngine::pushButtonGroup(ButtonGroup* group) { buttonGroups_.push_back(group); }

void DialogEngine::popButtonGroup(ButtonGroup* group) {
    auto it = std::find(buttonGroups_.begin(), buttonGroups_.end(), group);
    if (it != buttonGroups_.end()) buttonGroups_.erase(it);
}

bool DialogEngine::claimListSlot(ListBox* list) {
    for (auto& slot : listSlots_) {
        if (!slot) {
            slot = list;
            return true;
        }
    }
    return false;
}

void DialogEngine::releaseListSlot(ListBox* list) {
    for (auto& slot : listSlots_)
        if (slot == list) slot = nullptr;
}

ListBox* DialogEngine::findList(int id) const {
    for (ListBox* l : listSlots_)
        if (l && l->listId() == id) return l;
    return nullptr;
}

}  // namespace zz
