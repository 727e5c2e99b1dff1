#pragma once
// Where numbered messages are shown. The message file implements the lookup;
// the dialog engine shows real boxes, before that the text goes to stderr.
#include <cstdint>

namespace zz {

// Message box kinds (flag combinations of the dialog engine).
enum MessageBoxKind : int {
    BoxInformation = 0x18,
    BoxWarning = 0x28,
    BoxQuestion = 0x49,
    BoxQuestionCancel = 0x4C,
    BoxError = 0x88,
};

// Box end codes.
enum BoxAnswer : int {
    AnswerOk = 2000,      // OK or Ja
    AnswerCancel = 2001,  // Abbruch or Nein
};

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows message `number` in a box of `kind`; answers the box's end code.
    virtual int showMessage(int kind, uint16_t number) = 0;
};

}  // namespace zz
