// The one-click panel, the one-click pop-up, the close-position dialog and the stop-loss/take-profit dialog against a
// demo platform of the test's own: the session controller logs account 31000001 in, XAUUSD's price is frozen by the
// price hook and filed as the terminal's quote; what the platform did is read from the positions it pushes back
// (one position per order) and from the windows' answers.

#include <cstring>
#include <string>
#include <vector>

#include "src/trade/tickets/TradeWindowsServerFixture.h"
#include "src/ui/widgets/WidgetTestSupport.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/TradeWndEx.h"

namespace {

class OneClickServerTest : public TradeWindowsServerFixture {};

TEST_F(OneClickServerTest, ThePanelTradesByItsModeWithOneOrderPerClickOrDoubleClick) {
    HostedScreen host(360, 230);
    CTradeWndEx panel;
    host.screen.AddWnd(&panel, nullptr, TRUE, CRect(0, 0, 360, 230));
    struct Case {
        int mode;
        bool dbl;
        bool sell;
    } cases[] = {{1, false, false}, {2, true, true}, {1, true, true}};
    int orders = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.dbl ? " double" : " single"));
        CTradeData::GetInstance()->m_settings.TradeMode = c.mode;
        panel.SetProduct(GoldCode());
        panel.m_editLots.SetWindowTextW(u"0.10");
        CPriceButtonEx& button = c.sell ? panel.m_btnSell : panel.m_btnBuy;
        button.OnMouseEnter();
        button.OnLButtonDown(5, 5);
        button.OnLButtonUp(5, 5);
        if (c.dbl) {
            button.OnLButtonDblClk(5, 5);
            button.OnLButtonUp(5, 5);
        }
        button.OnMouseLeave();
        ASSERT_TRUE(WaitPopUp());
        ++orders;
        CDlgFlashTradeShow* popUp = controller->m_pDlgFlashTrade;
        EXPECT_EQ(popUp->m_nResult, 0);
        EXPECT_TRUE(popUp->m_bSuccess);
        // A second order would have opened a second position by now.
        PumpFor(1000);
        EXPECT_EQ(Positions(), orders);
    }
}

TEST_F(OneClickServerTest, NormalModeOpensTheTicketAndABusyPopUpRefusesAnotherOrder) {
    HostedScreen host(360, 230);
    CTradeWndEx panel;
    host.screen.AddWnd(&panel, nullptr, TRUE, CRect(0, 0, 360, 230));
    CTradeData::GetInstance()->m_settings.TradeMode = 0;
    panel.SetProduct(GoldCode());
    panel.m_btnBuy.OnMouseEnter();
    panel.m_btnBuy.OnLButtonDown(5, 5);
    panel.m_btnBuy.OnLButtonUp(5, 5);
    EXPECT_TRUE(controller->m_pDlgOdd->IsWindowVisible());
    controller->m_pDlgOdd->ShowWindow(SW_HIDE);
    PumpFor(300);
    EXPECT_EQ(Positions(), 0);

    // The first order is taken; a second one while it submits is refused, the pop-up hidden or not, and never sent.
    CDlgFlashTradeShow* popUp = controller->m_pDlgFlashTrade;
    TradeModule::GetInstance()->m_cCompanyValue = 1; // the first order waits a second before it goes out
    ASSERT_TRUE(controller->SubmitFlashOrder(GoldCode(), 1, 30, 0.1));
    popUp->ShowWindow(SW_HIDE);
    EXPECT_FALSE(controller->SubmitFlashOrder(GoldCode(), 2, 30, 0.2));
    EXPECT_TRUE(popUp->IsWindowVisible()); // shown and raised
    EXPECT_FALSE(controller->SubmitFlashOrder(GoldCode(), 2, 30, 0.2));
    ASSERT_TRUE(WaitPopUp());
    EXPECT_TRUE(popUp->m_bSuccess);
    PumpFor(1000);
    ASSERT_EQ(Positions(), 1);
    EXPECT_NEAR(FirstRow()->volume, 0.1, 1e-6);
}

TEST_F(OneClickServerTest, ClosesInPartThenWholeWithOneRequestForFiveEnters) {
    ASSERT_NO_FATAL_FAILURE(OpenBuy(1.0));
    CDlgPingCang* dlg = controller->m_pDlgPingCang;
    const struct {
        const char16_t* lots;
        int positionsAfter;
    } steps[] = {{u"0.50", 1}, {u"0.50", 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.positionsAfter);
        ZEP4_CHICANG_INDENT* row = FirstRow();
        ASSERT_NE(row, nullptr);
        dlg->FillPositions(*row, 0, 1, 0);
        dlg->Present();
        dlg->m_editLots.SetWindowTextW(step.lots);
        for (int i = 0; i < 5; ++i) // Enter, five times
            dlg->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(PumpUntil([&] { return dlg->m_nState == TICKET_STATE_RESULT; }, 20000));
        EXPECT_EQ(dlg->m_nResult, 0);
        EXPECT_EQ(controller->m_pDlgIndent->m_nCurTab, INDENT_PAGE_POSITIONS); // the answer shows the positions
        PumpFor(1000); // a second close would have reached the platform by now
        ASSERT_EQ(Positions(), step.positionsAfter);
        if (step.positionsAfter) {
            EXPECT_NEAR(FirstRow()->volume, 0.5, 1e-6);
        }
        // The result page's second button: the window goes and the list shows the day's closed profit; no ticket.
        dlg->SendMessage(WM_CLOSEPOS_CANCEL, 0, 0);
        EXPECT_FALSE(dlg->IsWindowVisible());
        EXPECT_EQ(controller->m_pDlgIndent->m_nCurTab, INDENT_PAGE_PROFIT);
        EXPECT_FALSE(controller->m_pDlgOdd && controller->m_pDlgOdd->IsWindowVisible());
    }
}

TEST_F(OneClickServerTest, StopLossAndTakeProfitAreSetThenRemoved) {
    ASSERT_NO_FATAL_FAILURE(OpenBuy(0.5));
    CDlgSettingStopLoseWin* dlg = controller->m_pDlgStopLoseWin;
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "set" : "removed");
        ZEP4_CHICANG_INDENT* row = FirstRow();
        ASSERT_NE(row, nullptr);
        dlg->LoadPosition(*row, -1);
        dlg->ShowDialog(-1);
        for (const BOOL stopLoss : {TRUE, FALSE}) {
            (stopLoss ? dlg->m_chkStopLoss : dlg->m_chkTakeProfit).m_bChecked = on;
            dlg->SendMessage(stopLoss ? WM_SLTP_STOPLOSS : WM_SLTP_TAKEPROFIT, 0, 0);
        }
        const double stopLoss = on ? dlg->m_editStopLoss.GetValue() : 0;
        const double takeProfit = on ? dlg->m_editTakeProfit.GetValue() : 0;
        if (on) {
            EXPECT_LT(stopLoss, kBid);
            EXPECT_GT(takeProfit, kBid);
        }
        for (int i = 0; i < 5; ++i) // Enter, five times
            dlg->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(PumpUntil([&] { return dlg->m_nState == TICKET_STATE_RESULT; }, 20000));
        EXPECT_EQ(dlg->m_nResult, 0);
        ASSERT_TRUE(PumpUntil([&] { return FirstRow() && FirstRow()->stoploss == stopLoss; }, 10000));
        EXPECT_DOUBLE_EQ(FirstRow()->takeprofit, takeProfit);
        dlg->ShowWindow(SW_HIDE);
    }
}

TEST_F(OneClickServerTest, BatchCloseSendsEachSelectedBuyOnceAndASecondPressNothing) {
    for (const double lots : {0.1, 0.2, 0.3})
        ASSERT_NO_FATAL_FAILURE(OpenBuy(lots));
    ASSERT_NO_FATAL_FAILURE(OpenBuy(0.1, 2));
    CDlgPingCang* dlg = controller->m_pDlgPingCang;
    dlg->OpenBatchClose("XAUUSD", TRUE);
    dlg->Present();
    EXPECT_EQ(dlg->m_grid.GetRowCount() - 1, 3);
    EXPECT_EQ(dlg->m_nSelected, 3);
    BoxCloser boxes;
    dlg->SendMessage(WM_CLOSEPOS_SUBMIT, 0, 0);
    dlg->SendMessage(WM_CLOSEPOS_SUBMIT, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return OpenRows(1) == 0; }, 20000));
    PumpFor(1000);
    EXPECT_EQ(OpenRows(2), 1); // the sell stays
    // The second press came while all three waited for their answers: it says so.
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], CString(u"所选持仓单的平仓均已发出，正在等待回复，请勿重复提交"));
    dlg->ShowWindow(SW_HIDE);
}

TEST_F(OneClickServerTest, CloseModeOneClosesAtOnceAtTheSeededPrice) {
    ASSERT_NO_FATAL_FAILURE(OpenBuy(0.2));
    CTradeData::GetInstance()->m_settings.CloseMode = 1;
    CDlgPingCang* dlg = controller->m_pDlgPingCang;
    dlg->FillPositions(*FirstRow(), 0, 0, 1.0); // the caller's price is not the closing side's
    EXPECT_DOUBLE_EQ(dlg->ClosingPrice(), kBid);
    ASSERT_TRUE(PumpUntil([&] { return dlg->m_nState == TICKET_STATE_RESULT; }, 20000));
    EXPECT_EQ(dlg->m_nResult, 0);
    ASSERT_TRUE(PumpUntil([&] { return OpenRows(1) == 0; }, 10000));
    dlg->ShowWindow(SW_HIDE);
}

TEST_F(OneClickServerTest, AStopLossHitByThePriceClosesThePositionAndHidesItsOpenDialog) {
    ASSERT_NO_FATAL_FAILURE(OpenBuy(0.3));
    CDlgSettingStopLoseWin* dlg = controller->m_pDlgStopLoseWin;
    dlg->LoadPosition(*FirstRow(), -1);
    dlg->ShowDialog(-1);
    dlg->m_chkStopLoss.m_bChecked = TRUE;
    dlg->SendMessage(WM_SLTP_STOPLOSS, 0, 0);
    const double stopLoss = dlg->m_editStopLoss.GetValue();
    ASSERT_GT(stopLoss, 0);
    dlg->SendMessage(WM_SLTP_SUBMIT, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return dlg->m_nState == TICKET_STATE_RESULT; }, 20000));
    ASSERT_EQ(dlg->m_nResult, 0);
    ASSERT_TRUE(PumpUntil([&] { return FirstRow() && FirstRow()->stoploss == stopLoss; }, 10000));
    // The dialog open again on the position while the price falls through its stop-loss.
    dlg->LoadPosition(*FirstRow(), -1);
    dlg->ShowDialog(-1);
    ASSERT_TRUE(dlg->IsWindowVisible());
    Json::Value price;
    price["symbol"] = "XAUUSD";
    price["bid"] = stopLoss - 5; // anchored there, moving on from it
    ASSERT_TRUE(server.Hook("price", price)["ok"].asBool());
    Json::Value clock;
    clock["advance_ms"] = 60000;
    ASSERT_TRUE(server.Hook("clock", clock)["ok"].asBool());
    EXPECT_TRUE(PumpUntil([&] { return OpenRows(1) == 0; }, 20000));
    EXPECT_TRUE(PumpUntil([&] { return !dlg->IsWindowVisible(); }, 5000));
}

TEST_F(OneClickServerTest, AOneClickOrderBeyondTheFreeMarginIsRefusedWithTheServersCode) {
    ASSERT_NO_FATAL_FAILURE(OpenBuy(50));
    CDlgFlashTradeShow* popUp = controller->m_pDlgFlashTrade;
    ASSERT_TRUE(controller->SubmitFlashOrder(GoldCode(), 1, 30, 50));
    ASSERT_TRUE(WaitPopUp());
    EXPECT_FALSE(popUp->m_bSuccess);
    EXPECT_EQ(popUp->m_nResult, 39);
    PumpFor(500);
    EXPECT_EQ(OpenRows(1), 1);
}

TEST_F(OneClickServerTest, TheStopLevelDialogBandsAroundItsOwnProductsPriceNotTheLastOnesShown) {
    // Silver frozen and filed in the market-data store only: no snapshot of it is ever pushed to the trade windows.
    ASSERT_TRUE(server.FreezePrice("XAGUSD", 31.0));
    const int silver = CodeIdOf("102");
    AddDictSymbol(silver, u"102", 3, 1, u"现货白银");
    wire::FeedQuote q;
    q.nCodeId = silver;
    q.dwTypeWord = 1u | (2u << 8) | (4u << 16);
    q.fPrice = 31.0f;
    q.fBuy = 31.04f;
    q.fSell = 31.0f;
    q.nTime = 1'772'438'400;
    ASSERT_TRUE(CData::GetInstance()->m_market.SaveOneMarket(silver, q, SAVE_MARKET_LISTED));
    ASSERT_NO_FATAL_FAILURE(OpenBuy(0.1));
    const ZEP4_CHICANG_INDENT gold = *FirstRow();
    ASSERT_TRUE(controller->SubmitFlashOrder(silver, 1, 0, 0.1));
    ASSERT_TRUE(WaitPopUp());
    const TradeProduct* silverProduct = CTradeData::GetInstance()->FindProductInfo("102");
    ASSERT_NE(silverProduct, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !silverProduct->positions.empty(); }, 10000));
    const ZEP4_CHICANG_INDENT silverRow = *silverProduct->positions.front();

    CDlgSettingStopLoseWin* dlg = controller->m_pDlgStopLoseWin;
    FileQuote(kBid + 1, kAsk + 1); // gold keeps moving
    dlg->LoadPosition(gold, -1);
    EXPECT_NEAR(dlg->ClosingPrice(), kBid + 1, 0.001);
    dlg->LoadPosition(silverRow, -1);
    dlg->ShowDialog(-1);
    EXPECT_NEAR(dlg->ClosingPrice(), 31.0, 0.0005);
    EXPECT_GT(dlg->m_dStopLossNear, 30.0);
    EXPECT_LT(dlg->m_dStopLossNear, 31.0);
    EXPECT_GT(dlg->m_dTakeProfitNear, 31.0);
    EXPECT_LT(dlg->m_dTakeProfitNear, 32.0);
    dlg->ShowWindow(SW_HIDE);
}

} // namespace
