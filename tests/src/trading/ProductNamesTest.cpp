// A product's name in every window follows the interface language on a running switch: 现货黄金 in simplified
// Chinese, 現貨黃金 in traditional Chinese, Spot Gold in English; the header click's English names under every
// language. The trade list's row, the status bar's trade message, the dictionary's shown
// name (the quote list, the chart title, the keyboard wizard) and the trade side's show name (the close and stop
// windows, the ticket's title) are read after each switch.

#include <gtest/gtest.h>

#include <string>

#include "SessionTestSupport.h"
#include "TradeTestSupport.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "frame/QDStatusBar.h"
#include "marketdata/Data.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/Contrast.h"
#include "support/Picture.h"
#include "support/Pump.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/DlgOdd.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeMessageCenter.h"
#include "trading/TradeMessages.h"
#include "trading/TradeModule.h"

namespace {

constexpr const char16_t* kNames[3] = {u"现货黄金", u"現貨黃金", u"Spot Gold"};

std::string U8(const CString& text) {
    return CStringToUtf8(text);
}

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

class ProductNamesTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        ResetTradeSide();
        UseProgramTexts(0);
        ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
        CConfig::GetInstance()->m_nNameMode = 0;
        ASSERT_TRUE(BullionTradeStart(nullptr, "", "", 0, FALSE, u"Demo"));
        m_pDlg = GetBullionTraderDlg();
        ASSERT_NE(m_pDlg, nullptr);
        ZEP4_DATA_SYMBOL s = MakeSymbol(1, u"XAUUSD", u"XAU", 2);
        ASSERT_NE(AddProduct(s), nullptr);
        AddAllWeekTradingTimes(1);
        m_nCode = CodeIdOf("XAU");
        AddDictSymbol(m_nCode, u"XAU", 2, 1, kNames[0]);
        SymbolInfo& info = *CData::GetInstance()->m_dict.m_mapSymbols[m_nCode];
        SetWide(info.szNameBig5, kNames[1]);
        SetWide(info.szNameEn, kNames[2]);
    }
    void TearDown() override {
        CloseSessionController();
        CConfig::GetInstance()->m_nNameMode = 0;
        CLangPublic::GetInstance()->SetLanguage(0);
        ResetTradeSide();
        ProgramFolderFixture::TearDown();
    }
    // A running switch as the program makes it: the language, its notification to the registered windows, and the
    // relays of that notification (the main view's texts, the login window's trade windows).
    void SwitchTo(int language) {
        ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(language));
        PumpFor(30);
        CConfig::GetInstance()->RefreshTexts();
        m_pDlg->ApplyUiLanguage();
        PumpFor(30);
    }

    CBullionTraderDlg* m_pDlg = nullptr;
    int m_nCode = 0;
};

// The trading side's language code (the ticket's English caption and tab, the price-line menu) and the web
// addresses' section follow the interface from the start and through every switch.
TEST_F(ProductNamesTest, TheTradingSidesLanguageCodeFollowsTheInterface) {
    EXPECT_EQ(TradeModule::GetInstance()->m_nLangCode, 2) << "at the start, in simplified Chinese";
    EXPECT_EQ(CClientConfig::GetInstance()->m_nUrlLang, 2);
    const struct {
        int language, code;
    } steps[] = {{2, 1}, {1, 3}, {0, 2}, {2, 1}};
    for (const auto& s : steps) {
        SCOPED_TRACE("language " + std::to_string(s.language));
        SwitchTo(s.language);
        EXPECT_EQ(TradeModule::GetInstance()->m_nLangCode, s.code);
        EXPECT_EQ(CClientConfig::GetInstance()->m_nUrlLang, s.code);
    }
}

TEST_F(ProductNamesTest, EveryWindowNamesTheProductInTheInterfaceLanguageAfterARunningSwitch) {
    BarHost bar;
    CDlgIndent* pane = m_pDlg->m_pDlgIndent;
    ASSERT_TRUE(pane && pane->m_hWnd);
    ZEP4_DATA_ORDER order;
    order.id = 77;
    order.symbol = u"XAUUSD";
    order.type = 2;
    order.status = 1;
    order.volume = 0.1;
    CTradeData::GetInstance()->AddOrUpdateOrder(order);
    pane->InsertOrderRow(order);
    TradeRowInfo record;
    record.time = 1765800000;
    record.strType = u"市价开仓";
    record.strContent = u"现货黄金 买入 0.10手";
    record.strContentBig5 = u"現貨黃金 買入 0.10手";
    record.strContentEn = u"现货黄金 Buy 0.10 lots"; // as written under a Chinese name mode before
    record.strSymbol = "XAUUSD";
    CTradeMessageCenter::GetInstance()->ClearMessages();
    CTradeMessageCenter::GetInstance()->AddMessage(record); // the centre keeps it; a switch shows it anew
    m_pDlg->SendMessage(WM_TRADE_EVENT_RECORD, reinterpret_cast<WPARAM>(&record), 0);
    ASSERT_EQ(U8(pane->m_gridGuaDan.GetItemText(1, IndentColumns::ORDER_PRODUCT)), U8(kNames[0]));

    const struct {
        int language, mode;
        int names; // which of kNames every window shows
    } steps[] = {{2, 0, 2}, {1, 1, 1}, {2, 0, 2}, {0, 0, 0}, {0, 2, 2}, {1, 2, 2}};
    for (const auto& s : steps) {
        SCOPED_TRACE("language " + std::to_string(s.language) + ", mode " + std::to_string(s.mode));
        if (s.mode == 2 && CConfig::GetInstance()->m_nNameMode != 2) {
            CConfig::GetInstance()->CycleNameMode(); // the lists' header click
            RefreshTradeWindows();
        }
        SwitchTo(s.language);
        ASSERT_EQ(CConfig::GetInstance()->m_nNameMode, s.mode);
        const std::string name = U8(kNames[s.names]);

        EXPECT_EQ(U8(pane->m_gridGuaDan.GetItemText(1, IndentColumns::ORDER_PRODUCT)), name) << "trade list";
        EXPECT_EQ(U8(bar.bar.GetMessageText()).rfind(name, 0), 0u) << "trade message: " << U8(bar.bar.GetMessageText());
        SymbolInfo info;
        ASSERT_TRUE(CData::GetInstance()->m_dict.GetCodeInfo(m_nCode, info));
        EXPECT_EQ(U8(info.szName), name) << "the quote list's and the chart's name";
        EXPECT_EQ(U8(CTradeData::GetInstance()->GetSymbolShowName("XAUUSD")), name) << "close and stop windows";

        // The trade list as it shows: the order row's product cell holds the name's ink.
        pane->ShowWindow(SW_SHOW);
        pane->m_gridGuaDan.ShowWindow(SW_SHOW);
        pane->m_gridGuaDan.Invalidate();
        PumpFor(30);
        Picture p;
        ASSERT_TRUE(p.Take(pane->m_gridGuaDan.m_hWnd, "product-names-trade-list-" + std::to_string(s.language) +
                                                          "-mode" + std::to_string(s.mode)));
        CRect cell;
        ASSERT_TRUE(pane->m_gridGuaDan.GetCellRect(1, IndentColumns::ORDER_PRODUCT, &cell));
        EXPECT_GT(p.InkIn(cell, Contrast::BackgroundIn(p, cell)), 10) << "no name drawn in the product cell";
    }
    CTradeMessageCenter::GetInstance()->ClearMessages();
}

} // namespace
