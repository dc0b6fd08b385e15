/*
 * Builds cursor files byte by byte in memory, writes them to disk and checks that loading gives a
 * handle with the right hot spot, or null and one log line for a malformed file. The malformed
 * cases start from a good 32-bit image and change a few bytes at fixed offsets, so they depend on
 * the exact layout MakeCur writes. Other tests cover the shared standard cursors and the system
 * queries for key names, metrics, colours and parameters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/String.h"
#include "platform/Wnd.h"
#include "support/LogCapture.h"
#include "support/Snapshot.h"

namespace {

// Low byte first, as the cursor format stores its numbers; the cast drops the higher bits.
void Put16(std::vector<std::uint8_t>& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A cursor file with one 32 x 32 image of the given depth (1 or 32 bits) and hot spot.
std::vector<std::uint8_t> MakeCur(int bpp, int hotX, int hotY) {
    const int w = 32, h = 32;
    std::vector<std::uint8_t> img;
    Put32(img, 40);
    Put32(img, w);
    // The stored height counts the colour rows and the mask rows together, so 32 visible rows are
    // written as 64.
    Put32(img, h * 2);
    Put16(img, 1);
    Put16(img, static_cast<unsigned>(bpp));
    Put32(img, 0);
    Put32(img, 0);
    Put32(img, 0);
    Put32(img, 0);
    Put32(img, 0);
    Put32(img, 0);
    if (bpp == 1) {
        Put32(img, 0x00000000); // black
        Put32(img, 0x00FFFFFF); // white
        for (int y = 0; y < h; ++y)
            Put32(img, 0xFFFFFFFF); // all white
    } else {
        // Written low byte first, 0xFF0000FF becomes FF 00 00 FF: blue, green, red, alpha.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                Put32(img, 0xFF0000FF); // opaque blue
    }
    // One mask bit per pixel makes 32 bits a row, exactly the four-byte row alignment, so no
    // padding is needed.
    for (int y = 0; y < h; ++y)
        Put32(img, y < h / 2 ? 0x00000000 : 0xFFFFFFFF); // lower half transparent
    std::vector<std::uint8_t> file;
    Put16(file, 0);
    Put16(file, 2);
    Put16(file, 1);
    file.push_back(w);
    file.push_back(h);
    file.push_back(0);
    file.push_back(0);
    Put16(file, static_cast<unsigned>(hotX));
    Put16(file, static_cast<unsigned>(hotY));
    Put32(file, static_cast<std::uint32_t>(img.size()));
    // The image starts after the 6-byte directory header and one 16-byte entry: 6 + 16 = 22. The
    // malformed cases use the same 22 to reach fields of the image header.
    Put32(file, 22);
    file.insert(file.end(), img.begin(), img.end());
    return file;
}

// The last four characters of the snapshot path are swapped for ".cur", so that path must end in a
// three-letter extension with its dot. The stream is a temporary, closed at the end of its
// statement, so the file is complete before its path is returned.
CString WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::string path = SnapshotPath(name);
    path.replace(path.size() - 4, 4, ".cur");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return CString(path.c_str());
}

TEST(Cursor, StandardCursorsAreShared) {
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), arrow);
    for (LPCTSTR id : {IDC_HAND, IDC_SIZEWE, IDC_SIZENS, IDC_IBEAM, IDC_CROSS, IDC_WAIT, IDC_SIZEALL}) {
        HCURSOR c = LoadCursor(nullptr, id);
        EXPECT_NE(c, nullptr);
        EXPECT_NE(c, arrow);
    }
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(12345)), nullptr);
    EXPECT_TRUE(DestroyCursor(arrow)); // harmless for a shared cursor
    EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), arrow);
}

TEST(Cursor, CurFilesLoadWithTheirHotSpot) {
    for (int bpp : {1, 32}) {
        HCURSOR c = LoadCursorFromFile(WriteFile("cursor" + std::to_string(bpp), MakeCur(bpp, 7, 11)).GetString());
        ASSERT_NE(c, nullptr) << bpp;
        POINT hot{};
        ASSERT_TRUE(GetCursorHotSpot(c, &hot));
        EXPECT_EQ(hot.x, 7);
        EXPECT_EQ(hot.y, 11);
        EXPECT_TRUE(DestroyCursor(c));
    }
}

TEST(Cursor, MalformedCurFilesGiveNoCursor) {
    const std::vector<std::uint8_t> good = MakeCur(32, 1, 1);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    // 100 bytes hold the directory (22) and the image header (40), but only 38 bytes of the
    // pixels.
    cases.push_back({"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + 100)});
    auto icon = good;
    icon[2] = 1; // an icon, not a cursor
    cases.push_back({"icon", icon});
    auto farOffset = good;
    // Bytes 18 to 21 hold the image offset; it goes from 22 to 65535, while the file has 4286
    // bytes.
    farOffset[18] = 0xFF;
    farOffset[19] = 0xFF; // image offset past the end
    cases.push_back({"offset", farOffset});
    auto wide = good;
    wide[22 + 4] = 0x00;
    wide[22 + 5] = 0x10; // width 4096
    cases.push_back({"wide", wide});
    auto depth = good;
    depth[22 + 14] = 7; // 7 bits per pixel
    cases.push_back({"depth", depth});
    cases.push_back({"empty", {}});
    auto noImage = good;
    noImage[4] = 0; // a directory of no image
    cases.push_back({"no image", noImage});
    auto flat = good;
    flat[22 + 8] = 1; // height 1: not even one row of colour and one of mask
    cases.push_back({"height 1", flat});
    for (const Case& c : cases) {
        // A new capture for each case, so the count below covers this load alone.
        LogCapture log;
        EXPECT_EQ(LoadCursorFromFile(WriteFile(std::string("bad-") + c.name, c.bytes).GetString()), nullptr) << c.name;
        ASSERT_EQ(log.lines.size(), 1u) << c.name;
        EXPECT_NE(log.lines[0].find("cursor file"), std::string::npos) << log.lines[0];
    }
    EXPECT_EQ(LoadCursorFromFile(u"/nonexistent/folder/none.cur"), nullptr);
}

TEST(Cursor, AOneRowCursorKeepsItsHotSpotInside) {
    auto bytes = MakeCur(32, 9, 9);
    // The stored height 2 is halved to one visible row, so row 0 is the only valid one: the hot
    // spot's y of 9 becomes 0, while x stays 9 within the width of 32.
    bytes[22 + 8] = 2; // one row of colour, one of mask
    HCURSOR c = LoadCursorFromFile(WriteFile("one-row", bytes).GetString());
    ASSERT_NE(c, nullptr);
    POINT hot{};
    ASSERT_TRUE(GetCursorHotSpot(c, &hot));
    EXPECT_EQ(hot.x, 9);
    EXPECT_EQ(hot.y, 0);
    EXPECT_TRUE(DestroyCursor(c));
}

TEST(SystemQueries, KeyNamesMetricsAndColours) {
    // The scan code sits in bits 16 to 23 and bit 24 marks an extended key, which alone tells Num
    // Enter from Enter below.
    struct Case {
        LONG lParam;
        const char16_t* name;
    };
    const Case cases[] = {
        {(0x49 << 16) | (1 << 24), u"Page Up"},
        {(0x51 << 16) | (1 << 24), u"Page Down"},
        {0x1C << 16, u"Enter"},
        {0x1E << 16, u"A"},
        {0x3F << 16, u"F5"},
        {0x44 << 16, u"F10"},
        {0x01 << 16, u"Esc"},
        {(0x1C << 16) | (1 << 24), u"Num Enter"},
    };
    for (const Case& c : cases) {
        char16_t buf[50];
        int n = GetKeyNameText(c.lParam, buf, 50);
        EXPECT_EQ(std::u16string(buf, static_cast<std::size_t>(n)), std::u16string(c.name));
    }
    char16_t tiny[3];
    // Room for three characters means two of the name and the terminator; the returned length
    // leaves the terminator out.
    EXPECT_EQ(GetKeyNameText((0x49 << 16) | (1 << 24), tiny, 3), 2);
    EXPECT_EQ(std::u16string(tiny), u"Pa");

    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CYEDGE), 2);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
    CRect work;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_FALSE(work.IsRectEmpty());
    UINT lines = 0;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    EXPECT_GT(lines, 0u);
    EXPECT_GT(GetDoubleClickTime(), 0u);
}

} // namespace
