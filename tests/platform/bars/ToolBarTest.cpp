#include "platform/ToolBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/WindowDC.h"
#include "platform/wnd/SyntheticInput.h"
#include "support/Pump.h"
#include "support/Snapshot.h"

namespace {

// A frame that records the commands of its bars and answers their tip requests from a table.
class OwnerFrame : public CBarFrameWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND && lParam != 0) {
            commands.push_back(LOWORD(wParam));
            return 0;
        }
        if (message == WM_NOTIFY) {
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            if (info->hdr.code == TTN_NEEDTEXTW) {
                if (info->hdr.idFrom == kCopiedTip) {
                    const std::u16string text = u"copied";
                    text.copy(info->szText, text.size());
                } else if (info->hdr.idFrom == kPointedTip) {
                    info->lpszText = u"pointed";
                }
                return 0;
            }
        }
        return CBarFrameWnd::WindowProc(message, wParam, lParam);
    }
    static constexpr UINT kCopiedTip = 700;
    static constexpr UINT kPointedTip = 701;
    std::vector<UINT> commands;
};

struct FrameHost {
    OwnerFrame& frame = *new OwnerFrame; // deletes itself with its window
    FrameHost() { frame.Create(nullptr, u"owner", WS_POPUP | WS_VISIBLE, CRect(100, 100, 500, 300)); }
    ~FrameHost() {
        if (frame.m_hWnd)
            frame.DestroyWindow();
    }
};

CPoint Centre(const CToolBar& bar, int index) {
    CRect rc;
    bar.GetItemRect(index, &rc);
    return rc.CenterPoint();
}

void Click(CToolBar& bar, CPoint down, CPoint up) {
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
}

// Rows and widths of the layout: separators are narrow, hidden buttons take no room, a wrapped button ends its
// row, and a list-style button with a caption is its text extent plus the gap wide.
TEST(ToolBar, LaysButtonsOutInRows) {
    FrameHost host;
    CToolBar bar;
    ASSERT_TRUE(bar.Create(&host.frame));
    const UINT ids[] = {10, 0, 11, 12, 13, 14};
    ASSERT_TRUE(bar.SetButtons(ids, 6));
    bar.SetSizes(CSize(23, 22), CSize(16, 15));
    bar.HideButton(12);
    bar.SetButtonStyle(3, bar.GetButtonStyle(3) | TBBS_WRAPPED); // hidden, but still ends the row
    struct Case {
        int index;
        CRect rect;
    };
    const Case cases[] = {
        {0, CRect(2, 2, 25, 24)}, {1, CRect(25, 2, 33, 24)}, {2, CRect(33, 2, 56, 24)},
        {3, CRect(0, 0, 0, 0)},   {4, CRect(2, 24, 25, 46)}, {5, CRect(25, 24, 48, 46)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        CRect rc;
        bar.GetItemRect(c.index, &rc);
        EXPECT_EQ(rc, c.rect);
    }
    EXPECT_EQ(bar.CalcHeight(), 2 + 22 + 22 + 2);
    EXPECT_EQ(bar.HitTest(CPoint(29, 10)), -1); // the separator
    EXPECT_EQ(bar.HitTest(CPoint(30, 30)), 5);
    EXPECT_FALSE(bar.HideButton(99));

    bar.ModifyControlStyle(0, TBSTYLE_LIST);
    bar.SetButtonText(0, u"Daily");
    CClientDC dc(&bar);
    dc.SelectStockObject(DEFAULT_GUI_FONT);
    CRect rc;
    bar.GetItemRect(0, &rc);
    EXPECT_EQ(rc.Width(), dc.GetTextExtent(CString(u"Daily")).cx + CToolBar::kListTextGap);
    bar.GetItemRect(2, &rc);
    EXPECT_EQ(rc.Width(), 23); // no caption: the button size
}

TEST(ToolBar, ResourceGivesCommandsAndOneImagePerButton) {
    RegisterResourceImages();
    FrameHost host;
    CToolBar bar;
    ASSERT_TRUE(bar.Create(&host.frame));
    EXPECT_FALSE(bar.LoadToolBar(1)); // no such tool bar: nothing changes
    EXPECT_EQ(bar.GetCount(), 0);
    ASSERT_TRUE(bar.LoadToolBar(216));
    ASSERT_EQ(bar.GetCount(), 29);
    for (int i = 0; i < 29; ++i) {
        UINT id = 0, style = 0;
        int image = -1;
        bar.GetButtonInfo(i, id, style, image);
        EXPECT_EQ(id, i < 28 ? 699u + i : 729u);
        EXPECT_EQ(image, i);
    }
    ASSERT_NE(bar.GetImageList(), nullptr);
    EXPECT_EQ(bar.GetImageList()->GetImageCount(), 29);
    EXPECT_EQ(bar.GetImageSize(), CSize(16, 16));
    EXPECT_EQ(bar.CommandToIndex(729), 28);
    EXPECT_EQ(bar.CommandToIndex(727), -1);
}

// A click is a press and a release on the same button; the owner gets its command once.
TEST(ToolBar, ClickSendsTheCommandToTheOwner) {
    FrameHost host;
    CToolBar bar;
    ASSERT_TRUE(bar.Create(&host.frame));
    const UINT ids[] = {31, 32, 33};
    bar.SetButtons(ids, 3);
    host.frame.RecalcLayout();
    Click(bar, Centre(bar, 1), Centre(bar, 1));
    Click(bar, Centre(bar, 0), Centre(bar, 2));   // released elsewhere
    Click(bar, CPoint(300, 10), CPoint(300, 10)); // beside the buttons
    bar.HideButton(33);
    Click(bar, CPoint(60, 12), CPoint(60, 12)); // where the hidden button was
    EXPECT_EQ(host.frame.commands, std::vector<UINT>{32});
}

TEST(ToolBar, TipsComeFromTheOwner) {
    FrameHost host;
    CToolBar bar;
    ASSERT_TRUE(bar.CreateEx(&host.frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOOLTIPS));
    const UINT ids[] = {OwnerFrame::kCopiedTip, OwnerFrame::kPointedTip, 702, 0};
    bar.SetButtons(ids, 4);
    EXPECT_EQ(bar.GetTipText(0), CString(u"copied"));
    EXPECT_EQ(bar.GetTipText(1), CString(u"pointed"));
    EXPECT_EQ(bar.GetTipText(2), CString()); // the owner has none, nor the resources
    EXPECT_EQ(bar.GetTipText(3), CString()); // a separator
}

TEST(ToolBar, PressButtonMessageSetsAndClearsThePressedState) {
    FrameHost host;
    CToolBar bar;
    ASSERT_TRUE(bar.Create(&host.frame));
    const UINT ids[] = {718, 719};
    bar.SetButtons(ids, 2);
    EXPECT_TRUE(bar.SendMessage(TB_PRESSBUTTON, 719, MAKELONG(1, 0)));
    EXPECT_TRUE(bar.IsButtonPressed(719));
    EXPECT_FALSE(bar.IsButtonPressed(718));
    EXPECT_TRUE(bar.SendMessage(TB_PRESSBUTTON, 719, MAKELONG(0, 0)));
    EXPECT_FALSE(bar.IsButtonPressed(719));
    EXPECT_FALSE(bar.SendMessage(TB_PRESSBUTTON, 999, MAKELONG(1, 0)));
}

// A floated bar leaves the frame's layout, sits in a frame captioned with its title and shows and hides with it;
// a hooked frame procedure sees the messages first and can change them, and a close only hides the frame.
TEST(ToolBar, FloatingFrameFollowsTheBarAndCanBeHooked) {
    FrameHost host;
    CToolBar bar;
    ASSERT_TRUE(bar.Create(&host.frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP));
    const UINT ids[] = {1, 2, 3, 4};
    bar.SetButtons(ids, 4);
    bar.SetButtonStyle(1, TBBS_WRAPPED);
    bar.SetWindowText(u"Tools");
    host.frame.RecalcLayout();
    EXPECT_EQ(host.frame.GetViewRect().top, bar.CalcHeight());

    bar.Float(CPoint(40, 60));
    CFloatBarFrame* floating = bar.GetFloatingFrame();
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(bar.GetParent(), floating);
    host.frame.RecalcLayout();
    EXPECT_EQ(host.frame.GetViewRect().top, 0);
    CString title;
    floating->GetWindowText(title);
    EXPECT_EQ(title, CString(u"Tools"));
    CRect client, window;
    floating->GetClientRect(&client);
    floating->GetWindowRect(&window);
    EXPECT_EQ(window.TopLeft(), CPoint(40, 60));
    EXPECT_EQ(client.Size(), CSize(2 + 23 + 23 + 2, 2 + 22 + 22 + 2));
    EXPECT_TRUE(bar.IsBarVisible());
    bar.ShowBar(FALSE);
    EXPECT_FALSE(floating->IsWindowVisible());
    bar.ShowBar(TRUE);
    EXPECT_TRUE(floating->IsWindowVisible());

    std::vector<std::string> seen;
    floating->SubclassFrameProc([&](CFloatBarFrame*, UINT m, WPARAM w, LPARAM l, const CFloatBarFrame::NextProc& next) {
        if (m == WM_SETTEXT) {
            seen.push_back("first");
            return next(m, w, reinterpret_cast<LPARAM>(u"Replaced"));
        }
        return next(m, w, l);
    });
    floating->SubclassFrameProc([&](CFloatBarFrame*, UINT m, WPARAM w, LPARAM l, const CFloatBarFrame::NextProc& next) {
        if (m == WM_SETTEXT || m == WM_CLOSE)
            seen.push_back(m == WM_CLOSE ? "close" : "second");
        return next(m, w, l);
    });
    bar.SetWindowText(u"Other");
    floating->GetWindowText(title);
    EXPECT_EQ(title, CString(u"Replaced"));
    floating->SendMessage(WM_CLOSE);
    EXPECT_EQ(seen, (std::vector<std::string>{"second", "first", "close"}));
    EXPECT_TRUE(IsWindow(floating->m_hWnd));
    EXPECT_FALSE(floating->IsWindowVisible());
}

// The icons of resource 216 are drawn inside their buttons and nothing is drawn between the rows' ends and the
// bar's edge.
TEST(ToolBar, PictureOfTheDrawingToolsInRowsOfThree) {
    RegisterResourceImages();
    FrameHost host;
    CToolBar bar;
    ASSERT_TRUE(bar.Create(&host.frame));
    ASSERT_TRUE(bar.LoadToolBar(216));
    for (int i = 2; i < bar.GetCount() - 1; i += 3)
        bar.SetButtonStyle(i, bar.GetButtonStyle(i) | TBBS_WRAPPED);
    bar.Float(CPoint(20, 20));
    bar.ShowBar(TRUE);
    PumpFor(30);
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(CaptureWindowPixels(bar.m_hWnd, pixels, width, height));
    SaveSnapshot("toolbar_drawing_tools", width, height, pixels.data(), width * 4);
    ASSERT_EQ(height, 2 + 10 * 23 + 2);
    const std::uint32_t face = pixels[0];
    auto inkIn = [&](const CRect& rc) {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                n += pixels[static_cast<std::size_t>(y) * width + x] != face;
        return n;
    };
    for (int i = 0; i < bar.GetCount(); ++i) {
        SCOPED_TRACE(i);
        CRect rc;
        bar.GetItemRect(i, &rc);
        EXPECT_EQ(rc.left, 2 + (i % 3) * 23);
        EXPECT_EQ(rc.top, 2 + (i / 3) * 23);
        EXPECT_GT(inkIn(rc), 10);
    }
    // The last row holds two buttons: its third place is empty, as is the margin around the rows.
    EXPECT_EQ(inkIn(CRect(2 + 2 * 23, 2 + 9 * 23, 2 + 3 * 23, 2 + 10 * 23)), 0);
    EXPECT_EQ(inkIn(CRect(0, 0, width, 2)), 0);
    EXPECT_EQ(inkIn(CRect(0, height - 2, width, height)), 0);
}

} // namespace
