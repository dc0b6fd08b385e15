#include "trade/panes/DlgIntrest.h"

CDlgIntrest::CDlgIntrest() : CDialog(IDD) {}

void CDlgIntrest::UpdateLang() {
    if (m_hWnd)
        Invalidate();
}
