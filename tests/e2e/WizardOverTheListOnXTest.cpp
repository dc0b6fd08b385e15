// The keyboard wizard typed over the quote list with the X server's own keys: four charts, a click on a row of
// another product, then "xagusd" and Enter over the list. The linked charts show silver, and so do the tick view and
// its one-click strip: the strip trades the product the linked charts show; 选项's Enter with nothing changed after
// it leaves them so, and so does a skin switch in 选项.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "charts/intraday/FenbiView.h"
#include "core/UserUsageHabit.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "layout/BusinessWndTree.h"
#include "marketdata/Data.h"
#include "prefs/DLGKeyAngel.h"
#include "prefs/DlgSysSetting.h"
#include "quotes/ReportView.h"
#include "support/Contrast.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/WhenModal.h"
#include "support/XDisplay.h"
#include "trade/tickets/TradeWndEx.h"

namespace wizard_over_the_list {
namespace {

using namespace demo_login;

constexpr UINT kFourChartsCommand = 8008; // chart mode 2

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

class WizardOverTheListOnX : public DemoLoginFixture {
protected:
    // Four charts, a click on a row of another product than silver, then "xagusd" and Enter over the list: the linked
    // charts show silver (fatal failures otherwise).
    void WizardToSilver() {
        ASSERT_NO_FATAL_FAILURE(LogInAndWaitForDictionary());
        ASSERT_TRUE(CData::GetInstance()->m_dict.FindByCodeText(u"XAGUSD", silver)) << "no silver in the dictionary";
        ChartViews(m_frame).front()->SendMessage(WM_COMMAND, kFourChartsCommand, 0);
        ASSERT_TRUE(PumpUntil([&] { return ChartViews(m_frame).size() == 4; }, 5000)) << "no four charts";
        PumpFor(500);
        tick = TickView(m_frame);
        ASSERT_NE(tick, nullptr) << "the page has no tick view";
        CDLGKeyAngel* wizard = CDLGKeyAngel::GetHost();
        ASSERT_NE(wizard, nullptr);
        CReportView* report = FirstQuoteList(m_frame);
        ASSERT_NE(report, nullptr);

        // A click on a row of another product: the linked charts, the tick view and its strip show it.
        clicked = ClickRowOfAnotherProduct(m_frame, silver.nCodeId);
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
        ASSERT_TRUE(PumpUntil([&] { return AllShowSilver(); }, 5000)) << "the linked charts do not show silver";
        PumpFor(500);
    }
    bool AllShowSilver() const {
        for (int code : LinkedProducts(m_frame))
            if (code != silver.nCodeId)
                return false;
        return true;
    }
    // The tick view and its one-click strip show silver.
    void ExpectTheTickViewOnSilver() const {
        EXPECT_EQ(tick->GetSymbol(), silver.nCodeId) << "the tick view stayed on " << tick->GetSymbol();
        EXPECT_EQ(tick->m_tradeWnd.m_nCode, silver.nCodeId)
            << "the one-click strip trades " << tick->m_tradeWnd.m_nCode << ", the charts show " << silver.nCodeId;
    }

    SymbolInfo silver;
    CFenbiView* tick = nullptr;
    int clicked = 0; // the product of the quote list's lit row
};

} // namespace

TEST_F(WizardOverTheListOnX, TheTickViewsStripTradesWhatTheLinkedChartsShowAfterTheWizard) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(WizardToSilver());
    ExpectTheTickViewOnSilver();
    Capture(m_frame->m_hWnd, "wizard-over-the-list-tick-view");
}

// After the wizard, 选项 (Ctrl+O) and its Enter with nothing changed: the linked charts, the tick view and its strip
// stay on silver, where the quote list's lit row is another product.
TEST_F(WizardOverTheListOnX, AnUnchangedSettingsEnterLeavesThePageOnTheWizardsProduct) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(WizardToSilver());
    const int theme = CUserUsageHabit::GetInstance()->m_nTheme;
    WhenModal<CDlgSysSetting> settings([&](CDlgSysSetting& dlg) {
        xdisplay::Xdotool("key Return");
        PumpUntil([&] { return !dlg.IsWindowVisible(); }, 3000);
    });
    ASSERT_TRUE(xdisplay::Xdotool("key ctrl+o"));
    ASSERT_TRUE(PumpUntil([&] { return settings.runs > 0; }, 10000)) << "no 选项";
    PumpFor(1500);
    EXPECT_EQ(CUserUsageHabit::GetInstance()->m_nTheme, theme);
    EXPECT_TRUE(AllShowSilver()) << "the linked charts went back to the lit row's " << clicked;
    ExpectTheTickViewOnSilver();
    Capture(m_frame->m_hWnd, "wizard-over-the-list-after-settings");
}

// After the wizard, the other skin chosen in 选项 with the pointer and its Enter, then the first skin again the same
// way: each switch re-skins the page and leaves the linked charts, the tick view and its strip on silver, where the
// quote list's lit row is another product.
TEST_F(WizardOverTheListOnX, ASkinSwitchInSettingsLeavesThePageOnTheWizardsProduct) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(WizardToSilver());
    const int first = CUserUsageHabit::GetInstance()->m_nTheme == 1 ? 1 : 0;
    for (const int skin : {1 - first, first}) {
        SCOPED_TRACE(skin == 1 ? "to the light skin" : "to the dark skin");
        WhenModal<CDlgSysSetting> settings([&](CDlgSysSetting& dlg) {
            CPngCheckBox& box =
                dlg.m_page.m_options[skin == 1 ? CDlgDefaultSetting::OPT_WHITE : CDlgDefaultSetting::OPT_BLACK];
            CRect rc;
            box.GetWindowRect(&rc);
            xdisplay::ClickWithThePointer(rc.CenterPoint());
            PumpFor(300);
            xdisplay::Xdotool("key Return");
            PumpUntil([&] { return !dlg.IsWindowVisible(); }, 3000);
        });
        ASSERT_TRUE(xdisplay::Xdotool("key ctrl+o"));
        ASSERT_TRUE(PumpUntil([&] { return settings.runs > 0; }, 10000)) << "no 选项";
        ASSERT_TRUE(PumpUntil([&] { return m_frame->m_nColorScheme == skin; }, 5000)) << "选项 did not switch the skin";
        PumpFor(1500);
        EXPECT_TRUE(AllShowSilver()) << "the linked charts went back to the lit row's " << clicked;
        ExpectTheTickViewOnSilver();
        const Picture shown =
            Capture(m_frame->m_hWnd, skin == 1 ? "wizard-over-the-list-light-skin" : "wizard-over-the-list-dark-skin");
        const double light =
            Contrast::Luminance(Contrast::BackgroundIn(shown, RectIn(FirstQuoteList(m_frame), m_frame)));
        EXPECT_EQ(light > 0.5, skin == 1)
            << "the quote list's ground does not wear the skin (luminance " << light << ")";
    }
}

} // namespace wizard_over_the_list
