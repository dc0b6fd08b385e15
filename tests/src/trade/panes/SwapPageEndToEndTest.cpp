// The swap-rate page against a demo platform of the test's own: five settlements over five open positions record
// 25 daily rates; the page, shown by the session controller's copy-data command, lists them ten to a page
// as the report serves them, goes to the last page, and takes the report's faults (server error, a reply that is no
// XML, a reply later than the time-out) as the page's status says.

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/AppDir.h"
#include "core/ClientConfig.h"
#include "src/prefs/PrefsTestSupport.h"
#include "src/trading/SessionTestSupport.h"
#include "support/DemoServer.h"
#include "support/SessionClient.h"
#include "trade/panes/DlgIntrest.h"
#include "trading/BullionTraderDlg.h"

namespace {

using Row = std::vector<std::string>;

struct Rate {
    const char* symbol;
    double bid;
    const char* swapLong;
    const char* swapShort;
};
// The platform's shipped swap rates (percent a year); a symbol without rates records zeros. In symbol order.
const Rate kRates[] = {
    {"EURUSD", 1.085, "-1.5", "0.6"}, {"GBPUSD", 1.27, "0", "0"},        {"USDJPY", 150.0, "2.1", "-4.3"},
    {"XAGUSD", 31.0, "-2.8", "0.9"},  {"XAUUSD", 2650.0, "-3.2", "1.1"},
};
// One settlement on each day from Monday to Friday.
const char* const kDays[] = {"2026-03-02", "2026-03-03", "2026-03-04", "2026-03-05", "2026-03-06"};

// The rows of one page as the report lists them: newest day first, symbols in order within a day.
std::vector<Row> ExpectedPage(int page) {
    std::vector<Row> rows;
    for (int day = 4; day >= 0; --day)
        for (const Rate& r : kRates)
            rows.push_back({r.symbol, r.swapLong, r.swapShort, "1", kDays[day]});
    const std::size_t first = static_cast<std::size_t>(page - 1) * 10;
    return {rows.begin() + static_cast<std::ptrdiff_t>(first),
            rows.begin() + static_cast<std::ptrdiff_t>(std::min(rows.size(), first + 10))};
}

SYSTEMTIME Day(int year, int month, int day) {
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    return t;
}

DemoServer::Options FridayMorning() {
    DemoServer::Options options;
    options.start = "2026-03-06T08:00:00Z";
    return options;
}

class SwapPageEndToEndTest : public ProgramFolderFixture {
protected:
    DemoServer server{FridayMorning()};
    CBullionTraderDlg* controller = nullptr;
    CDlgIntrest* page = nullptr;

    void SetUp() override {
        ProgramFolderFixture::SetUp();
        UsePrefsTexts();
        UseProgramTexts(0);
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        WriteConfigCopies(CStringToUtf8(GetAppDir()), server.Ports());
        CConfig::GetInstance()->m_bDemo = 1;
        CClientConfig::GetInstance()->m_nUrlLang = 2;
    }
    void TearDown() override {
        if (controller) {
            controller->SendMessage(WM_CLOSE, 0, 0);
            delete controller;
        }
        server.Stop();
        ProgramFolderFixture::TearDown();
    }

    // Five positions held over the week's settlements.
    void RecordAWeekOfRates() {
        SessionClient client;
        ASSERT_TRUE(client.LogIn(static_cast<std::uint16_t>(server.Port("trade_demo")), u"31000001", u"demo0001"));
        std::uint32_t seq = 0;
        for (const Rate& r : kRates) {
            ASSERT_TRUE(server.FreezePrice(r.symbol, r.bid)) << r.symbol;
            client.SendMarketOrder(++seq, Utf8ToCString(r.symbol), 1, 0.01, r.bid * 1.001);
            SimpleResponseInfo answer;
            ASSERT_TRUE(client.WaitAnswer(seq, &answer, std::chrono::seconds(30))) << r.symbol;
            ASSERT_EQ(answer.nResult, 0u) << r.symbol << ": " << CStringToUtf8(answer.strComment);
        }
        // Friday's settlement now, then the clock set back a day at a time (a jump that replays nothing) and the
        // settlement of that day, down to Monday.
        for (int day = 4; day >= 0; --day) {
            if (day < 4) {
                Json::Value clock;
                clock["set"] = std::string(kDays[day]) + "T08:00:00Z";
                ASSERT_TRUE(server.Hook("clock", clock)["ok"].asBool()) << kDays[day];
            }
            const Json::Value settled = server.Hook("settle");
            ASSERT_TRUE(settled["ok"].asBool()) << kDays[day] << ": " << settled.toStyledString();
        }
    }

    void ShowPage() {
        BullionTradeStart(nullptr, "", "", 0, FALSE, u"Demo");
        controller = GetBullionTraderDlg();
        ASSERT_NE(controller, nullptr);
        page = controller->m_pDlgIntrest;
        ASSERT_NE(page, nullptr);
        ASSERT_FALSE(page->IsWindowVisible());
        COPYDATASTRUCT data{};
        data.dwData = 5;
        controller->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
        ASSERT_TRUE(page->IsWindowVisible());
    }

    void Fault(const char* kind, int delayMs = 0) {
        Json::Value fault;
        fault["path"] = "/report/demo/rpt_swap.ucs";
        fault["fault"] = kind;
        if (delayMs)
            fault["delay_ms"] = delayMs;
        ASSERT_TRUE(server.Hook("web_fault", fault)["ok"].asBool()) << kind;
    }

    // A query from the button (wParam 0) or the bar's page (1), run to its end.
    bool Query(WPARAM source) {
        page->SendMessage(CDlgIntrest::WM_QUERY, source, 0);
        return PumpUntil([&] { return !page->m_bQuerying; }, 20000);
    }

    std::vector<Row> Rows() const {
        std::vector<Row> rows;
        for (int r = 1; r < page->m_grid.GetRowCount(); ++r) {
            Row row;
            for (int c = 0; c < page->m_grid.GetColumnCount(); ++c)
                row.push_back(CStringToUtf8(page->m_grid.GetItemText(r, c)));
            rows.push_back(row);
        }
        return rows;
    }
    std::string Status() const { return CStringToUtf8(page->m_pageBar.m_strInfo); }
    static std::string Text(UINT id) { return CStringToUtf8(LoadLangText(id)); }
};

TEST_F(SwapPageEndToEndTest, ListsTheRecordedRatesPageByPage) {
    ASSERT_NO_FATAL_FAILURE(RecordAWeekOfRates());
    ASSERT_NO_FATAL_FAILURE(ShowPage());
    // Centred on the desktop.
    CRect rc, work;
    page->GetWindowRect(&rc);
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_LE(std::abs(rc.CenterPoint().x - work.CenterPoint().x), 1);
    EXPECT_LE(std::abs(rc.CenterPoint().y - work.CenterPoint().y), 1);

    const SYSTEMTIME from = Day(2026, 3, 2), to = Day(2026, 3, 7);
    page->m_dateFrom.SetTime(&from);
    page->m_dateTo.SetTime(&to);
    ASSERT_TRUE(Query(0));
    EXPECT_EQ(Rows(), ExpectedPage(1));
    EXPECT_EQ(page->m_pageBar.m_nPageCount, 3);
    EXPECT_EQ(page->m_pageBar.m_nCurPage, 1);
    EXPECT_EQ(Status(), Text(15072));

    // The bar's last page: the five rates of Monday.
    page->m_pageBar.GoToPage(3);
    ASSERT_TRUE(PumpUntil([&] { return !page->m_bQuerying; }, 20000));
    EXPECT_EQ(page->m_pageBar.m_nCurPage, 3);
    EXPECT_EQ(Rows(), ExpectedPage(3));
    EXPECT_EQ(Rows().size(), 5u);

    // One day only.
    const SYSTEMTIME wednesday = Day(2026, 3, 4);
    page->m_dateFrom.SetTime(&wednesday);
    page->m_dateTo.SetTime(&wednesday);
    ASSERT_TRUE(Query(0));
    std::vector<Row> expected;
    for (const Rate& r : kRates)
        expected.push_back({r.symbol, r.swapLong, r.swapShort, "1", "2026-03-04"});
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(page->m_pageBar.m_nPageCount, 1);

    Picture picture;
    ASSERT_TRUE(picture.Take(page->m_hWnd, "swap-page-served"));
    EXPECT_EQ(picture.At(500, 30), RGB(0, 0, 0));
    // Text ink in the fifth data row, none in the sixth.
    const auto ink = [&](int row) {
        const CRect grid = ItemRect(*page, CDlgIntrest::IDC_GRID);
        const int top = grid.top + page->m_grid.GetRowHeight(0) + (row - 1) * CDlgIntrest::kRowHeight;
        int n = 0;
        for (int y = top + 2; y < top + CDlgIntrest::kRowHeight - 2; ++y)
            for (int x = grid.left + 2; x < grid.right - 20; ++x)
                n += picture.At(x, y) == CDlgIntrest::kRowText;
        return n;
    };
    EXPECT_GT(ink(5), 20);
    EXPECT_EQ(ink(6), 0);

    // A session reset hides the page.
    controller->HideTradeWindows();
    EXPECT_FALSE(page->IsWindowVisible());
}

TEST_F(SwapPageEndToEndTest, ReportFaultsAndALateReply) {
    ASSERT_NO_FATAL_FAILURE(RecordAWeekOfRates());
    ASSERT_NO_FATAL_FAILURE(ShowPage());
    const SYSTEMTIME from = Day(2026, 3, 2), to = Day(2026, 3, 7);
    page->m_dateFrom.SetTime(&from);
    page->m_dateTo.SetTime(&to);
    ASSERT_TRUE(Query(0));
    ASSERT_EQ(Rows(), ExpectedPage(1));

    // A server error: the rows stay.
    ASSERT_NO_FATAL_FAILURE(Fault("http_500"));
    ASSERT_TRUE(Query(1));
    EXPECT_EQ(Status(), Text(15069));
    EXPECT_EQ(Rows(), ExpectedPage(1));

    // A reply that is no XML: an empty list.
    ASSERT_NO_FATAL_FAILURE(Fault("not_json"));
    ASSERT_TRUE(Query(1));
    EXPECT_EQ(Status(), Text(15072));
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(page->m_pageBar.m_nPageCount, 3);

    // A reply held back past the time-out: the query ends, a newer one lists page 3, and the held reply of page
    // 1 that comes afterwards changes nothing.
    TestLog log("swap-late");
    ASSERT_NO_FATAL_FAILURE(Fault("delay", 1500));
    page->m_pageBar.m_nCurPage = 1;
    page->SendMessage(CDlgIntrest::WM_QUERY, 1, 0);
    PumpFor(300); // the request has reached the platform
    page->SendMessage(WM_TIMER, CDlgIntrest::kTimeoutTimer, 0);
    EXPECT_EQ(Status(), Text(15090));
    EXPECT_FALSE(page->m_bQuerying);
    ASSERT_NO_FATAL_FAILURE(Fault("none"));
    page->m_pageBar.m_nCurPage = 3;
    ASSERT_TRUE(Query(1));
    ASSERT_EQ(Rows(), ExpectedPage(3));
    ASSERT_TRUE(PumpUntil([&] { return log.Has("reply of an earlier query"); }, 10000));
    EXPECT_EQ(Rows(), ExpectedPage(3));
    EXPECT_EQ(page->m_pageBar.m_nCurPage, 3);

    // The same, with the held reply of page 1 written after the newer query's reply of page 2 and before the page
    // reads it (the interface thread busy meanwhile): the newer query still lists page 2.
    ASSERT_NO_FATAL_FAILURE(Fault("delay", 1500));
    page->m_pageBar.m_nCurPage = 1;
    page->SendMessage(CDlgIntrest::WM_QUERY, 1, 0);
    PumpFor(300);
    page->SendMessage(WM_TIMER, CDlgIntrest::kTimeoutTimer, 0);
    ASSERT_NO_FATAL_FAILURE(Fault("none"));
    page->m_pageBar.m_nCurPage = 2;
    page->SendMessage(CDlgIntrest::WM_QUERY, 1, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500)); // both replies written, neither read
    ASSERT_TRUE(PumpUntil([&] { return !page->m_bQuerying; }, 20000));
    EXPECT_EQ(Rows(), ExpectedPage(2));
    PumpFor(500); // the held reply's report
    EXPECT_EQ(Rows(), ExpectedPage(2));
    EXPECT_EQ(page->m_pageBar.m_nCurPage, 2);
}

} // namespace
