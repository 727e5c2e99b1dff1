#include "access/line_watch.h"

#include <algorithm>

namespace zz {

void LineWatch::attach(const PollableLine* line) {
    if (line && std::find(lines_.begin(), lines_.end(), line) == lines_.end()) lines_.push_back(line);
}

void LineWatch::detach(const PollableLine* line) {
    lines_.erase(std::remove(lines_.begin(), lines_.end(), line), lines_.end());
}

bool LineWatch::collect(std::vector<int>& fds) const {
    bool buffered = false;
    for (const PollableLine* line : lines_) {
        int fd = line->readFd();
        if (fd >= 0) fds.push_back(fd);
        if (line->inputBuffered()) buffered = true;
    }
    return buffered;
}

}  // namespace zz
