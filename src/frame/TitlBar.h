#pragma once

// The main frame's own caption bar, in place of the system caption: from left to right the program logo
// (CTitleLogo), the menu bar moved into its slot, and the top bar (CTopLogoWnd: advertisement, real/demo switch,
// trade-list, mini-mode, minimise, maximise/restore and close buttons). Pressing the logo area or a free part of the
// top bar moves the frame and a double click there maximises or restores it; a click in the icon corner opens the
// frame's system menu, whose commands go to the frame as WM_SYSCOMMAND. All three follow the colour scheme and the
// language. Interface thread only.

#include "platform/CommandBars.h"
#include "platform/ToolBar.h"
#include "tradectrl/ImageObj.h"
#include "frame/TopLogoWnd.h"

class CFrameWnd;

class CTitleLogo : public CWnd {
public:
    // The normal logo and the light scheme's (the client configuration's pictures 4 and 5, else the program
    // folder's img/main-logo.png and img/main-logo-white.png).
    void LoadLogos();
    CImageObj m_imgLogo;
    CImageObj m_imgLogoWhite;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

class CTitlBar : public CToolBar {
public:
    static constexpr int kLogoWidth = 220;
    static constexpr int kIconLeft = 3;
    static constexpr int kIconRight = 19;
    static constexpr UINT kPlaceholderCommand = 123;

    // The bar at the top of the frame with its logo window and top bar; FALSE when a window cannot be made.
    BOOL Create(CFrameWnd* pFrame);
    // The frame's menu bar goes into the menu-bar slot (its window becomes the caption bar's child).
    void SetMenuBar(CMenuBar* pMenuBar);
    CMenuBar* GetMenuBar() const { return m_pMenuBar; }
    // Places the logo, the menu bar and the top bar.
    void RecalcLayout();
    int CalcHeight() const override { return m_nHeight; }

    // Opens the frame's system menu at a screen point; its command reaches the frame as WM_SYSCOMMAND.
    void ShowSystemMenu(CPoint ptScreen);

    CTopLogoWnd m_wndTopLogo;
    CRect m_rcLogo;
    CRect m_rcMenu;
    CRect m_rcTop;
    CRect m_rcIcon;
    CTitleLogo m_wndLogo;

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnSize(UINT nType, int cx, int cy) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CMenuBar* m_pMenuBar = nullptr;
    CFrameWnd* m_pFrame = nullptr;
};

// The caption's background colour (colour entry 6 of the current theme).
COLORREF CaptionColor();
// The frame the caption windows belong to starts a move, as a press on a caption does.
void StartFrameMove(CWnd* pFrame, CPoint ptScreen);
