#pragma once

// CDlgIndentTop: the trade-list pane's caption bar (dialog 272), a child at the pane's top shown while it is
// docked: the title and two buttons that ask the pane manager to float or dock the pane (WM_USER+901) and to close
// it (WM_USER+902). It keeps no state of its own: the pane manager's state comes with report 133.

#include "platform/Dialog.h"
#include "ui/skin/SkinButton.h"

class CPaneManager;

class CDlgIndentTop : public CDialog {
public:
    static constexpr UINT IDD = 272;
    static constexpr UINT kFloatButtonId = 20002;
    static constexpr UINT kCloseButtonId = 20003;

    CDlgIndentTop();

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT OnFloatButton();
    LRESULT OnCloseButton();
    LRESULT OnDataNotify(WPARAM code, LPARAM value);
    void ApplyButtonTheme();
    void SetButtonTheme(CSkinButton& button, bool light);

    CSkinButton m_buttonFloat;
    CSkinButton m_buttonClose;
    CBitmap m_bmpButton;
    // The window of the pane manager (requests WM_USER+620) and its state: 1 floating, 2 docked, 3 closed. The
    // pane manager's report (code 133) gives the state; a button press reads both from the pane manager itself,
    // which is made with the main window, after the pane.
    HWND m_hPaneManager = nullptr;
    int m_nPaneState = 2;
    int m_nSizeMode = 1; // the pane's size-mode flag handed over with a float request

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;

private:
    void PlaceButtons(int top);
    // The main view's pane manager, its window and state taken over; null without one.
    CPaneManager* FindPaneManager();
};
