#pragma once
// The decoder's way back to the service: the terminal identification answer.
#include <cstddef>
#include <cstdint>

namespace zz {

class TerminalLink {
public:
    virtual ~TerminalLink() = default;
    // Sends one group of bytes as typed text would go (sendText).
    virtual void sendText(const uint8_t* bytes, size_t length) = 0;
    // After the answer: reads and discards what the line delivers until it
    // delivers 0x40 or about 3 seconds have passed (monotonic clock).
    virtual void awaitIdentificationAck() = 0;
};

}  // namespace zz
