#include "decoder/drcs_store.h"

#include <algorithm>

namespace zz {

DrcsStore::DrcsStore() { reset(); }

void DrcsStore::reset() {
    descriptors.fill(0);
    patterns.fill(0);
    headerClass = 0;
    headerBits = 1;
    unitsPerCharacter = 1;
    planeMask = 1;
}

uint8_t DrcsStore::descriptor(int code) const {
    code &= 0x7F;
    if (code < 0x20) return 0;
    return descriptors[static_cast<size_t>(code - 0x20)];
}

bool DrcsStore::drawableCombination(int resolutionClass, int bitsPerPixel) {
    switch (resolutionClass) {
    case 0: return bitsPerPixel == 1 || bitsPerPixel == 2;
    case 1: return bitsPerPixel == 1 || bitsPerPixel == 2 || bitsPerPixel == 4;
    case 2: return bitsPerPixel == 2 || bitsPerPixel == 4;
    default: return false;
    }
}

bool DrcsStore::drawable(int code) const {
    return drawableCombination(resolutionClass(code), bitsPerPixel(code));
}

int DrcsStore::unitsFor(int resolutionClass, int bitsPerPixel) {
    return (resolutionClass == 0 && bitsPerPixel == 2) || (resolutionClass == 1 && bitsPerPixel == 4) ? 2 : 1;
}

int DrcsStore::patternOffset(int code, int drcsHeight) const {
    code &= 0x7F;
    if (code < 0x20 || drcsHeight <= 0) return -1;
    int offset = (code - 0x20) * unitBytes(drcsHeight);
    int units = unitsFor(resolutionClass(code), bitsPerPixel(code));
    if (offset + units * unitBytes(drcsHeight) > kDrcsStoreBytes) return -1;
    return offset;
}

int DrcsStore::patternWidth(int code) const {
    int cls = resolutionClass(code);
    if (cls == 0 || (cls == 1 && bitsPerPixel(code) == 1)) return 12;
    return 6;
}

int DrcsStore::patternRows(int code, int drcsHeight) const {
    return resolutionClass(code) == 2 ? drcsHeight / 2 : drcsHeight;
}

int DrcsStore::patternPixel(int code, int drcsHeight, int row, int x) const {
    if (!drawable(code)) return 0;
    int offset = patternOffset(code, drcsHeight);
    if (offset < 0 || row < 0 || row >= patternRows(code, drcsHeight) || x < 0 || x >= patternWidth(code)) return 0;
    int cls = resolutionClass(code);
    int bits = bitsPerPixel(code);
    const uint8_t* p;
    if (bits == 1) {
        // Two bytes per row, 12 pixels, most significant bit first.
        p = &patterns[static_cast<size_t>(offset + row * 2)];
        int byte = x < 8 ? p[0] : p[1];
        int bit = x < 8 ? 7 - x : 7 - (x - 8);
        return (byte >> bit) & 1;
    }
    if (bits == 2) {
        // Class 0: bytes 1 and 3 hold four pixels, bytes 2 and 4 two; class 1
        // and 2: the first six of that.
        int bytesPerRow = cls == 0 ? 4 : 2;
        p = &patterns[static_cast<size_t>(offset + row * bytesPerRow)];
        int group = x / 6;  // class 0 only reaches group 1
        int within = x % 6;
        const uint8_t* g = p + group * 2;
        int byte = within < 4 ? g[0] : g[1];
        int shift = within < 4 ? 6 - 2 * within : 6 - 2 * (within - 4);
        return (byte >> shift) & 3;
    }
    // Four bits: byte 1 pixels 1-2, byte 2 pixel 3 (high nibble), bytes 3, 4 pixels 4-6.
    p = &patterns[static_cast<size_t>(offset + row * 4)];
    const uint8_t* g = p + (x / 3) * 2;
    int within = x % 3;
    int byte = within < 2 ? g[0] : g[1];
    int shift = within == 1 ? 0 : 4;
    return (byte >> shift) & 15;
}

void DrcsStore::readDescriptors(const uint8_t* source, int length) {
    int n = std::clamp(length, 0, kDrcsCodes);
    for (int i = 0; i < n; ++i) {
        uint8_t d = source[i];
        int cls = d & 3;
        int bits = (d >> 2) & 7;
        bool known = cls <= 2 && (bits == 1 || bits == 2 || bits == 4);
        descriptors[static_cast<size_t>(i)] = known && (d & 0xE0) == 0 ? d : 0;
    }
}

void DrcsStore::readPatterns(const uint8_t* source, int length) {
    int n = std::clamp(length, 0, kDrcsStoreBytes);
    std::copy_n(source, n, patterns.begin());
}

}  // namespace zz
