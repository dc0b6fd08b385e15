// The stop-loss/take-profit dialog against a store with XAUUSD (digits 2, stop distances 50 and 1000 points with
// pips ratio 1: 0.50 to 10.00) and XAGUSD, and a controller without a session: near bounds, bands and their
// messages, default levels, what a submit sends or refuses, answers, time-outs and the pages.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/Config.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "platform/Resources.h"
#include "platform/SystemTime.h"
#include "src/core/ProgramFolderFixture.h"
#include "src/trade/tickets/SpinArrows.h"
#include "src/trade/tickets/TypedFigures.h"
#include "src/trade/tickets/WindowInk.h"
#include "src/trading/SessionTestSupport.h"
#include "src/trading/TradeTestSupport.h"
#include "src/ui/skin/SkinWndSupport.h"
#include "support/DrawnWord.h"
#include "support/PlainBoxCloser.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "support/SoundCapture.h"
#include "support/TraderWords.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trade/tickets/TicketImages.h"
#include "trade/tickets/TicketTexts.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeModule.h"
#include "core/ColorManager.h"
#include "ui/skin/SongFont.h"

namespace {

class QuietController : public CBullionTraderDlg {
public:
    BOOL OnInitDialog() override { return TRUE; }
};

class DlgSettingStopLoseWinTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        ResetTradeSide();
        UseProgramTexts();
        RegisterResourceImages();
        for (auto [id, name, source] : {std::tuple{1u, u"XAUUSD", u"XAU"}, std::tuple{2u, u"XAGUSD", u"XAG"}}) {
            ZEP4_DATA_SYMBOL s = MakeSymbol(id, name, source, 2);
            s.StopLevel = 50;
            s.MaxStopL = 1000;
            s.PipsRatio = 1;
            (id == 1 ? m_pGold : m_pSilver) = AddProduct(s);
        }
        ASSERT_NE(m_pGold, nullptr);
        ASSERT_NE(m_pSilver, nullptr);
        ASSERT_TRUE(m_controller.CreateEx(0, nullptr, u"controller", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
        TradeModule::GetInstance()->SetController(&m_controller);
        TradeModule::GetInstance()->m_nSoundSwitch = 1;
        CState::GetInstance()->m_bVisitorLogin = 0;
        ASSERT_TRUE(m_dlg.Create(CDlgSettingStopLoseWin::IDD, nullptr));
    }
    void TearDown() override {
        TradeModule::GetInstance()->SetController(nullptr);
        if (m_dlg.m_hWnd)
            m_dlg.DestroyWindow();
        if (m_controller.m_hWnd)
            m_controller.DestroyWindow();
        ResetTradeSide();
        ProgramFolderFixture::TearDown();
    }
    void Push(double buy, double sell, TradeProduct* product = nullptr) {
        product = product ? product : m_pGold;
        product->dBuyPrice = buy;
        product->dSellPrice = sell;
        product->dLastPrice = sell;
        product->bQuoted = true;
        TicketQuote q;
        q.strCode = product->strTradeCode;
        q.dBuy = buy;
        q.dSell = sell;
        q.dLast = sell;
        m_dlg.RefreshQuote(q);
    }
    // A position in the store (the record the submit copies) and its display row, loaded and shown with the kind
    // and the box named by the cell it was opened from.
    void Open(std::uint8_t dir, double stopLoss = 0, double takeProfit = 0, TradeProduct* product = nullptr,
              int kind = -1, int entry = SLTP_ENTRY_FIRST) {
        product = product ? product : m_pGold;
        _st_Data2_Pos pos;
        pos.posid = 501;
        pos.dr = dir;
        pos.volume = 1.0;
        pos.price = 1925.00;
        pos.symbol = Utf8ToCString(product->strTradeCode);
        pos.stoploss = stopLoss;
        pos.takeprofit = takeProfit;
        CTradeData::GetInstance()->RemovePosition(501);
        CTradeData::GetInstance()->AddPosition(pos);
        ZEP4_CHICANG_INDENT row;
        row.strPosId = u"501";
        row.symbol = product->strTradeCode.c_str();
        row.volume = 1.0;
        row.openprice = 1925.00;
        row.dir = dir;
        row.stoploss = stopLoss;
        row.takeprofit = takeProfit;
        row.pProduct = product;
        m_dlg.LoadPosition(row, kind);
        m_dlg.ShowDialog(kind, entry);
    }
    void PressEnter() {
        MSG msg{};
        msg.hwnd = CWnd::GetFocus() ? CWnd::GetFocus()->m_hWnd : m_dlg.m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = VK_RETURN;
        static_cast<CWnd&>(m_dlg).PreTranslateMessage(&msg);
    }
    static CString Text(const CWnd& wnd) {
        CString t;
        wnd.GetWindowText(t);
        return t;
    }
    static CString T(UINT id) { return CTextRes::GetInstance()->LoadStringW(id); }
    void Switch(BOOL bStopLoss, BOOL bOn) {
        (bStopLoss ? m_dlg.m_chkStopLoss : m_dlg.m_chkTakeProfit).m_bChecked = bOn;
        m_dlg.SendMessage(bStopLoss ? WM_SLTP_STOPLOSS : WM_SLTP_TAKEPROFIT, 0, 0);
    }
    std::vector<CString> Submit() {
        BoxCloser skinned;
        m_dlg.SendMessage(WM_SLTP_SUBMIT, 0, 0);
        PumpFor(30);
        return skinned.texts;
    }

    QuietController m_controller;
    CDlgSettingStopLoseWin m_dlg;
    TradeProduct* m_pGold = nullptr;
    TradeProduct* m_pSilver = nullptr;
};

TEST_F(DlgSettingStopLoseWinTest, NearBoundsAndBandsAroundTheClosingPrice) {
    struct Case {
        std::uint8_t dir;
        double buy, sell;
        const char16_t* lossText;
        const char16_t* profitText;
        BOOL stopLoss;
        double value;
        bool refused;
    } cases[] = {
        {1, 1930.40, 1930.00, u"≤1929.50", u"≥1930.50", TRUE, 1920.00, false},
        {1, 1930.40, 1930.00, u"≤1929.50", u"≥1930.50", TRUE, 1929.50, false},
        {1, 1930.40, 1930.00, u"≤1929.50", u"≥1930.50", TRUE, 1929.504, false}, // rounds to 1929.50
        {1, 1930.40, 1930.00, u"≤1929.50", u"≥1930.50", TRUE, 1929.51, true},
        {1, 1930.40, 1930.00, u"≤1929.50", u"≥1930.50", TRUE, 1919.99, true},
        {1, 1930.40, 1930.00, u"≤1929.50", u"≥1930.50", FALSE, 1940.00, false},
        {1, 1930.40, 1930.00, u"≤1929.50", u"≥1930.50", FALSE, 1930.49, true},
        {2, 1930.40, 1930.00, u"≥1930.90", u"≤1929.90", TRUE, 1930.90, false},
        {2, 1930.40, 1930.00, u"≥1930.90", u"≤1929.90", TRUE, 1930.80, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dir) + " " + std::to_string(c.value));
        Push(c.buy, c.sell);
        Open(c.dir);
        EXPECT_EQ(m_dlg.m_strStopLossRange, CString(c.lossText));
        EXPECT_EQ(m_dlg.m_strTakeProfitRange, CString(c.profitText));
        CString message;
        EXPECT_EQ(m_dlg.CheckLevelRange(&message, c.stopLoss, c.value), c.refused);
        if (c.dir == 1 && c.stopLoss) {
            EXPECT_EQ(message, T(63441) + u"\r\n(1920.00 - 1929.50)");
        }
    }
}

TEST_F(DlgSettingStopLoseWinTest, DefaultLevelsAreTheNearestAllowedPricesOnTenSteps) {
    struct Case {
        std::uint8_t dir;
        double buy, sell;
        const char16_t* stopLoss;
        const char16_t* takeProfit;
    } cases[] = {
        {1, 1930.40, 1930.00, u"1929.50", u"1930.50"},
        {1, 1930.47, 1930.07, u"1929.50", u"1930.60"},
        {2, 1930.40, 1930.00, u"1930.90", u"1929.90"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.stopLoss)));
        Push(c.buy, c.sell);
        Open(c.dir);
        Switch(TRUE, TRUE);
        Switch(FALSE, TRUE);
        EXPECT_EQ(Text(m_dlg.m_editStopLoss), CString(c.stopLoss));
        EXPECT_EQ(Text(m_dlg.m_editTakeProfit), CString(c.takeProfit));
        Switch(TRUE, FALSE);
        EXPECT_EQ(Text(m_dlg.m_editStopLoss), T(43141));
        EXPECT_FALSE(m_dlg.m_editStopLoss.IsWindowEnabled());
    }
}

// Only a level the submit takes shows what the position would make there. A figure it refuses shows "---" and no
// colour of a gain: one on the wrong side of the closing price (a buy's stop-loss above it, where it would read as a
// gain), one nearer than the least distance of 0.50 or beyond the farthest, a figure typed after the shown one, and
// a text that is no price ("-0.1", "0.50.01"). The refusal then gives the keys back to the box, its figure
// selected, so the figure typed next replaces it.
TEST_F(DlgSettingStopLoseWinTest, OnlyALevelTheSubmitTakesShowsAFigure) {
    Push(1930.40, 1930.00);
    constexpr UINT kNoNumber = 1;    // refused as no number, by the box's name
    constexpr UINT kTwoDecimals = 2; // refused as a price of more than the product's 2 decimals, by the box's name
    struct Case {
        std::uint8_t dir;
        BOOL stopLoss;
        const char16_t* typed;
        UINT refusal; // 0: taken, the figure shown
    } cases[] = {
        {1, TRUE, u"1929.00", 0},                // under the bid, inside the band
        {1, TRUE, u"1929.80", 63441},            // under the bid, nearer than the least distance
        {1, TRUE, u"1919.00", 63441},            // farther than the farthest distance
        {1, TRUE, u"1935.00", 63441},            // a buy's stop-loss above the price
        {1, TRUE, u"-0.1", kNoNumber},           // a sign
        {1, TRUE, u"1929.001929.00", kNoNumber}, // a figure typed after the shown one
        {1, FALSE, u"1925.00", 63447},           // a buy's take-profit under the price
        {1, FALSE, u"1930.20", 63447},           // above the bid, nearer than the least distance
        {1, FALSE, u"1935.00", 0},               // above the bid, inside the band
        {1, FALSE, u"19351935.00", 63447},       // a figure typed after the shown one, beyond the farthest
        {1, FALSE, u"0.50.01", kNoNumber},       // two points
        {1, FALSE, u"1935.001", kTwoDecimals},   // more decimals than the product's
        {2, TRUE, u"1925.00", 63441},            // a sell's stop-loss under the price
        {2, TRUE, u"1930.60", 63441},            // above the ask, nearer than the least distance
        {2, TRUE, u"1931.00", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dir) + (c.stopLoss ? " stop-loss " : " take-profit ") +
                     CStringToUtf8(CString(c.typed)));
        m_dlg.m_nState = TICKET_STATE_INPUT;
        Open(c.dir);
        Switch(c.stopLoss, TRUE);
        CTradeEdit2& input = c.stopLoss ? m_dlg.m_editStopLoss : m_dlg.m_editTakeProfit;
        input.SetWindowTextW(c.typed);
        const CString& text = c.stopLoss ? m_dlg.m_strStopLossProfit : m_dlg.m_strTakeProfitProfit;
        const double value = c.stopLoss ? m_dlg.m_dStopLossProfit : m_dlg.m_dTakeProfitProfit;
        if (!c.refusal) {
            EXPECT_NE(text, CString(u"---"));
            EXPECT_NE(value, 0);
            continue;
        }
        EXPECT_EQ(text, CString(u"---"));
        EXPECT_EQ(value, 0);
        // The keys elsewhere when Enter comes: the refusal gives them back to the refused box.
        m_dlg.GotoDlgCtrl(c.stopLoss ? &m_dlg.m_editTakeProfit : &m_dlg.m_editStopLoss);
        const std::vector<CString> boxes = Submit();
        ASSERT_EQ(boxes.size(), 1u);
        CString twoDecimals;
        twoDecimals.Format(T(63631), T(c.stopLoss ? 46162 : 46165), 2);
        if (c.refusal == kNoNumber)
            EXPECT_EQ(boxes[0], typed_figures::NotANumber(c.stopLoss ? 46162 : 46165));
        else if (c.refusal == kTwoDecimals)
            EXPECT_EQ(boxes[0], twoDecimals);
        else
            EXPECT_EQ(boxes[0].Find(T(c.refusal)), 0) << CStringToUtf8(boxes[0]);
        EXPECT_EQ(m_dlg.m_nState, TICKET_STATE_INPUT);
        EXPECT_EQ(CWnd::GetFocus(), &input) << "the keys are not back in the refused box";
        int from = -1, to = -1;
        input.GetSel(from, to);
        EXPECT_EQ(from, 0);
        EXPECT_EQ(to, CString(c.typed).GetLength()) << "the refused figure is not selected";
        EXPECT_EQ(Text(input), CString(c.typed));
    }
}

// A level outside its band is shown red; a good figure typed over it after the refusal is shown in the box's own
// colour at once, key by key, with nothing else drawing the window anew.
TEST_F(DlgSettingStopLoseWinTest, AGoodFigureTypedOverARefusedOneIsNoLongerRed) {
    Push(1930.40, 1930.00);
    Open(1);
    Switch(TRUE, TRUE);
    m_dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_dlg.ShowWindow(SW_SHOW);
    CTradeEdit2& input = m_dlg.m_editStopLoss;
    const auto red = [&](const char* name) {
        PumpFor(20);
        Picture p;
        EXPECT_TRUE(p.Take(input.m_hWnd, name));
        return p.Count(CRect(0, 0, p.width, p.height),
                       [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60; });
    };
    const auto type = [&](const char16_t* keys) {
        input.SetFocus();
        input.SetSel(0, -1);
        for (const char16_t* k = keys; *k; ++k)
            input.SendMessage(WM_CHAR, *k, 1);
    };
    type(u"1935.00"); // a buy's stop-loss above the price
    ASSERT_EQ(Submit().size(), 1u);
    ASSERT_EQ(CWnd::GetFocus(), &input);
    input.SetSel(7, 7); // the refused figure as typed, not selected
    m_dlg.Invalidate();
    m_dlg.UpdateWindow();
    EXPECT_GT(red("stop-window-refused-red"), 0) << "the refused level is not shown red";
    type(u"1929.00");
    EXPECT_EQ(Text(input), CString(u"1929.00"));
    EXPECT_EQ(red("stop-window-good-after-refused"), 0) << "the good level stays red";
}

// An arrow beside a level that reads "没有设置" (its switch off) starts it at its default and switches it on, as the
// switch does; the next press steps from there by a point. Pressed where the arrows are drawn.
TEST_F(DlgSettingStopLoseWinTest, AnArrowOnAnUnsetLevelStartsAtItsDefault) {
    Push(1930.40, 1930.00);
    Open(1);
    m_dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    PumpFor(20);
    const struct Case {
        CTradeEdit2* input;
        CMySkinCheckBox* box;
        bool up;
        const char16_t* first;
        const char16_t* second;
    } cases[] = {
        {&m_dlg.m_editStopLoss, &m_dlg.m_chkStopLoss, false, u"1929.50", u"1929.49"},
        {&m_dlg.m_editTakeProfit, &m_dlg.m_chkTakeProfit, true, u"1930.50", u"1930.51"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.first)));
        ASSERT_EQ(Text(*c.input), T(43141));
        ASSERT_FALSE(c.input->IsWindowEnabled());
        PressSpinArrow(*c.input, c.up);
        EXPECT_EQ(Text(*c.input), CString(c.first));
        EXPECT_TRUE(c.box->m_bChecked);
        EXPECT_TRUE(c.input->IsWindowEnabled());
        PressSpinArrow(*c.input, c.up);
        EXPECT_EQ(Text(*c.input), CString(c.second));
    }
}

TEST_F(DlgSettingStopLoseWinTest, WhatASubmitSendsOrRefuses) {
    struct Case {
        const char* name;
        double stopLoss, takeProfit;  // the position's levels
        int lossSwitch, profitSwitch; // -1 leave, 0 off, 1 on
        const char16_t* lossText;     // typed into the stop-loss input (null: leave)
        UINT message;                 // 0: sent
        double sentLoss, sentProfit;
        const char16_t* lossAfterBox; // what the stop-loss input shows once the refusal is closed
    } cases[] = {
        {"unchanged", 1925, 0, -1, -1, nullptr, 23735, 0, 0, nullptr},
        {"stop-loss removed", 1925, 0, 0, -1, nullptr, 0, 0, 0, nullptr},
        {"nothing to remove", 0, 0, -1, -1, nullptr, 23735, 0, 0, nullptr},
        {"stop-loss changed", 1925, 0, -1, -1, u"1926.00", 0, 1926.00, 0, nullptr},
        {"typed 0 removes", 1925, 1935, -1, -1, u"0", 0, 0, 1935, nullptr},
        // Back from the box the input has the keys again with the figure refused, one that reads as zero too: the
        // focus coming back takes nothing the trader typed.
        {"typed 0.00 is a price", 1925, 1935, -1, -1, u"0.00", 63441, 0, 0, u"0.00"},
        {"outside its band", 1925, 0, -1, -1, u"1929.80", 63441, 0, 0, u"1929.80"},
    };
    Push(1930.40, 1930.00);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dlg.m_nState = TICKET_STATE_INPUT;
        Open(1, c.stopLoss, c.takeProfit);
        EXPECT_EQ(m_dlg.m_chkStopLoss.m_bChecked, c.stopLoss != 0);
        EXPECT_EQ(Text(m_dlg.m_editTakeProfit), c.takeProfit != 0 ? CString(u"1935.00") : T(43141));
        if (c.lossSwitch >= 0)
            Switch(TRUE, c.lossSwitch);
        if (c.profitSwitch >= 0)
            Switch(FALSE, c.profitSwitch);
        if (c.lossText)
            m_dlg.m_editStopLoss.SetWindowTextW(c.lossText);
        const std::uint32_t before = CTradeData::NextClientSequence();
        const std::vector<CString> boxes = Submit();
        if (c.message) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].Left(T(c.message).GetLength()), T(c.message));
            EXPECT_EQ(m_dlg.m_nState, TICKET_STATE_INPUT);
            if (c.lossText) { // the input keeps what was typed, and has the keys again
                EXPECT_EQ(Text(m_dlg.m_editStopLoss), CString(c.lossAfterBox));
                EXPECT_EQ(CWnd::GetFocus(), &m_dlg.m_editStopLoss);
            }
            continue;
        }
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(m_dlg.m_nState, TICKET_STATE_SUBMITTING);
        EXPECT_EQ(m_dlg.m_nRequestSeq, before + 1);
        const PendingRequest* request = CTradeData::GetInstance()->FindPendingRequest(before + 1);
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->nKind, REQUEST_STOP_CHANGE);
        EXPECT_EQ(m_dlg.m_request.posid, 501u);
        EXPECT_DOUBLE_EQ(m_dlg.m_request.stoploss, c.sentLoss);
        EXPECT_DOUBLE_EQ(m_dlg.m_request.takeprofit, c.sentProfit);
        m_dlg.OnSetAnswer(nullptr, 0);
    }
}

TEST_F(DlgSettingStopLoseWinTest, EnterPressedFiveTimesSendsOneRequest) {
    Push(1930.40, 1930.00);
    Open(1, 1925);
    m_dlg.m_editStopLoss.SetWindowTextW(u"1926.00");
    const std::uint32_t before = CTradeData::NextClientSequence();
    for (int i = 0; i < 5; ++i) {
        MSG msg{};
        msg.hwnd = m_dlg.m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = VK_RETURN;
        static_cast<CWnd&>(m_dlg).PreTranslateMessage(&msg);
    }
    EXPECT_EQ(m_dlg.m_nRequestSeq, before + 1);
    EXPECT_EQ(CTradeData::NextClientSequence(), before + 2);
}

// The cell the window is opened from names the box that takes the keys, its whole text selected so that typing
// replaces it: a level that is off is switched on with its default first, as a click on its switch does, and the
// other level stays as it was. Opened from the menu (no cell) the first box that is on takes them; a dragged line
// names its own level.
TEST_F(DlgSettingStopLoseWinTest, TheCellOpenedFromNamesTheBoxThatTakesTheKeys) {
    Push(1930.40, 1930.00);
    CTradeEdit2* const loss = &m_dlg.m_editStopLoss;
    CTradeEdit2* const profit = &m_dlg.m_editTakeProfit;
    const CString none = T(43141);
    const struct Case {
        const char* name;
        double stopLoss, takeProfit;
        int kind, entry;
        CTradeEdit2* keys; // null: neither box
        CString lossText, profitText;
    } cases[] = {
        {"stop-loss cell, both set", 1925, 1935, -1, SLTP_ENTRY_STOPLOSS, loss, u"1925.00", u"1935.00"},
        {"take-profit cell, both set", 1925, 1935, -1, SLTP_ENTRY_TAKEPROFIT, profit, u"1925.00", u"1935.00"},
        {"take-profit cell, only a stop-loss", 1925, 0, -1, SLTP_ENTRY_TAKEPROFIT, profit, u"1925.00", u"1930.50"},
        {"stop-loss cell, only a take-profit", 0, 1935, -1, SLTP_ENTRY_STOPLOSS, loss, u"1929.50", u"1935.00"},
        {"stop-loss cell, no levels", 0, 0, -1, SLTP_ENTRY_STOPLOSS, loss, u"1929.50", none},
        {"menu, only a stop-loss", 1925, 0, -1, SLTP_ENTRY_FIRST, loss, u"1925.00", none},
        {"menu, only a take-profit", 0, 1935, -1, SLTP_ENTRY_FIRST, profit, none, u"1935.00"},
        {"menu, no levels", 0, 0, -1, SLTP_ENTRY_FIRST, nullptr, none, none},
        {"dragged take-profit line", 1925, 1940, 2, SLTP_ENTRY_FIRST, profit, u"1925.00", u"1940.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(1, c.stopLoss, c.takeProfit, nullptr, c.kind, c.entry);
        PumpFor(20);
        EXPECT_EQ(CWnd::GetActiveWindow(), &m_dlg);
        if (c.keys) {
            EXPECT_EQ(CWnd::GetFocus(), c.keys);
            int start = -1, end = -1;
            c.keys->GetSel(start, end);
            EXPECT_EQ(start, 0);
            EXPECT_EQ(end, Text(*c.keys).GetLength()) << "typing would not replace the box's text";
        } else {
            EXPECT_NE(CWnd::GetFocus(), loss);
            EXPECT_NE(CWnd::GetFocus(), profit);
        }
        EXPECT_EQ(Text(*loss), c.lossText);
        EXPECT_EQ(Text(*profit), c.profitText);
        EXPECT_EQ(m_dlg.m_chkStopLoss.m_bChecked != FALSE, c.lossText != none);
        EXPECT_EQ(m_dlg.m_chkTakeProfit.m_bChecked != FALSE, c.profitText != none);
        EXPECT_EQ(loss->IsWindowEnabled() != FALSE, c.lossText != none);
        EXPECT_EQ(profit->IsWindowEnabled() != FALSE, c.profitText != none);
        m_dlg.ShowWindow(SW_HIDE);
    }
}

// Enter on a result page presses the button the page shows, as the close window's Enter does: on the success page
// it closes the window, on a refusal it goes back to the inputs with the keys in the box they were in, and on the
// time-out page it closes as that page's one button does (never a second request racing the first).
TEST_F(DlgSettingStopLoseWinTest, EnterOnAResultPagePressesItsButton) {
    Push(1930.40, 1930.00);
    const struct Case {
        const char* name;
        int result;
        bool shown; // the window after Enter
    } cases[] = {
        {"success", 0, false},
        {"refused", 10, true},
        {"time-out", TICKET_RESULT_TIMEOUT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dlg.m_nState = TICKET_STATE_INPUT;
        Open(1, 1925, 0, nullptr, -1, SLTP_ENTRY_STOPLOSS);
        m_dlg.m_editStopLoss.SetWindowTextW(u"1926.00");
        ASSERT_TRUE(Submit().empty());
        if (c.result == TICKET_RESULT_TIMEOUT)
            m_dlg.SendMessage(WM_TIMER, SLTP_TIMER_TIMEOUT, 0);
        else
            m_dlg.OnSetAnswer(nullptr, c.result);
        ASSERT_EQ(m_dlg.m_nState, TICKET_STATE_RESULT);
        const std::uint32_t sequence = CTradeData::NextClientSequence();
        PressEnter();
        EXPECT_EQ(m_dlg.IsWindowVisible() != FALSE, c.shown);
        EXPECT_EQ(CTradeData::NextClientSequence(), sequence + 1) << "Enter sent another request";
        if (c.shown) {
            EXPECT_EQ(m_dlg.m_nState, TICKET_STATE_INPUT);
            EXPECT_TRUE(m_dlg.m_editStopLoss.IsWindowVisible());
            EXPECT_EQ(Text(m_dlg.m_editStopLoss), CString(u"1926.00"));
            EXPECT_EQ(CWnd::GetFocus(), &m_dlg.m_editStopLoss);
        }
        m_dlg.ShowWindow(SW_HIDE);
    }
}

TEST_F(DlgSettingStopLoseWinTest, AnotherProductsQuoteNeverStandsInForTheOwn) {
    // Silver has no pushed snapshot but a current price of its own; gold keeps moving.
    Push(1930.40, 1930.00);
    m_pSilver->dBuyPrice = 24.40;
    m_pSilver->dSellPrice = 24.00;
    m_pSilver->bQuoted = true;
    Open(1, 0, 0, m_pSilver);
    Push(1931.40, 1931.00);
    EXPECT_DOUBLE_EQ(m_dlg.m_quote.dSell, 24.00);
    EXPECT_EQ(m_dlg.m_strStopLossRange, CString(u"≤23.50"));
    // A product without any price: no bound, no default, and a switched-on level is refused.
    m_pSilver->bQuoted = false;
    m_pSilver->dBuyPrice = m_pSilver->dSellPrice = 0;
    m_dlg.m_quotes.clear();
    Open(1, 0, 0, m_pSilver);
    EXPECT_EQ(m_dlg.m_strStopLossRange, CString(u"---"));
    Switch(TRUE, TRUE);
    EXPECT_EQ(Text(m_dlg.m_editStopLoss), CString(u""));
    m_dlg.m_editStopLoss.SetWindowTextW(u"20.00");
    const std::vector<CString> boxes = Submit();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], CString(u"产品数据装载中..."));
}

TEST_F(DlgSettingStopLoseWinTest, AnswersTimeOutAndALateAnswer) {
    Push(1930.40, 1930.00);
    Open(1, 1925);
    m_dlg.m_editStopLoss.SetWindowTextW(u"1926.00");
    ASSERT_TRUE(Submit().empty());
    SoundCapture sounds;
    m_dlg.SendMessage(WM_TIMER, SLTP_TIMER_TIMEOUT, 0);
    EXPECT_EQ(m_dlg.m_nState, TICKET_STATE_RESULT);
    EXPECT_EQ(m_dlg.m_nResult, TICKET_RESULT_TIMEOUT);
    ASSERT_FALSE(sounds.Names().empty());
    EXPECT_NE(sounds.Names().back().Find(u"pl_set.wav"), -1);
    EXPECT_TRUE(m_dlg.m_buttonStatus.IsWindowVisible());
    EXPECT_EQ(Text(m_dlg.m_buttonStatus), T(23711));
    EXPECT_FALSE(m_dlg.m_buttonSubmit.IsWindowVisible());
    // The busy rule lets every trade dialog open again.
    EXPECT_TRUE(m_controller.NoTradeDialogBusy());
    // A late answer of the held request still replaces the page, visible or not.
    m_controller.m_pDlgStopLoseWin = &m_dlg;
    m_dlg.ShowWindow(SW_HIDE);
    _st_Data2_Pos pos;
    pos.posid = 501;
    pos.Status = 1;
    pos.stoploss = 1926.0;
    m_controller.OnPositionUpdate(pos, m_dlg.m_nRequestSeq);
    EXPECT_EQ(m_dlg.m_nResult, 0);
    EXPECT_DOUBLE_EQ(m_dlg.m_pos.stoploss, 1926.0);
    EXPECT_EQ(Text(m_dlg.m_buttonSubmit), T(61533).Left(2));
    // A refusal of another sequence reaches no one.
    SimpleResponseInfo response;
    response.wAnsweredCode = wire::kCodePositionUpdate;
    response.nResult = 10;
    response.nMessageId = m_dlg.m_nRequestSeq + 7;
    CTradeData::GetInstance()->AddPendingRequest({response.nMessageId, REQUEST_STOP_CHANGE});
    m_controller.OnSimpleResponse(response);
    EXPECT_EQ(m_dlg.m_nResult, 0);
    // A closed position hides the dialog in any state.
    m_dlg.ShowWindow(SW_SHOW);
    pos.Status = 2;
    m_controller.OnPositionUpdate(pos, 0);
    EXPECT_FALSE(m_dlg.IsWindowVisible());
    m_controller.m_pDlgStopLoseWin = nullptr;
}

// ---- pictures --------------------------------------------------------------------------------------------------

TEST_F(DlgSettingStopLoseWinTest, PicturesOfThePages) {
    CConfig* config = CConfig::GetInstance();
    CColorManager* colours = CColorManager::GetInstance();
    const int style = config->m_nStyle;
    const int theme = colours->m_nTheme;
    for (const int white : {0, 1}) {
        SCOPED_TRACE(white);
        config->m_nStyle = white;
        colours->m_nTheme = white;
        m_dlg.ApplySkin();
        const std::string suffix = white ? "-white" : "-dark";
        const COLORREF background = CColorManager::GetInstance()->GetColor(0);
        Push(1930.40, 1930.00);
        Open(1, 1925, 1935);
        ASSERT_FALSE(SaveWindow(m_dlg, "sltp-input" + suffix).empty());
        // Stop-loss at 1925 loses 0.00 x 100 ... from the open 1925: 0 is neutral; the take-profit gains, in rise.
        EXPECT_EQ(m_dlg.m_strStopLossProfit, CString(u"0.00"));
        EXPECT_EQ(m_dlg.m_strTakeProfitProfit, CString(u"1000.00"));
        EXPECT_TRUE(HasColour(m_dlg, CRect(135, 131, 335, 151), CColorManager::GetInstance()->GetColor(172)));
        EXPECT_TRUE(HasInk(m_dlg, CRect(230, 31, 310, 51), background)); // the near bound
        EXPECT_FALSE(HasInk(m_dlg, CRect(311, 31, 460, 51), background));

        m_dlg.m_editStopLoss.SetWindowTextW(u"1926.00");
        ASSERT_TRUE(Submit().empty());
        _st_Data2_Pos pos;
        pos.posid = 501;
        pos.stoploss = 1926.0;
        pos.takeprofit = 1935.0;
        m_dlg.OnSetAnswer(&pos, 0);
        ASSERT_FALSE(SaveWindow(m_dlg, "sltp-success" + suffix).empty());
        EXPECT_TRUE(HasInk(m_dlg, CRect(140, 42, 176, 78), background)); // icon 503
        EXPECT_FALSE(m_dlg.m_editStopLoss.IsWindowVisible());

        m_dlg.SendMessage(WM_SLTP_CANCEL, 0, 0);
        Open(1, 1926, 1935);
        m_dlg.m_editStopLoss.SetWindowTextW(u"1927.00");
        ASSERT_TRUE(Submit().empty());
        m_dlg.OnSetAnswer(nullptr, 102);
        ASSERT_FALSE(SaveWindow(m_dlg, "sltp-failure" + suffix).empty());
        EXPECT_TRUE(HasInk(m_dlg, CRect(140, 42, 172, 74), background));  // icon 501
        EXPECT_FALSE(HasInk(m_dlg, CRect(0, 133, 460, 190), background)); // the reason stays in its box

        m_dlg.SendMessage(WM_SLTP_SUBMIT, 0, 0); // "返回"
        ASSERT_EQ(m_dlg.m_nState, TICKET_STATE_INPUT);
        ASSERT_TRUE(Submit().empty());
        m_dlg.SendMessage(WM_TIMER, SLTP_TIMER_TIMEOUT, 0);
        ASSERT_FALSE(SaveWindow(m_dlg, "sltp-timeout" + suffix).empty());
        EXPECT_TRUE(HasColour(m_dlg, CRect(30, 52, 330, 75), RGB(250, 0, 0)));
        EXPECT_TRUE(HasColour(m_dlg, CRect(30, 75, 430, 200), TimeoutHintColour()));
        m_dlg.SendMessage(WM_SLTP_CANCEL, 0, 0);
    }
    config->m_nStyle = style;
    colours->m_nTheme = theme;
}

// The success page in English: the language's own heading, whole, right of the icon, and the levels' labels whole.
TEST_F(DlgSettingStopLoseWinTest, TheSuccessPageInEnglish) {
    UseProgramTexts(2);
    m_dlg.UpdateLang();
    Push(1930.40, 1930.00);
    Open(1, 1925, 1935);
    m_dlg.m_editStopLoss.SetWindowTextW(u"1926.00");
    ASSERT_TRUE(Submit().empty());
    _st_Data2_Pos pos;
    pos.posid = 501;
    pos.stoploss = 1926.0;
    pos.takeprofit = 1935.0;
    m_dlg.OnSetAnswer(&pos, 0);
    ASSERT_FALSE(SaveWindow(m_dlg, "sltp-success-english").empty());
    const COLORREF text = CColorManager::GetInstance()->GetColor(112);
    EXPECT_TRUE(HasColour(m_dlg, CRect(180, 42, 290, 62), text));
    EXPECT_FALSE(HasColour(m_dlg, CRect(310, 42, 460, 62), text)); // "Stop levels set" ends well inside
    // The levels' labels whole ("Stop Loss：", "Take Profit："), each value after its label: the row runs on past
    // the boxes the Chinese labels fill, ending just inside the window.
    EXPECT_TRUE(HasColour(m_dlg, CRect(420, 112, 450, 132), text));
    EXPECT_FALSE(HasColour(m_dlg, CRect(451, 112, 460, 132), text));
    UseProgramTexts();
}

} // namespace

// Every label of the input page names the value beside it, in the three languages: the two check boxes name the
// levels in the edits beside them, and the painted profit label, read back from the picture, stands before the
// profits at those levels.
TEST_F(DlgSettingStopLoseWinTest, LabelsNameTheValuesBesideThem) {
    CFont font; // the page's label font
    CreateSongFont(font, -16, FW_BOLD, GB2312_CHARSET);
    const COLORREF text = CColorManager::GetInstance()->GetColor(112);
    Push(1930.40, 1930.00);
    for (int lang : {LANG_TYPE_GB, LANG_TYPE_BIG5, LANG_TYPE_EN}) {
        SCOPED_TRACE(lang);
        UseProgramTexts(lang);
        m_dlg.UpdateLang();
        Open(1, 1925, 1935);
        m_dlg.Invalidate();
        m_dlg.UpdateWindow();
        PumpFor(20);
        const struct {
            CWnd* label;
            words::Words word;
            CWnd* value;
            const char* level;
        } levels[] = {
            {&m_dlg.m_chkStopLoss, words::kStopLossSwitch, &m_dlg.m_editStopLoss, "1925.00"},
            {&m_dlg.m_chkTakeProfit, words::kTakeProfitSwitch, &m_dlg.m_editTakeProfit, "1935.00"},
        };
        for (const auto& l : levels) {
            CString label, value;
            l.label->GetWindowText(label);
            l.value->GetWindowText(value);
            EXPECT_EQ(CStringToUtf8(label), words::In(l.word, lang));
            EXPECT_EQ(CStringToUtf8(value), l.level);
        }
        Picture p;
        ASSERT_TRUE(p.Take(m_dlg.m_hWnd, "sltp-words-lang" + std::to_string(lang)));
        EXPECT_EQ(PixelsUnlikeWord(p, CRect(30, 131, 130, 151), Utf8ToCString(words::In(words::kProfit, lang)), &font,
                                   text, kTicketLineFormat),
                  0);
        // The profits at the stop-loss and at the take-profit, beside the label: 0.00 (in the plain colour) and a
        // gain of 1000.00 (in the rise colour).
        EXPECT_EQ(m_dlg.m_strStopLossProfit, CString(u"0.00"));
        EXPECT_EQ(m_dlg.m_strTakeProfitProfit, CString(u"1000.00"));
        EXPECT_TRUE(HasColour(m_dlg, CRect(135, 131, 335, 151), CColorManager::GetInstance()->GetColor(172)));
        // The window's title names the position.
        CString title;
        m_dlg.GetWindowText(title);
        EXPECT_EQ(CStringToUtf8(title), std::string(lang == LANG_TYPE_EN     ? "Position"
                                                    : lang == LANG_TYPE_BIG5 ? "持倉"
                                                                             : "持仓") +
                                            " #501");
    }
    UseProgramTexts(0);
}

namespace {

using typed_figures::kFigures;
using typed_figures::NotANumber;
using typed_figures::Shown;

// Every figure in the stop-loss and the take-profit box of the stop window: refused by the box's name before any band
// is judged ("2700.5.5" never becomes 2700.50, nor gets a band message; an empty ticked box holds no number), or
// taken whole; nothing is sent either way here, as 0.5 lies outside its band. A whole number inside the band is sent.
TEST_F(DlgSettingStopLoseWinTest, EveryBoxTakesAWholeNumberOrRefusesByName) {
    Push(1930.40, 1930.00);
    for (const bool lossBox : {true, false}) {
        for (const auto& figure : kFigures) {
            SCOPED_TRACE((lossBox ? "stop-loss " : "take-profit ") + Shown(figure.text));
            m_dlg.m_nState = TICKET_STATE_INPUT;
            Open(1, 1925, 1935);
            (lossBox ? m_dlg.m_editStopLoss : m_dlg.m_editTakeProfit).SetWindowTextW(figure.text);
            const std::uint32_t probe = CTradeData::NextClientSequence();
            const std::vector<CString> boxes = Submit();
            ASSERT_EQ(boxes.size(), 1u);
            // A ticked box left empty holds no number either, never a level of 0 judged against the band.
            if (figure.numberWithDecimals)
                EXPECT_EQ(boxes[0].Find(T(lossBox ? 63441 : 63447)), 0) << CStringToUtf8(boxes[0]);
            else
                EXPECT_EQ(boxes[0], NotANumber(lossBox ? 46162 : 46165));
            EXPECT_EQ(m_dlg.m_nState, TICKET_STATE_INPUT);
            EXPECT_EQ(CTradeData::GetInstance()->FindPendingRequest(probe + 1), nullptr);
        }
    }
    m_dlg.m_nState = TICKET_STATE_INPUT;
    Open(1, 1925, 1935);
    m_dlg.m_editStopLoss.SetWindowTextW(u"1926.00");
    ASSERT_TRUE(Submit().empty());
    EXPECT_DOUBLE_EQ(m_dlg.m_request.stoploss, 1926.00);
    EXPECT_DOUBLE_EQ(m_dlg.m_request.takeprofit, 1935.00);
}

} // namespace
