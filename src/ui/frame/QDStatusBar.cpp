#include "ui/frame/QDStatusBar.h"

BOOL CQDStatusBar::Init() {
    if (!m_hWnd)
        return FALSE;
    static const UINT kPanes[] = {0};
    SetIndicators(kPanes, 1);
    SetPaneInfo(0, 0, SBPS_STRETCH, 0);
    m_nHeight = kHeight;
    m_nMinHeight = kHeight;
    return TRUE;
}
