#pragma once
// PNG screenshots of the framebuffer (libpng stays inside the host layer).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/framebuffer.h"

namespace zz {

// Writes the whole framebuffer as an indexed PNG with the current palette.
bool writePng(const std::string& hostPath, const Framebuffer& fb);
// Writes one rectangle (clipped to the screen) of the framebuffer.
bool writePngRegion(const std::string& hostPath, const Framebuffer& fb, PixelRect region);
// Writes an RGB image given as 0xRRGGBB values, row by row.
bool writePngRgb(const std::string& hostPath, const std::vector<uint32_t>& rgb, int width, int height);
// Reads any PNG into 0xRRGGBB values.
bool readPngRgb(const std::string& hostPath, std::vector<uint32_t>& rgb, int& width, int& height);

}  // namespace zz
