/*
 * Runs a dialog that measures the quote and the trade servers and lets the user switch to a
 * measured one. The lists come from the INI files; the test library reports the end of a test with
 * WM_SPEEDDLG_DONE, after which the results are fetched, matched to the lines by host and port,
 * written into the grids and sorted. Each grid row carries the index of its line as the data of
 * column 0 and its usable mark as the data of the rating column. Results, sorting and the final
 * choice go through these, because row numbers change with a sort.
 */
#include "login/DlgTestServerSpeed.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <list>
#include <string>

#include "core/AppDir.h"
#include "core/Config.h"
#include "ui/grid/GridPublic.h"
#include "core/IniFile.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/TradeDraw.h"
#include "core/UserUsageHabit.h"
#include "login/DlgLogin.h"
#include "login/LoginWndManager.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/WindowDC.h"
#include "speedtest/TestServerPerformance.h"
#include "ui/grid/GridCtrl.h"
#include "core/ColorManager.h"
#include "ui/skin/DlgMessage.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/PngButtonEx.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr UINT kTextTitle = 50328;
constexpr UINT kTextStart = 50324;
constexpr UINT kTextTesting = 50323;
constexpr UINT kTextReturn = 50330;
constexpr UINT kTextUse = 50334;
constexpr UINT kTextStrip = 50321;
constexpr UINT kTextQuoteLine = 50325;
constexpr UINT kTextTradeLine = 50326;
constexpr UINT kTextTimeout = 50327;
constexpr UINT kTextRecommended = 50335;
constexpr UINT kTextNoneSelected = 50343;
constexpr UINT kTextNotUsable = 50345;
// One entry for each grid column; 0 gives the narrow first column an empty title.
constexpr UINT kHeaders[] = {0, 50318, 50320, 50319, 50332};
constexpr int kWidths[] = {25, 120, 120, 120, 118};
constexpr const char16_t* kSourceDown = u"数据源断开";
constexpr const char16_t* kNotMeasured = u"---";
constexpr UINT kPngLight = 640;
constexpr UINT kPngDark = 645;
constexpr int kColourBack = 48;
constexpr int kColourButtonText = 93; // reads on both themes' button faces (the back colour 48 would not)
constexpr int kColourHover = 89;
constexpr int kColourFixed = 91;
constexpr int kColourRow = 94;
constexpr int kColourText = 98;
constexpr int kColourSelected = 100;
constexpr COLORREF kStripFace = 0xEDF5FF;
constexpr COLORREF kStripFrame = 0xA8A3E1;
constexpr COLORREF kStripText = RGB(200, 30, 40); // 5.3:1 on the strip (a lighter red read at 2.7:1)
// Controls of the template that are hidden. The buttons made in OnInitDialog use the ids 1227,
// 1229 and 1230 from this list again.
constexpr UINT kHiddenControls[] = {1227, 1229, 1230, 1228, 1231, 1232, 1086};

// The library numbers the kinds the other way round.
int KindOfList(int list) {
    return list == CDlgTestServerSpeed::kListQuote ? SPEEDTEST_KIND_QUOTE : SPEEDTEST_KIND_TRADE;
}

CString Key(const char16_t* name, int n) {
    CString key;
    key.Format(u"%s%d", name, n);
    return key;
}

// The column's own comparison: text by character codes, integers, or numbers equal within 0.0001; "---" reads
// as 0.
int CompareCellTexts(const CString& a, const CString& b, DWORD type) {
    if (type == GV_COL_INTEGER || type == GV_COL_DECIMAL) {
        const double x = std::atof(CStringToUtf8(a).c_str()), y = std::atof(CStringToUtf8(b).c_str());
        if (type == GV_COL_INTEGER) {
            const long long i = static_cast<long long>(x), j = static_cast<long long>(y);
            return i < j ? -1 : (i > j ? 1 : 0);
        }
        // Without the tolerance, two numbers that differ just by their floating-point remainder
        // would not count as equal: 12.00001 and 12.00002 tie here.
        if (std::fabs(x - y) < 0.0001)
            return 0;
        return x < y ? -1 : 1;
    }
    // The order goes by code units and knows nothing of numbers inside a name, so "Line10" comes
    // before "Line2". The result is brought down to -1, 0 or 1, as compare may give other values.
    const int c = std::u16string(a.GetString()).compare(b.GetString());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

// The bounds belong to the next class except for the last one: 49 gives 50336, 50 gives 50337, 500
// to 9999 give 50340, and 10000 counts as a timeout. It expects a measured delay, since the -1 of
// an unmeasured line would fall into the first class.
UINT SpeedRatingText(int nDelay) {
    if (nDelay < 50)
        return 50336;
    if (nDelay < 150)
        return 50337;
    if (nDelay < 300)
        return 50338;
    if (nDelay < 500)
        return 50339;
    if (nDelay <= 9999)
        return 50340;
    return kTextTimeout;
}

// Cut and not rounded: 1 lost of 3 gives 33, and 1 lost of 200 gives 0. It serves the comparison
// of lines; what the user reads comes from SpeedLossText.
int SpeedLossPercent(int nLost, int nSent) {
    if (nLost <= 0)
        return 0;
    if (nSent <= 0)
        return 100; // lost probes and none sent: all of them were lost
    return static_cast<int>(static_cast<double>(nLost) / nSent * 100.0);
}

CString SpeedLossText(int nLost, int nSent) {
    if (nLost <= 0)
        return u"0";
    const double percent = nSent <= 0 ? 100.0 : static_cast<double>(nLost) / nSent * 100.0;
    // A loss below one percent is shown as 1, so a line that lost a probe does not read as free of
    // loss: 1 of 200 gives "1". From one percent on the figure is cut: 5 of 200 is 2.5 and gives
    // "2".
    if (percent < 1.0)
        return u"1";
    CString text;
    text.Format(u"%d", static_cast<int>(percent));
    return text;
}

// Decides the cases that the cell texts cannot decide. TRUE means nResult holds the order; FALSE
// leaves nResult alone, and CompareRows goes on to compare the texts.
BOOL CompareSpeedLines(const TestSvrSpeed_Server& a, const TestSvrSpeed_Server& b, int nSortColumn, BOOL bAscending,
                       int& nResult) {
    // Names are compared as text, whether the lines were measured or not.
    if (nSortColumn == CDlgTestServerSpeed::kColumnName)
        return FALSE;
    const bool unmeasuredA = a.nDelay == -1, unmeasuredB = b.nDelay == -1;
    if (unmeasuredA || unmeasuredB) {
        // The sign turns with the direction. With a grid that reverses the order for a descending
        // sort, unmeasured lines stay behind the measured ones both ways; their "---" would read
        // as 0 and put them in front as the quickest.
        if (unmeasuredA && unmeasuredB)
            nResult = 0;
        else if (unmeasuredA)
            nResult = bAscending ? 1 : -1;
        else
            nResult = bAscending ? -1 : 1;
        return TRUE;
    }
    // Of two lines with the same delay the one with less loss is the smaller: 40 ms with 0 percent
    // comes before 40 ms with 3 percent.
    if (nSortColumn == CDlgTestServerSpeed::kColumnDelay && a.nDelay == b.nDelay) {
        const int la = SpeedLossPercent(a.nLost, a.nSent), lb = SpeedLossPercent(b.nLost, b.nSent);
        nResult = la < lb ? -1 : (la > lb ? 1 : 0);
        return TRUE;
    }
    return FALSE;
}

CDlgTestServerSpeed::CDlgTestServerSpeed(CWnd* pParent) : CDialog(IDD, pParent) {
    CreateSongFont(m_font, -13, FW_NORMAL, DEFAULT_CHARSET, DEFAULT_QUALITY, DEFAULT_PITCH);
}

CDlgTestServerSpeed::~CDlgTestServerSpeed() {
    if (m_pTest) {
        // Uninit has to come while the interface can still be called. The object came from the
        // library and goes back through its own release function, so it is not deleted here.
        m_pTest->Uninit();
        ReleaseTestServerPerformanceInterface(m_pTest);
        m_pTest = nullptr;
    }
}

BOOL CDlgTestServerSpeed::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResText(kTextTitle));
    // This has to run before the buttons are made: they take over three of these ids, and the loop
    // could then find and hide the new buttons.
    for (UINT id : kHiddenControls)
        if (CWnd* wnd = GetDlgItem(static_cast<int>(id)))
            wnd->ShowWindow(SW_HIDE);
    const UINT png = CUserUsageHabit::GetInstance()->m_nTheme == 1 ? kPngLight : kPngDark;
    CColorManager* colours = CColorManager::GetInstance();
    // The size given here does not matter, as Layout places each button below.
    auto makeButton = [&](std::unique_ptr<CPngButtonEx>& button, UINT text, UINT id, UINT message) {
        button = std::make_unique<CPngButtonEx>();
        button->Create(LoadResText(text), CRect(0, 0, 75, 24), this, id, message);
        button->m_Image.SetImage(png, 3);
        button->m_pTextFont = &m_font;
        button->m_clrText = colours->GetColor(kColourButtonText);
        button->m_clrBk = colours->GetColor(kColourHover);
    };
    makeButton(m_pBtnStart, kTextStart, 1227, WM_SPEEDDLG_START);
    makeButton(m_pBtnReturn, kTextReturn, 1229, WM_SPEEDDLG_RETURN);
    makeButton(m_pBtnUse, kTextUse, 1230, WM_SPEEDDLG_USE);
    for (int list : {kListQuote, kListTrade})
        SetupGrid(list);
    CRect rc;
    GetClientRect(&rc);
    // A size message that came before this point found no grids and buttons to move, so the layout
    // is done once by hand.
    Layout(rc.Width(), rc.Height());

    m_pTest = GetTestServerPerformanceInterface();
    if (m_pTest) {
        m_pTest->Init();
        // The window is set as the receiver before a test can start, so the end of a test has
        // somewhere to be reported.
        m_pTest->SetNotify(m_hWnd, WM_SPEEDDLG_DONE);
        m_pTest->Prepare();
        m_pTest->SetFlag(1);
    }
    // The rows must be there before the tests: ResetRows and ApplyResults work on the rows already
    // in the grid and add none.
    LoadServerLists();
    StartTest(kListQuote);
    StartTest(kListTrade);
    return TRUE;
}

void CDlgTestServerSpeed::SetupGrid(int nList) {
    auto grid = std::make_unique<CGridCtrl>();
    grid->Create(CRect(0, 0, 10, 10), this, nList == kListQuote ? IDC_QUOTE_GRID : IDC_TRADE_GRID);
    std::vector<CString> titles;
    for (UINT id : kHeaders)
        titles.push_back(id ? LoadResText(id) : CString());
    CGridPublic::GetInstance()->SetupGrid(titles, grid.get());
    for (int col = 0; col < 5; ++col)
        grid->SetColumnWidth(col, kWidths[col]);
    // The type of a column picks the comparison in CompareCellTexts.
    grid->SetColumnDataType(kColumnName, GV_COL_TEXT);
    grid->SetColumnDataType(kColumnDelay, GV_COL_DECIMAL);
    grid->SetColumnDataType(kColumnLoss, GV_COL_INTEGER);
    CColorManager* colours = CColorManager::GetInstance();
    grid->SetGridBkColor(colours->GetColor(kColourRow));
    for (int col = 0; col < 5; ++col) {
        // Row 0 holds the titles. The servers start at row 1, which is why the loops over rows in
        // the other methods start there.
        grid->SetItemBkColour(0, col, colours->GetColor(kColourFixed));
        grid->SetItemFgColour(0, col, colours->GetColor(kColourText));
    }
    // CompareRows takes the column from the grid and not from an argument, so it has to be set
    // before the first sort.
    grid->SetSortColumn(kColumnDelay);
    m_grids[static_cast<std::size_t>(nList)] = std::move(grid);
}

void CDlgTestServerSpeed::AddRow(int nList, int nLine) {
    CGridCtrl* grid = GetGrid(nList);
    const int row = grid->InsertRow(u"");
    // The index into GetLines moves with the row when the grid is sorted; the row number would not
    // lead back to the same server.
    grid->SetItemData(row, 0, nLine);
    grid->SetItemState(row, 0, grid->GetItemState(row, 0) & ~GVIS_SELECTED);
    CString name;
    // The user sees a number and not the host. It counts from 1, so the line with index 0 is shown
    // as number 1.
    name.Format(u"%s%d", LoadResText(nList == kListQuote ? kTextQuoteLine : kTextTradeLine).GetString(), nLine + 1);
    grid->SetItemText(row, kColumnName, name);
    for (int col = kColumnDelay; col <= kColumnRating; ++col)
        grid->SetItemText(row, col, kNotMeasured);
    // 0 means not usable. UseSelected turns such a row down until a result has set the mark to 1.
    grid->SetItemData(row, kColumnRating, 0);
    CColorManager* colours = CColorManager::GetInstance();
    for (int col = 0; col < 5; ++col) {
        grid->SetItemBkColour(row, col, colours->GetColor(kColourRow));
        grid->SetItemFgColour(row, col, colours->GetColor(kColourText));
    }
    grid->SetItemSelectedBkColour(row, -1, colours->GetColor(kColourSelected));
}

void CDlgTestServerSpeed::LoadServerLists() {
    // Rows and lines are emptied together, because the rows hold indexes into the lines.
    for (int list : {kListQuote, kListTrade}) {
        if (CGridCtrl* grid = GetGrid(list))
            grid->DeleteNonFixedRows();
        GetLines(list).clear();
    }
    if (m_pTest)
        m_pTest->SetAccount(CString());
    CConfig* config = CConfig::GetInstance();
    const CString barfeed = config->GetEnvConfigDir() + u"/barfeed.ini";
    // A missing file or section reads as a count of 0 and gives an empty grid.
    const int quotes = IniReadInt(barfeed, u"stocksvr", u"count", 0);
    for (int n = 1; n <= quotes; ++n) {
        TestSvrSpeed_Server line;
        line.strHost = IniReadString(barfeed, u"stocksvr", Key(u"IP", n));
        line.nPort = static_cast<WORD>(IniReadInt(barfeed, u"stocksvr", Key(u"port", n), 0));
        GetLines(kListQuote).push_back(line);
    }
    CString tradeFile = GetAppDir() + u"config/" + config->GetUserName() + u"/qdsvr.ini";
    // The account's own list goes first. Without a user name or without that file the shared
    // server file is read, which has the same section and keys.
    if (config->GetUserName().IsEmpty() || !PathFileExists(tradeFile))
        tradeFile = config->GetServerIniPath();
    const int trades = IniReadInt(tradeFile, u"QDGAMESVR", u"count", 0);
    for (int n = 1; n <= trades; ++n) {
        TestSvrSpeed_Server line;
        line.strHost = IniReadString(tradeFile, u"QDGAMESVR", Key(u"host", n));
        line.nPort = static_cast<WORD>(IniReadInt(tradeFile, u"QDGAMESVR", Key(u"port", n), 0));
        GetLines(kListTrade).push_back(line);
    }
    for (int list : {kListQuote, kListTrade}) {
        if (!GetGrid(list))
            continue;
        for (int i = 0; i < static_cast<int>(GetLines(list).size()); ++i)
            AddRow(list, i);
        GetGrid(list)->Invalidate();
    }
}

// Puts the rows back to unmeasured before a test. The usable marks go back to 0 as well, so a row
// cannot be chosen on the strength of an earlier test while a new one runs.
void CDlgTestServerSpeed::ResetRows(int nList) {
    CGridCtrl* grid = GetGrid(nList);
    for (int row = 1; grid && row < grid->GetRowCount(); ++row) {
        for (int col = kColumnDelay; col <= kColumnRating; ++col)
            grid->SetItemText(row, col, kNotMeasured);
        grid->SetItemData(row, kColumnRating, 0);
    }
}

void CDlgTestServerSpeed::UpdateStartButton() {
    if (!m_pBtnStart || !m_pBtnStart->m_hWnd)
        return;
    // One button starts both tests, so it stays disabled until neither list is being measured.
    const bool running = m_bTesting[0] || m_bTesting[1];
    m_pBtnStart->SetWindowText(LoadResText(running ? kTextTesting : kTextStart));
    m_pBtnStart->EnableButton(running ? FALSE : TRUE);
}

void CDlgTestServerSpeed::StartTest(int nList) {
    // A list under test is not started a second time; OnTestDone clears the flag.
    if (m_bTesting[static_cast<std::size_t>(nList)])
        return;
    ResetRows(nList);
    // Set before the request, so an end reported straight away clears the flag and does not come
    // before it is set.
    m_bTesting[static_cast<std::size_t>(nList)] = TRUE;
    UpdateStartButton();
    if (!m_pTest)
        return;
    m_pTest->SetSelectMode(0);
    m_pTest->SetDemo(CConfig::GetInstance()->m_bDemo ? 1 : 0);
    // Request takes a result list for a start too. What it holds here is dropped; the results are
    // fetched in OnTestDone.
    SpeedTestResultList discarded;
    m_pTest->Request(SPEEDTEST_START, KindOfList(nList), &discarded);
}

void CDlgTestServerSpeed::OnTestDone(int nKind) {
    // The library's number is turned back into the dialog's list, the reverse of KindOfList. A
    // kind other than the quote kind is taken as trade.
    const int list = nKind == SPEEDTEST_KIND_QUOTE ? kListQuote : kListTrade;
    m_bTesting[static_cast<std::size_t>(list)] = FALSE;
    UpdateStartButton();
    SpeedTestResultList results;
    if (m_pTest)
        m_pTest->Request(SPEEDTEST_FETCH_RESULTS, nKind, &results);
    ApplyResults(list, std::vector<SpeedTestResult>(results.begin(), results.end()));
}

void CDlgTestServerSpeed::ApplyResults(int nList, const std::vector<SpeedTestResult>& results) {
    CGridCtrl* grid = GetGrid(nList);
    if (!grid)
        return;
    CString& bestHost = m_strBestHost[nList];
    int& bestPort = m_nBestPort[nList];
    // Emptied first, so a test without a best server keeps no recommendation from the one before.
    // The port -1 matches no line, since the ports of the lines are read as 0 to 65535.
    bestHost.Empty();
    bestPort = -1;
    for (const SpeedTestResult& r : results) {
        if (r.nBest) {
            bestHost = r.strHost;
            bestPort = r.nPort;
            break;
        }
    }
    std::vector<TestSvrSpeed_Server>& lines = GetLines(nList);
    for (int row = 1; row < grid->GetRowCount(); ++row) {
        // An earlier sort may have moved the rows, so the line is found through the stored index.
        const auto index = static_cast<std::size_t>(grid->GetItemData(row, 0));
        if (index >= lines.size())
            continue;
        TestSvrSpeed_Server& line = lines[index];
        // Host and port are compared together, as one host can be listed with several ports.
        auto found = std::find_if(results.begin(), results.end(), [&](const SpeedTestResult& r) {
            return r.strHost == line.strHost && r.nPort == line.nPort;
        });
        if (found == results.end()) {
            grid->SetItemText(row, kColumnDelay, kNotMeasured);
            grid->SetItemText(row, kColumnLoss, kNotMeasured);
            grid->SetItemText(row, kColumnRating, LoadResText(kTextTimeout));
            // -1 marks the line as unmeasured for CompareSpeedLines, which puts it behind the
            // measured ones. The usable mark is not written here; the row relies on the 0 from
            // ResetRows.
            line.nDelay = line.nLost = line.nSent = -1;
            continue;
        }
        const int delay = static_cast<int>(found->nDelay);
        CString text;
        text.Format(u"%d", delay);
        grid->SetItemText(row, kColumnDelay, text);
        grid->SetItemText(row, kColumnLoss,
                          SpeedLossText(static_cast<int>(found->nLost), static_cast<int>(found->nSent)));
        const UINT rating = SpeedRatingText(delay);
        CString ratingText = LoadResText(rating);
        int usable = rating == kTextTimeout ? 0 : 1;
        // A quick answer is not enough for a quote server: unless nSource is 1, the rating is
        // replaced by the text for a lost source and the line cannot be chosen, however short its
        // delay.
        if (nList == kListQuote && found->nSource != 1) {
            ratingText = kSourceDown;
            usable = 0;
        }
        line.nDelay = delay;
        line.nLost = static_cast<int>(found->nLost);
        line.nSent = static_cast<int>(found->nSent);
        // Added to usable lines alone, so the best server gets no recommendation when its source
        // is down.
        if (usable && line.strHost == bestHost && line.nPort == bestPort)
            ratingText += u"(" + LoadResText(kTextRecommended) + u")";
        grid->SetItemText(row, kColumnRating, ratingText);
        grid->SetItemData(row, kColumnRating, usable);
    }
    // Sorted last, because CompareRows reads both the stored figures and the cell texts, and these
    // must be the new ones for each row.
    grid->SortItems(&CDlgTestServerSpeed::CompareRows, kColumnDelay, TRUE, reinterpret_cast<LPARAM>(this), FALSE);
    grid->Invalidate();
}

// The grid calls this for each pair of cells, with the dialog passed as data. The grid pointer
// tells which list the rows belong to. CompareSpeedLines is asked first; when it leaves the case
// open, the texts of the sort column decide.
int CDlgTestServerSpeed::CompareRows(const CGridCellBase* p1, const CGridCellBase* p2, LPARAM data) {
    auto* dlg = reinterpret_cast<CDlgTestServerSpeed*>(data);
    CGridCtrl* grid = p1 ? p1->GetGrid() : nullptr;
    if (!dlg || !grid || !p2)
        return 0;
    const int list = grid == dlg->GetGrid(kListQuote) ? kListQuote : kListTrade;
    const std::vector<TestSvrSpeed_Server>& lines = dlg->GetLines(list);
    const auto i1 = static_cast<std::size_t>(grid->GetItemData(p1->GetRow(), 0));
    const auto i2 = static_cast<std::size_t>(grid->GetItemData(p2->GetRow(), 0));
    const int column = grid->GetSortColumn();
    int result = 0;
    if (i1 < lines.size() && i2 < lines.size() &&
        CompareSpeedLines(lines[i1], lines[i2], column, grid->GetSortAscending(), result))
        return result;
    return CompareCellTexts(grid->GetItemText(p1->GetRow(), column), grid->GetItemText(p2->GetRow(), column),
                            grid->GetColumnDataType(column));
}

// The selection is kept in the state of the cell in column 0. The first marked row counts; -1
// means that none is marked or that there is no grid.
int CDlgTestServerSpeed::GetSelectedRow(int nList) const {
    CGridCtrl* grid = GetGrid(nList);
    for (int row = 1; grid && row < grid->GetRowCount(); ++row)
        if (grid->GetItemState(row, 0) & GVIS_SELECTED)
            return row;
    return -1;
}

void CDlgTestServerSpeed::OnGridClick(int nList, int nRow, int nColumn) {
    CGridCtrl* grid = GetGrid(nList);
    // Clicks on the titles and on the first column leave the selection as it is.
    if (!grid || nRow < 1 || nRow >= grid->GetRowCount() || nColumn < 1)
        return;
    // Read before the loop below clears the marks. A click on a marked row therefore leaves
    // nothing selected, and a click on another row moves the single mark there.
    const bool wasSelected = (grid->GetItemState(nRow, 0) & GVIS_SELECTED) != 0;
    for (int row = 1; row < grid->GetRowCount(); ++row)
        grid->SetItemState(row, 0, grid->GetItemState(row, 0) & ~GVIS_SELECTED);
    if (!wasSelected)
        grid->SetItemState(nRow, 0, grid->GetItemState(nRow, 0) | GVIS_SELECTED);
    grid->Invalidate();
}

BOOL CDlgTestServerSpeed::UseSelected() {
    // The callback, when one is set, takes the place of the message box. The switch to a server
    // below works the same way, with the login window as the default.
    auto message = [&](UINT text) {
        if (m_pfnMessage)
            m_pfnMessage(LoadResText(text));
        else
            ShowMessageBox(LoadResText(text), 0, m_hWnd);
    };
    // A row in one of the lists is enough; with a row in both, both servers are changed.
    const int quoteRow = GetSelectedRow(kListQuote), tradeRow = GetSelectedRow(kListTrade);
    if (quoteRow < 0 && tradeRow < 0) {
        message(kTextNoneSelected);
        return FALSE;
    }
    // Both picks are checked before either is used, so an unusable trade server cannot stop the
    // work after the quote server was already switched.
    for (int list : {kListQuote, kListTrade}) {
        const int row = list == kListQuote ? quoteRow : tradeRow;
        if (row >= 0 && GetGrid(list)->GetItemData(row, kColumnRating) == 0) {
            message(kTextNotUsable);
            return FALSE;
        }
    }
    for (int list : {kListQuote, kListTrade}) {
        const int row = list == kListQuote ? quoteRow : tradeRow;
        if (row < 0)
            continue;
        const auto index = static_cast<std::size_t>(GetGrid(list)->GetItemData(row, 0));
        if (index >= GetLines(list).size())
            continue;
        const TestSvrSpeed_Server& line = GetLines(list)[index];
        if (list == kListQuote) {
            if (m_pfnUseQuote)
                m_pfnUseQuote(line.strHost, line.nPort);
            else if (CLoginWndManager* holder = CLoginWndManager::GetInstance())
                if (CDlgLogin* login = holder->PeekLoginDlg())
                    login->UseQuoteServer(line.strHost, line.nPort);
        } else {
            if (m_pfnUseTrade)
                m_pfnUseTrade(line.strHost, line.nPort);
            else if (CLoginWndManager* holder = CLoginWndManager::GetInstance())
                if (CDlgLogin* login = holder->PeekLoginDlg())
                    login->UseTradeServer(line.strHost, line.nPort);
        }
    }
    // Without a window there is no dialog to end; the choice has been handed on all the same.
    if (m_hWnd)
        EndDialog(IDOK);
    return TRUE;
}

BOOL CDlgTestServerSpeed::PreTranslateMessage(MSG* pMsg) {
    // FALSE lets the key go on as a plain message. Passing by the base class keeps Enter from
    // pressing a default button and Escape from closing the dialog.
    if (pMsg && pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
        return FALSE;
    return CDialog::PreTranslateMessage(pMsg);
}

void CDlgTestServerSpeed::OnCancel() {
    EndDialog(IDCANCEL);
}

LRESULT CDlgTestServerSpeed::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SPEEDDLG_START:
        StartTest(kListQuote);
        StartTest(kListTrade);
        return 0;
    case WM_SPEEDDLG_USE:
        UseSelected();
        return 0;
    case WM_SPEEDDLG_RETURN:
        EndDialog(IDCANCEL);
        return 0;
    case WM_SPEEDDLG_DONE:
        // The end message carries the library's kind number in lParam.
        OnTestDone(static_cast<int>(lParam));
        return 0;
    case WM_NOTIFY: {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        // Notifications from other controls go on to the base class.
        if (!nm || (nm->hdr.idFrom != IDC_QUOTE_GRID && nm->hdr.idFrom != IDC_TRADE_GRID))
            break;
        const int list = nm->hdr.idFrom == IDC_QUOTE_GRID ? kListQuote : kListTrade;
        if (nm->hdr.code == static_cast<UINT>(NM_CLICK)) {
            OnGridClick(list, nm->iRow, nm->iColumn);
            return 0;
        }
        // A double click on the titles sorts by the column and direction the grid holds at that
        // moment. It uses CompareRows, so the rules for unmeasured lines and equal delays hold
        // here too.
        if (nm->hdr.code == static_cast<UINT>(NM_DBLCLK) && nm->iRow == 0) {
            CGridCtrl* grid = GetGrid(list);
            grid->SortItems(&CDlgTestServerSpeed::CompareRows, grid->GetSortColumn(), grid->GetSortAscending(),
                            reinterpret_cast<LPARAM>(this), FALSE);
            grid->Invalidate();
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CDlgTestServerSpeed::Layout(int cx, int cy) {
    const int top = 34, bottom = cy - 45;
    // The grids share the height between 34 pixels at the top and 45 at the bottom, with a gap of
    // 15. For cy = 500 the bottom is 455 and half is (455 - 34 - 15) / 2 = 203; the second grid
    // then runs from 252 to 455.
    const int half = (bottom - top - 15) / 2;
    // In a window too low for the grids they stay where they are, and the buttons are still
    // placed.
    if (half > 0) {
        if (GetGrid(kListQuote))
            GetGrid(kListQuote)->MoveWindow(6, top, cx - 12, half);
        if (GetGrid(kListTrade))
            GetGrid(kListTrade)->MoveWindow(6, top + half + 15, cx - 12, half);
    }
    const int y = cy - 34, h = 24;
    if (m_pBtnStart && m_pBtnStart->m_hWnd)
        m_pBtnStart->MoveWindow(10, y, 75, h);
    if (m_pBtnUse && m_pBtnUse->m_hWnd)
        m_pBtnUse->MoveWindow(10 + 75 + 22, y, 90, h);
    if (m_pBtnReturn && m_pBtnReturn->m_hWnd)
        m_pBtnReturn->MoveWindow(cx - 10 - 75, y, 75, h);
}

void CDlgTestServerSpeed::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    // A minimised window reports a size of 0 by 0, which would put the buttons at negative places.
    if (cx > 0 && cy > 0)
        Layout(cx, cy);
}

void CDlgTestServerSpeed::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy mem(&dc, rc);
    mem.FillSolidRect(&rc, CColorManager::GetInstance()->GetColor(kColourBack));
    CRect strip(6, 3, rc.right - 6, 28);
    CBrush face(kStripFace);
    CPen frame(PS_SOLID, 1, kStripFrame);
    CBrush* oldBrush = mem.SelectObject(&face);
    CPen* oldPen = mem.SelectObject(&frame);
    mem.RoundRect(&strip, CPoint(3, 3));
    // The brush and the pen are destroyed before the memory DC, and GDI does not delete an object
    // that is still selected, so the old ones go back first.
    mem.SelectObject(oldBrush);
    mem.SelectObject(oldPen);
    CTradeDraw::GetInstance();
    // The shared font is used when the global drawing object exists; otherwise the dialog's own
    // font serves.
    CFont* old = mem.SelectObject(g_pTradeDraw ? g_pTradeDraw->GetFont(2) : &m_font);
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextColor(kStripText);
    mem.DrawText(LoadResText(kTextStrip), &strip, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    mem.SelectObject(old);
}
