/*
 * Shows the swap rates of a date range, one page of the report at a time. OnQuery takes the range
 * and page number, builds the address and starts a download into an XML file; WM_DOWNLOAD_COMPLETE
 * brings the result to OnQueryReply, which has ParseReply fill the grid and the page bar.
 * m_bQuerying and the page bar's busy flag block a further query until a reply, a failure or the
 * timeout ends the current one. m_nQuery numbers the queries, and a reply counts only if its
 * request type matches the newest number.
 */
#include "trade/panes/DlgIntrest.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "core/AppDir.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/CoreMessages.h"
#include "core/DownloadJob.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/XmlDocument.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "platform/WindowDC.h"
#include "ui/grid/GridSkin.h"
#include "ui/skin/DlgMessage.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr UINT kTextCaption = 31333;
constexpr UINT kTextHeaders[] = {31300, 31303, 31306, 31309, 31312};
constexpr int kColumns = 5;
constexpr UINT kTextQuery = 15000;
constexpr UINT kTextFrom = 31336, kTextTo = 31339;
constexpr UINT kTextFailed = 15069, kTextQuerying = 15072, kTextTimedOut = 15090;
constexpr UINT kTextBadRange = 31024, kTextBadRangeCaption = 31018;
constexpr COLORREF kBackground = 0xC7D0D4;
// A COLORREF holds blue in its high byte and red in its low one, so this is cyan, not yellow.
constexpr COLORREF kLabelColour = 0xFFFF00;
constexpr int kWidth = 680, kHeight = 260;
constexpr int kButtonOffset = 20;
constexpr int kScrollRoom = 20;
constexpr std::size_t kMaxReplyBytes = 1 << 20;
// Keeps the page count within an int: even at one row per page, 1000000000 pages stay below
// 2147483647.
constexpr long long kMaxTotalCount = 1000000000LL;
constexpr UINT WM_HELP_REQUEST = 0x0053;

// The grid columns the reply's attributes fill, by their headers: product, long swap, short swap, unit, date.
struct Attribute {
    const char16_t* name;
    int column;
};
// The second member places the value, not the order of the entries: "time" comes first here but
// fills the last column.
constexpr Attribute kAttributes[] = {
    {u"time", 4}, {u"code", 0}, {u"swap_long", 1}, {u"swap_short", 2}, {u"interest_mode", 3}};

// Compares year, month and day only, so a time of day left in the pickers' values has no effect.
// Within one year, day 31 of month 1 against day 1 of month 2 gives -1, because the month decides
// before the day.
int CompareDays(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    const auto key = [](const SYSTEMTIME& t) { return std::make_tuple(t.wYear, t.wMonth, t.wDay); };
    return key(a) < key(b) ? -1 : (key(b) < key(a) ? 1 : 0);
}

CString DayText(const SYSTEMTIME& t) {
    CString text;
    text.Format(u"%04d-%02d-%02d", t.wYear, t.wMonth, t.wDay);
    return text;
}

bool EnglishLayout() {
    CClientConfig* config = CClientConfig::GetInstance();
    return config && config->m_nUrlLang == 1;
}

// The reply's TotalCount: a whole decimal number in range, else nothing.
bool ParseTotalCount(const CString& text, long long& total) {
    const std::string digits = CStringToUtf8(text);
    // strtoll would turn an empty text into 0 with the end pointer on the terminator, which the
    // check below would accept as a number.
    if (digits.empty())
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    const long long value = std::strtoll(digits.c_str(), &end, 10);
    // "250" passes; "250x" stops at the x and is refused, as is a number beyond the limit. "-5"
    // passes too, and ParseReply then ignores it because it is not above 0.
    if (errno != 0 || *end != '\0' || value > kMaxTotalCount || value < -kMaxTotalCount)
        return false;
    total = value;
    return true;
}

} // namespace

CDlgIntrest::CDlgIntrest() : IBaseSkinDialog(IDD) {}

CDlgIntrest::~CDlgIntrest() {
    // The page owns the job, made in OnInitDialog or, failing that, in StartDownload; deleting
    // null does nothing.
    delete m_pDownload;
}

void CDlgIntrest::DoDataExchange(CDataExchange* pDX) {
    IBaseSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, static_cast<int>(IDC_DATE_FROM), m_dateFrom);
    DDX_Control(pDX, static_cast<int>(IDC_DATE_TO), m_dateTo);
}

BOOL CDlgIntrest::OnInitDialog() {
    IBaseSkinDialog::OnInitDialog();
    SetWindowText(LoadLangText(kTextCaption));
    m_bmpButton.LoadBitmap(kButtonBitmap);
    CreateSongFont(m_fontBold, 12, FW_BOLD, ANSI_CHARSET);

    m_grid.Create(CRect(0, 0, 0, 0), this, IDC_GRID);
    SetupGrid(&m_grid, 0, kColumns, kTextHeaders[0]);

    m_buttonQuery.Create(LoadLangText(kTextQuery), CRect(0, 0, 0, 0), this, IDC_QUERY, WM_QUERY);
    m_buttonQuery.SetBitmap(static_cast<HBITMAP>(m_bmpButton.GetSafeHandle()), kButtonOffset, kButtonOffset, FALSE);
    m_buttonQuery.m_clrText = 0;
    m_buttonQuery.m_clrDisabledText = 0;
    m_buttonQuery.m_pCustomFont = &m_fontBold;

    for (CDateTimeCtrl* picker : {&m_dateFrom, &m_dateTo}) {
        picker->SetFormat(u"yyyy-MM-dd");
        picker->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_fontBold.GetSafeHandle()), TRUE);
    }

    // A page chosen before the first query asks for the pickers' first range.
    m_dateFrom.GetTime(&m_dayFrom);
    m_dateTo.GetTime(&m_dayTo);

    m_pageBar.Create(CDlgQueryPage::IDD, this);
    m_pageBar.ShowWindow(SW_SHOW);
    m_pageBar.m_nCurPage = 1;
    m_pageBar.m_strInfo.Empty();
    m_pageBar.m_nPageCount = 1;
    RepaintBar();
    if (!m_pDownload)
        m_pDownload = new DownloadJob();
    m_bQuerying = 0;

    // The controls were created with empty rectangles. The size change made here reaches OnSize,
    // which lays them out now that the grid exists, so this has to come after their creation.
    SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

// The pickers and the button stand further left in the English layout. The rest follows the client
// size: at 680 by 260 the grid is 660 by 181 with five columns of (680 - 20 - 20) / 5 = 128
// pixels, and the page bar starts at 231, one pixel below the grid.
void CDlgIntrest::LayoutControls() {
    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    const bool english = EnglishLayout();
    const auto place = [](CWnd& wnd, int x, int y, int cx, int cy) {
        if (wnd.GetSafeHwnd())
            wnd.MoveWindow(x, y, cx, cy, TRUE);
    };
    place(m_dateFrom, english ? 60 : 80, 24, 80, 20);
    place(m_dateTo, english ? 210 : 245, 24, 80, 20);
    place(m_buttonQuery, english ? 300 : 335, 24, 60, 20);
    place(m_grid, 10, 49, w - 20, h - 79);
    // The five columns share the grid's width, less room for its scroll bar.
    if (m_grid.GetSafeHwnd() && w > 20 + kScrollRoom)
        for (int col = 0; col < kColumns; ++col)
            m_grid.SetColumnWidth(col, (w - 20 - kScrollRoom) / kColumns);
    place(m_pageBar, 7, h - 29, w - 14, 27);
}

void CDlgIntrest::OnSize(UINT nType, int cx, int cy) {
    IBaseSkinDialog::OnSize(nType, cx, cy);
    m_rcClose = CRect(cx - 20, 3, cx - 5, 18);
    // Sizes that arrive before OnInitDialog has created the grid skip the layout.
    if (m_grid.GetSafeHwnd())
        LayoutControls();
}

void CDlgIntrest::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CMemDCLy mem(&dc, client);
    DrawSkinFrame(&mem, kBackground, FALSE);
    mem.FillSolidRect(CRect(7, 22, client.Width() - 7, 52), RGB(0, 0, 0));
    DrawSkinText(this, LoadLangText(kTextFrom), CRect(10, 23, 80, 43), kLabelColour, &mem, 0, TRUE);
    DrawSkinText(this, LoadLangText(kTextTo), CRect(175, 23, 245, 43), kLabelColour, &mem, 0, TRUE);
}

void CDlgIntrest::RepaintBar() {
    if (m_pageBar.GetSafeHwnd())
        m_pageBar.Invalidate();
}

LRESULT CDlgIntrest::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_QUERY:
        return OnQuery(wParam);
    case WM_DOWNLOAD_COMPLETE:
        return OnQueryReply(wParam, lParam);
    // Answering TRUE without the base class lets the activation change go on but keeps Windows
    // from drawing its standard caption over the skin. The help request is swallowed the same way.
    case WM_NCACTIVATE:
    case WM_HELP_REQUEST:
        return TRUE;
    default:
        return IBaseSkinDialog::WindowProc(message, wParam, lParam);
    }
}

// The number is passed through the request type and back, as OnQueryReply gets it from the
// message, so both sides arrive at the same file name.
CString CDlgIntrest::ReplyFileName(unsigned nQuery) {
    CString name;
    name.Format(u"config/RateOfInterest-%u.xml", QueryNumberOf(RequestTypeOf(nQuery)));
    return name;
}

CString CDlgIntrest::ReplyFilePath(unsigned nQuery) {
    return GetAppDir() + ReplyFileName(nQuery);
}

void CDlgIntrest::StartDownload(const CString& strUrl, const CString& strFile, int nRequestType) {
    if (!m_pDownload)
        m_pDownload = new DownloadJob();
    m_pDownload->StartGetToFile(strUrl, strFile, nRequestType, m_hWnd);
}

LRESULT CDlgIntrest::OnQuery(WPARAM wParam) {
    if (m_bQuerying)
        return 0;
    UpdateData(TRUE);
    SetTimer(kTimeoutTimer, kTimeoutMs);
    m_bQuerying = 1;
    m_pageBar.m_bBusy = TRUE;
    // A wParam of 1 is a page change: it keeps the page bar's number and the range of the last
    // query, even if the pickers have been moved since. Any other value starts again at page 1
    // with the pickers' range.
    if (wParam != 1) {
        m_pageBar.m_nCurPage = 1;
        RepaintBar();
        m_dateFrom.GetTime(&m_dayFrom);
        m_dateTo.GetTime(&m_dayTo);
        if (CompareDays(m_dayFrom, m_dayTo) > 0) {
            ShowMessageBox(LoadLangText(kTextBadRange), MB_ICONEXCLAMATION, LoadLangText(kTextBadRangeCaption));
            // A refused range must undo the flags and the timer set above, or the page would stay
            // busy until the timeout.
            m_bQuerying = 0;
            m_pageBar.m_bBusy = FALSE;
            KillTimer(kTimeoutTimer);
            return 0;
        }
    }
    m_pageBar.m_strInfo.Empty();
    RepaintBar();
    const CString url = BuildQueryUrl();
    // Raised before the file name and request type are formed, as both are built from it; from
    // here on replies to earlier queries no longer match.
    ++m_nQuery;
    // Each query has a reply file of its own: the worker of an older query, which nothing cancels, can never write
    // over the reply of a newer one.
    const CString file = ReplyFilePath(m_nQuery);
    // Removes a leftover of the same name, so that ParseReply cannot take old contents for this
    // query's reply.
    DeleteFile(file);
    StartDownload(url, file, RequestTypeOf(m_nQuery));
    return 0;
}

CString CDlgIntrest::BuildQueryUrl() const {
    CString base = GetPrivateProfileString(u"REPORT", u"URL", u"", CConfig::GetInstance()->GetServerIniPath());
    if (base.GetLength() > 259)
        base = base.Left(259);
    // The report lists the symbols' daily rates and needs no account: the login stays empty.
    CString url;
    // page_count carries the rows wanted per page, not a number of pages; ParseReply divides the
    // total by the same kPageSize.
    url.Format(u"%s/rpt_swap.ucs?Login=&page_no=%d&page_count=%d&BeginTime=%s&EndTime=%s&by=desc", base,
               m_pageBar.m_nCurPage, kPageSize, DayText(m_dayFrom), DayText(m_dayTo));
    return url;
}

// Common end of a failed and a timed-out query. It leaves the grid's rows as they are and does not
// stop the timer, which both callers have done before.
void CDlgIntrest::EndQuery(UINT nStatusText) {
    m_bQuerying = 0;
    m_pageBar.m_bBusy = FALSE;
    m_pageBar.m_strInfo = LoadLangText(nStatusText);
    RepaintBar();
}

LRESULT CDlgIntrest::OnQueryReply(WPARAM wParam, LPARAM lParam) {
    const unsigned query = QueryNumberOf(static_cast<int>(lParam));
    const CString file = ReplyFilePath(query);
    // A late reply loses its file but touches neither the timer nor the busy flags, which belong
    // to the query now running.
    if (static_cast<int>(lParam) != RequestTypeOf(m_nQuery)) {
        WriteLog(2, u"swap page: reply of an earlier query (type %d) dropped", static_cast<int>(lParam));
        DeleteFile(file);
        return 0;
    }
    KillTimer(kTimeoutTimer);
    if (wParam == 0) {
        EndQuery(kTextFailed);
        return 0;
    }
    m_pageBar.m_strInfo = LoadLangText(kTextQuerying);
    RepaintBar();
    ParseReply(file);
    DeleteFile(file);
    m_bQuerying = 0;
    m_pageBar.m_bBusy = FALSE;
    return 0;
}

void CDlgIntrest::ParseReply(const CString& file) {
    // Cleared before anything is checked, so a reply that cannot be used leaves an empty list
    // instead of the previous page's rows.
    m_grid.DeleteNonFixedRows();
    CString text, status;
    XmlDocument doc;
    bool readable = false;
    std::error_code error;
    // The error_code form does not throw. When the size cannot be read, the chain goes on to
    // LoadFileText, whose failure is then logged.
    const auto size = std::filesystem::file_size(ResolvePathNative(file), error);
    if (!error && size > kMaxReplyBytes)
        WriteLog(2, u"swap page: the reply is larger than %d bytes and is not read", static_cast<int>(kMaxReplyBytes));
    else if (!XmlDocument::LoadFileText(file, text, status))
        WriteLog(2, u"swap page: the reply cannot be read (%s)", status);
    else if (!doc.ParseText(text))
        WriteLog(2, u"swap page: the reply is not well-formed XML (%s)", doc.GetParseError());
    else
        readable = true;
    // Only a root named Result is checked for its code and total; under another root name the Swap
    // rows are listed directly. A bad TotalCount is logged but does not keep the rows from being
    // listed.
    if (readable && doc.FindElement(nullptr)) {
        bool listRows = true;
        if (doc.GetTagName(doc.GetCurElem()) == u"Result") {
            const CString code = doc.GetAttribute(u"Code");
            if (code != u"ZE_RET_OK") {
                WriteLog(2, u"swap page: the report answered %s", code);
                listRows = false;
            } else {
                long long total = 0;
                if (!ParseTotalCount(doc.GetAttribute(u"TotalCount"), total))
                    WriteLog(2, u"swap page: TotalCount \"%s\" is no number in range", doc.GetAttribute(u"TotalCount"));
                else if (total > 0) {
                    // Rounds up, so a partly filled last page counts: with 20 rows per page, 41
                    // rows give (41 + 19) / 20 = 3.
                    const int pages = static_cast<int>((total + kPageSize - 1) / kPageSize);
                    m_pageBar.m_nPageCount = pages;
                    if (m_pageBar.m_nCurPage > pages)
                        m_pageBar.m_nCurPage = pages;
                    RepaintBar();
                }
            }
        }
        if (listRows) {
            // Steps into the root, so that the loop below walks the Swap elements among its
            // children.
            doc.EnterElem();
            int rows = 0;
            while (doc.FindElement(u"Swap")) {
                // Tested only after another Swap has been found, so a reply with exactly kMaxRows
                // rows is shown whole and logs nothing.
                if (rows == kMaxRows) {
                    WriteLog(2, u"swap page: the reply lists more than %d rows; the rest is not shown", kMaxRows);
                    break;
                }
                const int row = m_grid.InsertRow(u"", -1);
                ++rows;
                for (const Attribute& attribute : kAttributes)
                    m_grid.SetItemText(row, attribute.column, doc.GetAttribute(attribute.name));
                for (int col = 0; col < kColumns; ++col) {
                    m_grid.SetItemBkColour(row, col, kRowBack);
                    m_grid.SetItemFgColour(row, col, kRowText);
                }
                m_grid.SetRowHeight(row, kRowHeight);
            }
        }
    }
    // Posted, not sent: the grid scrolls to its top once this message has been dealt with and the
    // new rows are in place.
    m_grid.PostMessage(WM_VSCROLL, SB_TOP, 0);
    m_grid.Invalidate();
}

void CDlgIntrest::SetHeaders() {
    for (int col = 0; col < kColumns; ++col)
        m_grid.SetItemText(0, col, LoadLangText(kTextHeaders[col]));
}

// The layout is run again because the pickers' places depend on the language, and the whole page
// is repainted because OnPaint draws the two date labels itself. Listed rows and the page bar's
// text stay until the next query.
void CDlgIntrest::RefreshLanguage() {
    if (!m_hWnd)
        return;
    SetWindowText(LoadLangText(kTextCaption));
    SetHeaders();
    m_buttonQuery.SetText(LoadLangText(kTextQuery));
    m_buttonQuery.Invalidate();
    LayoutControls();
    m_grid.Invalidate();
    Invalidate();
}

void CDlgIntrest::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kTimeoutTimer) {
        // A window timer repeats until it is killed, and one timeout per query is wanted. The
        // download itself goes on: its reply is still listed if no newer query has started by
        // then.
        KillTimer(kTimeoutTimer);
        EndQuery(kTextTimedOut);
    }
    IBaseSkinDialog::OnTimer(nIDEvent);
}
