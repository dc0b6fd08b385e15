#pragma once

// CDlgZhouQiCiXu: the period order dialog (template 449). It lists the configuration's chart periods with a check
// box in front of each row (whether the period takes part when the user cycles through the periods); the rows can
// be moved up and down. OK replaces the configuration's period list with the rows in their order; Cancel leaves it
// as it was. The configuration saves the list with the user's data.

#include <vector>

#include "core/Config.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Gdi.h"

class CDlgZhouQiCiXu : public CDialog {
public:
    static constexpr UINT IDD = 449;
    static constexpr int IDC_LIST = 1014;
    static constexpr int IDC_UP = 1010;
    static constexpr int IDC_DOWN = 1011;

    explicit CDlgZhouQiCiXu(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CListBox m_list;
    CBitmap m_bmpCheck;          // bitmap 219: ticked, empty and disabled boxes, 13 x 13 each
    std::vector<CRect> m_rcCheck; // each row's check box hit area, as last drawn; one per row of the list
    CString m_strHintKey;         // the key of hot key 34, shown in the hint
    std::vector<PeriodEntry> m_vecPeriods; // the working copy; each row's item data points at its entry

protected:
    void OnOK() override;
    void OnPaint() override;

private:
    void OnSelectionChanged();
    // Swaps the selected row with its neighbour (-1 above, +1 below) and selects the moved row.
    void MoveSelection(int nStep);
    CRect HintRect();
};
