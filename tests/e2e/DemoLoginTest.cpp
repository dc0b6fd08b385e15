// The terminal's own start-up against a tessera-server of the test's own: the login window comes up, a user types
// the demo account and its password and clicks the login button, agrees to the risk notice of a first login, and
// the main window shows the quote list with the server's prices and a K-line chart with bars. The day's log of
// the run holds neither the password nor the session token.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/TesseraApp.h"
#include "charts/host/KLineView.h"
#include "charts/kline/KLineWnd.h"
#include "core/LangPublic.h"
#include "formula/FormulaStore.h"
#include "formula_ui/FormulaCommands.h"
#include "formula_ui/KlineDlgEditScreenStock.h"
#include "formula_ui/KlineIndicatorsManage.h"
#include "login/DlgLogin.h"
#include "login/DlgLoginSM.h"
#include "login/LoginWndManager.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/DeepReportData.h"
#include "marketdata/NumberText.h"
#include "marketdata/PriceMath.h"
#include "platform/Encoding.h"
#include "platform/Profile.h"
#include "platform/SystemTime.h"
#include "platform/wnd/Cursor.h"
#include "platform/wnd/SyntheticInput.h"
#include "quotes/GridManager.h"
#include "quotes/ReportView.h"
#include "src/core/ProgramFolderFixture.h"
#include "src/formula_ui/FormulaUiTestSupport.h"
#include "support/DemoServer.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "trade/panes/DlgIndent.h"
#include "trade/panes/DlgMiniMode.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeData.h"
#include "trading/TradeMessageCenter.h"
#include "trading/TradeModule.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/MainView.h"
#include "ui/grid/GridCtrl.h"
#include "ui/skin/ColorManager.h"
#include "ui/skin/NewComboBox.h"

namespace {

constexpr const char* kAccount = "31000001"; // a demo account of the shipped fixture
constexpr const char* kPassword = "demo0001";
constexpr int kGoldCode = 3223601; // XAUUSD

struct Picture {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    COLORREF At(int x, int y) const {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Pixels inside the rectangle (window coordinates) that differ from the colour.
    int CountOtherThan(const CRect& rc, COLORREF colour) const {
        int n = 0;
        for (int y = std::max(0, static_cast<int>(rc.top)); y < std::min(height, static_cast<int>(rc.bottom)); ++y)
            for (int x = std::max(0, static_cast<int>(rc.left)); x < std::min(width, static_cast<int>(rc.right)); ++x)
                n += At(x, y) != colour;
        return n;
    }
};

Picture Capture(HWND hWnd, const std::string& name) {
    PumpFor(100);
    Picture p;
    CaptureWindowPixels(hWnd, p.pixels, p.width, p.height);
    SaveSnapshot(name, p.width, p.height, p.pixels.data(), p.width * 4);
    return p;
}

// A child window's rectangle in its top-level window's coordinates.
CRect RectIn(CWnd* child, CWnd* top) {
    CRect rc;
    child->GetWindowRect(&rc);
    CRect topRc;
    top->GetWindowRect(&topRc);
    rc.OffsetRect(-topRc.left, -topRc.top);
    return rc;
}

// A click in the middle of the window, as the desktop delivers it.
void Click(CWnd* wnd) {
    CRect rc;
    wnd->GetWindowRect(&rc);
    const POINT pt{rc.left + rc.Width() / 2, rc.top + rc.Height() / 2};
    ASSERT_TRUE(SimulateMouseInput(WM_MOUSEMOVE, pt));
    ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONDOWN, pt));
    ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONUP, pt));
    PumpFor(20);
}

// Types digits and lower-case letters into the window with the focus.
void Type(const std::string& text) {
    for (const char c : text) {
        const UINT key = c >= 'a' && c <= 'z' ? static_cast<UINT>(c - 'a' + 'A') : static_cast<UINT>(c);
        ASSERT_TRUE(SimulateKeyInput(key, TRUE)) << c;
        ASSERT_TRUE(SimulateKeyInput(key, FALSE)) << c;
    }
    PumpFor(20);
}

// The program's lines of the day's log (this process only).
std::string OwnLogText() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    const std::string file = CStringToUtf8(GetAppDir()) + "log/" + std::to_string(st.wYear) + "-" +
                             std::to_string(st.wMonth) + "-" + std::to_string(st.wDay) + ".txt";
    std::ostringstream pid;
    pid << "[0x" << std::hex << getpid() << ":";
    std::ifstream in(file);
    std::string own;
    for (std::string line; std::getline(in, line);)
        if (line.find(pid.str()) != std::string::npos)
            own += line + "\n";
    return own;
}

class DemoLoginEndToEnd : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        // The URL-scheme handler, the autostart entry and the instance lock go to folders of this test.
        m_home = MakeTempFolder("tessera-e2e-home");
        for (const char* name : {"data", "config", "system", "run"})
            std::filesystem::create_directories(m_home / name);
        std::filesystem::permissions(m_home / "run", std::filesystem::perms::owner_all);
        setenv("HOME", m_home.c_str(), 1);
        setenv("XDG_DATA_HOME", (m_home / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_home / "config").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (m_home / "system").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_home / "run").c_str(), 1);

        // Folders other tests fill with copies of their own (the pages, the cursors) are not linked: a link would
        // stay behind for them.
        for (const char* name : {"lang", "img", "toolkit", "DATA", "linking.gif", "linking2.gif", "ScrollBar.bmp",
                                 "tessera-demo.pem"})
            ShareProgramFolder(name);
        std::filesystem::create_directories(Path("log"));

        std::string error;
        ASSERT_TRUE(m_server.Start(&error)) << error;
        WriteConfigCopies(std::filesystem::path(m_dir), m_server.Ports());
        // Every line the program writes goes to the log, so that the search for secrets sees them all.
        for (const char16_t* env : {u"config/demo/barfeed.ini", u"config/real/barfeed.ini"})
            WritePrivateProfileString(u"log", u"client_loglevel", u"5", GetAppDir() + env);
    }

    void TearDown() override {
        // The feed's threads end before anything they call into goes.
        CDataInterface::DeleteInstance();
        if (m_server.Running())
            m_server.Stop();
        std::error_code ec;
        std::filesystem::remove_all(m_home, ec);
        ProgramFolderFixture::TearDown();
    }

    // Starts the terminal as the program does and logs in as a user would: the account and the password typed
    // into the login window, the login button clicked, the risk notice of a first login agreed to. Leaves the
    // login window's picture in e2e-login-window.png.
    void LogInAsUser() {
        auto* app = new CTesseraApp; // lives until the process ends, as the program's own does
        ASSERT_TRUE(app->InitInstance());

        // The login window is shown, idle, with its gold login button.
        CDlgLogin* login = CLoginWndManager::GetInstance()->GetLoginDlg();
        ASSERT_NE(login, nullptr);
        ASSERT_TRUE(login->IsWindowVisible());
        CWnd* button = login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_LOGIN_BUTTON));
        ASSERT_NE(button, nullptr);
        const Picture loginPicture = Capture(login->m_hWnd, "e2e-login-window");
        const CRect buttonRc = RectIn(button, login);
        const COLORREF face = loginPicture.At(buttonRc.left + 8, buttonRc.top + buttonRc.Height() / 2);
        EXPECT_GT(GetRValue(face), 170);
        EXPECT_LT(GetBValue(face), 110);

        // The user types the account and the password and clicks the login button.
        Click(login->GetAccountBox());
        Type(kAccount);
        Click(login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_PASSWORD)));
        Type(kPassword);
        Click(button);

        // A first login shows the risk notice; the user agrees.
        CMainFrame* frame = CMainFrame::GetMainFrame();
        ASSERT_NE(frame, nullptr);
        CDlgLoginSM* notice = CLoginWndManager::GetInstance()->GetLoginSM();
        ASSERT_TRUE(PumpUntil([&] { return frame->IsWindowVisible() || (notice && notice->IsWindowVisible()); }, 60000))
            << "neither the risk notice nor the main window came; login status: " << CStringToUtf8(login->m_strStatus);
        if (!frame->IsWindowVisible()) {
            Click(notice->GetDlgItem(IDOK));
            ASSERT_TRUE(PumpUntil([&] { return frame->IsWindowVisible(); }, 10000));
        }
        m_login = login;
        m_frame = frame;
    }

    CDlgLogin* m_login = nullptr;
    CMainFrame* m_frame = nullptr;
    std::filesystem::path m_home;
    DemoServer m_server;
};

} // namespace

TEST_F(DemoLoginEndToEnd, DemoAccountReachesTheMainWindowWithPricesAndBars) {
    LogInAsUser();
    if (HasFatalFailure())
        return;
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
    CMainView::CollectWndsOfType(view->GetRoot(), 1, lists);
    CMainView::CollectWndsOfType(view->GetRoot(), 2, charts);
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
    EXPECT_TRUE(PumpUntil([&] { return chart->m_kline.m_bData && chart->m_kline.GetVisibleBarCount() > 0; }, 20000))
        << "the chart has no bars (product " << chart->m_kline.m_nId << ")";

    // The bars came with the last message: the chart paints them on its next turn of the loop.
    PumpFor(500);
    const Picture mainPicture = Capture(frame->m_hWnd, "e2e-main-window");
    // The chart's pane holds candles: ink of more than one colour over its background.
    const CRect chartRc = RectIn(chart, frame);
    const COLORREF background = mainPicture.At(chartRc.left + chartRc.Width() / 2, chartRc.bottom - 40);
    EXPECT_GT(mainPicture.CountOtherThan(
                  CRect(chartRc.left + 10, chartRc.top + 60, chartRc.right - 100, chartRc.bottom - 60), background),
              200);
    // The quote list's area shows the grid's rows, not a blank window: the rows down to the gold row are mostly
    // ink, and the gold row's bid cell holds the price's digits over its background.
    const CRect gridRc = RectIn(grid, frame);
    CRect goldCell;
    ASSERT_TRUE(grid->GetCellRect(goldRow, goldCol, &goldCell));
    goldCell.OffsetRect(gridRc.left, gridRc.top);
    const CRect rowsBand(gridRc.left, gridRc.top, gridRc.right, goldCell.bottom);
    EXPECT_GT(mainPicture.CountOtherThan(rowsBand, RGB(255, 255, 255)), rowsBand.Width() * rowsBand.Height() / 2);
    const COLORREF cellBackground = mainPicture.At(goldCell.left + 3, goldCell.top + 3);
    EXPECT_GT(mainPicture.CountOtherThan(goldCell, cellBackground), 20);

    // No secret reached the log.
    const std::string log = OwnLogText();
    ASSERT_NE(log.find("[login]: OnLoginClick begin"), std::string::npos) << "the run's log was not found";
    EXPECT_EQ(log.find(kPassword), std::string::npos);
    const std::string token = CStringToUtf8(controller->GetSessionToken());
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(log.find(token), std::string::npos);
}

TEST_F(DemoLoginEndToEnd, AOneClickBuyReachesTheStoreAndTheTradeListPane) {
    LogInAsUser();
    if (HasFatalFailure())
        return;
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_NE(controller, nullptr);
    CTradeData* store = CTradeData::GetInstance();
    ASSERT_TRUE(PumpUntil([&] { return store->IsMarketDictionaryReady(); }, 10000));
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
    LogInAsUser();
    if (HasFatalFailure())
        return;
    CTradeData* store = CTradeData::GetInstance();
    ASSERT_TRUE(PumpUntil([&] { return store->IsMarketDictionaryReady(); }, 10000));
    std::vector<IBusinessWnd*> lists;
    CMainView::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), 1, lists);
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

    CDlgMiniMode::ShowMiniMode(TRUE);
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
    LogInAsUser();
    if (HasFatalFailure())
        return;
    std::vector<IBusinessWnd*> charts;
    CMainView::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), 2, charts);
    ASSERT_FALSE(charts.empty());
    auto* chart = dynamic_cast<CKLineView*>(charts.front());
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return chart->m_kline.m_bData && chart->m_kline.GetVisibleBarCount() > 0; }, 20000));
    CKLineData& store = CData::GetInstance()->m_kline;
    ASSERT_EQ(store.FindFormula(u"E2EMA"), nullptr);

    // The user opens the manager from the menu command, makes a new indicator in the editor, tests it and
    // closes the manager.
    formula_ui_test::ModalScript script;
    CString verdict;
    script.steps = {
        [](CWnd* w) {
            auto* manager = dynamic_cast<CKlineIndicatorsManage*>(w);
            if (manager)
                manager->PostMessage(CKlineIndicatorsManage::WM_NEW);
            return manager != nullptr;
        },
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
        [](CWnd* w) {
            auto* manager = dynamic_cast<CKlineIndicatorsManage*>(w);
            if (manager)
                manager->PostMessage(WM_FORMULA_DLG_OK);
            return manager != nullptr;
        },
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
    CMainView::BuildIndicatorMenu(&menu, 0, 0, 1, u"indicators", nullptr);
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
