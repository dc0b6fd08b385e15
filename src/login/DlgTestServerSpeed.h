#pragma once

// CDlgTestServerSpeed: the modal server speed test (template 451). Two grids, the quote sources of the feed and the
// trade servers, each measured by the dialog's own speed-test instance; delay, loss and a rating per server; the
// user picks a server of either list and reconnects to it. Interface thread only.

#include <array>
#include <memory>
#include <vector>

#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "platform/String.h"

class CGridCtrl;
class CGridCellBase;
class CPngButtonEx;
class ITestServerPerformance;
struct SpeedTestResult;

constexpr UINT WM_SPEEDDLG_START = WM_USER + 100;
constexpr UINT WM_SPEEDDLG_USE = WM_USER + 111;
constexpr UINT WM_SPEEDDLG_RETURN = WM_USER + 112;
constexpr UINT WM_SPEEDDLG_DONE = WM_USER + 5005; // lParam the library's kind

// One server of a list; -1 in the measures until a test measured it.
struct TestSvrSpeed_Server {
    CString strHost;
    WORD nPort = 0;
    int nDelay = -1;
    int nLost = -1;
    int nSent = -1;
};

// The rating text of a delay: 50336 under 50 ms, 50337 under 150, 50338 under 300, 50339 under 500, 50340 up to
// 9,999, else 50327 (too slow to use).
UINT SpeedRatingText(int nDelay);
// Lost probes in percent of the probes sent, truncated; lost probes with none sent count as 100 %.
int SpeedLossPercent(int nLost, int nSent);
// The loss column: "0" without a lost probe, "1" under 1 %, else the whole percent.
CString SpeedLossText(int nLost, int nSent);
// The comparison of two lines by the sort column: unmeasured lines go last in both directions and equal delays
// go by loss. Answers through nResult and TRUE when the lines decide it, FALSE when the grid's own comparison of
// the column's texts decides.
BOOL CompareSpeedLines(const TestSvrSpeed_Server& a, const TestSvrSpeed_Server& b, int nSortColumn, BOOL bAscending,
                       int& nResult);

class CDlgTestServerSpeed : public CDialog {
public:
    static constexpr UINT IDD = 451;
    static constexpr UINT IDC_QUOTE_GRID = 12001;
    static constexpr UINT IDC_TRADE_GRID = 12002;
    static constexpr int kListQuote = 0;
    static constexpr int kListTrade = 1;
    static constexpr int kColumnName = 1;
    static constexpr int kColumnDelay = 2;
    static constexpr int kColumnLoss = 3;
    static constexpr int kColumnRating = 4;

    explicit CDlgTestServerSpeed(CWnd* pParent = nullptr);
    ~CDlgTestServerSpeed() override;

    // Both lists from their server files, rows "---".
    void LoadServerLists();
    // Starts the test of a list unless it runs.
    void StartTest(int nList);
    // A finished test of the library's kind: results into the rows, then sorted by delay.
    void OnTestDone(int nKind);
    // Fills a list's rows from result records (the results of one test of the list).
    void ApplyResults(int nList, const std::vector<SpeedTestResult>& results);
    // A click on a data row (not column 0) selects it alone, a click on the selected row clears it.
    void OnGridClick(int nList, int nRow, int nColumn);
    // The selected row's servers are used (the dialog ends) or a message tells why not; TRUE when used.
    BOOL UseSelected();
    int GetSelectedRow(int nList) const;

    CGridCtrl* GetGrid(int nList) const { return m_grids[static_cast<std::size_t>(nList)].get(); }
    std::vector<TestSvrSpeed_Server>& GetLines(int nList) { return m_lines[static_cast<std::size_t>(nList)]; }
    BOOL IsTesting(int nList) const { return m_bTesting[static_cast<std::size_t>(nList)]; }
    // What the dialog does with a chosen server; replaceable by tests.
    void (*m_pfnUseQuote)(const CString& host, int port) = nullptr;
    void (*m_pfnUseTrade)(const CString& host, int port) = nullptr;
    int (*m_pfnMessage)(const CString& text) = nullptr;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Enter and Esc do not close the dialog: both go to the focused control as they are.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override {}
    // The close box (and the return button) end the dialog.
    void OnCancel() override;

protected:
    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;

private:
    void SetupGrid(int nList);
    void AddRow(int nList, int nLine);
    void ResetRows(int nList);
    void UpdateStartButton();
    void Layout(int cx, int cy);
    static int CompareRows(const CGridCellBase* p1, const CGridCellBase* p2, LPARAM data);

    ITestServerPerformance* m_pTest = nullptr;
    std::array<std::unique_ptr<CGridCtrl>, 2> m_grids;
    std::array<std::vector<TestSvrSpeed_Server>, 2> m_lines;
    std::array<BOOL, 2> m_bTesting{};
    CString m_strBestHost[2];
    int m_nBestPort[2] = {0, 0};
    std::unique_ptr<CPngButtonEx> m_pBtnStart;
    std::unique_ptr<CPngButtonEx> m_pBtnUse;
    std::unique_ptr<CPngButtonEx> m_pBtnReturn;
    CFont m_font;
};
