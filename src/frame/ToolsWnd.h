#pragma once

// CToolsWnd: the chart tool strip, a 24 px band of picture buttons over the main chart host. It is a child of the
// main view, shown while the mouse is over the tools view and hidden when the mouse leaves it. Its buttons collapse
// and expand the quote-list and tick-view columns, switch the chart combination, toggle the lines every chart host
// draws (deal line, deal average line, pending-order line, ask and bid lines; program-wide switches kept in the
// user's "ChartParas" settings), toggle the empty space right of the newest bar, open the indicator manager and
// refresh the chart hosts. The K-line chart host's menu posts its line commands here too (WM_USER+101).
// Interface thread only.

#include <vector>

#include "platform/Controls.h"
#include "platform/Wnd.h"
#include "tradectrl/RVWButton.h"

class CKLineView;
class CMainView;

constexpr UINT WM_STRIP_COMMAND = WM_USER + 101;   // wParam: command 101-113
constexpr UINT WM_STRIP_COMBINATION = WM_USER + 102;
constexpr UINT WM_STRIP_DEAL_TOGGLE = WM_USER + 103;
constexpr UINT WM_STRIP_POSITION = WM_USER + 104;
constexpr UINT WM_STRIP_RESERVED = WM_USER + 105;
constexpr UINT WM_STRIP_COLUMN = WM_USER + 106;    // wParam: 1001 tick view, 1002 quote list

class CToolsWnd : public CWnd {
public:
    static constexpr int kHeight = 24;
    static constexpr int kButtonSize = 22;
    static constexpr int kButtonCount = 9;
    static constexpr WPARAM kColumnTickView = 1001;
    static constexpr WPARAM kColumnQuoteList = 1002;
    static constexpr UINT kIndicatorManagerCommand = 33333;
    // Chart combination values of the menu (the number of chart hosts).
    static constexpr int kSingleChart = 1;
    static constexpr int kTwoCharts = 2;
    static constexpr int kFourCharts = 4;

    CToolsWnd();
    ~CToolsWnd() override;

    // The strip as a hidden child of pParent (the main view), its buttons and tip.
    BOOL Create(CWnd* pParent);
    // The strip's look for the theme: background and the buttons' pictures of the theme's image folder.
    void ApplyTheme(BOOL bLight);
    COLORREF GetBackColor() const { return m_clrBack; }

    // The deal line on or off for every chart host; the pending-order line follows it.
    void SetDealLine(BOOL bOn);
    void SetDealAverageLine(BOOL bOn);
    // The main view's chart combination: the number of registered chart hosts when it is 1, 2 or 4, else 0.
    static int GetChartCombination(CMainView* pView);
    // Applies a choice of the combination menu (1, 2 or 4) and stores the chart mode; FALSE for another value.
    BOOL ApplyCombination(int nChoice);

    CRVWButton* FindButton(UINT nID);
    const std::vector<int>& GetCombinationChoices() const { return m_lastChoices; }
    BOOL GetDealToggle() const { return m_bDealToggle; }
    BOOL GetPositionToggle() const { return m_bPositionToggle; }
    // The pointer is on the strip (it hides when the pointer leaves).
    BOOL IsMouseOver() const { return m_bTracking; }
    // The tip text shown for the button under the pointer (empty over no button).
    const CString& GetTipText() const { return m_strTip; }

    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override { return TRUE; }
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnMouseLeave() override;

private:
    void OnCommand101(UINT nCommand);
    void ShowCombinationMenu();
    // The combination menu's choice (0 when none).
    int TrackCombinationMenu(CMenu& menu, CPoint point);
    void ToggleDeal();
    void TogglePosition();
    void ToggleColumn(WPARAM nColumn);
    void ResetLines();
    void LoadTipTexts();
    CMainView* MainView() const;

    CToolTipCtrl m_tip;
    CRVWButton m_buttons[kButtonCount];
    BOOL m_bTracking = FALSE;
    BOOL m_bDealToggle = TRUE;
    BOOL m_bPositionToggle = TRUE;
    COLORREF m_clrBack = 0x141414;
    CString m_strTip;
    std::vector<int> m_lastChoices; // the last two choices of the combination menu, newest last
};

// Every chart host registered in the view's layout tree (none without a view).
std::vector<CKLineView*> RegisteredChartHosts(CMainView* pView);
