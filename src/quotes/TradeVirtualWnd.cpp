/*
 * Hosts a grid of windowless cells in one real window: it places them, scrolls them by whole rows,
 * paints them and passes mouse input on. RecalcLayout turns the client size and the item count
 * into columns, rows and a bar range, and ArrangeCells then gives each cell its rectangle or hides
 * it. Scrolling runs through ScrollTo, which arranges again and reports the new range. OnMouseMove
 * keeps m_nHotIndex, from which the button handlers take their cell, so a move has to come before
 * a press. A press stores m_nPressedIndex and takes the capture until the button goes up.
 */
#include "quotes/TradeVirtualWnd.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ControlStyles.h"
#include "platform/Controls.h"
#include "platform/WindowDC.h"
#include "quotes/QuoteMessages.h"
#include "quotes/TradeCell.h"
#include "ui/grid/DragMoveCellHander.h"
#include "core/ColorManager.h"
#include "ui/skin/MemDCLy.h"

namespace {
constexpr int kThemeBackground = 21;
} // namespace

CTradeVirtualWnd::CTradeVirtualWnd() = default;

// The windows are destroyed here, while the object is still a CTradeVirtualWnd, so messages sent
// during destruction still reach its own overrides. The bar and the tip go before the window that
// holds them.
CTradeVirtualWnd::~CTradeVirtualWnd() {
    if (m_pScrollBar && m_pScrollBar->GetSafeHwnd())
        m_pScrollBar->DestroyWindow();
    if (m_wndTip.GetSafeHwnd())
        m_wndTip.DestroyWindow();
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CTradeVirtualWnd::Create(const RECT& rect, CWnd* pParent) {
    if (!CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, pParent, kWindowId))
        return FALSE;
    // The bar does not exist yet, so this layout takes the paths without one; a later RecalcLayout
    // gives the bar its range and place.
    RecalcLayout();
    m_pScrollBar = std::make_unique<CGridScrollBar>();
    // Created hidden and with no size; RecalcLayout moves and shows it once the rows are taller
    // than the client area.
    m_pScrollBar->Create(WS_CHILD | SBS_VERT, CRect(0, 0, 0, 0), this, kScrollBarId);
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    m_pScrollBar->SetScrollInfo(&si, FALSE);
    m_wndTip.Create(this);
    return TRUE;
}

CWnd* CTradeVirtualWnd::NotifyTarget() const {
    return m_pNotifyWnd ? m_pNotifyWnd : GetParent();
}

BOOL CTradeVirtualWnd::IsScrollBarVisible() const {
    return m_pScrollBar && m_pScrollBar->GetSafeHwnd() && m_pScrollBar->IsWindowVisible();
}

CRect CTradeVirtualWnd::GetContentRect() const {
    CRect rc;
    if (!GetSafeHwnd())
        return rc;
    GetClientRect(&rc);
    // The lower bound keeps the rectangle from turning inside out: a client 10 px wide gives
    // max(0, 10 - 16) = 0, an empty rectangle, for which OnPaint draws nothing.
    if (IsScrollBarVisible())
        rc.right = std::max(rc.left, rc.right - kBarWidth);
    return rc;
}

// Turns an index into a cell, or nullptr when it is out of range. The handlers rely on this: -1
// stands for no cell, and an index left over from a longer m_cells also ends as nullptr.
CVirtualWndBase* CTradeVirtualWnd::CellAt(int nIndex) const {
    return nIndex >= 0 && nIndex < static_cast<int>(m_cells.size()) ? m_cells[nIndex] : nullptr;
}

void CTradeVirtualWnd::RecalcLayout() {
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    const int cw = client.Width() - (IsScrollBarVisible() ? kBarWidth : 0);
    const int ch = client.Height();
    const int pitchX = m_nCellWidth + kGap;
    const int pitchY = m_nCellHeight + kGap;
    // One gap is taken off first because there is a gap before the first column as well as after
    // each one. A width of 1000 with cells of 242 gives (1000 - 6) / 248 = 4 columns; a very
    // narrow window still gets 1.
    m_nColumns = pitchX > 0 ? std::max((cw - kGap) / pitchX, 1) : 1;
    // Rounds up, so a partly filled last row counts: 10 items in 4 columns give 13 / 4 = 3 rows.
    m_nRows = (m_nItemCount + m_nColumns - 1) / m_nColumns;
    // Scrolling goes by whole rows, so a client height that cuts a row needs one more row of range
    // to bring the last items fully into view. With 3 rows of pitch 166 and a height of 400, 504 >
    // 400 and 394 % 166 = 62, which makes 4 rows.
    if (m_nRows * pitchY + kGap > ch && pitchY > 0 && (ch - kGap) % pitchY != 0)
        ++m_nRows;
    if (m_nRows * m_nCellHeight <= ch) {
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        if (m_pScrollBar) {
            m_pScrollBar->SetScrollInfo(&si, FALSE);
            m_pScrollBar->ShowWindow(SW_HIDE);
        }
        m_nScrollPos = 0;
        m_nPageHeight = ch;
        m_nVGap = kGap;
    } else {
        const int content = m_nRows * m_nCellHeight + kGap * m_nRows + kGap;
        m_nVGap = kGap;
        if (m_pScrollBar) {
            // SIF_POS is left out so that new limits do not reset the position. The position and
            // page are then read back from the bar, and m_nScrollPos follows what it holds.
            SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, content, static_cast<UINT>(ch), 0, 0};
            m_pScrollBar->SetScrollInfo(&si, FALSE);
            SCROLLINFO now{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
            m_pScrollBar->GetScrollInfo(&now);
            m_nScrollPos = std::max(now.nPos, 0);
            m_nPageHeight = static_cast<int>(now.nPage);
            m_pScrollBar->MoveWindow(client.right - kBarWidth, m_nScrollBarTop, kBarWidth,
                                     std::max(ch - m_nScrollBarTop, 0), FALSE);
            m_pScrollBar->ShowWindow(SW_SHOW);
        } else {
            m_nPageHeight = ch;
        }
    }
    // A single row has as many columns as items, so HitTestCell's clamp to the last column ends at
    // the last item.
    if (m_nRows == 1)
        m_nColumns = m_nItemCount;
    if (m_nColumns > 0)
        m_nHGap = kGap;
    ArrangeCells();
    // Starting a timer under the same id replaces the running one, so a burst of layouts ends in
    // one RefreshCombos, 20 ms after the last of them.
    SetTimer(kComboTimer, kComboTimerMs);
    Invalidate(FALSE);
}

// Maps the scroll position to cells. The position is cut to a whole row: at 200 with a pitch of
// 166 and 4 columns, 200 / 166 = 1, so cell 0 shows item 4. Cells past the last item get an empty
// rectangle and are hidden. The caller has to invalidate the window afterwards.
void CTradeVirtualWnd::ArrangeCells() {
    const int pos = std::max(m_nScrollPos, 0);
    const int pitchY = m_nCellHeight + m_nVGap;
    const int columns = std::max(m_nColumns, 1);
    const int first = pitchY > 0 ? (pos / pitchY) * m_nColumns : 0;
    int placed = 0;
    for (std::size_t k = 0; k < m_cells.size(); ++k) {
        CVirtualWndBase* cell = m_cells[k];
        const int item = first + static_cast<int>(k);
        if (item < m_nItemCount && m_nColumns > 0) {
            const int row = static_cast<int>(k) / columns;
            const int col = static_cast<int>(k) % columns;
            // With the default sizes and 4 columns, cell 5 is in row 1, column 1, so x = 6 + 248 =
            // 254 and y = 6 + 166 = 172.
            const int x = m_nHGap + col * (m_nCellWidth + m_nHGap);
            const int y = m_nVGap + row * pitchY;
            cell->m_rect.SetRect(x, y, x + m_nCellWidth, y + m_nCellHeight);
            cell->OnSize(m_nCellWidth, m_nCellHeight);
            cell->SetVisible(TRUE, TRUE);
            ++placed;
        } else {
            cell->m_rect.SetRectEmpty();
            cell->SetVisible(FALSE, TRUE);
        }
    }
    m_nFirstVisible = first;
    // When no cell is placed this is one less than m_nFirstVisible, which marks an empty range.
    m_nLastVisible = first + placed - 1;
}

// The selection is an index into m_cells, not an item number, so it stays with the cell when
// scrolling puts another item there. Selecting the selected cell again deselects it first and then
// selects it.
BOOL CTradeVirtualWnd::SelectCell(int nIndex) {
    CVirtualWndBase* cell = CellAt(nIndex);
    if (!cell)
        return FALSE;
    if (CVirtualWndBase* old = CellAt(m_nSelectedIndex))
        old->OnDeselect();
    m_nSelectedIndex = nIndex;
    cell->OnSelect();
    return TRUE;
}

BOOL CTradeVirtualWnd::ShowTip(BOOL bShow, const CString& text, const CRect& rect) {
    if (!GetSafeHwnd() || !m_wndTip.GetSafeHwnd())
        return FALSE;
    m_wndTip.MoveWindow(&rect, FALSE);
    m_wndTip.ShowTip(bShow, text, 1);
    return TRUE;
}

void CTradeVirtualWnd::RefreshCombos() {
    // Attached windows of other kinds fail the cast and are passed over, as are boxes not wanted
    // shown or not yet created.
    for (CVirtualWndBase* cell : m_cells)
        for (const CVirtualWndBase::AttachedWindow& record : cell->GetAttached()) {
            auto* combo = dynamic_cast<CComboBox*>(record.pWnd);
            if (!record.bVisible || !combo || !combo->GetSafeHwnd())
                continue;
            // A box being typed into (with the keys, or a tile's figure while a window of the program has them, as a
            // skin switch's) keeps its caret where the trader left it.
            const auto* tile = dynamic_cast<const CTradeCell*>(cell);
            if (CWnd::GetFocus() != combo && !(tile && tile->m_bVolumeTyped))
                combo->SetEditSel(0, -1);
            combo->Invalidate(FALSE);
        }
}

// The first notice is posted at once. Restarting the timer under its id puts off the settled
// notice, so continuous scrolling yields a single (1, 1) one second after it stops.
void CTradeVirtualWnd::ReportRangeChanged() {
    if (CWnd* target = NotifyTarget())
        target->PostMessage(WM_TILE_HOST_NOTIFY, 1, 0);
    if (m_bReportRange)
        SetTimer(kRangeTimer, kRangeTimerMs);
}

void CTradeVirtualWnd::ScrollTo(int nPos, BOOL bAlwaysArrange) {
    if (!m_pScrollBar)
        return;
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    m_pScrollBar->GetScrollInfo(&si);
    // The lower bound nMin keeps the limits in order when the page is larger than the range, since
    // std::clamp is undefined with the low limit above the high one. With nMax 670 and a page of
    // 400 the top is 270, and a request for 300 ends there.
    const int top = std::max(si.nMax - static_cast<int>(si.nPage), si.nMin);
    nPos = std::clamp(nPos, si.nMin, top);
    const int old = m_nScrollPos;
    const BOOL bMoved = std::abs(nPos - old) >= kMinScrollStep;
    // A small step moves the thumb but leaves m_nScrollPos alone, so the next step is measured
    // from the position last arranged.
    if (!bAlwaysArrange && !bMoved) {
        m_pScrollBar->SetScrollPos(nPos);
        return;
    }
    m_pScrollBar->SetScrollPos(nPos);
    m_nScrollPos = nPos;
    ArrangeCells();
    Invalidate(FALSE);
    if (bMoved)
        ReportRangeChanged();
}

// Works out the wanted position from the bar's own state and leaves the limits to ScrollTo.
// Arranging is forced, so even a drag of 1 px updates the cells; codes without a case, such as the
// end of scrolling, change nothing.
void CTradeVirtualWnd::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
    if (!m_pScrollBar)
        return;
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    m_pScrollBar->GetScrollInfo(&si);
    int pos = si.nPos;
    switch (nSBCode) {
    case SB_LINEUP:
        pos -= RowPitch();
        break;
    case SB_LINEDOWN:
        pos += RowPitch();
        break;
    case SB_PAGEUP:
        pos -= static_cast<int>(si.nPage);
        break;
    case SB_PAGEDOWN:
        pos += static_cast<int>(si.nPage);
        break;
    case SB_THUMBPOSITION:
        pos = si.nTrackPos;
        break;
    case SB_THUMBTRACK:
        pos = static_cast<int>(nPos);
        break;
    case SB_TOP:
        pos = 0;
        break;
    case SB_BOTTOM:
        pos = si.nMax - static_cast<int>(si.nPage);
        break;
    default:
        return;
    }
    ScrollTo(pos, TRUE);
}

BOOL CTradeVirtualWnd::OnMouseWheel(UINT, short zDelta, CPoint) {
    if (!IsScrollBarVisible())
        return TRUE;
    // A positive delta means the wheel turned away from the user, which scrolls up. A delta of
    // -240 gives two notches down, 2 * 166 = 332 px with the default height.
    ScrollTo(m_nScrollPos - zDelta / WHEEL_DELTA * RowPitch(), FALSE);
    return TRUE;
}

void CTradeVirtualWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    RecalcLayout();
    ReportRangeChanged();
}

// Finds the cell by division and then confirms it with its rectangle. With pitches 248 and 166 and
// 4 columns, (300, 200) gives 4 * 1 + 1 = 5, while (250, 20) gives cell 1, which starts at x =
// 254, so the result is -1. Clamping the column keeps a point right of the last column from
// counting as a cell of the next row.
int CTradeVirtualWnd::HitTestCell(CPoint pt) const {
    const int pitchX = m_nCellWidth + m_nHGap;
    const int pitchY = m_nCellHeight + m_nVGap;
    if (m_nColumns <= 0 || pitchX <= 0 || pitchY <= 0 || pt.x < 0 || pt.y < 0)
        return -1;
    const int index = m_nColumns * (pt.y / pitchY) + std::min(pt.x / pitchX, m_nColumns - 1);
    const CVirtualWndBase* cell = CellAt(index);
    return cell && cell->m_rect.PtInRect(pt) ? index : -1;
}

void CTradeVirtualWnd::OnMouseMove(UINT nFlags, CPoint point) {
    // Leave tracking ends once the leave message is delivered, so it is requested again after
    // OnMouseLeave has cleared the flag.
    if (!m_bTrackingLeave) {
        TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        TrackMouseEvent(&tme);
        m_bTrackingLeave = 1;
    }
    if (m_cells.empty()) {
        CWnd::OnMouseMove(nFlags, point);
        return;
    }
    const int hot = HitTestCell(point);
    if (hot != m_nHotIndex) {
        CVirtualWndBase* old = CellAt(m_nHotIndex);
        if (old) {
            old->OnMouseLeave();
            if (CVirtualWndBase* cell = CellAt(hot))
                cell->OnMouseEnter();
        }
        m_nHotIndex = hot;
    }
    if (CVirtualWndBase* cell = CellAt(m_nHotIndex)) {
        const CPoint local = cell->ClientToWidget(point);
        cell->OnMouseMove(local.x, local.y);
    }
    CVirtualWndBase* pressed = CellAt(m_nPressedIndex);
    // While a drag runs, the handler gets the pointer and the pressed cell's rectangle, 1 px
    // smaller on each side, both in screen coordinates.
    if (pressed && m_pDragHandler && m_pDragHandler->IsCellDragging()) {
        CPoint screen = point;
        ClientToScreen(&screen);
        CRect rc = pressed->WidgetRectToClient(pressed->GetClientRect());
        ClientToScreen(&rc);
        rc.DeflateRect(1, 1);
        m_pDragHandler->UpdateCellDrag(screen.x, screen.y, rc.left, rc.top, rc.right, rc.bottom);
    }
}

// m_nPressedIndex is kept, so a cell pressed before the pointer left still gets its release
// through the capture.
void CTradeVirtualWnd::OnMouseLeave() {
    m_bTrackingLeave = 0;
    if (CVirtualWndBase* cell = CellAt(m_nHotIndex))
        cell->OnMouseLeave();
    m_nHotIndex = -1;
}

void CTradeVirtualWnd::OnLButtonDown(UINT, CPoint point) {
    if (GetFocus() != this)
        SetFocus();
    CVirtualWndBase* cell = CellAt(m_nHotIndex);
    if (!cell)
        return;
    // The capture brings the release here even when it happens outside the window; without it the
    // cell would stay pressed.
    SetCapture();
    m_nPressedIndex = m_nHotIndex;
    SelectCell(m_nHotIndex);
    const CPoint local = cell->ClientToWidget(point);
    cell->OnLButtonDown(local.x, local.y);
    // The cell has handled the press by now, and CanDragAt decides whether the same point may also
    // start a drag.
    if (m_pDragHandler && cell->CanDragAt(local.x, local.y)) {
        CPoint screen = point;
        ClientToScreen(&screen);
        m_pDragHandler->BeginCellDrag(screen.x, screen.y, local.x, local.y);
    }
}

void CTradeVirtualWnd::OnLButtonUp(UINT, CPoint point) {
    // Converted before the cell handles the release, so the drag ends at the point of release
    // whatever the cell's handler does to the window.
    CPoint screen = point;
    ClientToScreen(&screen);
    CVirtualWndBase* cell = CellAt(m_nPressedIndex);
    if (cell) {
        const CPoint local = cell->ClientToWidget(point);
        cell->OnLButtonUp(local.x, local.y);
        m_nPressedIndex = -1;
    }
    // The drag ends at the release point before the capture goes (losing it would end it at the cursor).
    if (m_pDragHandler && m_pDragHandler->IsCellDragging())
        m_pDragHandler->MoveCellDrag(screen.x, screen.y, 0);
    if (cell && GetCapture() == this)
        ReleaseCapture();
}

void CTradeVirtualWnd::OnLButtonDblClk(UINT, CPoint point) {
    CVirtualWndBase* cell = CellAt(m_nHotIndex);
    if (!cell)
        return;
    SelectCell(m_nHotIndex);
    const CPoint local = cell->ClientToWidget(point);
    cell->OnLButtonDblClk(local.x, local.y);
    // The message carries the address of a local variable, so it has to be sent and not posted. A
    // double click on a child or an attached window's rectangle is not reported.
    if (cell->IsOnOwnSurface(local.x, local.y))
        if (CWnd* target = NotifyTarget())
            target->SendMessage(WM_TILE_HOST_NOTIFY, 0, reinterpret_cast<LPARAM>(&cell));
}

void CTradeVirtualWnd::OnRButtonDown(UINT nFlags, CPoint point) {
    // Brings m_nHotIndex up to date for this point, since the cell below is taken from it.
    OnMouseMove(nFlags, point);
    if (CVirtualWndBase* cell = CellAt(m_nHotIndex)) {
        SetCapture();
        m_nPressedIndex = m_nHotIndex;
        SelectCell(m_nHotIndex);
        const CPoint local = cell->ClientToWidget(point);
        cell->OnRButtonDown(local.x, local.y);
    }
    // This does not depend on a cell, so a right press in a gap or an empty grid also reaches the
    // parent; one over the bar's strip does not.
    if (GetContentRect().PtInRect(point))
        if (CWnd* parent = GetParent()) {
            NMHDR nm{m_hWnd, kWindowId, NM_RCLICK};
            parent->SendMessage(WM_NOTIFY, kWindowId, reinterpret_cast<LPARAM>(&nm));
        }
}

void CTradeVirtualWnd::OnRButtonUp(UINT, CPoint point) {
    CVirtualWndBase* cell = CellAt(m_nPressedIndex);
    if (!cell)
        return;
    const CPoint local = cell->ClientToWidget(point);
    cell->OnRButtonUp(local.x, local.y);
    m_nPressedIndex = -1;
    if (GetCapture() == this)
        ReleaseCapture();
}

void CTradeVirtualWnd::OnNcLButtonDown(UINT nHitTest, CPoint point) {
    SetFocus();
    CWnd::OnNcLButtonDown(nHitTest, point);
}

BOOL CTradeVirtualWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    CVirtualWndBase* cell = CellAt(m_nHotIndex);
    if (cell && cell->OnSetCursor(pWnd, nHitTest, message))
        return TRUE;
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CTradeVirtualWnd::OnTimer(UINT_PTR nIDEvent) {
    // Windows timers repeat, so each one is stopped on its first tick to act once. The flag is
    // read again because the owner may have cleared it during the wait.
    if (nIDEvent == kRangeTimer) {
        KillTimer(kRangeTimer);
        if (m_bReportRange)
            if (CWnd* target = NotifyTarget())
                target->PostMessage(WM_TILE_HOST_NOTIFY, 1, 1);
        return;
    }
    if (nIDEvent == kComboTimer) {
        KillTimer(kComboTimer);
        RefreshCombos();
        return;
    }
    CWnd::OnTimer(nIDEvent);
}

// Ends a drag whose capture went elsewhere before the button came up. After a normal release
// OnLButtonUp has already ended it.
void CTradeVirtualWnd::OnCaptureChanged(CWnd* pWnd) {
    if (m_pDragHandler && m_pDragHandler->IsCellDragging()) {
        CPoint cursor;
        GetCursorPos(&cursor);
        m_pDragHandler->MoveCellDrag(cursor.x, cursor.y, 0);
    }
    CWnd::OnCaptureChanged(pWnd);
}

LRESULT CTradeVirtualWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Asks a dialog to leave keys such as Tab, Enter and the arrows to this window.
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    case WM_REFRESH_COMBOS:
        RefreshCombos();
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

void CTradeVirtualWnd::OnPaint() {
    // Built before the early return because the paint DC is what validates the update region;
    // without it Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    const CRect rc = GetContentRect();
    if (rc.IsRectEmpty())
        return;
    CMemDCLy mem(&dc, rc);
    mem.FillSolidRect(&rc, CColorManager::GetInstance()->GetColor(kThemeBackground));
    for (CVirtualWndBase* cell : m_cells) {
        if (cell->IsVisible()) {
            const CPoint old = mem.GetViewportOrg();
            // Puts the origin at the cell's corner, so the cell draws from (0, 0); the old origin
            // is restored for the next one.
            mem.SetViewportOrg(cell->m_rect.left, cell->m_rect.top);
            cell->OnDraw(&mem);
            mem.SetViewportOrg(old.x, old.y);
        }
        // Called for hidden cells too, because this is also what hides their attached windows.
        cell->PositionWindows();
    }
}
