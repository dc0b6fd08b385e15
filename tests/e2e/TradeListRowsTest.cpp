// A pending order changed from the trade-list pane as a trader does it, against a tessera-server of the test's own and
// with the mouse and keyboard only (events delivered as the desktop delivers them): a click on the order row's type
// cell, a click on the pane's Modify button, a new price typed into the ticket and OK. The platform's record holds
// the new price. The suite runs on an off-screen desktop of 1920 x 1080 (suites named Desktop...).

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "frame/MainFrame.h"
#include "platform/Encoding.h"
#include "platform/wnd/SyntheticInput.h"
#include "session/QdConSession.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/SkinnedBoxClicker.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/DlgOdd.h"
#include "tradectrl/BullionTradeWnd.h"
#include "tradedata/TradeData.h"
#include "trading/BullionTraderDlg.h"

namespace {

using namespace demo_login;

class DesktopTradeListRows : public DemoLoginFixture {
protected:
    void SetUp() override {
        DemoLoginFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(LogInAndWaitForDictionary());
        controller = GetBullionTraderDlg();
        ASSERT_NE(controller, nullptr);
        pane = controller->m_pDlgIndent;
        ASSERT_NE(pane, nullptr);
        m_frame->MoveWindow(0, 0, 1440, 900, TRUE);
        ASSERT_TRUE(PumpUntil(
            [&] {
                const TradeProduct* gold = CTradeData::GetInstance()->FindProductInfo("101");
                return controller->IsTradeLoggedIn() && gold && gold->dSellPrice > 0 &&
                       CTradeData::GetInstance()->GetProductState("101", nullptr);
            },
            30000))
            << "gold did not come tradable";
    }
    // The platform's pending orders of the account: id and price.
    Json::Value PlatformOrders() const {
        Json::Value body;
        body["account_id"] = Json::Int64(CTradeData::GetInstance()->GetUser().nUserID);
        return m_server.Hook("account_state", body)["orders"];
    }

    CBullionTraderDlg* controller = nullptr;
    CDlgIndent* pane = nullptr;
};

} // namespace

TEST_F(DesktopTradeListRows, AnOrderChosenByItsTypeCellIsChangedThroughTheModifyButton) {
    // A buy limit well below the market, placed through the session as the ticket would place it.
    const double bid = CTradeData::GetInstance()->FindProductInfo("101")->dSellPrice;
    const double limit = std::floor(bid) - 100;
    ZEP4_DATA_ORDER order;
    CCommTools::ZeroStruct(&order);
    order.type = 2;
    order.dir = 1;
    order.symbol = u"XAUUSD";
    order.volume = 0.01;
    order.price = limit;
    order.Type = 2;
    order.accountid = CTradeData::GetInstance()->GetUser().nUserID;
    order.seq = CTradeData::NextClientSequence();
    controller->GetSession()->PendOrder(0, order);
    ASSERT_TRUE(PumpUntil([&] { return PlatformOrders().size() == 1; }, 10000)) << "the order was not placed";
    const std::string orderId = std::to_string(PlatformOrders()[0]["id"].asInt64());

    ClickAt(pane, pane->m_rcTabs[INDENT_PAGE_ORDERS].CenterPoint());
    ASSERT_EQ(pane->m_nCurTab, INDENT_PAGE_ORDERS);
    CtrlDll::CGridCtrl2& orders = pane->m_gridGuaDan;
    ASSERT_TRUE(PumpUntil([&] { return orders.GetRowCount() == 2; }, 5000));
    ASSERT_EQ(CStringToUtf8(orders.GetItemText(1, IndentColumns::ORDER_ID)), orderId);
    CRect typeCell;
    ASSERT_TRUE(orders.GetCellRect(1, IndentColumns::ORDER_TYPE, &typeCell));
    SkinnedBoxClicker boxes;
    ClickAt(&orders, typeCell.CenterPoint());
    Click(&pane->m_buttonModifyOrder);
    CDlgOdd* ticket = controller->m_pDlgOdd;
    ASSERT_TRUE(
        PumpUntil([&] { return boxes.texts.size() > 0 || (ticket->IsWindowVisible() && ticket->m_bModify); }, 5000));
    ASSERT_TRUE(boxes.texts.empty()) << "the row was not taken as chosen: " << CStringToUtf8(boxes.texts[0]);
    EXPECT_EQ(std::to_string(ticket->m_modOrder.id), orderId);
    CString caption;
    ticket->GetWindowText(caption);
    EXPECT_EQ(CStringToUtf8(caption.Right(static_cast<int>(orderId.size()) + 1)), "#" + orderId);
    Capture(ticket->m_hWnd, "trade-list-rows-modify");

    // A new price typed over the old one, then OK: the platform holds the new price.
    const double changed = limit - 5.5;
    const auto press = [](UINT key) {
        SimulateKeyInput(key, TRUE);
        SimulateKeyInput(key, FALSE);
    };
    Click(&ticket->m_editPrice);
    press(VK_END);
    for (int i = 0; i < 12; ++i)
        press(VK_BACK);
    Type(CStringToUtf8(CBullionTradeWnd::FormatPrice(changed, 2)));
    Click(&ticket->m_buttonSubmit);
    ASSERT_TRUE(PumpUntil(
        [&] {
            const Json::Value now = PlatformOrders();
            return now.size() == 1 && std::fabs(now[0]["price"].asDouble() - changed) < 1e-6;
        },
        10000))
        << "the platform holds " << PlatformOrders().toStyledString();
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_TRUE(PumpUntil(
        [&] { return orders.GetItemText(1, IndentColumns::ORDER_PRICE) == CBullionTradeWnd::FormatPrice(changed, 2); },
        5000))
        << "the row shows " << CStringToUtf8(orders.GetItemText(1, IndentColumns::ORDER_PRICE));
}
