/*
 * Turns a picture's name into a path in the test output folder, which is made on demand, and
 * writes pixels there as PNG.
 */
#include "support/Snapshot.h"

#include <filesystem>

#include "platform/ImageFile.h"

std::string SnapshotPath(const std::string& name) {
    std::filesystem::create_directories(TESSERA_TEST_OUTPUT_DIR);
    return std::string(TESSERA_TEST_OUTPUT_DIR) + "/" + name + ".png";
}

std::string SaveSnapshot(const std::string& name, int width, int height, const std::uint32_t* pixels, int strideBytes) {
    std::string path = SnapshotPath(name);
    return SavePixelsAsPng(path, width, height, pixels, strideBytes) ? path : std::string();
}
