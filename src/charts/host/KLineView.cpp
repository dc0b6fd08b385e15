#include "charts/host/KLineView.h"

#include <algorithm>

#include "ui/frame/BusinessWndTree.h"
#include "ui/frame/MainView.h"

CKLineView::CKLineView() {
    m_bHighlightActive = TRUE;
}

int CKLineView::GetSaveSize() {
    int n = 1 + kFixedSize;
    for (const auto& layout : m_layouts)
        n += 4 + static_cast<int>(layout.size());
    return n;
}

std::vector<BYTE> CKLineView::SaveState() {
    BusinessWndState state;
    state.nKind = GetType();
    state.nTotalSize = GetSaveSize() - 1;
    state.nMaximized = m_nMaximized;
    state.nStateWord = m_nStateWord;
    state.nCodeId = m_nCodeId;
    std::copy(m_cMarket, m_cMarket + 3, state.cMarket);
    state.nChartKind = m_nChartKind;
    state.nColumnFlag = m_nColumnFlag;
    state.nReserved44 = 0;
    state.nListMode = m_nListMode;
    state.SetListName(m_strListName);
    state.nStripFlag = m_nStripFlag;
    state.nTitleFlag = m_nTitleFlag;
    std::vector<BYTE> out(static_cast<std::size_t>(state.nTotalSize), 0);
    state.WriteProduct(out.data());
    std::size_t at = kFixedSize;
    for (const auto& layout : m_layouts) {
        PutStateInt(out.data() + at, static_cast<int>(layout.size()));
        std::copy(layout.begin(), layout.end(), out.begin() + static_cast<std::ptrdiff_t>(at + 4));
        at += 4 + layout.size();
    }
    return out;
}

void CKLineView::RestoreState(const BYTE* pRecord, int nSize) {
    if (!pRecord || nSize < BusinessWndState::kHeaderSize)
        return;
    IBusinessWnd::RestoreState(pRecord, nSize);
    if (auto* view = dynamic_cast<CMainView*>(GetParent()))
        view->GetTree().SetLinked(this, m_nStateWord != 0);

    BusinessWndState header;
    header.ReadHeader(pRecord, static_cast<std::size_t>(nSize));
    if (header.nKind == 0)
        return; // an empty state: the chart host's first product comes with the charts
    // Defaults, then the record's header and at most 100 bytes of its view part over them.
    BusinessWndState local;
    local.nCodeId = 1;
    local.cMarket[0] = 1;
    local.cMarket[1] = 3;
    local.cMarket[2] = 1;
    local.nChartKind = 0;
    local.nColumnFlag = m_nColumnFlag;
    local.nListMode = 0;
    local.nStripFlag = m_nStripFlag;
    local.nTitleFlag = m_nTitleFlag;
    BYTE merged[kFixedSize];
    local.WriteProduct(merged);
    const int total = std::min(header.nTotalSize, nSize);
    const int count = std::min(total - BusinessWndState::kHeaderSize, kFixedSize - BusinessWndState::kHeaderSize);
    std::copy(pRecord, pRecord + BusinessWndState::kHeaderSize, merged);
    if (count <= 0)
        return;
    std::copy(pRecord + BusinessWndState::kHeaderSize, pRecord + BusinessWndState::kHeaderSize + count,
              merged + BusinessWndState::kHeaderSize);
    local.ReadProduct(merged, sizeof merged);
    if (local.nChartKind == -1)
        local.nChartKind = m_nChartKind;
    if (local.nColumnFlag == -1)
        local.nColumnFlag = m_nColumnFlag;
    if (local.nListMode == -1)
        local.nListMode = m_nListMode;
    if (local.nStripFlag == -1)
        local.nStripFlag = m_nStripFlag;
    if (local.nTitleFlag == -1)
        local.nTitleFlag = m_nTitleFlag;
    m_nColumnFlag = local.nColumnFlag;
    m_nStripFlag = local.nStripFlag;
    m_nTitleFlag = local.nTitleFlag;
    m_nListMode = local.nListMode;
    m_strListName = local.GetListName();

    // The chart layouts, each read only while its count lies inside what is left of the record.
    const int sectionStart = local.nPartSize;
    bool hasLayouts = false;
    if (sectionStart >= BusinessWndState::kHeaderSize && sectionStart < total) {
        int at = sectionStart;
        for (auto& layout : m_layouts) {
            if (total - at < 4)
                break;
            const int length = GetStateInt(pRecord + at);
            if (length < 0 || length > total - at - 4)
                break;
            layout.assign(pRecord + at + 4, pRecord + at + 4 + length);
            at += 4 + length;
            hasLayouts = true;
        }
    }
    SetSymbol(local.nCodeId, local.cMarket, local.nChartKind, hasLayouts ? 1 : 0);
}

void CKLineView::SetSymbol(int nCodeId, const BYTE cMarket[3], int nChartKind, int bKeepDrawings) {
    m_nCodeId = nCodeId;
    std::copy(cMarket, cMarket + 3, m_cMarket);
    m_bKeepDrawings = bKeepDrawings;
    ShowChartKind(nChartKind);
}

void CKLineView::ShowChartKind(int nChartKind) {
    if (nChartKind == m_nChartKind)
        return;
    m_nPrevChartKind = m_nChartKind;
    m_nChartKind = nChartKind;
}

void CKLineView::FollowSymbol(int nCodeId, const BYTE* pType) {
    BYTE key[3] = {m_cMarket[0], m_cMarket[1], m_cMarket[2]};
    if (pType)
        for (int i = 0; i < 3; ++i)
            key[i] = pType[i];
    SetSymbol(nCodeId, key, m_nChartKind, 1);
}
