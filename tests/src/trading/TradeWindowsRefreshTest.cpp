// The trading module's fan-out to the trade windows the controller owns: names after the product data or the name
// mode changed, skins after a theme change, the mini mode's data handler, the trade-event ticker of the status bar,
// the message centre at a queued notice and the contract sheet.

#include <gtest/gtest.h>

#include <functional>

#include "SessionTestSupport.h"
#include "TradeTestSupport.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "marketdata/ServerClock.h"
#include "prefs/DlgSpecifications.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/Pump.h"
#include "trade/panes/DlgAccount.h"
#include "trade/panes/DlgIndent.h"
#include "trade/panes/DlgMiniMode.h"
#include "trade/tickets/DlgFlashTradeShow.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeMessageCenter.h"
#include "trading/TradeMessages.h"
#include "trading/TradeModule.h"
#include "frame/QDStatusBar.h"
#include "web/WebMsgManager.h"
#include "web/WebPageDlg.h"
#include "web/WebPageDlg1.h"

namespace {

constexpr COLORREF kUntouched = RGB(1, 2, 3);

// Ends the contract sheet when it runs modally, keeping the code it was opened for.
class SheetCloser : public CWnd {
public:
    SheetCloser() {
        CreateEx(0, nullptr, u"sheet closer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 20);
    }
    ~SheetCloser() override {
        if (m_hWnd)
            DestroyWindow();
    }
    std::vector<int> codes;

protected:
    void OnTimer(UINT_PTR) override {
        if (auto* sheet = dynamic_cast<CDlgSpecifications*>(CWnd::GetActiveWindow())) {
            codes.push_back(sheet->m_nCode);
            sheet->EndDialog(IDOK);
        }
    }
};

class TradeWindowsRefreshTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        ResetTradeSide();
        UseProgramTexts(0);
        CLangPublic::GetInstance()->m_nLangType = 0;
        CConfig::GetInstance()->m_nNameMode = 0;
        ASSERT_TRUE(BullionTradeStart(nullptr, "", "", 0, FALSE, u"Demo"));
        m_pDlg = GetBullionTraderDlg();
        ASSERT_NE(m_pDlg, nullptr);
        ZEP4_DATA_SYMBOL s = MakeSymbol(1, u"XAUUSD", u"XAU", 2);
        ASSERT_NE(AddProduct(s), nullptr);
        AddDictSymbol(CodeIdOf("XAU"), u"XAU", 2, 1, u"黄金");
    }
    void TearDown() override {
        CloseSessionController();
        CConfig::GetInstance()->m_nNameMode = 0;
        ResetTradeSide();
        ProgramFolderFixture::TearDown();
    }
    CDlgMiniMode* Mini() { return dynamic_cast<CDlgMiniMode*>(TradeModule::GetInstance()->m_pMiniModeWnd); }

    CBullionTraderDlg* m_pDlg = nullptr;
};

// A status bar on a window of its own, as the main frame holds it.
struct BarHost {
    CWnd host;
    CQDStatusBar bar;
    BarHost() {
        host.CreateEx(0, nullptr, u"bar host", WS_POPUP, CRect(0, 0, 900, CQDStatusBar::kHeight), nullptr, 0);
        bar.Create(&host);
        bar.Init();
    }
    ~BarHost() {
        if (bar.m_hWnd)
            bar.DestroyWindow();
        host.DestroyWindow();
    }
};

TradeRowInfo GoldRecord() {
    TradeRowInfo record;
    record.time = 1765800000;
    record.strType = u"市价开仓";
    record.strContent = u"黄金 买入 0.10手";
    record.strContentBig5 = u"黃金 買入 0.10手";
    record.strSymbol = "XAUUSD";
    return record;
}

// After the name mode changed every trade window shows the names of the new mode: the pane's order row, the
// ticket's caption and product list, the mini mode's product list, the status bar's last message.
TEST_F(TradeWindowsRefreshTest, ProductNamesFollowTheNameModeInEveryTradeWindow) {
    BarHost bar;
    CDlgIndent* pane = m_pDlg->m_pDlgIndent;
    CDlgOdd* ticket = m_pDlg->m_pDlgOdd;
    ASSERT_TRUE(pane && pane->m_hWnd && ticket && ticket->m_hWnd && Mini() && Mini()->m_hWnd);
    ZEP4_DATA_ORDER order;
    order.id = 77;
    order.symbol = u"XAUUSD";
    order.type = 2;
    order.status = 1;
    order.volume = 0.1;
    CTradeData::GetInstance()->AddOrUpdateOrder(order);
    pane->InsertOrderRow(order);
    ASSERT_EQ(pane->m_gridGuaDan.GetItemText(1, IndentColumns::ORDER_PRODUCT), CString(u"黄金"));
    TradeRowInfo record = GoldRecord();
    m_pDlg->SendMessage(WM_TRADE_EVENT_RECORD, reinterpret_cast<WPARAM>(&record), 0);
    ASSERT_EQ(bar.bar.GetMessageText(), CString(u"黄金 买入 0.10手"));
    ticket->SetWindowText(u"stale");

    CConfig::GetInstance()->m_nNameMode = 2;
    TestLog log("refresh-trade-windows");
    RefreshTradeWindows();

    EXPECT_EQ(pane->m_gridGuaDan.GetItemText(1, IndentColumns::ORDER_PRODUCT), CString(u"XAU"));
    CString caption;
    ticket->GetWindowText(caption);
    EXPECT_EQ(caption, CTextRes::GetInstance()->LoadStringW(46207));
    EXPECT_TRUE(log.Has("CDlgMiniMode:OnDataUpdate wParam=13"));
    EXPECT_EQ(bar.bar.GetMessageText(), CString(u"XAU 买入 0.10手"));
}

// Each trade window that has one re-applies the skin of the theme; the windows of a theme change and of an account
// switch are the same.
TEST_F(TradeWindowsRefreshTest, EveryTradeWindowTakesTheSkinAgain) {
    struct Window {
        const char* name;
        std::function<COLORREF&()> colour; // a colour the window's skin sets
    };
    const Window windows[] = {
        {"trade-list pane", [&]() -> COLORREF& { return m_pDlg->m_pDlgIndent->m_gridChiCang.m_crGridLineColour; }},
        {"order ticket", [&]() -> COLORREF& { return m_pDlg->m_pDlgOdd->m_radioBuy.m_clrFill; }},
        {"stop levels", [&]() -> COLORREF& { return m_pDlg->m_pDlgStopLoseWin->m_chkStopLoss.m_clrBk; }},
        {"close position", [&]() -> COLORREF& { return m_pDlg->m_pDlgPingCang->m_radioBuy.m_clrFill; }},
        {"one-click pop-up", [&]() -> COLORREF& { return m_pDlg->m_pDlgFlashTrade->m_buttonAction.m_clrBk; }},
        {"mini mode", [&]() -> COLORREF& { return Mini()->m_buttonBottom.m_clrBk; }},
    };
    for (const Window& w : windows)
        w.colour() = kUntouched;
    m_pDlg->m_pDlgAccount->m_gridSummary.SetGridBkColor(kUntouched);

    RefreshAllTradeDialogs();

    for (const Window& w : windows)
        EXPECT_NE(w.colour(), kUntouched) << w.name;
    EXPECT_NE(m_pDlg->m_pDlgAccount->m_gridSummary.GetGridBkColor(), kUntouched) << "account panel";
}

// The main view's data codes reach the mini mode's handler when the window exists; without it the code comes back.
TEST_F(TradeWindowsRefreshTest, DataCodesReachTheMiniModeWhileItExists) {
    TestLog log("mini-forward");
    EXPECT_EQ(ForwardDataUpdateToMiniMode(13), 0);
    EXPECT_TRUE(log.Has("CDlgMiniMode:OnDataUpdate wParam=13"));
    CWnd* mini = TradeModule::GetInstance()->m_pMiniModeWnd;
    TradeModule::GetInstance()->m_pMiniModeWnd = nullptr;
    EXPECT_EQ(ForwardDataUpdateToMiniMode(13), 13);
    EXPECT_EQ(ForwardDataUpdateToMiniMode(40), 40);
    TradeModule::GetInstance()->m_pMiniModeWnd = mini;
}

// A trade event shows in the status bar's ticker; the login information of the next account empties it.
TEST_F(TradeWindowsRefreshTest, TradeEventsReachTheTickerUntilTheAccountChanges) {
    BarHost bar;
    TradeRowInfo record = GoldRecord();
    m_pDlg->SendMessage(WM_TRADE_EVENT_RECORD, reinterpret_cast<WPARAM>(&record), 0);
    EXPECT_EQ(bar.bar.GetMessageText(), CString(u"黄金 买入 0.10手"));
    EXPECT_EQ(bar.bar.GetMessageTime(), FormatServerTime(record.time));
    // A message without its record changes nothing.
    m_pDlg->SendMessage(WM_TRADE_EVENT_RECORD, 0, 0);
    EXPECT_EQ(bar.bar.GetMessageText(), CString(u"黄金 买入 0.10手"));

    ZEP4_USERLOGININFO info;
    info.AccID = 31000002;
    info.GroupID = 3;
    m_pDlg->OnLoginResult(0, &info);
    EXPECT_TRUE(bar.bar.GetMessageText().IsEmpty());
    EXPECT_TRUE(bar.bar.GetMessageTime().IsEmpty());
}

// A queued notice opens the message centre signed on afresh, the latest-notice pop-up hidden.
TEST_F(TradeWindowsRefreshTest, QueuedNoticeOpensTheMessageCentre) {
    ASSERT_NE(m_pDlg->m_pWebMsgManager, nullptr);
    ASSERT_TRUE(g_pWebPageDlg && g_pWebPageDlg->m_hWnd && g_pWebPageDlg1 && g_pWebPageDlg1->m_hWnd);
    g_pWebPageDlg->ShowWindow(SW_SHOW);
    g_pWebPageDlg1->ShowWindow(SW_HIDE);
    g_pWebPageDlg1->m_bOpenedFromOutside = 0;
    TradeModule::ShowQueuedNotice(4711);
    EXPECT_FALSE(g_pWebPageDlg->IsWindowVisible());
    EXPECT_TRUE(g_pWebPageDlg1->IsWindowVisible());
    EXPECT_EQ(g_pWebPageDlg1->m_bOpenedFromOutside, 1);
    EXPECT_EQ(g_pWebPageDlg1->m_nWantedId, 4711);
    g_pWebPageDlg1->ShowWindow(SW_HIDE);
}

// The contract sheet opens modally for a product the trade side knows; an unknown code opens nothing.
TEST_F(TradeWindowsRefreshTest, ContractSheetOnlyForAKnownProduct) {
    struct Case {
        const char* name;
        int code;
        bool shown;
    } cases[] = {{"gold", CodeIdOf("XAU"), true}, {"unknown code", CodeIdOf("ZZZ"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetCloser closer;
        ShowContractSpecifications(c.code);
        if (c.shown) {
            ASSERT_EQ(closer.codes.size(), 1u);
            EXPECT_EQ(closer.codes[0], c.code);
        } else {
            EXPECT_TRUE(closer.codes.empty());
        }
    }
}

class TradeModuleValuesTest : public ProgramFolderFixture {};

TEST_F(TradeModuleValuesTest, MetalCodesComeFromTheClientConfiguration) {
    CopyShipped("config/qdclt.ini");
    EXPECT_EQ(TradeModule::GetXauusdCode(), CString(u"XAUUSD"));
    EXPECT_EQ(TradeModule::GetXagusdCode(), CString(u"XAGUSD"));
}

} // namespace
