#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Controls.h"
#include "platform/DC.h"
#include "platform/Encoding.h"
#include "src/ui/skin/SkinWndSupport.h"
#include "tradectrl/TradeComboboxEx.h"

namespace {

constexpr UINT kBoxId = 1119;

// Counts the selection changes that reach the parent.
class BoxParent : public ParentWnd {
public:
    int selChanges = 0;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == kBoxId && HIWORD(wParam) == CBN_SELCHANGE)
            ++selChanges;
        return ParentWnd::OnCommand(wParam, lParam);
    }
};

class TradeComboboxExTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(parent.CreatePopup(CRect(0, 0, 420, 60))); }
    BOOL Make(CTradeComboboxEx& box, const CRect& rc) {
        return box.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, rc, &parent, kBoxId);
    }
    static CString Items(const CTradeComboboxEx& box) {
        CString all;
        for (int i = 0; i < box.GetCount(); ++i) {
            CString item;
            box.GetLBText(i, item);
            all += (i ? u"," : u"") + item;
        }
        return all;
    }
    static CString Text(CWnd& wnd) {
        CString text;
        wnd.GetWindowText(text);
        return text;
    }
    BoxParent parent;
};

// The face as drawn: the mean colour of a column between the text and the arrow, inside the frame (the face may
// be shaded from top to bottom around its colour).
COLORREF FaceColour(CWnd& wnd) {
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    if (!CaptureWindowPixels(wnd.m_hWnd, pixels, width, height) || width < 60 || height < 8)
        return 0xFFFFFFFF;
    const int x = width - 40;
    int r = 0, g = 0, b = 0, n = 0;
    for (int y = 3; y < height - 3; ++y, ++n) {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
        r += (p >> 16) & 0xFF;
        g += (p >> 8) & 0xFF;
        b += p & 0xFF;
    }
    return RGB(r / n, g / n, b / n);
}

bool Near(COLORREF a, COLORREF b) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(GetRValue(a), GetRValue(b)) <= 16 && d(GetGValue(a), GetGValue(b)) <= 16 &&
           d(GetBValue(a), GetBValue(b)) <= 16;
}

} // namespace

// The kind chosen before Create decides the box's style whatever kind bits the owner passed, and the items are
// always drawn by the box.
TEST_F(TradeComboboxExTest, KindChosenBeforeCreateMakesTheBox) {
    struct Case {
        BOOL dropDown, autoSort, readOnly;
        DWORD kind;
        const char16_t* items; // after adding "b", "c", "a"
        bool typable;
    } cases[] = {
        {TRUE, FALSE, TRUE, CBS_DROPDOWNLIST, u"b,c,a", false},
        {TRUE, TRUE, TRUE, CBS_DROPDOWNLIST, u"a,b,c", false},
        {TRUE, FALSE, FALSE, CBS_DROPDOWN, u"b,c,a", true},
        {FALSE, FALSE, TRUE, CBS_SIMPLE, u"b,c,a", false}, // a typed field, locked
        {FALSE, TRUE, FALSE, CBS_SIMPLE, u"a,b,c", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.items)) + (c.typable ? " typable" : " locked"));
        CTradeComboboxEx box;
        box.SetDropDown(c.dropDown);
        box.SetAutoSort(c.autoSort);
        box.SetReadOnly(c.readOnly);
        ASSERT_TRUE(Make(box, CRect(10, 10, 160, 120)));
        EXPECT_EQ(box.GetStyle() & CBS_DROPDOWNLIST, c.kind);
        EXPECT_EQ((box.GetStyle() & CBS_SORT) != 0, c.autoSort != FALSE);
        EXPECT_NE(box.GetStyle() & CBS_OWNERDRAWFIXED, 0u);
        for (const char16_t* item : {u"b", u"c", u"a"})
            box.AddString(item);
        EXPECT_EQ(Items(box), CString(c.items));
        if (CWnd* field = box.GetDlgItem(CComboBox::kEditId)) {
            EXPECT_EQ((field->GetStyle() & ES_READONLY) == 0, c.typable);
        } else {
            EXPECT_FALSE(c.typable);
        }
    }
}

// Read-only set on a box already made locks its typed field and frees it again; sorting switched on later
// orders only what is added afterwards, and InsertString keeps the index it is given.
TEST_F(TradeComboboxExTest, LaterChangesOfAMadeBox) {
    CTradeComboboxEx box;
    box.SetReadOnly(FALSE);
    ASSERT_TRUE(Make(box, CRect(10, 10, 160, 120)));
    CWnd* field = box.GetDlgItem(CComboBox::kEditId);
    ASSERT_NE(field, nullptr);
    box.SetReadOnly(TRUE);
    EXPECT_TRUE(box.IsReadOnly());
    EXPECT_NE(field->GetStyle() & ES_READONLY, 0u);
    box.SetReadOnly(FALSE);
    EXPECT_EQ(field->GetStyle() & ES_READONLY, 0u);

    box.AddString(u"z");
    box.SetAutoSort(TRUE);
    box.AddString(u"m");
    box.AddString(u"a");
    EXPECT_EQ(Items(box), CString(u"a,m,z"));
    EXPECT_EQ(box.InsertString(1, u"zz"), 1);
    EXPECT_EQ(Items(box), CString(u"a,zz,m,z"));
    box.SetAutoSort(FALSE);
    box.AddString(u"b");
    EXPECT_EQ(Items(box), CString(u"a,zz,m,z,b"));
}

// Only a choice made by the user reaches the parent: SetCurSel, adding and removing items are silent.
TEST_F(TradeComboboxExTest, UserChoiceIsReportedAndProgramChoiceIsNot) {
    CTradeComboboxEx box;
    ASSERT_TRUE(Make(box, CRect(10, 10, 160, 120)));
    for (const char16_t* item : {u"GMT-1", u"GMT+0", u"GMT+1"})
        box.AddString(item);
    EXPECT_EQ(box.GetCurSel(), -1); // nothing chosen until a choice is made
    EXPECT_EQ(box.SetCurSel(1), 1);
    EXPECT_EQ(box.SetCurSel(7), CB_ERR); // out of range clears the choice
    EXPECT_EQ(box.GetCurSel(), -1);
    box.SetCurSel(1);
    box.DeleteString(0);
    box.InsertString(0, u"GMT-2");
    EXPECT_EQ(parent.selChanges, 0);

    box.SetFocus();
    box.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    PumpFor(5);
    EXPECT_EQ(parent.selChanges, 1);
    EXPECT_EQ(box.GetCurSel(), 2);
    EXPECT_EQ(Text(box), CString(u"GMT+1"));
}

// The face of each skin, and the owner's background colour over the skin's, as shown on a dark parent; the
// items are drawn in the skin's colours with the chosen item marked.
TEST_F(TradeComboboxExTest, SkinsPaintTheFaceAndTheItems) {
    parent.fill = RGB(0, 0, 0);
    CTradeComboboxEx dark, light, grey;
    ASSERT_TRUE(Make(dark, CRect(10, 10, 140, 200)));
    ASSERT_TRUE(Make(light, CRect(145, 10, 275, 200)));
    ASSERT_TRUE(Make(grey, CRect(280, 10, 410, 200)));
    for (CTradeComboboxEx* box : {&dark, &light, &grey}) {
        box->AddString(u"XAUUSD");
        box->AddString(u"XAGUSD");
        box->SetCurSel(0);
    }
    dark.SetSkin(CTradeComboboxEx::kSkinDark);
    light.SetSkin(CTradeComboboxEx::kSkinLight);
    grey.SetSkin(CTradeComboboxEx::kSkinLight);
    grey.SetBkColor(RGB(0xDE, 0xDE, 0xDE));
    EXPECT_FALSE(SaveWindow(parent, "trade-combobox-skins").empty());

    struct Case {
        CTradeComboboxEx* box;
        COLORREF face;
    } cases[] = {{&dark, RGB(42, 42, 43)}, {&light, RGB(255, 255, 255)}, {&grey, RGB(0xDE, 0xDE, 0xDE)}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.box->GetFaceColor(), c.face);
        EXPECT_TRUE(Near(FaceColour(*c.box), c.face)) << std::hex << FaceColour(*c.box);
    }
    grey.SetBkColor(CLR_NONE);
    PumpFor(20);
    EXPECT_TRUE(Near(FaceColour(grey), RGB(255, 255, 255)));
    light.SetSkin(7); // an unknown skin is the dark one
    EXPECT_EQ(light.GetSkin(), CTradeComboboxEx::kSkinDark);

    // Items: the chosen one on the marking colour with white ink, another on the face with the skin's ink.
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateBitmap(120, 40, 1, 32, nullptr));
    CBitmap* old = mem.SelectObject(&bmp);
    DRAWITEMSTRUCT selected{
        ODT_COMBOBOX, kBoxId, 0, ODA_DRAWENTIRE, ODS_SELECTED, dark.m_hWnd, mem.GetSafeHdc(), CRect(0, 0, 120, 20), 0};
    DRAWITEMSTRUCT plain{ODT_COMBOBOX,          kBoxId, 1, ODA_DRAWENTIRE, 0, dark.m_hWnd, mem.GetSafeHdc(),
                         CRect(0, 20, 120, 40), 0};
    light.SetSkin(CTradeComboboxEx::kSkinLight);
    light.DrawItem(&selected);
    light.DrawItem(&plain);
    mem.SelectObject(old);
    auto pixel = [&](int x, int y) {
        const std::uint32_t p = bmp.GetBits()[static_cast<std::size_t>(y) * 120 + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    };
    auto inkIn = [&](int top, COLORREF back) {
        int ink = 0;
        for (int y = top; y < top + 20; ++y)
            for (int x = 0; x < 120; ++x)
                ink += pixel(x, y) != back;
        return ink;
    };
    EXPECT_EQ(pixel(118, 1), RGB(27, 119, 178));
    EXPECT_EQ(pixel(118, 21), RGB(255, 255, 255));
    EXPECT_GT(inkIn(0, RGB(27, 119, 178)), 10);
    EXPECT_GT(inkIn(20, RGB(255, 255, 255)), 10);
    EXPECT_EQ(pixel(100, 30), RGB(255, 255, 255)); // text left-aligned: nothing at the right end
}
