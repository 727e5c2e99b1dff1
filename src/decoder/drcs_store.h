#pragma once
// Dynamically redefinable characters: one descriptor per code 0x20..0x7F and
// a 2,048-byte pattern store in the layout the renderer reads.
#include <array>
#include <cstdint>

namespace zz {

constexpr int kDrcsCodes = 96;
constexpr int kDrcsStoreBytes = 2048;

class DrcsStore {
public:
    DrcsStore();

    // Descriptor byte: bits 0-1 resolution class, bits 2-4 bits per pixel.
    std::array<uint8_t, kDrcsCodes> descriptors{};
    std::array<uint8_t, kDrcsStoreBytes> patterns{};

    // Values of the last header unit, used by following pattern transfers.
    int headerClass = 0;
    int headerBits = 1;
    int unitsPerCharacter = 1;
    uint8_t planeMask = 1;

    static uint8_t makeDescriptor(int resolutionClass, int bitsPerPixel) {
        return static_cast<uint8_t>((resolutionClass & 3) | ((bitsPerPixel & 7) << 2));
    }
    // Descriptor of `code` (0x20..0x7F; bit 7 ignored); 0 for codes below 0x20.
    uint8_t descriptor(int code) const;
    int resolutionClass(int code) const { return descriptor(code) & 3; }
    int bitsPerPixel(int code) const { return (descriptor(code) >> 2) & 7; }

    // Whether the renderer can draw the code's descriptor (class 0 with 1 or
    // 2 bits, class 1 with 1, 2 or 4 bits, class 2 with 2 or 4 bits).
    bool drawable(int code) const;
    static bool drawableCombination(int resolutionClass, int bitsPerPixel);
    // Store units a character of this combination takes (1 or 2).
    static int unitsFor(int resolutionClass, int bitsPerPixel);

    // Bytes of one store unit: DRCS height * 2.
    static int unitBytes(int drcsHeight) { return drcsHeight * 2; }
    // Offset of `code`'s pattern, or -1 when its units would pass the store.
    int patternOffset(int code, int drcsHeight) const;

    // Pixels per pattern row as stored (12 for class 0 and class 1 with one
    // bit, which is stored doubled; 6 otherwise) and pattern rows (DRCS height,
    // half of it in class 2).
    int patternWidth(int code) const;
    int patternRows(int code, int drcsHeight) const;
    // Pixel value (0..15) at pattern row `row`, pixel `x` of `code`; 0 outside
    // the pattern or for undrawable descriptors.
    int patternPixel(int code, int drcsHeight, int row, int x) const;

    // Header byte 0x28: every pattern byte zero.
    void clearPatterns() { patterns.fill(0); }
    // Descriptors zero, patterns zero, header values to their defaults.
    void reset();

    // Page file blocks: 96 descriptor bytes, 2048 pattern bytes. Loading
    // clears descriptors with an unknown class or bit depth; short input
    // keeps what it does not cover.
    void readDescriptors(const uint8_t* source, int length);
    void readPatterns(const uint8_t* source, int length);
};

}  // namespace zz
