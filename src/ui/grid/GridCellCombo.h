#pragma once

// CGridCellCombo: a grid cell edited with a drop-down list of choices (CInPlaceList). While the cell can be
// edited it shows a drop button at its right edge.

#include <vector>

#include "platform/String.h"
#include "platform/Types.h"
#include "ui/grid/GridCell.h"

class CGridCellCombo : public CGridCell {
public:
    CGridCellCombo() = default;

    // The choices of the list; setting them replaces the whole list.
    void SetOptions(const std::vector<CString>& options) { m_Strings = options; }
    const std::vector<CString>& GetOptions() const { return m_Strings; }
    // CBS_DROPDOWN (the default: a list with an edit part) or CBS_DROPDOWNLIST.
    void SetStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
    DWORD GetStyle() const { return m_dwStyle; }

    // Opens the in-place list over the rectangle; the edit settings' range goes to the list.
    BOOL Edit(int nRow, int nCol, CRect rect, CPoint point, UINT nID, UINT nChar, UINT nSpinID) override;
    void EndEdit() override;
    // The list's edit part; none for a drop-down list without one.
    CWnd* GetEditWnd() const override;
    // Room for the drop button and at least a scroll bar's height.
    CSize GetCellExtent(CDC* pDC) override;
    // The drop button at the right (while the cell can be edited and is large enough), then the cell; the
    // text is hidden while the list is open over it.
    BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE) override;

private:
    std::vector<CString> m_Strings;
    DWORD m_dwStyle = 2; // CBS_DROPDOWN
};
