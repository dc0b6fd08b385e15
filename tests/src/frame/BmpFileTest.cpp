/*
 * Saves small bitmaps with SaveBitmapToBmpFile, reads the files back as raw bytes and checks
 * header fields, row padding and pixel order. A second test covers the inputs for which nothing
 * can be written.
 */
#include "frame/BmpFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/Encoding.h"
#include "platform/WindowDC.h"

namespace {

// The stream-buffer iterators copy every byte, white space included. A file that cannot be opened
// gives an empty vector.
std::vector<unsigned char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads a little-endian number by starting at its highest byte: 36 00 in hex gives 0x0036, which
// is 54. The range must lie inside the buffer.
unsigned Le(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
    unsigned v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

} // namespace

TEST(BmpFileTest, BitmapsAreWrittenAsTwentyFourBitFilesWithPaddedBottomUpRows) {
    // Widths whose 3-byte rows need 0, 1, 2 and 3 bytes of padding.
    for (int width : {4, 5, 6, 7}) {
        const int height = 3;
        CClientDC screen(nullptr);
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, width, height));
        CDC dc;
        dc.CreateCompatibleDC(&screen);
        CBitmap* old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, width, height, RGB(10, 20, 30));
        dc.SetPixel(0, 0, RGB(200, 100, 50)); // top-left: the first pixel of the last row in the file
        // GDI expects a bitmap not to be selected into a device context while its bits are read
        // out, so it is taken out before saving.
        dc.SelectObject(old);

        const std::string path =
            (std::filesystem::temp_directory_path() / ("bmp-" + std::to_string(::getpid()) + ".bmp")).string();
        ASSERT_TRUE(SaveBitmapToBmpFile(static_cast<HBITMAP>(bitmap.GetSafeHandle()), Utf8ToCString(path)));
        const std::vector<unsigned char> file = ReadAll(path);
        // Removed ahead of the checks, so a failing one leaves no file behind.
        std::filesystem::remove(path);
        // Rows are rounded up to whole 32-bit units. Width 5 needs 15 bytes and gets 16, so its
        // file has 54 + 3 * 16 = 102 bytes.
        const unsigned stride = ((width * 24 + 31) / 32) * 4;
        ASSERT_EQ(file.size(), 54u + stride * height) << width;
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(Le(file, 2, 4), file.size());
        EXPECT_EQ(Le(file, 10, 4), 54u); // no palette
        EXPECT_EQ(Le(file, 14, 4), 40u);
        EXPECT_EQ(Le(file, 18, 4), static_cast<unsigned>(width));
        EXPECT_EQ(Le(file, 22, 4), static_cast<unsigned>(height));
        EXPECT_EQ(Le(file, 28, 2), 24u);
        // For width 5 this is 54 + 16 * 2 = 86, where the picture's top row starts.
        const std::size_t lastRow = 54 + stride * (height - 1);
        EXPECT_EQ(file[lastRow], 50); // blue, green, red
        EXPECT_EQ(file[lastRow + 1], 100);
        EXPECT_EQ(file[lastRow + 2], 200);
        EXPECT_EQ(file[54], 30);
        EXPECT_EQ(file[55], 20);
        EXPECT_EQ(file[56], 10);
    }
}

TEST(BmpFileTest, NothingIsWrittenForAMissingBitmapOrAnUnwritablePath) {
    EXPECT_FALSE(SaveBitmapToBmpFile(nullptr, u"/tmp/never.bmp"));
    CClientDC screen(nullptr);
    CBitmap bitmap;
    // The bitmap is a valid one, so only the path can make this save fail.
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 2, 2));
    EXPECT_FALSE(SaveBitmapToBmpFile(static_cast<HBITMAP>(bitmap.GetSafeHandle()), u"/no/such/folder/x.bmp"));
}
