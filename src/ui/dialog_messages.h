#pragma once
// Numbered messages shown in real message boxes: the text is looked up in
// the message file (at most 69 characters) and shown as the box's only line.
#include <cstdint>

#include "common/message_sink.h"

namespace zz {

class DialogEngine;
class MessageFile;

class DialogMessages : public MessageSink {
public:
    DialogMessages(DialogEngine& engine, MessageFile& messages) : engine_(engine), messages_(messages) {}

    int showMessage(int kind, uint16_t number) override;

private:
    DialogEngine& engine_;
    MessageFile& messages_;
};

}  // namespace zz
