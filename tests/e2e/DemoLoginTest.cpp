// The terminal's own start-up against a tessera-server of the test's own: the login window comes up, a user types
// the demo account and its password and clicks the login button, agrees to the risk notice of a first login, and
// the main window shows the quote list with the server's prices and a K-line chart with bars. The day's log of
// the run holds neither the password nor the session token.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "charts/host/IndicatorMenus.h"
#include "charts/host/KLineView.h"
#include "charts/kline/KLineWnd.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "formula/FormulaStore.h"
#include "localdb/RudevaVidov.h"
#include "formula_ui/FormulaCommands.h"
#include "formula_ui/KlineDlgEditScreenStock.h"
#include "formula_ui/KlineIndicatorsManage.h"
#include "login/DlgLogin.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/DeepReportData.h"
#include "core/NumberText.h"
#include "core/PriceMath.h"
#include "platform/Encoding.h"
#include "platform/Profile.h"
#include "platform/wnd/Cursor.h"
#include "quotes/GridManager.h"
#include "quotes/ReportView.h"
#include "src/core/ProgramFolderFixture.h"
#include "src/formula_ui/FormulaUiTestSupport.h"
#include "support/DemoLogin.h"
#include "support/DemoServer.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "trade/panes/DlgIndent.h"
#include "trade/panes/DlgMiniMode.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
#include "trading/TradeMessageCenter.h"
#include "trading/TradeMessages.h"
#include "trading/TradeModule.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "frame/TitlBar.h"
#include "frame/TopLogoWnd.h"
#include "ui/grid/GridCtrl.h"
#include "core/ColorManager.h"
#include "ui/skin/NewComboBox.h"

namespace {

using namespace demo_login;

class DemoLoginEndToEnd : public DemoLoginFixture {};

// The login information came (it brings the session token) and the user's theme it applies a moment later has been
// applied.
bool UserThemeApplied(const CBullionTraderDlg& controller) {
    return !controller.GetSessionToken().IsEmpty() && !IsTimerRunning(controller.m_hWnd, TIMER_APPLY_USER_THEME);
}

// The first and last line of the rectangle (window coordinates) whose pixels differ from the colour at its top-left
// corner; -1, -1 without ink.
std::pair<int, int> InkLines(const Picture& picture, const CRect& rc) {
    const COLORREF background = picture.At(rc.left + 1, rc.top + 1);
    int top = -1;
    int bottom = -1;
    for (int y = rc.top; y < rc.bottom; ++y)
        if (picture.InkIn(CRect(rc.left, y, rc.right, y + 1), background) > 0) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    return {top, bottom};
}

} // namespace

// A user who chose the light theme gets it after the login: the quote list in the light colours, every row's
// name and prices painted on that row's line.
TEST_F(DemoLoginEndToEnd, TheUsersLightThemeComesWithTheLoginAndKeepsTheQuoteRowsInPlace) {
    WriteFile(std::string("UserData/") + kAccount + "/setting.ini",
              "[MZSM]\nNotShowAgain=0\n[DefaultMode]\nLastTime=1772438400\nTheme=1\n");
    LogInAsUser();
    if (HasFatalFailure())
        return;
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_NE(controller, nullptr);
    std::vector<IBusinessWnd*> lists;
    CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), 1, lists);
    ASSERT_FALSE(lists.empty());
    auto* report = dynamic_cast<CReportView*>(lists.front());
    ASSERT_NE(report, nullptr);
    CGridCtrl* grid = report->m_gridManager.GetGrid();
    ASSERT_NE(grid, nullptr);
    int name = -1;
    int buy = -1;
    for (int c = 0; c < grid->GetColumnCount(); ++c) {
        const LPARAM id = grid->GetItemData(grid->m_nHeaderMarkRow, c);
        name = id == QCOL_NAME ? c : name;
        buy = id == QCOL_BUY ? c : buy;
    }
    ASSERT_GE(name, 0);
    ASSERT_GE(buy, 0);
    const auto allPriced = [&] {
        if (grid->GetRowCount() <= grid->GetFixedRowCount())
            return false;
        for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row)
            if (std::atof(CStringToUtf8(grid->GetItemText(row, buy)).c_str()) <= 0)
                return false;
        return true;
    };
    ASSERT_TRUE(PumpUntil(allPriced, 20000)) << "the quote list shows no prices";
    ASSERT_TRUE(PumpUntil([&] { return UserThemeApplied(*controller); }, 10000));
    EXPECT_EQ(CUserUsageHabit::GetInstance()->m_nTheme, 1);
    EXPECT_TRUE(CConfig::GetInstance()->IsWhiteTheme());
    EXPECT_EQ(CColorManager::GetInstance()->m_nTheme, 1);
    // Prices arrive all the time; the picture is taken after the loop painted what the last one changed.
    PumpFor(500);
    const Picture picture = Capture(m_frame->m_hWnd, "e2e-main-window-light");

    const CRect gridRc = RectIn(grid, m_frame);
    CRect lastRow;
    ASSERT_TRUE(grid->GetCellRect(grid->GetRowCount() - 1, name, &lastRow));
    // Below the rows the list shows its own light background.
    const COLORREF below = picture.At(gridRc.left + lastRow.left + 5, gridRc.top + lastRow.bottom + 10);
    EXPECT_EQ(below, grid->GetGridBkColor());
    EXPECT_GT(GetRValue(below) + GetGValue(below) + GetBValue(below), 3 * 200);
    for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(grid->GetRowHeight(row), CGridManager::kRowHeight);
        CRect nameCell;
        CRect buyCell;
        ASSERT_TRUE(grid->GetCellRect(row, name, &nameCell));
        ASSERT_TRUE(grid->GetCellRect(row, buy, &buyCell));
        nameCell.OffsetRect(gridRc.left, gridRc.top);
        buyCell.OffsetRect(gridRc.left, gridRc.top);
        const auto [nameTop, nameBottom] = InkLines(picture, nameCell);
        const auto [buyTop, buyBottom] = InkLines(picture, buyCell);
        ASSERT_GE(nameTop, 0) << "no name drawn";
        ASSERT_GE(buyTop, 0) << "no price drawn";
        EXPECT_LE(std::abs((buyTop + buyBottom) - (nameTop + nameBottom)), 6) << "name and price on other lines";
    }
}

TEST_F(DemoLoginEndToEnd, DemoAccountReachesTheMainWindowWithPricesAndBars) {
    LogInAsUser();
    if (HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(MainWindowAtASmallScreensSize());
    CDlgLogin* login = m_login;
    CMainFrame* frame = m_frame;
    EXPECT_FALSE(login->IsWindowVisible());
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->IsTradeLoggedIn());

    // The start-up page: the quote list shows the server's gold price, the chart host its bars.
    CMainView* view = frame->GetMainView();
    ASSERT_NE(view, nullptr);
    std::vector<IBusinessWnd*> lists, charts;
    CBusinessWndTree::CollectWndsOfType(view->GetRoot(), 1, lists);
    CBusinessWndTree::CollectWndsOfType(view->GetRoot(), 2, charts);
    ASSERT_FALSE(lists.empty());
    ASSERT_FALSE(charts.empty());
    auto* report = dynamic_cast<CReportView*>(lists.front());
    ASSERT_NE(report, nullptr);
    auto* chart = dynamic_cast<CKLineView*>(charts.front());
    ASSERT_NE(chart, nullptr);
    Json::Value ask;
    ask["symbol"] = "XAUUSD";
    const Json::Value price = m_server.Hook("price", ask);
    ASSERT_TRUE(price["ok"].asBool()) << price.toStyledString();
    const double bid = price["bid"].asDouble();
    CGridCtrl* grid = report->m_gridManager.GetGrid();
    ASSERT_NE(grid, nullptr);
    // A row of the list whose bid cell reads as the server's bid of XAUUSD (no other product is priced near it).
    int goldRow = -1;
    int goldCol = -1;
    auto goldBidShown = [&] {
        for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row)
            for (int col = 0; col < grid->GetColumnCount(); ++col) {
                const double v = std::atof(CStringToUtf8(grid->GetItemText(row, col)).c_str());
                if (std::fabs(v - bid) < 0.005) {
                    goldRow = row;
                    goldCol = col;
                    return true;
                }
            }
        return false;
    };
    EXPECT_TRUE(PumpUntil(goldBidShown, 20000)) << "no row with the server's XAUUSD bid " << bid;
    EXPECT_TRUE(PumpUntil([&] { return chart->m_kline.m_bData && chart->m_kline.m_bars.nVisible > 0; }, 20000))
        << "the chart has no bars (product " << chart->m_kline.m_nId << ")";

    // The login information applies the user's theme a moment after it came; the bars came with the last
    // message: the chart paints them on its next turn of the loop.
    EXPECT_TRUE(PumpUntil([&] { return UserThemeApplied(*controller); }, 10000));
    PumpFor(500);
    const Picture mainPicture = Capture(frame->m_hWnd, "e2e-main-window");
    // The chart's pane holds candles: ink of more than one colour over its background.
    const CRect chartRc = RectIn(chart, frame);
    const COLORREF background = mainPicture.At(chartRc.left + chartRc.Width() / 2, chartRc.bottom - 40);
    EXPECT_GT(mainPicture.InkIn(
                  CRect(chartRc.left + 10, chartRc.top + 60, chartRc.right - 100, chartRc.bottom - 60), background),
              200);
    // The quote list's area shows the grid's rows, not a blank window: the rows down to the gold row are mostly
    // ink, and the gold row's bid cell holds the price's digits over its background.
    const CRect gridRc = RectIn(grid, frame);
    CRect goldCell;
    ASSERT_TRUE(grid->GetCellRect(goldRow, goldCol, &goldCell));
    goldCell.OffsetRect(gridRc.left, gridRc.top);
    const CRect rowsBand(gridRc.left, gridRc.top, gridRc.right, goldCell.bottom);
    EXPECT_GT(mainPicture.InkIn(rowsBand, RGB(255, 255, 255)), rowsBand.Width() * rowsBand.Height() / 2);
    const COLORREF cellBackground = mainPicture.At(goldCell.left + 3, goldCell.top + 3);
    EXPECT_GT(mainPicture.InkIn(goldCell, cellBackground), 20);

    // A first login replaces the user's database of no version with a fresh one marked with the current version,
    // and it takes the session's writes (the pages, the settings).
    int size = 0;
    std::vector<unsigned char> version(4);
    CRudevaVidov* db = CRudevaVidov::GetInstance();
    ASSERT_TRUE(db->LoadUserConfigParamBlobInfo(105, nullptr, size));
    ASSERT_EQ(size, 4);
    ASSERT_TRUE(db->LoadUserConfigParamBlobInfo(105, version.data(), size));
    EXPECT_EQ(version, IntToBlob(CONFIG_USER_DB_VERSION));
    EXPECT_TRUE(db->SavUserConfigParamBlobInfo(105, version.data(), size));

    // No secret reached the log.
    const std::string log = OwnLogText();
    ASSERT_NE(log.find("[login]: OnLoginClick begin"), std::string::npos) << "the run's log was not found";
    EXPECT_EQ(log.find(kPassword), std::string::npos);
    const std::string token = CStringToUtf8(controller->GetSessionToken());
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(log.find(token), std::string::npos);
}

TEST_F(DemoLoginEndToEnd, AOneClickBuyReachesTheStoreAndTheTradeListPane) {
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    CTradeData* store = CTradeData::GetInstance();
    const int positionsBefore = store->GetPositionCount();
    CDlgIndent* pane = controller->m_pDlgIndent;
    ASSERT_NE(pane, nullptr);
    const int rowsBefore = pane->m_gridChiCang.GetRowCount();
    const int dealsBefore = pane->m_gridTodayDeal.GetRowCount();

    // A one-click buy of 0.1 lots of XAUUSD: the server fills it, and its order, position and deal commands come
    // back through the dispatcher to the store, the pane's position and deal grids and the trade-event texts.
    // The server's clock stands still unless moved: the fill must come later than the login's server time, or it
    // makes no trade-event text.
    Json::Value step;
    step["advance_ms"] = 2000;
    ASSERT_TRUE(m_server.Hook("clock", step)["ok"].asBool());
    // Slippage 0: the server takes the order at its own price, however old the terminal's last quote is.
    ASSERT_TRUE(TradeModule::PlaceFlashOrder(kGoldCode, 0, 0, 0.1));
    ASSERT_TRUE(PumpUntil([&] { return store->GetPositionCount() == positionsBefore + 1; }, 20000));
    EXPECT_TRUE(PumpUntil([&] { return pane->m_gridChiCang.GetRowCount() == rowsBefore + 1; }, 5000));
    EXPECT_TRUE(PumpUntil([&] { return pane->m_gridTodayDeal.GetRowCount() > dealsBefore; }, 5000));
    std::map<std::uint32_t, _st_Data2_Pos> positions;
    store->CopyPositionMap(positions);
    bool found = false;
    for (const auto& [id, pos] : positions)
        found = found || (std::fabs(pos.volume - 0.1) < 1e-6 && pos.dr == 1);
    EXPECT_TRUE(found) << "no 0.1-lot buy position in the store";
    EXPECT_TRUE(PumpUntil(
        [&] {
            for (const TradeRowInfo& text : CTradeMessageCenter::GetInstance()->GetMessages())
                if (text.strContent.Find(u"0.10") >= 0)
                    return true;
            return false;
        },
        5000))
        << "no trade-event text of the fill";
}

namespace {

TEST_F(DemoLoginEndToEnd, AOneClickBuyFromAQuoteTileReachesTheStore) {
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    CTradeData* store = CTradeData::GetInstance();
    std::vector<IBusinessWnd*> lists;
    CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), 1, lists);
    ASSERT_FALSE(lists.empty());
    auto* report = dynamic_cast<CReportView*>(lists.front());
    ASSERT_NE(report, nullptr);

    // The quote list in tile mode with one-click orders on a single click, 0.1 lots remembered for gold.
    store->m_settings.TradeMode = 1;
    if (TradeProduct* gold = store->FindProductInfo(UnpackShortCode(static_cast<std::uint32_t>(kGoldCode))))
        gold->dLastMarketLots = 0.1;
    report->SetListMode(0);
    report->m_wndDeepReport.SendMessage(WM_DATA_NOTIFY, DEEPREPORT_CODE_CHANGED, 0);
    CTradeCell* tile = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (const auto& t : report->m_wndDeepReport.GetActiveTiles())
                if (t->GetRecord().nCodeId == kGoldCode && t->GetRecord().dBuy > 0 && t->m_btnBuy.m_bEnabled &&
                    t->IsVisibleInTree())
                    tile = t.get();
            return tile != nullptr;
        },
        20000))
        << "no tradable gold tile";
    ASSERT_NEAR(tile->m_dFlashVolume, 0.1, 1e-9);

    // The fill must come later than the login's server time (see the one-click test above).
    Json::Value step;
    step["advance_ms"] = 2000;
    ASSERT_TRUE(m_server.Hook("clock", step)["ok"].asBool());
    const int positionsBefore = store->GetPositionCount();

    // A click on the tile's buy button (away from the spread box), as the tile host receives it.
    CTradeVirtualWnd& host = report->m_wndDeepReport.GetHost();
    const CRect button = tile->m_btnBuy.m_rect;
    const CPoint at = tile->WidgetToClient(CPoint(button.left + button.Width() / 2, button.top + 15));
    const LPARAM point = MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y));
    CPoint screen = at;
    host.ClientToScreen(&screen);
    SetCursorPos(screen.x, screen.y);
    host.SendMessage(WM_MOUSEMOVE, 0, point);
    ASSERT_EQ(tile->GetHotChild(), &tile->m_btnBuy);
    host.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, point);
    host.SendMessage(WM_LBUTTONUP, 0, point);
    ASSERT_TRUE(PumpUntil([&] { return store->GetPositionCount() == positionsBefore + 1; }, 20000))
        << "the tile's order did not come back as a position";
    std::map<std::uint32_t, _st_Data2_Pos> positions;
    store->CopyPositionMap(positions);
    bool found = false;
    for (const auto& [id, pos] : positions)
        found = found || (std::fabs(pos.volume - 0.1) < 1e-6 && pos.dr == 1);
    EXPECT_TRUE(found) << "no 0.1-lot buy position in the store";
}

} // namespace

TEST_F(DemoLoginEndToEnd, MiniModeTakesTheMainWindowsPlaceAndFollowsTheAccountAndPrices) {
    LogInAsUser();
    if (HasFatalFailure())
        return;
    CDlgMiniMode* mini = CDlgMiniMode::GetInstance();
    ASSERT_NE(mini, nullptr) << "the trading module's start made no mini window";
    ASSERT_TRUE(::IsWindow(mini->m_hWnd));
    EXPECT_FALSE(mini->IsWindowVisible());
    CTradeData* store = CTradeData::GetInstance();
    ASSERT_TRUE(PumpUntil([&] { return store->IsMarketDictionaryReady(); }, 10000));
    CData::GetInstance()->m_zixuan.AddCodes(LoadLangText(60066), {kGoldCode});

    // The user clicks the mini-mode button of the caption bar.
    CWnd& miniButton = m_frame->GetTitleBar().m_wndTopLogo.m_buttons[CTopLogoWnd::kMiniMode];
    ASSERT_TRUE(miniButton.IsWindowVisible());
    Click(&miniButton);
    ASSERT_TRUE(PumpUntil([&] { return mini->IsWindowVisible(); }, 5000))
        << "the caption bar's button showed no mini window";
    // It stays: what the frame does on the way (hiding its pop-ups) leaves the mini window alone.
    PumpFor(300);
    EXPECT_TRUE(mini->IsWindowVisible());
    EXPECT_FALSE(m_frame->IsWindowVisible());
    EXPECT_TRUE(TradeModule::GetInstance()->m_bMiniMode);

    // The balance row is the account's balance; the gold row shows the server's bid and follows a new one.
    CString balance;
    balance.Format(u"%.2f", RoundToDigits(2, store->GetAccount().Balance));
    EXPECT_TRUE(PumpUntil([&] { return mini->m_strValue[1] == balance; }, 10000))
        << CStringToUtf8(mini->m_strValue[1]) << " against " << CStringToUtf8(balance);
    ASSERT_TRUE(PumpUntil([&] { return mini->FindRowByCode(kGoldCode) == 1; }, 10000));
    auto sellShown = [&](double bid) {
        return std::fabs(std::atof(CStringToUtf8(mini->m_gridQuote.GetItemText(1, 1)).c_str()) - bid) < 0.005;
    };
    Json::Value ask;
    ask["symbol"] = "XAUUSD";
    const Json::Value price = m_server.Hook("price", ask);
    ASSERT_TRUE(price["ok"].asBool()) << price.toStyledString();
    EXPECT_TRUE(PumpUntil([&] { return sellShown(price["bid"].asDouble()); }, 20000));
    // The price path moves on with the server's clock: the row follows it.
    Json::Value anchor = ask;
    anchor["bid"] = price["bid"].asDouble() + 3.0;
    ASSERT_TRUE(m_server.Hook("price", anchor)["ok"].asBool());
    // The clock moves on in steps until the row shows the price the platform has reached.
    Json::Value step;
    step["advance_ms"] = 2000;
    Json::Value moved;
    bool followed = false;
    for (int i = 0; i < 8 && !followed; ++i) {
        ASSERT_TRUE(m_server.Hook("clock", step)["ok"].asBool());
        moved = m_server.Hook("price", ask);
        ASSERT_TRUE(moved["ok"].asBool());
        followed = PumpUntil([&] { return sellShown(moved["bid"].asDouble()); }, 3000);
    }
    EXPECT_GT(std::fabs(moved["bid"].asDouble() - price["bid"].asDouble()), 1.0);
    EXPECT_TRUE(followed) << "the gold row reads " << CStringToUtf8(mini->m_gridQuote.GetItemText(1, 1))
                          << ", the server's bid is " << moved["bid"].asDouble();

    // The restore button gives the main window back.
    mini->SendMessage(WM_USER + 2103, 0, 0);
    EXPECT_FALSE(mini->IsWindowVisible());
    EXPECT_TRUE(m_frame->IsWindowVisible());
    EXPECT_FALSE(TradeModule::GetInstance()->m_bMiniMode);
}

TEST_F(DemoLoginEndToEnd, AFormulaWrittenInTheManagerIsDrawnByTheChartAndKept) {
    FoldTheQuoteListBeforeTheLogin();
    FoldTheTickViewBeforeTheLogin();
    LogInAsUser();
    if (HasFatalFailure())
        return;
    std::vector<IBusinessWnd*> charts;
    CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), 2, charts);
    ASSERT_FALSE(charts.empty());
    auto* chart = dynamic_cast<CKLineView*>(charts.front());
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return chart->m_kline.m_bData && chart->m_kline.m_bars.nVisible > 0; }, 20000));
    CKLineData& store = CData::GetInstance()->m_kline;
    ASSERT_EQ(store.FindFormula(u"E2EMA"), nullptr);

    // The user opens the manager from the menu command, makes a new indicator in the editor, tests it and
    // closes the manager.
    formula_ui_test::ModalScript script;
    CString verdict;
    script.steps = {
        formula_ui_test::FormulaManagerPosts(CKlineIndicatorsManage::WM_NEW),
        [&](CWnd* w) {
            auto* editor = dynamic_cast<CKlineDlgEditIndecator*>(w);
            if (!editor)
                return false;
            editor->SetDlgItemText(CKlineDlgEditScreenStock::IDC_NAME, u"E2EMA");
            editor->SetDlgItemText(CKlineDlgEditScreenStock::IDC_DESCRIPTION, u"three-bar average");
            editor->m_editFormula.SetWindowText(u"m3:ma(close,3);");
            editor->SendMessage(CKlineDlgEditScreenStock::WM_TEST);
            verdict = formula_ui_test::TextOf(editor->GetDlgItem(CKlineDlgEditScreenStock::IDC_STATUS));
            editor->PostMessage(WM_FORMULA_DLG_OK);
            return true;
        },
        formula_ui_test::FormulaManagerPosts(WM_FORMULA_DLG_OK),
    };
    script.Start();
    m_frame->SendMessage(WM_COMMAND, FORMULA_CMD_MANAGE, 0);
    script.Stop();
    EXPECT_TRUE(script.steps.empty()) << script.steps.size() << " steps left";
    EXPECT_FALSE(verdict.IsEmpty());
    CFormularContent* made = store.FindFormula(u"E2EMA");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_strFormula, CString(u"m3:ma(close,3);"));

    // The chart's indicator menu offers it, and the chart draws it in a pane of its own.
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 0, u"");
    BuildIndicatorMenu(&menu, 0, 0, 1, u"indicators", nullptr);
    bool offered = false;
    std::function<void(CMenu*)> walk = [&](CMenu* m) {
        for (int i = 0; m && i < m->GetMenuItemCount(); ++i) {
            CString text;
            m->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            offered = offered || text.Find(u"E2EMA") == 0;
            walk(m->GetSubMenu(i));
        }
    };
    walk(&menu);
    EXPECT_TRUE(offered);
    // The chart has the width of the folded list and tick view: a line needs two bars or more.
    ASSERT_GT(chart->m_kline.m_bars.nVisible, 10);
    chart->m_kline.SelectIndicator(u"E2EMA");
    auto drawn = [&] {
        for (const auto& series : chart->m_kline.m_subSeries)
            if (series && series->m_strName == CString(u"E2EMA") && series->m_result.nLineCount == 1)
                return true;
        return false;
    };
    EXPECT_TRUE(PumpUntil(drawn, 10000)) << "the chart computed no line of the new indicator";
    PumpFor(300);
    const Picture picture = Capture(m_frame->m_hWnd, "e2e-formula-on-chart");
    // Its line, in the first default line colour, runs through the lowest pane of the chart.
    const CRect chartRc = RectIn(chart, m_frame);
    const COLORREF line = CColorManager::GetInstance()->GetColor(72);
    int lineInk = 0;
    for (int y = chartRc.bottom - chartRc.Height() / 4; y < chartRc.bottom; ++y)
        for (int x = chartRc.left; x < chartRc.right; ++x)
            lineInk += picture.At(x, y) == line;
    EXPECT_GT(lineInk, 50);

    // The store's save at shut-down and a fresh load keep it.
    LoadSaveFormulas(FALSE, store.m_listFormula);
    CFormulaList reloaded;
    LoadSaveFormulas(TRUE, reloaded);
    ASSERT_NE(reloaded.FindFormula(u"E2EMA"), nullptr);
    EXPECT_EQ(reloaded.FindFormula(u"E2EMA")->m_strFormula, CString(u"m3:ma(close,3);"));
}
