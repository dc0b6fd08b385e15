#include "trade/tickets/DlgSettingStopLoseWin.h"

namespace {
constexpr std::uint8_t kPositionClosed = 2;
}

CDlgSettingStopLoseWin::CDlgSettingStopLoseWin() : CDialog(IDD) {}

void CDlgSettingStopLoseWin::LoadPosition(const ZEP4_CHICANG_INDENT& position, int nKind) {
    m_position = position;
    m_nKind = nKind;
    m_nState = TICKET_STATE_INPUT;
}

void CDlgSettingStopLoseWin::ShowDialog(int nKind) {
    m_nKind = nKind;
    if (!m_hWnd)
        return;
    ShowWindow(SW_SHOW);
    BringWindowToTop();
}

void CDlgSettingStopLoseWin::OnSetAnswer(const _st_Data2_Pos*, int nCode) {
    m_nResult = nCode;
    m_nState = TICKET_STATE_RESULT;
    if (m_hWnd)
        Invalidate();
}

void CDlgSettingStopLoseWin::OnPositionUpdate(const _st_Data2_Pos& position) {
    CString id;
    id.Format(u"%u", position.posid);
    if (position.Status == kPositionClosed && id == m_position.strPosId && m_hWnd)
        ShowWindow(SW_HIDE);
}

void CDlgSettingStopLoseWin::RefreshQuote(const TicketQuote& quote) {
    if (quote.strCode != m_position.symbol.Get())
        return;
    m_quote = quote;
    if (m_hWnd)
        Invalidate();
}

void CDlgSettingStopLoseWin::UpdateLang() {
    if (m_hWnd)
        Invalidate();
}

void CDlgSettingStopLoseWin::ApplySkin() {
    if (m_hWnd)
        Invalidate();
}
