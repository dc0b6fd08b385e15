#include "trade/tickets/DlgPingCang.h"

#include "platform/Encoding.h"

CDlgPingCang::CDlgPingCang() : CDialog(IDD) {}

void CDlgPingCang::FillPositions(const ZEP4_CHICANG_INDENT& position, int, int, double) {
    m_position = position;
    m_listRows.assign(1, position.strPosId);
    m_nState = TICKET_STATE_INPUT;
}

void CDlgPingCang::Present() {
    if (!m_hWnd)
        return;
    if (!IsWindowVisible())
        CenterWindow();
    ShowScrolledHome(SW_SHOW);
}

void CDlgPingCang::ShowScrolledHome(int nCmdShow) {
    m_nFirstRow = 0;
    if (m_hWnd)
        ShowWindow(nCmdShow);
}

void CDlgPingCang::OnCloseAnswer(const _st_Data2_Pos*, int nCode) {
    m_nResult = nCode;
    m_nState = TICKET_STATE_RESULT;
    if (m_hWnd)
        Invalidate();
}

void CDlgPingCang::RefreshQuote(const TicketQuote& quote) {
    if (quote.strCode != m_position.symbol.Get())
        return;
    m_quote = quote;
    if (m_hWnd)
        Invalidate();
}

void CDlgPingCang::ClearGrid() {
    m_listRows.clear();
    m_nFirstRow = 0;
}

void CDlgPingCang::UpdateLang() {
    if (m_hWnd)
        Invalidate();
}

void CDlgPingCang::ApplySkin() {
    if (m_hWnd)
        Invalidate();
}
