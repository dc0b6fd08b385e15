// The K-line chart's trade lines against a tessera-server of the test's own: a position opened with a stop-loss
// and a pending order come back from the server as lines over the chart; a stop-loss picked up and dropped a few
// pixels higher opens the stop-loss dialog preset with the price under the mouse; "删除挂单" from the order's label
// menu, once confirmed, cancels the order at the server, and its line goes when the server's removal arrives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "charts/kline/KLineTradeLines.h"
#include "charts/kline/KLineWnd.h"
#include "core/NumberText.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "platform/dlg/MenuInternal.h"
#include "quotes/ReportView.h"
#include "session/QdConSession.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/XDisplay.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "tradedata/TradeData.h"
#include "tradedata/TradeProduct.h"
#include "trading/BullionTraderDlg.h"
#include "ui/grid/GridCtrl.h"
#include "ui/skin/DlgMessage.h"
#include "wire/SessionMessages.h"

namespace {

using namespace demo_login;

// The first item of a pending order's label menu, "删除挂单".
constexpr UINT kCancelOrderItem = 1;

// While it lives, chooses the cancel item of an open pop-up menu and confirms the skinned question box that
// follows, as the user would; counts both.
class MenuAndBoxAnswerer : public CWnd {
public:
    MenuAndBoxAnswerer() {
        CreateEx(0, nullptr, u"answerer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 30);
    }
    ~MenuAndBoxAnswerer() override {
        if (m_hWnd)
            DestroyWindow();
    }
    int menus = 0;
    int boxes = 0;

protected:
    void OnTimer(UINT_PTR) override {
        if (menuimpl::IsMenuOpen()) {
            // The chosen item closes the menu when the menu's loop runs next, which on a slow machine may come
            // after another tick: a menu is answered and counted once.
            if (!m_bAnswered && menuimpl::ChooseOpenMenuItem(kCancelOrderItem)) {
                ++menus;
                m_bAnswered = true;
            }
            return;
        }
        m_bAnswered = false;
        if (auto* box = dynamic_cast<CDlgMessage*>(CWnd::GetActiveWindow())) {
            ++boxes;
            box->m_btnFirst.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            box->m_btnFirst.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        }
    }

private:
    bool m_bAnswered = false; // the open menu's item is chosen
};

class KLineTradeLinesEndToEnd : public DemoLoginFixture {
protected:
    // The line of the kind for the position or order id, null when the overlay has none.
    TradeLineItem* Line(std::uint16_t kind, std::uint32_t id = 0) {
        for (auto& item : m_view->m_tradeLines.m_lines)
            if (item->nKind == kind && (id == 0 || item->nId == id))
                return item.get();
        return nullptr;
    }
    // Mouse messages to the chart host's screen at a point of the K-line chart.
    void Mouse(UINT message, int x, int y, WPARAM keys = 0) {
        const POINT pt = m_view->m_screen.WndToClient(&m_view->m_kline, POINT{x, y});
        m_view->m_screen.SendMessage(message, keys, MAKELPARAM(pt.x, pt.y));
    }
    void Click(int x, int y) {
        Mouse(WM_MOUSEMOVE, x, y);
        Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, x, y);
        PumpFor(50);
    }
    // An x on the line (which starts at its label anchor) away from its label box and its settings button.
    int FreeX(const TradeLineItem& item) const {
        const RECT& plot = m_view->m_tradeLines.m_rcPlot;
        for (int x = std::max<int>(item.nLabelX, plot.left) + 30; x < plot.right - 20; x += 25)
            if (x + 12 < item.nBoxLeft || x - 12 > item.nBoxRight)
                return x;
        return plot.right - 21;
    }

    // Logged in at a small screen's size, gold chosen in the quote list on the first chart, position and order lines
    // on, and a market buy of gold with a stop-loss and a buy limit below the price, both stored and drawn. A period
    // command given is chosen first, so that the levels lie in that period's price band.
    void GoldPositionWithStopLossAndLimit(UINT nPeriodCommand = 0, int nPeriod = 0) {
        ASSERT_NO_FATAL_FAILURE(LogInAndWaitForDictionary());
        ASSERT_NO_FATAL_FAILURE(MainWindowAtASmallScreensSize());
        CBullionTraderDlg* controller = GetBullionTraderDlg();
        CTradeData* store = CTradeData::GetInstance();
        std::vector<IBusinessWnd*> charts;
        CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), 2, charts);
        ASSERT_FALSE(charts.empty());
        m_view = dynamic_cast<CKLineView*>(charts.front());
        ASSERT_NE(m_view, nullptr);
        CKLineWnd& kline = m_view->m_kline;
        // Gold is chosen as a trader chooses it, by a click on its row in the quote list, which the list remembers: its
        // own picks later (a new dictionary's row, its remembered row three seconds after the dictionary) give gold
        // too.
        CReportView* report = FirstQuoteList(m_frame);
        ASSERT_NE(report, nullptr);
        CGridCtrl* grid = report->m_gridManager.GetGrid();
        int goldRow = -1;
        ASSERT_TRUE(PumpUntil(
            [&] {
                for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount() && goldRow < 0; ++r)
                    if (report->m_gridManager.CodeOfRow(r) == kGoldCode)
                        goldRow = r;
                return goldRow >= 0;
            },
            20000))
            << "the quote list shows no gold row";
        CRect goldName;
        ASSERT_TRUE(grid->GetCellRect(goldRow, 1, &goldName));
        ClickAt(grid, goldName.CenterPoint());
        ASSERT_TRUE(
            PumpUntil([&] { return kline.m_nId == kGoldCode && kline.m_bData && kline.m_bars.nVisible > 0; }, 20000))
            << "no gold bars";
        if (nPeriodCommand != 0) {
            ASSERT_TRUE(m_view->HandleCommand(nPeriodCommand));
            ASSERT_TRUE(PumpUntil(
                [&] { return kline.m_nPeriod == nPeriod && kline.m_bData && kline.m_bars.nVisible > 0; }, 20000))
                << "no bars of period " << nPeriod;
            PumpFor(500);
        }
        const TradeProduct* gold = store->FindProductInfo(UnpackShortCode(static_cast<std::uint32_t>(kGoldCode)));
        ASSERT_NE(gold, nullptr);

        // Position and order lines on, as the tool strip's two switches set them.
        m_view->m_tradeLines.m_bShowOrderLines = 1;
        m_view->m_tradeLines.ShowTradeLine(1);

        Json::Value ask;
        ask["symbol"] = gold->strTradeCode;
        const Json::Value price = m_server.Hook("price", ask);
        ASSERT_TRUE(price["ok"].asBool()) << price.toStyledString();
        const double bid = price["bid"].asDouble();
        // Levels below the price inside the chart's price band, far enough apart on the screen that a click on one
        // is not a click on both.
        const RECT band = m_view->m_tradeLines.ComputePlotRect();
        // Inside the platform's stop band for gold too (0.50 to 1,000.00 from the price).
        const double low = std::max(static_cast<double>(kline.YToValue(band.bottom - 15, 0)), bid - 900.0);
        const double high = std::min(bid - 1.0, static_cast<double>(kline.YToValue(band.top + 15, 0)));
        ASSERT_LT(low, high) << "the price " << bid << " is below the chart's band";
        const double stopLoss = m_stopLoss = std::round((low + 0.3 * (high - low)) * 100.0) / 100.0;
        const double limit = m_limit = std::round((low + 0.7 * (high - low)) * 100.0) / 100.0;
        ASSERT_GT(kline.ValueToY(static_cast<float>(stopLoss), 0) - kline.ValueToY(static_cast<float>(limit), 0), 8.0);
        Json::Value step;
        step["advance_ms"] = 2000;
        ASSERT_TRUE(m_server.Hook("clock", step)["ok"].asBool());

        // A market buy with a stop-loss and a buy limit below the price, sent through the terminal's own session.
        CQdConSession* session = controller->GetSession();
        ASSERT_NE(session, nullptr);
        auto send = [&](std::uint8_t type, double orderPrice, double sl) {
            ZEP4_DATA_ORDER order;
            CCommTools::ZeroStruct(&order);
            order.type = type;
            order.dir = 1;
            order.symbol = CString(gold->strTradeCode.c_str());
            order.volume = 0.1;
            order.price = orderPrice;
            order.stoploss = sl;
            order.accountid = store->GetUser().nUserID;
            order.seq = CTradeData::NextClientSequence();
            order.Type = 2; // a pending order stays until cancelled
            session->PendOrder(0, order);
        };
        send(wire::kOrderTypeMarket, price["ask"].asDouble(), stopLoss);
        send(wire::kOrderTypeLimit, limit, 0.0);

        // Both are stored when the server's answers arrive, and the trade events bring their lines to the start-up
        // chart (restored from the saved layout) on their own.
        ASSERT_TRUE(PumpUntil(
            [&] {
                const ZEP4_DATA_ORDER* pending = nullptr;
                for (const auto& [id, order] : store->GetOrders())
                    if (order->type == wire::kOrderTypeLimit)
                        pending = order.get();
                return store->GetPositionCount() == 1 && pending != nullptr;
            },
            20000))
            << "positions " << store->GetPositionCount() << ", orders " << store->GetOrders().size();
        // Gold stays the chart's product; the lines are built from the store.
        ASSERT_TRUE(PumpUntil(
            [&] { return Line(TRADE_LINE_POSITION) && Line(TRADE_LINE_POSITION_SL) && Line(TRADE_LINE_ORDER); }, 5000))
            << "lines " << m_view->m_tradeLines.m_lines.size() << ", chart " << m_view->m_nCodeId;
    }

    CKLineView* m_view = nullptr;
    double m_stopLoss = 0;
    double m_limit = 0;
};

} // namespace

TEST_F(KLineTradeLinesEndToEnd, PositionStopLossAndOrderLinesFollowTheServer) {
    ASSERT_NO_FATAL_FAILURE(GoldPositionWithStopLossAndLimit());
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    CTradeData* store = CTradeData::GetInstance();
    CKLineWnd& kline = m_view->m_kline;
    const double stopLoss = m_stopLoss;
    const double limit = m_limit;
    EXPECT_EQ(m_view->m_nCodeId, kGoldCode) << "the chart left the product chosen in it";
    EXPECT_EQ(kline.m_nId, kGoldCode);
    TradeLineItem* slLine = Line(TRADE_LINE_POSITION_SL);
    EXPECT_NEAR(slLine->dPrice, stopLoss, 1e-6);
    EXPECT_EQ(slLine->nId, Line(TRADE_LINE_POSITION)->nId);
    const std::uint32_t orderId = Line(TRADE_LINE_ORDER)->nId;
    EXPECT_NEAR(Line(TRADE_LINE_ORDER)->dPrice, limit, 1e-6);

    // The picture: right of its label box each level is a dashed line in one colour (7 pixels on, 4 off); the row
    // 4 pixels above it is not.
    PumpFor(300);
    ASSERT_NE(Line(TRADE_LINE_POSITION_SL), nullptr) << "chart " << m_view->m_nCodeId;
    ASSERT_NE(Line(TRADE_LINE_ORDER), nullptr) << "chart " << m_view->m_nCodeId;
    const Picture picture = Capture(m_frame->m_hWnd, "e2e-kline-trade-lines");
    const CRect screenRc = RectIn(&m_view->m_screen, m_frame);
    const POINT origin = m_view->m_screen.WndToClient(&kline, POINT{0, 0});
    const int dx = screenRc.left + origin.x;
    const int dy = screenRc.top + origin.y;
    for (const TradeLineItem* line : {Line(TRADE_LINE_POSITION_SL), Line(TRADE_LINE_ORDER)}) {
        SCOPED_TRACE(line->nKind);
        const int left = dx + line->nBoxRight + 2;
        const int right = dx + m_view->m_tradeLines.m_rcPlot.right - 2;
        ASSERT_GT(right - left, 40);
        const auto mostCommon = [&](int y, int* count) {
            std::map<COLORREF, int> counts;
            for (int x = left; x < right; ++x)
                ++counts[picture.At(x, y)];
            const auto it =
                std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; });
            *count = it->second;
            return it->first;
        };
        const int y = dy + line->nLineY;
        int inkCount = 0;
        int besideCount = 0;
        const COLORREF ink = mostCommon(y, &inkCount);
        const COLORREF beside = mostCommon(y - 4, &besideCount);
        EXPECT_NE(ink, beside);
        EXPECT_GT(inkCount * 10, (right - left) * 5); // 7 of every 11 pixels, less what the candles cover
        int inkBeside = 0;
        for (int x = left; x < right; ++x)
            inkBeside += picture.At(x, y - 4) == ink ? 1 : 0;
        EXPECT_LT(inkBeside * 10, right - left);
    }

    // The stop-loss picked up and dropped 12 pixels higher: the stop-loss dialog opens with the price there.
    slLine = Line(TRADE_LINE_POSITION_SL);
    ASSERT_NE(slLine, nullptr);
    const int x = FreeX(*slLine);
    const int y = slLine->nLineY;
    Mouse(WM_MOUSEMOVE, x, y);
    ASSERT_TRUE(m_view->m_tradeLines.m_bLineHot);
    Click(x, y);
    ASSERT_TRUE(m_view->m_tradeLines.m_bPickedUp);
    Mouse(WM_MOUSEMOVE, x, y - 12);
    const double dropped = kline.YToValue(y - 12, 0);
    Click(x, y - 12);
    EXPECT_FALSE(m_view->m_tradeLines.m_bPickedUp);
    CDlgSettingStopLoseWin* stops = controller->m_pDlgStopLoseWin;
    ASSERT_NE(stops, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return stops->IsWindowVisible() != FALSE; }, 3000));
    EXPECT_NEAR(stops->m_position.stoploss, dropped, 1e-9);
    EXPECT_GT(dropped, stopLoss); // higher on the screen, a higher price
    stops->ShowWindow(SW_HIDE);
    PumpFor(100);

    // "删除挂单" from the order's label button, confirmed: the server cancels it and the line goes.
    const TradeLineItem* orderLine = Line(TRADE_LINE_ORDER, orderId);
    ASSERT_NE(orderLine, nullptr);
    const int buttonX = orderLine->nBoxLeft + 10;
    const int buttonY = (orderLine->nBoxTop + orderLine->nBoxBottom) / 2;
    {
        MenuAndBoxAnswerer answerer;
        Mouse(WM_MOUSEMOVE, buttonX, buttonY);
        Mouse(WM_LBUTTONDOWN, buttonX, buttonY, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, buttonX, buttonY);
        EXPECT_EQ(answerer.menus, 1);
        EXPECT_TRUE(PumpUntil([&] { return answerer.boxes >= 1; }, 3000));
        EXPECT_TRUE(PumpUntil([&] { return store->FindOrder(orderId) == nullptr; }, 20000)) << "order still stored";
    }
    EXPECT_TRUE(PumpUntil([&] { return Line(TRADE_LINE_ORDER, orderId) == nullptr; }, 5000))
        << "the cancelled order's line stays";
    EXPECT_NE(Line(TRADE_LINE_POSITION_SL), nullptr); // the position's lines stay
}

namespace {

class DesktopKLineTradeLinesOnX : public KLineTradeLinesEndToEnd {
protected:
    // A point of the K-line chart on the X screen.
    CPoint OnScreen(int x, int y) const {
        CPoint pt(m_view->m_screen.WndToClient(&m_view->m_kline, POINT{x, y}));
        m_view->m_screen.ClientToScreen(&pt);
        return pt;
    }
    // The X pointer brought onto the point from beside it, pressed there and moved by dy in steps, then
    // released unless `release` is false.
    void Drag(CPoint at, int dy, bool release = true) {
        std::string words = xdisplay::MoveTo(at + CPoint(-20, 0)) + " sleep 0.2 " + xdisplay::MoveTo(at) +
                            " sleep 0.4 mousedown 1 sleep 0.2";
        for (int step = 1; step <= 6; ++step)
            words += " " + xdisplay::MoveTo(at + CPoint(0, dy * step / 6)) + " sleep 0.05";
        if (release)
            words += " sleep 0.2 mouseup 1";
        ASSERT_TRUE(xdisplay::Xdotool(words));
        PumpFor(600);
    }
};

} // namespace

// The recipe on a 1-minute chart through the X pointer and keys: the stop-loss line pressed and dragged 120
// px lets go at the release, which opens the stop window at the released level; nothing follows the pointer then,
// and a later click opens nothing. Esc during a drag, and Esc after a line was picked up by a click, put it back.
TEST_F(DesktopKLineTradeLinesOnX, ADraggedStopLossLineLetsGoAtTheReleaseAndEscPutsItBack) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(GoldPositionWithStopLossAndLimit(32891, PERIOD_MIN1)); // 1分钟
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    CKLineWnd& kline = m_view->m_kline;
    CKLineTradeLines& lines = m_view->m_tradeLines;
    // The 1-minute chart's bars painted, and with them the stop-loss line where its price stands now.
    auto painted = [&] {
        const TradeLineItem* line = Line(TRADE_LINE_POSITION_SL);
        return line && line->nLabelX > 0 && lines.IsInBand(line->nLineY) &&
               std::abs(line->nLineY - lines.PriceToY(line->dPrice)) <= 1;
    };
    ASSERT_TRUE(PumpUntil([&] { return painted() && (PumpFor(500), painted()); }, 20000))
        << "the stop-loss line is not drawn in the 1-minute chart's band";
    const TradeLineItem* sl = Line(TRADE_LINE_POSITION_SL);
    ASSERT_NE(sl, nullptr);
    const int x = FreeX(*sl);
    const int y = sl->nLineY;
    const CPoint at = OnScreen(x, y);
    const RECT band = lines.ComputePlotRect();
    const int dy = y + 120 < band.bottom - 5 ? 120 : -120; // down where the plot has the room
    CDlgSettingStopLoseWin* stops = controller->m_pDlgStopLoseWin;
    ASSERT_NE(stops, nullptr);
    auto stopsShown = [&] { return stops->m_hWnd && stops->IsWindowVisible(); };
    ASSERT_FALSE(stopsShown());

    // Esc while the button is down: the line goes back, the release then drops nothing.
    ASSERT_NO_FATAL_FAILURE(Drag(at, dy / 2, false));
    ASSERT_TRUE(lines.m_bPickedUp) << "the press took no line";
    ASSERT_TRUE(xdisplay::Xdotool("key Escape"));
    PumpFor(300);
    EXPECT_FALSE(lines.m_bPickedUp) << "Esc left the line on the pointer";
    ASSERT_TRUE(xdisplay::Xdotool("mouseup 1"));
    PumpFor(300);
    EXPECT_FALSE(stopsShown()) << "the release after Esc opened the stop window";
    ASSERT_NE(Line(TRADE_LINE_POSITION_SL), nullptr);
    EXPECT_NEAR(Line(TRADE_LINE_POSITION_SL)->dPrice, m_stopLoss, 1e-9);

    // Picked up by a click and moved: Esc puts it back.
    ASSERT_TRUE(xdisplay::Xdotool(xdisplay::MoveTo(at + CPoint(-20, 0)) + " sleep 0.2 " + xdisplay::MoveTo(at) +
                                  " sleep 0.4 click 1 sleep 0.3 " + xdisplay::MoveTo(at + CPoint(0, dy / 2))));
    ASSERT_TRUE(PumpUntil([&] { return lines.m_bPickedUp != 0; }, 3000)) << "a click picked nothing up";
    ASSERT_TRUE(xdisplay::Xdotool("key Escape"));
    EXPECT_TRUE(PumpUntil([&] { return lines.m_bPickedUp == 0; }, 3000)) << "Esc left the picked-up line";
    EXPECT_FALSE(stopsShown());

    // Pressed, dragged 120 px, released: the stop window opens at the released level and the pointer is free.
    const double released = kline.YToValue(y + dy, 0);
    ASSERT_NO_FATAL_FAILURE(Drag(at, dy));
    EXPECT_FALSE(lines.m_bPickedUp) << "the line hangs on the pointer after the release";
    ASSERT_TRUE(PumpUntil(stopsShown, 3000)) << "the release opened no stop window";
    EXPECT_NEAR(stops->m_position.stoploss, released, std::fabs(kline.YToValue(y, 0) - kline.YToValue(y + 1, 0)) * 2);
    Capture(m_frame->m_hWnd, "e2e-kline-trade-line-released");
    ASSERT_TRUE(xdisplay::Xdotool("key Escape"));
    ASSERT_TRUE(PumpUntil([&] { return !stopsShown(); }, 3000)) << "Esc left the stop window open";
    EXPECT_NEAR(Line(TRADE_LINE_POSITION_SL)->dPrice, m_stopLoss, 1e-9) << "the level moved without the stop window";

    // A plain click on the chart afterwards, away from every line, opens nothing.
    int freeY = band.top + 30;
    for (bool nearOne = true; nearOne && freeY < band.bottom - 10; freeY += nearOne ? 5 : 0) {
        nearOne = false;
        for (const auto& item : lines.m_lines)
            nearOne = nearOne || std::abs(item->nLineY - freeY) < 12;
    }
    ASSERT_TRUE(xdisplay::ClickWithThePointer(OnScreen(x + 40, freeY)));
    PumpFor(600);
    EXPECT_FALSE(stopsShown()) << "a later click dropped a line still held";
    EXPECT_FALSE(lines.m_bPickedUp);
}
