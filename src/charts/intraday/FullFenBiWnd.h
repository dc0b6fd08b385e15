#pragma once

// CFullFenBiWnd: the full-page tick list, a windowless widget that fills a whole chart area with the ticks of one
// product in as many side-by-side column blocks (time, price, volume) as fit, under a 40-pixel band with the
// product's title and the paging and filter controls and a 20-pixel band of column headers. It follows the newest
// tick (anchor -1) until the user pages to older ticks (Page Down, the older button) and returns to following
// when paging newer brings the newest tick onto the page. A volume filter (minimum and maximum, "K" for thousands
// and "M" for millions) keeps only larger or smaller trades.
//
// Paging state: the page is anchored on a tick index; backward pages end at the anchor, forward pages start at
// it; "inclusive" means the anchor tick itself was shown on the page before and is dropped from the new one. A
// page that comes out short away from the newest tick is replaced by a full page read from the other side.
//
// The tick view and the chart host both host one; Esc asks the host for its way back. Interface thread only.

#include "charts/intraday/TickListPaint.h"
#include "marketdata/DetailData.h"
#include "platform/Controls.h"
#include "platform/DC.h"
#include "platform/Gdi.h"
#include "ui/widgets/VirtualButton.h"
#include "ui/widgets/VirtualWnd.h"

// Control ids of the hosted check box and edits.
constexpr UINT IDC_FULLTICK_FILTER = 33685;
constexpr UINT IDC_FULLTICK_MIN = 33682;
constexpr UINT IDC_FULLTICK_MAX = 33683;

class CFullFenBiWnd : public CVirtualWnd, public CVirtualButtonEventHandler {
public:
    static constexpr int kTitleWidth = 230;
    static constexpr int kControlBand = 40; // the title and the controls
    static constexpr int kHeaderBottom = 60;
    static constexpr int kRowHeight = 20;
    static constexpr int kBlockGap = 12;

    CFullFenBiWnd();
    ~CFullFenBiWnd() override;

    void OnCreate(CVirtualScreen* pScreen, int cx, int cy) override;
    void OnSize(int cx, int cy) override;
    void OnDraw(int nLayer, CDC* pDC) override;
    BOOL CanFocus() override { return TRUE; }
    void OnLButtonDblClk(int x, int y) override;
    void OnKeyDown(UINT nChar) override;
    void OnTimer(int nIDEvent) override;
    void OnButtonClick(int nID) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    void SetActive(bool bActive);
    void SetSymbol(int nCode);
    void OnTicksChanged(int nCode, bool bRenew);
    // Back to following the newest tick, unfiltered, with the filter unchecked.
    void ResetPaging();
    void UpdateButtonTexts();
    // Newer ticks: nothing while following the newest.
    void PageUp();
    // Older ticks.
    void PageDown();
    // Nothing when the page is already anchored there (inclusive) in that direction.
    void SetAnchor(int nIndex, int nDirection);
    // Applies the filter edits (digits, "K" and "M" only); a refused text changes nothing.
    void ApplyFilter();
    void OnFilterCheck();
    // Mode 0 a normal load, mode 1 the refill of a short page from its other side.
    bool LoadTicks(int nMode, bool bRenew);
    void ComputeColumns();

    // The rows of one column block and the ticks of a page.
    int RowsPerColumn() const;
    int ColumnCount() const;
    int PageSize() const { return RowsPerColumn() * ColumnCount(); }
    // The top-left corner of page row i's cell.
    POINT CellOrigin(int i) const;
    int First() const { return m_page.nFirstVisible; }
    int Count() const { return m_page.nVisible; }
    const TickWindowRow& Row(int i) const { return m_page.rows[static_cast<std::size_t>(i)]; }

    CVirtualScreen* m_pScreen = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bActive = false;
    bool m_bBound = false;
    int m_nCode = 0;
    int m_nDigits = 3;
    int m_nKind = 0; // the dictionary's market kind of the product
    float m_fMinVolume = 0.0f;
    float m_fMaxVolume = 0.0f;
    int m_nPrevIndex = -1;
    int m_nAnchor = -1;
    bool m_bInclusive = false;
    int m_nDirection = 0; // 0 backward, 1 forward
    int m_nSavedAnchor = -1;
    bool m_bSavedInclusive = false;
    TickWindow m_page;
    bool m_bHasPrevious = false;
    int m_nRequestId = 0;
    int m_nTitleWidth = kTitleWidth;
    int m_nTitleExtra = 0;
    CVirtualButton m_btnNewer; // 0
    CVirtualButton m_btnOlder; // 1
    CVirtualButton m_btnApply; // 2
    CButton m_checkFilter;
    CEdit m_editMin;
    CEdit m_editMax;
    int m_nTimeX = 6;
    int m_nTimeWidth = 71;
    int m_nPriceX = 77;
    int m_nPriceWidth = 71;
    int m_nVolumeX = 148;
    int m_nVolumeWidth = 100;
    int m_nBlockWidth = 248;
    bool m_bReloadPending = false;

private:
    void Invalidate();
    void CancelRequest();
    void PlaceControls();
    void HideFilterControls();
    int LastIndex() const { return static_cast<int>(Row(First() + Count() - 1).nIndex); }
    int FirstIndex() const { return static_cast<int>(Row(First()).nIndex); }

    TickArrows m_arrows;
    CFont m_fontTitle; // configuration font 5
    CFont m_fontTime;  // 2
    CFont m_fontValue; // 3
};

// A volume limit typed in a filter edit: digits with "K" for thousands and "M" for millions (an empty text is 0).
// False for any other character and for a value beyond the integer range.
bool ParseVolumeLimit(const CString& text, int& value);
