// The one-click pop-up against a store with XAUUSD (lots 0.01 to 50 by 0.01) and a controller without a session:
// when the taken order goes out, the captions, the busy rule, answers with their sounds and remembered inputs, the
// controller's one-click order checks, and the views as pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/Config.h"
#include "marketdata/State.h"
#include "platform/DrawnText.h"
#include "platform/Encoding.h"
#include "platform/Locale.h"
#include "platform/Resources.h"
#include "platform/SystemTime.h"
#include "session/QdConSession.h"
#include "src/core/ProgramFolderFixture.h"
#include "src/trade/tickets/WindowInk.h"
#include "src/trading/SessionTestSupport.h"
#include "src/trading/TradeTestSupport.h"
#include "src/ui/skin/SkinWndSupport.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "support/SoundCapture.h"
#include "trade/tickets/DlgFlashTradeShow.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/TicketTexts.h"
#include "trade/tickets/OrderInfoFile.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeModule.h"
#include "core/ColorManager.h"

namespace {

constexpr std::int64_t kMonday = 1'699'833'600 + 3600; // 2023-11-13 01:00 UTC

// Stands in for the real controller without a session: the login question is answered yes, so
// one-click orders get past it, and the override of OnInitDialog does none of the base class's
// initialisation.
class LoggedInController : public CBullionTraderDlg {
public:
    bool IsTradeLoggedIn() const override { return true; }
    BOOL OnInitDialog() override { return TRUE; }
};

class DlgFlashTradeShowTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        ResetTradeSide();
        UseProgramTexts();
        RegisterResourceImages();
        // The configuration is a singleton that outlives the test, so the account found here is
        // kept and put back in TearDown.
        m_user = CConfig::GetInstance()->m_strLoginAccount;
        CConfig::GetInstance()->m_strLoginAccount = u"80001234";
        // The pop-up's remembered inputs go to OrderInfo.ini in this account's folder, so the
        // folder is made before any order can succeed.
        std::filesystem::create_directories(Path("UserData/80001234"));
        SetTradeTime(kMonday);
        m_pGold = AddProduct(MakeSymbol(1, u"XAUUSD", u"XAU", 2));
        ASSERT_NE(m_pGold, nullptr);
        // Ask and bid are 0.40 apart, and Order() picks the matching side: 1930.40 for a buy,
        // 1930.00 for a sell.
        m_pGold->dBuyPrice = 1930.40;
        m_pGold->dSellPrice = 1930.00;
        AddDictSymbol(CodeIdOf("XAU"), u"XAU", 2, 1, u"黄金");
        AddAllWeekTradingTimes(1);
        CState::GetInstance()->m_nMarketState = NET_STATE_CONNECTED;
        CState::GetInstance()->m_bVisitorLogin = 0;
        ASSERT_TRUE(m_controller.CreateEx(0, nullptr, u"controller", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
        // Lot limits under the symbol's name, as SubmitFlashOrder checks them: 0.01 to 50 in steps
        // of 0.01. The message for refused lots quotes the same three numbers.
        TradeSymbolParams params;
        params.dMinVolume = 0.01;
        params.dMaxVolume = 50;
        params.dVolumeStep = 0.01;
        m_controller.m_mapSymbolParams["XAUUSD"] = params;
        // SubmitFlashOrder acts on the controller's pop-up, so it is pointed at the fixture's own;
        // tests can then go through the controller or call the pop-up directly and see the same
        // state.
        m_controller.m_pDlgFlashTrade = &m_dlg;
        TradeModule::GetInstance()->SetController(&m_controller);
        // No company delay by default: an order is then sent by the first send tick, even one that
        // advances the clock by 0 ms.
        TradeModule::GetInstance()->m_cCompanyValue = 0;
        TradeModule::GetInstance()->m_nSoundSwitch = 1;
        ASSERT_TRUE(m_dlg.Create(CDlgFlashTradeShow::IDD, nullptr));
        // From here the tick count moves only when a test advances it, which makes the send delay
        // exact.
        HoldTickCount(TRUE);
    }
    void TearDown() override {
        HoldTickCount(FALSE);
        TradeModule::GetInstance()->SetController(nullptr);
        CState::GetInstance()->m_bVisitorLogin = 0;
        // The pop-up is a member of the fixture, not the controller's to keep, so the pointer is
        // cleared before either window is destroyed.
        m_controller.m_pDlgFlashTrade = nullptr;
        // A failed assertion in SetUp can leave a window uncreated, hence the handle checks here
        // and for the controller.
        if (m_dlg.m_hWnd)
            m_dlg.DestroyWindow();
        if (m_controller.m_hWnd)
            m_controller.DestroyWindow();
        CConfig::GetInstance()->m_strLoginAccount = m_user;
        ResetTradeSide();
        ProgramFolderFixture::TearDown();
    }
    // A filled order for XAUUSD with a range of 30. The range and the lots are what the
    // remembered-inputs test later reads back as Band and Hands.
    ZEP4_DATA_ORDER Order(std::uint8_t dir = 1, double lots = 0.5) {
        ZEP4_DATA_ORDER o;
        CCommTools::ZeroStruct(&o);
        o.dir = dir;
        o.type = 1;
        o.status = 1;
        o.symbol = u"XAUUSD";
        o.volume = lots;
        o.range = 30;
        o.price = dir == 1 ? 1930.40 : 1930.00;
        o.Type = 1;
        return o;
    }
    // Advances the held clock first and then delivers the send timer's message, in that order
    // because the handler compares the new time with the delay. SendMessage returns only after the
    // handler has run, so the result can be checked at once.
    void Tick(DWORD ms) {
        AdvanceTickCount(ms);
        m_dlg.SendMessage(WM_TIMER, FLASH_TIMER_SEND, 0);
    }
    static CString Caption(const CWnd& wnd) {
        CString t;
        wnd.GetWindowText(t);
        return t;
    }
    static CString T(UINT id) { return CTextRes::GetInstance()->LoadStringW(id); }
    // The opened position as an answer carries it. Its lots and price match the default Order(),
    // and pProduct links it to the gold product, so the pop-up has a product to take the name
    // from.
    ZEP4_CHICANG_INDENT Row() {
        ZEP4_CHICANG_INDENT row;
        row.strPosId = u"7001";
        row.symbol = "XAUUSD";
        row.volume = 0.5;
        row.openprice = 1930.40;
        row.dir = 1;
        row.pProduct = m_pGold;
        return row;
    }

    LoggedInController m_controller;
    CDlgFlashTradeShow m_dlg;
    // The product AddProduct returned; the fixture uses it but does not delete it.
    TradeProduct* m_pGold = nullptr;
    CString m_user;
};

TEST_F(DlgFlashTradeShowTest, TheOrderGoesOutOnTheFirstTickAfterTheDelayWithTheCaptionCycle) {
    struct Case {
        int delay;
        // With a delay of 1, three ticks reach 900 ms and the order stays pending; the fourth
        // reaches 1,200 ms and sends it. With a delay of 0 there is nothing to wait for.
        int ticksBeforeSend; // ticks of 300 ms that still leave it pending
    } cases[] = {{0, 0}, {1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        TradeModule::GetInstance()->m_cCompanyValue = static_cast<std::uint8_t>(c.delay);
        const ZEP4_DATA_ORDER order = Order();
        // Reading the sequence uses up a number, so an order taken right after this must get
        // before + 1.
        const std::uint32_t before = CTradeData::NextClientSequence();
        ASSERT_TRUE(m_dlg.ShowAndSubmit(&order));
        EXPECT_EQ(m_dlg.m_sentOrder.seq, before + 1);
        ASSERT_NE(CTradeData::GetInstance()->FindPendingRequest(before + 1), nullptr);
        // The request is registered when the order is taken, not when it is sent: m_bSendPending
        // is still set at this point.
        EXPECT_EQ(CTradeData::GetInstance()->FindPendingRequest(before + 1)->nKind, REQUEST_FLASH_ORDER);
        EXPECT_TRUE(m_dlg.m_bSendPending); // never at once, even with no delay
        EXPECT_EQ(Caption(m_dlg.m_buttonAction), CString(u"提交中"));
        for (int i = 0; i < c.ticksBeforeSend; ++i) {
            Tick(300);
            EXPECT_TRUE(m_dlg.m_bSendPending);
        }
        // The sending tick: 0 ms for no delay, otherwise the step from 900 to 1,200 ms.
        Tick(c.delay == 0 ? 0 : 300);
        EXPECT_FALSE(m_dlg.m_bSendPending);
        const CString caption = Caption(m_dlg.m_buttonAction);
        // Once sent, the caption cycles through one to three dots, padded with blanks to one
        // length. Which step shows depends on how many ticks have run, so each of the three is
        // accepted.
        EXPECT_TRUE(caption == u"提交中.  " || caption == u"提交中.. " || caption == u"提交中...");
        // The answer ends the submit caption at once: no send tick is left to repaint it later.
        m_dlg.OnOrderAnswer(nullptr, 8);
        EXPECT_EQ(Caption(m_dlg.m_buttonAction), T(7437));
        // The timer must be gone as well as the caption changed, since a further tick could write
        // the submitting text over the result. The answer also frees the pop-up for the next case.
        EXPECT_FALSE(IsTimerRunning(m_dlg.m_hWnd, FLASH_TIMER_SEND));
    }
}

TEST_F(DlgFlashTradeShowTest, ABusyPopUpRefusesAnotherOrderVisibleOrHidden) {
    // A null order is refused without making the pop-up busy: the next order is taken.
    EXPECT_FALSE(m_dlg.ShowAndSubmit(nullptr));
    const ZEP4_DATA_ORDER first = Order(1, 0.5);
    ASSERT_TRUE(m_dlg.ShowAndSubmit(&first));
    const std::uint32_t seq = m_dlg.m_sentOrder.seq;
    // Esc, Enter and the button leave a busy pop-up where it is.
    m_dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
    // The button's message is sent directly; while the order is unanswered it must not close the
    // window.
    m_dlg.SendMessage(WM_FLASH_BUTTON, 0, 0);
    EXPECT_TRUE(m_dlg.IsWindowVisible());
    for (bool visible : {true, false}) {
        SCOPED_TRACE(visible ? "visible" : "hidden");
        m_dlg.ShowWindow(visible ? SW_SHOW : SW_HIDE);
        const ZEP4_DATA_ORDER second = Order(2, 1.0);
        const std::uint32_t before = CTradeData::NextClientSequence();
        EXPECT_FALSE(m_dlg.ShowAndSubmit(&second));
        EXPECT_TRUE(m_dlg.IsWindowVisible()); // shown and raised
        // The refused order leaves the held one untouched: same sequence, and the lots shown stay
        // 0.5 instead of becoming 1.0.
        EXPECT_EQ(m_dlg.m_sentOrder.seq, seq);
        EXPECT_DOUBLE_EQ(m_dlg.m_shownOrder.volume, 0.5);
        // This reading takes one number itself, so before + 1 shows that the refused order used
        // none.
        EXPECT_EQ(CTradeData::NextClientSequence(), before + 1);
    }
    // The controller's one-click order is refused too and not reported placed.
    EXPECT_FALSE(m_controller.SubmitFlashOrder(CodeIdOf("XAU"), 2, 30, 1.0));
    // An answer ends the busy state even without a position row, so the same order can be taken
    // again.
    m_dlg.OnOrderAnswer(nullptr, 0);
    EXPECT_TRUE(m_dlg.ShowAndSubmit(&first));
}

TEST_F(DlgFlashTradeShowTest, AnswersSoundsTheTallTimeOutAndTheRememberedInputs) {
    const std::filesystem::path ini = Path("UserData/80001234/OrderInfo.ini");
    // The cases run in this order on one window. The last follows the time-out and expects the
    // normal height, so it also shows that a new order shrinks the tall window back.
    struct Case {
        const char* name;
        int result;
        bool row;
        int height;
        bool remembered;
    } cases[] = {
        {"failure", 8, false, CDlgFlashTradeShow::kHeight, false},
        {"success without a row", 0, false, CDlgFlashTradeShow::kHeight, false},
        {"time-out", TICKET_RESULT_TIMEOUT, false, CDlgFlashTradeShow::kTimeoutHeight, false},
        {"success with a row", 0, true, CDlgFlashTradeShow::kHeight, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed for each case, so that the file's existence below is the work of this case
        // alone.
        std::filesystem::remove(ini);
        const ZEP4_DATA_ORDER order = Order(1, 0.5);
        ASSERT_TRUE(m_dlg.ShowAndSubmit(&order));
        Tick(0);
        // Capturing starts after the order was taken and sent, so only the sounds of the outcome
        // are collected.
        SoundCapture sounds;
        const ZEP4_CHICANG_INDENT row = Row();
        // A time-out is no answer: it comes through the pop-up's own timer, and the handler sets
        // the result itself.
        if (c.result == TICKET_RESULT_TIMEOUT)
            m_dlg.SendMessage(WM_TIMER, FLASH_TIMER_TIMEOUT, 0);
        else
            m_dlg.OnOrderAnswer(c.row ? &row : nullptr, c.result);
        EXPECT_FALSE(m_dlg.m_bBusy);
        EXPECT_EQ(m_dlg.m_nResult, c.result);
        CRect rc;
        m_dlg.GetWindowRect(&rc);
        EXPECT_EQ(rc.Height(), c.height);
        ASSERT_FALSE(sounds.Names().empty());
        EXPECT_NE(sounds.Names().back().Find(u"deal_build.wav"), -1);
        // Inputs are remembered only when the success brings the position row; a bare success
        // writes no file.
        EXPECT_EQ(std::filesystem::exists(ini), c.remembered);
        if (c.remembered) {
            EXPECT_EQ(OrderInfoFile::ReadKey("XAUUSD", u"Band"), CString(u"30"));
            // Compared as a number, since the file holds text and 0.5 may be written with more
            // digits.
            EXPECT_DOUBLE_EQ(_wtof(OrderInfoFile::ReadKey("XAUUSD", u"Hands")), 0.5);
            EXPECT_EQ(m_dlg.m_targetInfo.strId, CString(u"7001"));
        }
    }
    // A time-out followed by a late success keeps the tall window until the next order.
    const ZEP4_DATA_ORDER order = Order();
    ASSERT_TRUE(m_dlg.ShowAndSubmit(&order));
    m_dlg.SendMessage(WM_TIMER, FLASH_TIMER_TIMEOUT, 0);
    const ZEP4_CHICANG_INDENT row = Row();
    // The pop-up is no longer busy after its time-out but still accepts the late success; only the
    // height stays as the time-out left it.
    m_dlg.OnOrderAnswer(&row, 0);
    CRect rc;
    m_dlg.GetWindowRect(&rc);
    EXPECT_EQ(rc.Height(), CDlgFlashTradeShow::kTimeoutHeight);
    EXPECT_TRUE(m_dlg.m_bSuccess);
}

// The position is named by the product-name mode, as every other window names products, whether it comes with the
// answer or after a bare success; the interface language (simplified Chinese here) does not choose the name.
TEST_F(DlgFlashTradeShowTest, ThePositionIsNamedByTheProductNameMode) {
    CConfig* config = CConfig::GetInstance();
    const int nameMode = config->m_nNameMode;
    // The dictionary symbol was filed with a Chinese name and the interface is Chinese, so reading
    // XAU below can only come from the name mode.
    config->m_nNameMode = 2; // English names
    ASSERT_EQ(CTextRes::GetInstance()->GetLangType(), 0);
    for (const bool bare : {false, true}) {
        SCOPED_TRACE(bare ? "after a bare success" : "with the answer");
        const ZEP4_DATA_ORDER order = Order(1, 0.5);
        ASSERT_TRUE(m_dlg.ShowAndSubmit(&order));
        Tick(0);
        const ZEP4_CHICANG_INDENT row = Row();
        // A bare success settles the order without a position; the row that follows must still
        // fill in the target, though the pop-up is no longer busy.
        if (bare)
            m_dlg.OnOrderAnswer(nullptr, 0);
        m_dlg.OnOrderAnswer(&row, 0);
        EXPECT_EQ(m_dlg.m_targetInfo.strId, CString(u"7001"));
        EXPECT_EQ(m_dlg.m_targetInfo.strDisplayName, CString(u"XAU"));
    }
    config->m_nNameMode = nameMode;
}

// The success page's 订单号 names the order by its own number (order 6 that opened position 5 reads 6, never the
// position's 5), whether the opened position comes with the answer or after a bare success; an order whose number never
// came reads "---" rather than another number.
TEST_F(DlgFlashTradeShowTest, TheSuccessPageNamesTheOrderByItsOwnNumber) {
    const struct {
        const char* name;
        std::uint32_t order;
        bool bare;
        const char16_t* shown;
    } cases[] = {
        {"with the answer", 6, false, u"6"},
        {"after a bare success", 14, true, u"14"},
        {"no number reported", 0, false, u"---"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ZEP4_DATA_ORDER order = Order(1, 0.5);
        ASSERT_TRUE(m_dlg.ShowAndSubmit(&order));
        Tick(0);
        m_dlg.m_order.id = c.order; // the order's report, as the controller files it
        // Position 5 is set both here and in the row, so it differs from each case's order number
        // and a mix-up of the two would show in the drawn text.
        m_dlg.m_order.pos = 5;
        ZEP4_CHICANG_INDENT row = Row();
        row.strPosId = u"5";
        if (c.bare)
            m_dlg.OnOrderAnswer(nullptr, 0);
        m_dlg.OnOrderAnswer(&row, 0);
        ASSERT_TRUE(m_dlg.m_bSuccess);
        std::vector<CString> drawn;
        // Collects the texts the pop-up paints, leaving out those of other windows. The lambda
        // refers to the local vector, so the listener has to be removed before the case ends.
        SetDrawnTextListener([&](const DrawnTextRun& run) {
            if (run.painter == m_dlg.m_hWnd)
                drawn.push_back(run.text);
        });
        m_dlg.Invalidate();
        // Paints at once instead of at the next message loop, so the texts are complete before the
        // listener is taken off.
        m_dlg.UpdateWindow();
        SetDrawnTextListener({});
        // Label and number are expected as a single drawn text and compared whole, so a 6
        // elsewhere on the page would not pass.
        const CString expected = T(23537) + CString(c.shown);
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), expected), drawn.end())
            << "the page does not read " << CStringToUtf8(expected);
        EXPECT_EQ(std::find(drawn.begin(), drawn.end(), T(23537) + u"5"), drawn.end())
            << "the page names the position's number as the order's";
    }
}

TEST_F(DlgFlashTradeShowTest, TheControllersOneClickOrderChecksLotsAndVisitors) {
    // 0.02 is two whole steps, 0.015 is one and a half, and 0.005 is under the minimum of 0.01.
    // The visitor uses the valid 0.02, so only the login can be the reason for that refusal.
    struct Case {
        const char* name;
        double lots;
        bool visitor;
        BOOL taken;
        UINT message; // 0: none
    } cases[] = {
        {"on the step", 0.02, false, TRUE, 0},
        {"off the step", 0.015, false, FALSE, 31006},
        {"below the minimum", 0.005, false, FALSE, 31006},
        {"a visitor", 0.02, true, FALSE, 26186},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case's order is taken and never answered. Clearing the flag keeps the later
        // cases from meeting a busy pop-up, so a refusal comes from the check under test.
        m_dlg.m_bBusy = FALSE;
        CState::GetInstance()->m_bVisitorLogin = c.visitor ? 1 : 0;
        BoxCloser skinned;
        const std::uint32_t before = CTradeData::NextClientSequence();
        EXPECT_EQ(m_controller.SubmitFlashOrder(CodeIdOf("XAU"), 1, 30, c.lots), c.taken);
        PumpFor(30);
        ASSERT_EQ(skinned.texts.size(), c.message ? 1u : 0u);
        if (c.message == 31006) {
            CString expected;
            // The text's placeholders take minimum, maximum and step, in that order, from the
            // limits set in SetUp.
            expected.Format(T(31006), 0.01, 50.0, 0.01);
            EXPECT_EQ(skinned.texts[0], expected);
        } else if (c.message) {
            EXPECT_EQ(skinned.texts[0], T(c.message));
        }
        // The second reading always adds one and a taken order one more: before + 2 when taken,
        // before + 1 when refused.
        EXPECT_EQ(CTradeData::NextClientSequence(), before + (c.taken ? 2u : 1u));
    }
}

// Saves a picture of each view in both themes and checks a few pixels of each. The coordinates are
// tied to the pop-up's layout, so moving an icon or a line means changing the rectangles here too.
TEST_F(DlgFlashTradeShowTest, PicturesOfTheViews) {
    CConfig* config = CConfig::GetInstance();
    CColorManager* colours = CColorManager::GetInstance();
    const int style = config->m_nStyle;
    const int theme = colours->m_nTheme;
    for (const int white : {0, 1}) {
        SCOPED_TRACE(white);
        // Style and theme are changed together and ApplySkin called after them, so that the window
        // takes up the new colours before the first picture.
        config->m_nStyle = white;
        colours->m_nTheme = white;
        m_dlg.ApplySkin();
        const std::string suffix = white ? "-white" : "-dark";
        const ZEP4_DATA_ORDER order = Order(1, 0.5);
        ASSERT_TRUE(m_dlg.ShowAndSubmit(&order));
        ASSERT_FALSE(SaveWindow(m_dlg, "flash-submitting" + suffix).empty());
        // The theme's background, and the separator lines above and below the order line.
        EXPECT_EQ(WindowPixel(m_dlg, 5, 120), colours->GetColor(107));
        EXPECT_TRUE(HasColour(m_dlg, CRect(100, 100, 340, 106), RGB(51, 51, 51)));
        const ZEP4_CHICANG_INDENT row = Row();
        // The order has not been sent, as no tick was delivered; an answer given directly to the
        // pop-up settles it all the same.
        m_dlg.OnOrderAnswer(&row, 0);
        ASSERT_FALSE(SaveWindow(m_dlg, "flash-success" + suffix).empty());
        EXPECT_FALSE(m_dlg.m_bBusy);
        const COLORREF background = colours->GetColor(107);
        // A strip 8 px high over the top of the success icon: y from 50 to 58. Anything there that
        // is not background counts as ink.
        const CRect iconTop(137, 50, 160, 58); // the success icon starts 50 px down
        EXPECT_TRUE(HasInk(m_dlg, iconTop, background));
        ASSERT_TRUE(m_dlg.ShowAndSubmit(&order));
        m_dlg.OnOrderAnswer(nullptr, 39);
        ASSERT_FALSE(SaveWindow(m_dlg, "flash-failure" + suffix).empty());
        // The failure icon sits 20 px lower.
        EXPECT_FALSE(HasInk(m_dlg, CRect(137, 50, 160, 68), background));
        // The same strip moved down to y 70 to 78. Together with the empty area from 50 to 68
        // above it, this pins where the failure icon begins.
        EXPECT_TRUE(HasInk(m_dlg, iconTop + CPoint(0, 20), background));
        ASSERT_TRUE(m_dlg.ShowAndSubmit(&order));
        m_dlg.SendMessage(WM_TIMER, FLASH_TIMER_TIMEOUT, 0);
        ASSERT_FALSE(SaveWindow(m_dlg, "flash-timeout" + suffix).empty());
        EXPECT_TRUE(HasColour(m_dlg, CRect(0, 80, 441, 140), RGB(250, 0, 0)));
        EXPECT_TRUE(HasColour(m_dlg, CRect(0, 100, 441, 300), TimeoutHintColour()));
        // The time-out left the window tall; it returns to normal size before the next theme's
        // pictures. SWP_NOMOVE makes the zero position count for nothing.
        m_dlg.SetWindowPos(nullptr, 0, 0, CDlgFlashTradeShow::kWidth, CDlgFlashTradeShow::kHeight,
                           SWP_NOMOVE | SWP_NOZORDER);
    }
    // Both settings live in singletons, so they are put back for the tests that follow.
    config->m_nStyle = style;
    colours->m_nTheme = theme;
}

} // namespace
