// The one-click panel on a screen of its own, bound to XAUUSD (quote code XAU, lots 0.1 to 50 by 0.1, ranges
// 30/40/20 by account type, presets 0.5 and 2): product defaults from OrderInfo.ini, preset captions, clicks and
// double clicks by trade mode, the mode toggle with the disclaimer, the lot spin, the range clamp, the price
// buttons' captions and faces, and the panel as pictures in both themes (a dated contract in English too).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/IniFile.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "marketdata/ServerClock.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "platform/Resources.h"
#include "platform/wnd/SyntheticInput.h"
#include "src/core/ProgramFolderFixture.h"
#include "src/trade/tickets/TypedFigures.h"
#include "src/trading/SessionTestSupport.h"
#include "src/trading/TradeTestSupport.h"
#include "src/ui/widgets/WidgetTestSupport.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "trade/tickets/OrderInfoFile.h"
#include "trade/tickets/TradeWndEx.h"

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 250;

std::vector<std::string> g_calls;

void RecordOpen(int nCode, int nSide, double dPending) {
    g_calls.push_back("open " + UnpackShortCode(static_cast<std::uint32_t>(nCode)) + " side " + std::to_string(nSide) +
                      " pending " + std::to_string(static_cast<int>(dPending)));
}

// The order's own checks (the controller's lot rule) take at most this many lots.
constexpr double kRuleMaxLots = 50;

bool RecordFlash(int nCode, int nSide, std::uint16_t nRange, double dLots) {
    char lots[32];
    std::snprintf(lots, sizeof lots, "%.2f", dLots);
    g_calls.push_back("flash " + UnpackShortCode(static_cast<std::uint32_t>(nCode)) + " side " + std::to_string(nSide) +
                      " range " + std::to_string(nRange) + " lots " + lots);
    return dLots <= kRuleMaxLots;
}

class TradeWndExTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        ResetTradeSide();
        UseProgramTexts();
        RegisterResourceImages();
        m_user = CConfig::GetInstance()->m_strLoginAccount;
        CConfig::GetInstance()->m_strLoginAccount = u"80001234";
        std::filesystem::create_directories(Path("UserData/80001234"));
        m_saved = CTradeWndEx::s_tradeEntry;
        CTradeWndEx::s_tradeEntry = {&RecordOpen, &RecordFlash};
        g_calls.clear();
        CTradeData::GetInstance()->m_settings.TradeMode = 1;
        CState::GetInstance()->m_bVisitorLogin = 0;
        habit().m_bRiskNoticeNoShow = 0;
        habit().m_bSkipTradeDisclaimer = 0;
        m_symbol = MakeSymbol(1, u"XAUUSD", u"XAU", 2);
        m_symbol.minVolume = 0.1;
        m_symbol.volumeStep = 0.1;
        m_symbol.maxVolume = 50;
        m_symbol.uRange_ = 30;
        m_symbol.uRangeType4 = 40;
        m_symbol.uRangeType2 = 20;
        m_symbol.entries = {0.5, 2.0};
        m_symbol.buyRate = -1.25;
        m_symbol.saleRate = 0.5;
        AddDictSymbol(Code(), u"XAU", 2, 1, u"黄金");
    }
    void TearDown() override {
        CTradeWndEx::s_tradeEntry = m_saved;
        CState::GetInstance()->m_bVisitorLogin = 0;
        habit().m_bRiskNoticeNoShow = 0;
        habit().m_bSkipTradeDisclaimer = 0;
        CConfig::GetInstance()->m_strLoginAccount = m_user;
        ResetTradeSide();
        ProgramFolderFixture::TearDown();
    }
    static CUserUsageHabit& habit() { return *CUserUsageHabit::GetInstance(); }
    static int Code() { return CodeIdOf("XAU"); }
    std::string Path(const std::string& relative) const { return CStringToUtf8(GetAppDir()) + relative; }

    // The product (after any change of m_symbol) and the panel bound to it on a hosted screen.
    void Bind(CTradeWndEx& panel, HostedScreen& host) {
        AddProduct(m_symbol);
        host.screen.AddWnd(&panel, nullptr, TRUE, CRect(0, 0, kWidth, kHeight));
        panel.SetProduct(Code());
    }
    static void Quote(float buy, float sell, float last, float preClose, int code = Code()) {
        wire::FeedQuote q;
        q.nCodeId = code;
        q.dwTypeWord = 1u | (2u << 8) | (4u << 16);
        q.fPreClose = preClose;
        q.fOpen = preClose;
        q.fHigh = std::max(last, preClose) + 2;
        q.fLow = std::min(last, preClose) - 2;
        q.fPrice = last;
        q.fChange = last - preClose;
        const float ratio = (last - preClose) / preClose; // the relative change, first field of the kind part
        std::memcpy(q.kind.bytes, &ratio, sizeof ratio);
        q.fBuy = buy;
        q.fSell = sell;
        q.nTime = 1'699'833'600;
        ASSERT_TRUE(CData::GetInstance()->m_market.SaveOneMarket(code, q, SAVE_MARKET_LISTED));
    }
    static CString Text(const CWnd& wnd) {
        CString t;
        wnd.GetWindowText(t);
        return t;
    }
    // A click as the screen reports it: enter, down, up, leave.
    static void Click(CPriceButtonEx& button) {
        button.OnMouseEnter();
        button.OnLButtonDown(5, 5);
        button.OnLButtonUp(5, 5);
        button.OnMouseLeave();
    }
    // A double click as the system reports it: down, up, double click, up.
    static void DoubleClick(CPriceButtonEx& button) {
        button.OnMouseEnter();
        button.OnLButtonDown(5, 5);
        button.OnLButtonUp(5, 5);
        button.OnLButtonDblClk(5, 5);
        button.OnLButtonUp(5, 5);
        button.OnMouseLeave();
    }

    ZEP4_DATA_SYMBOL m_symbol;
    TradeWndExEntry m_saved{};
    CString m_user;
};

TEST_F(TradeWndExTest, PresetCaptionsDropOnlyAWholeNumbersDecimals) {
    const struct {
        double value;
        const char16_t* caption;
    } cases[] = {{0.5, u"0.50"},  {2.0, u"2"},    {1.0, u"1"},   {10.0, u"10"},
                 {0.05, u"0.05"}, {0.1, u"0.10"}, {1.5, u"1.50"}};
    for (const auto& c : cases)
        EXPECT_EQ(CTradeWndEx::FormatPresetCaption(c.value), CString(c.caption)) << c.value;
}

TEST_F(TradeWndExTest, ProductPresetsAreShownAndFillTheLotInput) {
    HostedScreen host(kWidth, kHeight);
    CTradeWndEx panel;
    EXPECT_EQ(panel.m_nPresetShown, 8); // before any product: the eight defaults
    Bind(panel, host);
    ASSERT_EQ(panel.m_nPresetShown, 2);
    EXPECT_EQ(panel.m_btnPresets[0].m_strCaption, CString(u"0.50"));
    EXPECT_EQ(panel.m_btnPresets[1].m_strCaption, CString(u"2"));
    EXPECT_TRUE(panel.m_btnPresets[2].m_strCaption.IsEmpty());
    Click(panel.m_btnPresets[0]);
    EXPECT_EQ(Text(panel.m_editLots), CString(u"0.50"));
    Click(panel.m_btnPresets[1]);
    EXPECT_EQ(Text(panel.m_editLots), CString(u"2.00"));

    // Mode 0: the presets are disabled and a click leaves the input alone.
    CTradeData::GetInstance()->m_settings.TradeMode = 0;
    panel.SetProduct(Code());
    EXPECT_FALSE(panel.m_btnPresets[0].m_bEnabled);
    EXPECT_FALSE(panel.m_editLots.IsWindowEnabled());
    const CString before = Text(panel.m_editLots);
    Click(panel.m_btnPresets[1]);
    EXPECT_EQ(Text(panel.m_editLots), before);

    // A product without presets shows none.
    CInterfaceSymbol::GetInstance()->Find(1)->entries.clear();
    panel.SetProduct(Code());
    EXPECT_EQ(panel.m_nPresetShown, 0);
}

TEST_F(TradeWndExTest, RememberedBandAndHandsBecomeTheInputs) {
    const struct {
        const char16_t* band;
        const char16_t* hands;
        std::uint16_t range;
        const char16_t* rangeText;
        const char16_t* lotsText;
    } cases[] = {
        {u"50", u"1.5", 30, u"30", u"1.50"}, // a Band above the symbol's range is cut to it
        {u"12", u"0.3", 30, u"12", u"0.30"},
        {u"0", u"0", 30, u"30", u"0.10"},  // no Band: the range; no Hands: the minimum
        {u"0", u"0.05", 0, u"1", u"0.10"}, // range 0 without Band: 1; Hands below the minimum: the minimum
        {u"20", u"2", 0, u"0", u"2.00"},   // a Band over a range of 0 becomes 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.band)) + "/" + CStringToUtf8(CString(c.hands)));
        OrderInfoFile::WriteKey("XAUUSD", u"Band", c.band);
        OrderInfoFile::WriteKey("XAUUSD", u"Hands", c.hands);
        m_symbol.uRange_ = c.range;
        ResetTradeSide();
        AddDictSymbol(Code(), u"XAU", 2, 1, u"黄金");
        HostedScreen host(kWidth, kHeight);
        CTradeWndEx panel;
        Bind(panel, host);
        EXPECT_EQ(Text(panel.m_editRange), CString(c.rangeText));
        EXPECT_EQ(Text(panel.m_editLots), CString(c.lotsText));
        EXPECT_EQ(panel.m_nMaxRange, c.range != 0 ? c.range : 1);
    }
}

TEST_F(TradeWndExTest, ClicksActByTheTradeModeReadAtEachClick) {
    const struct {
        int mode;
        int accountType;
        bool dbl;
        bool sell;
        std::vector<std::string> calls;
    } cases[] = {
        {0, 0, false, true, {"open XAU side 1 pending 0"}},
        {0, 0, true, false, {"open XAU side 0 pending 0"}}, // a double click opens the ticket once
        {1, 0, false, true, {"flash XAU side 1 range 30 lots 0.70"}},
        {1, 2, false, false, {"flash XAU side 0 range 20 lots 0.70"}},
        {1, 4, false, false, {"flash XAU side 0 range 40 lots 0.70"}},
        {1, 7, false, false, {"flash XAU side 0 range 1000 lots 0.70"}},
        {1, 0, true, true, {"flash XAU side 1 range 30 lots 0.70"}}, // the double click's second half sends nothing
        {2, 0, false, true, {}},
        {2, 0, true, true, {"flash XAU side 1 range 25 lots 0.70"}}, // the range field's value
        {2, 4, true, false, {"flash XAU side 0 range 25 lots 0.70"}},
    };
    HostedScreen host(kWidth, kHeight);
    CTradeWndEx panel;
    Bind(panel, host);
    panel.m_editLots.SetWindowTextW(u"0.70");
    panel.m_editRange.SetWindowTextW(u"25");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.dbl ? " double " : " single ") + (c.sell ? "sell" : "buy"));
        CTradeData::GetInstance()->m_settings.TradeMode = c.mode;
        CTradeData::GetInstance()->GetAccount().Status = static_cast<std::uint8_t>(c.accountType);
        g_calls.clear();
        CPriceButtonEx& button = c.sell ? panel.m_btnSell : panel.m_btnBuy;
        if (c.dbl)
            DoubleClick(button);
        else
            Click(button);
        EXPECT_EQ(g_calls, c.calls);
    }
}

TEST_F(TradeWndExTest, TheModeToggleAsksTheDisclaimerOnlyOnTheWayUp) {
    const struct {
        const char* name;
        int from;
        int noShowAgain, skipForRun, visitor;
        int answer; // of the disclaimer
        int to;
        int asked;
    } cases[] = {
        {"one-click back to normal, never asked", 1, 0, 0, 0, IDCANCEL, 0, 0},
        {"normal to double-click agreed", 0, 0, 0, 0, IDOK, 2, 1},
        {"double-click to one-click agreed", 2, 0, 0, 0, IDOK, 1, 1},
        {"disagreed", 0, 0, 0, 0, IDCANCEL, 0, 1},
        {"stored risk-notice answer skips", 0, 1, 0, 0, IDCANCEL, 2, 0},
        {"the run's skip flag skips", 2, 0, 1, 0, IDCANCEL, 1, 0},
        {"a visitor's toggle does nothing", 0, 0, 0, 1, IDOK, 0, 0},
    };
    const UINT captions[3] = {64000, 64006, 64003};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTradeData::GetInstance()->m_settings.TradeMode = c.from;
        habit().m_bRiskNoticeNoShow = c.noShowAgain;
        habit().m_bSkipTradeDisclaimer = c.skipForRun;
        CState::GetInstance()->m_bVisitorLogin = c.visitor;
        HostedScreen host(kWidth, kHeight);
        CTradeWndEx panel;
        Bind(panel, host);
        int asked = 0;
        panel.m_fnTradeDisclaimer = [&] {
            ++asked;
            return c.answer;
        };
        Click(panel.m_btnMode);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(CTradeData::GetInstance()->m_settings.TradeMode, c.to);
        EXPECT_EQ(panel.m_btnMode.m_strCaption, CTextRes::GetInstance()->LoadStringW(captions[c.to]));
        EXPECT_EQ(panel.m_btnSell.m_strTip,
                  c.to == 0 ? CString() : CTextRes::GetInstance()->LoadStringW(captions[c.to]));
        EXPECT_EQ(panel.m_btnBuy.m_strTip, panel.m_btnSell.m_strTip);
        EXPECT_EQ(panel.m_editLots.IsWindowEnabled() != FALSE, c.to != 0);
        EXPECT_EQ(panel.m_btnPresets[0].m_bEnabled != FALSE, c.to != 0);
        const int stored =
            IniReadInt(Utf8ToCString(Path("UserData/80001234/TradeSetting.ini")), u"TradeSet", u"TradeMode", -1);
        EXPECT_EQ(stored, c.to != c.from ? c.to : -1); // saved only when it changed
        std::filesystem::remove(Path("UserData/80001234/TradeSetting.ini"));
        CState::GetInstance()->m_bVisitorLogin = 0;
    }
}

TEST_F(TradeWndExTest, TheLotSpinStepsAndStopsAtTheMinimum) {
    const struct {
        const char16_t* from;
        bool up;
        const char16_t* to;
    } cases[] = {
        {u"0.50", true, u"0.60"},  {u"0.50", false, u"0.40"}, {u"0.20", false, u"0.10"},
        {u"0.15", false, u"0.10"}, {u"0.10", false, u"0.10"}, {u"50.00", true, u"50.00"},
    };
    HostedScreen host(kWidth, kHeight);
    CTradeWndEx panel;
    Bind(panel, host);
    for (const auto& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.from)) + (c.up ? " up" : " down"));
        panel.m_editLots.SetWindowTextW(c.from);
        const CPoint p = (c.up ? panel.SpinUpRect() : panel.SpinDownRect()).CenterPoint();
        panel.OnLButtonDown(p.x, p.y);
        EXPECT_EQ(Text(panel.m_editLots), CString(c.to));
    }
    // Mode 0: the spin does nothing, nor does a press beside the boxes.
    panel.m_editLots.SetWindowTextW(u"0.50");
    CTradeData::GetInstance()->m_settings.TradeMode = 0;
    panel.SetProduct(Code());
    panel.m_editLots.SetWindowTextW(u"0.50");
    const CPoint up = panel.SpinUpRect().CenterPoint();
    panel.OnLButtonDown(up.x, up.y);
    EXPECT_EQ(Text(panel.m_editLots), CString(u"0.50"));
}

// Every way of stepping or filling the lot input (a spin arrow pressed, the Up and Down keys, the wheel, a preset)
// leaves the keys in the input with the new figure wholly selected, wherever the keys were before (the screen the
// press lands on takes them first): the figure typed next replaces it. Before, the keys stayed on the screen after
// an arrow or a preset, where the keyboard wizard took them, and the Up and Down keys did not step at all.
TEST_F(TradeWndExTest, StepsAndPresetsLeaveTheKeysInTheLotInputWithTheFigureSelected) {
    HostedScreen host(kWidth, kHeight);
    CTradeWndEx panel;
    Bind(panel, host);
    CRect box;
    panel.m_editLots.GetWindowRect(&box);
    const struct Way {
        const char* name;
        std::function<void()> step;
        const char16_t* shown;
    } ways[] = {
        {"the up arrow",
         [&] {
             const CPoint p = panel.SpinUpRect().CenterPoint();
             panel.OnLButtonDown(p.x, p.y);
         },
         u"0.60"},
        {"the down arrow",
         [&] {
             const CPoint p = panel.SpinDownRect().CenterPoint();
             panel.OnLButtonDown(p.x, p.y);
         },
         u"0.40"},
        {"the Up key",
         [] {
             SimulateKeyInput(VK_UP, TRUE);
             SimulateKeyInput(VK_UP, FALSE);
         },
         u"0.60"},
        {"the Down key",
         [] {
             SimulateKeyInput(VK_DOWN, TRUE);
             SimulateKeyInput(VK_DOWN, FALSE);
         },
         u"0.40"},
        {"the wheel",
         [&] { SimulateMouseInput(WM_MOUSEWHEEL, box.CenterPoint(), static_cast<UINT>(MAKEWPARAM(0, WHEEL_DELTA))); },
         u"0.60"},
        {"a preset", [&] { Click(panel.m_btnPresets[1]); }, u"2.00"},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        panel.m_editLots.SetWindowTextW(u"0.50");
        panel.m_editLots.SetFocus();
        panel.m_editLots.SetSel(4, 4);
        if (std::string(way.name).find("arrow") != std::string::npos || way.name == std::string("a preset"))
            host.screen.SetFocus(); // the press on the screen takes the keys first
        way.step();
        PumpFor(10);
        ASSERT_EQ(Text(panel.m_editLots), CString(way.shown));
        EXPECT_EQ(CWnd::GetFocus(), &panel.m_editLots) << "the keys were left elsewhere";
        int start = -1, end = -1;
        panel.m_editLots.GetSel(start, end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, Text(panel.m_editLots).GetLength());
        panel.m_editLots.SendMessage(WM_CHAR, u'1', 1);
        EXPECT_EQ(Text(panel.m_editLots), CString(u"1")) << "the figure typed next joined the stepped one";
    }
}

TEST_F(TradeWndExTest, ARangeBeyondAChangedSymbolIsCut) {
    HostedScreen host(kWidth, kHeight);
    CTradeWndEx panel;
    Bind(panel, host);
    ASSERT_EQ(Text(panel.m_editRange), CString(u"30"));
    CInterfaceSymbol::GetInstance()->Find(1)->uRange_ = 10;
    panel.ClampRangeToProduct(2); // another symbol
    EXPECT_EQ(Text(panel.m_editRange), CString(u"30"));
    panel.ClampRangeToProduct(1);
    EXPECT_EQ(Text(panel.m_editRange), CString(u"10"));
    CInterfaceSymbol::GetInstance()->Find(1)->uRange_ = 20;
    panel.ClampRangeToProduct(1); // below the range: kept
    EXPECT_EQ(Text(panel.m_editRange), CString(u"10"));
}

TEST_F(TradeWndExTest, PriceButtonsCaptionThePricesAndFaceTheirDirection) {
    HostedScreen host(kWidth, kHeight);
    CTradeWndEx panel;
    Bind(panel, host);
    EXPECT_TRUE(panel.m_btnSell.m_strCaption.IsEmpty()); // no quote yet
    EXPECT_TRUE(panel.m_btnBuy.m_strCaption.IsEmpty());

    const struct {
        float buy, sell;
        int redForRise;
        const char16_t* sellCaption;
        const char16_t* buyCaption;
        int sellFace, buyFace; // dark theme: 702 red, 703 green
    } steps[] = {
        {1930.40f, 1930.00f, 0, u"卖 1930.00", u"买 1930.40", 703, 703}, // first quote: both rose from nothing
        {1930.20f, 1930.10f, 0, u"卖 1930.10", u"买 1930.20", 703, 702}, // sell rose, buy fell
        {1930.20f, 1930.10f, 0, u"卖 1930.10", u"买 1930.20", 703, 702}, // unchanged keeps the faces
        {1930.30f, 1930.00f, 1, u"卖 1930.00", u"买 1930.30", 703, 702}, // red for rise: rising red
    };
    for (const auto& s : steps) {
        IniWriteInt(habit().SettingFile(), u"DefaultMode", u"UpDownColorMode", s.redForRise);
        Quote(s.buy, s.sell, s.sell, 1925.0f);
        panel.OnQuoteUpdate(-1);
        EXPECT_EQ(panel.m_btnSell.m_strCaption, CString(s.sellCaption));
        EXPECT_EQ(panel.m_btnBuy.m_strCaption, CString(s.buyCaption));
        EXPECT_EQ(panel.m_nSellFace, s.sellFace);
        EXPECT_EQ(panel.m_nBuyFace, s.buyFace);
        EXPECT_TRUE(panel.m_btnSell.m_bmpFace.GetSafeHandle());
    }
    // Another code's notice changes nothing.
    Quote(1940.0f, 1939.0f, 1939.0f, 1925.0f);
    panel.OnQuoteUpdate(CodeIdOf("XAG"));
    EXPECT_EQ(panel.m_btnSell.m_strCaption, CString(u"卖 1930.00"));
    // In English the label is the side text's first letter: the button draws the caption's first character.
    CTextRes::GetInstance()->SetLangType(2);
    panel.OnQuoteUpdate(Code());
    CTextRes::GetInstance()->SetLangType(0);
    EXPECT_EQ(panel.m_btnSell.m_strCaption, CString(u"S 1939.00"));
    EXPECT_EQ(panel.m_btnBuy.m_strCaption, CString(u"B 1940.00"));
}

// The prices are white on the Sell and Buy buttons' faces: red and green of either theme (682/683 light, 702/703
// dark), each at rest, under the pointer and pressed, read at 4.5:1 or more. The green faces read 3.4:1 and 4.4:1.
TEST_F(TradeWndExTest, ThePricesReadOnEveryFaceOfThePriceButtons) {
    for (const UINT face : {682u, 683u, 702u, 703u}) {
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadBitmap(face)) << face;
        const int rowHeight = bitmap.GetHeight() / 3;
        for (int row = 0; row < 3; ++row) {
            const std::uint32_t p = bitmap.GetBits()[static_cast<std::size_t>(row * rowHeight + rowHeight / 2) *
                                                         bitmap.GetWidth() +
                                                     bitmap.GetWidth() / 2];
            const COLORREF fill = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            EXPECT_GE(ContrastRatio(RGB(255, 255, 255), fill), 4.5) << "face " << face << ", row " << row;
        }
    }
}

// Ink of a colour in a box of the screen's layer 0.
int InkCount(HostedScreen& host, const CRect& box, COLORREF colour) {
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            n += host.LayerPixel(0, x, y) == colour ? 1 : 0;
    return n;
}

TEST_F(TradeWndExTest, ThePanelAsPicturesByModeThemeAndDirection) {
    const struct {
        const char* name;
        int white;
        int mode;
        bool rising;
        bool dated;
    } cases[] = {
        {"oneclick-panel-dark-mode0-rising", 0, 0, true, false},
        {"oneclick-panel-dark-mode1-falling", 0, 1, false, false},
        {"oneclick-panel-white-mode2-rising-dated", 1, 2, true, true},
        {"oneclick-panel-white-mode0-falling", 1, 0, false, false},
    };
    CConfig* config = CConfig::GetInstance();
    CColorManager* colours = CColorManager::GetInstance();
    const int style = config->m_nStyle;
    const int theme = colours->m_nTheme;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config->m_nStyle = c.white;
        colours->m_nTheme = c.white;
        m_symbol.type = c.dated ? 2 : 0;
        m_symbol.starttime = c.dated ? 1'690'000'000 : 0;
        m_symbol.endtime = c.dated ? 1'703'980'800 : 0;
        ResetTradeSide();
        CTradeData::GetInstance()->m_settings.TradeMode = c.mode;
        AddDictSymbol(Code(), u"XAU", 2, 1, u"黄金");
        const int height = c.dated ? 250 : 230;
        HostedScreen host(kWidth, height);
        CTradeWndEx panel;
        AddProduct(m_symbol);
        host.screen.AddWnd(&panel, nullptr, TRUE, CRect(0, 0, kWidth, height));
        Quote(1930.40f, 1930.00f, c.rising ? 1930.0f : 1920.0f, 1925.0f);
        panel.SetProduct(Code());
        panel.UpdateProductInfo(c.dated ? 1 : 0);
        panel.ApplyPresetImages();
        host.screen.InvalidateWnd(0, nullptr, nullptr);
        host.Paint();
        ASSERT_FALSE(SaveWindow(host.parent, c.name).empty());

        EXPECT_EQ(host.LayerPixel(0, 3, 20), colours->GetColor(82));     // background
        EXPECT_EQ(host.LayerPixel(0, 80, 140), colours->GetColor(86));   // the band behind toggle and presets
        EXPECT_EQ(host.LayerPixel(0, 200, 112), colours->GetColor(166)); // its top line
        EXPECT_EQ(host.LayerPixel(0, 200, 165), CTradeWndEx::kBorderColor);
        EXPECT_EQ(host.LayerPixel(0, 109, 125), CTradeWndEx::kLotFrameColor); // the lot frame's left edge
        const COLORREF inside = host.LayerPixel(0, 168, 121);
        EXPECT_EQ(inside, c.mode == 0 ? CTradeWndEx::kLotFrameDisabled : RGB(255, 255, 255));
        const CRect firstPreset = panel.PresetRect(0);
        EXPECT_EQ(InkCount(host, firstPreset, CPriceButtonEx::kDisabledText) > 0, c.mode == 0);
        // The last price in the colour of its direction, green for a rise (the colour mode is off).
        const COLORREF priceColour = c.rising ? colours->GetColor(172) : colours->GetColor(173);
        EXPECT_GT(InkCount(host, CRect(10, 40, 142, 65), priceColour), 20);
        // The expiry row only for the dated product, never below the panel.
        EXPECT_EQ(InkCount(host, CRect(0, 229, kWidth, 248), colours->GetColor(159)) > 0, c.dated);
    }
    config->m_nStyle = style;
    colours->m_nTheme = theme;
}

// The platform's dated oil contract (USOil2703 on USOil's quote code 301, type 2, ending 2027-02-19 19:30 UTC) in
// English: the title is the code the contract-name formatter leaves as it is, centred, not the dictionary's Chinese
// name; the table's long English labels end before their values; the expiry row shows the contract's end.
TEST_F(TradeWndExTest, TheDatedContractInEnglishAsPicturesInBothThemes) {
    UseProgramTexts(2);
    CConfig* config = CConfig::GetInstance();
    CColorManager* colours = CColorManager::GetInstance();
    const int style = config->m_nStyle;
    const int theme = colours->m_nTheme;
    const int code = CodeIdOf("301");
    constexpr int kDatedHeight = 250;
    for (const int white : {0, 1}) {
        SCOPED_TRACE(white);
        config->m_nStyle = white;
        colours->m_nTheme = white;
        ResetTradeSide();
        ZEP4_DATA_SYMBOL oil = MakeSymbol(7, u"USOil2703", u"301", 2);
        oil.minVolume = 0.01;
        oil.volumeStep = 0.01;
        oil.maxVolume = 50;
        oil.entries = {0.01, 0.1, 0.5, 1, 5};
        oil.type = 2;
        oil.starttime = 1'767'571'200; // 2026-01-05 00:00 UTC
        oil.endtime = 1'803'065'400;   // 2027-02-19 19:30 UTC
        AddProduct(oil);
        AddDictSymbol(code, u"301", 2, 1, u"美国原油");
        HostedScreen host(kWidth, kDatedHeight);
        CTradeWndEx panel;
        host.screen.AddWnd(&panel, nullptr, TRUE, CRect(0, 0, kWidth, kDatedHeight));
        Quote(71.45f, 71.40f, 71.40f, 70.90f, code);
        panel.SetProduct(code);
        panel.UpdateProductInfo(1);
        panel.ApplyPresetImages();
        host.screen.InvalidateWnd(0, nullptr, nullptr);
        host.Paint();
        ASSERT_FALSE(
            SaveWindow(host.parent, white ? "oneclick-panel-white-dated-english" : "oneclick-panel-dark-dated-english")
                .empty());

        // The title: "301" in the title colour, centred in the band above the quote line.
        int left = kWidth, right = -1;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (host.LayerPixel(0, x, y) == colours->GetColor(158)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_LT(left, right);
        EXPECT_LT(right - left, 60) << "three digits, not the four characters of the Chinese name";
        EXPECT_LE(std::abs(left - (kWidth - 1 - right)), 3) << left << " " << right;

        const COLORREF label = colours->GetColor(159);
        EXPECT_EQ(panel.m_strExpiry, FormatServerTime(oil.endtime));
        EXPECT_GT(InkCount(host, CRect(5, 228, 75, 248), label), 0);   // "到期时间"
        EXPECT_GT(InkCount(host, CRect(80, 228, 355, 248), label), 0); // the end time
        EXPECT_EQ(InkCount(host, CRect(0, 248, kWidth, kDatedHeight), label), 0);
        // The English labels wider than their boxes (Prev. Close, Buy Swap, Sell Swap) run on past them, then a
        // gap, then the value, which ends inside its box. (In the white theme label and value share one colour.)
        const COLORREF figure = colours->GetColor(161);
        const struct { int row, left; } wide[] = {{1, 150}, {2, 5}, {2, 150}};
        for (const auto& cell : wide) {
            SCOPED_TRACE(std::to_string(cell.row) + " " + std::to_string(cell.left));
            const int top = 168 + cell.row * 20;
            auto inked = [&](int x) {
                for (int y = top; y < top + 20; ++y)
                    if (host.LayerPixel(0, x, y) == label || host.LayerPixel(0, x, y) == figure)
                        return true;
                return false;
            };
            const int end = cell.left + 145;
            EXPECT_TRUE(inked(cell.left + 52));
            int gap = -1;
            for (int x = cell.left + 52, blank = 0; x < end && gap < 0; ++x) {
                blank = inked(x) ? 0 : blank + 1;
                if (blank == 4)
                    gap = x;
            }
            ASSERT_GT(gap, 0) << "the label runs into its value";
            bool value = false;
            for (int x = gap; x < end; ++x)
                value = value || inked(x);
            EXPECT_TRUE(value);
            for (int x = end - 3; x < end; ++x) // the value ended inside its box
                EXPECT_FALSE(inked(x)) << x;
        }
    }
    config->m_nStyle = style;
    colours->m_nTheme = theme;
    UseProgramTexts();
}

} // namespace

// The title names the product by the dictionary in every interface language: after a switch to English it shows
// the English name, not the code (it showed "XAU" whatever the name); the code is shown only for a product the
// dictionary has no name for.
TEST_F(TradeWndExTest, TheTitleNamesTheProductInEveryLanguage) {
    CColorManager* colours = CColorManager::GetInstance();
    auto titleAfterSwitch = [&](int language, const char16_t* englishName, const std::string& picture) {
        UseProgramTexts(language);
        AddDictSymbol(Code(), u"XAU", 2, 1, u"黄金");
        SymbolInfo* entry = CData::GetInstance()->m_dict.m_mapSymbols[Code()].get();
        std::fill(std::begin(entry->szNameEn), std::end(entry->szNameEn), u'\0');
        std::copy_n(englishName, std::char_traits<char16_t>::length(englishName), entry->szNameEn);
        CData::GetInstance()->m_dict.SelectNameLanguage(language);
        HostedScreen host(kWidth, kHeight);
        CTradeWndEx panel;
        Bind(panel, host);
        host.screen.InvalidateWnd(0, nullptr, nullptr);
        host.Paint();
        if (!picture.empty()) {
            EXPECT_FALSE(SaveWindow(host.parent, picture).empty());
        }
        std::vector<bool> ink;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < kWidth; ++x)
                ink.push_back(host.LayerPixel(0, x, y) == colours->GetColor(158));
        EXPECT_GT(std::count(ink.begin(), ink.end(), true), 20);
        return ink;
    };
    const std::vector<bool> english = titleAfterSwitch(2, u"Gold", "oneclick-panel-title-english");
    const std::vector<bool> code = titleAfterSwitch(2, u"", "");
    const std::vector<bool> sameAsCode = titleAfterSwitch(2, u"XAU", "");
    const std::vector<bool> chinese = titleAfterSwitch(0, u"Gold", "");
    EXPECT_TRUE(english != code);
    EXPECT_TRUE(sameAsCode == code);
    EXPECT_TRUE(chinese != english);
    EXPECT_TRUE(chinese != code);
    CData::GetInstance()->m_dict.SelectNameLanguage(0);
    UseProgramTexts(0);
}

namespace {

using typed_figures::kFigures;
using typed_figures::NotANumber;
using typed_figures::Shown;
using typed_figures::TypeOverWithKeys;

// Every figure typed key by key into the one-click lots box (the box clicked, Ctrl+A, the keys), then one click on Buy:
// the box shows every key as typed, and the click either sends exactly that figure or refuses it by the box's name and
// sends nothing, giving the keys back to the box with the figure selected, so the next figure replaces it. A figure
// above the product's maximum goes to the order's lot rule as typed, never as the maximum. The range box is never
// shown, so no key reaches it: its figure is the one the double-click settings give it.
TEST_F(TradeWndExTest, EveryBoxTakesAWholeNumberOrRefusesByName) {
    HostedScreen host(kWidth, kHeight);
    CTradeWndEx panel;
    Bind(panel, host);
    CTradeData::GetInstance()->m_settings.TradeMode = 1;
    CPoint at = panel.LotInputRect().CenterPoint();
    host.screen.ClientToScreen(&at);
    SimulateMouseInput(WM_LBUTTONDOWN, at);
    SimulateMouseInput(WM_LBUTTONUP, at);
    PumpFor(20);
    ASSERT_EQ(CWnd::GetFocus(), &panel.m_editLots) << "the click left the keys elsewhere";
    struct Typed {
        const char16_t* text;
        const char* sent; // nullptr: refused by name
    };
    std::vector<Typed> typed;
    for (const auto& figure : kFigures)
        typed.push_back({figure.text, figure.numberWithDecimals ? "0.50" : nullptr});
    typed.push_back({u"100", "100.00"}); // handed on as typed, and refused by the order's checks
    for (const Typed& t : typed) {
        SCOPED_TRACE("lots " + Shown(t.text));
        TypeOverWithKeys(t.text);
        EXPECT_EQ(CStringToUtf8(Text(panel.m_editLots)), CStringToUtf8(CString(t.text)))
            << "a key was dropped or the figure rewritten";
        g_calls.clear();
        BoxCloser boxes;
        Click(panel.m_btnBuy);
        PumpFor(30);
        const auto keysBackSelected = [&] {
            EXPECT_EQ(CWnd::GetFocus(), &panel.m_editLots) << "the refusal did not give the keys back";
            int first = -1, last = -1;
            panel.m_editLots.GetSel(first, last);
            EXPECT_EQ(first, 0);
            EXPECT_EQ(last, CString(t.text).GetLength()) << "the refused figure is not selected";
        };
        if (t.sent) {
            EXPECT_TRUE(boxes.texts.empty());
            EXPECT_EQ(g_calls, std::vector<std::string>{std::string("flash XAU side 0 range 30 lots ") + t.sent});
            if (std::atof(t.sent) > kRuleMaxLots)
                keysBackSelected();
            continue;
        }
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], NotANumber(61524));
        EXPECT_TRUE(g_calls.empty());
        keysBackSelected();
    }

    CTradeData::GetInstance()->m_settings.TradeMode = 2;
    panel.m_editLots.SetWindowTextW(u"0.70");
    for (const auto& figure : kFigures) {
        SCOPED_TRACE("range " + Shown(figure.text));
        panel.m_editRange.SetWindowTextW(figure.text);
        g_calls.clear();
        BoxCloser boxes;
        DoubleClick(panel.m_btnBuy);
        PumpFor(30);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], NotANumber(61521));
        EXPECT_TRUE(g_calls.empty());
    }
}

} // namespace

namespace {

// The mode button's word names the state the strip is in, in each language of the program's own tables: one click
// trades at once only under "一键交易" / "One-click"; a click that opens the ticket first reads "确认交易" / "Confirm".
// The price buttons' tip says the same in the modes that trade from the strip.
TEST_F(TradeWndExTest, TheModeButtonNamesTheModeTheStripIsIn) {
    const struct {
        int language;
        const char16_t* words[3]; // modes 0 (the ticket first), 1 (one click), 2 (double click)
    } cases[] = {
        {0, {u"确认交易", u"一键交易", u"双击交易"}},
        {1, {u"確認交易", u"一鍵交易", u"雙擊交易"}},
        {2, {u"Confirm", u"One-click", u"Double-click"}},
    };
    for (const auto& c : cases) {
        UseProgramTexts(c.language);
        for (int mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE("language " + std::to_string(c.language) + ", mode " + std::to_string(mode));
            CTradeData::GetInstance()->m_settings.TradeMode = mode;
            HostedScreen host(kWidth, kHeight);
            CTradeWndEx panel;
            Bind(panel, host);
            EXPECT_EQ(panel.m_btnMode.m_strCaption, CString(c.words[mode]));
            EXPECT_EQ(panel.m_btnBuy.m_strTip, mode == 0 ? CString() : CString(c.words[mode]));
        }
    }
    UseProgramTexts(0);
}

} // namespace
