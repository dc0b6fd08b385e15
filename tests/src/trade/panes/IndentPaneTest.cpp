// The trade-list pane's frame: page controls, sizing edges, floating size and the painted pane in both themes
// (captions, separator, account column bands, signed and masked figures), saved as pictures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../support/Pump.h"
#include "../../../support/Snapshot.h"
#include "../../trading/TradeTestSupport.h"
#include "core/UserUsageHabit.h"
#include "marketdata/State.h"
#include "platform/wnd/SyntheticInput.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgIndent.h"
#include "trading/TradeData.h"
#include "ui/skin/ColorManager.h"

using namespace IndentColumns;

namespace {

struct Picture {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    COLORREF At(int x, int y) const {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    int Count(const CRect& box, COLORREF colour) const {
        int n = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                n += At(x, y) == colour ? 1 : 0;
        return n;
    }
};

Picture Take(CWnd& wnd, const std::string& name) {
    wnd.Invalidate();
    wnd.UpdateWindow();
    Picture p;
    CaptureWindowPixels(wnd.m_hWnd, p.pixels, p.width, p.height);
    SaveSnapshot(name, p.width, p.height, p.pixels.data(), p.width * 4);
    return p;
}

COLORREF Theme(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

class IndentPaneTest : public TradeSideTest {
protected:
    void SetUp() override {
        TradeSideTest::SetUp();
        gold = AddProduct(MakeSymbol(1, u"XAUUSD", u"XAU", 2));
        CState::GetInstance()->m_nTradeLoginFlag = 2;
        CState::GetInstance()->m_nMarketState = NET_STATE_CONNECTED;
        CUserUsageHabit::GetInstance()->SetSettingInt(u"IndentInfo", u"AccountHide", 0);
        ASSERT_TRUE(pane.Create(CDlgIndent::IDD, nullptr));
        pane.SetWindowPos(nullptr, 0, 0, 1200, 320, SWP_NOZORDER);
        pane.ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        pane.DestroyWindow();
        CState::GetInstance()->m_nTradeLoginFlag = 0;
        CState::GetInstance()->m_nMarketState = NET_STATE_NONE;
        CColorManager::GetInstance()->m_nTheme = 0;
        TradeSideTest::TearDown();
    }
    TradeProduct* gold = nullptr;
    CDlgIndent pane;
};

TEST_F(IndentPaneTest, PageControlsPerPage) {
    CtrlDll::CGridCtrl2* grids[INDENT_PAGE_COUNT] = {&pane.m_gridChiCang, &pane.m_gridGuaDan, &pane.m_gridTodayDeal,
                                                      &pane.m_gridTodayWin, &pane.m_gridRealInfo};
    pane.m_bExpand = TRUE;
    const struct {
        int page;
        int detail; // the detail grid shown, -1 none
    } cases[] = {{0, DETAIL_HOLDING}, {1, -1}, {2, -1}, {3, DETAIL_PROFIT}, {4, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        pane.m_nCurTab = c.page;
        pane.ShowPageControls();
        for (int i = 0; i < INDENT_PAGE_COUNT; ++i)
            EXPECT_EQ(grids[i]->IsWindowVisible() != FALSE, i == c.page);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(pane.m_gridDetail[i].IsWindowVisible() != FALSE, i == c.detail);
    }
}

TEST_F(IndentPaneTest, SizingOnlyFromTopAndBottom) {
    const struct {
        LRESULT hit, kept;
    } cases[] = {{HTLEFT, HTNOWHERE},       {HTRIGHT, HTNOWHERE},      {HTTOPLEFT, HTNOWHERE},
                 {HTTOPRIGHT, HTNOWHERE},   {HTBOTTOMLEFT, HTNOWHERE}, {HTBOTTOMRIGHT, HTNOWHERE},
                 {HTTOP, HTTOP},            {HTBOTTOM, HTBOTTOM},      {HTCLIENT, HTCLIENT}};
    for (const auto& c : cases)
        EXPECT_EQ(CDlgIndent::SizingHitCode(c.hit), c.kept) << c.hit;
}

TEST_F(IndentPaneTest, FloatSizeKeepsItsMinima) {
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    const struct {
        int width, height, expectWidth, expectHeight;
    } cases[] = {{1000, 200, 1130, 320}, {1129, 319, 1130, 320}, {1300, 400, 1300, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        habit->SetSettingInt(u"IndentInfo", u"FloatWidth", c.width);
        habit->SetSettingInt(u"IndentInfo", u"FloatHeight", c.height);
        pane.RestoreFloatSize();
        EXPECT_EQ(habit->m_nFloatWidth, c.expectWidth);
        EXPECT_EQ(habit->m_nFloatHeight, c.expectHeight);
    }
}

TEST_F(IndentPaneTest, DockedPanePicturesInBothThemes) {
    ZEP4_ACCOUNT_INFO& account = Store().GetAccount();
    account.Balance = 1000;
    account.Margin = 300;
    account.StopOutAmount = 50;
    Store().m_dTotalFloatProfit = 500;
    for (int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        CColorManager::GetInstance()->m_nTheme = theme;
        pane.m_bAccountHide = FALSE;
        CUserUsageHabit::GetInstance()->SetSettingInt(u"IndentInfo", u"AccountHide", 0);
        pane.UpdateAccountStrip();
        EXPECT_EQ(pane.m_strAccountValue[8], CString(u"500.00%"));
        for (int page = 0; page < INDENT_PAGE_COUNT; ++page) {
            pane.m_nCurTab = page;
            pane.ShowPageControls();
            const Picture p = Take(pane, "indent-pane-theme" + std::to_string(theme) + "-page" + std::to_string(page));
            ASSERT_EQ(p.width, 1200);
            const CRect& tab = pane.m_rcTabs[page];
            EXPECT_EQ(p.At(tab.left + 2, tab.top + 2), Theme(100)); // the selected caption's band
            EXPECT_EQ(p.At(240, 200), Theme(99));                    // the separator at x = 240
            EXPECT_EQ(p.At(3, pane.StripLabelRect(0).top + 5), Theme(95));
            EXPECT_EQ(p.At(3, pane.StripLabelRect(1).top + 5), Theme(97));
            EXPECT_EQ(p.At(3, pane.StripLabelRect(2).top + 5), Theme(95));
        }
        // A winning floating profit: ink in the rise colour in its value box, none in the fall colour.
        const Picture p = Take(pane, "indent-pane-theme" + std::to_string(theme) + "-figures");
        const CRect floating = pane.StripValueRect(6);
        EXPECT_GT(p.Count(floating, RiseColor()), 0);
        EXPECT_EQ(p.Count(floating, FallColor()), 0);

        // Masked figures: grey ink only inside the value boxes.
        CUserUsageHabit::GetInstance()->SetSettingInt(u"IndentInfo", u"AccountHide", 1);
        pane.UpdateAccountStrip();
        EXPECT_TRUE(pane.m_bAccountHide);
        const Picture masked = Take(pane, "indent-pane-theme" + std::to_string(theme) + "-masked");
        for (int k = 0; k < 8; ++k) {
            EXPECT_GT(masked.Count(pane.StripValueRect(k), RGB(153, 153, 153)), 0) << k;
            EXPECT_EQ(masked.Count(pane.StripLabelRect(k), RGB(153, 153, 153)), 0) << k;
        }
        EXPECT_EQ(masked.Count(pane.StripValueRect(6), RiseColor()), 0);
    }
}

} // namespace
