#include "ui/dialog_messages.h"

#include <string>

#include "messages/message_file.h"
#include "ui/message_box.h"

namespace zz {

int DialogMessages::showMessage(int kind, uint16_t number) {
    std::string text;
    messages_.lookupMessage(number, text, MessageFile::kBoxCapacity);
    // An empty text would end the line list at once; a tab keeps its row.
    if (text.empty()) text.assign(1, '\t');
    return messageBox(engine_, kind, std::vector<std::string>{text});
}

}  // namespace zz
