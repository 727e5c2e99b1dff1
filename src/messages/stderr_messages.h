#pragma once
// Shows numbered messages as lines on standard error, for the time before
// the dialog engine can show boxes (and for runs without a screen).
#include <ostream>

#include "messages/message_file.h"
#include "common/message_sink.h"

namespace zz {

class StderrMessages : public MessageSink {
public:
    // `out` defaults to standard error; tests pass their own stream.
    explicit StderrMessages(MessageFile& messages);
    StderrMessages(MessageFile& messages, std::ostream& out);

    // Writes the text (as a box would show it, at most 69 characters) in
    // UTF-8 as one line; every box kind answers OK.
    int showMessage(int kind, uint16_t number) override;

private:
    MessageFile& messages_;
    std::ostream& out_;
};

}  // namespace zz
