#pragma once

// CDlgIntrest: the swap-rate page (dialog 1690), a skinned pop-up that looks up the daily swap records of a date
// range on the report web site, ten to a page. A query downloads the reply to a file of its own
// (config/RateOfInterest-<number>.xml, removed once read), the rows fill the grid and the paging bar under it counts
// the pages and chooses the next one. At most one query runs; it ends with its reply, the failure of the download
// or a 60-second time-out. Queries are numbered: a reply of an older query (one that timed out before a newer
// query started) is dropped with its file, and never touches the newer query's file. The session controller makes the
// page hidden, shows it on request and hides it when the trading session is reset. Interface thread only.

#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "prefs/DlgQueryPage.h"
#include "ui/grid/GridCtrl2.h"
#include "ui/skin/BaseSkinDialog.h"
#include "ui/skin/SkinButton.h"

class DownloadJob;

class CDlgIntrest : public IBaseSkinDialog {
public:
    static constexpr UINT IDD = 1690;
    static constexpr UINT IDC_DATE_FROM = 1350;
    static constexpr UINT IDC_DATE_TO = 1351;
    static constexpr UINT IDC_GRID = 46930;
    static constexpr UINT IDC_QUERY = 46931;
    static constexpr UINT kButtonBitmap = 1679;
    static constexpr UINT WM_QUERY = WM_USER + 111; // wParam 1: a page of the bar; otherwise a new query
    static constexpr UINT_PTR kTimeoutTimer = 133;
    static constexpr UINT kTimeoutMs = 60000;
    static constexpr int kPageSize = 10;
    static constexpr int kRequestType = 6;
    static constexpr int kMaxRows = 1000;
    static constexpr COLORREF kRowBack = 0x1A1A1A;
    static constexpr COLORREF kRowText = 0xC7CCD0;
    static constexpr int kRowHeight = 20;

    CDlgIntrest();
    ~CDlgIntrest() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Re-texts the caption, the headers and the button after a language switch and lays the controls out again.
    void RefreshLanguage();
    void LayoutControls();
    // Starts a query: wParam 1 for the page the bar has set, anything else for a new query from page 1.
    LRESULT OnQuery(WPARAM wParam);
    // The download's report: wParam 1 with the reply file written, 0 when the fetch failed; lParam the request
    // type, which carries the query's number.
    LRESULT OnQueryReply(WPARAM wParam, LPARAM lParam);
    // The report URL with the current page, the page size and both dates.
    CString BuildQueryUrl() const;
    // Fills the grid from a reply file and takes the page count from it.
    void ParseReply(const CString& file);

    // The reply file of query number n: its name under the program folder, and its path.
    static CString ReplyFileName(unsigned nQuery);
    static CString ReplyFilePath(unsigned nQuery);
    // The request type of query number n: the page's type in the low byte, the number above it.
    static int RequestTypeOf(unsigned nQuery) { return kRequestType | static_cast<int>((nQuery & 0xFFFFFFu) << 8); }
    static unsigned QueryNumberOf(int nRequestType) { return (static_cast<unsigned>(nRequestType) >> 8) & 0xFFFFFFu; }

    int m_bQuerying = 0;
    CFont m_fontBold;
    CBitmap m_bmpButton;
    CtrlDll::CGridCtrl2 m_grid;
    CSkinButton m_buttonQuery;
    CDateTimeCtrl m_dateFrom;
    CDateTimeCtrl m_dateTo;
    CDlgQueryPage m_pageBar;
    DownloadJob* m_pDownload = nullptr;
    unsigned m_nQuery = 0; // number of the latest query started

protected:
    // Hands the download to the job; tests answer in its place.
    virtual void StartDownload(const CString& strUrl, const CString& strFile, int nRequestType);

    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnTimer(UINT_PTR nIDEvent) override;

private:
    void SetHeaders();
    void EndQuery(UINT nStatusText);
    void RepaintBar();
    SYSTEMTIME m_dayFrom{};
    SYSTEMTIME m_dayTo{};
};
