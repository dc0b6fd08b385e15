/*
 * Finds a dialog's grid by its control number and keeps one owned tip control per grid window
 * handle in a table. Windows reuses handles, so RemoveToolTip has to run when a grid goes;
 * otherwise a later grid with the same handle would be given the old tip.
 */
#include "ui/skin/ToolTipTable.h"

#include <map>
#include <memory>

#include "platform/ControlStyles.h"

namespace {
constexpr UINT kPositionsGridId = 1370;
constexpr int kMaxTipWidth = 150;
constexpr int kShowDelayMs = 100, kKeepMs = 65534;

// The tips by grid window; interface thread only.
std::map<HWND, std::unique_ptr<CToolTipCtrl>>& Table() {
    static std::map<HWND, std::unique_ptr<CToolTipCtrl>> table;
    return table;
}

CWnd* PositionsGrid(CWnd* pDialog) {
    return pDialog && pDialog->GetSafeHwnd() ? pDialog->GetDlgItem(kPositionsGridId) : nullptr;
}
} // namespace

CToolTipCtrl* CreateToolTip(CWnd* pDialog, const CString& strText) {
    CWnd* pGrid = PositionsGrid(pDialog);
    if (!pGrid)
        return nullptr;
    // operator[] adds an empty slot for a new grid, so a null pointer here means the tip has still
    // to be made.
    std::unique_ptr<CToolTipCtrl>& tip = Table()[pGrid->m_hWnd];
    if (tip) {
        tip->UpdateTipText(strText, pGrid);
        return tip.get();
    }
    tip = std::make_unique<CToolTipCtrl>();
    tip->Create(pDialog, TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_CLOSE);
    tip->AddSubclassedTool(pGrid, strText);
    tip->SetMaxTipWidth(kMaxTipWidth);
    tip->SetDelayTime(TTDT_INITIAL, kShowDelayMs);
    tip->SetDelayTime(TTDT_RESHOW, kShowDelayMs);
    tip->SetDelayTime(TTDT_AUTOPOP, kKeepMs);
    tip->SetTitle(TTI_ERROR, u"");
    return tip.get();
}

void UpdateToolTipText(CWnd* pDialog, const CString& strText) {
    CWnd* pGrid = PositionsGrid(pDialog);
    if (CToolTipCtrl* tip = pGrid ? FindToolTip(pGrid->m_hWnd) : nullptr)
        tip->UpdateTipText(strText, pGrid);
}

CToolTipCtrl* FindToolTip(HWND hGrid) {
    const auto it = Table().find(hGrid);
    return it == Table().end() ? nullptr : it->second.get();
}

// Pointers returned earlier for this grid are invalid afterwards; an unknown handle changes
// nothing.
void RemoveToolTip(HWND hGrid) { Table().erase(hGrid); }
