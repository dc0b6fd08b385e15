#include "charts/intraday/FenbiView.h"

#include <cstring>

std::vector<BYTE> CFenbiView::SaveState() {
    std::vector<BYTE> record = MakeHeaderRecord(GetType(), m_nMaximized, m_nStateWord);
    BusinessWndState header;
    header.ReadHeader(record.data(), record.size());
    header.nTotalSize = kStateSize;
    record.assign(kStateSize, 0);
    header.WriteHeader(record.data());
    return record;
}

void CFenbiView::SetSymbol(int nCodeId) {
    m_nCodeId = nCodeId;
    if (m_hWnd)
        Invalidate();
}

void CFenbiView::SetSymbolWithKind(int nCodeId, const BYTE cType[3]) {
    if (cType)
        std::memcpy(m_cType, cType, 3);
    SetSymbol(nCodeId);
}
