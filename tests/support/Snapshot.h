#pragma once

#include <cstdint>
#include <string>

// Where tests leave pictures of what they drew: <build>/test-output/<name>.png.
std::string SnapshotPath(const std::string& name);

// Saves a 32-bit top-down pixel buffer under SnapshotPath(name); returns the path written, empty on failure.
std::string SaveSnapshot(const std::string& name, int width, int height, const std::uint32_t* pixels, int strideBytes);
