// The input side of the report view: selection memory, keys, the wheel, clicks on price and header cells, the lots
// cells, rows moved inside a watch-list block, column changes, horizontal scrolling, the size button and the
// locating of a symbol another pane shows.

#include <cmath>
#include <utility>

#include "core/Config.h"
#include "core/LogWriter.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
#include "layout/BusinessWndTree.h"
#include "layout/MainWindows.h"
#include "marketdata/Data.h"
#include "marketdata/DeepReportData.h"
#include "platform/Controls.h"
#include "platform/Encoding.h"
#include "platform/SystemTime.h"
#include "quotes/QuoteMessages.h"
#include "quotes/RememberedLots.h"
#include "quotes/ReportView.h"
#include "trade/tickets/TicketTexts.h"
#include "trade/tickets/TradeRules.h"
#include "tradectrl/TypedNumber.h"
#include "tradedata/TradeData.h"
#include "trading/TradeModule.h"
#include "ui/grid/GridCellCombo.h"
#include "ui/grid/GridDefs.h"
#include "ui/skin/DlgMessage.h"

namespace {
constexpr DWORD kTabInterval = 300; // ms between two page switches by Tab
constexpr int kLineStep = 50;       // pixels of a line step of the horizontal bar
constexpr int kCodeDataCode = 36;   // CDeepReportData: re-apply the pages after a lots edit
constexpr UINT kNoticeCaption = 31018;
} // namespace

// ---- selection -------------------------------------------------------------------------------------------------

void (*CReportView::s_pfnShowSymbol)(int, int) = &TradeModule::ForwardDataUpdate;

void CReportView::OnSelectionChanged() {
    if (!m_pPageWnd || CurrentPage().nKind == -1)
        return;
    const MarketQuote* q = m_gridManager.GetSelectedQuote();
    // The tick view and the linked charts follow the row; the list keeps its page.
    if (q && q->m_bValid)
        s_pfnShowSymbol(q->m_nCodeId, 1);
    if (q && q->m_nCodeId > 0)
        m_nChosenCode = q->m_nCodeId;
    CGridCtrl* grid = m_gridManager.GetGrid();
    const int position = m_pPageWnd->GetCurPosition();
    m_pPageWnd->SetTopRow(position, grid ? grid->GetFocusCell().row : 0);
    m_pPageWnd->SetRememberedItem(position, q ? q->m_nCodeId : 0, TRUE);
}

int CReportView::SelectSymbolInBlock(int code) {
    m_nSelectedCode = code;
    if (code > 0)
        m_nChosenCode = code;
    CData* data = CData::GetInstance();
    const bool bContained = !m_pPageWnd || data->m_fenlei.ContainsCode(CurrentPage().nKind, code);
    if (!m_pPageWnd)
        return 0;
    LocateSymbol(code);
    if (!bContained && data->m_fenlei.ContainsCode(CurrentPage().nKind, code) && m_gridManager.IndexOfRow(code, 0) < 0)
        m_pPageWnd->SetRememberedItem(m_pPageWnd->GetCurPosition(), code, TRUE);
    return 1;
}

void CReportView::LocateSymbol(int code) {
    const MarketQuote* q = m_gridManager.GetSelectedQuote();
    if (q && q->m_nCodeId == code)
        return;
    CData* data = CData::GetInstance();
    const auto remember = [this, code]() {
        const int row = m_gridManager.IndexOfRow(code, 1);
        if (row >= 0)
            m_pPageWnd->SetTopRow(m_pPageWnd->GetCurPosition(), row);
        RestoreRemembered();
    };
    if (data->m_fenlei.ContainsCode(CurrentPage().nKind, code)) {
        remember();
        return;
    }
    for (const auto& [position, page] : m_pPageWnd->GetPages()) {
        if (position == m_pPageWnd->GetCurPosition() || !data->m_fenlei.ContainsCode(page.nKind, code))
            continue;
        m_pPageWnd->SelectPageByKind(page.strName, page.nKind);
        OnShowTypeInner();
        remember();
        return;
    }
}

void CReportView::OnSelectedCodeChanged(WPARAM wParam) {
    if (!m_pPageWnd)
        return;
    if (wParam == 1) {
        OnShowTypeInner();
        return;
    }
    if (wParam != 2)
        return;
    const int position = m_pPageWnd->GetCurPosition();
    const int remembered = m_pPageWnd->GetRememberedItem(position);
    const MarketQuote* q = m_gridManager.GetSelectedQuote();
    const int selected = q ? q->m_nCodeId : 0;
    if (remembered == -1) {
        if (m_pPageWnd->GetTopRow(position) == 1 && m_gridManager.CodeOfRow(1) == selected)
            OnShowTypeInner();
    } else if (selected != -1 && remembered != selected && m_gridManager.IndexOfRow(remembered, 0) >= 0) {
        LocateSymbol(remembered);
        const MarketQuote* now = m_gridManager.GetSelectedQuote();
        m_pPageWnd->SetRememberedItem(position, now ? now->m_nCodeId : 0, TRUE);
    }
}

// ---- keys and wheel --------------------------------------------------------------------------------------------

void CReportView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    CGridCtrl* grid = m_gridManager.GetGrid();
    if (grid && grid->GetSafeHwnd() && CWnd::GetFocus() != grid)
        grid->PostMessage(WM_KEYDOWN, nChar, 1);
    if (nChar == VK_RETURN) {
        if (m_pPageWnd && CurrentPage().nKind != -1 && m_gridManager.GetSelectedQuote())
            OpenSymbolInChart(0, 1);
    } else if (nChar == VK_TAB && m_pPageWnd && m_pPageWnd->GetPageCount() > 0) {
        const DWORD now = GetTickCount();
        if (now - m_dwLastTab >= kTabInterval) {
            m_dwLastTab = now;
            const int next = (m_pPageWnd->GetCurPosition() + 1) % m_pPageWnd->GetPageCount();
            m_pPageWnd->SetCurPage(next);
            PostMessage(WM_REPORT_SHOW_PAGE, static_cast<WPARAM>(next), 0);
        }
    }
    IBusinessWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CReportView::StepSelection(int nDelta) {
    CGridCtrl* grid = m_gridManager.GetGrid();
    if (!grid)
        return;
    const int first = grid->GetFixedRowCount();
    const int rows = grid->GetRowCount() - first;
    if (rows <= 0)
        return;
    int row = grid->GetFocusCell().row;
    // Forward turns move up; both ends wrap.
    if (nDelta > 0)
        row = row <= first ? first + rows - 1 : row - 1;
    else
        row = row < first || row >= first + rows - 1 ? first : row + 1;
    grid->SelectRow(row);
    OnSelectionChanged();
}

// The menu of a right-click acts on the row under the pointer: it is selected first, as a left click selects it.
void CReportView::SelectRowUnderPointer(int row) {
    CGridCtrl* grid = m_gridManager.GetGrid();
    if (!grid || row < grid->GetFixedRowCount() || row >= grid->GetRowCount() || m_gridManager.CodeOfRow(row) < 1)
        return;
    const MarketQuote* selected = m_gridManager.GetSelectedQuote();
    if (selected && selected->m_nCodeId == m_gridManager.CodeOfRow(row))
        return;
    grid->SelectRow(row);
    OnSelectionChanged();
}

BOOL CReportView::PreTranslateMessage(MSG* pMsg) {
    if (pMsg && pMsg->message == WM_MOUSEWHEEL)
        StepSelection(static_cast<short>(HIWORD(pMsg->wParam)));
    return IBusinessWnd::PreTranslateMessage(pMsg);
}

// ---- grid notifications ----------------------------------------------------------------------------------------

void (*CReportView::s_pfnOpenOrderTicket)(int, int, double) = &TradeModule::OpenOrderDlgForSymbol;

void CReportView::OnGridClick(int row, int col) {
    CGridCtrl* grid = m_gridManager.GetGrid();
    if (!grid || CWnd::GetFocus() != grid)
        return;
    if (row == grid->m_nHeaderMarkRow && col == 1) {
        WriteLog(1, u"click reportview head");
        CConfig::GetInstance()->CycleNameMode();
        RefreshTradeWindows();
        return;
    }
    if (row < grid->GetFixedRowCount())
        return;
    const LPARAM column = grid->GetItemData(grid->m_nHeaderMarkRow, col);
    if (column != QCOL_BUY && column != QCOL_SELL)
        return;
    // The product is the row's, never the selection's: the row the button went down on must still carry the code
    // it carried then (a page rebuilt or refilled under the pointer, after a login or a language switch, would
    // otherwise trade what the trader did not click). A price of a quote not filled yet opens nothing. A row whose
    // quote the page no longer holds (the trade server is away and the page was cleared while the grid still shows
    // the row) goes to the trade entry by its code: its checks tell the trader why no ticket opens.
    const int code = m_gridManager.CodeOfRow(row);
    const int pressed = std::exchange(m_nPressedCode, 0);
    if (code < 1 || code != pressed) {
        WriteLog(2, u"CReportView: a price click on row %d opens nothing: pressed on code %d, the row now holds %d",
                 row, pressed, code);
        return;
    }
    const MarketQuote* q = m_gridManager.QuoteOfCode(code);
    if (!q || q->m_bValid)
        s_pfnOpenOrderTicket(code, column == QCOL_BUY ? 0 : 1, 0);
}

void CReportView::OnLotsEditBegin(int row, int col) {
    CGridCtrl* grid = m_gridManager.GetGrid();
    auto* cell = grid ? dynamic_cast<CGridCellCombo*>(grid->GetCell(row, col)) : nullptr;
    const MarketQuote* q = m_gridManager.GetSelectedQuote();
    if (!cell || !q)
        return;
    CTradeData* trade = CTradeData::GetInstance();
    int reason = 0;
    if (!trade->GetTradeState(CStringToAnsi(q->m_strCode), &reason))
        return;
    double minimum = 0;
    double maximum = 0;
    std::vector<double> tiers;
    trade->GetProductExtra(q->m_nCodeId, minimum, maximum, tiers);
    std::vector<CString> options;
    for (const double v : tiers) {
        CString text;
        text.Format(u"%.2f", v);
        options.push_back(text);
    }
    cell->SetOptions(options);
}

// The lots cell keeps every key as typed; its figure is read whole when the edit ends. A figure that is no number of
// lots, or breaks the product's lot rule, is refused by name and the product keeps the lots it had.
void CReportView::OnLotsEditEnd(int row, int col) {
    CGridCtrl* grid = m_gridManager.GetGrid();
    if (!grid)
        return;
    const CString typed = grid->GetItemText(row, col);
    const MarketQuote* q = m_gridManager.GetSelectedQuote();
    if (!q || !q->m_bValid)
        return;
    TradeProduct* product =
        CTradeData::GetInstance()->FindProductInfo(UnpackShortCode(static_cast<std::uint32_t>(q->m_nCodeId)));
    if (!product)
        return;
    double value = 0;
    const CString refusal = RememberedLotsRefusal(typed, *product, &value);
    if (!refusal.IsEmpty()) {
        WriteLog(2, u"CReportView: lots \"%s\" of row %d refused, the product keeps %.2f", typed, row,
                 product->dLastMarketLots);
        CDeepReportData::GetInstance()->NotifyWnds(kCodeDataCode, 0); // the cell shows the kept lots again
        ShowMessageBoxEx(refusal, TicketText(kNoticeCaption), 0);
        return;
    }
    product->dLastMarketLots = value;
    CDeepReportData::GetInstance()->NotifyWnds(kCodeDataCode, 0);
}

BOOL CReportView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (!hdr)
        return IBusinessWnd::OnNotify(wParam, lParam, pResult);
    if (hdr->idFrom == CDeepReportWnd::kWindowId && hdr->code == NM_RCLICK) {
        OnTileRightClick();
        return TRUE;
    }
    if (hdr->idFrom != kGridControlId)
        return IBusinessWnd::OnNotify(wParam, lParam, pResult);
    const auto* grid = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
    switch (hdr->code) {
    case GVN_SELCHANGING:
        if (CGridCtrl* own = m_gridManager.GetGrid(); own && own->m_bLMouseButtonDown)
            m_nPressedCode = m_gridManager.CodeOfRow(grid->iRow);
        break;
    case NM_RCLICK:
        SelectRowUnderPointer(grid->iRow);
        OnGridRightClick();
        return TRUE;
    case NM_DBLCLK:
        return TRUE;
    case NM_CLICK:
        OnGridClick(grid->iRow, grid->iColumn);
        return TRUE;
    case LVN_ITEMCHANGED:
        OnSelectionChanged();
        return TRUE;
    case GVN_BEGINLABELEDIT:
        OnLotsEditBegin(grid->iRow, grid->iColumn);
        return TRUE;
    case GVN_ENDLABELEDIT:
        OnLotsEditEnd(grid->iRow, grid->iColumn);
        return TRUE;
    default:
        break;
    }
    return IBusinessWnd::OnNotify(wParam, lParam, pResult);
}

// ---- rows and columns --------------------------------------------------------------------------------------------

void CReportView::OnRowMoved(int from, int to) {
    CGridCtrl* grid = m_gridManager.GetGrid();
    if (!grid || !m_pPageWnd || from < grid->GetFixedRowCount() || to < grid->GetFixedRowCount())
        return;
    if (grid->m_nSortColumn >= 0 && grid->GetItemData(grid->m_nHeaderMarkRow, grid->m_nSortColumn) != QCOL_ROW_NUMBER)
        grid->Resort();
    const MarketQuote* q = m_gridManager.GetSelectedQuote();
    if (!q)
        return;
    const int position = to - grid->GetFixedRowCount() + grid->m_nFirstListRow - 1;
    CData::GetInstance()->m_zixuan.MoveCode(CurrentPage().strName, q->m_nCodeId, position);
}

void CReportView::OnColumnResized(int col) {
    CGridCtrl* grid = m_gridManager.GetGrid();
    if (!grid || !m_pPageWnd)
        return;
    const LPARAM id = grid->GetItemData(grid->m_nHeaderMarkRow, col);
    if (id == -1)
        return;
    CStockPublic::GetInstance()->SetColumnWidth(static_cast<int>(id), grid->GetColumnWidth(col), CurrentPage().nKind);
}

void CReportView::OnColumnsReordered() {
    CGridCtrl* grid = m_gridManager.GetGrid();
    if (!grid || !m_pPageWnd)
        return;
    ColumnList columns;
    for (int c = 0; c < grid->GetColumnCount(); ++c) {
        const LPARAM id = grid->GetItemData(grid->m_nHeaderMarkRow, c);
        if (id != -1)
            columns.push_back({static_cast<int>(id), grid->GetColumnWidth(c)});
    }
    CStockPublic::GetInstance()->SetColumns(CurrentPage().nKind, columns);
}

// ---- horizontal scrolling and the size button ----------------------------------------------------------------------

void CReportView::OnSizeButton() {
    auto* main = dynamic_cast<IMainView*>(GetParent());
    if (!main)
        return;
    // The column collapses to one pixel and gives its width back when it expands again.
    if (!m_bCollapsed) {
        m_nSavedWidth = m_nFixedWidth;
        m_nFixedWidth = 1;
        m_bCollapsed = 1;
    } else {
        m_nFixedWidth = m_nSavedWidth;
        m_bCollapsed = 0;
    }
    CBusinessWndTree& tree = main->GetTree();
    tree.RecalcLayout(this);
    if (CGridCtrl* grid = m_gridManager.GetGrid(); grid && grid->GetSafeHwnd())
        grid->ShowWindow(m_bCollapsed || !m_nListMode ? SW_HIDE : SW_SHOW);
    if (m_pParent)
        tree.RecalcLayout(m_pParent);
}

void CReportView::ScrollGridTo(int nPos) {
    if (m_pScrollBar && m_pScrollBar->GetSafeHwnd())
        m_pScrollBar->SetScrollPos(nPos);
    if (CGridCtrl* grid = m_gridManager.GetGrid()) {
        grid->m_nExternalHorzPos = nPos;
        grid->m_nScrollColOffset = nPos;
        if (grid->GetSafeHwnd())
            grid->Invalidate();
    }
}

void CReportView::OnGridScrollInfo(const SCROLLINFO* info) {
    if (!info || !m_pScrollBar || !m_pScrollBar->GetSafeHwnd())
        return;
    SCROLLINFO si = *info;
    m_pScrollBar->SetScrollInfo(&si);
    m_pScrollBar->EnableScrollBar(TRUE);
    ScrollGridTo(si.nPos);
}

void CReportView::OnHScrollBar(UINT nCode, int nTrackPos) {
    if (!m_pScrollBar)
        return;
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    m_pScrollBar->GetScrollInfo(&si);
    int pos = si.nPos;
    const int top = std::max(si.nMax - static_cast<int>(si.nPage) + 1, si.nMin);
    switch (nCode) {
    case SB_LINELEFT:
        pos = std::max(pos - kLineStep, 0);
        break;
    case SB_LINERIGHT:
        pos = std::min(pos + kLineStep, si.nMax);
        break;
    case SB_PAGELEFT:
        pos = std::max(pos - static_cast<int>(si.nPage), si.nMin);
        break;
    case SB_PAGERIGHT:
        pos = std::min(pos + static_cast<int>(si.nPage), top);
        break;
    case SB_THUMBTRACK:
        pos = nTrackPos;
        break;
    default:
        return;
    }
    if (pos != si.nPos)
        ScrollGridTo(pos);
}
