// A malformed figure typed by a trader, through the X server's own keyboard and pointer (xdotool) on an X server of
// the test's own, against a tessera-server of the test's own: "0.50.01" and Enter in the close window of a 1-lot gold
// position, "2700.5.5" and Enter in the take-profit box of its stop window. Each is refused by a box that names the
// box the figure is in and says it holds no number, and the platform's records are what they were: never the 0.50
// lots or the 2700.50 level that the figure's first characters make. Then the one-click strip of the default page in
// single-click mode and a quick-trade tile, every figure typed key by key into their lots boxes, one click on Buy each.

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>
#include <string>
#include <vector>

#include "charts/intraday/FenbiView.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/NumberText.h"
#include "core/UserUsageHabit.h"
#include "frame/MainView.h"
#include "marketdata/Data.h"
#include "marketdata/DeepReportData.h"
#include "platform/DrawnText.h"
#include "platform/Encoding.h"
#include "prefs/DlgDefaultSetting.h"
#include "prefs/DlgSysSetting.h"
#include "prefs/DlgTradeMZSM.h"
#include "quotes/DeepReportWnd.h"
#include "quotes/TradeCell.h"
#include "support/Pump.h"
#include "support/SkinnedBoxClicker.h"
#include "support/WhenModal.h"
#include "support/TraderOnX.h"
#include "support/XDisplay.h"
#include "support/XKeys.h"
#include "textres/TextRes.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trade/tickets/TradeWndEx.h"

namespace malformed_numbers_on_x {

using trader_on_x::StoredPosition;
using xkeys::Keys;
using xkeys::PointerClick;
using xkeys::PointerClickMiddle;
using xkeys::Text;
using xkeys::TypeKeys;

CString Unspaced(CString text) {
    for (const char16_t* blank : {u" ", u"\r", u"\n"})
        text.Replace(blank, u"");
    return text;
}

// While it lives: each skinned box that comes is read from what it draws on the screen, then answered with a click of
// the X server's pointer on its button, as a trader reads and closes it.
class RefusalReader : public SkinnedBoxClicker {
public:
    RefusalReader() {
        SetDrawnTextListener([this](const DrawnTextRun& run) { m_runs.push_back(run); });
    }
    ~RefusalReader() override { SetDrawnTextListener({}); }
    std::vector<CString> shown; // the words each box drew, in the order the boxes came

protected:
    void Look(CDlgMessage& box) override {
        m_runs.clear();
        box.Invalidate();
        box.UpdateWindow();
        PumpFor(100);
        CString words;
        for (const DrawnTextRun& run : m_runs)
            if (run.painter == box.m_hWnd && run.shown.right > run.shown.left)
                words += run.text;
        shown.push_back(words);
    }
    void Answer(CDlgMessage& box) override { PointerClickMiddle(&box.m_btnFirst); }

private:
    std::vector<DrawnTextRun> m_runs; // interface thread only, as the drawing
};

// While it lives: each trade disclaimer that comes is agreed to with a click of the X server's pointer on its button.
class DisclaimerAgreer : public CWnd {
public:
    DisclaimerAgreer() {
        CreateEx(0, nullptr, u"disclaimer agreer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 50);
    }
    ~DisclaimerAgreer() override {
        if (m_hWnd)
            DestroyWindow();
    }
    int agreed = 0;

protected:
    void OnTimer(UINT_PTR) override {
        if (CWnd* a = CWnd::GetActiveWindow())
            if (auto* m = dynamic_cast<CDlgMessage*>(a)) {
                CRect rc;
                m->m_btnFirst.GetWindowRect(&rc);
            }
        auto* disclaimer = dynamic_cast<CDlgTradeMZSM*>(CWnd::GetActiveWindow());
        if (!disclaimer) {
            m_hLast = nullptr; // the next disclaimer may be made at the same place
            return;
        }
        if (disclaimer->m_hWnd == m_hLast || !disclaimer->m_btnAgree.IsWindowVisible())
            return;
        m_hLast = disclaimer->m_hWnd;
        ++agreed;
        PointerClickMiddle(&disclaimer->m_btnAgree);
    }

private:
    HWND m_hLast = nullptr; // the disclaimer clicked, until it goes
};

class DesktopMalformedNumbersOnX : public trader_on_x::TraderOnXFixture {
protected:
    static CString T(UINT id) { return CTextRes::GetInstance()->LoadStringW(id); }
    static CString NotANumber(UINT box) {
        CString text;
        text.Format(T(63630), T(box));
        return text;
    }
    // Types the figure into the box (the pointer's click puts the keys there, Ctrl+A takes what it held), then Enter;
    // the words of the box that refused it.
    std::vector<CString> TypeAndEnter(CWnd& window, CEdit& box, const std::string& figure) {
        PointerClickMiddle(&box);
        EXPECT_EQ(CWnd::GetFocus(), &box) << "the click left the keys elsewhere";
        Keys("ctrl+a");
        TypeKeys(figure);
        EXPECT_EQ(Text(box), figure) << "the box shows another text than was typed";
        RefusalReader reader;
        Keys("Return");
        EXPECT_TRUE(PumpUntil([&] { return !reader.texts.empty(); }, 5000)) << "Enter brought no refusal";
        PumpFor(300);
        EXPECT_TRUE(window.IsWindowVisible()) << "the window closed on the refusal";
        return reader.shown;
    }
    // The figure typed over the box's text: Ctrl+A, then the figure's keys (Backspace for the empty one).
    static void TypeOver(const std::string& figure) {
        Keys("ctrl+a");
        if (figure.empty()) {
            Keys("BackSpace");
            return;
        }
        ASSERT_TRUE(xdisplay::Xdotool("type --delay 30 -- '" + figure + "'")); // "--": "-0.1" is no option
        PumpFor(150);
    }
    // One click on a buy button, then what came of it: the words of the refusal, or none and a new position of the
    // platform with exactly the lots typed.
    void ClickBuyAndCheck(const std::function<void()>& clickBuy, CWnd& box, const std::string& figure, double sent) {
        const std::vector<StoredPosition> before = Record().OpenPositions();
        RefusalReader reader;
        clickBuy();
        if (sent > 0) {
            ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == before.size() + 1; }, 20000))
                << "no position for " << figure;
            EXPECT_NEAR(Record().OpenPositions().back().volume, sent, 1e-6) << "the platform holds other lots";
            PumpFor(500); // the result of the order shows and goes
            EXPECT_TRUE(reader.texts.empty()) << CStringToUtf8(reader.texts.empty() ? CString() : reader.texts[0]);
            return;
        }
        ASSERT_TRUE(PumpUntil([&] { return !reader.shown.empty(); }, 5000)) << "no refusal of " << figure;
        PumpFor(1500); // an order sent anyway would have reached the platform by now
        EXPECT_EQ(Record().OpenPositions(), before) << "the platform's positions changed";
        ASSERT_EQ(reader.shown.size(), 1u);
        const CString words = Unspaced(reader.shown[0]);
        if (figure == "100") // a figure above the maximum: the lot rule's refusal, the figure never made the maximum
            EXPECT_EQ(words.Find(Unspaced(NotANumber(61524))), -1);
        else
            EXPECT_GE(words.Find(Unspaced(NotANumber(61524))), 0)
                << "the box showed \"" << CStringToUtf8(words) << "\"";
        EXPECT_EQ(Text(box), figure) << "the refused figure was not left to be mended";
    }

    // The tick view of the page the program shows after the login (the shipped system page), its strip on gold picked
    // with a click on its name in the quote list, switched to single-click mode through its toggle, both disclaimers
    // agreed with the pointer.
    void StripOnAPricedProductInSingleClickMode() {
        std::vector<IBusinessWnd*> found;
        CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), CFenbiView::kType, found);
        ASSERT_FALSE(found.empty()) << "the page shows no tick view";
        tick = dynamic_cast<CFenbiView*>(found.front());
        ASSERT_NE(tick, nullptr);
        ASSERT_TRUE(tick->IsWindowVisible()) << "the tick view is hidden";
        CTradeWndEx& strip = tick->m_tradeWnd;
        // A tradable, priced product of the page's quote list (gold when the list has it), once the list is filled.
        int row = -1;
        ASSERT_TRUE(PumpUntil(
            [&] {
                for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount() && row < 0; ++r) {
                    const int shown = report->m_gridManager.CodeOfRow(r);
                    MarketQuote quote;
                    if (shown > 0 && CData::GetInstance()->m_market.GetOneMarket(shown, quote, nullptr, false) &&
                        quote.Sell() > 0 &&
                        CTradeData::GetInstance()->GetProductState(
                            UnpackShortCode(static_cast<std::uint32_t>(shown)), nullptr))
                        row = r;
                }
                return row >= 0;
            },
            20000))
            << "the default page's quote list shows no tradable, priced product";
        for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount(); ++r)
            row = report->m_gridManager.CodeOfRow(r) == demo_login::kGoldCode ? r : row;
        code = report->m_gridManager.CodeOfRow(row);
        CRect cell;
        ASSERT_TRUE(grid->GetCellRect(row, 1, &cell));
        PointerClick(grid, cell.CenterPoint());
        ASSERT_TRUE(PumpUntil([&] { return strip.m_nCode == code; }, 5000)) << "the strip shows another product";

        CUserUsageHabit::GetInstance()->m_bSkipTradeDisclaimer = 0;
        CUserUsageHabit::GetInstance()->m_bRiskNoticeNoShow = 0;
        CTradeData* store = CTradeData::GetInstance();
        DisclaimerAgreer agreer;
        const CRect toggle = tick->m_screen.GetWndRect(&strip.m_btnMode);
        for (int i = 0; i < 3 && store->m_settings.TradeMode != 1; ++i) {
            PointerClick(&tick->m_screen, toggle.CenterPoint());
            PumpUntil(
                [&] { return !CWnd::GetActiveWindow() || !dynamic_cast<CDlgTradeMZSM*>(CWnd::GetActiveWindow()); },
                5000);
        }
        ASSERT_EQ(store->m_settings.TradeMode, 1) << "the toggle did not reach single-click mode";
        EXPECT_EQ(agreer.agreed, 2) << "not both disclaimers were agreed";
    }
    void ClickStripBuy() {
        const CRect buy = tick->m_screen.GetWndRect(&tick->m_tradeWnd.m_btnBuy);
        PointerClick(&tick->m_screen, buy.CenterPoint());
    }
    // The quote list in tile mode (its tiles in the mode the strip set), and the product's tile with its volume box.
    void TileOfTheProduct() {
        report->SetListMode(0);
        report->m_wndDeepReport.SendMessage(WM_DATA_NOTIFY, DEEPREPORT_CODE_CHANGED, 0);
        tile = nullptr;
        ASSERT_TRUE(PumpUntil(
            [&] {
                for (const auto& t : report->m_wndDeepReport.GetActiveTiles())
                    if (t->GetRecord().nCodeId == code && t->GetRecord().dBuy > 0 && t->m_btnBuy.m_bEnabled &&
                        t->IsVisibleInTree() && t->GetCombo()->IsWindowVisible())
                        tile = t.get();
                return tile != nullptr;
            },
            20000))
            << "no tradable tile of the product with its volume box";
    }
    void ClickIntoTheTileBox() {
        CRect box;
        tile->GetCombo()->GetClientRect(&box);
        PointerClick(tile->GetCombo(), CPoint(box.left + 10, box.CenterPoint().y));
    }
    void ClickTileBuy() {
        const CRect button = tile->m_btnBuy.m_rect;
        PointerClick(&report->m_wndDeepReport.GetHost(),
                     tile->WidgetToClient(CPoint(button.left + button.Width() / 2, button.top + 15)));
    }
    // The settings window by Ctrl+O, the skin chosen with a click of the pointer, its 確定 clicked.
    void SwitchSkin(bool bWhite) {
        bool chosen = false;
        {
            WhenModal<CDlgSysSetting> settings([&](CDlgSysSetting& dlg) {
                PointerClickMiddle(&dlg.m_page.m_options[bWhite ? CDlgDefaultSetting::OPT_WHITE
                                                                 : CDlgDefaultSetting::OPT_BLACK]);
                chosen = dlg.m_page.IsSelected(bWhite ? CDlgDefaultSetting::OPT_WHITE : CDlgDefaultSetting::OPT_BLACK);
                PointerClickMiddle(&dlg.m_btnOk);
                PumpUntil([&] { return !dlg.IsWindowVisible(); }, 5000);
            });
            Keys("ctrl+o");
            ASSERT_TRUE(PumpUntil([&] { return settings.runs > 0; }, 10000)) << "Ctrl+O opened no settings window";
        }
        ASSERT_TRUE(chosen) << "the click did not choose the skin";
        ASSERT_TRUE(PumpUntil([&] { return CConfig::GetInstance()->IsWhiteTheme() == bWhite; }, 5000))
            << "the skin did not switch";
        PumpFor(500);
    }
    // The language chosen from the system menu.
    void SwitchLanguage(int nLanguage) {
        ASSERT_TRUE(demo_login::ChooseFromSystemMenu(m_frame, kFirstLanguageCommand + static_cast<UINT>(nLanguage)));
        ASSERT_TRUE(PumpUntil([&] { return CLangPublic::GetInstance()->m_nLangType == nLanguage; }, 5000));
        PumpFor(500);
    }

    static constexpr UINT kFirstLanguageCommand = 32860; // the system menu's language items, simplified Chinese first
    CFenbiView* tick = nullptr;
    CTradeCell* tile = nullptr;
    int code = 0;
};

// The figures a trader may type on the X keyboard (a full-width digit, which xdotool cannot type on this X server, is
// in the unit tests' tables), a figure above the maximum and a good figure: what one click on Buy sends.
struct TypedCase {
    std::string figure;
    double sent; // the lots a click sends; 0: refused
};
const TypedCase kTypedCases[] = {
    {"0.50.01", 0}, {"1e2", 0},    {"0x10", 0}, {"0,5", 0}, {" 0.5 ", 0},
    {"-0.1", 0},    {"0.5abc", 0}, {"", 0},     {"100", 0}, {"0.05", 0.05},
};

TEST_F(DesktopMalformedNumbersOnX, AFigureWithTwoPointsIsRefusedByNameAndThePlatformKeepsThePosition) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    // 1 lot of gold with a take-profit at 2700, bought through the ticket.
    CDlgOdd* ticket = OpenTicketFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    if (!ticket->m_bExpanded)
        PointerClickMiddle(&ticket->m_buttonMore);
    ticket->GotoDlgCtrl(&ticket->m_editTakeProfit);
    TypeKeys("2700");
    ticket->GotoDlgCtrl(&ticket->m_editLots);
    TypeKeys("1");
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == 1; }, 20000)) << "no position";
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
    const std::vector<StoredPosition> before = Record().OpenPositions();
    ASSERT_NEAR(before[0].volume, 1.0, 1e-9);
    ASSERT_NEAR(before[0].takeProfit, 2700, 1e-9);

    // The close window from the position's current-price cell: "0.50.01" closes nothing.
    CDlgPingCang* close = controller->m_pDlgPingCang;
    ASSERT_NO_FATAL_FAILURE(ClickPositionCell(before[0].id, IndentColumns::POS_CURRENT));
    ASSERT_TRUE(PumpUntil([&] { return close->IsWindowVisible() && CWnd::GetActiveWindow() == close; }, 5000));
    PumpFor(200);
    std::vector<CString> refusals = TypeAndEnter(*close, close->m_editLots, "0.50.01");
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_GE(Unspaced(refusals[0]).Find(Unspaced(NotANumber(61524))), 0)
        << "the box showed \"" << CStringToUtf8(refusals[0]) << "\"";
    EXPECT_EQ(close->m_nState, TICKET_STATE_INPUT);
    PumpFor(1500); // a close sent anyway would have reached the platform by now
    EXPECT_EQ(Record().OpenPositions(), before) << "the close window changed the position";
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !close->IsWindowVisible(); }, 5000));

    // The stop window from the position's take-profit cell: "2700.5.5" sets no level, and gets no band message.
    CDlgSettingStopLoseWin* stops = controller->m_pDlgStopLoseWin;
    ASSERT_NO_FATAL_FAILURE(ClickPositionCell(before[0].id, IndentColumns::POS_TAKEPROFIT));
    ASSERT_TRUE(PumpUntil([&] { return stops->IsWindowVisible() && CWnd::GetActiveWindow() == stops; }, 5000));
    PumpFor(200);
    ASSERT_TRUE(stops->m_editTakeProfit.IsWindowEnabled()) << "the position's take-profit is not set";
    refusals = TypeAndEnter(*stops, stops->m_editTakeProfit, "2700.5.5");
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_GE(Unspaced(refusals[0]).Find(Unspaced(NotANumber(46165))), 0)
        << "the box showed \"" << CStringToUtf8(refusals[0]) << "\"";
    EXPECT_EQ(stops->m_nState, TICKET_STATE_INPUT);
    PumpFor(1500);
    EXPECT_EQ(Record().OpenPositions(), before) << "the stop window changed the position";
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !stops->IsWindowVisible(); }, 5000));
}

// The one-click strip of the page the program shows after the login, its toggle clicked to single-click mode through
// both disclaimers, and then a quick-trade tile: each figure is typed key by key into the lots box after a click into it
// and Ctrl+A, and one click goes on Buy. The box shows every key (no keyboard wizard takes the first digit), the click
// refuses by the box's name what is no number of lots and the platform's positions stay as they were, "100" is refused
// by the lot rule (never bought as the maximum), and a good figure buys exactly what was typed.
TEST_F(DesktopMalformedNumbersOnX, TheOneClickStripAndATileTakeEveryKeyAndBuyOnlyWhatWasTyped) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(400000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    ASSERT_NO_FATAL_FAILURE(StripOnAPricedProductInSingleClickMode());
    CTradeWndEx& strip = tick->m_tradeWnd;
    for (const TypedCase& c : kTypedCases) {
        SCOPED_TRACE("strip \"" + c.figure + "\"");
        PointerClickMiddle(&strip.m_editLots);
        ASSERT_EQ(CWnd::GetFocus(), &strip.m_editLots) << "the click left the keys elsewhere";
        TypeOver(c.figure);
        EXPECT_EQ(Text(strip.m_editLots), c.figure) << "a key was dropped or the figure rewritten";
        EXPECT_EQ(CWnd::GetFocus(), &strip.m_editLots) << "the keys went elsewhere (the keyboard wizard?)";
        ASSERT_NO_FATAL_FAILURE(ClickBuyAndCheck([&] { ClickStripBuy(); }, strip.m_editLots, c.figure, c.sent));
    }

    ASSERT_NO_FATAL_FAILURE(TileOfTheProduct());
    CTradeCombobox& volume = *tile->GetCombo();
    for (const TypedCase& c : kTypedCases) {
        SCOPED_TRACE("tile \"" + c.figure + "\"");
        ClickIntoTheTileBox();
        ASSERT_EQ(CWnd::GetFocus(), &volume) << "the click left the keys elsewhere";
        TypeOver(c.figure);
        EXPECT_EQ(Text(volume), c.figure) << "a key was dropped or the figure rewritten";
        EXPECT_EQ(CWnd::GetFocus(), &volume) << "the box let the keys go";
        ASSERT_NO_FATAL_FAILURE(ClickBuyAndCheck([&] { ClickTileBuy(); }, volume, c.figure, c.sent));
    }
    // A figure the click refused ("100" above the lot rule's maximum) is not what gold remembers for its one-click
    // trades; the figure bought last is.
    const TradeProduct* gold = CTradeData::GetInstance()->FindProductInfo(
        UnpackShortCode(static_cast<std::uint32_t>(tile->GetRecord().nCodeId)));
    ASSERT_NE(gold, nullptr);
    EXPECT_NEAR(gold->dLastMarketLots, 0.05, 1e-9);
}

// A figure half typed into the strip and into a tile, then what the program does around the trader: a skin switch
// (Ctrl+O, the other skin, 確定 with the pointer), a language switch (the system menu) and a position closed by its
// stop-loss (a trade-data change that reaches every tile). Each leaves the figure as typed and the keys in its box:
// the rest of the figure typed next joins it, and one click on Buy buys exactly the figure typed. Before, the skin
// switch put the strip's last figure sent back into it, and the stop hid the tile's box and wrote "0.1" as "0.10".
TEST_F(DesktopMalformedNumbersOnX, AFigureBeingTypedOutlivesASkinALanguageSwitchAndAStop) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(400000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    // Two gold buys through the ticket with stop-losses at 2630 and 2610: the price falls through each in turn.
    for (const char* stop : {"2630", "2610"}) {
        CDlgOdd* ticket = OpenTicketFromQuoteList();
        ASSERT_NE(ticket, nullptr);
        if (!ticket->m_bExpanded)
            PointerClickMiddle(&ticket->m_buttonMore);
        const std::size_t before = Record().OpenPositions().size();
        ticket->GotoDlgCtrl(&ticket->m_editStopLoss);
        TypeKeys(stop);
        ticket->GotoDlgCtrl(&ticket->m_editLots);
        TypeKeys("0.01");
        Keys("Return");
        ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == before + 1; }, 20000)) << "no position";
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
    }
    const std::vector<StoredPosition> stopped = Record().OpenPositions();
    ASSERT_EQ(stopped.size(), 2u);
    ASSERT_NO_FATAL_FAILURE(StripOnAPricedProductInSingleClickMode());
    CTradeWndEx& strip = tick->m_tradeWnd;
    CLangPublic* lang = CLangPublic::GetInstance();
    const int language = lang->m_nLangType;
    const int otherLanguage = language == LANG_TRADITIONAL_CHINESE ? LANG_SIMPLIFIED_CHINESE : LANG_TRADITIONAL_CHINESE;
    const bool white = CConfig::GetInstance()->IsWhiteTheme();

    // The strip buys 0.04: the figure it would fill in again from what was sent last.
    PointerClickMiddle(&strip.m_editLots);
    TypeOver("0.04");
    ASSERT_NO_FATAL_FAILURE(ClickBuyAndCheck([&] { ClickStripBuy(); }, strip.m_editLots, "0.04", 0.04));

    // "0.0" typed, then each of the three while it stands; "8" after them makes 0.08.
    PointerClickMiddle(&strip.m_editLots);
    ASSERT_EQ(CWnd::GetFocus(), &strip.m_editLots);
    TypeOver("0.0");
    const auto expectKept = [&](CWnd& box, const std::string& figure, const char* after) {
        EXPECT_EQ(Text(box), figure) << "the box lost its figure after " << after;
        CWnd* focus = CWnd::GetFocus();
        EXPECT_EQ(focus, &box) << "the box lost the keys after " << after << " to "
                               << (focus ? typeid(*focus).name() : "nobody");
    };
    ASSERT_NO_FATAL_FAILURE(SwitchSkin(!white));
    expectKept(strip.m_editLots, "0.0", "the skin switch");
    ASSERT_NO_FATAL_FAILURE(SwitchLanguage(otherLanguage));
    expectKept(strip.m_editLots, "0.0", "the language switch");
    ASSERT_NO_FATAL_FAILURE(HoldGoldAt(2620.00));
    ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == 2; }, 20000))
        << "the stop did not close the position";
    PumpFor(1000); // the trade data's change reaches every window
    expectKept(strip.m_editLots, "0.0", "the stop");
    TypeKeys("8");
    EXPECT_EQ(Text(strip.m_editLots), "0.08");
    ASSERT_NO_FATAL_FAILURE(ClickBuyAndCheck([&] { ClickStripBuy(); }, strip.m_editLots, "0.08", 0.08));

    // A tile of gold: "0" typed, then a key after each of the second stop, the skin and the language back: 0.15.
    ASSERT_NO_FATAL_FAILURE(TileOfTheProduct());
    CTradeCombobox& volume = *tile->GetCombo();
    ClickIntoTheTileBox();
    ASSERT_EQ(CWnd::GetFocus(), &volume);
    TypeOver("0");
    const std::size_t open = Record().OpenPositions().size();
    ASSERT_NO_FATAL_FAILURE(HoldGoldAt(2600.00));
    ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == open - 1; }, 20000))
        << "the second stop did not close its position";
    PumpFor(1000);
    expectKept(volume, "0", "the stop");
    EXPECT_TRUE(volume.IsWindowVisible()) << "the stop hid the box";
    TypeKeys(".");
    EXPECT_EQ(Text(volume), "0.") << "the key after the stop";
    ASSERT_NO_FATAL_FAILURE(SwitchSkin(white));
    expectKept(volume, "0.", "the skin switch");
    TypeKeys("1");
    EXPECT_EQ(Text(volume), "0.1") << "the key after the skin switch";
    ASSERT_NO_FATAL_FAILURE(SwitchLanguage(language));
    expectKept(volume, "0.1", "the language switch");
    TypeKeys("5");
    EXPECT_EQ(Text(volume), "0.15") << "the key after the language switch";
    ASSERT_NO_FATAL_FAILURE(ClickBuyAndCheck([&] { ClickTileBuy(); }, volume, "0.15", 0.15));
}

} // namespace malformed_numbers_on_x
