#pragma once

// CDlgAccount: the account summary panel (created from template 1684 as a captioned pop-up owned by the main
// window): a 5 x 4 table of labels and values (account, currency, balance, equity, margin, stop-out margin,
// available funds, floating profit, margin level) recomputed from the trade-data store on every update, and its own
// margin-warning latch. Interface thread only.

#include "platform/Dialog.h"
#include "ui/grid/GridCtrl.h"
#include "ui/skin/BaseSkinDialog.h"

class CDlgAccount : public IBaseSkinDialog {
public:
    static constexpr UINT IDD = 1684;
    static constexpr UINT kGridId = 1806;

    CDlgAccount();

    BOOL OnInitDialog() override;
    // Every figure again from the store (redraw off until the end); the warning test runs whether shown or not.
    void UpdateAccount();
    void UpdateLang();
    void ApplySkin();
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CGridCtrl m_gridSummary;
    bool m_bMarginWarned = false; // the panel's own margin-warning latch

protected:
    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;

private:
    CFont m_fontClose;  // the close box's ×
    CBitmap m_bmpPaint; // the paint's back buffer, kept between paints
    CSize m_sizePaint{0, 0};

    void PlaceGrid();
    void SetCell(int row, int col, const CString& text);
};
