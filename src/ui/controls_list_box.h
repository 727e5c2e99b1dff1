#pragma once
// The list box: a scrolling list of texts with a scroll bar, paging, letter
// search and double click. Its items belong to the data record (the owner
// hands them over and frees them); the owner addresses the list by its id.
// The notifying variant tells its owner whenever the current item changed
// through a key or the pointer.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/controls_base.h"

namespace zz {

// Called with (list id, new current index, text of the new current item).
using ListNotify = std::function<void(int listId, int index, const std::string& text)>;

struct ListBoxData {
    uint16_t id = 0;  // 5000-5015 in this program
    int16_t enabled = 1;
    uint8_t column = 0;  // relative to the dialog's origin
    uint8_t row = 0;
    uint8_t width = 0;  // text width
    uint8_t rows = 0;   // visible rows
    int32_t current = 0;
    int32_t initialCurrent = -1;  // -1: leave the current item unchanged
    uint8_t doubleClickCode = DoubleClick;
    const char* label = nullptr;     // null: no label
    std::vector<std::string> items;  // the item count is items.size()
    ListNotify notify;               // used by the notifying kind only
};

extern const ControlOps ListBoxOps;
extern const ControlOps NotifyingListBoxOps;
inline ControlRef controlRef(ListBoxData& data) { return {&data, &ListBoxOps}; }
inline ControlRef notifyingControlRef(ListBoxData& data) { return {&data, &NotifyingListBoxOps}; }

// Flags of the owner operations.
enum ListFlags : int { ListRedraw = 1, ListReset = 4, ListSelectItem = 8 };

class ListBox : public DialogControl {
public:
    ListBox(DialogEngine& engine, int level, ListBoxData& data, bool notifying);
    ~ListBox() override;

    int key(uint16_t key) override;
    void leaveFocus() override;
    int pointer(int column, int row, uint16_t flags) override;
    void enterFocus(int how) override;
    bool canTakeFocus() const override { return data_.enabled != 0 && count() > 0; }
    void draw() override;

    int listId() const { return data_.id; }
    ListBoxData& data() { return data_; }
    int count() const { return static_cast<int>(data_.items.size()); }
    int current() const { return data_.current; }
    int firstVisible() const { return first_; }
    int thumbCell() const;
    int trackCells() const { return data_.rows > 2 ? data_.rows - 2 : 0; }
    bool hasFocus() const { return focus_; }

    // Keeps current and first visible inside the list after any change.
    void clampIndices();
    void resetView();
    // The owner's "select": no notification.
    void select(int index, int flags);
    void drawItems();

private:
    enum class Drag { None, Thumb, Item };

    int rows() const { return data_.rows; }
    int itemColumn() const { return originColumn() + data_.column + 1; }
    int firstItemRow() const { return originRow() + data_.row + 2; }
    int barColumn() const { return originColumn() + data_.column + data_.width + 3; }
    int lastRowOnScreen() const { return firstItemRow() + rows() - 1; }
    void drawRow(int viewRow);
    void drawScrollBar();
    // Moves the current item, scrolling the view to keep it visible.
    void moveTo(int index);
    void setView(int first);
    int viewFromThumb(int thumb) const;
    void pageByTrack(int direction);
    void scrollBy(int delta);
    int pressAt(int column, int row, bool focused);
    void changed(int oldCurrent);

    ListBoxData& data_;
    bool notifying_;
    int first_ = 0;
    Drag drag_ = Drag::None;
    int dragThumb_ = 0;
    uint16_t hotkey_ = 0;
    bool focus_ = false;
    // The last item-drag release: cell and clock time, none at first.
    std::optional<uint64_t> lastClickTime_;
    int lastClickColumn_ = -1, lastClickRow_ = -1;
};

// Owner operations by list id; an id that no list has answers 0 or -1.
bool listSetItems(DialogEngine& engine, const std::vector<std::string>& items, int id, int count, int flags);
bool listFreeItems(DialogEngine& engine, int id);
bool listSetCount(DialogEngine& engine, int id, int count);
void listSelect(DialogEngine& engine, int id, int index, int flags);
int listCurrent(DialogEngine& engine, int id);
int listCurrentText(DialogEngine& engine, std::string& buffer, int id);
int listItemText(DialogEngine& engine, std::string& buffer, int index, int id);
int listSetItemText(DialogEngine& engine, std::string_view text, int id, int index, int flags);
void listEnable(DialogEngine& engine, int id, int action);

}  // namespace zz
