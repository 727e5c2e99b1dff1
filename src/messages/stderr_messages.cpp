#include "messages/stderr_messages.h"

#include <iostream>
#include <string>

#include "platform/code_page.h"

namespace zz {

StderrMessages::StderrMessages(MessageFile& messages) : StderrMessages(messages, std::cerr) {}

StderrMessages::StderrMessages(MessageFile& messages, std::ostream& out)
    : messages_(messages), out_(out) {}

int StderrMessages::showMessage(int /*kind*/, uint16_t number) {
    std::string text;
    messages_.lookupMessage(number, text, MessageFile::kBoxCapacity);
    // A control byte in the text must not break the line or steer the terminal.
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = ' ';
    }
    out_ << cp437ToUtf8(text) << '\n';
    out_.flush();
    return AnswerOk;
}

}  // namespace zz
