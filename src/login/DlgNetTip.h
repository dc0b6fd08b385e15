#pragma once

// CDlgNetTip: the small speech bubble over the status bar that says, in three lines, whether the trade-side data
// server, the market server and the trade session are connected, with dots running while a link comes back. A
// layered popup owned by the main window; it hides itself 5 s after everything is connected again. Interface
// thread only.

#include <memory>

#include "platform/Gdi.h"
#include "platform/String.h"
#include "platform/Wnd.h"

class CSkinButton;

constexpr UINT WM_NETTIP_CLOSE = WM_USER + 101;

class CDlgNetTip : public CWnd {
public:
    static constexpr UINT TIMER_HIDE = 100;
    static constexpr UINT TIMER_DOTS = 101;
    static constexpr UINT kHideDelayMs = 5000;
    static constexpr UINT kDotsPeriodMs = 500;
    static constexpr UINT IDC_CLOSE = 20001;
    static constexpr UINT kCloseBitmap = 440;

    CDlgNetTip();
    ~CDlgNetTip() override;

    // The popup at (0, 0), 500 x 36, owned by the main window; FALSE when it cannot be made.
    BOOL CreateTip(CWnd* pMainWnd);
    // Show 1: shown (unless the main window is minimised) with the dots running. Show 0 while the trade-side data
    // server is connected: hidden after 5 s (bDelayed 1) or at once.
    void Show(int bShow, int bDelayed);
    // The three lines as they are drawn now.
    const CString& GetLine(int nIndex) const { return m_strLines[nIndex]; }
    int GetTradeCounter() const { return m_nTradeCounter; }
    int GetMarketCounter() const { return m_nMarketCounter; }
    // Rebuilds the three lines from the connection state.
    void BuildLines();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;

private:
    void OnStateChanged();
    static bool AllConnected();

    CString m_strLines[3];
    int m_nTradeCounter = 0;
    int m_nMarketCounter = 0;
    CFont m_font;
    std::unique_ptr<CSkinButton> m_pBtnClose;
    CBitmap m_bmpClose;
};
