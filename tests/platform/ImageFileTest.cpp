/*
 * Fills a 16 by 8 image, paints one row white, saves it through SaveSnapshot and expects a
 * non-empty file on disk.
 */
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "support/Snapshot.h"

TEST(ImageFile, SavesPixelBufferAsPng) {
    std::vector<std::uint32_t> pixels(16 * 8, 0xFF2040C0u);
    for (int x = 0; x < 16; ++x)
        pixels[4 * 16 + x] = 0xFFFFFFFFu;
    std::string path = SaveSnapshot("image_file_smoke", 16, 8, pixels.data(), 16 * 4);
    ASSERT_FALSE(path.empty());
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}
