// The keyboard wizard typed over the quote list with the X server's own keys: four charts, a click on a row of
// another product, then "xagusd" and Enter over the list. The linked charts show silver, and so do the tick view and
// its one-click strip: the strip trades the product the linked charts show.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "charts/intraday/FenbiView.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "layout/BusinessWndTree.h"
#include "marketdata/Data.h"
#include "prefs/DLGKeyAngel.h"
#include "quotes/ReportView.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/XDisplay.h"
#include "trade/tickets/TradeWndEx.h"

namespace wizard_over_the_list {
namespace {

using namespace demo_login;

constexpr UINT kFourChartsCommand = 8008; // chart mode 2

class WizardOverTheListOnX : public DemoLoginFixture {};

CFenbiView* TickView(CMainFrame* frame) {
    std::vector<IBusinessWnd*> ticks;
    CBusinessWndTree::CollectWndsOfType(frame->GetMainView()->GetRoot(), 12, ticks);
    return ticks.empty() ? nullptr : dynamic_cast<CFenbiView*>(ticks.front());
}

std::vector<int> LinkedProducts(CMainFrame* frame) {
    std::vector<int> codes;
    for (CKLineView* chart : ChartsInReadingOrder(frame))
        if (chart->m_nStateWord != 0)
            codes.push_back(chart->m_nCodeId);
    return codes;
}

} // namespace

TEST_F(WizardOverTheListOnX, TheTickViewsStripTradesWhatTheLinkedChartsShowAfterTheWizard) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(LogInAndWaitForDictionary());
    SymbolInfo silver;
    ASSERT_TRUE(CData::GetInstance()->m_dict.FindByCodeText(u"XAGUSD", silver)) << "no silver in the dictionary";
    ChartViews(m_frame).front()->SendMessage(WM_COMMAND, kFourChartsCommand, 0);
    ASSERT_TRUE(PumpUntil([&] { return ChartViews(m_frame).size() == 4; }, 5000)) << "no four charts";
    PumpFor(500);
    CFenbiView* tick = TickView(m_frame);
    ASSERT_NE(tick, nullptr) << "the page has no tick view";
    CDLGKeyAngel* wizard = CDLGKeyAngel::GetHost();
    ASSERT_NE(wizard, nullptr);
    CReportView* report = FirstQuoteList(m_frame);
    ASSERT_NE(report, nullptr);

    // A click on a row of another product: the linked charts, the tick view and its strip show it.
    const int clicked = ClickRowOfAnotherProduct(m_frame, silver.nCodeId);
    ASSERT_GT(clicked, 0);
    ASSERT_TRUE(PumpUntil([&] { return IBusinessWnd::GetActiveBusinessWnd() == report; }, 3000));
    ASSERT_TRUE(PumpUntil([&] { return tick->m_tradeWnd.m_nCode == clicked; }, 5000));
    ASSERT_FALSE(LinkedProducts(m_frame).empty()) << "no chart is linked";

    // "xagusd" and Enter over the list.
    ASSERT_TRUE(xdisplay::Xdotool("type --delay 30 xagusd"));
    ASSERT_TRUE(PumpUntil([&] { return wizard->IsWindowVisible() && wizard->m_wizard.GetSelState() == 1; }, 3000))
        << "the wizard did not come with a product";
    ASSERT_EQ(static_cast<int>(wizard->m_wizard.GetSelItem()), silver.nCodeId) << "silver is not the first row";
    ASSERT_TRUE(xdisplay::Xdotool("key Return"));
    ASSERT_TRUE(PumpUntil([&] { return !wizard->IsWindowVisible(); }, 3000)) << "Enter left the wizard open";
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (int code : LinkedProducts(m_frame))
                if (code != silver.nCodeId)
                    return false;
            return true;
        },
        5000))
        << "the linked charts do not show silver";
    PumpFor(500);
    EXPECT_EQ(tick->GetSymbol(), silver.nCodeId) << "the tick view stayed on " << tick->GetSymbol();
    EXPECT_EQ(tick->m_tradeWnd.m_nCode, silver.nCodeId)
        << "the one-click strip trades " << tick->m_tradeWnd.m_nCode << ", the charts show " << silver.nCodeId;
    Capture(m_frame->m_hWnd, "wizard-over-the-list-tick-view");
}

} // namespace wizard_over_the_list
