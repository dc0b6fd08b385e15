// The session controller's status panel: both forms and the status line by the trade channel's state, painted and
// saved as pictures; the pixels that carry the contract are checked.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/Picture.h"
#include "../../support/Pump.h"
#include "../../support/Snapshot.h"
#include "login/LoginDlg.h"
#include "platform/Resources.h"
#include "platform/wnd/SyntheticInput.h"
#include "SessionTestSupport.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeMessages.h"

namespace {

Picture Take(CWnd& wnd, const std::string& name) {
    wnd.Invalidate();
    PumpFor(30);
    Picture p;
    p.Take(wnd.m_hWnd, name);
    return p;
}

// The same, painted at once without running the message loop: a hot item lasts only until the pointer-leave message
// the offscreen platform sends (the real pointer is never over the window).
Picture TakeNow(CWnd& wnd, const std::string& name) {
    wnd.Invalidate();
    wnd.UpdateWindow();
    Picture p;
    p.Take(wnd.m_hWnd, name);
    return p;
}

constexpr COLORREF kPanel = RGB(212, 208, 199);
constexpr COLORREF kCaption = RGB(50, 72, 165);

class StatusPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseProgramTexts(0);
        RegisterResourceImages();
        BullionTradeStart(nullptr, "", "", 0, FALSE, u"Demo");
        m_pDlg = GetBullionTraderDlg();
        COPYDATASTRUCT data{};
        data.dwData = 1;
        m_pDlg->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    }
    void TearDown() override {
        m_pDlg->SendMessage(WM_CLOSE, 0, 0);
        delete m_pDlg;
    }
    CBullionTraderDlg* m_pDlg = nullptr;
};

TEST_F(StatusPanelTest, FullAndCompactFormsWithTheirFrameCaptionAndStatusLine) {
    GetTradeLoginDlg()->ShowStatusText(u"准备登录", FALSE);
    const Picture full = Take(*m_pDlg, "status_panel_full");
    ASSERT_EQ(full.width, 501);
    ASSERT_EQ(full.height, 164);
    EXPECT_EQ(full.At(0, 0), RGB(0, 0, 0));              // the frame
    EXPECT_EQ(full.At(500, 163), RGB(0, 0, 0));
    EXPECT_EQ(full.At(1, 1), kPanel);                    // the margin above the strip
    EXPECT_EQ(full.At(2, 2), kPanel);                    // the strip's frame
    EXPECT_EQ(full.At(420, 12), kCaption);               // inside the strip, past the items
    EXPECT_GT(full.InkIn(CRect(5, 4, 125, 20), kCaption), 20); // the title
    EXPECT_GT(full.InkIn(CRect(8, 25, 200, 45), kPanel), 20);  // the status line: the login window's text
    EXPECT_EQ(full.InkIn(CRect(3, 60, 498, 160), kPanel), 0);  // nothing below the line

    // The form box toggles the compact form.
    const CPoint form = m_pDlg->GetItemRect(CBullionTraderDlg::HOT_FORM).CenterPoint();
    m_pDlg->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(form.x, form.y));
    m_pDlg->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(form.x, form.y));
    EXPECT_FALSE(m_pDlg->IsFullForm());
    const Picture compact = Take(*m_pDlg, "status_panel_compact");
    EXPECT_EQ(compact.height, 90);
    EXPECT_EQ(compact.At(0, 89), RGB(0, 0, 0));
    m_pDlg->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(form.x, form.y));
    m_pDlg->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(form.x, form.y));
    EXPECT_TRUE(m_pDlg->IsFullForm());
}

TEST_F(StatusPanelTest, StatusLineFollowsTheTradeChannel) {
    CTextRes* pText = CTextRes::GetInstance();
    struct Case {
        const char* name;
        int state;
        int countdown;
        CString expected;
    } cases[] = {
        {"status_panel_connecting", CBullionTraderDlg::CHANNEL_CONNECTING, 0, pText->LoadStringW(12015)},
        {"status_panel_logged_in", CBullionTraderDlg::CHANNEL_LOGGED_IN, 0, pText->LoadStringW(8839)},
        {"status_panel_countdown", CBullionTraderDlg::CHANNEL_IDLE, 12, CString()},
    };
    CString countdown;
    countdown.Format(pText->LoadStringW(23221).GetString(), 12);
    cases[2].expected = countdown;
    CRect line(8, 25, 300, 45);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_pDlg->SetChannelStateForTest(c.state, c.countdown);
        EXPECT_EQ(m_pDlg->GetStatusLine(), c.expected);
        const Picture p = Take(*m_pDlg, c.name);
        EXPECT_GT(p.InkIn(line, kPanel), 20);
    }
    m_pDlg->SetChannelStateForTest(CBullionTraderDlg::CHANNEL_IDLE, 0);
}

TEST_F(StatusPanelTest, HotItemsAndCaptionDrag) {
    const CRect close = m_pDlg->GetItemRect(CBullionTraderDlg::HOT_CLOSE);
    CBitmap closeStrip;
    EXPECT_TRUE(closeStrip.LoadBitmap(33522));
    BITMAP bm{};
    closeStrip.GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 48) << close.left << "," << close.top;
    m_pDlg->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(close.CenterPoint().x, close.CenterPoint().y));
    EXPECT_EQ(m_pDlg->GetHotItem(), CBullionTraderDlg::HOT_CLOSE);
    const Picture hot = TakeNow(*m_pDlg, "status_panel_close_hot");
    m_pDlg->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(250, 100));
    EXPECT_EQ(m_pDlg->GetHotItem(), CBullionTraderDlg::HOT_NONE);
    const Picture cold = TakeNow(*m_pDlg, "status_panel_close_cold");
    // The hot close box is drawn from the strip's second image: some pixel of the box changes, none outside it.
    int changedInside = 0, changedOutside = 0;
    for (int y = close.top - 4; y < close.bottom + 4; ++y)
        for (int x = close.left - 4; x < close.right + 4; ++x)
            if (hot.At(x, y) != cold.At(x, y))
                ++(close.PtInRect(CPoint(x, y)) ? changedInside : changedOutside);
    EXPECT_GT(changedInside, 0);
    EXPECT_EQ(changedOutside, 0);

    CRect window;
    m_pDlg->GetWindowRect(&window);
    const CPoint strip(window.left + 60, window.top + 10); // the title: no item there
    EXPECT_EQ(m_pDlg->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(strip.x, strip.y)), HTCAPTION);
    const CPoint item = m_pDlg->GetItemRect(CBullionTraderDlg::HOT_POSITIONS).CenterPoint();
    EXPECT_EQ(m_pDlg->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(window.left + item.x, window.top + item.y)), HTCLIENT);
    EXPECT_EQ(m_pDlg->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(window.left + 250, window.top + 100)), HTCLIENT);

    // The close box hides the panel.
    m_pDlg->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(close.CenterPoint().x, close.CenterPoint().y));
    m_pDlg->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(close.CenterPoint().x, close.CenterPoint().y));
    EXPECT_FALSE(m_pDlg->IsWindowVisible());
}

} // namespace
