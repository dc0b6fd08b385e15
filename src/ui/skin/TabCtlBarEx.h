#pragma once

// CTabCtlBarEx: the owner-drawn tab strip of the settings, compact-mode, formula and order dialogs. A row of
// text tabs along the bottom of the window; the tab under the mouse is highlighted, the selected one drawn in
// one of three styles (1 underline, 2 rounded tab, other values an indicator image) or from skin bitmaps.
// A new selection is posted to the parent as the owner's message with the tab index in wParam. Owners set
// the public members directly after creating the window. Interface thread only.

#include <vector>

#include "platform/Gdi.h"
#include "platform/String.h"
#include "platform/Wnd.h"

class CTabCtlBarEx : public CWnd {
public:
    struct TabItem {
        CString strText;
        RECT rect{};
    };

    CTabCtlBarEx();
    ~CTabCtlBarEx() override;

    // Appends a tab (laid out at once when bRelayout is set); returns the number of tabs.
    int AddTab(const CString& strText, BOOL bRelayout);
    // Selects the tab and tells the parent; nothing for -1 or the tab already selected.
    void SetCurSel(int nIndex);
    int GetCurSel() const { return m_nCurSel; }
    int GetHover() const { return m_nHover; }
    const std::vector<TabItem>& GetTabs() const { return m_arrTabs; }
    // Lays the tabs out along the bottom of the client area.
    void RecalcLayout();
    // Every tab's label in the dialogs' normal type (12-pixel characters, regular weight; the selected tab tells
    // itself by its fill), each tab measured wide enough for it in bold.
    void UseNormalType();

    CBitmap m_bmpOwned[4];                 // skin bitmaps the owner may load here; released with the bar
    CBitmap* m_pBkBitmap = nullptr;        // drawn three-slice over the whole bar instead of the background colour
    CBitmap* m_pTabBitmap = nullptr;       // normal look above, hover look below, for unselected tabs
    CBitmap* m_pSelBitmap = nullptr;       // drawn over the whole selected tab
    CBitmap* m_pIndicatorBitmap = nullptr; // style 3: selected image above, unselected below
    UINT m_nNotifyMessage = 0;
    int m_nTracking = 0;
    CFont m_fontMeasure; // 14-pixel bold
    CFont m_fontNormal;  // 12-pixel normal
    CFont* m_pNormalFont = nullptr;
    CFont m_fontSelected; // 12-pixel bold
    CFont* m_pSelectedFont = nullptr;
    int m_nGap = 0;
    int m_nLeftMargin = 1;
    int m_nFixedTabWidth = -1;
    int m_nFixedTabHeight = -1;
    COLORREF m_clrSelText = 0x000000;
    COLORREF m_clrSecondText = 0x808080; // kept for owners; not used in painting
    COLORREF m_clrText = 0xFFFFFF;
    COLORREF m_clrUnderline = 0;
    COLORREF m_clrSelFill = 0;
    COLORREF m_clrBackground = 0;
    COLORREF m_clrLine = 0;
    COLORREF m_clrStyle2Fill = 0xFFFFFF;
    int m_nStyle = 1;
    int m_bBottomLine = 1;
    CFont m_fontOwned[2]; // released with the bar

protected:
    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;

    std::vector<TabItem> m_arrTabs;
    int m_nCurSel = -1;
    int m_nHover = -1;
};
