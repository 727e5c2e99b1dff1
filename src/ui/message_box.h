#pragma once
// The message box: a dialog built on the fly from lines of text and the
// standard buttons, opened, run once and closed.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zz {

class DialogEngine;

// Kind flags: exactly one title bit, the button choice and two extras.
enum MessageBoxFlags : int {
    BoxFlagOkCancel = 0x01,
    BoxFlagHelp = 0x02,
    BoxFlagYesNo = 0x04,
    BoxFlagCentreLines = 0x08,
    BoxTitleInformation = 0x10,
    BoxTitleWarning = 0x20,
    BoxTitleQuestion = 0x40,
    BoxTitleError = 0x80,
    BoxFlagContinueNormalCancel = 0x100,
};

constexpr int kMessageBoxMaxLines = 10;

// Shows the box and answers the id of the button chosen. The lines end at
// the first empty one; a line holding just a tab is an empty line. A box
// that cannot open answers 2001 (2000 when its only button is OK).
int messageBox(DialogEngine& engine, int kind, const std::vector<std::string>& lines);
int messageBox(DialogEngine& engine, int kind, std::initializer_list<std::string_view> lines);

// The box's cell geometry as laid out for a screen of `columns` x `rows`.
struct MessageBoxLayout {
    int column = 0, row = 0, width = 0, height = 0;
    int buttonRow = 0;                // relative to the box
    std::vector<int> buttonColumns;   // relative to the box
    int firstLineRow = 0;             // relative to the box
    std::vector<std::string> lines;   // as shown (cut to fit), tabs kept
    int longest = 0;
};
MessageBoxLayout layoutMessageBox(int kind, const std::vector<std::string>& lines, int columns, int rows);

}  // namespace zz
