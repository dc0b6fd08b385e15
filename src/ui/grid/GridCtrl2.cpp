#include "ui/grid/GridCtrl2.h"

namespace CtrlDll {

void CGridCtrl2::AutoSizeColumns(UINT nAutoSizeStyle, int nExtra) {
    for (int col = 0; col < GetColumnCount(); ++col) {
        if (GetColumnWidth(col) <= 0)
            continue;
        AutoSizeColumn(col, nAutoSizeStyle, FALSE);
        SetColumnWidth(col, GetColumnWidth(col) + nExtra);
    }
    ResetScrollBars();
}

} // namespace CtrlDll
