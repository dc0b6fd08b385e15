/*
 * Checks the trading session's helper functions directly, without starting a controller. Three
 * tests look at what a call leaves in the caller's buffer, order or list, including on null or
 * undersized input. The last one works in a program folder fixture, where it checks the scroll bar
 * bitmap's pixels and then loads it with the file missing and present.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/AppDir.h"
#include "platform/Encoding.h"
#include "platform/Gdi.h"
#include "platform/Image.h"
#include "session/AccountRecords.h"
#include "src/core/ProgramFolderFixture.h"
#include "trading/SessionHelpers.h"
#include "ui/skin/SkinImage.h"

namespace {

TEST(SessionHelpers, AdapterAddressIsFormattedOrLeavesTheBufferAlone) {
    char buffer[200] = {};
    // Both outcomes are accepted, since the machine may have no usable adapter.
    const int result = ReadAdapterAddress(buffer, sizeof buffer);
    if (result == 0) {
        ASSERT_EQ(std::strlen(buffer), 17u);
        // Six pairs of upper-case hexadecimal digits and five dashes make 17 characters, with the
        // dashes at 2, 5, 8, 11 and 14.
        for (int i = 0; i < 17; ++i) {
            if (i % 3 == 2)
                EXPECT_EQ(buffer[i], '-');
            else
                EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(buffer[i])) &&
                            !std::islower(static_cast<unsigned char>(buffer[i])));
        }
    } else {
        EXPECT_EQ(buffer[0], 0); // the login's address field stays empty
    }
    char tiny[4] = {'x', 0, 0, 0};
    // Four bytes cannot hold the address, so the call must fail without writing a part of it.
    EXPECT_NE(ReadAdapterAddress(tiny, sizeof tiny), 0);
    EXPECT_EQ(tiny[0], 'x');
}

TEST(SessionHelpers, HandOverCopiesOnlyAReceivedOrder) {
    ZEP4_DATA_ORDER held;
    held.id = 1;
    EXPECT_EQ(HandOverOrder(held, nullptr), nullptr);
    EXPECT_EQ(held.id, 1u);
    ZEP4_DATA_ORDER received;
    received.id = 2;
    received.Comment = u"ok";
    // The result is the received order's own pointer, not the address of the copy.
    EXPECT_EQ(HandOverOrder(held, &received), &received);
    EXPECT_EQ(held.id, 2u);
    EXPECT_EQ(held.Comment, CString(u"ok"));
}

TEST(SessionHelpers, CollectDialogWindowsNeedsAList) {
    std::vector<HWND> list;
    EXPECT_TRUE(CollectDialogWindows(nullptr, 0)); // null list: nothing, the walk goes on
    EnumWindows(CollectDialogWindows, reinterpret_cast<LPARAM>(&list));
    for (HWND h : list) {
        char16_t name[64] = {};
        ::GetClassName(h, name, 64);
        EXPECT_EQ(CString(name), CString(u"#32770"));
    }
}

class ScrollBarSkinTest : public ProgramFolderFixture {};

TEST_F(ScrollBarSkinTest, TheShippedBitmapBecomesTheSkin) {
    const std::string shipped = std::string(TESSERA_APP_DIR) + "/ScrollBar.bmp";
    CBitmap bitmap;
    ASSERT_TRUE(LoadBitmapFromFile(CString(shipped), bitmap));
    ASSERT_EQ(bitmap.GetWidth(), 16);
    const std::uint32_t* bits = bitmap.GetBits();
    // The index is width times row plus column, here row 16, column 1. The mask drops the top
    // byte, leaving the colour.
    EXPECT_EQ(bits[16 * 16 + 1] & 0xFFFFFF, 0xD2D2D2u); // the track
    EXPECT_EQ(bits[16 * 30 + 8] & 0xFFFFFF, 0x737373u); // the thumb

    std::filesystem::remove(Path("ScrollBar.bmp"));
    EXPECT_FALSE(LoadScrollBarBitmap()); // no file in the program folder
    std::filesystem::copy_file(shipped, Path("ScrollBar.bmp"));
    EXPECT_TRUE(LoadScrollBarBitmap());
    EXPECT_EQ(ReleaseScrollSkinDC(), 1);
    std::filesystem::remove(Path("ScrollBar.bmp"));
}

} // namespace
