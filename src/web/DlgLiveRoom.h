#pragma once

// CDlgLiveRoom: the live-room pane (dialog 770) in the lower left corner of the screen. Collapsed (260 x 90) it is
// a bar with the start time and title of a broadcast; expanded (820 x 420) it shows a reminder card for a broadcast
// about to start, or a browser (which only ever shows the blank page). The session controller holds it hidden,
// hands it the broadcast (SetLiveInfo) and shows it; the pane paints every text itself and hides its statics.
// Interface thread only.

#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "trading/LiveList.h"
#include "ui/skin/SkinButton.h"
#include "web/QDHtmlView.h"

// Click messages of the pane's two buttons.
constexpr UINT WM_LIVEROOM_TOGGLE = WM_USER + 3101;
constexpr UINT WM_LIVEROOM_CLOSE = WM_USER + 3102;

// The pane's screen rectangle: 5 pixels from the left, 25 pixels above the task bar (the screen's height less the
// work area's bottom; with the task bar on another edge that is 0 and the pane stands above the work area).
CRect LiveRoomPlacement(BOOL bCollapsed, const CRect& rcScreen, const CRect& rcWorkArea);

class CDlgLiveRoom : public CDialog {
public:
    static constexpr UINT IDD = 770;
    static constexpr UINT IDC_BROWSER = 791;
    static constexpr UINT IDC_LINK = 790;
    static constexpr UINT IDC_TITLE = 792;
    static constexpr UINT IDC_TOGGLE = 2001;
    static constexpr UINT IDC_CLOSE = 2002;

    // Hover codes: collapsed 1 title, 2 link, 3 toggle, 4 close; expanded 5 toggle, 6 close, 7 and 8 the card's
    // buttons.
    enum Layout {
        RC_TITLE,
        RC_TOGGLE,
        RC_CLOSE,
        RC_START_LABEL,
        RC_START_TIME,
        RC_LINK,
        RC_TITLE_LABEL,
        RC_TITLE_TEXT,
        RC_CAPTION_BAR,
        RC_CARD,
        RC_CARD_HEAD,
        RC_CARD_LABEL,
        RC_CARD_VALUE,
        RC_CARD_BUTTON1,
        RC_CARD_BUTTON2,
        RC_COUNT
    };

    CDlgLiveRoom();
    ~CDlgLiveRoom() override;

    BOOL OnInitDialog() override;

    // Keeps the broadcast; with the reminder set the pane expands to the reminder card.
    void SetLiveInfo(int bHideLink, int bReminder, const LiveRoomInfo& info);
    // Applies m_bCollapsed: button faces, the browser, the placement.
    void UpdateState();
    void GetPlacement(RECT* pRect) const;
    // The hover code at a client point (also stored in m_nHover, a change repainting).
    int HitTest(CPoint point);

    CRect m_rcLayout[RC_COUNT];
    int m_nHover = 0;
    int m_bCollapsed = 1;
    int m_bHideLink = 0;
    int m_bReminder = 0;
    LiveRoomInfo m_liveInfo;
    CString m_strStartTime;
    CString m_strLecturer;
    CString m_strTitle;
    CQDHtmlView m_htmlView;
    CSkinButton m_buttonToggle;
    CSkinButton m_buttonClose;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    LRESULT OnNcHitTest(CPoint point) override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

private:
    void ShowBlankPage();
    void SetFaces(UINT nToggle);

    CFont m_fontBold;
    CFont m_fontNormal;
    CBitmap m_bmpToggleCollapsed;
    CBitmap m_bmpCloseCollapsed;
    CBitmap m_bmpToggleExpanded;
    CBitmap m_bmpCloseExpanded;
    CBrush m_brushWhite;
};
