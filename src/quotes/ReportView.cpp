#include "quotes/ReportView.h"

#include <algorithm>

CReportView::CReportView() {
    m_bHasFrameButton = FALSE;
}

int CReportView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (IBusinessWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (m_btnFrame.GetSafeHwnd())
        m_btnFrame.ShowWindow(SW_HIDE);
    return 0;
}

std::vector<BYTE> CReportView::SaveState() {
    std::vector<BYTE> out(kStateSize, 0);
    BusinessWndState header;
    header.nKind = GetType();
    header.nTotalSize = kStateSize;
    header.nMaximized = m_nMaximized;
    header.nStateWord = m_nStateWord;
    header.WriteHeader(out.data());
    PutStateInt(out.data() + 24, m_nPagePosition);
    PutStateInt(out.data() + 36, m_nFocusCode);
    for (int i = 0; i < 4; ++i)
        PutStateInt(out.data() + 40 + 4 * i, m_visibleRows[i]);
    PutStateInt(out.data() + 56, m_nSelectedPosition);
    PutStateInt(out.data() + 60, m_nFirstRow);
    PutStateInt(out.data() + 92, m_nListMode);
    PutStateInt(out.data() + 100, m_nSelectedTile);
    return out;
}

void CReportView::RestoreState(const BYTE* pRecord, int nSize) {
    if (!pRecord || nSize < BusinessWndState::kHeaderSize)
        return;
    IBusinessWnd::RestoreState(pRecord, nSize);
    BusinessWndState header;
    header.ReadHeader(pRecord, static_cast<std::size_t>(nSize));
    if (header.nKind == 0)
        return; // the default page selection comes with the page strip
    BYTE record[kStateSize] = {};
    if (header.nBaseSize == BusinessWndState::kHeaderSize && header.nTotalSize == kStateSize && nSize >= kStateSize) {
        std::copy(pRecord, pRecord + kStateSize, record);
    } else {
        const int base = std::clamp(header.nBaseSize, 0, std::min(BusinessWndState::kHeaderSize, nSize));
        std::copy(pRecord, pRecord + base, record);
        const int rest = std::clamp(std::min(header.nTotalSize, nSize) - std::max(header.nBaseSize, 0), 0,
                                    kStateSize - BusinessWndState::kHeaderSize);
        if (header.nBaseSize >= 0 && header.nBaseSize + rest <= nSize)
            std::copy(pRecord + header.nBaseSize, pRecord + header.nBaseSize + rest,
                      record + BusinessWndState::kHeaderSize);
    }
    m_nPagePosition = GetStateInt(record + 24);
    m_nFocusCode = GetStateInt(record + 36);
    for (int i = 0; i < 4; ++i)
        m_visibleRows[i] = GetStateInt(record + 40 + 4 * i);
    m_nSelectedPosition = GetStateInt(record + 56);
    m_nFirstRow = GetStateInt(record + 60);
    m_nListMode = GetStateInt(record + 92);
    m_nSelectedTile = GetStateInt(record + 100);
}

void CReportView::SetListMode(int nMode) {
    m_nListMode = nMode;
    if (m_hWnd)
        Invalidate();
}

void CReportView::SelectDefaultTab() {
    m_nPagePosition = 0;
}

void CReportView::SelectSymbolInBlock(int nCodeId) {
    m_nSelectedCode = nCodeId;
    m_nFocusCode = nCodeId;
}

void CReportView::GetCurrentTabType(BYTE cType[3]) const {
    for (int i = 0; i < 3; ++i)
        cType[i] = m_cTabType[i];
}
