#pragma once

// CFloatingToolbar: the semi-transparent bar of full-screen mode, 700 x 50 px at the top edge of the screen. At rest
// only its bottom 5 px show; when the mouse touches it, it slides down (timer 100) to offer the main menu's headings
// and five command icons, and slides up again when the mouse leaves. The icons post their commands to the owner
// (the main frame); a heading opens that pop-up of the main menu under it. Interface thread only.

#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/Wnd.h"

constexpr UINT_PTR FLOATBAR_TIMER_SLIDE = 100;

class CFloatingToolbar : public CWnd {
public:
    static constexpr int kWidth = 700;
    static constexpr int kHeight = 50;
    static constexpr BYTE kOpacity = 216;
    static constexpr int kVisibleAtRest = 5;
    static constexpr UINT kSlidePeriodMs = 20;
    static constexpr int kHeadingCount = 5;
    static constexpr int kIconCount = 5;
    static constexpr int kSlotCount = kHeadingCount + kIconCount;
    static constexpr UINT_PTR kFirstTool = 12345;

    CFloatingToolbar();
    ~CFloatingToolbar() override;

    // The layered pop-up (0, 0)-(700, 50) owned by pOwner, hidden, with its tips and registrations.
    BOOL Create(CWnd* pOwner);
    // Shown above every window but other topmost ones shown later (the full-screen frame is topmost).
    void ShowOverFrame();
    // Starts the slide down (into view) or up (5 px left showing).
    void StartSlide(bool bDown);
    // While visible: centred between left and right, top and height kept.
    void CenterOnFrame(int nLeft, int nRight);

    // Slots 0-4 the headings, 5-9 the icons, in client coordinates.
    CRect GetSlotRect(int nSlot) const { return m_rcSlots[nSlot]; }
    int GetHoverSlot() const { return m_nHoverSlot; }
    int GetSpeed() const { return m_nSpeed; }
    const CString& GetHeading(int nIndex) const { return m_strHeadings[nIndex]; }
    const CString& GetIconTip(int nIndex) const { return m_strTips[nIndex]; }
    // The command of icon slot nIndex (0-4).
    static UINT IconCommand(int nIndex);
    // A click on the heading opens its pop-up: the chart heading only while a chart host is active.
    BOOL IsHeadingAvailable(int nHeading) const;
    // The main-menu pop-up a heading opens: its position, one further behind the second pop-up while the chart
    // pop-up is inserted (nTradePopupPos 3).
    static int HeadingMenuPosition(int nHeading, int nTradePopupPos);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Opens the heading's pop-up of the main menu under it.
    void TrackHeadingMenu(int nHeading);

private:
    void LoadTexts();
    void LoadIcons();
    int SlotAt(CPoint point) const;
    CRect LogoRect() const;
    void PostToOwner(UINT nCommand);

    CRect m_rcSlots[kSlotCount];
    CString m_strHeadings[kHeadingCount];
    CString m_strTips[kIconCount];
    CImageList m_icons;
    CBitmap m_bmpLogo;     // the logo picture
    CBitmap m_bmpLogoArea; // 165: its size is the logo's double-click area
    CFont m_font;
    CToolTipCtrl m_tip;
    BOOL m_bHover = FALSE;
    int m_nHoverSlot = -1;
    int m_nSpeed = 0;
};
