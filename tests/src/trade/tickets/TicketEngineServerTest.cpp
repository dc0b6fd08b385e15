// The order ticket against the platform's own rules and faults: the company's order-sending delay, orders the trade
// engine refuses (session closed by a holiday, close-only product, price moved during the delay) and a trade
// connection dropped while the ticket waits for its answer.

#include <functional>
#include <map>

#include "src/trade/tickets/TicketServerFixture.h"
#include "trading/TradeMessageCenter.h"

namespace {

class TicketEngineServerTest : public TicketServerFixture {
protected:
    void TearDown() override {
        UseTestClock(FALSE);
        TicketServerFixture::TearDown();
    }

    // A market sell of 0.10 lots submitted from the ticket opened for it.
    void SubmitMarketSell() {
        ticket->m_editLots.SetWindowTextW(u"0.10");
        ASSERT_TRUE(Submit().empty());
    }
    static bool WaitingToReconnect(const CBullionTraderDlg* c) {
        return c->GetChannelState(0) == CBullionTraderDlg::CHANNEL_IDLE &&
               IsTimerRunning(c->m_hWnd, TIMER_TRADE_COUNTDOWN);
    }
};

} // namespace

// The company delay holds the order back on the ticket's test clock: nothing has gone at 1,800 ms, the tick at
// 2,100 ms sends it, and the time-out counts from the submit.
TEST_F(TicketEngineServerTest, CompanyDelayHoldsTheOrderUntilTheFirstTickAfterIt) {
    ASSERT_NO_FATAL_FAILURE(SetCompanyDelay(2));
    UseTestClock(TRUE);
    ASSERT_NO_FATAL_FAILURE(Open(2, false));
    ASSERT_NO_FATAL_FAILURE(SubmitMarketSell());
    ASSERT_EQ(ticket->m_nState, TICKET_STATE_SUBMITTING);

    AdvanceTestClock(1800);
    PumpFor(300);
    EXPECT_TRUE(ticket->m_bSendPending);
    EXPECT_EQ(Positions(), 0);

    AdvanceTestClock(300);
    EXPECT_FALSE(ticket->m_bSendPending);
    ASSERT_TRUE(WaitResult());
    EXPECT_TRUE(ticket->m_bSuccess);
    EXPECT_TRUE(PumpUntil([] { return Positions() == 1; }, 10000));
    EXPECT_FALSE(IsTimerRunning(ticket->m_hWnd, TICKET_TIMER_TIMEOUT));
}

// Orders the trade engine refuses by its own rules end in the failure state with the server's code: the panel draws
// the code's text, Cancel hides the ticket (demo account), the failure notice is the market order's, and nothing is
// stored. Each case is undone before the next.
TEST_F(TicketEngineServerTest, EngineRefusalsEndInTheFailureStateWithTheirText) {
    std::int64_t holiday = 0;
    const struct Case {
        const char* what;
        int code;
        std::function<void()> before;      // after the ticket opened, before the submit
        std::function<void()> duringDelay; // while a 2 s company delay holds the order (when set)
        std::function<void()> undo;
    } cases[] = {
        {"holiday over the session (market closed)", 5, [&] { holiday = AddGoldHoliday(); }, nullptr,
         [&] { RemoveHoliday(holiday); }},
        {"close-only product", 7,
         [&] { Hook("symbol_edit", R"({"action":"update","group":1,"symbol":"XAUUSD","fields":{"trade_state":3}})"); },
         nullptr,
         [&] { Hook("symbol_edit", R"({"action":"update","group":1,"symbol":"XAUUSD","fields":{"trade_state":1}})"); }},
        {"price jump during the delay", 108,
         [&] {
             SetGoldRange(50);
             SetCompanyDelay(2);
         },
         [&] { FreezeGold(kBid + 10); },
         [&] {
             SetCompanyDelay(0);
             SetGoldRange(0);
             FreezeGold(kBid);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Open(2, false));
        ASSERT_NO_FATAL_FAILURE(c.before());
        PumpFor(300); // the edit's push reaches the session
        if (c.duringDelay) {
            UseTestClock(TRUE);
            ASSERT_NO_FATAL_FAILURE(SubmitMarketSell());
            AdvanceTestClock(900);
            ASSERT_TRUE(ticket->m_bSendPending);
            ASSERT_NO_FATAL_FAILURE(c.duringDelay());
            AdvanceTestClock(1200);
        } else {
            ASSERT_NO_FATAL_FAILURE(SubmitMarketSell());
        }
        ASSERT_TRUE(WaitResult());
        UseTestClock(FALSE);
        EXPECT_FALSE(ticket->m_bSuccess);
        EXPECT_EQ(ticket->m_nResult, c.code);
        EXPECT_EQ(ticket->m_nOrderType, 0);
        const TradeRowInfo* notice = CTradeMessageCenter::GetInstance()->GetLatest();
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->strType, CString(u"市价开仓"));
        EXPECT_EQ(notice->strContent, CString(u"开仓失败！") + GetServerRetText(c.code));
        EXPECT_EQ(Positions(), 0);
        ticket->SendMessage(WM_TICKET_CANCEL, 0, 0);
        PumpFor(20);
        EXPECT_FALSE(ticket->IsWindowVisible());
        ASSERT_NO_FATAL_FAILURE(c.undo());
        PumpFor(300);
    }
}

// The trade connection drops while the platform holds the ticket's answer. The controller hides the trade windows
// and logs in again; the session library sends the unanswered request again with its client sequence, the platform
// answers it with its first answer without acting twice, and the ticket ends with that one result.
TEST_F(TicketEngineServerTest, ADroppedConnectionWhileSubmittingEndsWithOneResultAndOneOrder) {
    SoundCapture sounds;
    Hook("trade_delay", "{\"code\":" + std::to_string(wire::kCodeOrderAdd) +
                            ",\"account\":\"31000001\",\"count\":1,\"delay_ms\":30000}");
    ASSERT_NO_FATAL_FAILURE(Open(1, false));
    ticket->m_editLots.SetWindowTextW(u"0.20");
    ASSERT_TRUE(Submit().empty());
    ASSERT_TRUE(PumpUntil([&] { return !ticket->m_bSendPending; }, 5000)); // handed to the session library
    PumpFor(500);
    ASSERT_EQ(ticket->m_nState, TICKET_STATE_SUBMITTING);

    UseTestClock(TRUE); // the reconnect countdown runs on the test clock
    Hook("trade_drop", "{\"account\":\"31000001\"}");
    ASSERT_TRUE(PumpUntil([&] { return WaitingToReconnect(controller); }, 10000));
    EXPECT_FALSE(ticket->IsWindowVisible());
    EXPECT_EQ(ticket->m_nState, TICKET_STATE_SUBMITTING);
    AdvanceTestClock(static_cast<DWORD>(controller->GetTradeCountdown()) * 1000 + 1000);

    ASSERT_TRUE(PumpUntil([&] { return controller->IsTradeLoggedIn(); }, 20000));
    ASSERT_TRUE(WaitResult());
    EXPECT_TRUE(ticket->m_bSuccess);
    EXPECT_EQ(ticket->m_nOrderType, 0);
    ASSERT_TRUE(PumpUntil([] { return Positions() == 1; }, 10000));
    PumpFor(1000);
    EXPECT_EQ(Positions(), 1);
    std::map<std::uint32_t, _st_Data2_Pos> positions;
    ASSERT_TRUE(CTradeData::GetInstance()->CopyPositionMap(positions));
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_NEAR(positions.begin()->second.volume, 0.20, 1e-6);
    EXPECT_EQ(Played(sounds, u"deal_build.wav"), 1);
    EXPECT_TRUE(controller->NoTradeDialogBusy());
}
