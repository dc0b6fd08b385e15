// The live list of the session controller: after the download, the current and next programmes decide whether
// the live room is shown and when the reminder timer fires; each firing re-arms it for the next programme.

#include "trading/BullionTraderDlg.h"
#include "web/DlgLiveRoom.h"

namespace {
constexpr LPARAM kDownloadLiveList = 201;
constexpr UINT kMinuteMs = 60000;
} // namespace

LRESULT CBullionTraderDlg::OnDownloadDone(WPARAM, LPARAM lParam) {
    if (lParam != kDownloadLiveList)
        return 0;
    m_listLive.clear();
    if (!LoadLiveList(m_listLive))
        return 0;
    const int now = CurrentMinuteOfDay();
    LiveRoomInfo current, next;
    const bool bCurrent = FindCurrentLive(m_listLive, now, current);
    const bool bNext = FindNextLive(m_listLive, now, next);
    if (!bCurrent && !bNext)
        ShowLiveRoom();
    if (bNext) {
        m_nextLive = next;
        SetTimer(TIMER_LIVE_REMINDER, static_cast<UINT>(next.nStartMinute - now) * kMinuteMs);
    }
    return 0;
}

void CBullionTraderDlg::OnLiveReminderTimer() {
    KillTimer(TIMER_LIVE_REMINDER);
    const int now = CurrentMinuteOfDay();
    LiveRoomInfo next;
    const bool bNext = FindNextLive(m_listLive, now, next);
    if (bNext)
        SetTimer(TIMER_LIVE_REMINDER, static_cast<UINT>(next.nStartMinute - now) * kMinuteMs);
    if (m_pDlgLiveRoom && m_pDlgLiveRoom->m_hWnd && !m_pDlgLiveRoom->IsWindowVisible())
        RemindNextLive(); // the remembered programme starts now
    if (bNext)
        m_nextLive = next;
}

void CBullionTraderDlg::RemindNextLive() {
    if (!m_pDlgLiveRoom || !m_pDlgLiveRoom->m_hWnd)
        return;
    m_pDlgLiveRoom->m_bCollapsed = 0;
    m_pDlgLiveRoom->UpdateState();
    m_pDlgLiveRoom->Invalidate();
    m_pDlgLiveRoom->SetLiveInfo(1, 1, m_nextLive);
}

void CBullionTraderDlg::ShowLiveRoom() {
    if (!m_pDlgLiveRoom || !m_pDlgLiveRoom->m_hWnd)
        return;
    CRect place;
    m_pDlgLiveRoom->GetPlacement(&place);
    m_pDlgLiveRoom->MoveWindow(&place, TRUE);
    m_pDlgLiveRoom->m_bCollapsed = 0;
    m_pDlgLiveRoom->UpdateState();
    m_pDlgLiveRoom->Invalidate();
    m_pDlgLiveRoom->BringWindowToTop();
    m_pDlgLiveRoom->ShowWindow(SW_SHOW);
}
