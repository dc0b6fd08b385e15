#pragma once

// CTopLogoWnd: the right part of the main frame's caption bar. From the right: close, maximise/restore, minimise,
// mini-mode, the real/demo switch (a text button, "游客" for a visitor) and the trade-list button, and left of them
// the advertisement picture (still or GIF) with its link. Its free parts move the frame and a double click there
// maximises or restores it, as the caption bar's logo area does. Interface thread only.

#include "platform/Gdi.h"
#include "platform/Wnd.h"
#include "tradectrl/ImageObj.h"
#include "ui/skin/GifPlayer.h"
#include "ui/skin/PngButtonEx.h"

// Messages the top bar's buttons post to it.
constexpr UINT WM_TOPBAR_MINIMIZE = WM_USER + 717;
constexpr UINT WM_TOPBAR_MAXIMIZE = WM_USER + 718;
constexpr UINT WM_TOPBAR_CLOSE = WM_USER + 719;
constexpr UINT WM_TOPBAR_MINI_MODE = WM_USER + 730;
constexpr UINT WM_TOPBAR_TRADE_LIST = WM_USER + 739;
constexpr UINT WM_TOPBAR_SWITCH = WM_USER + 740;
// The switch menu's commands.
constexpr UINT ID_SWITCH_TO_REAL = 1825;
constexpr UINT ID_SWITCH_TO_DEMO = 1826;

class CTopLogoWnd : public CWnd {
public:
    // Buttons, from the right.
    enum Button { kClose, kMaximize, kMinimize, kMiniMode, kSwitch, kTradeList, kButtonCount };
    static constexpr UINT kButtonIds[kButtonCount] = {10003, 10002, 10001, 10004, 10010, 10015};
    static constexpr int kAdWidth = 210;
    static constexpr int kAdHeight = 25;

    CTopLogoWnd();
    ~CTopLogoWnd() override;

    BOOL Create(const RECT& rect, CWnd* pParent);
    // The switch button's caption: text 7163 for a demo account, else 7160.
    void UpdateSwitchText();
    // Every image button takes its look for the scheme (the maximise button also by the frame's state).
    void ApplyColorScheme(int nScheme);
    int GetScheme() const { return m_nScheme; }
    // The advertisement of position 101 for the account's environment.
    void ShowAdPicture();
    // The switch button's menu, in the interface's language: the real environment's item for a demo account, the
    // demo environment's otherwise.
    static void BuildSwitchMenu(CMenu& menu);

    // The image resource of a button for a scheme (0 for the switch, which has none).
    static UINT ButtonImage(Button button, int nScheme, BOOL bMaximized);
    // Whether a client point is on one of the five right-hand buttons (close to the switch).
    BOOL IsOnRightButtons(CPoint point) const;

    CFont m_font;
    CPngButtonEx m_buttons[kButtonCount];
    CRect m_rcButtons[kButtonCount];
    CString m_strAdLink;
    CString m_strAdFile;
    CImageObj m_adPicture;
    CGifPlayer m_adGif;
    CRect m_rcAd;
    int m_nAdMode = 0; // 0 none, 1 still picture, 2 GIF
    BOOL m_bHover = FALSE;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnSize(UINT nType, int cx, int cy) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnMouseLeave() override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;

private:
    CWnd* Frame() const;
    void OnMaximizeButton();
    void ShowSwitchMenu();
    BOOL IsOverLinkedAd(CPoint point) const;
    int m_nScheme = 0;
};

// A visitor is logged in (the application's flag).
BOOL IsVisitorLogin();
