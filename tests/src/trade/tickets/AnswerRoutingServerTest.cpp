// Answers that must not reach the window showing another request, against the platform's held answers: a request
// the ticket or the one-click pop-up gave up on (its time-out) is answered while the window holds a new request, and
// an answer of the wrong kind carries the held client sequence. The new request is held back by the company delay
// on the test clock, so that a wrongly delivered answer would settle it before it is sent. Each time the window
// stays with its own request, which is sent and answered; the late request's outcome still reaches the store.

#include <cmath>
#include <string>

#include "session/QdConSession.h"
#include "src/trade/tickets/TicketServerFixture.h"
#include "src/trading/SessionTestSupport.h"
#include "trade/tickets/DlgFlashTradeShow.h"

namespace {

class AnswerRoutingServerTest : public TicketServerFixture {
protected:
    void SetUp() override {
        TicketServerFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Gold trades once its trading sessions have come too, which may be after the symbol list.
        ASSERT_TRUE(PumpUntil([] { return CTradeData::GetInstance()->GetProductState("101", nullptr); }, 10000));
        ASSERT_NO_FATAL_FAILURE(SetCompanyDelay(1));
        UseTestClock(TRUE);
    }
    void TearDown() override {
        UseTestClock(FALSE);
        TicketServerFixture::TearDown();
    }
    // The answers to the next order request come 3 s late (the order is carried out at once): after the window has
    // taken its next request.
    void HoldNextOrderAnswer(std::uint16_t code = wire::kCodeOrderAdd) const {
        Hook("trade_delay", "{\"code\":" + std::to_string(code) +
                                ",\"account\":\"31000001\",\"count\":1,\"delay_ms\":3000}");
    }
    // The company delay has passed on the test clock: the first tick of the window's 300 ms send timer after it
    // (1,200 ms) hands the request on.
    static void PassCompanyDelay() { AdvanceTestClock(1300); }
    // The lots of the position the store holds under the id (0 when none).
    static double LotsOf(const CString& positionId) {
        const TradeProduct* gold = CTradeData::GetInstance()->FindProductInfo("101");
        for (const ZEP4_CHICANG_INDENT* row : gold->positions)
            if (row->strPosId == positionId)
                return row->volume;
        return 0;
    }
    static bool HoldsLots(double lots) {
        const TradeProduct* gold = CTradeData::GetInstance()->FindProductInfo("101");
        for (const ZEP4_CHICANG_INDENT* row : gold->positions)
            if (std::abs(row->volume - lots) < 1e-6)
                return true;
        return false;
    }
};

} // namespace

// The ticket times out on a buy limit whose answers the platform holds; opened again from a chart it takes a market
// buy. The held answers of the limit order (its simple response first) arrive while the buy waits for the company
// delay: the ticket stays submitting with the buy still to send, then sends it and shows the buy's own result.
TEST_F(AnswerRoutingServerTest, ALateAnswerOfATimedOutTicketDoesNotSettleItsNextOrder) {
    HoldNextOrderAnswer();
    ASSERT_NO_FATAL_FAILURE(OpenBuyLimit(u"2640.00", u"0.10"));
    ASSERT_TRUE(Submit().empty());
    PassCompanyDelay();
    ASSERT_FALSE(ticket->m_bSendPending);
    ticket->SendMessage(WM_TIMER, TICKET_TIMER_TIMEOUT, 0);
    ASSERT_EQ(ticket->m_nResult, TICKET_RESULT_TIMEOUT);

    ASSERT_NO_FATAL_FAILURE(Open(1, false));
    ticket->m_editLots.SetWindowTextW(u"0.20");
    ASSERT_TRUE(Submit().empty());
    ASSERT_EQ(OnlyOrder(), nullptr);
    ASSERT_TRUE(PumpUntil([] { return OnlyOrder() != nullptr; }, 10000)); // the limit order's held answers are in
    PumpFor(300);
    EXPECT_EQ(ticket->m_nState, TICKET_STATE_SUBMITTING);
    EXPECT_TRUE(ticket->m_bSendPending);

    PassCompanyDelay();
    ASSERT_TRUE(WaitResult());
    EXPECT_TRUE(ticket->m_bSuccess);
    EXPECT_EQ(ticket->m_nOrderType, 0);
    ASSERT_TRUE(PumpUntil([] { return Positions() == 1; }, 10000));
    EXPECT_NEAR(LotsOf(ticket->m_targetInfo.strId), 0.20, 1e-6);
}

// An answer to a cancel that carries the ticket's held sequence (a kind the ticket's order cannot take) reaches no
// window: the ticket sends its order after the delay and shows the order's own result.
TEST_F(AnswerRoutingServerTest, AnAnswerOfTheWrongKindWithTheHeldSequenceIsIgnored) {
    TestLog log("wrong-kind");
    ASSERT_NO_FATAL_FAILURE(Open(1, false));
    ticket->m_editLots.SetWindowTextW(u"0.10");
    ASSERT_TRUE(Submit().empty());
    const std::uint32_t held = ticket->m_order.seq;
    CTradeData* store = CTradeData::GetInstance();
    controller->GetSession()->CancelOrder(999999, store->GetUser().nUserID, held, store->GetTradeAccountGroupID());
    ASSERT_TRUE(PumpUntil([&] { return log.Has("does not fit it: ignored"); }, 10000));
    PumpFor(200);
    EXPECT_EQ(ticket->m_nState, TICKET_STATE_SUBMITTING);
    EXPECT_TRUE(ticket->m_bSendPending);

    PassCompanyDelay();
    ASSERT_TRUE(WaitResult());
    EXPECT_TRUE(ticket->m_bSuccess);
    ASSERT_TRUE(PumpUntil([] { return Positions() == 1; }, 10000));
    EXPECT_NEAR(LotsOf(ticket->m_targetInfo.strId), 0.10, 1e-6);
}

// Two one-click orders, the first answered after the pop-up's time-out: the pop-up takes only the answers of the
// order it holds, so the second order is sent after its delay and the pop-up shows the second position.
TEST_F(AnswerRoutingServerTest, TheOneClickPopUpTakesOnlyTheAnswersOfItsHeldOrder) {
    CDlgFlashTradeShow* popUp = controller->m_pDlgFlashTrade;
    HoldNextOrderAnswer();
    ASSERT_TRUE(controller->SubmitFlashOrder(GoldCode(), 1, 30, 0.1));
    PassCompanyDelay();
    ASSERT_FALSE(popUp->m_bSendPending);
    popUp->SendMessage(WM_TIMER, FLASH_TIMER_TIMEOUT, 0);
    ASSERT_EQ(popUp->m_nResult, TICKET_RESULT_TIMEOUT);

    ASSERT_TRUE(controller->SubmitFlashOrder(GoldCode(), 1, 30, 0.2));
    ASSERT_EQ(Positions(), 0);
    ASSERT_TRUE(PumpUntil([] { return Positions() == 1; }, 10000)); // the first order's held answers are in
    PumpFor(300);
    EXPECT_TRUE(popUp->m_bBusy);
    EXPECT_TRUE(popUp->m_bSendPending);

    PassCompanyDelay();
    ASSERT_TRUE(PumpUntil([&] { return popUp->m_bAnswered && !popUp->m_bBusy; }, 20000));
    EXPECT_TRUE(popUp->m_bSuccess);
    ASSERT_TRUE(PumpUntil([] { return Positions() == 2; }, 10000));
    EXPECT_TRUE(HoldsLots(0.10));
    EXPECT_TRUE(HoldsLots(0.20));
    // The position the pop-up names is the one its own order opened, not the late first order's.
    ASSERT_TRUE(PumpUntil([&] { return !popUp->m_targetInfo.strId.IsEmpty(); }, 10000)) << "no position was shown";
    EXPECT_NEAR(LotsOf(popUp->m_targetInfo.strId), 0.20, 1e-6);
    EXPECT_NEAR(popUp->m_targetInfo.dLots, 0.20, 1e-6);
}

namespace {

// The pending order of the store at the price (null when none).
const ZEP4_DATA_ORDER* OrderAt(double price) {
    for (const auto& [id, order] : CTradeData::GetInstance()->GetOrders())
        if (std::abs(order->price - price) < 1e-6)
            return order.get();
    return nullptr;
}

} // namespace

// A change of pending order A times out; the ticket, opened next on pending order B, gets A's late answers while the
// trader types B's new price: the ticket stays on B, and the change goes out for B, not for A.
TEST_F(AnswerRoutingServerTest, AChangeThatTimedOutLeavesTheNextOrderTheTicketIsOpenedOn) {
    for (const char16_t* price : {u"2640.00", u"2630.00"}) {
        ASSERT_NO_FATAL_FAILURE(OpenBuyLimit(price, u"0.10"));
        ASSERT_TRUE(Submit().empty());
        PassCompanyDelay();
        ASSERT_TRUE(WaitResult());
        ASSERT_TRUE(ticket->m_bSuccess);
    }
    ASSERT_TRUE(PumpUntil([] { return OrderAt(2640.00) && OrderAt(2630.00); }, 10000));
    const std::uint32_t a = OrderAt(2640.00)->id;
    const std::uint32_t b = OrderAt(2630.00)->id;

    HoldNextOrderAnswer(wire::kCodeOrderUpdate);
    ticket->FillFromOrder(*OrderAt(2640.00), -1);
    ticket->m_editPrice.SetWindowTextW(u"2641.00");
    ASSERT_TRUE(Submit().empty());
    PassCompanyDelay();
    ASSERT_FALSE(ticket->m_bSendPending);
    ticket->SendMessage(WM_TIMER, TICKET_TIMER_TIMEOUT, 0);
    ASSERT_EQ(ticket->m_nResult, TICKET_RESULT_TIMEOUT);

    ticket->FillFromOrder(*OrderAt(2630.00), -1);
    ASSERT_TRUE(PumpUntil([] { return OrderAt(2641.00) != nullptr; }, 10000)) << "A's change came late";
    PumpFor(300);
    EXPECT_EQ(ticket->m_modOrder.id, b);
    EXPECT_EQ(ticket->m_nState, TICKET_STATE_INPUT);

    ticket->m_editPrice.SetWindowTextW(u"2631.00");
    ASSERT_TRUE(Submit().empty());
    EXPECT_EQ(ticket->m_order.id, b);
    PassCompanyDelay();
    ASSERT_TRUE(WaitResult());
    EXPECT_TRUE(ticket->m_bSuccess);
    ASSERT_TRUE(PumpUntil([] { return OrderAt(2631.00) != nullptr; }, 10000));
    EXPECT_EQ(OrderAt(2631.00)->id, b);
    ASSERT_NE(OrderAt(2641.00), nullptr);
    EXPECT_EQ(OrderAt(2641.00)->id, a);
}

// A one-click success comes as the server's bare answer and as the opened position: the pop-up is settled once (one
// sound) and shows the position.
TEST_F(AnswerRoutingServerTest, TheOneClickPopUpIsSettledOncePerSuccess) {
    CDlgFlashTradeShow* popUp = controller->m_pDlgFlashTrade;
    SoundCapture sounds;
    ASSERT_TRUE(controller->SubmitFlashOrder(GoldCode(), 1, 30, 0.1));
    PassCompanyDelay();
    ASSERT_TRUE(PumpUntil([&] { return popUp->m_bAnswered && !popUp->m_bBusy; }, 20000));
    ASSERT_TRUE(PumpUntil([] { return Positions() == 1; }, 10000));
    ASSERT_TRUE(PumpUntil([&] { return !popUp->m_targetInfo.strId.IsEmpty(); }, 5000));
    PumpFor(500);
    EXPECT_TRUE(popUp->m_bSuccess);
    EXPECT_EQ(Played(sounds, u"deal_build.wav"), 1);
}
