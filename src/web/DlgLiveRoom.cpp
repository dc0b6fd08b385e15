#include "web/DlgLiveRoom.h"

#include "trading/LiveList.h"

CDlgLiveRoom::CDlgLiveRoom() : CDialog(IDD) {}

void CDlgLiveRoom::UpdateState() {
    if (m_hWnd)
        Invalidate();
}

void CDlgLiveRoom::ShowProgramme(const LiveRoomInfo& info, int, int) {
    m_strTitle = info.strTitle;
    m_strLecturer = info.strLecturer;
    if (m_hWnd) {
        ShowWindow(SW_SHOW);
        Invalidate();
    }
}

void CDlgLiveRoom::UpdateLang() {
    if (m_hWnd)
        Invalidate();
}
