// The trade lines under the mouse, driven through the screen: hover handles, tip and cursor, the chooser of
// overlapping lines, pick-up and drop into the stop-loss/take-profit dialog with the exact price under the
// mouse, label moves by the handles and their undo, the XOR preview that leaves the screen as it was, and the
// menus of the label buttons reaching the trading module.

#include <algorithm>

#include "TradeLinesTestSupport.h"
#include "charts/kline/KLineTradeLinesShared.h"
#include "core/LangPublic.h"
#include "marketdata/State.h"
#include "platform/wnd/SyntheticInput.h"
#include "src/trading/SessionTestSupport.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "textres/TextRes.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeModule.h"

using namespace tradelinetest;

namespace {

constexpr std::int64_t kMonday = 1'699'833'600 + 3600; // 2023-11-13 01:00 UTC

// The session controller, logged in, keeping the refusal texts posted to it.
class ChartController : public CBullionTraderDlg {
public:
    bool m_bLoggedIn = true;
    std::vector<CString> posted;
    bool IsTradeLoggedIn() const override { return m_bLoggedIn; }
    BOOL OnInitDialog() override { return TRUE; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_TRADE_SHOW_ERROR) {
            posted.push_back(*reinterpret_cast<const CString*>(lParam));
            return 0;
        }
        return CBullionTraderDlg::WindowProc(message, wParam, lParam);
    }
};

std::vector<std::uint32_t> Window(LinesOnChart& r) {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    CaptureWindowPixels(r.h.host.screen.m_hWnd, pixels, w, h);
    return pixels;
}

std::string Utf8(const CString& s) {
    return CStringToUtf8(s);
}

// Whether the cursor is confined (released, the clip is the whole coordinate range).
bool Clipped() {
    RECT rc{};
    GetClipCursor(&rc);
    return rc.left != -32768;
}

bool Near(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= 3 && std::abs(GetGValue(a) - GetGValue(b)) <= 3 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 3;
}

int Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    int n = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        n += a[i] != b[i] ? 1 : 0;
    return n;
}

} // namespace

// The product is tradable around the clock, the market server connected and a controller with its dialogs made.
class TradeLinesInputTest : public TradeLinesChartTest {
protected:
    void SetUp() override {
        TradeLinesChartTest::SetUp();
        UseProgramTexts();
        SetTradeTime(kMonday);
        AddAllWeekTradingTimes(1);
        CState::GetInstance()->m_nMarketState = NET_STATE_CONNECTED;
        ASSERT_TRUE(m_controller.CreateEx(0, nullptr, u"controller", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
        m_controller.m_pDlgOdd = &m_ticket;
        m_controller.m_pDlgPingCang = &m_close;
        m_controller.m_pDlgStopLoseWin = &m_stops;
        ASSERT_TRUE(m_ticket.Create(CDlgOdd::IDD, nullptr));
        ASSERT_TRUE(m_close.Create(CDlgPingCang::IDD, nullptr));
        ASSERT_TRUE(m_stops.Create(CDlgSettingStopLoseWin::IDD, nullptr));
        TradeModule::GetInstance()->SetController(&m_controller);
        CKLineTradeLines::s_dragItem = TradeLineItem{};
        CKLineTradeLines::s_strLastTip.Empty();
    }
    void TearDown() override {
        ClipCursor(nullptr);
        TradeModule::GetInstance()->SetController(nullptr);
        for (CWnd* w : std::initializer_list<CWnd*>{&m_ticket, &m_close, &m_stops, &m_controller})
            if (w->m_hWnd)
                w->DestroyWindow();
        CState::GetInstance()->m_nMarketState = NET_STATE_NONE;
        TradeLinesChartTest::TearDown();
    }
    std::vector<CString> Posted() {
        m_controller.posted.clear();
        PumpFor(30);
        return m_controller.posted;
    }
    static std::string Text(UINT id) { return Utf8(CTextRes::GetInstance()->LoadStringW(id)); }

    ChartController m_controller;
    CDlgOdd m_ticket;
    CDlgPingCang m_close;
    CDlgSettingStopLoseWin m_stops;
};

TEST_F(TradeLinesInputTest, HoverShowsHandlesTipAndCursorByLineKind) {
    AddPosition(u"7", product, 100, 1250, 1236);
    LinesOnChart r;
    const TradeLineItem& stop = *r.Find(TRADE_LINE_POSITION_SL, 7);
    const TradeLineItem& position = *r.Find(TRADE_LINE_POSITION, 7);
    const int x = 500;
    struct Case {
        const char* what;
        int x, y;
        bool hot;
        std::string tip;
        int cursor; // -1: the overlay sets none
    } cases[] = {
        {"stop-loss line", x, stop.nLineY, true, Text(33466), kTradeLineCursorHover},
        {"two pixels off it", x, stop.nLineY + 2, true, Text(33466), kTradeLineCursorHover},
        {"three pixels off it", x, stop.nLineY + 3, false, "", -1},
        {"left of its label", stop.nLabelX - 1, stop.nLineY, false, "", -1},
        {"on its left handle", stop.nLabelX + 14, stop.nLineY, true, Text(33475), kTradeLineCursorSelect},
        {"position line", x, position.nLineY, true, "", -1},
        {"position's handle", position.nLabelX + 14, position.nLineY, true, Text(33475), kTradeLineCursorSelect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.Move(100, 60); // away from every line first
        r.Move(c.x, c.y);
        EXPECT_EQ(r.lines.m_bLineHot, c.hot ? 1 : 0);
        EXPECT_EQ(r.lines.m_bHandlesShown, c.hot ? 1 : 0);
        EXPECT_EQ(Utf8(CKLineTradeLines::s_strLastTip), c.tip);
        SetCursor(nullptr);
        EXPECT_EQ(r.lines.OnSetCursor(), c.cursor >= 0 ? 1 : 0);
        if (c.cursor >= 0) { // the test folder has no cursor files: the arrow stands in
            EXPECT_EQ(GetCursor(),
                      g_tradeLineCursors[c.cursor] ? g_tradeLineCursors[c.cursor] : LoadCursor(nullptr, IDC_ARROW));
        }
    }
    // The handles are on the screen while hot, XOR-drawn over the chart.
    r.Move(100, 60);
    const std::vector<std::uint32_t> before = Window(r);
    r.Move(x, stop.nLineY);
    const std::vector<std::uint32_t> hot = Window(r);
    EXPECT_NE(hot, before);
    EXPECT_FALSE(SaveSnapshot("trade-lines-hover", 900, 520, hot.data(), 900 * 4).empty());
    // Along the line in the plot only the two handles changed (the chart's own hover marks follow the mouse).
    const CRect handles[2] = {CRect(stop.nLabelX + 12, stop.nLineY - 3, stop.nLabelX + 18, stop.nLineY + 3),
                              CRect(stop.nEndX - 24, stop.nLineY - 3, stop.nEndX - 18, stop.nLineY + 3)};
    int changed = 0, outside = 0;
    for (std::size_t i = static_cast<std::size_t>(stop.nLineY - 6) * 900;
         i < static_cast<std::size_t>(stop.nLineY + 7) * 900; ++i) {
        const POINT p{static_cast<int>(i % 900), static_cast<int>(i / 900)};
        if (hot[i] == before[i] || p.x >= r.lines.m_rcPlot.right) // the axis shows the mouse's own price
            continue;
        ++changed;
        outside += handles[0].PtInRect(p) || handles[1].PtInRect(p) ? 0 : 1;
    }
    EXPECT_GT(changed, 20);
    EXPECT_EQ(outside, 0);
    r.Move(100, 60);
    r.Paint();
    EXPECT_EQ(Window(r), before);
}

TEST_F(TradeLinesInputTest, DropOpensTheDialogWithTheExactPriceUnderTheMouse) {
    AddPosition(u"7", product, 100, 1250, 1236, 1268);
    AddOrder(9, u"XAUUSD", 200, 1243);
    LinesOnChart r;
    struct Case {
        std::uint16_t kind;
        std::uint32_t id;
        int dy;
    } cases[] = {{TRADE_LINE_POSITION_SL, 7, 17}, {TRADE_LINE_POSITION_TP, 7, -13}, {TRADE_LINE_ORDER, 9, 23}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        m_stops.ShowWindow(SW_HIDE);
        m_ticket.ShowWindow(SW_HIDE);
        const TradeLineItem line = *r.Find(c.kind, c.id);
        const int x = 600;
        r.Move(x, line.nLineY);
        ASSERT_EQ(r.lines.m_bLineHot, 1);
        r.Click(x, line.nLineY);
        EXPECT_EQ(r.lines.m_bPickedUp, 1);
        EXPECT_TRUE(Clipped()); // confined to the plot while picked up
        const int y = line.nLineY + c.dy;
        r.Move(x, y);
        EXPECT_EQ(r.lines.m_bPreviewShown, 1);
        r.Click(x, y);
        EXPECT_EQ(r.lines.m_bPickedUp, 0);
        EXPECT_EQ(r.lines.m_bLineHot, 0);
        EXPECT_FALSE(Clipped());
        const double price = static_cast<double>(r.Chart().YToValue(y, 0)); // not rounded to the digits
        if (c.kind == TRADE_LINE_ORDER) {
            EXPECT_TRUE(m_ticket.IsWindowVisible());
            EXPECT_TRUE(m_ticket.m_bModify);
        } else {
            EXPECT_TRUE(m_stops.IsWindowVisible());
            EXPECT_EQ(m_stops.m_nKind, c.kind);
            EXPECT_DOUBLE_EQ(
                c.kind == TRADE_LINE_POSITION_SL ? m_stops.m_position.stoploss : m_stops.m_position.takeprofit, price);
        }
        // The store keeps its values until the user confirms in the dialog.
        EXPECT_DOUBLE_EQ(r.Find(c.kind, c.id)->dPrice, line.dPrice);
        EXPECT_TRUE(Posted().empty());
    }
}

TEST_F(TradeLinesInputTest, PositionLineMovesOnlyItsLabelAndARightClickUndoesTheMove) {
    AddPosition(u"7", product, 100, 1250);
    LinesOnChart r;
    const TradeLineItem position = *r.Find(TRADE_LINE_POSITION, 7);
    // Away from the handles the click is taken (the chart starts no hold) but nothing is picked up.
    r.Move(500, position.nLineY);
    r.Click(500, position.nLineY);
    EXPECT_EQ(r.lines.m_bPickedUp, 0);
    EXPECT_EQ(r.lines.m_nClickCount, 0);
    EXPECT_FALSE(r.Chart().m_bHold);
    EXPECT_FALSE(m_stops.IsWindowVisible());

    // Its left handle picks the label up; moving places it along the line, a right click puts it back.
    const int hx = position.nLabelX + 14;
    r.Move(hx, position.nLineY);
    r.Click(hx, position.nLineY);
    EXPECT_EQ(r.lines.m_bPickedUp, 1);
    EXPECT_EQ(r.lines.m_bLabelMove, 1);
    RECT clip{};
    ASSERT_TRUE(Clipped());
    GetClipCursor(&clip); // along the line only
    EXPECT_EQ(clip.top, clip.bottom);
    r.Move(400, position.nLineY);
    const TradeLineItem* listed = r.Find(TRADE_LINE_POSITION, 7);
    EXPECT_EQ(listed->bCustomLabel, 1);
    EXPECT_FLOAT_EQ(listed->fLabelFraction, 400.0f / 819.0f);
    r.RightClick(400, position.nLineY);
    EXPECT_EQ(listed->bCustomLabel, 0);
    EXPECT_EQ(r.lines.m_bLabelMove, 0);
    EXPECT_EQ(r.lines.m_nClickCount, 2);
    EXPECT_FALSE(Clipped());
    r.Paint();
    EXPECT_EQ(listed->nLabelX, position.nLabelX);

    // Picked up again and dropped: the label stays where it was dropped.
    r.Move(hx, position.nLineY);
    r.Click(hx, position.nLineY);
    r.Move(300, position.nLineY);
    r.Click(300, position.nLineY);
    r.Paint();
    EXPECT_EQ(listed->nLabelX, static_cast<int>(819.0f * (300.0f / 819.0f)));
    EXPECT_FALSE(m_stops.IsWindowVisible());
}

TEST_F(TradeLinesInputTest, OverlappingLevelsOfferTheChooser) {
    AddPosition(u"7", product, 100, 1250, 1236);
    AddPosition(u"8", product, 110, 1252, 1236);
    LinesOnChart r;
    const int y = r.Find(TRADE_LINE_POSITION_SL, 7)->nLineY;
    r.Move(600, y);
    ASSERT_EQ(r.lines.m_bLineHot, 1);
    // Cancelled: nothing chosen, nothing stays hot or picked up.
    r.Click(600, y);
    ASSERT_EQ(r.lines.menus.size(), 1u);
    const std::string head = Utf8(LoadLangText(16003)) + "|" + Utf8(LoadLangText(30015)) + "|1.00|";
    EXPECT_EQ(r.lines.menus[0], (std::vector<std::string>{head + "#7", head + "#8"}));
    EXPECT_EQ(r.lines.m_bLineHot, 0);
    EXPECT_EQ(r.lines.m_bPickedUp, 0);
    // Chosen: the second one is picked up.
    r.Move(601, y);
    r.lines.answers = {2};
    r.Click(601, y);
    EXPECT_EQ(r.lines.m_bPickedUp, 1);
    EXPECT_EQ(CKLineTradeLines::s_dragItem.nId, 8u);
    EXPECT_EQ(r.lines.m_current.nId, 8u);
    r.RightClick(601, y);
    EXPECT_EQ(r.lines.m_bPickedUp, 0);

    // A stop-loss dropped onto the two: no chooser, the dropped line's dialog opens at the price under the mouse.
    AddPosition(u"9", product, 120, 1262, 1246);
    r.lines.Rebuild(klinetest::kCode);
    r.Paint();
    r.lines.menus.clear();
    const TradeLineItem dragged = *r.Find(TRADE_LINE_POSITION_SL, 9);
    r.Move(640, dragged.nLineY);
    r.Click(640, dragged.nLineY);
    ASSERT_EQ(r.lines.m_bPickedUp, 1);
    r.Move(640, y);
    r.Click(640, y);
    EXPECT_TRUE(r.lines.menus.empty());
    EXPECT_TRUE(m_stops.IsWindowVisible());
    EXPECT_EQ(m_stops.m_position.strPosId, CString(u"9"));
    EXPECT_DOUBLE_EQ(m_stops.m_position.stoploss, static_cast<double>(r.Chart().YToValue(y, 0)));
    m_stops.ShowWindow(SW_HIDE);

    // A position line over its own stop-loss: one entry, no chooser; the position line, first in the list, is hot.
    r.lines.menus.clear();
    const int py = r.Find(TRADE_LINE_POSITION, 7)->nLineY;
    r.lines.m_lines[1]->dPrice = 1250; // the stop-loss moved onto the open price
    r.Paint();
    r.Move(650, py);
    r.Click(650, py);
    EXPECT_TRUE(r.lines.menus.empty());
    EXPECT_EQ(r.lines.m_current.nKind, TRADE_LINE_POSITION);
    EXPECT_EQ(r.lines.m_bPickedUp, 0);
}

TEST_F(TradeLinesInputTest, XorPreviewDrawnTwiceLeavesTheScreenAsItWas) {
    AddPosition(u"7", product, 100, 1250, 1236);
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        klinetest::SetTheme(theme);
        LinesOnChart r;
        const TradeLineItem stop = *r.Find(TRADE_LINE_POSITION_SL, 7);
        r.Move(600, stop.nLineY);
        r.Click(600, stop.nLineY);
        r.Move(600, stop.nLineY - 40); // the preview 40 pixels up, the handles gone
        r.Paint();
        const std::vector<std::uint32_t> dragging = Window(r);
        LayerBits bits;
        r.h.host.screen.GetLayerBits(2, &bits);
        EXPECT_FALSE(SaveSnapshot(std::string("trade-lines-drag-") + (theme ? "light" : "dark"), bits.nWidth,
                                  bits.nHeight, dragging.data(), bits.nWidth * 4)
                         .empty());
        // Drawn once more, as a move does before drawing at the next place, the preview goes; a third time it is
        // back, pixel for pixel.
        auto drawDirect = [&r] {
            CDC* pDC = r.h.host.screen.GetWndDC(-1, &r.h.chart);
            ASSERT_NE(pDC, nullptr);
            r.lines.DrawDirect(pDC);
            r.h.host.screen.ReleaseWndDC(-1, pDC);
        };
        drawDirect();
        const std::vector<std::uint32_t> erased = Window(r);
        EXPECT_GT(Differing(erased, dragging), 300);
        // Without the preview the window shows exactly the top layer.
        const std::vector<std::uint32_t> top(bits.pBits,
                                             bits.pBits + static_cast<std::size_t>(bits.nWidth) * bits.nHeight);
        EXPECT_EQ(Differing(erased, top), 0);
        drawDirect();
        EXPECT_EQ(Differing(Window(r), dragging), 0);
        r.RightClick(600, stop.nLineY - 40);
    }
}

TEST_F(TradeLinesInputTest, LabelButtonMenusReachTheTradingModule) {
    AddPosition(u"7", product, 100, 1250);
    AddOrder(9, u"XAUUSD", 200, 1243);
    Store().AddProductInfo(HoldingDelta{"XAUUSD", 1, 1.0, 1255.0, 0});
    LinesOnChart r(900, 520, true, true, true);
    const TradeLineItem order = *r.Find(TRADE_LINE_ORDER, 9);
    const TradeLineItem position = *r.Find(TRADE_LINE_POSITION, 7);
    const int bx = order.nBoxLeft + 5;
    const int by = order.nBoxTop + 5;

    // Pointing at the button lights it (its hover frame is gold) and the menu lists the order's commands.
    r.Move(bx, by);
    EXPECT_EQ(r.lines.m_nButtonId, 9u);
    r.Paint();
    EXPECT_PRED2(Near, r.h.Pixel(1, order.nBoxLeft + 2, order.nBoxTop + 2), RGB(0xC8, 0xA0, 0x40));
    r.lines.answers = {6};
    r.Click(bx, by);
    ASSERT_EQ(r.lines.menus.size(), 1u);
    EXPECT_EQ(r.lines.menus[0],
              (std::vector<std::string>{"删除挂单", "修改止盈止损", "位置>左*", "位置>中", "位置>右"}));
    EXPECT_EQ(r.Find(TRADE_LINE_ORDER, 9)->nLabelSlot, 2);
    r.Paint();
    EXPECT_EQ(r.Find(TRADE_LINE_ORDER, 9)->nLabelX, 900 - 81 - 133);

    // Modify opens the order-modify ticket from the store; cancel asks the controller, which refuses logged out.
    const TradeLineItem moved = *r.Find(TRADE_LINE_ORDER, 9);
    r.Move(moved.nBoxLeft + 5, moved.nBoxTop + 5);
    r.lines.answers = {2};
    r.Click(moved.nBoxLeft + 5, moved.nBoxTop + 5);
    EXPECT_TRUE(m_ticket.IsWindowVisible());
    EXPECT_TRUE(m_ticket.m_bModify);
    m_controller.m_bLoggedIn = false;
    r.lines.answers = {1};
    r.Click(moved.nBoxLeft + 5, moved.nBoxTop + 5);
    EXPECT_EQ(Posted(), std::vector<CString>{CTextRes::GetInstance()->LoadStringW(32024)});
    m_controller.m_bLoggedIn = true;

    // A position's menu closes instead of cancelling; the average's menu only places its label.
    r.lines.menus.clear();
    r.Move(position.nBoxLeft + 5, position.nBoxTop + 5);
    r.Click(position.nBoxLeft + 5, position.nBoxTop + 5);
    ASSERT_EQ(r.lines.menus.size(), 1u);
    EXPECT_EQ(r.lines.menus[0][0], "市价平仓");
    const TradeLineAverage& average = r.lines.m_buyAverage;
    r.lines.answers = {5};
    r.Move(average.nBoxLeft + 5, average.nBoxTop + 5);
    r.Click(average.nBoxLeft + 5, average.nBoxTop + 5);
    ASSERT_EQ(r.lines.menus.size(), 2u);
    EXPECT_EQ(r.lines.menus[1], (std::vector<std::string>{"位置>左*", "位置>中", "位置>右"}));
    EXPECT_EQ(average.nLabelSlot, 1);
}

// A position and an order a few pixels apart in price: their labels overlap, and the pointer where both lie opens the
// menu of the label drawn last, the one the trader sees on top.
TEST_F(TradeLinesInputTest, OverlappingLabelsGiveTheClickToTheOneOnTop) {
    AddPosition(u"7", product, 100, 1250);
    AddOrder(9, u"XAUUSD", 200, 1250.2);
    Store().AddProductInfo(HoldingDelta{"XAUUSD", 1, 1.0, 1255.0, 0});
    LinesOnChart r(900, 520, true, true, true);
    const TradeLineItem order = *r.Find(TRADE_LINE_ORDER, 9);
    const TradeLineItem position = *r.Find(TRADE_LINE_POSITION, 7);
    ASSERT_EQ(order.nBoxLeft, position.nBoxLeft);
    ASSERT_LT(std::abs(order.nBoxTop - position.nBoxTop), 10) << "the labels do not overlap";
    std::size_t orderAt = 0, positionAt = 0;
    for (std::size_t i = 0; i < r.lines.m_lines.size(); ++i) {
        orderAt = r.lines.m_lines[i]->nKind == TRADE_LINE_ORDER ? i : orderAt;
        positionAt = r.lines.m_lines[i]->nKind == TRADE_LINE_POSITION ? i : positionAt;
    }
    const bool orderOnTop = orderAt > positionAt; // drawn later
    const int y = (std::max(order.nBoxTop, position.nBoxTop) + std::min(order.nBoxBottom, position.nBoxBottom)) / 2;
    r.Move(order.nBoxLeft + 5, y);
    EXPECT_EQ(r.lines.m_nButtonId, orderOnTop ? 9u : 7u);
    r.Click(order.nBoxLeft + 5, y);
    ASSERT_EQ(r.lines.menus.size(), 1u);
    EXPECT_EQ(r.lines.menus[0][0], orderOnTop ? "删除挂单" : "市价平仓");
}

TEST_F(TradeLinesInputTest, TheLineGoesWhenTheServerRemovesItsOrder) {
    AddOrder(9, u"XAUUSD", 200, 1243);
    LinesOnChart r;
    const TradeLineItem order = *r.Find(TRADE_LINE_ORDER, 9);
    r.Move(600, order.nLineY);
    r.Click(600, order.nLineY);
    ASSERT_EQ(r.lines.m_bPickedUp, 1);
    // The removal arrives as the controller sends it: the record and flag 0.
    const ZEP4_DATA_ORDER removed = *Store().FindOrder(9);
    Store().RemoveOrder(9);
    r.lines.OnTradeRecord(&removed, TRADE_EVENT_ORDER, TRADE_EVENT_REMOVED, klinetest::kCode);
    EXPECT_EQ(r.lines.m_bPickedUp, 0);
    EXPECT_FALSE(Clipped());
    EXPECT_EQ(r.Find(TRADE_LINE_ORDER, 9), nullptr);
    r.Paint();
    int ink = 0;
    for (int x = 300; x < 800; ++x)
        ink += r.h.Pixel(1, x, order.nLineY) == RGB(236, 122, 0) ? 1 : 0;
    EXPECT_EQ(ink, 0);
    // An added or changed record already listed is changed, not doubled.
    AddOrder(9, u"XAUUSD", 200, 1244);
    r.lines.OnTradeRecord(Store().FindOrder(9), TRADE_EVENT_ORDER, TRADE_EVENT_ADDED, klinetest::kCode);
    r.lines.OnTradeRecord(Store().FindOrder(9), TRADE_EVENT_ORDER, TRADE_EVENT_ADDED, klinetest::kCode);
    int lines = 0;
    for (const auto& item : r.lines.m_lines)
        lines += item->nId == 9 ? 1 : 0;
    EXPECT_EQ(lines, 1);
}
