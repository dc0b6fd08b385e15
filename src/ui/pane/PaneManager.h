#pragma once

// CPaneManager: the main view's child that holds the trade-list pane while it is docked in a band at the view's
// bottom, moves it into the floating window (CDragWnd) and back on request (WM_USER+620: 1 float, 2 dock, 3 close,
// 180 re-lay the floating window out), and tells the main view how high the band is (220 px in the small size
// mode, 420 in the large one; 0 while floating or closed). One instance, a member of the main view, reachable
// through GetInstance while it lives.
//
// Docked: the content is a child of the manager and fills it. Floating: the content lives in the floating
// window. Closed: neither shows it. Requests without a usable window change nothing. Interface thread only.

#include "platform/Wnd.h"

class CDragWnd;

// The window the manager is a child of (the main view): told the height of the docked band it keeps free at its
// bottom.
class IPaneManagerHost {
public:
    virtual void SetBottomReserve(int nHeight) = 0;

protected:
    ~IPaneManagerHost() = default;
};

constexpr UINT WM_PANE_MANAGER_REQUEST = WM_USER + 620;
constexpr WPARAM PANE_FLOAT = 1;
constexpr WPARAM PANE_DOCK = 2;
constexpr WPARAM PANE_CLOSE = 3;
constexpr WPARAM PANE_RELAYOUT = 180;
// The pane's state report (WM_USER+1 code 133, lParam the new state).
constexpr WPARAM PANE_STATE_REPORT = 133;

class CPaneManager : public CWnd {
public:
    static constexpr int kStateFloating = 1;
    static constexpr int kStateDocked = 2;
    static constexpr int kStateClosed = 3;
    static constexpr int kMinWidth = 1130;
    static constexpr int kLargeHeight = 420;
    static constexpr int kSmallHeight = 220;
    static constexpr UINT kControlId = 1;
    static constexpr DWORD kStyle = 0x56010000;
    // Theme colours of the band at the top.
    static constexpr int kBandColor = 1616;
    static constexpr int kTopLineColor = 1622;
    static constexpr int kSecondLineColor = 1621;
    static constexpr int kBandHeight = 5;

    CPaneManager();
    ~CPaneManager() override;
    static CPaneManager* GetInstance();

    // The child of the main view (control id 1, empty rectangle); pHost is told the docked band's height.
    BOOL Create(CWnd* pParent, IPaneManagerHost* pHost);
    // A request as WM_USER+620 carries it; answers 1.
    LRESULT OnPaneRequest(WPARAM nState, CWnd* pWnd);
    // The floating window's window size less its client size, with 30 added to the height; (0, 0) without one.
    CSize GetFrameBorder() const;
    // The docked band's height of the size mode.
    int DockedHeight() const { return m_nSizeMode ? m_nSmallHeight : kLargeHeight; }

    CWnd* m_pContent = nullptr; // the docked pane; null when none
    int m_nReserved1 = 0;
    int m_nReserved2 = 0;
    CDragWnd* m_pFloatWnd = nullptr; // set by CDragWnd::Create
    CRect m_rcFloat;                 // the content's screen rectangle when it left the floating window
    int m_nState = kStateDocked;
    int m_nPrevState = 0;
    int m_nSizeMode = 1;               // 1 small, 0 large
    int m_nSmallHeight = kSmallHeight; // the small mode's band, as the user last dragged it
    IPaneManagerHost* m_pHost = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI) override;

private:
    // The docked place is given up: the band's height becomes 0.
    void ReleaseDocked();
    void NotifyContent(LPARAM nState);
};
