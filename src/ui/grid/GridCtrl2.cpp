/*
 * Adds to the base grid what the trade lists need: pictures, frames and numbers tied to single
 * cells, hover feedback, cell tips and a button click in the last column. The setters reach one
 * record per cell through Extras, keyed by the address of the cell object, and DrawCellExtras
 * later reads that record to paint over the cell. Mouse movement runs through SetHoverCell, which
 * keeps the hover cell that the drawing compares with and posts the tip messages. Because the
 * address is the key, a record has to be erased before its cell is freed, which DestroyCell does.
 */
#include "ui/grid/GridCtrl2.h"

#include <algorithm>

namespace CtrlDll {

namespace {
// TransparentBlt leaves out the pixels of this colour, so the cell shows through those parts of
// the mouse-over bitmap.
constexpr COLORREF kBitmapKey = RGB(255, 0, 255);
constexpr int kHoverFrame = 2; // the strips' frames: normal, pressed, hover, disabled
constexpr int kPictureMargin = 3;
} // namespace

CGridCtrl2::~CGridCtrl2() = default;

void CGridCtrl2::AutoSizeColumns(UINT nAutoSizeStyle, int nExtra) {
    // All 64 bits set asks for columns 0 to 63; the later columns are sized without a bit.
    AutoSizeColumns(nAutoSizeStyle, nExtra, ~std::uint64_t{0});
}

void CGridCtrl2::AutoSizeColumns(UINT nAutoSizeStyle, int nExtra, std::uint64_t nColumns) {
    bool bMoved = false;
    for (int col = 0; col < GetColumnCount(); ++col) {
        const int before = GetColumnWidth(col);
        // A width of 0 marks a hidden column, which has to stay hidden. The test against 64 stands
        // before the shift, since shifting a 64-bit value by 64 or more is undefined. With
        // nColumns 5 (binary 101) columns 0 and 2 are sized and 1 and 3 to 63 are skipped.
        if (before <= 0 || (col < 64 && !(nColumns >> col & 1)))
            continue;
        AutoSizeColumn(col, nAutoSizeStyle, FALSE);
        SetColumnWidth(col, GetColumnWidth(col) + nExtra);
        // The stored width is read back, so a column that ends at its former width causes no
        // repaint, even if it was changed in between.
        bMoved = bMoved || GetColumnWidth(col) != before;
    }
    ResetScrollBars();
    // Every cell right of a column whose width changed now lies elsewhere: a caller repainting only the cells it
    // changed would leave the others' old pixels where they were. With drawing off, whoever turned it off repaints.
    if (bMoved && m_bAllowDraw && GetSafeHwnd())
        Invalidate();
}

// The item is input and output: its row is overwritten on a match and left alone otherwise. The
// starting row is searched too, so a caller that wants the next match has to pass the found row
// plus 1. A start at 0 includes the fixed rows.
BOOL CGridCtrl2::FindItem(_GV_ITEM* pItem) const {
    if (!pItem || pItem->col < 0 || pItem->col >= GetColumnCount())
        return FALSE;
    for (int row = pItem->row < 0 ? 0 : pItem->row; row < GetRowCount(); ++row) {
        if (GetItemText(row, pItem->col) == pItem->strText) {
            pItem->row = row;
            return TRUE;
        }
    }
    return FALSE;
}

void CGridCtrl2::SetRedraw(BOOL bAllowDraw, BOOL bResetScrollBars) {
    m_bAllowDraw = bAllowDraw;
    // Without a window the flag is still stored, but there is nothing to lay out or repaint.
    if (!bAllowDraw || !GetSafeHwnd())
        return;
    if (bResetScrollBars)
        ResetScrollBars();
    Invalidate();
}

GridCellExtras* CGridCtrl2::Extras(int nRow, int nCol) {
    const CGridCellBase* pCell = GetCell(nRow, nCol);
    // The index operator creates a record with default values on first use, so calling this gives
    // the cell extras. Code that only looks should use GetCellExtras. The pointer survives later
    // insertions, because an unordered_map does not move its elements.
    return pCell ? &m_mapExtras[pCell] : nullptr;
}

COLORREF CGridCtrl2::GetItemFgColour(int nRow, int nCol) const {
    const CGridCellBase* pCell = GetCell(nRow, nCol);
    return pCell ? pCell->GetTextClr() : 0;
}

const GridCellExtras* CGridCtrl2::GetCellExtras(int nRow, int nCol) const {
    // A position without a cell looks up null, a key that Extras does not store, and so ends in
    // the null result.
    const auto it = m_mapExtras.find(GetCell(nRow, nCol));
    return it == m_mapExtras.end() ? nullptr : &it->second;
}

BOOL CGridCtrl2::SetCellImage(int nRow, int nCol, UINT nImage, int nArg1, int nArg2) {
    GridCellExtras* pExtras = Extras(nRow, nCol);
    if (!pExtras)
        return FALSE;
    pExtras->nImage = nImage;
    // Both numbers are kept as given; DrawCellExtras brings them into range when it paints.
    pExtras->nImageArg1 = nArg1;
    pExtras->nImageArg2 = nArg2;
    InvalidateCellRect(nRow, nCol); // the painted-look check does not see the extras
    return TRUE;
}

BOOL CGridCtrl2::SetCellTextLeftRightImage(int nRow, int nCol, UINT nLeftImage, UINT nRightImage, UINT) {
    GridCellExtras* pExtras = Extras(nRow, nCol);
    if (!pExtras)
        return FALSE;
    pExtras->nLeftImage = nLeftImage;
    pExtras->nRightImage = nRightImage;
    InvalidateCellRect(nRow, nCol); // the painted-look check does not see the extras
    return TRUE;
}

BOOL CGridCtrl2::SetCellProductStatusEnable(int nRow, int nCol, int nEnable) {
    GridCellExtras* pExtras = Extras(nRow, nCol);
    if (!pExtras)
        return FALSE;
    // A value other than 0 and 1 hides the arrow, since the drawing tests for exactly these two.
    pExtras->nStatusEnable = nEnable;
    InvalidateCellRect(nRow, nCol); // the painted-look check does not see the extras
    return TRUE;
}

BOOL CGridCtrl2::SetCellMouseMoveShowPic(int nRow, int nCol, int nShow) {
    GridCellExtras* pExtras = Extras(nRow, nCol);
    if (!pExtras)
        return FALSE;
    pExtras->nMouseMoveShowPic = nShow;
    InvalidateCellRect(nRow, nCol); // the painted-look check does not see the extras
    return TRUE;
}

BOOL CGridCtrl2::SetItemMouseOnAndClickFrame(int nRow, int nCol, COLORREF crFrame) {
    GridCellExtras* pExtras = Extras(nRow, nCol);
    if (!pExtras)
        return FALSE;
    // Passing GRID_CLR_DEFAULT takes the frame away again.
    pExtras->crFrame = crFrame;
    InvalidateCellRect(nRow, nCol); // the painted-look check does not see the extras
    return TRUE;
}

BOOL CGridCtrl2::SetItemUserData(int nRow, int nCol, int nData1, int nData2) {
    GridCellExtras* pExtras = Extras(nRow, nCol);
    if (!pExtras)
        return FALSE;
    pExtras->nUserData[0] = nData1;
    pExtras->nUserData[1] = nData2;
    // Tells stored zeros from numbers that were not set. Nothing is invalidated, as the drawing
    // does not use them.
    pExtras->bUserData = true;
    return TRUE;
}

void CGridCtrl2::DestroyCell(int nRow, int nCol) {
    // The record goes while the cell still exists to give its address. Left behind, it would be
    // found by a later cell allocated at the same address, which would then show the old pictures.
    m_mapExtras.erase(GetStoredCell(nRow, nCol));
    CGridCtrl::DestroyCell(nRow, nCol);
}

CImageObj* CGridCtrl2::Picture(UINT nImage, int nFrames) {
    // The frame count is part of the key, so one resource cut into 3 and into 4 frames is held
    // twice. A picture that came out empty stays in the map as well: later paints get null without
    // loading it again.
    std::unique_ptr<CImageObj>& picture = m_mapPictures[{nImage, nFrames}];
    if (!picture) {
        picture = std::make_unique<CImageObj>();
        picture->SetImage(nImage, nFrames, IMAGEOBJ_HORZ, u"png");
    }
    return picture->IsEmpty() ? nullptr : picture.get();
}

void CGridCtrl2::DrawCellExtras(CDC* pDC, int nRow, int nCol, const CRect& rect) {
    const GridCellExtras* pExtras = GetCellExtras(nRow, nCol);
    if (!pDC || !pExtras || rect.IsRectEmpty())
        return;
    const bool bHover = m_cellHover.row == nRow && m_cellHover.col == nCol;
    // A picture of frame size w x h with its left edge at x, vertically centred.
    const auto place = [&rect](int x, int w, int h) {
        // A picture 16 high in a cell from 10 to 30 gets the top 10 + (20 - 16) / 2 = 12. A
        // picture higher than the cell gets a negative offset and reaches beyond it on both sides.
        const int top = rect.top + (rect.Height() - h) / 2;
        return CRect(x, top, x + w, top + h);
    };
    if (pExtras->nImage != 0) {
        const int frames = std::max(1, pExtras->nImageArg1);
        if (CImageObj* picture = Picture(pExtras->nImage, frames)) {
            // With 4 frames, a stored 2 gives index 1, 0 gives index 0 and 9 gives index 3. The
            // count was raised to at least 1 above, because clamp needs a lower bound that does
            // not exceed the upper one.
            int frame = std::clamp(pExtras->nImageArg2 - 1, 0, frames - 1);
            if (bHover && frames > kHoverFrame)
                frame = kHoverFrame;
            const int w = picture->GetFrameWidth(), h = picture->GetFrameHeight();
            picture->DrawPng(pDC, place(rect.left + (rect.Width() - w) / 2, w, h), frame);
        }
    }
    const UINT arrow = pExtras->nStatusEnable == 1 ? pExtras->nLeftImage
                       : pExtras->nStatusEnable == 0 ? pExtras->nRightImage
                                                     : 0;
    if (arrow != 0)
        if (CImageObj* picture = Picture(arrow, 1)) {
            const int w = picture->GetFrameWidth(), h = picture->GetFrameHeight();
            picture->DrawPng(pDC, place(rect.right - kPictureMargin - w, w, h), 0);
        }
    if (!bHover)
        return;
    if (pExtras->nMouseMoveShowPic && m_pBitmap && m_pBitmap->GetSafeHandle()) {
        BITMAP bm{};
        m_pBitmap->GetBitmap(&bm);
        CDC mem;
        if (bm.bmWidth > 0 && mem.CreateCompatibleDC(pDC)) {
            CBitmap* old = mem.SelectObject(m_pBitmap);
            const CRect at = place(rect.right - kPictureMargin - bm.bmWidth, bm.bmWidth, bm.bmHeight);
            pDC->TransparentBlt(at.left, at.top, bm.bmWidth, bm.bmHeight, &mem, 0, 0, bm.bmWidth, bm.bmHeight,
                                kBitmapKey);
            // The bitmap belongs to the owner, so it is taken out of the memory context before
            // that is destroyed.
            mem.SelectObject(old);
        }
    }
    if (pExtras->crFrame != GRID_CLR_DEFAULT) {
        CBrush brush(pExtras->crFrame);
        CRect frame = rect;
        frame.right -= 1;
        frame.bottom -= 1;
        pDC->FrameRect(&frame, &brush);
    }
}

int CGridCtrl2::FindCellTip(int nRow, int nCol) const {
    const int lastRow = GetRowCount() - 1, lastCol = GetColumnCount() - 1;
    for (std::size_t i = 0; i < m_listCellTips.size(); ++i) {
        const GridCellTip& tip = m_listCellTips[i];
        // An open end follows the present size: with 10 rows, -1 stands for row 9. Where entries
        // overlap, the first enabled one in the list wins, so their order matters.
        const int rowTo = tip.nRowTo < 0 ? lastRow : tip.nRowTo, colTo = tip.nColTo < 0 ? lastCol : tip.nColTo;
        if (tip.bEnable && nRow >= tip.nRowFrom && nRow <= rowTo && nCol >= tip.nColFrom && nCol <= colTo)
            return static_cast<int>(i);
    }
    return -1;
}

void CGridCtrl2::SetHoverCell(const CCellID& cell) {
    const bool bInside = cell.row >= 0 && cell.row < GetRowCount() && cell.col >= 0 && cell.col < GetColumnCount();
    const CCellID next = bInside ? cell : CCellID();
    if (next.row != m_cellHover.row || next.col != m_cellHover.col) {
        const CCellID old = m_cellHover;
        // Stored before the redraws, because DrawCellExtras compares with it; otherwise the cell
        // just left would be painted with its hover look again.
        m_cellHover = next;
        // Only cells with extras look different under the mouse.
        if (old.IsValid() && old.row < GetRowCount() && old.col < GetColumnCount() && GetCellExtras(old.row, old.col))
            RedrawCell(old.row, old.col);
        if (next.IsValid() && GetCellExtras(next.row, next.col))
            RedrawCell(next.row, next.col);
    }
    const int tip = next.IsValid() ? FindCellTip(next.row, next.col) : -1;
    // Moving between cells of one entry posts nothing. Passing straight from one entry into
    // another posts the leave message first and then the enter message.
    if (tip == m_nTipShown)
        return;
    CWnd* pParent = GetParent();
    if (m_nTipShown >= 0 && pParent)
        pParent->PostMessage(WM_GRID_CELLTIP_LEAVE, 0, 0);
    m_nTipShown = tip;
    if (tip >= 0 && pParent)
        pParent->PostMessage(WM_GRID_CELLTIP_ENTER, 0, 0);
}

void CGridCtrl2::OnMouseMove(UINT nFlags, CPoint point) {
    CGridCtrl::OnMouseMove(nFlags, point);
    SetHoverCell(GetCellFromPt(point));
}

void CGridCtrl2::OnMouseLeave() {
    CGridCtrl::OnMouseLeave();
    SetHoverCell(CCellID());
}

void CGridCtrl2::OnLButtonUp(UINT nFlags, CPoint point) {
    // Saved before the base handler runs, since that one calls into the parent.
    const CCellID down = m_LeftClickDownCell;
    CGridCtrl::OnLButtonUp(nFlags, point);
    // The parent's NM_CLICK may have changed the rows: the cell is judged afterwards.
    const CCellID up = GetCellFromPt(point);
    if (!GetSafeHwnd() || up.row != down.row || up.col != down.col || up.row < GetFixedRowCount() ||
        up.row >= GetRowCount() || up.col != GetColumnCount() - 1)
        return;
    SendMessageToParent(up.row, up.col, GVN_CELLBUTTON);
}

} // namespace CtrlDll
