// A walk through the light theme after a demo login: the main window, the trade-list pane and the order ticket as
// the user sees them, saved as pictures; the pane's words and figures legible and the ticket on a light face.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Config.h"
#include "platform/Encoding.h"
#include "quotes/ReportView.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/Contrast.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/DlgOdd.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeMessages.h"
#include "trading/TradeModule.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "ui/grid/GridCtrl.h"
#include "core/ColorManager.h"

using namespace demo_login;

namespace {

class LightWalk : public DemoLoginFixture {};

} // namespace

TEST_F(LightWalk, MainWindowPaneAndTicketInTheLightTheme) {
    LogInInTheme(1);
    if (HasFatalFailure())
        return;
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_TRUE(CConfig::GetInstance()->IsWhiteTheme());
    ASSERT_EQ(CColorManager::GetInstance()->m_nTheme, 1);
    PumpFor(500);
    const Picture main = Capture(m_frame->m_hWnd, "e2e-light-walk-main");

    // The quote list: every header and figure legible, the selected row's too.
    std::vector<IBusinessWnd*> lists;
    CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), 1, lists);
    ASSERT_FALSE(lists.empty());
    auto* report = dynamic_cast<CReportView*>(lists.front());
    ASSERT_NE(report, nullptr);
    CGridCtrl* grid = report->m_gridManager.GetGrid();
    ASSERT_NE(grid, nullptr);
    const CRect gridRc = RectIn(grid, m_frame);
    for (int row = 0; row < grid->GetRowCount(); ++row)
        for (int c = 0; c < grid->GetColumnCount(); ++c) {
            CRect cell;
            if (!grid->GetCellRect(row, c, &cell) || cell.IsRectEmpty() || grid->GetItemText(row, c).IsEmpty())
                continue;
            cell.OffsetRect(gridRc.left, gridRc.top);
            if (cell.right > gridRc.right || cell.bottom > gridRc.bottom)
                continue;
            EXPECT_GE(Contrast::OfText(main, cell), row == 0 ? Contrast::kText : Contrast::kFigure)
                << "row " << row << " column " << c << " \"" << CStringToUtf8(grid->GetItemText(row, c)) << "\"";
        }

    // The trade-list pane: every account label and figure legible on its band.
    CDlgIndent* pane = controller->m_pDlgIndent;
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->GetSafeHwnd());
    ASSERT_TRUE(PumpUntil([&] { return !pane->m_strAccountValue[2].IsEmpty(); }, 10000));
    pane->Invalidate();
    PumpFor(200);
    const Picture panePicture = Capture(pane->m_hWnd, "e2e-light-walk-pane");
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        EXPECT_GT(Contrast::Luminance(Contrast::BackgroundIn(panePicture, pane->StripLabelRect(k))), 0.5);
        EXPECT_GE(Contrast::OfText(panePicture, pane->StripLabelRect(k)), Contrast::kText);
        if (!pane->m_bAccountHide && k > 0) {
            EXPECT_GE(Contrast::OfText(panePicture, pane->StripValueRect(k)), Contrast::kFigure);
        }
    }
    for (int tab = 0; tab < INDENT_PAGE_COUNT; ++tab)
        EXPECT_GE(Contrast::OfText(panePicture, pane->m_rcTabs[tab]), Contrast::kText) << "page " << tab;

    // The order ticket for gold: a light face.
    controller->OpenOrderTicket(kGoldCode, 1, 0, "XAUUSD");
    ASSERT_NE(controller->m_pDlgOdd, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return controller->m_pDlgOdd->IsWindowVisible() != FALSE; }, 5000));
    PumpFor(300);
    const Picture ticket = Capture(controller->m_pDlgOdd->m_hWnd, "e2e-light-walk-ticket");
    CRect client;
    controller->m_pDlgOdd->GetClientRect(&client);
    EXPECT_GT(Contrast::Luminance(Contrast::BackgroundIn(ticket, client)), 0.5);
}
