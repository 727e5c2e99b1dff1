#include "access/receive_history.h"

#include <algorithm>

namespace zz {

void ReceiveHistory::append(int byte) {
    if (byte <= 7 || byte > 0xFF) return;
    bytes_[static_cast<std::size_t>(index_++)] = static_cast<uint8_t>(byte);
    if (index_ >= kSize) {
        std::copy(bytes_.begin() + kSize / 2, bytes_.end(), bytes_.begin());
        std::fill(bytes_.begin() + kSize / 2, bytes_.end(), uint8_t{0});
        index_ = kSize / 2;
    }
}

void ReceiveHistory::clear() {
    bytes_.fill(0);
    index_ = 0;
}

}  // namespace zz
