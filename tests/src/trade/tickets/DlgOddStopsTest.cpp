// Stop-loss and take-profit typed into the expanded ticket with the keyboard and the mouse, as the desktop delivers
// them: a typed level arms its switch and shows it armed, clearing it disarms it, the switch's label toggles the arm
// and keeps a typed level, and what the ticket shows is what the order carries; a text no order can carry is refused
// before anything is registered.

#include <cmath>
#include <string>

#include "platform/wnd/Keyboard.h"
#include "platform/wnd/SyntheticInput.h"
#include "src/trade/tickets/DlgOddFixture.h"
#include "src/trade/tickets/SpinArrows.h"
#include "src/trade/tickets/TypedFigures.h"
#include "support/Picture.h"
#include "trade/tickets/TradeRules.h"

namespace {

using namespace dlgodd;

class DlgOddStopsTest : public DlgOddFixture {
protected:
    // A market buy of 0.10 lots at 1930.40, the ticket expanded and shown.
    void ShowExpanded() {
        Open(1, false);
        m_ticket.m_editLots.SetWindowTextW(u"0.10");
        if (!m_ticket.m_bExpanded)
            m_ticket.SendMessage(WM_TICKET_MORE, 0, 0);
        ASSERT_TRUE(m_ticket.m_bExpanded);
        m_ticket.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        m_ticket.ShowWindow(SW_SHOW);
        PumpFor(30);
        ASSERT_TRUE(m_ticket.m_editStopLoss.IsWindowVisible());
    }
    static void ClickOn(CWnd& wnd) {
        CRect rc;
        wnd.GetWindowRect(&rc);
        const CPoint at = rc.CenterPoint();
        SimulateMouseInput(WM_MOUSEMOVE, at);
        SimulateMouseInput(WM_LBUTTONDOWN, at);
        SimulateMouseInput(WM_LBUTTONUP, at);
        PumpFor(20);
    }
    static void Key(UINT key) {
        SimulateKeyInput(key, TRUE);
        SimulateKeyInput(key, FALSE);
    }
    // Clicks into the input, takes away what it holds with the backspace key and types the price.
    static void TypeInto(CWnd& edit, const char* digits) {
        ClickOn(edit);
        Key(VK_END);
        for (int i = 0; i < 12; ++i)
            Key(VK_BACK);
        for (const char* c = digits; *c; ++c)
            Key(static_cast<UINT>(VkKeyScan(static_cast<TCHAR>(*c)) & 0xFF));
        PumpFor(20);
    }
    // The order the ticket registers for what it shows (the state is left for the next submit).
    ZEP4_DATA_ORDER SubmitShown() {
        const std::vector<CString> boxes = Submit();
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::string() : CStringToUtf8(boxes[0]));
        EXPECT_EQ(m_ticket.m_nState, TICKET_STATE_SUBMITTING);
        const ZEP4_DATA_ORDER order = m_ticket.m_order;
        m_ticket.m_nState = TICKET_STATE_INPUT;
        m_ticket.m_bSubmitBusy = FALSE;
        m_ticket.KillTimer(TICKET_TIMER_SEND);
        m_ticket.KillTimer(TICKET_TIMER_TIMEOUT);
        m_ticket.ShowControlsForState();
        m_ticket.SetActionButtons();
        PumpFor(20);
        return order;
    }
    // The right end of a switch, where its box is drawn, in the picture of the ticket's window.
    CRect SwitchBox(CWnd& box) {
        CRect rc;
        box.GetWindowRect(&rc);
        CRect window;
        m_ticket.GetWindowRect(&window);
        rc.OffsetRect(-window.left, -window.top);
        return CRect(rc.right - 20, rc.top, rc.right, rc.bottom);
    }
};

TEST_F(DlgOddStopsTest, TypedStopsAreArmedShownAndSentAsTyped) {
    ASSERT_NO_FATAL_FAILURE(ShowExpanded());
    EXPECT_FALSE(m_ticket.m_chkStopLoss.m_bChecked);
    EXPECT_FALSE(m_ticket.m_chkTakeProfit.m_bChecked);
    Picture unarmed;
    ASSERT_TRUE(unarmed.Take(m_ticket.m_hWnd, "ticket-stops-unarmed"));

    TypeInto(m_ticket.m_editStopLoss, "1925");
    TypeInto(m_ticket.m_editTakeProfit, "1935");
    EXPECT_EQ(Text(m_ticket.m_editStopLoss), CString(u"1925"));
    EXPECT_EQ(Text(m_ticket.m_editTakeProfit), CString(u"1935"));
    EXPECT_TRUE(m_ticket.m_chkStopLoss.m_bChecked);
    EXPECT_TRUE(m_ticket.m_chkTakeProfit.m_bChecked);
    EXPECT_LT(m_ticket.m_dStopLossProfit, 0);
    EXPECT_GT(m_ticket.m_dTakeProfitProfit, 0);
    const double lossAt1925 = m_ticket.m_dStopLossProfit;
    Picture armed;
    ASSERT_TRUE(armed.Take(m_ticket.m_hWnd, "ticket-stops-armed"));
    // Each switch draws a box, unarmed too, and a tick in it once armed.
    for (CWnd* box : {static_cast<CWnd*>(&m_ticket.m_chkStopLoss), static_cast<CWnd*>(&m_ticket.m_chkTakeProfit)}) {
        const CRect area = SwitchBox(*box);
        const COLORREF ground = unarmed.At(area.left, area.top);
        EXPECT_GT(unarmed.Count(area, [&](COLORREF c) { return c != ground; }), 30) << "no box drawn";
        int changed = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                changed += unarmed.At(x, y) != armed.At(x, y);
        EXPECT_GT(changed, 10) << "no tick drawn";
    }

    ZEP4_DATA_ORDER order = SubmitShown();
    EXPECT_DOUBLE_EQ(order.stoploss, 1925.0);
    EXPECT_DOUBLE_EQ(order.takeprofit, 1935.0);

    // Cleared, the stop-loss is disarmed and goes nowhere; the take-profit stays. Retyped, the estimate follows the
    // new price.
    TypeInto(m_ticket.m_editStopLoss, "");
    EXPECT_FALSE(m_ticket.m_chkStopLoss.m_bChecked);
    EXPECT_EQ(m_ticket.m_strStopLossProfit, CString(u"---"));
    order = SubmitShown();
    EXPECT_DOUBLE_EQ(order.stoploss, 0.0);
    EXPECT_DOUBLE_EQ(order.takeprofit, 1935.0);
    TypeInto(m_ticket.m_editStopLoss, "1927.50");
    EXPECT_EQ(Text(m_ticket.m_editStopLoss), CString(u"1927.50")) << CStringToUtf8(Text(m_ticket.m_editStopLoss));
    EXPECT_TRUE(m_ticket.m_chkStopLoss.m_bChecked);
    EXPECT_NEAR(m_ticket.m_dStopLossProfit / lossAt1925, (1927.50 - 1930.40) / (1925 - 1930.40), 1e-6);
    order = SubmitShown();
    EXPECT_DOUBLE_EQ(order.stoploss, 1927.50);
    Picture retyped;
    ASSERT_TRUE(retyped.Take(m_ticket.m_hWnd, "ticket-stops-retyped"));
}

// The label toggles the arm: off keeps the typed level in the input and sends no stop; on again arms that level, not
// the band's edge; on an input without a level it fills the default.
TEST_F(DlgOddStopsTest, TheLabelTogglesTheArmAndKeepsATypedLevel) {
    ASSERT_NO_FATAL_FAILURE(ShowExpanded());
    TypeInto(m_ticket.m_editStopLoss, "1925");
    ASSERT_TRUE(m_ticket.m_chkStopLoss.m_bChecked);

    ClickOn(m_ticket.m_chkStopLoss);
    EXPECT_FALSE(m_ticket.m_chkStopLoss.m_bChecked);
    EXPECT_EQ(Text(m_ticket.m_editStopLoss), CString(u"1925"));
    EXPECT_EQ(m_ticket.m_strStopLossProfit, CString(u"---"));
    EXPECT_DOUBLE_EQ(SubmitShown().stoploss, 0.0);

    ClickOn(m_ticket.m_chkStopLoss);
    EXPECT_TRUE(m_ticket.m_chkStopLoss.m_bChecked);
    EXPECT_EQ(Text(m_ticket.m_editStopLoss), CString(u"1925"));
    EXPECT_DOUBLE_EQ(SubmitShown().stoploss, 1925.0);

    ClickOn(m_ticket.m_chkTakeProfit);
    EXPECT_TRUE(m_ticket.m_chkTakeProfit.m_bChecked);
    EXPECT_EQ(Text(m_ticket.m_editTakeProfit), CString(u"1930.50")); // the default: the sell price 1930.00 + 0.50
}

// A stop input holding a text no order can carry is refused with the box's name before any band is judged, and
// nothing is registered: a text that is no number, or a number finer than the product's prices.
TEST_F(DlgOddStopsTest, AStopNoOrderCanCarryIsRefusedBeforeAnythingIsSent) {
    const auto notANumber = [](UINT box) {
        CString text;
        text.Format(T(63630), T(box));
        return text;
    };
    CString tooFine;
    tooFine.Format(T(63631), T(46162), 2);
    const struct {
        const char* name;
        bool points;
        bool stopLoss;
        const char16_t* typed;
        CString expected;
    } cases[] = {
        {"a lone point", false, true, u".", notANumber(46162)},
        {"a lone point, take-profit", false, false, u".", notANumber(46165)},
        {"a lone minus in points", true, true, u"-", notANumber(46162)},
        {"negative points", true, false, u"-5", notANumber(46165)},
        {"two points", false, true, u"2690.5.5", notANumber(46162)},
        {"below the smallest level", false, true, u"0.0005", tooFine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ShowExpanded());
        if (c.points) {
            m_ticket.m_chkPoints.m_bChecked = TRUE;
            m_ticket.SendMessage(WM_TICKET_POINTS, 0, 0);
        }
        CTradeEdit2& input = c.stopLoss ? m_ticket.m_editStopLoss : m_ticket.m_editTakeProfit;
        // Through the control's own text, as typing changes it.
        static_cast<CWnd&>(input).SetWindowText(c.typed);
        ASSERT_EQ(Text(input), CString(c.typed));
        const std::uint32_t before = m_ticket.m_order.seq;
        const std::vector<CString> boxes = Submit();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], c.expected);
        EXPECT_EQ(m_ticket.m_nState, TICKET_STATE_INPUT);
        EXPECT_EQ(m_ticket.m_order.seq, before);
    }
}

// The stop inputs hold the product's widest price, so no typed digit is out of sight.
TEST_F(DlgOddStopsTest, TheStopInputsHoldAFivePlaceTwoDecimalPrice) {
    ASSERT_NO_FATAL_FAILURE(ShowExpanded());
    for (CTradeEdit2* input : {&m_ticket.m_editStopLoss, &m_ticket.m_editTakeProfit}) {
        CClientDC dc(input);
        CFont* old = dc.SelectObject(input->GetFont());
        const int text = dc.GetTextExtent(CString(u"19770.60")).cx;
        dc.SelectObject(old);
        CRect rc;
        input->GetClientRect(&rc);
        EXPECT_LE(text + 8, rc.Width());
    }
}

TEST(StopInputRule, WhatAStopInputHolds) {
    const struct {
        const char16_t* text;
        StopInput expected;
        double value;
    } cases[] = {
        {u"", StopInput::None, 0},        {u"没有设置", StopInput::None, 0}, {u"未设置", StopInput::None, 0},
        {u"0", StopInput::None, 0},       {u"0.00", StopInput::None, 0},   {u" 1925.5 ", StopInput::NotANumber, 0},
        {u"1925.", StopInput::Level, 1925}, {u"0.001", StopInput::Level, 0.001}, {u".", StopInput::NotANumber, 0},
        {u"-", StopInput::NotANumber, 0},   {u"-5", StopInput::NotANumber, 0},
        {u"0.0005", StopInput::Invalid, 0}, {u"19x", StopInput::NotANumber, 0},
        {u"1e3", StopInput::NotANumber, 0}, {u"2650.50.01", StopInput::NotANumber, 0},
    };
    for (const auto& c : cases) {
        double value = -1;
        EXPECT_EQ(ReadStopInput(c.text, u"未设置", &value), c.expected) << CStringToUtf8(CString(c.text));
        EXPECT_DOUBLE_EQ(value, c.value) << CStringToUtf8(CString(c.text));
    }
}

} // namespace

namespace {

// Nothing fills or arms a level the trader did not type or switch on: after 继续下单 following a pending sell limit
// with a typed stop-loss, the ticket's stops start off and unset, and stay so across both tabs, while the typed
// pending price comes back with its tab; a stop typed on one page stays as typed across the tabs and a change of
// side.
TEST_F(DlgOddStopsTest, NoTabSideOrNewOrderFillsALevelThatWasNotTyped) {
    const auto clickTab = [&](int x) {
        m_ticket.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 15));
        m_ticket.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, 15));
    };
    const auto unarmed = [&](const char* where) {
        SCOPED_TRACE(where);
        EXPECT_FALSE(m_ticket.m_chkStopLoss.m_bChecked);
        EXPECT_FALSE(m_ticket.m_chkTakeProfit.m_bChecked);
        EXPECT_EQ(Text(m_ticket.m_editStopLoss), m_ticket.m_strNotSet);
        EXPECT_EQ(Text(m_ticket.m_editTakeProfit), m_ticket.m_strNotSet);
    };
    ASSERT_NO_FATAL_FAILURE(ShowExpanded());
    clickTab(130);
    ASSERT_EQ(m_ticket.m_nOrderType, 1);
    m_ticket.SendMessage(WM_TICKET_KIND_SELLLIMIT, 0, 0);
    TypeInto(m_ticket.m_editPrice, "1931.00");
    TypeInto(m_ticket.m_editStopLoss, "1935");
    ASSERT_TRUE(m_ticket.m_chkStopLoss.m_bChecked);
    const std::vector<CString> boxes = Submit();
    ASSERT_TRUE(boxes.empty()) << CStringToUtf8(boxes[0]);
    ZEP4_DATA_ORDER placed = m_ticket.m_order;
    EXPECT_DOUBLE_EQ(placed.stoploss, 1935.0);
    placed.id = 501;
    m_ticket.OnPendingOrderAnswer(&placed, 0, FALSE);
    ASSERT_EQ(m_ticket.m_nState, TICKET_STATE_RESULT);
    m_ticket.SendMessage(WM_TICKET_SUBMIT, 0, 0); // 继续下单
    ASSERT_EQ(m_ticket.m_nState, TICKET_STATE_INPUT);
    unarmed("after 继续下单");
    EXPECT_EQ(Text(m_ticket.m_editPrice), CString(u"1931.00"));
    clickTab(50);
    ASSERT_EQ(m_ticket.m_nOrderType, 0);
    unarmed("on the market tab");
    clickTab(130);
    ASSERT_EQ(m_ticket.m_nOrderType, 1);
    unarmed("back on the pending tab");
    EXPECT_EQ(Text(m_ticket.m_editPrice), CString(u"1931.00"));

    // A stop typed on the market page stays as typed on the pending page and after a change of side.
    clickTab(50);
    m_ticket.SendMessage(WM_TICKET_BUY, 0, 0);
    TypeInto(m_ticket.m_editStopLoss, "1925");
    clickTab(130);
    EXPECT_EQ(Text(m_ticket.m_editStopLoss), CString(u"1925"));
    clickTab(50);
    m_ticket.SendMessage(WM_TICKET_SELL, 0, 0);
    EXPECT_EQ(Text(m_ticket.m_editStopLoss), CString(u"1925"));
    EXPECT_TRUE(m_ticket.m_chkStopLoss.m_bChecked);
    EXPECT_FALSE(m_ticket.m_chkTakeProfit.m_bChecked);
}

} // namespace

namespace {

// A level outside its band shows no profit figure (a stop-loss below a sell's price read as a gain in green), and
// the submit refuses it with the band.
// Only a level the submit takes shows a figure: one outside its band, a figure typed after the shown one, or a text
// that is no price ("-0.1", "0.50.01") shows "---" and is refused; the refusal gives the keys back to the box with
// its figure selected, so the figure typed next replaces it.
TEST_F(DlgOddStopsTest, ALevelTheSubmitRefusesShowsNoFigure) {
    ASSERT_NO_FATAL_FAILURE(ShowExpanded());
    m_ticket.SendMessage(WM_TICKET_SELL, 0, 0);
    constexpr UINT kNoNumber = 1;
    struct Case {
        const char* level;
        bool stopLoss;
        UINT refusal; // 0: taken, its figure shown
    } cases[] = {
        {"1925", true, 63441},         // a sell's stop-loss under its price
        {"1935", true, 0},             // above, inside the band
        {"1950", true, 63441},         // above, beyond the farthest distance
        {"19351935", true, 63441},     // a figure typed after the shown one
        {"-0.1", true, kNoNumber},     // a sign
        {"1935", false, 63447},        // a sell's take-profit above its price
        {"1925", false, 0},            // under, inside the band
        {"0.50.01", false, kNoNumber}, // two points
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stopLoss ? "stop-loss " : "take-profit ") + c.level);
        TypeInto(m_ticket.m_editStopLoss, c.stopLoss ? c.level : "");
        TypeInto(m_ticket.m_editTakeProfit, c.stopLoss ? "" : c.level);
        CTradeEdit2& input = c.stopLoss ? m_ticket.m_editStopLoss : m_ticket.m_editTakeProfit;
        ASSERT_EQ(Text(input), CString(Utf8ToCString(c.level)));
        const CString& text = c.stopLoss ? m_ticket.m_strStopLossProfit : m_ticket.m_strTakeProfitProfit;
        const double value = c.stopLoss ? m_ticket.m_dStopLossProfit : m_ticket.m_dTakeProfitProfit;
        if (!c.refusal) {
            EXPECT_NE(text, CString(u"---"));
            EXPECT_TRUE(c.stopLoss ? value < 0 : value > 0);
            continue;
        }
        EXPECT_EQ(text, CString(u"---"));
        EXPECT_EQ(value, 0);
        m_ticket.GotoDlgCtrl(&m_ticket.m_editLots); // the keys elsewhere when the submit comes
        const std::vector<CString> boxes = Submit();
        ASSERT_EQ(boxes.size(), 1u);
        if (c.refusal == kNoNumber)
            EXPECT_EQ(boxes[0], typed_figures::NotANumber(c.stopLoss ? 46162 : 46165));
        else
            EXPECT_EQ(boxes[0].Find(T(c.refusal)), 0) << CStringToUtf8(boxes[0]);
        EXPECT_NE(m_ticket.m_nState, TICKET_STATE_SUBMITTING);
        EXPECT_EQ(CWnd::GetFocus(), &input) << "the keys are not back in the refused box";
        int from = -1, to = -1;
        input.GetSel(from, to);
        EXPECT_EQ(from, 0);
        EXPECT_EQ(to, Text(input).GetLength()) << "the refused figure is not selected";
    }
}

} // namespace

namespace {

// The band of a market order's stops runs from the price its position will close at (the sell price for a buy, the
// buy price for a sell), as the platform checks them; a pending order's from its own price. At 1930.40 / 1930.00
// with 0.50 the least distance, a level at the band's edge is shown black, gets its figure and goes out; one point
// past it (or at the edge measured from the wrong side of the spread) is red, shows no figure and is refused.
TEST_F(DlgOddStopsTest, TheStopBandIsMeasuredFromThePriceThePlatformChecks) {
    constexpr int kMarket = -1;
    const struct Case {
        int side;        // 1 buy, 2 sell
        int pendingKind; // kMarket, or 0 buy limit, 1 sell limit
        const char16_t* price;
        bool stopLoss;
        const char* level;
        bool refused;
    } cases[] = {
        {1, kMarket, nullptr, true, "1929.50", false}, // the sell price 1930.00 - 0.50
        {1, kMarket, nullptr, true, "1929.51", true},
        {1, kMarket, nullptr, true, "1929.90", true}, // the edge from the buy price: inside one spread
        {1, kMarket, nullptr, false, "1930.50", false},
        {1, kMarket, nullptr, false, "1930.49", true},
        {2, kMarket, nullptr, true, "1930.90", false}, // the buy price 1930.40 + 0.50
        {2, kMarket, nullptr, true, "1930.89", true},
        {2, kMarket, nullptr, true, "1930.50", true}, // the edge from the sell price
        {2, kMarket, nullptr, false, "1929.90", false},
        {2, kMarket, nullptr, false, "1929.91", true},
        {1, 0, u"1929.00", true, "1928.50", false}, // a buy limit's band runs from its price
        {1, 0, u"1929.00", true, "1928.51", true},
        {1, 0, u"1929.00", false, "1929.50", false},
        {1, 0, u"1929.00", false, "1929.49", true},
        {2, 1, u"1931.00", true, "1931.50", false},
        {2, 1, u"1931.00", true, "1931.49", true},
        {2, 1, u"1931.00", false, "1930.50", false},
        {2, 1, u"1931.00", false, "1930.51", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.side == 1 ? "buy " : "sell ") + (c.pendingKind == kMarket ? "market " : "pending ") +
                     (c.stopLoss ? "stop-loss " : "take-profit ") + c.level);
        Open(c.side, c.pendingKind != kMarket);
        if (c.pendingKind != kMarket) {
            m_ticket.SendMessage(c.pendingKind == 0 ? WM_TICKET_KIND_BUYLIMIT : WM_TICKET_KIND_SELLLIMIT, 0, 0);
            m_ticket.m_editPrice.SetWindowTextW(c.price);
        }
        if (!m_ticket.m_bExpanded)
            m_ticket.SendMessage(WM_TICKET_MORE, 0, 0);
        m_ticket.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        m_ticket.ShowWindow(SW_SHOW);
        PumpFor(20);
        if (c.pendingKind == kMarket) {
            EXPECT_EQ(m_ticket.m_strStopLossHint, CString(c.side == 1 ? u"≤1929.50" : u"≥1930.90"));
            EXPECT_EQ(m_ticket.m_strTakeProfitHint, CString(c.side == 1 ? u"≥1930.50" : u"≤1929.90"));
        }
        CTradeEdit2& input = c.stopLoss ? m_ticket.m_editStopLoss : m_ticket.m_editTakeProfit;
        TypeInto(c.stopLoss ? m_ticket.m_editTakeProfit : m_ticket.m_editStopLoss, "");
        TypeInto(input, c.level);
        ASSERT_TRUE(c.stopLoss ? m_ticket.m_chkStopLoss.m_bChecked : m_ticket.m_chkTakeProfit.m_bChecked);

        Picture shot;
        ASSERT_TRUE(shot.Take(m_ticket.m_hWnd, "ticket-stop-band"));
        CRect box;
        input.GetWindowRect(&box);
        CRect window;
        m_ticket.GetWindowRect(&window);
        box.OffsetRect(-window.left, -window.top);
        EXPECT_EQ(shot.Count(box, RGB(255, 0, 0)) > 0, c.refused) << "red colouring";
        const CString& figure = c.stopLoss ? m_ticket.m_strStopLossProfit : m_ticket.m_strTakeProfitProfit;
        EXPECT_EQ(figure == CString(u"---"), c.refused) << CStringToUtf8(figure);

        if (!c.refused) {
            const ZEP4_DATA_ORDER order = SubmitShown();
            EXPECT_DOUBLE_EQ(c.stopLoss ? order.stoploss : order.takeprofit, std::stod(c.level));
            continue;
        }
        const std::vector<CString> boxes = Submit();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Find(T(c.stopLoss ? 63441 : 63447)), 0) << CStringToUtf8(boxes[0]);
        EXPECT_NE(m_ticket.m_nState, TICKET_STATE_SUBMITTING);
    }
}

} // namespace

namespace {

// In points mode the levels sent are measured from the price the band check and the estimate use: a buy's from the
// sell price it closes at, a sell's from the buy price. At 1930.40 / 1930.00 with a point of 0.01, 300 points make a
// buy's stop-loss 1927.00 and take-profit 1933.00 (not 1927.40 and 1933.40), a sell's 1933.40 and 1927.40; the
// ticket's own default (the least distance, 50 points) lands on the band's edge and is sent, not refused.
TEST_F(DlgOddStopsTest, PointsBecomeLevelsFromThePriceTheCheckUses) {
    const struct Case {
        int side;
        const char* points; // typed into both inputs; nullptr: the defaults of the switches
        double stopLoss, takeProfit;
    } cases[] = {
        {1, "300", 1927.00, 1933.00},
        {2, "300", 1933.40, 1927.40},
        {1, nullptr, 1929.50, 1930.50},
        {2, nullptr, 1930.90, 1929.90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.side == 1 ? "buy " : "sell ") + (c.points ? c.points : "default"));
        ASSERT_NO_FATAL_FAILURE(ShowExpanded());
        m_ticket.SendMessage(c.side == 1 ? WM_TICKET_BUY : WM_TICKET_SELL, 0, 0);
        TypeInto(m_ticket.m_editStopLoss, "");
        TypeInto(m_ticket.m_editTakeProfit, "");
        m_ticket.m_chkPoints.m_bChecked = TRUE;
        m_ticket.SendMessage(WM_TICKET_POINTS, 0, 0);
        ASSERT_TRUE(m_ticket.m_bSlTpByPoints);
        for (CMySkinCheckBox* box : {&m_ticket.m_chkStopLoss, &m_ticket.m_chkTakeProfit}) {
            box->m_bChecked = TRUE;
            m_ticket.SendMessage(box == &m_ticket.m_chkStopLoss ? WM_TICKET_STOPLOSS : WM_TICKET_TAKEPROFIT, 0, 0);
        }
        if (!c.points) {
            EXPECT_EQ(Text(m_ticket.m_editStopLoss), CString(u"50"));
            EXPECT_EQ(Text(m_ticket.m_editTakeProfit), CString(u"50"));
        }
        if (c.points) {
            TypeInto(m_ticket.m_editStopLoss, c.points);
            TypeInto(m_ticket.m_editTakeProfit, c.points);
        }
        // The estimate runs to the level the order carries: 300 points of 0.10 lots from the opening price are
        // 300 points less the spread's 40 at 0.10 x 100 x 0.01 a point.
        if (c.points) {
            EXPECT_NEAR(m_ticket.m_dStopLossProfit, -0.10 * 100 * (3.00 + 0.40), 0.001);
            EXPECT_NEAR(m_ticket.m_dTakeProfitProfit, 0.10 * 100 * (3.00 - 0.40), 0.001);
        }
        const ZEP4_DATA_ORDER order = SubmitShown();
        EXPECT_DOUBLE_EQ(order.stoploss, c.stopLoss);
        EXPECT_DOUBLE_EQ(order.takeprofit, c.takeProfit);
        m_ticket.m_chkPoints.m_bChecked = FALSE;
        m_ticket.SendMessage(WM_TICKET_POINTS, 0, 0);
    }
}

// The points mode stays across 继续下单, as a ticket opened afresh with nPips=1 takes it: after a points order and
// its answer, the new order's switch reads in points (its default the least distance, 50) and "300" typed there goes
// out as 300 points from the closing price, not as the price 300.00.
TEST_F(DlgOddStopsTest, ThePointsModeStaysForTheNextOrder) {
    ASSERT_NO_FATAL_FAILURE(ShowExpanded());
    m_ticket.m_chkPoints.m_bChecked = TRUE;
    m_ticket.SendMessage(WM_TICKET_POINTS, 0, 0);
    TypeInto(m_ticket.m_editStopLoss, "300");
    ASSERT_TRUE(m_ticket.m_chkStopLoss.m_bChecked);
    ASSERT_TRUE(Submit().empty());
    EXPECT_DOUBLE_EQ(m_ticket.m_order.stoploss, 1927.00);
    m_ticket.OnHeldRequestAnswer(0);
    ASSERT_EQ(m_ticket.m_nState, TICKET_STATE_RESULT);
    m_ticket.SendMessage(WM_TICKET_SUBMIT, 0, 0); // 继续下单
    ASSERT_EQ(m_ticket.m_nState, TICKET_STATE_INPUT);
    EXPECT_TRUE(m_ticket.m_bSlTpByPoints);
    EXPECT_TRUE(m_ticket.m_chkPoints.m_bChecked);
    EXPECT_FALSE(m_ticket.m_chkStopLoss.m_bChecked) << "a level of the last order is armed unseen";
    m_ticket.m_chkStopLoss.m_bChecked = TRUE;
    m_ticket.SendMessage(WM_TICKET_STOPLOSS, 0, 0);
    EXPECT_EQ(Text(m_ticket.m_editStopLoss), CString(u"50"));
    TypeInto(m_ticket.m_editStopLoss, "300");
    const ZEP4_DATA_ORDER order = SubmitShown();
    EXPECT_DOUBLE_EQ(order.stoploss, 1927.00);
}

// A band that would reach below zero reads from zero: with the farthest distance 10000.00, a buy's stop-loss above
// its price is refused with "(0.00 - 1929.50)", never a negative price.
TEST_F(DlgOddStopsTest, ARefusedStopsBandNeverShowsANegativePrice) {
    m_pProduct->pSymbol->MaxStopL = 1000000;
    ASSERT_NO_FATAL_FAILURE(ShowExpanded());
    TypeInto(m_ticket.m_editStopLoss, "1940");
    EXPECT_EQ(m_ticket.m_strStopLossProfit, CString(u"---"));
    const std::vector<CString> boxes = Submit();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], T(63441) + u"\r\n(0.00 - 1929.50)");
    EXPECT_NE(m_ticket.m_nState, TICKET_STATE_SUBMITTING);
}

// On the pending page the levels count from the price typed: a price the window would refuse ("0x10", "0,5",
// "1e2", "-0.1") gives no profit figure for a level, which shows "---"; a price it takes gives one again.
TEST_F(DlgOddStopsTest, APriceTheWindowWouldRefuseGivesTheLevelsNoFigure) {
    Open(1, true);
    m_ticket.SendMessage(WM_TICKET_KIND_BUYLIMIT, 0, 0);
    if (!m_ticket.m_bExpanded)
        m_ticket.SendMessage(WM_TICKET_MORE, 0, 0);
    m_ticket.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_ticket.ShowWindow(SW_SHOW);
    PumpFor(30);
    TypeInto(m_ticket.m_editPrice, "1929.00");
    TypeInto(m_ticket.m_editStopLoss, "1928.00");
    ASSERT_TRUE(m_ticket.m_chkStopLoss.m_bChecked);
    ASSERT_NE(m_ticket.m_strStopLossProfit, CString(u"---"));
    for (const char16_t* price : {u"0x10", u"0,5", u"1e2", u"-0.1", u"1929.0.0", u"1929.001"}) {
        SCOPED_TRACE(CStringToUtf8(CString(price)));
        m_ticket.m_editPrice.SetWindowTextW(price);
        EXPECT_EQ(m_ticket.m_strStopLossProfit, CString(u"---"));
        EXPECT_EQ(m_ticket.m_dStopLossProfit, 0);
    }
    m_ticket.m_editPrice.SetWindowTextW(u"1929.00");
    EXPECT_NE(m_ticket.m_strStopLossProfit, CString(u"---"));
    EXPECT_LT(m_ticket.m_dStopLossProfit, 0);
}

// An arrow beside a stop input that reads "没有设置" starts the stop at its default level and arms it, as its
// switch does (the arrows did nothing); the next press steps from there, a point at a time. Pressed with the
// desktop's pointer on the arrows drawn beside the inputs.
TEST_F(DlgOddStopsTest, AnArrowOnAnUnsetStopStartsAtItsDefault) {
    ASSERT_NO_FATAL_FAILURE(ShowExpanded());
    const struct Case {
        CTradeEdit2* input;
        CMySkinCheckBox* box;
        bool up;
        const char16_t* first;
        const char16_t* second;
    } cases[] = {
        {&m_ticket.m_editStopLoss, &m_ticket.m_chkStopLoss, false, u"1929.50", u"1929.49"},
        {&m_ticket.m_editTakeProfit, &m_ticket.m_chkTakeProfit, true, u"1930.50", u"1930.51"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.first)));
        ASSERT_EQ(Text(*c.input), m_ticket.m_strNotSet);
        ASSERT_FALSE(c.box->m_bChecked);
        PressSpinArrow(*c.input, c.up);
        EXPECT_EQ(Text(*c.input), CString(c.first));
        EXPECT_TRUE(c.box->m_bChecked);
        PressSpinArrow(*c.input, c.up);
        EXPECT_EQ(Text(*c.input), CString(c.second));
    }
    const ZEP4_DATA_ORDER order = SubmitShown();
    EXPECT_DOUBLE_EQ(order.stoploss, 1929.49);
    EXPECT_DOUBLE_EQ(order.takeprofit, 1930.51);
}

} // namespace
