#pragma once
// How the program's waits learn where line data can arrive. Drivers that own
// a host descriptor (socket, serial device) attach themselves here; every
// wait blocks on the collected descriptors instead of polling in a loop.
#include <vector>

namespace zz {

class PollableLine {
public:
    virtual ~PollableLine() = default;
    // The descriptor that becomes readable when line data arrives; -1 for none.
    virtual int readFd() const = 0;
    // True when bytes were already taken from the descriptor and wait in the
    // driver, so a wait must not block.
    virtual bool inputBuffered() const = 0;
};

class LineWatch {
public:
    void attach(const PollableLine* line);
    void detach(const PollableLine* line);
    // Appends the descriptors to wait on; true when some line holds bytes
    // already (wait without blocking).
    bool collect(std::vector<int>& fds) const;

private:
    std::vector<const PollableLine*> lines_;
};

}  // namespace zz
