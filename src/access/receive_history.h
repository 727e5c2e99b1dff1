#pragma once
// The last bytes received from the service, searched as text by the waits,
// the macro language and the telesoftware start.
#include <array>
#include <cstdint>
#include <string_view>

namespace zz {

class ReceiveHistory {
public:
    static constexpr int kSize = 128;

    // Appends a byte above 7 (smaller values are ignored). When the 128th
    // byte is filled, the newer half moves down and filling goes on at 64.
    void append(int byte);
    void clear();
    int fillIndex() const { return index_; }
    // The filled part (never holds a zero byte).
    std::string_view text() const {
        return {reinterpret_cast<const char*>(bytes_.data()), static_cast<std::size_t>(index_)};
    }
    bool contains(std::string_view needle) const { return text().find(needle) != std::string_view::npos; }
    const std::array<uint8_t, kSize>& bytes() const { return bytes_; }

private:
    std::array<uint8_t, kSize> bytes_{};
    int index_ = 0;
};

}  // namespace zz
