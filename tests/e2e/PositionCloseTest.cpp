// Positions closed from the trade-list pane as a trader does it, with the X server's own pointer (xdotool) on an X
// server of the test's own, against a tessera-server of the test's own: in the close modes "double-click" and
// "one click" a position closes at once from its current-price cell, nothing asked; the batch close opens on a
// product the trader holds, a row the platform refuses can be sent again, and the window says what was closed. Each
// step compares the platform's own record with what the windows show; the pictures are left as position-close-*.png.

#include <gtest/gtest.h>

#include <cmath>
#include <json/reader.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ColorManager.h"
#include "core/UserUsageHabit.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "login/DlgNetTip.h"
#include "login/LoginWndManager.h"
#include "platform/DrawnText.h"
#include "platform/Encoding.h"
#include "platform/wnd/SyntheticInput.h"
#include "prefs/DlgTradeMZSM.h"
#include "quotes/GridManager.h"
#include "quotes/ReportView.h"
#include "session/QdConSession.h"
#include "support/Contrast.h"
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
#include "ui/grid/GridDefs.h"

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

// The batch window closes half of a row's lots, then the rest, every click and key a person's on the X server:
//
// | step                                          | the platform                   | the window |
// |-----------------------------------------------|--------------------------------|------------------------------------|
// | 16 silver buys; the first row's lots edited   |                                | the first row to close 0.10 of
// 0.20 | | to half, Enter in its editor                  | closes 15, keeps 0.10 of one   | names all 16 closes
// (scrolling     | |                                               |                                | with the wheel,
// nothing cut); the  | |                                               |                                | rest is not
// marked sent            | | the summed profit above and below the open    |                                | at
// least 4.5:1 in both skins       | | price                                         |                                |
// | | submit again                                  | holds no silver                | names the rest; nothing refused
// |
TEST_F(DesktopPositionClose, HalfARowThenTheRestAndTheResultNamesEveryRow) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const auto holdSilver = [&](double price) {
        ASSERT_TRUE(m_server.FreezePrice("XAGUSD", price));
        ASSERT_TRUE(PumpUntil(
            [&] {
                const TradeProduct* silver = CTradeData::GetInstance()->FindProductByName("XAGUSD");
                return silver && std::fabs(silver->dSellPrice - price) < 0.0001;
            },
            20000));
    };
    ASSERT_NO_FATAL_FAILURE(holdSilver(31.0));
    std::vector<std::string> ids{OpenBuy("XAGUSD", 0.2)};
    for (int i = 0; i < 15; ++i)
        ids.push_back(OpenBuy("XAGUSD", 0.1));
    ASSERT_FALSE(HasFailure());
    const std::string half = ids.front();

    PointerClick(&pane->m_buttonCloseAll);
    ASSERT_TRUE(PumpUntil([&] { return close->IsWindowVisible() && close->m_bBatch; }, 5000));
    ASSERT_EQ(close->m_grid.GetRowCount(), 17);
    int halfRow = -1;
    for (int row = 1; row < close->m_grid.GetRowCount(); ++row)
        if (CStringToUtf8(close->m_grid.GetItemText(row, 1)) == half)
            halfRow = row;
    ASSERT_GT(halfRow, 0);
    // The row's lots halved with the pointer and the keys: a click in its lots cell opens the cell's editor, its
    // lots taken away with the backspace key and "0.10" typed, which sends nothing.
    CRect lotsCell;
    ASSERT_TRUE(close->m_grid.GetCellRect(halfRow, 2, &lotsCell));
    CPoint lotsAt = lotsCell.CenterPoint();
    close->m_grid.ClientToScreen(&lotsAt);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(lotsAt));
    ASSERT_TRUE(PumpUntil([&] { return close->m_grid.GetDlgItem(IDC_GRID_INPLACE_EDIT) != nullptr; }, 3000))
        << "a click in the lots cell opened no editor";
    ASSERT_TRUE(xdisplay::Xdotool("key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace"));
    ASSERT_TRUE(xdisplay::Xdotool("type 0.10"));
    PumpFor(300);
    EXPECT_TRUE(close->m_sentRows.empty()) << "typing in the lots cell sent the batch";
    EXPECT_EQ(PlatformPositions().size(), ids.size()) << "typing in the lots cell closed positions";

    // Enter in the editor takes the figure and sends the rows as the window shows them.
    SkinnedBoxClicker boxes;
    PlainBoxCloser plain;
    ASSERT_TRUE(xdisplay::Xdotool("key Return"));
    const auto platformLots = [&]() {
        std::map<std::string, double> lots;
        for (const Json::Value& p : PlatformPositions())
            lots[std::to_string(p["id"].asInt64())] = p["volume"].asDouble();
        return lots;
    };
    ASSERT_TRUE(PumpUntil([&] { return platformLots().size() == 1; }, 20000)) << platformLots().size() << " left";
    ASSERT_EQ(platformLots().count(half), 1u) << "the half row's position went";
    EXPECT_NEAR(platformLots()[half], 0.1, 1e-6);
    ASSERT_TRUE(PumpUntil(
        [&] {
            return close->m_sentRows.empty() && close->m_grid.GetRowCount() == 2 &&
                   close->m_grid.GetItemText(1, 2) == CString(u"0.10");
        },
        10000))
        << close->m_sentRows.size() << " rows marked sent, " << close->m_grid.GetRowCount() - 1 << " rows";
    EXPECT_NE(close->m_grid.GetItemFgColour(1, 1), RGB(140, 140, 140)) << "the rest is drawn as sent";

    // The result names every row: its drawn lines, scrolled through with the wheel over them, whole and unshortened.
    std::vector<DrawnTextRun> runs;
    SetDrawnTextListener([&](const DrawnTextRun& run) {
        if (run.painter == close->m_hWnd)
            runs.push_back(run);
    });
    const CRect outcomeBox(CDlgPingCang::kBatchOutcomeBox);
    std::string shown;
    CPoint wheelAt = outcomeBox.CenterPoint();
    close->ClientToScreen(&wheelAt);
    for (int step = 0; step < 40; ++step) {
        runs.clear();
        close->Invalidate();
        close->UpdateWindow();
        PumpFor(50);
        for (const DrawnTextRun& run : runs) {
            const CRect box(run.box);
            if (box.left < outcomeBox.left || box.right > outcomeBox.right + 1 || box.top < outcomeBox.top - 40 ||
                box.bottom > outcomeBox.bottom + 400)
                continue;
            const std::string text = CStringToUtf8(run.text);
            EXPECT_EQ(text.find("…"), std::string::npos) << "shortened: " << text;
            EXPECT_EQ(text.find("..."), std::string::npos) << "shortened: " << text;
            if (CRect(run.shown) == box)
                shown += text + "\n";
        }
        if (step == 0)
            Capture(close->m_hWnd, "position-close-batch-half-result");
        if (close->m_nOutcomeScroll >= close->m_nOutcomeHeight - outcomeBox.Height())
            break;
        const int before = close->m_nOutcomeScroll;
        SimulateMouseInput(WM_MOUSEMOVE, wheelAt);
        SimulateMouseInput(WM_MOUSEWHEEL, wheelAt, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)));
        PumpFor(50);
        ASSERT_GT(close->m_nOutcomeScroll, before) << "the wheel did not scroll the result";
    }
    Capture(close->m_hWnd, "position-close-batch-half-result-scrolled");
    for (const std::string& id : ids)
        EXPECT_NE(shown.find("#" + id), std::string::npos) << "the result does not name #" << id << ":\n" << shown;

    // The summed profit of the row left, above and below its open price, in both skins.
    for (const double price : {33.0, 29.0}) {
        ASSERT_NO_FATAL_FAILURE(holdSilver(price));
        for (const int theme : {0, 1}) {
            SCOPED_TRACE(std::string(theme ? "light" : "dark") + " at " + std::to_string(price));
            CUserUsageHabit::GetInstance()->m_nTheme = theme;
            m_frame->ApplyUserTheme();
            ASSERT_TRUE(PumpUntil([&] { return CColorManager::GetInstance()->m_nTheme == theme; }, 3000));
            ASSERT_TRUE(PumpUntil([&] { return std::fabs(close->m_dBatchProfit) > 0.001; }, 5000));
            CString figure;
            figure.Format(u"%.2f", close->m_dBatchProfit);
            runs.clear();
            close->Invalidate();
            close->UpdateWindow();
            PumpFor(50);
            int drawn = 0;
            for (const DrawnTextRun& run : runs)
                if (run.text == figure) {
                    ++drawn;
                    EXPECT_GE(Contrast::Ratio(run.ink, run.paper), Contrast::kFigure) << CStringToUtf8(figure);
                }
            EXPECT_EQ(drawn, 1) << "the summed profit " << CStringToUtf8(figure) << " was not drawn once";
            Capture(close->m_hWnd, std::string("position-close-batch-profit-") + (theme ? "light" : "dark") +
                                       (price > 31 ? "-up" : "-down"));
        }
    }
    SetDrawnTextListener({});
    CUserUsageHabit::GetInstance()->m_nTheme = 0;
    m_frame->ApplyUserTheme();

    // The rest, from the same window: closed, and told.
    PointerClick(&close->m_buttonSubmit);
    ASSERT_TRUE(PumpUntil([&] { return platformLots().empty(); }, 15000)) << "the rest was not closed";
    EXPECT_TRUE(PumpUntil([&] { return close->m_grid.GetRowCount() == 1; }, 5000));
    const CString told = close->BatchOutcomeText();
    EXPECT_NE(told.Find(CString(("#" + half).c_str())), -1) << CStringToUtf8(told);
    EXPECT_TRUE(close->m_batchRefused.empty()) << CStringToUtf8(told);
    EXPECT_TRUE(boxes.texts.empty() && plain.texts.empty())
        << "a message came: " << CStringToUtf8(boxes.texts.empty() ? plain.texts.at(0) : boxes.texts[0]);
    Capture(close->m_hWnd, "position-close-batch-rest-closed");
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
