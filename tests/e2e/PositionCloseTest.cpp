// Positions closed from the trade-list pane as a trader does it, with the X server's own pointer (xdotool) on an X
// server of the test's own, against a tessera-server of the test's own: in the close modes "double-click" and
// "one click" a position closes at once from its current-price cell, nothing asked; the batch close opens on a
// product the trader holds, a row the platform refuses can be sent again, and the window says what was closed. Each
// step compares the platform's own record with what the windows show; the pictures are left as position-close-*.png.

#include <gtest/gtest.h>

#include <cmath>
#include <json/reader.h>
#include <string>

#include "core/UserUsageHabit.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "login/DlgNetTip.h"
#include "login/LoginWndManager.h"
#include "platform/Encoding.h"
#include "prefs/DlgTradeMZSM.h"
#include "quotes/GridManager.h"
#include "quotes/ReportView.h"
#include "session/QdConSession.h"
#include "support/DemoLogin.h"
#include "support/PlainBoxCloser.h"
#include "support/Pump.h"
#include "support/SkinnedBoxClicker.h"
#include "support/XDisplay.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "tradedata/TradeData.h"
#include "trading/BullionTraderDlg.h"

namespace {

using namespace demo_login;

constexpr double kHeldGoldBid = 2650.00;
constexpr int kCloseRequestCode = 0x1708; // a close order's request

// While it lives: when the fast-trading notice comes up, moves the X server's pointer onto its agree button and, a
// moment later (the button must show the pointer over it), clicks there, as a trader agrees to it.
class NoticeAgreer : public CWnd {
public:
    NoticeAgreer() {
        CreateEx(0, nullptr, u"notice agreer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 150);
    }
    ~NoticeAgreer() override {
        if (m_hWnd)
            DestroyWindow();
    }
    int agreed = 0;

protected:
    void OnTimer(UINT_PTR) override {
        auto* notice = dynamic_cast<CDlgTradeMZSM*>(CWnd::GetActiveWindow());
        if (!notice || !notice->m_btnAgree.IsWindowVisible()) {
            m_bPointed = false;
            return;
        }
        CRect box;
        notice->m_btnAgree.GetWindowRect(&box);
        if (!m_bPointed) {
            m_bPointed = xdisplay::Xdotool(xdisplay::MoveTo(box.CenterPoint()));
            return;
        }
        if (xdisplay::Xdotool("click 1"))
            ++agreed;
        m_bPointed = false;
    }

private:
    bool m_bPointed = false;
};

class DesktopPositionClose : public DemoLoginFixture {
protected:
    void SetUpTrader() {
        ASSERT_NO_FATAL_FAILURE(LogInAndWaitForDictionary());
        controller = GetBullionTraderDlg();
        ASSERT_NE(controller, nullptr);
        pane = controller->m_pDlgIndent;
        ASSERT_NE(pane, nullptr);
        close = controller->m_pDlgPingCang;
        ASSERT_NE(close, nullptr);
        m_frame->MoveWindow(0, 0, 1440, 900, TRUE);
        ASSERT_NO_FATAL_FAILURE(HoldGoldAt(kHeldGoldBid));
        ASSERT_TRUE(PumpUntil(
            [&] { return controller->IsTradeLoggedIn() && CTradeData::GetInstance()->GetProductState("101", nullptr); },
            30000))
            << "the trade session or gold's trading state did not come";
        PumpFor(300);
    }
    // The platform's open positions of the account.
    Json::Value PlatformPositions() const {
        Json::Value body;
        body["account_id"] = Json::Int64(CTradeData::GetInstance()->GetUser().nUserID);
        return m_server.Hook("account_state", body)["positions"];
    }
    // A gold buy of the lots opened through the session, as the ticket sends it; its row shown in the pane.
    std::string OpenGoldBuy(double lots) { return OpenBuy("XAUUSD", lots); }
    std::string OpenBuy(const std::string& symbol, double lots) {
        const std::size_t before = PlatformPositions().size();
        ZEP4_DATA_ORDER order;
        CCommTools::ZeroStruct(&order);
        order.type = 1; // at market
        order.status = 1;
        order.dir = 1;
        order.symbol = CString(symbol.c_str());
        order.volume = lots;
        order.price = CTradeData::GetInstance()->FindProductByName(symbol)->dBuyPrice;
        order.range = 100;
        order.Type = 1;
        order.accountid = CTradeData::GetInstance()->GetUser().nUserID;
        order.accextid = CTradeData::GetInstance()->GetUser().nID;
        order.seq = CTradeData::NextClientSequence();
        controller->GetSession()->PendOrder(0, order);
        EXPECT_TRUE(PumpUntil([&] { return PlatformPositions().size() == before + 1; }, 10000)) << "no position came";
        const Json::Value positions = PlatformPositions();
        const std::string id = positions.empty() ? "" : std::to_string(positions[positions.size() - 1]["id"].asInt64());
        EXPECT_TRUE(PumpUntil([&] { return RowOf(id) > 0; }, 10000)) << "position " << id << " shows no row";
        return id;
    }
    bool PlatformHolds(const std::string& id) const {
        for (const Json::Value& p : PlatformPositions())
            if (std::to_string(p["id"].asInt64()) == id)
                return true;
        return false;
    }
    int RowOf(const std::string& id) const {
        for (int r = 1; r < pane->m_gridChiCang.GetRowCount(); ++r)
            if (CStringToUtf8(pane->m_gridChiCang.GetItemText(r, IndentColumns::POS_ID)) == id)
                return r;
        return -1;
    }
    // The middle of the position's current-price cell on the screen.
    CPoint PriceCellOf(const std::string& id) const {
        CRect cell;
        EXPECT_TRUE(pane->m_gridChiCang.GetCellRect(RowOf(id), IndentColumns::POS_CURRENT, &cell));
        CPoint at = cell.CenterPoint();
        pane->m_gridChiCang.ClientToScreen(&at);
        return at;
    }
    // The close-mode button clicked until it shows the mode, the fast-trading notice agreed to each time it asks.
    void ChooseCloseMode(int mode) {
        NoticeAgreer agreer;
        for (int i = 0; i < 3 && CTradeData::GetInstance()->m_settings.CloseMode != mode; ++i) {
            const int before = CTradeData::GetInstance()->m_settings.CloseMode;
            CRect box;
            pane->m_buttonCloseMode.GetWindowRect(&box);
            ASSERT_TRUE(xdisplay::ClickWithThePointer(box.CenterPoint()));
            ASSERT_TRUE(PumpUntil([&] { return CTradeData::GetInstance()->m_settings.CloseMode != before; }, 5000))
                << "the close mode stayed " << before;
        }
        ASSERT_EQ(CTradeData::GetInstance()->m_settings.CloseMode, mode);
        PumpFor(300);
    }

    // A click of the pointer in the middle of the window.
    static void PointerClick(CWnd* wnd) {
        CRect box;
        wnd->GetWindowRect(&box);
        ASSERT_TRUE(xdisplay::ClickWithThePointer(box.CenterPoint()));
    }
    // The platform's answers to the next closes: refused with a result, or held back a while.
    void NextClosesAnswered(const char* hook, const std::string& what) {
        Json::Value body;
        Json::Reader().parse("{\"code\":" + std::to_string(kCloseRequestCode) + ",\"count\":1," + what + "}", body);
        ASSERT_TRUE(m_server.Hook(hook, body)["ok"].asBool()) << hook;
    }

    CBullionTraderDlg* controller = nullptr;
    CDlgIndent* pane = nullptr;
    CDlgPingCang* close = nullptr;
};

} // namespace

// The batch close of a trader who holds silver only, every click a click of the pointer:
//
// | step                                   | the platform                 | the window                               |
// |----------------------------------------|------------------------------|------------------------------------------|
// | the pane's batch button                |                              | opens on silver, buys, both rows chosen  |
// | submit, the first close refused        | closes one, keeps the other  | tells one closed and one refused; the    |
// |                                        |                              | refused row can go again                 |
// | submit with the answer held, submit    | closes the other (late)      | the second press says the close waits    |
// | again while it waits                   |                              |                                          |
// | the answer comes                       | holds no silver              | its list empty, tells what it closed     |
TEST_F(DesktopPositionClose, ABatchWithARefusedRowSendsItAgainAndTellsWhatItClosed) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(240000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    ASSERT_TRUE(m_server.FreezePrice("XAGUSD", 31.0));
    ASSERT_TRUE(PumpUntil(
        [&] {
            const TradeProduct* silver = CTradeData::GetInstance()->FindProductByName("XAGUSD");
            return silver && std::fabs(silver->dSellPrice - 31.0) < 0.0001;
        },
        20000));
    const std::string first = OpenBuy("XAGUSD", 0.1);
    const std::string second = OpenBuy("XAGUSD", 0.2);
    ASSERT_FALSE(HasFailure());

    ASSERT_TRUE(pane->m_buttonCloseAll.IsWindowVisible());
    PointerClick(&pane->m_buttonCloseAll);
    ASSERT_TRUE(PumpUntil([&] { return close->IsWindowVisible() && close->m_bBatch; }, 5000));
    EXPECT_EQ(close->m_strBatchCode, "XAGUSD") << "the batch did not open on the product held";
    EXPECT_TRUE(close->m_bBuySide);
    ASSERT_EQ(close->m_grid.GetRowCount(), 3);
    EXPECT_EQ(close->m_nSelected, 2);

    SkinnedBoxClicker boxes;
    PlainBoxCloser plain;
    ASSERT_NO_FATAL_FAILURE(NextClosesAnswered("trade_reject", "\"result\":108"));
    PointerClick(&close->m_buttonSubmit);
    ASSERT_TRUE(PumpUntil([&] { return !PlatformHolds(first) || !PlatformHolds(second); }, 15000));
    ASSERT_TRUE(PumpUntil([&] { return close->m_sentRows.empty() && close->m_grid.GetRowCount() == 2; }, 10000))
        << close->m_sentRows.size() << " closes wait, " << close->m_grid.GetRowCount() - 1 << " rows";
    const std::string refused = PlatformHolds(first) ? first : second;
    const std::string closed = refused == first ? second : first;
    const CString told = close->BatchOutcomeText();
    EXPECT_NE(told.Find(CString(("#" + closed).c_str())), -1) << CStringToUtf8(told);
    EXPECT_NE(told.Find(CString(("#" + refused).c_str())), -1) << CStringToUtf8(told);
    Capture(close->m_hWnd, "position-close-batch-refused");

    ASSERT_NO_FATAL_FAILURE(NextClosesAnswered("trade_delay", "\"delay_ms\":3000"));
    PointerClick(&close->m_buttonSubmit);
    ASSERT_TRUE(PumpUntil([&] { return !close->m_sentRows.empty(); }, 3000));
    PointerClick(&close->m_buttonSubmit);
    ASSERT_TRUE(PumpUntil([&] { return boxes.texts.size() + plain.texts.size() == 1; }, 3000))
        << "the press said nothing";
    const CString waits = boxes.texts.empty() ? plain.texts[0] : boxes.texts[0];
    EXPECT_EQ(waits, CTextRes::GetInstance()->LoadStringW(63670)) << CStringToUtf8(waits);
    ASSERT_TRUE(PumpUntil([&] { return !PlatformHolds(refused); }, 15000)) << "the row sent again was not closed";
    EXPECT_TRUE(PumpUntil([&] { return close->m_grid.GetRowCount() == 1; }, 5000));
    EXPECT_NE(close->BatchOutcomeText().Find(CString(("#" + refused).c_str())), -1);
    EXPECT_EQ(boxes.texts.size() + plain.texts.size(), 1u);
    Capture(close->m_hWnd, "position-close-batch-closed");
}

// Close mode 2 closes a position on a double-click on its current price, mode 1 on one click there: the platform
// holds the close and no question or message is shown; the other position stays.
TEST_F(DesktopPositionClose, TheFastCloseModesCloseFromThePriceCellWithNothingAsked) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(240000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const std::string first = OpenGoldBuy(0.1);
    const std::string second = OpenGoldBuy(0.2);
    const std::string kept = OpenGoldBuy(0.3);
    ASSERT_FALSE(HasFailure());
    // The rows as a login lists them: the trade session dropped and logged in again.
    Json::Value drop;
    drop["env"] = "demo";
    ASSERT_TRUE(m_server.Hook("trade_drop", drop)["ok"].asBool());
    ASSERT_TRUE(PumpUntil([&] { return !controller->IsTradeLoggedIn(); }, 15000));
    ASSERT_TRUE(PumpUntil([&] { return controller->IsTradeLoggedIn() && RowOf(first) > 0 && RowOf(kept) > 0; }, 30000));
    PumpFor(500);
    // The connection tip follows: logged in again, it says so.
    CDlgNetTip* tip = CLoginWndManager::GetInstance()->GetNetTip();
    ASSERT_NE(tip, nullptr);
    tip->BuildLines();
    const int lang = CTextRes::GetInstance()->GetLangType();
    EXPECT_EQ(tip->GetLine(2), CString(lang == LANG_TYPE_EN     ? u"Logged in to the trade server"
                                       : lang == LANG_TYPE_BIG5 ? u"交易已登入"
                                                                : u"交易已登录"))
        << CStringToUtf8(tip->GetLine(2));
    SkinnedBoxClicker boxes;

    struct Step {
        int mode;
        int clicks;
        const std::string& position;
    } steps[] = {{2, 2, first}, {1, 1, second}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.mode);
        ASSERT_NO_FATAL_FAILURE(ChooseCloseMode(step.mode));
        // The pointer rests on the price a while, as a trader's does, before the click.
        ASSERT_TRUE(xdisplay::Xdotool(xdisplay::MoveTo(PriceCellOf(step.position))));
        PumpFor(1500);
        Capture(m_frame->m_hWnd, "position-close-hover-" + std::to_string(step.mode));
        ASSERT_TRUE(xdisplay::ClickWithThePointer(PriceCellOf(step.position), step.clicks));
        EXPECT_TRUE(PumpUntil([&] { return !PlatformHolds(step.position); }, 15000))
            << "the platform still holds position " << step.position;
        EXPECT_TRUE(PumpUntil([&] { return RowOf(step.position) < 0; }, 5000)) << "its row stays";
        EXPECT_TRUE(boxes.texts.empty()) << CStringToUtf8(boxes.texts[0]);
        Capture(close->m_hWnd, "position-close-mode-" + std::to_string(step.mode));
        if (close->IsWindowVisible())
            close->ShowWindow(SW_HIDE);
    }
    EXPECT_TRUE(PlatformHolds(kept));
    // A single click in mode 2 closes nothing.
    ASSERT_NO_FATAL_FAILURE(ChooseCloseMode(2));
    ASSERT_TRUE(xdisplay::ClickWithThePointer(PriceCellOf(kept)));
    PumpFor(1500);
    EXPECT_TRUE(PlatformHolds(kept));
    EXPECT_FALSE(close->IsWindowVisible());
}

namespace {

// The trade server gone: its sessions dropped and connects refused for a while.
class DesktopTradeOutage : public DesktopPositionClose {
protected:
    CReportView* QuoteList() const {
        std::vector<IBusinessWnd*> lists;
        CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), 1, lists);
        return lists.empty() ? nullptr : dynamic_cast<CReportView*>(lists.front());
    }
};

} // namespace

// During a trade-server outage a click on a price in the quote list opens no ticket and says why.
TEST_F(DesktopTradeOutage, APriceClickedWhileTheTradeServerIsAwaySaysSo) {
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    CReportView* report = QuoteList();
    ASSERT_NE(report, nullptr);
    CRect cell;
    ASSERT_TRUE(PricedGoldBuyCell(report, cell));
    Json::Value drop;
    drop["env"] = "demo";
    drop["refuse_ms"] = 20000;
    ASSERT_TRUE(m_server.Hook("trade_drop", drop)["ok"].asBool());
    ASSERT_TRUE(PumpUntil([&] { return !controller->IsTradeLoggedIn(); }, 15000)) << "the drop was not noticed";
    SkinnedBoxClicker boxes;
    PlainBoxCloser plain;
    ClickAt(report->m_gridManager.GetGrid(), cell.CenterPoint());
    PumpFor(2000);
    std::vector<CString> texts = boxes.texts;
    texts.insert(texts.end(), plain.texts.begin(), plain.texts.end());
    ASSERT_EQ(texts.size(), 1u) << "the click said nothing";
    EXPECT_EQ(texts[0], CTextRes::GetInstance()->LoadStringW(32024)) << CStringToUtf8(texts[0]);
    EXPECT_FALSE(controller->m_pDlgOdd && controller->m_pDlgOdd->IsWindowVisible());
}
