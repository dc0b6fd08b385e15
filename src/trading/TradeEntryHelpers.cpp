/*
 * Passes trade events to the main view's tree, which is looked up afresh on each call so that a
 * missing frame or view leaves the chart calls without effect, and turns symbols and position ids
 * into store lookups and keys.
 */
#include "trading/TradeEntryHelpers.h"

#include "tradedata/TradeData.h"
#include "layout/BusinessWndTree.h"
#include "layout/MainWindows.h"

namespace {

CBusinessWndTree* MainViewTree() {
    IMainFrame* pFrame = IMainFrame::Get();
    IMainView* pView = pFrame ? pFrame->GetView() : nullptr;
    return pView ? &pView->GetTree() : nullptr;
}

} // namespace

TradeProduct* ProductOfTradeSymbol(const std::string& symbol) {
    CTradeData* store = CTradeData::GetInstance();
    return store->FindProductByName(store->MapSymbolCode(symbol));
}

void TellChartLines(const TradeProduct* pProduct, const void* pRecord, int nKind, int nAction) {
    CBusinessWndTree* pTree = MainViewTree();
    if (pTree && pProduct)
        pTree->DispatchTradeEvent(static_cast<int>(pProduct->nCodeId), pRecord, nKind, nAction);
}

void RebuildChartTradeLines() {
    if (CBusinessWndTree* pTree = MainViewTree())
        pTree->RebuildTradeLines();
}

// An id above 2147483647 comes out negative: 4294967295 gives "-1".
CString PositionKey(std::uint32_t nPositionId) {
    CString key;
    key.Format(u"%d", static_cast<int>(nPositionId));
    return key;
}
