// The report view's commands and input: the chart record, the watch list kept in step with a back office that
// records what it is told, the optional columns, the grid menu, Tab and the wheel.

#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Config.h"
#include "login/BackOfficeApi.h"
#include "marketdata/Data.h"
#include "marketdata/StockPublic.h"
#include "marketdata/ZiXuan.h"
#include "platform/Encoding.h"
#include "textres/TextRes.h"
#include "platform/dlg/MenuInternal.h"
#include "platform/wnd/Keyboard.h"
#include "quotes/ReportView.h"
#include "src/core/ProgramFolderFixture.h"
#include "src/frame/FrameTestSupport.h"
#include "src/marketdata/FeedFixture.h"
#include "src/trading/TradeTestSupport.h"
#include "support/ProgramFiles.h"
#include "support/Snapshot.h"
#include "ui/pane/BusinessWndState.h"
#include "ui/skin/DlgMessage.h"

namespace {

constexpr std::int64_t kCommandsMonday = 1705276800; // 2024-01-15 00:00 UTC
constexpr int kCommandsMetals = 525057;

// A back office on a free loopback port that answers "OK" and records the paths and bodies it was sent.
class RecordingBackOffice {
public:
    RecordingBackOffice() {
        m_server.Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_calls.push_back(req.path + " " + req.body);
            res.set_content(R"({"code":"OK","msg":"","data":null})", "application/json");
        });
        m_nPort = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~RecordingBackOffice() {
        m_server.stop();
        m_thread.join();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_nPort); }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(m_lock);
        auto out = std::move(m_calls);
        m_calls.clear();
        return out;
    }

private:
    httplib::Server m_server;
    int m_nPort = 0;
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<std::string> m_calls;
};

// Closes every skinned message box that comes up and counts them.
struct CommandsBoxCloser : public CWnd {
    int boxes = 0;
    std::vector<CString> texts; // what each box said, in order
    void OnTimer(UINT_PTR) override {
        if (auto* box = dynamic_cast<CDlgMessage*>(CWnd::GetActiveWindow())) {
            ++boxes;
            texts.push_back(box->m_strMessage);
            box->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        }
    }
    bool Make() {
        if (!CreateEx(0, nullptr, u"closer", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0))
            return false;
        SetTimer(1, 20);
        return true;
    }
};

class CommandsHostWnd : public CWnd {
public:
    bool Make() {
        return CreateEx(0, nullptr, u"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 330), nullptr, 0) != FALSE;
    }
};

class ReportCommandsTest : public FeedFixture {
protected:
    // The shared config link and the setting files live in the program folder, which fixture tests empty. What an
    // earlier test left there (a config folder of its own in place of the link) goes before and after.
    ProgramFolderLock folderLock;
    void SetUp() override {
        CleanProgramFolder();
        FeedFixture::SetUp();
        ResetTradeSide();
        SetTradeTime(kCommandsMonday + 3600);
        UseProgramTexts();
        ShareProgramFolder("config");
        StartFeed();
        CStockPublic::Clear();
        CStockPublic::GetInstance()->Init();
        CReportView::s_nLastListKey = 0;
        CConfig::GetInstance()->m_bDemo = 1;
        CBackOfficeApi::GetInstance()->m_strDemoBaseAddr = office.Base();
        ASSERT_TRUE(CData::GetInstance()->m_zixuan.Init());
        ASSERT_TRUE(host.Make());
    }
    void TearDown() override {
        if (view && view->GetSafeHwnd())
            view->DestroyWindow();
        delete view;
        host.DestroyWindow();
        CBackOfficeApi::GetInstance()->m_strDemoBaseAddr.clear();
        ResetTradeSide();
        CStockPublic::Clear();
        FeedFixture::TearDown();
        CleanProgramFolder();
    }
    static int Metal(const char* source, std::uint32_t id, int position) {
        const int code = CodeIdOf(source);
        const CString wide(source);
        AddDictSymbol(code, wide.GetString(), 2, 1, wide.GetString());
        SymbolInfo& info = *CData::GetInstance()->m_dict.m_mapSymbols[code];
        info.cType0 = kCommandsMetals & 0xFF;
        info.cType1 = (kCommandsMetals >> 8) & 0xFF;
        info.cMarketKind = (kCommandsMetals >> 16) & 0xFF;
        ZEP4_TRADETIME_INFO t;
        t.ID = id;
        t.SymbolID = id;
        t.DayOfWeek = 1;
        t.StartTime = 0;
        t.EndTime = 1439;
        t.Enable = 1;
        CTradeData::GetInstance()->AddOrUpdateTradeTime(t);
        AddProduct(MakeSymbol(id, wide.GetString(), wide.GetString(), 2));
        CData::GetInstance()->m_fenlei.SaveOneStock(kCommandsMetals, CString(std::to_string(position).c_str()), code);
        return code;
    }
    // The view with the pages of the shipped qdclt.ini (other tests may leave a config folder of their own
    // beside the test programs).
    void MakeView() {
        view = new CReportView;
        ASSERT_TRUE(view->CreatePane(&host, CRect(0, 0, 640, 330), 300));
        view->BuildPagesFrom(Utf8ToCString(std::string(TESSERA_APP_DIR) + "/config/qdclt.ini"));
        view->MoveWindow(0, 0, 640, 330);
    }
    // Shows the default page and puts the code in its first row, selected as a click would.
    void SelectCode(int code) {
        const std::vector<BYTE> record = MakeHeaderRecord(0, 0, 0);
        view->RestoreState(record.data(), static_cast<int>(record.size()));
        view->MoveWindow(0, 0, 640, 330);
        view->m_gridManager.m_curPage.rows[0].m_nCodeId = code;
        CGridCtrl& grid = *view->m_gridManager.GetGrid();
        for (int r = grid.GetFixedRowCount(); r < grid.GetRowCount(); ++r)
            if (view->m_gridManager.CodeOfRow(r) == 0)
                for (int c = 0; c < grid.GetColumnCount(); ++c)
                    grid.SetItemData(r, c, code); // a row the store has not filled yet
        const int row = view->m_gridManager.IndexOfRow(code, 1);
        ASSERT_GT(row, 0);
    }

    RecordingBackOffice office;
    CommandsHostWnd host;
    CReportView* view = nullptr;
};

TEST_F(ReportCommandsTest, ChartRecordCarriesSymbolPageAndKind) {
    Metal("XAU", 1, 0);
    MakeView();
    view->m_pPageWnd->SetCurPage(0);
    struct Case {
        int kind;
    };
    for (const int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        const std::vector<BYTE> r = view->BuildChartRecord(77, kind);
        ASSERT_EQ(r.size(), 124u);
        EXPECT_EQ(GetStateInt(r.data() + 0), 2);
        EXPECT_EQ(GetStateInt(r.data() + 8), 24);
        EXPECT_EQ(GetStateInt(r.data() + 12), 124);
        EXPECT_EQ(GetStateInt(r.data() + 24), 124);
        EXPECT_EQ(GetStateInt(r.data() + 28), 77);
        EXPECT_EQ(GetStateInt(r.data() + 32), kCommandsMetals); // three key bytes, then 0
        EXPECT_EQ(GetStateInt(r.data() + 36), kind);
        EXPECT_EQ(GetStateInt(r.data() + 40), -1);
        EXPECT_EQ(GetStateInt(r.data() + 48), 0); // not a watch-list page
        EXPECT_EQ(GetStateInt(r.data() + 116), -1);
        EXPECT_EQ(GetStateInt(r.data() + 120), -1);
    }
}

// The 20th add passes and is told to the back office; the 21st shows the limit; a code the block refuses is not
// told; removal tells the back office only of a code the block gave up.
TEST_F(ReportCommandsTest, WatchListAddAndRemoveKeepTheBackOfficeInStep) {
    const int xau = Metal("XAU", 1, 0);
    MakeView();
    CommandsBoxCloser closer;
    ASSERT_TRUE(closer.Make());
    CZiXuan& store = CData::GetInstance()->m_zixuan;
    const CString watch(ZIXUAN_WATCH_BLOCK);
    for (int code = 1000; code < 1019; ++code)
        ASSERT_EQ(store.AddCode(watch, code), ZIXUAN_OK);
    ASSERT_EQ(store.GetBlockSize(watch), 19);
    SelectCode(xau);
    ASSERT_EQ(view->GetCurrentSymbol(), xau);

    view->AddToWatchList(); // the 20th
    EXPECT_EQ(store.GetBlockSize(watch), 20);
    EXPECT_EQ(office.Take(),
              std::vector<std::string>{"/v2/customer/addSelfChoose {\"symbolId\":\"" + std::to_string(xau) + "\"}"});
    EXPECT_EQ(closer.boxes, 0);

    view->AddToWatchList(); // the 21st
    PumpFor(60);
    EXPECT_EQ(closer.boxes, 1);
    EXPECT_EQ(store.GetBlockSize(watch), 20);
    EXPECT_TRUE(office.Take().empty());

    // Removing from the held products is refused by the store: the back office hears nothing.
    store.AddCode(CString(ZIXUAN_HELD_BLOCK), xau);
    view->m_pPageWnd->InsertPage(-1, CString(ZIXUAN_HELD_BLOCK), 255);
    view->m_pPageWnd->SetCurPage(view->m_pPageWnd->GetPageCount() - 1);
    view->RemoveFromWatchList();
    EXPECT_TRUE(office.Take().empty());
}

TEST_F(ReportCommandsTest, OptionalColumnToggleReachesEveryReportView) {
    Metal("XAU", 1, 0);
    MakeView();
    auto* second = new CReportView;
    ASSERT_TRUE(second->CreatePane(&host, CRect(0, 0, 300, 200), 301));
    struct Case {
        UINT command;
        int column;
    };
    const Case cases[] = {{52222, 10}, {52224, 5}, {52227, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        view->SendMessage(WM_COMMAND, c.command, 0);
        PumpFor(60); // code 17 reaches both views
        const ColumnList& list = CReportView::GetColumnList();
        EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&c](const ColumnEntry& e) { return e.nField == c.column; }));
        bool shown = false;
        CGridCtrl& grid = *second->m_gridManager.GetGrid();
        for (int col = 0; col < grid.GetColumnCount(); ++col)
            shown = shown || grid.GetItemData(0, col) == c.column;
        EXPECT_TRUE(shown);
        view->SendMessage(WM_COMMAND, c.command, 0);
        PumpFor(60);
        EXPECT_FALSE(std::any_of(CReportView::GetColumnList().begin(), CReportView::GetColumnList().end(),
                                 [&c](const ColumnEntry& e) { return e.nField == c.column; }));
    }
    second->DestroyWindow();
    delete second;
}

TEST_F(ReportCommandsTest, GridMenuItemsByPage) {
    Metal("XAU", 1, 0);
    MakeView();
    struct Case {
        const char* what;
        int key;
        UINT first;   // 50006 or 50008
        bool sheetOn; // 52221 enabled
    };
    const Case cases[] = {
        {"category", kCommandsMetals, 50006, true},
        {"index page", 525059, 50006, false},
        {"watch list without a selection", 255, 50008, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->m_pPageWnd->RemoveAllPages();
        view->m_pPageWnd->InsertPage(-1, CString(ZIXUAN_WATCH_BLOCK), c.key);
        view->m_pPageWnd->SetCurPage(0);
        view->m_gridManager.GetGrid()->SetSelectedRange(-1, -1, -1, -1);
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        view->BuildGridMenu(menu);
        // The eight items, then below a separator the list and tile display commands, the list's checked.
        ASSERT_EQ(menu.GetMenuItemCount(), 11);
        EXPECT_EQ(menu.GetMenuItemID(0), c.first);
        EXPECT_EQ(menu.GetMenuItemID(1), 52221u);
        EXPECT_EQ((menu.GetMenuState(52221, MF_BYCOMMAND) & MF_GRAYED) == 0, c.sheetOn);
        EXPECT_EQ(menu.GetMenuItemID(9), 33229u);
        EXPECT_EQ(menu.GetMenuItemID(10), 33230u);
        EXPECT_NE(menu.GetMenuState(33229, MF_BYCOMMAND) & MF_CHECKED, 0u);
        EXPECT_EQ(menu.GetMenuState(33230, MF_BYCOMMAND) & MF_CHECKED, 0u);
        CString tiles;
        menu.GetMenuString(33230, tiles, MF_BYCOMMAND);
        EXPECT_TRUE(tiles == CString(u"平铺显示") || tiles == CString(u"平鋪顯示") || tiles == CString(u"Tile View"))
            << CStringToUtf8(tiles);
        menu.DestroyMenu();
    }
}

// While it lives, takes the picture of the first pop-up menu that opens, then closes it.
class MenuGrabber : public CWnd {
public:
    MenuGrabber() {
        CreateEx(0, nullptr, u"menu grabber", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 30);
    }
    ~MenuGrabber() override {
        if (m_hWnd)
            DestroyWindow();
    }
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;

protected:
    void OnTimer(UINT_PTR) override {
        if (!menuimpl::IsMenuOpen())
            return;
        if (width == 0)
            menuimpl::GrabOpenMenu(pixels, width, height);
        EndMenu();
    }
};

// The grid menu of a category page with a selected row, as the right button shows it: its items drawn.
TEST_F(ReportCommandsTest, GridMenuPicture) {
    const int xau = Metal("XAU", 1, 0);
    MakeView();
    SelectCode(xau);
    MenuGrabber grabber;
    view->OnGridRightClick();
    ASSERT_GT(grabber.width, 0) << "no menu came up";
    EXPECT_FALSE(
        SaveSnapshot("quotes-grid-menu", grabber.width, grabber.height, grabber.pixels.data(), grabber.width * 4)
            .empty());
    // Eight rows of text over the menu's background: ink in each eighth of the height.
    const std::uint32_t background = grabber.pixels[static_cast<std::size_t>(grabber.width) * 3 + 3] & 0xFFFFFFu;
    int bandsWithInk = 0;
    for (int band = 0; band < 8; ++band) {
        int ink = 0;
        for (int y = grabber.height * band / 8; y < grabber.height * (band + 1) / 8; ++y)
            for (int x = 0; x < grabber.width; ++x)
                ink += (grabber.pixels[static_cast<std::size_t>(y) * grabber.width + x] & 0xFFFFFFu) != background;
        bandsWithInk += ink > 20 ? 1 : 0;
    }
    EXPECT_EQ(bandsWithInk, 8);
}

// A click on a buy or sell price of a filled quote opens the order ticket on that side for the row's product; other
// cells, an unfilled quote and a grid without the focus open nothing. The press and the release reach the grid as
// the desktop delivers them, with what may come in between: a data update that selects the chosen product's row
// again (the product traded is still the pressed row's), or a refill that gives the pressed row another product
// (nothing opens: the trader did not click that one).
TEST_F(ReportCommandsTest, PriceClicksOpenTheTicketOfTheirSideForThePressedRowOnly) {
    const int xau = Metal("XAU", 1, 0);
    const int xag = Metal("XAG", 2, 1);
    MakeView();
    SelectCode(xau);
    CGridCtrl& grid = *view->m_gridManager.GetGrid();
    const int row = view->m_gridManager.IndexOfRow(xau, 1);
    ASSERT_GT(row, 0);
    ASSERT_LT(row + 1, grid.GetRowCount());
    // The next row holds silver, a filled quote of the page.
    for (int c = 0; c < grid.GetColumnCount(); ++c)
        grid.SetItemData(row + 1, c, xag);
    MarketQuote& silver = view->m_gridManager.m_curPage.rows[1];
    silver.m_nCodeId = xag;
    silver.m_bValid = 1;
    const auto columnOf = [&](LPARAM id) {
        for (int col = 0; col < grid.GetColumnCount(); ++col)
            if (grid.GetItemData(grid.m_nHeaderMarkRow, col) == id)
                return col;
        return -1;
    };
    const int buy = columnOf(QCOL_BUY);
    const int sell = columnOf(QCOL_SELL);
    ASSERT_GE(buy, 0);
    ASSERT_GE(sell, 0);
    const int other = buy == 0 ? sell + 1 : 0;
    static std::vector<std::vector<double>> opened;
    opened.clear();
    struct Restore {
        decltype(CReportView::s_pfnOpenOrderTicket) saved = CReportView::s_pfnOpenOrderTicket;
        ~Restore() { CReportView::s_pfnOpenOrderTicket = saved; }
    } restore;
    CReportView::s_pfnOpenOrderTicket = [](int code, int side, double pending) {
        opened.push_back({static_cast<double>(code), static_cast<double>(side), pending});
    };
    MarketQuote& quote = view->m_gridManager.m_curPage.rows[0];
    enum Between { kNothing, kChosenRowAgain, kRowRefilled };
    struct Case {
        const char* what;
        int col;
        bool filled;
        Between between;
        int side; // -1: nothing opens
    };
    const Case cases[] = {
        {"buy price", buy, true, kNothing, 0},
        {"sell price", sell, true, kNothing, 1},
        {"another cell", other, true, kNothing, -1},
        {"unfilled quote", buy, false, kNothing, -1},
        {"the chosen row selected again during the press", sell, true, kChosenRowAgain, 1},
        {"the pressed row refilled with another product", buy, true, kRowRefilled, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        opened.clear();
        quote.m_bValid = c.filled ? 1 : 0;
        for (int col = 0; col < grid.GetColumnCount(); ++col)
            grid.SetItemData(row, col, xau);
        grid.SelectRow(row + 1);
        view->m_nChosenCode = xag; // silver was picked last, as another pane's choice makes it
        CRect cell;
        ASSERT_TRUE(grid.GetCellRect(row, c.col, &cell));
        const LPARAM at = MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y);
        grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        if (c.between == kChosenRowAgain)
            view->SendMessage(WM_DATA_NOTIFY, 4, 0); // a data update: the chosen row is kept selected
        else if (c.between == kRowRefilled)
            for (int col = 0; col < grid.GetColumnCount(); ++col)
                grid.SetItemData(row, col, xag);
        grid.SendMessage(WM_LBUTTONUP, 0, at);
        if (c.side < 0) {
            EXPECT_TRUE(opened.empty()) << "opened " << (opened.empty() ? 0 : opened[0][0]);
        } else {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0], (std::vector<double>{static_cast<double>(xau), static_cast<double>(c.side), 0.0}));
            EXPECT_EQ(grid.GetSelectedCellRange().GetMinRow(), row) << "the selection left the clicked row";
            EXPECT_EQ(view->m_nChosenCode, xau);
        }
    }
    // A grid without the focus opens nothing.
    opened.clear();
    quote.m_bValid = 1;
    host.SetFocus();
    grid.SelectRow(row);
    view->OnGridClick(row, sell);
    EXPECT_TRUE(opened.empty());
}

// The end of an edit of the lots cell reads the figure whole: a number of lots within the product's lot rule is
// remembered exactly; a figure that is no number, or breaks the rule (above the maximum too, never taken as the
// maximum), is refused with a notice and the remembered lots stay; an unfilled quote remembers nothing.
TEST_F(ReportCommandsTest, LotsCellEditRemembersOnlyAWholeFigureWithinTheLotRule) {
    const int xau = Metal("XAU", 1, 0);
    CTradeData::GetInstance()->m_settings.TradeMode = 1; // the lots column shows
    CReportView::GetColumnList().push_back(ColumnEntry{QCOL_LOTS, 60});
    MakeView();
    SelectCode(xau);
    CGridCtrl& grid = *view->m_gridManager.GetGrid();
    const int row = view->m_gridManager.IndexOfRow(xau, 1);
    grid.SelectRow(row);
    int lotsColumn = -1;
    for (int col = 0; col < grid.GetColumnCount(); ++col)
        if (grid.GetItemData(grid.m_nHeaderMarkRow, col) == QCOL_LOTS)
            lotsColumn = col;
    ASSERT_GE(lotsColumn, 0);
    TradeProduct* product = CTradeData::GetInstance()->FindProductInfo("XAU");
    ASSERT_NE(product, nullptr);
    ASSERT_NE(product->pSymbol, nullptr);
    product->pSymbol->minVolume = 0.01;
    product->pSymbol->maxVolume = 50;
    product->pSymbol->volumeStep = 0.01;
    MarketQuote& quote = view->m_gridManager.m_curPage.rows[0];
    CommandsBoxCloser closer;
    ASSERT_TRUE(closer.Make());

    // The refusals, as the lots cell words them.
    const auto text = [](UINT id) { return CTextRes::GetInstance()->LoadStringW(id); };
    CString notANumber, tooManyDecimals, lotRule;
    notANumber.Format(text(63630), text(61524));
    tooManyDecimals.Format(text(63631), text(61524), 2);
    lotRule.Format(text(31006), 0.01, 50.0, 0.01);
    const CString notPositive = text(65103);
    struct Case {
        const char16_t* text;
        bool filled;       // the quote has come from the store
        double remembered; // the product's lots afterwards (0.5 before each case)
        const CString* refusal; // the box that tells why, none when taken (or not judged)
    };
    const Case cases[] = {
        {u"0.05", true, 0.05, nullptr},         {u"1.25", true, 1.25, nullptr},
        {u"50", true, 50, nullptr},             {u"0.50.01", true, 0.5, &notANumber},
        {u"1e2", true, 0.5, &notANumber},       {u"0x10", true, 0.5, &notANumber},
        {u"0,5", true, 0.5, &notANumber},       {u"-0.1", true, 0.5, &notANumber},
        {u"0.5abc", true, 0.5, &notANumber},    {u"", true, 0.5, &notANumber},
        {u"50.01", true, 0.5, &lotRule},        {u"100", true, 0.5, &lotRule},
        {u"0.0001", true, 0.5, &tooManyDecimals}, {u"0", true, 0.5, &notPositive},
        {u"lots", true, 0.5, &notANumber},      {u"2", false, 0.5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.text)));
        // The row chosen again: the last refusal's box let the page be applied anew meanwhile.
        SelectCode(xau);
        const int now = view->m_gridManager.IndexOfRow(xau, 1);
        grid.SelectRow(now);
        ASSERT_NE(view->m_gridManager.GetSelectedQuote(), nullptr);
        product->dLastMarketLots = 0.5;
        quote.m_bValid = c.filled ? 1 : 0;
        closer.texts.clear();
        // The cell's editor ends: the grid hands the figure to the report as typed (a figure outside the lot rule
        // too, which the report refuses by name).
        grid.SetItemText(now, lotsColumn, u"0.50");
        grid.OnEndEditCell(now, lotsColumn, CString(c.text)); // a refusal's box runs its own loop meanwhile
        EXPECT_DOUBLE_EQ(product->dLastMarketLots, c.remembered);
        if (!c.refusal) {
            EXPECT_TRUE(closer.texts.empty()) << CStringToUtf8(closer.texts.empty() ? CString() : closer.texts[0]);
            continue;
        }
        ASSERT_EQ(closer.texts.size(), 1u) << "not one refusal";
        EXPECT_EQ(CStringToUtf8(closer.texts[0]), CStringToUtf8(*c.refusal));
    }
}

// Tab twice within 300 ms switches the page once; the wheel wraps at both ends.
TEST_F(ReportCommandsTest, TabAndWheel) {
    const int a = Metal("XAU", 1, 0);
    const int b = Metal("XAG", 2, 1);
    const int c = Metal("XPT", 3, 2);
    (void)a;
    (void)b;
    (void)c;
    MakeView();
    const std::vector<BYTE> record = MakeHeaderRecord(0, 0, 0);
    view->RestoreState(record.data(), static_cast<int>(record.size()));
    view->MoveWindow(0, 0, 640, 330);
    ASSERT_EQ(view->m_pPageWnd->GetPageCount(), 2); // metals and the watch list
    view->m_dwLastTab = GetTickCount() - 1000;
    view->SendMessage(WM_KEYDOWN, VK_TAB, 0);
    view->SendMessage(WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(view->m_pPageWnd->GetCurPosition(), 1);
    view->m_dwLastTab = GetTickCount() - 301;
    view->SendMessage(WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(view->m_pPageWnd->GetCurPosition(), 0);
    PumpFor(30);

    CGridCtrl& grid = *view->m_gridManager.GetGrid();
    ASSERT_EQ(grid.GetRowCount() - grid.GetFixedRowCount(), 3);
    struct Step {
        int delta;
        int from;
        int to;
    };
    const Step steps[] = {{-120, 3, 1}, {120, 1, 3}, {120, 2, 1}, {-120, 1, 2}};
    for (const Step& s : steps) {
        grid.SelectRow(s.from);
        view->StepSelection(s.delta);
        EXPECT_EQ(grid.GetFocusCell().row, s.to) << s.delta << " from " << s.from;
    }
}

} // namespace
