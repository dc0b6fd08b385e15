// The order ticket's lots box under a trader's keys, against the test's own demo platform: however the ticket comes
// up (a click on gold's buy price in the quote list, the menu's New Order, shown again after it was cancelled), the
// box has the focus with its whole preset selected, so that a typed lot size replaces the preset; the Up and Down
// keys and the wheel step it by the lot step, and the box shows whole what it holds.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "platform/Encoding.h"
#include "platform/wnd/SyntheticInput.h"
#include "quotes/GridManager.h"
#include "quotes/ReportView.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "trade/tickets/DlgOdd.h"
#include "trading/BullionTraderDlg.h"
#include "ui/grid/GridCtrl.h"

namespace ticketkeys {

using namespace demo_login;

constexpr UINT kNewOrderCommand = 50900; // the main window's New Order

std::string Text(const CWnd& w) {
    CString t;
    w.GetWindowText(t);
    return CStringToUtf8(t);
}

void Key(UINT vk) {
    SimulateKeyInput(vk, TRUE);
    SimulateKeyInput(vk, FALSE);
    PumpFor(50);
}

class TicketKeys : public DemoLoginFixture {
protected:
    // A click on gold's buy price in the quote list, as the trader opens the ticket.
    void ClickGoldBuyPrice() {
        std::vector<IBusinessWnd*> lists;
        CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), 1, lists);
        auto* report = lists.empty() ? nullptr : dynamic_cast<CReportView*>(lists.front());
        ASSERT_NE(report, nullptr);
        CRect buyCell;
        ASSERT_TRUE(PricedGoldBuyCell(report, buyCell)) << "no priced gold row in the quote list";
        ClickAt(report->m_gridManager.GetGrid(), buyCell.CenterPoint());
    }
};

TEST_F(TicketKeys, ATypedLotSizeReplacesThePresetHoweverTheTicketOpensAndStepsShowWhole) {
    LogInAndWaitForDictionary();
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_NE(controller, nullptr);

    struct Way {
        const char* name;
        std::function<void()> open;
    };
    const Way ways[] = {
        {"a click on gold's buy price", [&] { ClickGoldBuyPrice(); }},
        {"the menu's New Order", [&] { m_frame->PostMessage(WM_COMMAND, kNewOrderCommand, 0); }},
        {"the click again after the ticket was cancelled", [&] { ClickGoldBuyPrice(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.open();
        CDlgOdd* ticket = nullptr;
        ASSERT_TRUE(PumpUntil(
            [&] {
                ticket = controller->m_pDlgOdd;
                return ticket && ticket->IsWindowVisible() && CWnd::GetFocus() == &ticket->m_editLots &&
                       !Text(ticket->m_editLots).empty();
            },
            10000))
            << "the ticket did not come with the focus in its lots";
        PumpFor(200); // the ticket's own late focus call has run
        CEdit& lots = ticket->m_editLots;
        const std::string preset = Text(lots);
        int start = 0, end = 0;
        lots.GetSel(start, end);
        EXPECT_EQ(start, 0) << "preset " << preset;
        EXPECT_EQ(end, static_cast<int>(preset.size())) << "preset " << preset;
        Type("1");
        PumpFor(100);
        EXPECT_EQ(Text(lots), "1") << "the typed lot size joined the preset " << preset;

        // Up and Down step by the lot step; the wheel over the box steps as they do.
        const double typed = std::atof(Text(lots).c_str());
        Key(VK_UP);
        const double up = std::atof(Text(lots).c_str());
        EXPECT_GT(up, typed);
        Key(VK_DOWN);
        EXPECT_DOUBLE_EQ(std::atof(Text(lots).c_str()), typed);
        CRect box;
        lots.GetWindowRect(&box);
        SimulateMouseInput(WM_MOUSEWHEEL, box.CenterPoint(), static_cast<UINT>(MAKEWPARAM(0, 2 * WHEEL_DELTA)));
        PumpFor(100);
        EXPECT_NEAR(std::atof(Text(lots).c_str()), typed + 2 * (up - typed), 1e-9);
        Capture(ticket->m_hWnd, std::string("ticket-keys-lots-") + (&way - ways == 1 ? "menu" : "click"));

        // Esc cancels the ticket; it is opened again by the next way.
        Key(VK_ESCAPE);
        if (ticket->IsWindowVisible())
            ticket->ShowWindow(SW_HIDE);
        PumpFor(100);
    }
}

} // namespace ticketkeys
