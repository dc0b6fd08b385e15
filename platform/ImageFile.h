#pragma once

#include <cstdint>
#include <string>

// Writes a 32-bit top-down pixel buffer (bytes B, G, R, A per pixel, as a Windows DIB on little-endian)
// to a PNG file. strideBytes is the distance between rows. Returns false when the file cannot be written.
bool SavePixelsAsPng(const std::string& path, int width, int height, const std::uint32_t* pixels, int strideBytes);
