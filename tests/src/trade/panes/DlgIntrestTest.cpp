// The swap-rate page: the query it sends, the replies it lists and pages by, its failures and time-out, the
// numbering that drops the reply of an older query, the English layout and the painted page with rows. The
// downloads are answered by the test: the reply file is written and the download's report sent to the page.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ClientConfig.h"
#include "core/CoreMessages.h"
#include "src/prefs/PrefsTestSupport.h"
#include "trade/panes/DlgIntrest.h"

namespace {

// The page with its downloads recorded instead of started.
class RecordingPage : public CDlgIntrest {
public:
    // The arguments of one StartDownload call, kept so that a test can check the address, the
    // reply file and the request type.
    struct Started {
        CString url;
        CString file;
        int type = 0;
    };
    std::vector<Started> started;

protected:
    // Nothing is fetched, so a query stays open until the test sends the completion message or the
    // time-out timer. This lets the tests choose the order in which replies arrive.
    void StartDownload(const CString& strUrl, const CString& strFile, int nRequestType) override {
        started.push_back({strUrl, strFile, nRequestType});
    }
};

using Row = std::vector<std::string>;

// The hour matters where both ends fall on one day: 18:00 to 09:00 on 27 February must still pass
// as a valid range, so the page has to compare dates without their times.
SYSTEMTIME Day(int year, int month, int day, int hour = 0) {
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    return t;
}

std::string Swaps(int count, const char* code = "XAUUSD") {
    std::string rows;
    // The day runs from 1 to 9 and starts again (record 9 has day 1), so the fixed "0" before it
    // keeps the date valid for any count.
    for (int i = 0; i < count; ++i)
        rows += "<Swap time=\"2026-03-0" + std::to_string(1 + i % 9) + "\" code=\"" + code +
                "\" swap_long=\"-2.5\" swap_short=\"1.25\" interest_mode=\"1\"/>";
    return rows;
}

// The total is passed as text so that tests can also send counts that are not numbers, such as
// "25x", or that are out of range.
std::string Result(const std::string& code, const std::string& total, const std::string& rows) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Result Code=\"" + code + "\" TotalCount=\"" + total + "\">" +
           rows + "</Result>";
}

class DlgIntrestTest : public ProgramFolderFixture {
protected:
    RecordingPage page;
    // Holds the language found in SetUp. The layout test changes this shared setting, and TearDown
    // restores it.
    int urlLang = 2;

    void SetUp() override {
        ProgramFolderFixture::SetUp();
        UsePrefsTexts();
        CConfig::GetInstance()->m_bDemo = 1;
        urlLang = CClientConfig::GetInstance()->m_nUrlLang;
        // With m_bDemo set, the report address comes from this file; the query test expects its
        // URLs to begin with it.
        WriteFile("config/qdsvrdemo.ini", "[REPORT]\nURL=http://127.0.0.1:9/report/demo\n");
        ASSERT_TRUE(page.Create(CDlgIntrest::IDD, nullptr));
    }
    void TearDown() override {
        if (page.m_hWnd)
            page.DestroyWindow();
        CClientConfig::GetInstance()->m_nUrlLang = urlLang;
        ProgramFolderFixture::TearDown();
    }

    void SetDates(const SYSTEMTIME& from, const SYSTEMTIME& to) {
        page.m_dateFrom.SetTime(&from);
        page.m_dateTo.SetTime(&to);
    }
    // The download of the latest query ends: the reply file written (none when reply is null) and reported.
    void Answer(const char* reply, WPARAM ok = 1) { AnswerAs(page.m_nQuery, reply, ok); }
    // The file must be there before the message is sent, because the page reads it while handling
    // the report. SendMessage returns after that handling, so rows and status can be checked at
    // once. A null reply writes no file, whereas an empty string writes an empty one. The file
    // name and the request type are both built from the query number, which lets a test answer an
    // older query than the current one.
    void AnswerAs(unsigned query, const char* reply, WPARAM ok = 1) {
        if (reply)
            WriteFile(CStringToUtf8(CDlgIntrest::ReplyFileName(query)), reply);
        page.SendMessage(WM_DOWNLOAD_COMPLETE, ok, CDlgIntrest::RequestTypeOf(query));
    }
    std::vector<Row> Rows() const {
        std::vector<Row> rows;
        // Starts at 1 because row 0 is the header.
        for (int r = 1; r < page.m_grid.GetRowCount(); ++r) {
            Row row;
            for (int c = 0; c < page.m_grid.GetColumnCount(); ++c)
                row.push_back(CStringToUtf8(page.m_grid.GetItemText(r, c)));
            rows.push_back(row);
        }
        return rows;
    }
    std::string Status() const { return CStringToUtf8(page.m_pageBar.m_strInfo); }
    static std::string Text(UINT id) { return CStringToUtf8(LoadLangText(id)); }
};

// The query button starts again at page 1 whatever the bar shows, even when the range is refused:
// the last case goes from page 2 to 1 without a download. A page chosen on the bar keeps its
// number.
TEST_F(DlgIntrestTest, QueriesAskForTheRangeAndThePage) {
    struct Case {
        const char* name;
        WPARAM source; // 1: a page of the bar; 0: the query button
        int barPage;
        SYSTEMTIME from, to;
        bool sent;
        const char* url;
        int pageAfter;
    };
    const char* const kBase = "http://127.0.0.1:9/report/demo/rpt_swap.ucs?Login=&page_no=";
    const Case cases[] = {
        {"new query starts at page 1", 0, 4, Day(2026, 3, 1), Day(2026, 3, 5), true,
         "1&page_count=10&BeginTime=2026-03-01&EndTime=2026-03-05&by=desc", 1},
        {"a page of the bar keeps its page", 1, 3, Day(2026, 3, 1), Day(2026, 3, 5), true,
         "3&page_count=10&BeginTime=2026-03-01&EndTime=2026-03-05&by=desc", 3},
        {"the same day at both ends", 0, 2, Day(2026, 2, 27, 18), Day(2026, 2, 27, 9), true,
         "1&page_count=10&BeginTime=2026-02-27&EndTime=2026-02-27&by=desc", 1},
        {"start after end", 0, 2, Day(2026, 3, 6), Day(2026, 3, 5), false, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxCloser closer;
        page.started.clear();
        // The case before may have left its query unanswered, and a page that is still querying
        // ignores a new one, so both busy marks are cleared by hand.
        page.m_bQuerying = 0;
        page.m_pageBar.m_bBusy = FALSE;
        page.m_pageBar.m_nCurPage = c.barPage;
        SetDates(c.from, c.to);
        if (c.source == 1) { // the bar's page choice runs on the range of the query before it
            page.OnQuery(0);
            // 40 records make 4 pages, so page 3 is a valid choice. The query before it set the
            // bar back to page 1, so the page is set again afterwards.
            Answer(Result("ZE_RET_OK", "40", "").c_str());
            page.m_pageBar.m_nCurPage = c.barPage;
        }
        // Drops the download of the preparing query, so that started[0] is the one under test.
        page.started.clear();
        page.SendMessage(CDlgIntrest::WM_QUERY, c.source, 0);
        // No message box is expected for a sent query, so the condition stays false and the wait
        // is kept short. A refused range gets longer for its box to appear and be closed.
        PumpUntil([&] { return !closer.texts.empty(); }, c.sent ? 60 : 2000);
        EXPECT_EQ(page.m_pageBar.m_nCurPage, c.pageAfter);
        if (c.sent) {
            ASSERT_EQ(page.started.size(), 1u);
            EXPECT_EQ(CStringToUtf8(page.started[0].url), std::string(kBase) + c.url);
            EXPECT_EQ(page.started[0].file, CDlgIntrest::ReplyFilePath(page.m_nQuery));
            // Only the low byte is the page's request type; the rest of the value is masked out of
            // this comparison.
            EXPECT_EQ(page.started[0].type & 0xFF, CDlgIntrest::kRequestType);
            EXPECT_TRUE(page.m_bQuerying);
            EXPECT_TRUE(page.m_pageBar.m_bBusy);
            EXPECT_TRUE(closer.texts.empty());
            // A second query while this one runs is ignored.
            page.SendMessage(CDlgIntrest::WM_QUERY, 0, 0);
            EXPECT_EQ(page.started.size(), 1u);
        } else {
            EXPECT_TRUE(page.started.empty());
            ASSERT_EQ(closer.texts.size(), 1u);
            EXPECT_EQ(CStringToUtf8(closer.texts[0]), Text(31024));
            EXPECT_FALSE(page.m_bQuerying);
            EXPECT_FALSE(page.m_pageBar.m_bBusy);
        }
    }
}

// The page count is the total divided by 10, rounded up: 25 gives 3, 30 gives 3 and 1 gives 1. A
// total that is zero, negative, not a number or out of range leaves the old count of 7. The
// current page is lowered when it lies past the new end, as with 12 records, where page 5 becomes
// 2. Rows do not depend on the count: a bad total still lists its records, while a code other than
// ZE_RET_OK lists none.
TEST_F(DlgIntrestTest, RepliesFillTheGridAndCountThePages) {
    struct Case {
        const char* name;
        int pageBefore;
        const char* reply; // null: no reply file
        size_t rows;
        int pages, page;
    };
    const std::string total25 = Result("ZE_RET_OK", "25", Swaps(10));
    const std::string total30 = Result("ZE_RET_OK", "30", Swaps(10));
    const std::string total1 = Result("ZE_RET_OK", "1", Swaps(1));
    const std::string total0 = Result("ZE_RET_OK", "0", "");
    const std::string lowered = Result("ZE_RET_OK", "12", Swaps(2));
    const std::string emptyPage = Result("ZE_RET_OK", "25", "");
    const std::string otherCode = Result("ZE_RET_PARAM", "25", Swaps(3));
    const std::string noNumber = Result("ZE_RET_OK", "25x", Swaps(2));
    const std::string tooLarge = Result("ZE_RET_OK", "99999999999999999999", Swaps(2));
    const std::string negative = Result("ZE_RET_OK", "-5", Swaps(1));
    const std::string otherRoot = "<Rates>" + Swaps(2) + "</Rates>";
    const std::string malformed = "<Result Code=\"ZE_RET_OK\" TotalCount=\"25\"><Swap time=\"2026";
    const Case cases[] = {
        {"25 records: 3 pages", 1, total25.c_str(), 10, 3, 1},
        {"30 records: 3 pages", 2, total30.c_str(), 10, 3, 2},
        {"1 record: 1 page", 1, total1.c_str(), 1, 1, 1},
        {"no record: the count stays", 4, total0.c_str(), 0, 7, 4},
        {"page 5 of 12 records becomes page 2", 5, lowered.c_str(), 2, 2, 2},
        {"an empty page keeps the numbers", 3, emptyPage.c_str(), 0, 3, 3},
        {"another code: no rows, numbers kept", 4, otherCode.c_str(), 0, 7, 4},
        {"a count that is no number", 4, noNumber.c_str(), 2, 7, 4},
        {"a count out of range", 4, tooLarge.c_str(), 2, 7, 4},
        {"a negative count", 4, negative.c_str(), 1, 7, 4},
        {"another root element lists its records", 4, otherRoot.c_str(), 2, 7, 4},
        {"malformed XML", 4, malformed.c_str(), 0, 7, 4},
        {"no reply file", 4, nullptr, 0, 7, 4},
        {"an empty reply file", 4, "", 0, 7, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows of an earlier query are there before each reply.
        page.m_pageBar.m_nPageCount = 7;
        page.m_pageBar.m_nCurPage = c.pageBefore;
        page.OnQuery(1);
        // 70 records keep the count at 7, and the four rows make sure that an expected zero means
        // the grid was emptied, not that it never had rows.
        Answer(Result("ZE_RET_OK", "70", Swaps(4)).c_str());
        ASSERT_EQ(Rows().size(), 4u);
        page.OnQuery(1);
        // Clears away a file left under this query's number, so that the null case really finds
        // none.
        std::filesystem::remove(Path(CStringToUtf8(CDlgIntrest::ReplyFileName(page.m_nQuery))));
        Answer(c.reply);
        EXPECT_EQ(Rows().size(), c.rows);
        EXPECT_EQ(page.m_pageBar.m_nPageCount, c.pages);
        EXPECT_EQ(page.m_pageBar.m_nCurPage, c.page);
        // The status is the same for all cases, including malformed and absent replies: it follows
        // the download's success flag, not the content of the file.
        EXPECT_EQ(Status(), Text(15072));
        EXPECT_FALSE(page.m_bQuerying);
        EXPECT_FALSE(page.m_pageBar.m_bBusy);
    }
}

// The attributes come in another order than the columns, so they must be matched by name. Entities
// are decoded (&amp; becomes &), while "=1+1" stays plain text and is not worked out.
TEST_F(DlgIntrestTest, EachRecordFillsItsColumnsAsText) {
    page.OnQuery(1);
    Answer("<Result Code=\"ZE_RET_OK\" TotalCount=\"2\">"
           "<Swap time=\"2026-03-04\" code=\"XAG&amp;USD\" swap_long=\"-2.5\" swap_short=\"1.25\" interest_mode=\"1\"/>"
           "<Swap code=\"&lt;b&gt;X\" swap_long=\"=1+1\"/></Result>");
    // Columns by their headers: product, long swap, short swap, unit, date; absent attributes stay empty.
    const std::vector<Row> expected = {{"XAG&USD", "-2.5", "1.25", "1", "2026-03-04"}, {"<b>X", "=1+1", "", "", ""}};
    EXPECT_EQ(Rows(), expected);
    for (int row = 1; row <= 2; ++row) {
        EXPECT_EQ(page.m_grid.GetRowHeight(row), CDlgIntrest::kRowHeight);
        for (int col = 0; col < 5; ++col) {
            EXPECT_EQ(page.m_grid.GetItemBkColour(row, col), CDlgIntrest::kRowBack);
            EXPECT_EQ(page.m_grid.GetItemFgColour(row, col), CDlgIntrest::kRowText);
        }
    }
    EXPECT_EQ(CStringToUtf8(page.m_grid.GetItemText(0, 0)), Text(31300));
    EXPECT_EQ(CStringToUtf8(page.m_grid.GetItemText(0, 4)), Text(31312));
}

TEST_F(DlgIntrestTest, LargeRepliesAreCutOrNotRead) {
    page.OnQuery(1);
    Answer(Result("ZE_RET_OK", "1005", Swaps(1005)).c_str());
    // The grid stops at kMaxRows, but the page count still follows the total: 1005 records make
    // 101 pages.
    EXPECT_EQ(Rows().size(), static_cast<size_t>(CDlgIntrest::kMaxRows));

    // Over 1 MiB the file is not read at all.
    page.OnQuery(1);
    // The spaces alone fill 1 MiB, so the XML around them takes the file over the limit. They
    // stand inside the root element and leave it well formed, so size is the one reason to refuse
    // it.
    const std::string padding(1 << 20, ' ');
    Answer(Result("ZE_RET_OK", "3", Swaps(3) + padding).c_str());
    EXPECT_TRUE(Rows().empty());
    // Still the count of the reply before. Had this file been read, its total of 3 would have made
    // it 1.
    EXPECT_EQ(page.m_pageBar.m_nPageCount, 101);
}

TEST_F(DlgIntrestTest, FailuresTimeOutsAndLateReplies) {
    // A listed page first.
    page.OnQuery(0);
    Answer(Result("ZE_RET_OK", "3", Swaps(3)).c_str());
    ASSERT_EQ(Rows().size(), 3u);

    // A failed download keeps the rows.
    page.OnQuery(1);
    // A success flag of 0 keeps the listed rows, unlike a successful report without a file, which
    // empties the grid.
    Answer(nullptr, 0);
    EXPECT_EQ(Status(), Text(15069));
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_FALSE(page.m_bQuerying);
    EXPECT_FALSE(page.m_pageBar.m_bBusy);

    // A query that times out ends; a newer one runs and its rows survive the late reply of the first.
    page.OnQuery(1);
    const unsigned first = page.m_nQuery;
    // The timer message is sent directly, so the test does not have to wait for the real time-out.
    page.SendMessage(WM_TIMER, CDlgIntrest::kTimeoutTimer, 0);
    EXPECT_EQ(Status(), Text(15090));
    EXPECT_FALSE(page.m_bQuerying);
    EXPECT_FALSE(page.m_pageBar.m_bBusy);
    page.OnQuery(1);
    // The rest of the test relies on each query having its own number, as that is how the page
    // tells a late reply from the current one.
    ASSERT_NE(page.m_nQuery, first);
    AnswerAs(first, Result("ZE_RET_OK", "9", Swaps(9, "LATE")).c_str());
    EXPECT_EQ(Rows().size(), 3u) << "the late reply is dropped";
    EXPECT_TRUE(page.m_bQuerying) << "the newer query still runs";
    Answer(Result("ZE_RET_OK", "2", Swaps(2, "NEW")).c_str());
    ASSERT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Rows()[0][0], "NEW");
    // Sent again now that the newer query has finished: the late reply must be dropped by its
    // number, not merely because another query is running.
    AnswerAs(first, Result("ZE_RET_OK", "9", Swaps(9, "LATE")).c_str());
    ASSERT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Rows()[0][0], "NEW");

    // The worker of a query that timed out writes its reply after the newer query's worker wrote its own and before
    // the newer reply is read: the newer reply still lists its own rows, and both files are gone afterwards.
    page.OnQuery(1);
    const unsigned older = page.m_nQuery;
    page.SendMessage(WM_TIMER, CDlgIntrest::kTimeoutTimer, 0);
    page.OnQuery(1);
    const unsigned newer = page.m_nQuery;
    // Each query has its own reply file, so the older worker's later write cannot replace the
    // newer reply.
    WriteFile(CStringToUtf8(CDlgIntrest::ReplyFileName(newer)), Result("ZE_RET_OK", "2", Swaps(2, "NEWER")));
    WriteFile(CStringToUtf8(CDlgIntrest::ReplyFileName(older)), Result("ZE_RET_OK", "9", Swaps(9, "LATE")));
    page.SendMessage(WM_DOWNLOAD_COMPLETE, 1, CDlgIntrest::RequestTypeOf(newer));
    ASSERT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Rows()[0][0], "NEWER");
    // The rows of this report are ignored, but its file must still be removed, as the checks below
    // show.
    page.SendMessage(WM_DOWNLOAD_COMPLETE, 1, CDlgIntrest::RequestTypeOf(older));
    ASSERT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Rows()[0][0], "NEWER");
    EXPECT_FALSE(Exists(CStringToUtf8(CDlgIntrest::ReplyFileName(newer))));
    EXPECT_FALSE(Exists(CStringToUtf8(CDlgIntrest::ReplyFileName(older))));

    // With no newer query the late reply of the one that timed out is still listed.
    page.OnQuery(1);
    page.SendMessage(WM_TIMER, CDlgIntrest::kTimeoutTimer, 0);
    // Answer uses the page's latest number, which still belongs to the query that timed out. A
    // reply is accepted because its number is the latest, even though m_bQuerying was already
    // cleared.
    Answer(Result("ZE_RET_OK", "1", Swaps(1, "LATEST")).c_str());
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0][0], "LATEST");
}

// Language 1 moves the first date field 20 pixels left, and the second field and the button 35
// pixels, without changing their sizes. Languages 2 and 3 share the wider layout. The grid and the
// paging bar keep their places in all three.
TEST_F(DlgIntrestTest, EnglishMovesTheQueryControlsLeft) {
    struct Case {
        int urlLang;
        CRect from, to, button;
    };
    const Case cases[] = {
        {2, CRect(80, 24, 160, 44), CRect(245, 24, 325, 44), CRect(335, 24, 395, 44)},
        {3, CRect(80, 24, 160, 44), CRect(245, 24, 325, 44), CRect(335, 24, 395, 44)},
        {1, CRect(60, 24, 140, 44), CRect(210, 24, 290, 44), CRect(300, 24, 360, 44)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.urlLang);
        CClientConfig::GetInstance()->m_nUrlLang = c.urlLang;
        // Applies the layout to the page that already exists; setting the language number alone
        // would not move its controls.
        page.RefreshLanguage();
        EXPECT_EQ(ItemRect(page, CDlgIntrest::IDC_DATE_FROM), c.from);
        EXPECT_EQ(ItemRect(page, CDlgIntrest::IDC_DATE_TO), c.to);
        EXPECT_EQ(ItemRect(page, CDlgIntrest::IDC_QUERY), c.button);
        CRect client;
        page.GetClientRect(&client);
        EXPECT_EQ(client.Width(), 680);
        EXPECT_EQ(ItemRect(page, CDlgIntrest::IDC_GRID), CRect(10, 49, client.Width() - 10, client.Height() - 30));
        CRect bar;
        page.m_pageBar.GetWindowRect(&bar);
        page.ScreenToClient(&bar);
        EXPECT_EQ(bar, CRect(7, client.Height() - 29, client.Width() - 7, client.Height() - 2));
    }
}

TEST_F(DlgIntrestTest, PaintedPageShowsTheRows) {
    page.OnQuery(0);
    Answer(Result("ZE_RET_OK", "25", Swaps(4)).c_str());
    page.ShowWindow(SW_SHOW);
    PumpFor(50);
    Picture picture;
    ASSERT_TRUE(picture.Take(page.m_hWnd, "swap-page-rows"));
    // Counts exact colour matches, with the right and bottom edges left out, so blended edge
    // pixels of the text are not counted. The limits for text are therefore low.
    const auto count = [&](const CRect& box, COLORREF colour) {
        int n = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                n += picture.At(x, y) == colour;
        return n;
    };
    // The black strip behind the query controls, the labels' ink in it, and none of it outside.
    EXPECT_EQ(picture.At(500, 30), RGB(0, 0, 0));
    // A COLORREF holds blue in its high byte and red in its low one, so this value is cyan, not
    // yellow.
    const COLORREF label = 0xFFFF00;
    EXPECT_GT(count(CRect(10, 23, 80, 43), label), 10);
    EXPECT_GT(count(CRect(175, 23, 245, 43), label), 10);
    EXPECT_EQ(count(CRect(0, 53, picture.width, picture.height), label), 0);
    // Four data rows of 20 pixels under the header: their background and their text ink; below them none.
    const CRect grid = ItemRect(page, CDlgIntrest::IDC_GRID);
    const int headerBottom = grid.top + page.m_grid.GetRowHeight(0);
    // The box is drawn in a little from the grid's edges, so that borders and the right-hand
    // margin do not count as row colours.
    const CRect rows(grid.left + 2, headerBottom + 1, grid.right - 20, headerBottom + 4 * 20 - 1);
    EXPECT_GT(count(rows, CDlgIntrest::kRowBack), rows.Width() * rows.Height() / 2);
    EXPECT_GT(count(rows, CDlgIntrest::kRowText), 20);
    const CRect below(grid.left + 2, headerBottom + 4 * 20 + 2, grid.right - 20, grid.bottom - 2);
    EXPECT_EQ(count(below, CDlgIntrest::kRowText), 0);
    // The counter of the paging bar: page 1 of 3.
    EXPECT_EQ(page.m_pageBar.m_nPageCount, 3);
}

} // namespace
