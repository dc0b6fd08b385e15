// Images by file and resource number, image lists, and the alpha / anti-aliasing facade.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/GdiPlus.h"
#include "platform/Image.h"
#include "platform/ImageFile.h"
#include "platform/gdi/MemoryDC.h"
#include "support/Snapshot.h"

namespace {

// A 4 x 2 PNG: top row opaque red, green, blue, white; bottom row half-transparent black, then clear.
std::string WriteTestPng(const std::string& name) {
    // Pixels are 0xAARRGGBB, row by row. The last argument of SavePixelsAsPng is the row length in
    // bytes, here 4 pixels * 4 bytes = 16.
    std::uint32_t px[8] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu,
                           0x80000000u, 0x00000000u, 0x00000000u, 0x00000000u};
    std::string path = SnapshotPath(name);
    // ASSERT macros work only in functions returning void, so a failed write is recorded here and
    // the path is returned all the same.
    EXPECT_TRUE(SavePixelsAsPng(path, 4, 2, px, 16));
    return path;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// vector rather than an error.
std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Image, LoadsFilesIntoPremultipliedBitmaps) {
    std::string path = WriteTestPng("image_source");
    CBitmap bm;
    CString wide(path);
    ASSERT_TRUE(LoadBitmapFromFile(wide, bm));
    EXPECT_EQ(bm.GetWidth(), 4);
    EXPECT_EQ(bm.GetHeight(), 2);
    const std::uint32_t* bits = bm.GetBits();
    EXPECT_EQ(bits[0], 0xFFFF0000u);
    EXPECT_EQ(bits[2], 0xFF0000FFu);
    // Premultiplying scales each colour by alpha: black stays 0 at half alpha, and the opaque
    // pixels above keep their values. Index 4 is the first pixel of the second row.
    EXPECT_EQ(bits[4], 0x80000000u);
    EXPECT_EQ(bits[5], 0u);

    CBitmap missing;
    EXPECT_FALSE(LoadBitmapFromFile(u"/nonexistent/nothing.png", missing));
    const char junk[] = "not an image at all";
    EXPECT_FALSE(LoadBitmapFromMemory(junk, sizeof junk, missing));
    auto bytes = ReadAll(path);
    // The first half still starts like a PNG, so a check of the signature alone would accept it;
    // the load has to fail on the missing data.
    bytes.resize(bytes.size() / 2); // truncated
    EXPECT_FALSE(LoadBitmapFromMemory(bytes.data(), bytes.size(), missing));
}

// A picture file loaded again gives the same picture; changed on disk since (in size, or only in its time, as
// a file written again with pixels of the same count and the same encoded length), it gives the new one.
TEST(Image, AFileLoadedAgainShowsWhatItHoldsNow) {
    const std::string path = SnapshotPath("image_reloaded");
    const std::uint32_t red[4] = {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u};
    const std::uint32_t blue[4] = {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu};
    const std::uint32_t green[6] = {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u};
    ASSERT_TRUE(SavePixelsAsPng(path, 2, 2, red, 8));
    // Later file times are set relative to this one, so the test does not depend on how finely the
    // file system records time or how fast the steps run.
    const auto firstTime = std::filesystem::last_write_time(path);
    // The steps build on each other, as each rewrites the file left by the one before. The second
    // keeps the length and moves the time; the third keeps that time and changes the length.
    const struct {
        const char* name;
        const std::uint32_t* pixels;
        int width;
        int seconds; // the file's time, after the first writing's
    } steps[] = {
        {"unchanged", red, 2, 0},
        {"other pixels of the same length, a later time", blue, 2, 5},
        {"longer, the same time", green, 3, 5},
    };
    auto length = std::filesystem::file_size(path);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // Compares the array's address, not its colours: the first step leaves the file as first
        // written and only loads it.
        if (step.pixels != red) {
            ASSERT_TRUE(SavePixelsAsPng(path, step.width, 2, step.pixels, step.width * 4));
            // Writing gives the file the current time, so it is set back to a known one. Both
            // later steps use 5 seconds, which leaves the length as the only sign of the third
            // change.
            std::filesystem::last_write_time(path, firstTime + std::chrono::seconds(step.seconds));
            // Each change is seen by one of the two alone: the length, or the time.
            EXPECT_EQ(std::filesystem::file_size(path) == length, step.width == 2);
            // The next step compares against the file just written, not against the first one.
            length = std::filesystem::file_size(path);
        }
        CBitmap bm;
        ASSERT_TRUE(LoadBitmapFromFile(CString(path), bm));
        EXPECT_EQ(bm.GetWidth(), step.width);
        // Each picture has a single colour, so index 3 stands for any pixel: the last one in a 2 x
        // 2 picture, the start of the second row in a 3 x 2 one.
        EXPECT_EQ(bm.GetBits()[3], step.pixels[0]);
    }
}

TEST(Image, ResourcesComeFromTheRegisteredSource) {
    std::string path = WriteTestPng("image_resource");
    auto bytes = ReadAll(path);
    // The source answers true and fills out, or false for a number or type it does not know. It
    // captures the bytes by value, so it does not depend on this test's local vector.
    SetImageResourceSource([bytes](UINT id, const char* type, std::vector<std::uint8_t>& out) {
        if (id != 643 || std::string(type) != "BITMAP")
            return false;
        out = bytes;
        return true;
    });
    CBitmap bm;
    EXPECT_TRUE(bm.LoadBitmap(643));
    EXPECT_EQ(bm.GetWidth(), 4);
    CBitmap unknown;
    EXPECT_FALSE(unknown.LoadBitmap(9999));
    EXPECT_EQ(unknown.GetSafeHandle(), nullptr);
    // Takes the source away, so it does not carry over into other tests. The number that loaded a
    // moment ago must now fail, which shows that nothing is answered from an earlier load.
    SetImageResourceSource(nullptr);
    CBitmap none;
    EXPECT_FALSE(none.LoadBitmap(643));
}

TEST(Image, ImageListCutsStripsAndDrawsTransparently) {
    const COLORREF magenta = RGB(255, 0, 255);
    // Three cells of 10 x 10 side by side, each with a 3 x 3 square at (2, 2) of its own colour.
    // Magenta fills the rest and serves as the mask colour.
    MemoryDC strip(30, 10, magenta);
    strip.dc.FillSolidRect(2, 2, 3, 3, RGB(255, 0, 0));
    strip.dc.FillSolidRect(12, 2, 3, 3, RGB(0, 255, 0));
    strip.dc.FillSolidRect(22, 2, 3, 3, RGB(0, 0, 255));
    strip.dc.SelectObject(strip.old); // an image list is filled from a bitmap selected nowhere
    CImageList list;
    ASSERT_TRUE(list.Create(10, 10, ILC_COLOR24 | ILC_MASK, 0, 4));
    // Add returns the index of the first new image, and the strip's width sets how many there are:
    // 30 / 10 = 3.
    EXPECT_EQ(list.Add(&strip.bitmap, magenta), 0);
    EXPECT_EQ(list.GetImageCount(), 3);
    MemoryDC d(20, 20);
    EXPECT_TRUE(list.Draw(&d.dc, 1, CPoint(5, 5), ILD_TRANSPARENT));
    // Image 1 is drawn at (5, 5), so its green square starts at (7, 7). The corner at (5, 5) was
    // magenta and must leave the paper white, so just 3 * 3 = 9 pixels change.
    EXPECT_EQ(d.At(5 + 2, 5 + 2), RGB(0, 255, 0));
    EXPECT_EQ(d.At(5, 5), RGB(255, 255, 255));
    EXPECT_EQ(d.CountNot(RGB(255, 255, 255)), 9);
    EXPECT_TRUE(list.Remove(0));
    EXPECT_EQ(list.GetImageCount(), 2);
    // Two images are left, so index 5 is out of range and the call must report failure.
    EXPECT_FALSE(list.Draw(&d.dc, 5, CPoint(0, 0), ILD_NORMAL));
    // An index of -1 removes all images, but the list itself lives on, and its handle still leads
    // back to the same object.
    EXPECT_TRUE(list.Remove(-1));
    EXPECT_EQ(list.GetImageCount(), 0);
    EXPECT_EQ(CImageList::FromHandle(list.m_hImageList), &list);
}

TEST(GdiPlus, DrawsImagesWithAlphaAndSmoothLines) {
    std::string path = WriteTestPng("gdiplus_source");
    CString wide(path);
    Gdiplus::Image img(wide);
    ASSERT_EQ(img.GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(img.GetWidth(), 4u);
    Gdiplus::Image missing(u"/nonexistent/none.png");
    EXPECT_NE(missing.GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(missing.GetWidth(), 0u);

    MemoryDC m(40, 20);
    {
        // The Graphics object ends with this block, so its drawing is complete before the pixels
        // are read below.
        Gdiplus::Graphics g(m.dc.GetSafeHdc());
        ASSERT_EQ(g.GetLastStatus(), Gdiplus::Ok);
        // Drawn at its own size, the image covers columns 2 to 5 and rows 3 and 4.
        EXPECT_EQ(g.DrawImage(&img, 2, 3), Gdiplus::Ok);
        // Stretch the same image's bottom row into a larger rectangle.
        g.DrawImage(&img, Gdiplus::Rect(10, 0, 8, 8), 0, 1, 4, 1, Gdiplus::UnitPixel);
    }
    EXPECT_EQ(m.At(2, 3), RGB(255, 0, 0));
    EXPECT_EQ(m.At(5, 3), RGB(255, 255, 255));
    // Alpha 0x80 is 128, so white keeps 255 * (255 - 128) / 255 = 127 in each channel.
    EXPECT_EQ(m.At(2, 4), RGB(127, 127, 127)); // half-transparent black over white
    EXPECT_EQ(m.At(3, 4), RGB(255, 255, 255)); // clear pixel leaves white

    // Lines: anti-aliased with high-quality smoothing, hard without.
    MemoryDC aa(40, 40), hard(40, 40);
    // Both passes draw the same line with the same pen; only the smoothing mode differs, so any
    // grey pixels come from that.
    for (int pass = 0; pass < 2; ++pass) {
        MemoryDC& t = pass ? aa : hard;
        Gdiplus::Graphics g(t.dc.GetSafeHdc());
        if (pass)
            g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        Gdiplus::Pen pen(Gdiplus::Color(255, 0, 0, 0), 1.0f);
        g.DrawLine(&pen, 2, 3, 37, 30);
    }
    // Counts the pixels strictly between paper and pen. The slanted line must have some with
    // smoothing and none without.
    auto greys = [](MemoryDC& t) {
        int n = 0;
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) {
                COLORREF c = t.Raw(x, y);
                n += c != RGB(255, 255, 255) && c != RGB(0, 0, 0);
            }
        return n;
    };
    EXPECT_GT(greys(aa), 10);
    EXPECT_EQ(greys(hard), 0);
    // A horizontal line at y = 5 lies on row 5.
    MemoryDC row(20, 10);
    {
        Gdiplus::Graphics g(row.dc.GetSafeHdc());
        Gdiplus::Pen pen(Gdiplus::Color(255, 0, 0, 255), 1.0f);
        g.DrawLine(&pen, 2, 5, 15, 5);
    }
    // A pen one pixel wide must cover row 5 alone and not spill into row 4.
    EXPECT_EQ(row.At(8, 5), RGB(0, 0, 255));
    EXPECT_EQ(row.At(8, 4), RGB(255, 255, 255));

    // Shapes and the curve, saved for a look.
    MemoryDC pic(120, 60);
    {
        Gdiplus::Graphics g(pic.dc.GetSafeHdc());
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::SolidBrush fill(Gdiplus::Color(160, 0, 120, 255));
        g.FillEllipse(&fill, 5, 5, 50, 50);
        Gdiplus::Point tri[] = {{60, 55}, {85, 5}, {110, 55}};
        Gdiplus::SolidBrush red(Gdiplus::Color(255, 220, 40, 40));
        g.FillPolygon(&red, tri, 3);
        Gdiplus::Point pts[] = {{5, 40}, {30, 10}, {60, 45}, {90, 15}, {115, 30}};
        Gdiplus::Pen pen(Gdiplus::Color(255, 0, 0, 0), 1.0f);
        // The curve passes through the five points as a smooth spline, while DrawLines below joins
        // the same points with straight segments, so the snapshot shows the two against each
        // other.
        g.DrawCurve(&pen, pts, 5);
        g.DrawLines(&pen, pts, 5);
    }
    // The ellipse spans 5 to 55 both ways, so (30, 30) is its centre and must show the fill,
    // blended at alpha 160.
    EXPECT_NE(pic.At(30, 30), RGB(255, 255, 255));
    SaveSnapshot("gdiplus_shapes", pic.width, pic.height, pic.bitmap.GetBits(), pic.width * 4);
}

TEST(GdiPlus, AnimatedGifFramesAndDelays) {
    // A two-frame GIF89a, 1 x 1, delays 10 and 20 hundredths, built byte by byte.
    const std::uint8_t gif[] = {
        'G',  'I',  'F', '8', '9', 'a',  1,   0,   1,   0,   0x80, 0,   0, // header, screen, global table of 2
        0xFF, 0,    0,   0,   0,   0xFF,                                   // red, blue
        0x21, 0xFF, 11,  'N', 'E', 'T',  'S', 'C', 'A', 'P', 'E',  '2', '.',  '0',  3, 1, 0, 0, 0, // loop
        0x21, 0xF9, 4,   0,   10,  0,    0,   0,                                                   // delay 10
        0x2C, 0,    0,   0,   0,   1,    0,   1,   0,   0,   2,    2,   0x44, 0x01, 0,             // frame: index 0
        0x21, 0xF9, 4,   0,   20,  0,    0,   0,                                                   // delay 20
        0x2C, 0,    0,   0,   0,   1,    0,   1,   0,   0,   2,    2,   0x4C, 0x01, 0,             // frame: index 1
        0x3B};
    std::unique_ptr<Gdiplus::Image> img(Gdiplus::Image::FromMemory(gif, sizeof gif));
    ASSERT_EQ(img->GetLastStatus(), Gdiplus::Ok);
    ASSERT_EQ(img->GetFrameDimensionsCount(), 1u);
    Gdiplus::GUID dim{};
    // The caller provides the array and its length; one entry is enough because the count just
    // checked is 1. The identifier read here is then passed to the frame calls.
    ASSERT_EQ(img->GetFrameDimensionsList(&dim, 1), Gdiplus::Ok);
    EXPECT_TRUE(dim == Gdiplus::FrameDimensionTime);
    EXPECT_EQ(img->GetFrameCount(&dim), 2u);
    // The size has to be asked first: it covers the PropertyItem header and the values behind it,
    // which is more than sizeof(PropertyItem).
    UINT size = img->GetPropertyItemSize(Gdiplus::PropertyTagFrameDelay);
    ASSERT_GT(size, 0u);
    std::vector<std::uint8_t> buffer(size);
    // The item is laid over the byte buffer and its value pointer leads to data stored there too,
    // so the buffer must outlive both item and delays.
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
    ASSERT_EQ(img->GetPropertyItem(Gdiplus::PropertyTagFrameDelay, size, item), Gdiplus::Ok);
    EXPECT_EQ(item->type, Gdiplus::PropertyTagTypeLong);
    // One LONG per frame, in hundredths of a second, so the two entries match the delays of 10 and
    // 20 in the bytes above.
    const LONG* delays = static_cast<const LONG*>(item->value);
    EXPECT_EQ(delays[0], 10);
    EXPECT_EQ(delays[1], 20);
    // Frame numbers start at 0, so 1 is the last of two and 2 must be refused. The refused call
    // must not change the active frame, as the drawing below shows.
    EXPECT_EQ(img->SelectActiveFrame(&dim, 1), Gdiplus::Ok);
    EXPECT_NE(img->SelectActiveFrame(&dim, 2), Gdiplus::Ok);
    MemoryDC m(2, 2);
    Gdiplus::Graphics g(m.dc.GetSafeHdc());
    g.DrawImage(img.get(), 0, 0);
    // Blue is colour 1 of the table and belongs to the second frame; red would mean the first
    // frame was still active.
    EXPECT_EQ(m.At(0, 0), RGB(0, 0, 255));
}

} // namespace
