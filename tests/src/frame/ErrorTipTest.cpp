#include "frame/ErrorTip.h"

#include <gtest/gtest.h>

#include "platform/Controls.h"
#include "platform/wnd/SyntheticInput.h"
#include "support/Pump.h"

namespace {

// A dialog-like window with the input control 1370.
struct Host {
    CWnd dlg;
    CEdit input;
    Host() {
        dlg.CreateEx(0, nullptr, u"dialog", WS_POPUP | WS_VISIBLE, CRect(100, 100, 400, 300), nullptr, 0);
        input.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(20, 20, 180, 44), &dlg, kErrorTipControlId);
    }
    ~Host() {
        RemoveErrorTip(dlg.m_hWnd);
        dlg.DestroyWindow();
    }
    // The tool tip windows the dialog owns.
    int TipWindows() {
        struct Count {
            HWND owner;
            int n = 0;
        } count{dlg.m_hWnd};
        ::EnumWindows(
            [](HWND h, LPARAM lp) -> BOOL {
                auto* c = reinterpret_cast<Count*>(lp);
                CWnd* w = CWnd::FromHandle(h);
                c->n += w && w->GetOwner() && w->GetOwner()->m_hWnd == c->owner &&
                        w->GetClassName() == CString(u"tooltips_class32");
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&count));
        return count.n;
    }
    // Rests the pointer on the input control long enough for the tip to come up.
    void Hover() {
        CRect rc;
        input.GetWindowRect(&rc);
        SimulateMouseInput(WM_MOUSEMOVE, rc.CenterPoint());
        SimulateMouseInput(WM_MOUSEMOVE, CPoint(rc.CenterPoint().x + 1, rc.CenterPoint().y));
        PumpFor(250);
    }
};

} // namespace

TEST(ErrorTip, WithoutATipUpdateAndRemoveChangeNothing) {
    Host host;
    EXPECT_TRUE(UpdateErrorTip(host.dlg.m_hWnd, u"text"));
    EXPECT_TRUE(RemoveErrorTip(host.dlg.m_hWnd));
    EXPECT_EQ(FindErrorTip(host.dlg.m_hWnd), nullptr);
    EXPECT_EQ(host.TipWindows(), 0);
    // A dead dialog or one without control 1370 is no fault either.
    CWnd bare;
    bare.CreateEx(0, nullptr, u"bare", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0);
    EXPECT_TRUE(ShowErrorTip(bare.m_hWnd, u"text"));
    EXPECT_EQ(FindErrorTip(bare.m_hWnd), nullptr);
    bare.DestroyWindow();
    EXPECT_TRUE(ShowErrorTip(bare.m_hWnd, u"text"));
    EXPECT_TRUE(RemoveErrorTip(bare.m_hWnd));
}

TEST(ErrorTip, OneTipPerControlShownOnHoverUpdatedAndRemoved) {
    Host host;
    EXPECT_TRUE(ShowErrorTip(host.dlg.m_hWnd, u"first"));
    EXPECT_TRUE(ShowErrorTip(host.dlg.m_hWnd, u"second"));
    EXPECT_EQ(host.TipWindows(), 1);
    CToolTipCtrl* tip = FindErrorTip(host.dlg.m_hWnd);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetToolCount(), 1);
    EXPECT_EQ(tip->GetTitleIcon(), TTI_ERROR);
    EXPECT_TRUE(tip->GetTitle().IsEmpty());
    EXPECT_TRUE(tip->GetStyle() & TTS_CLOSE);

    // The tool subclasses the control: hovering it shows the tip without any relay by the dialog.
    host.Hover();
    EXPECT_TRUE(tip->IsShown());
    EXPECT_EQ(tip->GetShownText(), CString(u"second"));
    EXPECT_TRUE(UpdateErrorTip(host.dlg.m_hWnd, u"third"));
    EXPECT_EQ(tip->GetShownText(), CString(u"third"));

    const HWND tipWnd = tip->m_hWnd;
    EXPECT_TRUE(RemoveErrorTip(host.dlg.m_hWnd));
    EXPECT_FALSE(::IsWindow(tipWnd));
    EXPECT_EQ(FindErrorTip(host.dlg.m_hWnd), nullptr);
    EXPECT_EQ(host.TipWindows(), 0);
    host.Hover(); // no tip left to relay to
    EXPECT_EQ(host.TipWindows(), 0);
}
