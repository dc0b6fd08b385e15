// The operations of the grid that live lists use: the edit column, marks on cells, check columns, notes,
// stripes, and the visible-row report of row-scroll mode.

#include "ui/grid/GridCtrl.h"

BOOL CGridCtrl::SetEditColumn(int nCol) {
    if (!m_bEditable || nCol < 0 || nCol >= m_nCols)
        return FALSE;
    m_nEditCol = nCol;
    for (int row = m_nFixedRows; row < m_nRows; ++row)
        if (CGridCellBase* pCell = GetCell(row, nCol))
            pCell->SetNumericEdit(1, nullptr, 0, nullptr);
    return TRUE;
}
