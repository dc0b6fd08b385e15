// The order ticket against a demo platform of the test's own: orders opened, modified and refused through the
// session controller as a trader does, the platform's store read back from what it pushes, and the ticket's answer,
// sound and remembered inputs checked.

#include "src/trade/tickets/TicketServerFixture.h"

namespace {

class TicketServerTest : public TicketServerFixture {};

} // namespace

// A market buy: Enter submits; a second click on Submit and more Enters while it is submitting and after its answer
// send nothing more. The platform holds one position at the ask, and the ticket shows it with its sound.
TEST_F(TicketServerTest, MarketBuyIsSentOnceHoweverOftenItIsSubmitted) {
    SoundCapture sounds;
    ASSERT_NO_FATAL_FAILURE(Open(1, false));
    ticket->m_editLots.SetWindowTextW(u"0.10");
    ticket->SetFocus();
    PressEnter();
    ASSERT_EQ(ticket->m_nState, TICKET_STATE_SUBMITTING);
    ticket->PostMessage(WM_TICKET_SUBMIT, 0, 0);
    ticket->PostMessage(WM_TICKET_SUBMIT, 0, 0);
    for (int i = 0; i < 4; ++i)
        PressEnter();
    ASSERT_TRUE(WaitResult());
    for (int i = 0; i < 5; ++i)
        PressEnter();
    PumpFor(1000);

    EXPECT_TRUE(ticket->m_bSuccess);
    EXPECT_EQ(ticket->m_nOrderType, 0);
    ASSERT_EQ(Positions(), 1);
    const TradeProduct* gold = CTradeData::GetInstance()->FindProductInfo("101");
    ASSERT_EQ(gold->positions.size(), 1u);
    const ZEP4_CHICANG_INDENT* row = gold->positions.front();
    EXPECT_EQ(row->dir, 1);
    EXPECT_NEAR(row->volume, 0.10, 1e-6);
    EXPECT_NEAR(row->openprice, kAsk, 1e-6);
    EXPECT_EQ(ticket->m_targetInfo.strId, row->strPosId);
    EXPECT_NEAR(ticket->m_targetInfo.dPrice, kAsk, 1e-6);
    EXPECT_EQ(Played(sounds, u"deal_build.wav"), 1);
    EXPECT_EQ(Played(sounds, u"pending_order.wav"), 0);
    EXPECT_EQ(OrderInfoFile::ReadKey("XAUUSD", u"Hands"), CString(u"0.10"));
}

// A buy limit goes out as typed with its validity; the platform answers it twice (without, then with its record),
// each with the pending sound. Modified from the list it is changed in place; modified again unchanged it is refused
// before anything is sent. A dropped stop-loss line modifies the stored order with the dragged level only.
TEST_F(TicketServerTest, PendingOrderIsPlacedModifiedAndAnUnchangedModificationIsRefused) {
    SoundCapture sounds;
    ASSERT_NO_FATAL_FAILURE(OpenBuyLimit(u"2640.00", u"0.20"));
    ASSERT_TRUE(Submit().empty());
    ASSERT_TRUE(WaitResult());
    ASSERT_TRUE(PumpUntil([&] { return OnlyOrder() && Played(sounds, u"pending_order.wav") == 2; }, 10000));
    EXPECT_TRUE(ticket->m_bSuccess);
    EXPECT_EQ(ticket->m_nOrderType, 1);
    const ZEP4_DATA_ORDER stored = *OnlyOrder();
    EXPECT_EQ(stored.dir, 1);
    EXPECT_EQ(stored.Type, 2); // valid until cancelled
    EXPECT_NEAR(stored.price, 2640.00, 1e-6);
    EXPECT_NEAR(stored.volume, 0.20, 1e-6);
    EXPECT_EQ(Played(sounds, u"deal_build.wav"), 0);
    EXPECT_EQ(ticket->m_targetInfo.strId, CString(std::to_string(stored.id).c_str()));
    EXPECT_EQ(Positions(), 0);
    // Cancel on the result shows the trade list's pending orders.
    controller->m_pDlgIndent->m_nCurTab = INDENT_PAGE_DEALS;
    ticket->SendMessage(WM_TICKET_CANCEL, 0, 0);
    EXPECT_FALSE(ticket->IsWindowVisible());
    EXPECT_EQ(controller->m_pDlgIndent->m_nCurTab, INDENT_PAGE_ORDERS);

    // Modified from the list: the same order number, the new price.
    controller->OpenOrderEditFromChart(GoldCode(), stored.id, 4);
    ASSERT_TRUE(ticket->m_bModify);
    ticket->m_editPrice.SetWindowTextW(u"2641.00");
    ASSERT_TRUE(Submit().empty());
    ASSERT_TRUE(WaitResult());
    EXPECT_TRUE(ticket->m_bSuccess);
    ASSERT_TRUE(PumpUntil([&] { return OnlyOrder() && std::abs(OnlyOrder()->price - 2641.00) < 1e-6; }, 10000));
    EXPECT_EQ(OnlyOrder()->id, stored.id);
    // Submit on a modification's success hides the ticket and shows the pending orders.
    controller->m_pDlgIndent->m_nCurTab = INDENT_PAGE_DEALS;
    ticket->SendMessage(WM_TICKET_SUBMIT, 0, 0);
    EXPECT_FALSE(ticket->IsWindowVisible());
    EXPECT_EQ(controller->m_pDlgIndent->m_nCurTab, INDENT_PAGE_ORDERS);

    // The same again, unchanged: refused with the no-change text, nothing sent.
    controller->OpenOrderEditFromChart(GoldCode(), stored.id, 4);
    const std::vector<CString> boxes = Submit();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], T(46180));
    EXPECT_EQ(ticket->m_nState, TICKET_STATE_INPUT);

    // A dropped stop-loss line: the input shows the dragged level, the held order stays as stored.
    controller->OpenSlTpFromChart(GoldCode(), stored.id, 5, 2630.00);
    ASSERT_TRUE(ticket->m_bModify);
    EXPECT_NEAR(ticket->m_modOrder.stoploss, OnlyOrder()->stoploss, 1e-9);
    CString level;
    ticket->m_editStopLoss.GetWindowText(level);
    EXPECT_EQ(level, CString(u"2630.00"));
    ASSERT_TRUE(Submit().empty());
    ASSERT_TRUE(WaitResult());
    EXPECT_TRUE(ticket->m_bSuccess);
    ASSERT_TRUE(PumpUntil([&] { return OnlyOrder() && std::abs(OnlyOrder()->stoploss - 2630.00) < 1e-6; }, 10000));
    EXPECT_NEAR(OnlyOrder()->price, 2641.00, 1e-6);

    // Cancelled on the platform while the ticket modifies it: refused with the order-gone text, nothing sent.
    controller->OpenOrderEditFromChart(GoldCode(), stored.id, 4);
    ASSERT_TRUE(ticket->m_bModify);
    CTradeData* store = CTradeData::GetInstance();
    const std::uint32_t sequence = CTradeData::NextClientSequence();
    store->AddPendingRequest({sequence, REQUEST_CANCEL_ORDER});
    controller->GetSession()->CancelOrder(stored.id, store->GetUser().nUserID, sequence,
                                          store->GetTradeAccountGroupID());
    ASSERT_TRUE(PumpUntil([] { return CTradeData::GetInstance()->GetOrders().empty(); }, 10000));
    ticket->m_editPrice.SetWindowTextW(u"2642.00");
    const std::vector<CString> gone = Submit();
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0], T(46141));
    EXPECT_NE(ticket->m_nState, TICKET_STATE_SUBMITTING);
}

// With the simple response sent after the order event, a pending order still ends as a pending answer: pending
// panel, the pending sound only and the pending keys remembered.
TEST_F(TicketServerTest, PendingAnswerStaysPendingWhenTheSimpleResponseComesLast) {
    Json::Value last;
    last["count"] = 1;
    ASSERT_TRUE(server.Hook("answer_last", last)["ok"].asBool());
    SoundCapture sounds;
    ASSERT_NO_FATAL_FAILURE(OpenBuyLimit(u"2640.00", u"0.30"));
    ASSERT_TRUE(Submit().empty());
    ASSERT_TRUE(WaitResult());
    ASSERT_TRUE(PumpUntil([&] { return OnlyOrder() != nullptr; }, 10000));
    PumpFor(500);
    EXPECT_TRUE(ticket->m_bSuccess);
    EXPECT_EQ(ticket->m_nOrderType, 1);
    EXPECT_FALSE(ticket->m_bModify);
    EXPECT_EQ(ticket->m_targetInfo.strId, CString(std::to_string(OnlyOrder()->id).c_str()));
    EXPECT_GE(Played(sounds, u"pending_order.wav"), 1);
    EXPECT_EQ(Played(sounds, u"deal_build.wav"), 0);
    EXPECT_EQ(Positions(), 0);
}

// Refusals by the platform: the ticket ends in its failure state with the server's code, nothing is stored, Cancel
// hides it (a demo account is not sent to the deposit page for a margin refusal), and the next order goes through.
TEST_F(TicketServerTest, RefusedOrdersEndWithTheServersCode) {
    const int codes[] = {102, 8, 9, 10, 15, 17, 39};
    for (int code : codes) {
        SCOPED_TRACE(code);
        Json::Value reject;
        reject["code"] = wire::kCodeOrderAdd;
        reject["account"] = "31000001";
        reject["count"] = 1;
        reject["result"] = code;
        ASSERT_TRUE(server.Hook("trade_reject", reject)["ok"].asBool());
        ASSERT_NO_FATAL_FAILURE(Open(2, false));
        ticket->m_editLots.SetWindowTextW(u"0.10");
        ASSERT_TRUE(Submit().empty());
        ASSERT_TRUE(WaitResult());
        EXPECT_FALSE(ticket->m_bSuccess);
        EXPECT_EQ(ticket->m_nResult, code);
        EXPECT_EQ(Positions(), 0);
        ticket->SendMessage(WM_TICKET_CANCEL, 0, 0);
        PumpFor(20);
        EXPECT_FALSE(ticket->IsWindowVisible());
    }
    // In the real environment the margin refusal offers the deposit in place of Cancel: it opens the account centre's
    // deposit page, and the ticket stays.
    CConfig::GetInstance()->m_bDemo = 0;
    Json::Value reject;
    reject["code"] = wire::kCodeOrderAdd;
    reject["count"] = 1;
    reject["result"] = 39;
    ASSERT_TRUE(server.Hook("trade_reject", reject)["ok"].asBool());
    ASSERT_NO_FATAL_FAILURE(Open(2, false));
    ticket->m_editLots.SetWindowTextW(u"0.10");
    ASSERT_TRUE(Submit().empty());
    ASSERT_TRUE(WaitResult());
    CString caption;
    ticket->m_buttonCancel.GetWindowText(caption);
    EXPECT_EQ(caption, T(7072));
    std::vector<CString> actions;
    ticket->m_fnAccountCenterMenu = [&](const CString& action) { actions.push_back(action); };
    ticket->SendMessage(WM_TICKET_CANCEL, 0, 0);
    ticket->m_fnAccountCenterMenu = nullptr;
    EXPECT_EQ(actions, std::vector<CString>{CString(u"存款")}); // the account centre's deposit page
    PumpFor(20);
    EXPECT_TRUE(ticket->IsWindowVisible());
    EXPECT_EQ(ticket->m_nState, TICKET_STATE_RESULT);
    CConfig::GetInstance()->m_bDemo = 1;
    ticket->CloseTicket();

    ASSERT_NO_FATAL_FAILURE(Open(2, false));
    ticket->m_editLots.SetWindowTextW(u"0.10");
    ASSERT_TRUE(Submit().empty());
    ASSERT_TRUE(WaitResult());
    EXPECT_TRUE(ticket->m_bSuccess);
    EXPECT_TRUE(PumpUntil([] { return Positions() == 1; }, 10000));
}

// The platform carries a market order out but its answer to the request never comes (the position it opened is
// pushed): the ticket waits for its answer until the time-out, then shows the time-out panel with the status button,
// no trade dialog stays blocked, and the status button hides the ticket and asks the lists again; nothing is sent
// twice.
TEST_F(TicketServerTest, SwallowedAnswerEndsInTheTimeOutAndTheListsBringTheOutcome) {
    Json::Value swallow;
    swallow["code"] = wire::kCodeOrderAdd;
    swallow["account"] = "31000001";
    swallow["count"] = 1;
    swallow["swallow"] = true;
    ASSERT_TRUE(server.Hook("trade_delay", swallow)["ok"].asBool());
    ASSERT_NO_FATAL_FAILURE(Open(1, false));
    ticket->m_editLots.SetWindowTextW(u"0.30");
    ASSERT_TRUE(Submit().empty());
    ASSERT_TRUE(PumpUntil([&] { return !ticket->m_bSendPending; }, 5000)); // handed to the session library
    PumpFor(1500);
    EXPECT_EQ(ticket->m_nState, TICKET_STATE_SUBMITTING);
    EXPECT_FALSE(controller->NoTradeDialogBusy());

    ticket->SendMessage(WM_TIMER, TICKET_TIMER_TIMEOUT, 0); // the 60 s have passed
    EXPECT_EQ(ticket->m_nState, TICKET_STATE_RESULT);
    EXPECT_EQ(ticket->m_nResult, TICKET_RESULT_TIMEOUT);
    EXPECT_TRUE(ticket->m_buttonStatus.IsWindowVisible());
    EXPECT_TRUE(ticket->m_buttonStatus.IsWindowEnabled());
    EXPECT_TRUE(controller->NoTradeDialogBusy());

    EXPECT_EQ(Positions(), 0); // the session holds back everything after the swallowed answer
    ticket->SendMessage(WM_TICKET_STATUS, 0, 0);
    EXPECT_FALSE(ticket->IsWindowVisible());
    ASSERT_TRUE(PumpUntil([] { return Positions() == 1; }, 10000));
    PumpFor(500);
    EXPECT_EQ(Positions(), 1);
}
