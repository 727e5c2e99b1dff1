#pragma once
// A message sink that keeps what it was asked to show and answers OK.
#include <cstdint>
#include <utility>
#include <vector>

#include "common/message_sink.h"

namespace zz::testing {

struct RecordingMessages : MessageSink {
    int showMessage(int kind, uint16_t number) override {
        shown.emplace_back(kind, number);
        return AnswerOk;
    }
    std::vector<std::pair<int, uint16_t>> shown;  // kind, message number
};

}  // namespace zz::testing
