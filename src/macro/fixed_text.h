#pragma once
// A byte string of fixed capacity, kept inside the object: tokens, line
// copies and macro values live in these so that running a macro line never
// allocates. Writes beyond the capacity are cut off, never spilled.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zz {

template <std::size_t N>
class FixedText {
    static_assert(N > 0 && N < 65536);

public:
    static constexpr std::size_t kCapacity = N;

    FixedText() = default;
    explicit FixedText(std::string_view text) { assign(text); }

    std::size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }
    const char* data() const { return bytes_.data(); }
    char* data() { return bytes_.data(); }
    std::string_view view() const { return {bytes_.data(), length_}; }
    operator std::string_view() const { return view(); }
    char operator[](std::size_t i) const { return bytes_[i]; }
    char& operator[](std::size_t i) { return bytes_[i]; }
    unsigned char byteAt(std::size_t i) const { return static_cast<unsigned char>(bytes_[i]); }

    void clear() { length_ = 0; }
    // Replaces the text, cut at the capacity; false when it had to be cut.
    // The source may lie inside this text.
    bool assign(std::string_view text) {
        const std::size_t n = text.size() < N ? text.size() : N;
        if (n > 0) std::memmove(bytes_.data(), text.data(), n);
        length_ = static_cast<uint16_t>(n);
        return n == text.size();
    }
    // Appends as much as fits; false when it had to be cut.
    bool append(std::string_view text) {
        const std::size_t room = N - length_;
        const std::size_t n = text.size() < room ? text.size() : room;
        if (n > 0) std::memmove(bytes_.data() + length_, text.data(), n);
        length_ = static_cast<uint16_t>(length_ + n);
        return n == text.size();
    }
    bool push_back(char c) {
        if (length_ >= N) return false;
        bytes_[length_++] = c;
        return true;
    }
    // Shortens the text; a longer size changes nothing.
    void truncate(std::size_t n) {
        if (n < length_) length_ = static_cast<uint16_t>(n);
    }

    friend bool operator==(const FixedText& a, std::string_view b) { return a.view() == b; }

private:
    std::array<char, N> bytes_{};
    uint16_t length_ = 0;
};

}  // namespace zz
