#pragma once
// What every control kind shares: its dialog engine, its nesting level and
// the origin of its dialog, which its record's positions are relative to.
#include <memory>
#include <new>

#include "config/config.h"
#include "platform/keys.h"
#include "ui/dialog_def.h"
#include "ui/dialog_engine.h"

namespace zz {

class DialogControl : public ControlInstance {
public:
    DialogControl(DialogEngine& engine, int level) : engine_(engine), level_(level) {}

protected:
    int originColumn() const { return engine_.originColumn(level_); }
    int originRow() const { return engine_.originRow(level_); }
    DialogPainter& painter() { return engine_.painter(); }
    const Settings& settings() const { return engine_.settings(); }

    DialogEngine& engine_;
    int level_;
};

// The `create` of a control kind: no instance without a data record, and
// null rather than an exception when memory runs out, as the engine expects.
// `extra` are the kind's own constructor arguments after the record.
template <class Control, class Data, auto... extra>
std::unique_ptr<ControlInstance> createControl(DialogEngine& engine, void* data, int level) {
    if (!data) return nullptr;
    try {
        return std::make_unique<Control>(engine, level, *static_cast<Data*>(data), extra...);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Switches of the owner operations that enable controls.
enum EnableAction : int { EnableOff = 0, EnableOn = 1, EnableToggle = 2 };

}  // namespace zz
