// CReportView: dragging a quote row or tile onto a K-line pane of the main view.

#include "charts/host/KLineView.h"
#include "core/LogWriter.h"
#include "platform/WindowDC.h"
#include "quotes/ReportView.h"
#include "ui/pane/BusinessWndState.h"
#include "layout/MainWindows.h"

namespace {

// The test the drag window is given for its targets; a null window simply fails it.
bool IsKLineView(CWnd* pWnd) {
    return dynamic_cast<CKLineView*>(pWnd) != nullptr;
}

} // namespace

// Target test and handler are set only once the window exists; after a failure the view goes on
// without them.
void CReportView::CreateDragWindow() {
    if (!m_wndDragMove.Create(this)) {
        WriteLog(2, u"CReportView: the drag window could not be made.");
        return;
    }
    m_wndDragMove.AddTargetClass(&IsKLineView, 1);
    m_wndDragMove.m_pHandler = this;
}

// Arms a drag without starting it: the press point is also the last point, and the started and
// first-move flags are cleared. UpdateCellDrag takes no picture until the first-move flag is set.
int CReportView::BeginCellDrag(int x, int y, int nGrabX, int nGrabY) {
    CDragCellMoveWnd& drag = m_wndDragMove;
    drag.m_nPressX = drag.m_nLastX = x;
    drag.m_nPressY = drag.m_nLastY = y;
    drag.m_bPressed = TRUE;
    drag.m_bStarted = FALSE;
    drag.m_bFirstMove = FALSE;
    drag.m_nGrabX = nGrabX;
    drag.m_nGrabY = nGrabY;
    IMainView* view = dynamic_cast<IMainView*>(GetParent());
    drag.m_pMainView = view ? view->GetViewWnd() : nullptr;
    drag.Reset();
    return 1;
}

int CReportView::UpdateCellDrag(int x, int y, int left, int top, int right, int bottom) {
    CDragCellMoveWnd& drag = m_wndDragMove;
    if (drag.m_bFirstMove) {
        // The picture is taken once per drag, on the first move after the start.
        const CRect rc(left, top, right, bottom);
        drag.MoveTo(rc);
        CVirtualWndBase* tile = nullptr;
        if (!m_nListMode) {
            CTradeVirtualWnd& host = m_wndDeepReport.GetHost();
            // The index is checked against the cells, so without a valid selected tile the code
            // below falls back to the given rectangle and the grid's row.
            const int selected = host.m_nSelectedIndex;
            if (selected >= 0 && selected < static_cast<int>(host.m_cells.size()))
                tile = host.m_cells[static_cast<std::size_t>(selected)];
        }
        const int width = tile ? tile->m_nWidth : rc.Width();
        const int height = tile ? tile->m_nHeight : rc.Height();
        // One pixel is cut from every side, so a 200 by 30 picture is passed on as 198 by 28, and
        // a side of 2 or less would leave nothing.
        if (width > 2 && height > 2) {
            CClientDC dc(this);
            CDC mem;
            mem.CreateCompatibleDC(&dc);
            CBitmap bitmap;
            bitmap.CreateCompatibleBitmap(&dc, width, height);
            CBitmap* old = mem.SelectObject(&bitmap);
            if (tile)
                tile->OnDraw(&mem);
            else if (CGridCtrl* grid = m_gridManager.GetGrid())
                grid->DrawSelectedRowPicture(&mem);
            drag.SetImage(&mem, CRect(1, 1, width - 1, height - 1));
            // The bitmap is destroyed before the memory DC, so it must be deselected first;
            // SetImage has to run before that, while the DC still holds the picture.
            mem.SelectObject(old);
        }
    }
    return drag.DragTo(x, y) ? 1 : 0;
}

// Ends the drag at the given point; bCancel is passed on to tell a cancel from a drop.
int CReportView::MoveCellDrag(int x, int y, int bCancel) {
    m_wndDragMove.EndDrag(bCancel, x, y);
    return 1;
}

// Returns 0 only when there is no live target window. A target that is no chart, or a drag without
// a symbol, gives 1 and changes nothing.
int CReportView::DropCell(HWND hTarget) {
    CWnd* target = hTarget ? CWnd::FromHandle(hTarget) : nullptr;
    if (!target || !target->GetSafeHwnd())
        return 0;
    auto* chart = dynamic_cast<CKLineView*>(target);
    const int code = GetCurrentSymbol();
    if (!chart || code == 0)
        return 1;
    // Starting from the chart's own saved state keeps its other settings; only the symbol, the
    // list it came from and the record's total size are replaced.
    std::vector<BYTE> record = chart->SaveState();
    // A short record is padded with zeros to the full product part, which is read from it and
    // later written back into it.
    if (record.size() < static_cast<std::size_t>(BusinessWndState::kProductSize))
        record.resize(BusinessWndState::kProductSize, 0);
    BusinessWndState state;
    state.ReadProduct(record.data(), record.size());
    // The chart reads the product part only: the record's total becomes that part's own size.
    state.nTotalSize = state.nPartSize;
    const PageInfo page = CurrentPage();
    state.nCodeId = code;
    state.cMarket[0] = static_cast<BYTE>(page.nKind & 0xFF);
    state.cMarket[1] = static_cast<BYTE>((page.nKind >> 8) & 0xFF);
    state.cMarket[2] = static_cast<BYTE>((page.nKind >> 16) & 0xFF);
    state.SetListName(page.strName);
    state.nListMode = (page.nKind & 0xFF) == kWatchListKey ? 1 : 0;
    state.WriteProduct(record.data());
    chart->RestoreState(record.data(), static_cast<int>(record.size()));
    return 1;
}
