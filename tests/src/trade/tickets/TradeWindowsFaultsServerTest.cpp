// The close-position dialog, the stop-loss/take-profit dialog and the one-click pop-up against the platform's
// refusals and held answers: each refusal ends in the window's failure page with the server's code and the failure
// notice of its kind; an answer that does not come in time ends in the time-out page and leaves no window busy.

#include <functional>
#include <string>

#include "src/trade/tickets/TradeWindowsServerFixture.h"
#include "support/SoundCapture.h"
#include "trading/TradeMessageCenter.h"
#include "wire/SessionMessages.h"

namespace {

class TradeWindowsFaultsServerTest : public TradeWindowsServerFixture {
protected:
    void TearDown() override {
        UseTestClock(FALSE);
        TradeWindowsServerFixture::TearDown();
    }

    // The next request of the wire code is answered with the result instead of being carried out.
    void RejectNext(int code, int result) const {
        Hook("trade_reject", "{\"code\":" + std::to_string(code) +
                                 ",\"account\":\"31000001\",\"count\":1,\"result\":" + std::to_string(result) + "}");
    }
    // The answers to the next request of the wire code come only after the delay (the request is carried out).
    void HoldNextAnswer(int code, int delayMs) const {
        Hook("trade_delay", "{\"code\":" + std::to_string(code) +
                                ",\"account\":\"31000001\",\"count\":1,\"delay_ms\":" + std::to_string(delayMs) + "}");
    }
    // The latest trade notice is the failure of the kind with the code's text.
    static void ExpectFailureNotice(const char16_t* type, const char16_t* head, int code) {
        const TradeRowInfo* notice = CTradeMessageCenter::GetInstance()->GetLatest();
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->strType, CString(type));
        EXPECT_EQ(notice->strContent, CString(head) + GetServerRetText(code));
    }
    // Sets a stop-loss on the first gold position through the stop-loss/take-profit dialog; returns the level.
    double SetStopLossOfFirstRow() {
        CDlgSettingStopLoseWin* dlg = controller->m_pDlgStopLoseWin;
        dlg->LoadPosition(*FirstRow(), -1);
        dlg->ShowDialog(-1);
        dlg->m_chkStopLoss.m_bChecked = TRUE;
        dlg->SendMessage(WM_SLTP_STOPLOSS, 0, 0);
        const double stopLoss = dlg->m_editStopLoss.GetValue();
        dlg->SendMessage(WM_SLTP_SUBMIT, 0, 0);
        EXPECT_TRUE(PumpUntil([&] { return dlg->m_nState == TICKET_STATE_RESULT; }, 20000));
        EXPECT_EQ(dlg->m_nResult, 0);
        EXPECT_TRUE(PumpUntil([&] { return FirstRow() && FirstRow()->stoploss == stopLoss; }, 10000));
        dlg->ShowWindow(SW_HIDE);
        return stopLoss;
    }
    // The platform's price falls through the level and its clock runs on a minute.
    void FallThrough(double level) const {
        Hook("price", "{\"symbol\":\"XAUUSD\",\"bid\":" + std::to_string(level - 5) + "}");
        Hook("clock", "{\"advance_ms\":60000}");
    }
};

} // namespace

// Closes the platform refuses: the trading session closed by a holiday after the dialog loaded (5), the price moved
// beyond the range during a 3 s delay (108), and the position closed by its stop-loss after the dialog loaded (16).
TEST_F(TradeWindowsFaultsServerTest, RefusedClosesEndInTheFailurePageWithTheirNotice) {
    CDlgPingCang* dlg = controller->m_pDlgPingCang;
    std::int64_t holiday = 0;
    double stopLoss = 0;
    const struct Case {
        const char* what;
        int code;
        std::function<void()> beforeLoad;
        std::function<void()> afterLoad;
        std::function<void()> duringDelay; // while a 3 s company delay holds the close (when set)
        std::function<void()> undo;
    } cases[] = {
        {"holiday", 5, nullptr, [&] { holiday = AddGoldHoliday(); }, nullptr, [&] { RemoveHoliday(holiday); }},
        {"price jump during the delay", 108, nullptr,
         [&] {
             SetGoldRange(50);
             SetCompanyDelay(3);
         },
         [&] { FreezeGold(kBid - 10); },
         [&] {
             SetCompanyDelay(0);
             SetGoldRange(0);
             FreezeGold(kBid);
         }},
        {"closed by its stop-loss", 16, [&] { stopLoss = SetStopLossOfFirstRow(); },
         [&] {
             const int open = OpenRows(1);
             FallThrough(stopLoss);
             EXPECT_TRUE(PumpUntil([&] { return OpenRows(1) == open - 1; }, 20000));
         },
         nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(OpenBuy(0.5));
        if (c.beforeLoad) {
            ASSERT_NO_FATAL_FAILURE(c.beforeLoad());
        }
        dlg->FillPositions(*FirstRow(), 0, 1, 0);
        dlg->Present();
        ASSERT_NO_FATAL_FAILURE(c.afterLoad());
        PumpFor(300); // the edits' pushes reach the session
        if (c.duringDelay) {
            UseTestClock(TRUE);
            dlg->SendMessage(WM_CLOSEPOS_SUBMIT, 0, 0);
            AdvanceTestClock(1500);
            ASSERT_TRUE(dlg->m_bSendPending);
            ASSERT_NO_FATAL_FAILURE(c.duringDelay());
            AdvanceTestClock(1800);
        } else {
            dlg->SendMessage(WM_CLOSEPOS_SUBMIT, 0, 0);
        }
        ASSERT_TRUE(PumpUntil([&] { return dlg->m_nState == TICKET_STATE_RESULT; }, 20000));
        UseTestClock(FALSE);
        EXPECT_FALSE(dlg->m_bSuccess);
        EXPECT_EQ(dlg->m_nResult, c.code);
        ExpectFailureNotice(u"市价平仓", u"平仓失败！", c.code);
        EXPECT_TRUE(controller->NoTradeDialogBusy());
        dlg->ShowWindow(SW_HIDE);
        if (c.undo) {
            ASSERT_NO_FATAL_FAILURE(c.undo());
        }
        PumpFor(300);
    }
}

// Stop-level changes and one-click orders the platform refuses end in their failure pages with the code and the
// notice of their kind; nothing changes on the platform.
TEST_F(TradeWindowsFaultsServerTest, RefusedStopLevelsAndOneClickOrdersEndInTheirFailurePages) {
    ASSERT_NO_FATAL_FAILURE(OpenBuy(0.5));
    CDlgSettingStopLoseWin* levels = controller->m_pDlgStopLoseWin;
    for (const int code : {10, 102, 16}) {
        SCOPED_TRACE("stop levels " + std::to_string(code));
        RejectNext(wire::kCodePositionUpdate, code);
        levels->LoadPosition(*FirstRow(), -1);
        levels->ShowDialog(-1);
        levels->m_chkStopLoss.m_bChecked = TRUE;
        levels->SendMessage(WM_SLTP_STOPLOSS, 0, 0);
        levels->SendMessage(WM_SLTP_SUBMIT, 0, 0);
        ASSERT_TRUE(PumpUntil([&] { return levels->m_nState == TICKET_STATE_RESULT; }, 20000));
        EXPECT_EQ(levels->m_nResult, code);
        ExpectFailureNotice(u"设置止损止盈", u"设置止损止盈失败！", code);
        EXPECT_EQ(FirstRow()->stoploss, 0);
        levels->ShowWindow(SW_HIDE);
    }

    CDlgFlashTradeShow* popUp = controller->m_pDlgFlashTrade;
    for (const int code : {5, 8, 17}) {
        SCOPED_TRACE("one-click " + std::to_string(code));
        RejectNext(wire::kCodeOrderAdd, code);
        ASSERT_TRUE(controller->SubmitFlashOrder(GoldCode(), 1, 30, 0.1));
        ASSERT_TRUE(WaitPopUp());
        EXPECT_FALSE(popUp->m_bSuccess);
        EXPECT_EQ(popUp->m_nResult, code);
        ExpectFailureNotice(u"市价开仓", u"闪电下单失败！", code);
        popUp->ShowWindow(SW_HIDE);
    }
    PumpFor(500);
    EXPECT_EQ(Positions(), 1);
}

// An answer held past the window's time-out: the window shows its time-out page, no trade window stays busy, and the
// platform's outcome reaches the store. A late answer still replaces the stop-loss/take-profit page.
TEST_F(TradeWindowsFaultsServerTest, HeldAnswersTimeOutInEveryTradeWindow) {
    ASSERT_NO_FATAL_FAILURE(OpenBuy(1.0));
    CDlgPingCang* close = controller->m_pDlgPingCang;
    CDlgSettingStopLoseWin* levels = controller->m_pDlgStopLoseWin;
    CDlgFlashTradeShow* popUp = controller->m_pDlgFlashTrade;
    const struct Case {
        const char* what;
        int wireCode;
        CWnd* window;
        UINT_PTR timeoutTimer;
        std::function<void()> submit;
        std::function<bool()> submitted; // handed to the session library
        std::function<bool()> busy;      // the window counts as busy while it waits
        std::function<int()> result;
        std::function<bool()> outcome; // what the platform did, as the store shows it
    } cases[] = {
        {"stop-loss/take-profit", wire::kCodePositionUpdate, levels, SLTP_TIMER_TIMEOUT,
         [&] {
             levels->LoadPosition(*FirstRow(), -1);
             levels->ShowDialog(-1);
             levels->m_chkTakeProfit.m_bChecked = TRUE;
             levels->SendMessage(WM_SLTP_TAKEPROFIT, 0, 0);
             levels->SendMessage(WM_SLTP_SUBMIT, 0, 0);
         },
         [&] { return levels->m_nState == TICKET_STATE_SUBMITTING; }, [&] { return !controller->NoTradeDialogBusy(); },
         [&] { return levels->m_nResult; }, [&] { return FirstRow() && FirstRow()->takeprofit > kBid; }},
        {"close 0.50", wire::kCodeOrderClose, close, CLOSEPOS_TIMER_TIMEOUT,
         [&] {
             close->FillPositions(*FirstRow(), 0, 1, 0);
             close->Present();
             close->m_editLots.SetWindowTextW(u"0.50");
             close->SendMessage(WM_CLOSEPOS_SUBMIT, 0, 0);
         },
         [&] { return !close->m_bSendPending; }, [&] { return !controller->NoTradeDialogBusy(); },
         [&] { return close->m_nResult; }, [&] { return FirstRow() && std::abs(FirstRow()->volume - 0.5) < 1e-6; }},
        {"one-click pop-up", wire::kCodeOrderAdd, popUp, FLASH_TIMER_TIMEOUT,
         [&] { ASSERT_TRUE(controller->SubmitFlashOrder(GoldCode(), 2, 30, 0.2)); },
         [&] { return !popUp->m_bSendPending; }, [&] { return popUp->m_bBusy != FALSE; },
         [&] { return popUp->m_nResult; }, [&] { return OpenRows(2) == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundCapture sounds;
        HoldNextAnswer(c.wireCode, 3000);
        ASSERT_NO_FATAL_FAILURE(c.submit());
        ASSERT_TRUE(PumpUntil(c.submitted, 5000));
        PumpFor(100);
        EXPECT_TRUE(c.busy());
        c.window->SendMessage(WM_TIMER, c.timeoutTimer, 0); // the 60 s have passed
        EXPECT_EQ(c.result(), TICKET_RESULT_TIMEOUT);
        EXPECT_FALSE(c.busy());
        EXPECT_TRUE(controller->NoTradeDialogBusy());
        EXPECT_TRUE(c.window->IsWindowVisible());
        EXPECT_TRUE(PumpUntil(c.outcome, 15000));
        c.window->ShowWindow(SW_HIDE);
    }
    // The stop-loss/take-profit dialog took its late answer: the success page replaced the time-out.
    EXPECT_EQ(levels->m_nState, TICKET_STATE_RESULT);
    EXPECT_EQ(levels->m_nResult, 0);
    // The pop-up's time-out page is the taller one.
    CRect rc;
    popUp->GetWindowRect(&rc);
    EXPECT_EQ(rc.Height(), CDlgFlashTradeShow::kTimeoutHeight);
}
