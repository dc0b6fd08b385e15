#pragma once

// CGridCtrl: the program's grid control, a child window that shows a table of cells with fixed (header)
// rows, lets the user select, resize and move columns, and reports what happens to its owner. It is drawn
// entirely through CDC. Owners create it with zero counts, Create it, set the public option fields, then
// size and fill it through the item setters. Interface thread only.
//
// The grid's code is split by concern: GridCtrl.cpp (data model), GridCtrlLayout.cpp (geometry, scrolling,
// painting, sizing to contents), GridCtrlInput.cpp (selection, keyboard, mouse), GridCtrlSort.cpp (sorting),
// GridCtrlClipboard.cpp (clipboard) and GridCtrlMarks.cpp (marks, notes, row-scroll queries).

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/Controls.h"
#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "platform/Types.h"
#include "platform/Wnd.h"
#include "ui/grid/DragShowWnd.h"
#include "ui/grid/DragMoveCellHander.h"
#include "ui/grid/GridCell.h"
#include "ui/grid/GridClipData.h"
#include "ui/grid/GridDefs.h"
#include "ui/grid/GridScrollBar.h"
#include "ui/grid/TitleTip.h"

class CPrintInfo;
class CPrinterDC;

// The visible-row record reported to owners in row-scroll mode.
struct GRID_VISIBLE_ROWS {
    int nFirst;
    int nCount;
    int nSortKey;
    int nDirection; // 1 ascending, 2 descending
};

// Column data types (how sorting compares a column).
constexpr DWORD GV_COL_TEXT = 1;
constexpr DWORD GV_COL_INTEGER = 2;
constexpr DWORD GV_COL_DECIMAL = 3;
constexpr DWORD GV_COL_ITEMDATA = 4;

// A sort comparison: negative when the first cell sorts before the second, 0 when equal, positive after.
using GRID_COMPARE = int (*)(const CGridCellBase* pCell1, const CGridCellBase* pCell2, LPARAM lParamSort);

class CGridCtrl : public CWnd {
public:
    // Mouse modes.
    enum {
        MOUSE_NOTHING = 0,
        MOUSE_SELECT_ALL = 1,
        MOUSE_SELECT_COL = 2,
        MOUSE_SELECT_ROW = 3,
        MOUSE_SELECT_CELLS = 4,
        MOUSE_OVER_ROW_DIVIDE = 6,
        MOUSE_SIZING_ROW = 7,
        MOUSE_OVER_COL_DIVIDE = 8,
        MOUSE_SIZING_COL = 9,
        MOUSE_PREPARE_EDIT = 10,
    };

    CGridCtrl(int nRows = 0, int nCols = 0, int nFixedRows = 0, int nFixedCols = 0);
    ~CGridCtrl() override;

    // The style argument is ignored: the grid is always WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS |
    // WS_CLIPCHILDREN | WS_TABSTOP.
    virtual BOOL Create(const RECT& rect, CWnd* pParentWnd, UINT nID, DWORD dwStyle = 0);
    void PreSubclassWindow() override;

    // ---- counts and sizes ----
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    int GetFixedRowCount() const { return m_nFixedRows; }
    int GetFixedColumnCount() const { return m_nFixedCols; }
    BOOL SetRowCount(int nRows);
    BOOL SetColumnCount(int nCols);
    BOOL SetFixedRowCount(int nFixedRows);
    BOOL SetFixedColumnCount(int nFixedCols);
    int GetRowHeight(int nRow) const;
    int GetColumnWidth(int nCol) const;
    BOOL SetRowHeight(int nRow, int nHeight);
    BOOL SetColumnWidth(int nCol, int nWidth);
    int GetFixedRowHeight() const;
    int GetFixedColumnWidth() const;
    int GetHeaderGroupHeight() const;
    long GetVirtualWidth() const;
    long GetVirtualHeight() const;

    // ---- rows ----
    int InsertRow(LPCTSTR strHeading, int nRow = -1);
    BOOL DeleteRow(int nRow);
    BOOL DeleteNonFixedRows();
    // Removes a column with its cells in every row; the columns after it move one place to the left.
    BOOL DeleteColumn(int nCol);
    BOOL DeleteAllItems();

    // ---- items ----
    // The cell; a stale row is brought up to date first (see MarkRowStale). Inline below: every push and paint asks
    // it per cell.
    CGridCellBase* GetCell(int nRow, int nCol) const;
    // The cell as it stands, a stale row left as it is: the grid's own bookkeeping (rows moved or deleted) and the
    // sizing of columns to their contents.
    CGridCellBase* GetStoredCell(int nRow, int nCol) const;
    BOOL SetCell(int nRow, int nCol, CGridCellBase* pCell);
    BOOL SetItem(const GV_ITEM* pItem);
    BOOL SetItemText(int nRow, int nCol, LPCTSTR str);
    CString GetItemText(int nRow, int nCol) const;
    BOOL SetItemData(int nRow, int nCol, LPARAM lParam);
    LPARAM GetItemData(int nRow, int nCol) const;
    // Moves whenever a cell comes, goes or changes place or an item's data is set: what was read from the cells'
    // places and data at one version still stands while the version holds.
    std::uint64_t GetCellsVersion() const { return m_nCellsVersion; }
    // A cell of the grid had its data set or cleared by itself.
    void NoteCellDataChanged() { ++m_nCellsVersion; }
    // ---- rows brought up to date when they are needed ----
    // A live list may write only the rows in view at a refresh and mark the others stale: the cells of the columns
    // given (bit c for column c, below 64) still show what they showed. The first time anything asks for a marked
    // cell through GetCell (its text or colours, a search, a sort, a copy, a print, a tip) the row's marks are cleared
    // and the grid's row updater writes the row's current texts and colours, before the cell is handed out; a paint
    // brings the rows in view up to date before it draws. Marks stay with their cells when rows move. A sizing of
    // columns to their contents measures the cells as they stand: the updater sizes the columns a row's new texts
    // need.
    using RowUpdater = std::function<void(int nRow, std::uint64_t nStaleColumns)>;
    void SetRowUpdater(RowUpdater fnUpdate) { m_fnRowUpdater = std::move(fnUpdate); }
    void MarkRowStale(int nRow, std::uint64_t nColumns);
    // The columns of the row still marked (bit c for column c), of those asked about.
    std::uint64_t GetStaleColumns(int nRow, std::uint64_t nColumns = ~std::uint64_t{0}) const;
    // Clears the row's marks and has the updater write the columns that were marked (nothing when none was).
    void BringRowUpToDate(int nRow) const;
    // Moves whenever marks are cleared (a row brought up to date, a marked cell destroyed): marks set while it holds
    // are still in place.
    std::uint64_t GetStaleMarksCleared() const { return m_nStaleMarksCleared; }
    // The same for every row in view.
    void BringRowsInViewUpToDate();
    BOOL SetItemState(int nRow, int nCol, UINT state);
    UINT GetItemState(int nRow, int nCol) const;
    BOOL SetItemBkColour(int nRow, int nCol, COLORREF cr = GRID_CLR_DEFAULT);
    BOOL SetItemFgColour(int nRow, int nCol, COLORREF cr = GRID_CLR_DEFAULT);
    COLORREF GetItemBkColour(int nRow, int nCol) const;
    BOOL SetItemFont(int nRow, int nCol, const LOGFONTW* plf);
    // The cell's selected-background colour; with column -1 every cell of the row.
    BOOL SetItemSelectedBkColour(int nRow, int nCol, COLORREF cr);
    // A negative column marks the grid modified (the sort column is marked again); else the cell.
    void SetModified(BOOL bModified = TRUE, int nRow = -1, int nCol = -1);
    BOOL IsCellEditable(int nRow, int nCol) const;
    BOOL IsCellSelected(int nRow, int nCol) const;
    BOOL IsValid(int nRow, int nCol) const;
    BOOL IsValid(const CCellID& cell) const { return IsValid(cell.row, cell.col); }
    BOOL IsValid(const CCellRange& range) const;

    // ---- default cells, colours, options ----
    CGridDefaultCell* GetDefaultCell(BOOL bFixedRow, BOOL bFixedCol) const;
    void SetDefaultCellType(GRIDCELL_FACTORY pFactory) { m_pRtcDefault = pFactory; }
    CImageList* GetImageList() const { return m_pImageList; }
    void SetImageList(CImageList* pList) { m_pImageList = pList; }
    void SetListMode(BOOL bEnableListMode = TRUE);
    BOOL GetListMode() const { return m_bListMode; }
    void SetGridLines(int nWhichLines = GVL_BOTH);
    int GetGridLines() const { return m_nGridLines; }
    void SetGridBkColor(COLORREF clr) { m_crGridBkColour = clr; }
    COLORREF GetGridBkColor() const { return m_crGridBkColour; }
    BOOL GetSortOnClick() const { return m_bSortOnClick; }
    int GetSortColumn() const { return m_nSortColumn; }
    BOOL GetSortAscending() const { return m_bAscending; }
    // Makes the column the sort column, repainting the old and the new sort header cell, and takes its key
    // as the sort mark; with bReport the visible rows are reported.
    void SetSortColumn(int nCol, BOOL bReport = FALSE);
    // Marks the column whose header-mark cell carries the key (-1 when none does) and takes the key as mark.
    void SetSortColumnByKey(int nKey);
    // Sorts the non-fixed rows by the column's data type; FALSE for an unsortable column. With m_bSortById a
    // key outside m_setLocalSortIds is only marked: the parent sorts its list.
    virtual BOOL SortItems(int nCol, BOOL bAscending, LPARAM data = 0, BOOL bReport = FALSE);
    virtual BOOL SortItems(GRID_COMPARE pfnCompare, int nCol, BOOL bAscending, LPARAM data, BOOL bReport);
    // The quicksort over rows low..high (-1: the last row). Not stable.
    BOOL SortItems(GRID_COMPARE pfnCompare, int nCol, BOOL bAscending, LPARAM data, int low, int high);
    DWORD GetColumnDataType(int nCol) const;
    BOOL SetColumnDataType(int nCol, DWORD nType);
    BOOL IsSortableKey(int nKey) const;
    BOOL IsLocalSortKey(int nKey) const;
    // Sends the visible-row record to the owner as WM_USER+999 unless the sort mark is -1.
    void ReportVisibleRows(int nFirst, int nCount);

    // ---- clipboard (GridCtrlClipboard.cpp) ----
    // The selected cells' texts as the clipboard's text block; none without a valid selection.
    std::unique_ptr<CGridClipData> CopyTextFromGrid();
    // Pastes the data's lines into the shown rows from the cell on, pieces split at tabs and commas.
    BOOL PasteTextToGrid(CCellID cell, const CGridClipData& data, BOOL bSelectPastedCells = TRUE);
    // Every selected cell gets the empty text (editable grid, focus in the edit column only).
    void CutSelectedText();
    // The text enters the cell when the parent and the cell's validation accept it.
    void ValidateAndModifyCellContents(int nRow, int nCol, LPCTSTR strText);
    virtual void OnEditCut();
    virtual void OnEditCopy();
    virtual void OnEditPaste();
    virtual void OnEditSelectAll();
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // ---- marks and row-scroll mode (GridCtrlMarks.cpp) ----
    // Keys edit only in this column; its non-fixed cells become editable without numeric settings.
    BOOL SetEditColumn(int nCol);
    // With m_bChangeMarks: the cell paints its flash mark until it is reset.
    BOOL SetItemFlashMark(int nRow, int nCol);
    // Tints the cell until the next tick of timer 123 clears the change-mark column (key 1).
    BOOL SetItemChangeMark(int nRow, int nCol);
    // The cell's highlight is no longer allowed; column -1: every cell of the row.
    BOOL ClearItemHighlight(int nRow, int nCol);
    // The cell's note (its tool tip) and the tip's delay; row -1: every non-fixed row of the column.
    BOOL SetItemNote(int nRow, int nCol, BOOL bHasNote, LPCTSTR lpszNote, int nDelay);
    BOOL SetItemChecked(int nRow, int nCol, BOOL bChecked);
    BOOL IsItemChecked(int nRow, int nCol) const;
    // Every non-fixed cell of the column gets an unchecked check icon; single-check mode.
    void MakeCheckColumn(int nCol);
    // Every check cell of the check column (0 when none is set) that is not disabled is checked.
    BOOL AreAllChecked() const;
    // Recolours every striped row (-1) or one row with the stripe colours.
    void ApplyStripes(int nRow);
    // Sorts again ascending by column 0 (or the column keyed 26 with m_bSortKey26).
    void Resort();
    // The record {first, count, sort mark, direction} of the rows shown; owned by the grid.
    const GRID_VISIBLE_ROWS* GetVisibleRowInfo();
    // Row-scroll mode: brings the list item into the rows, focuses and selects it.
    void ScrollToRow(int nIndex);
    // Row-scroll mode: the owner's list ends before the grid's last row.
    BOOL HasRowsPastList() const;
    // The client rectangle of the first selected row (the dragged row's picture); empty without one.
    CRect GetSelectedRowRect();
    // Paints the grid and copies that row's rectangle to the top-left of the DC.
    BOOL DrawSelectedRowPicture(CDC* pDC);
    // Shows a cell's note in the grid's one note tool tip over the rectangle.
    void ShowNoteTip(LPCTSTR lpszText, const CRect& rect);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // ---- printing (GridCtrlPrint.cpp) ----
    // Prints every page on the printer DC given, or on the default printer (a PDF named after the document
    // when the machine has none). The document is named after the nearest ancestor window with a title.
    // FALSE when the document cannot be started or a page fails.
    BOOL Print(CPrinterDC* pPrnDC = nullptr);
    // Measures the pages for the printer DC and sets the print information's page range.
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    // Prints the print information's current page: header, fixed columns, headings, rows, footer.
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void PrintFixedRowCells(int nStartColumn, int nStopColumn, int row, CRect& rect, CDC* pDC,
                                    BOOL& bFirst);
    virtual void PrintColumnHeadings(CDC* pDC, CPrintInfo* pInfo);
    virtual void PrintHeader(CDC* pDC, CPrintInfo* pInfo);
    virtual void PrintFooter(CDC* pDC, CPrintInfo* pInfo);
    virtual void PrintFixedColumns(CDC* pDC, CPrintInfo* pInfo);
    // The page header's texts (the nearest titled ancestor's title, the application title) and the footer's
    // ("Page n of m", the local time).
    void GetPrintHeaderTexts(CString& strCentre, CString& strRight) const;
    void GetPrintFooterTexts(const CPrintInfo* pInfo, CString& strLeft, CString& strRight) const;

    // ---- geometry (GridCtrlLayout.cpp) ----
    CCellID GetTopleftNonFixedCell(BOOL bForceRecalculation = FALSE);
    CCellRange GetVisibleNonFixedCellRange(LPRECT pRect = nullptr, BOOL bForceRecalculation = FALSE);
    CCellRange GetVisibleFixedCellRange();
    CCellID GetCellFromPt(CPoint point, BOOL bAllowFixedCellCheck = TRUE);
    BOOL GetCellOrigin(int nRow, int nCol, LPPOINT p);
    BOOL GetCellRect(int nRow, int nCol, LPRECT pRect);
    BOOL GetCellRect(const CCellID& cell, LPRECT pRect) { return GetCellRect(cell.row, cell.col, pRect); }
    BOOL IsCellVisible(int nRow, int nCol);
    BOOL IsCellFullyVisible(int nRow, int nCol);
    BOOL InvalidateCellRect(int nRow, int nCol);
    // Invalidates the cells given (any order, repeats allowed) that are in view; cells side by side in one row are
    // invalidated as one rectangle, the same area in fewer calls.
    void InvalidateCells(std::vector<CCellID> cells);
    // Invalidates only the visible cells whose look (text, colours, font, format, state, marks, pictures)
    // differs from the look they were last painted with; a cell never painted counts as changed. A live list
    // calls it after a refresh in place of a whole repaint. Returns the number of cells invalidated.
    int InvalidateChangedCells();
    // Whether a paint keeps each drawn cell's look for InvalidateChangedCells (on by default). A grid whose refreshes
    // say themselves which cells they changed turns it off and saves a digest of every cell it draws; the looks kept
    // so far are dropped, so InvalidateChangedCells then finds every cell changed.
    void SetKeepPaintedLooks(bool bKeep) {
        m_bKeepPaintedLooks = bKeep;
        if (!bKeep)
            m_paintedLooks.clear();
    }
    void EnsureVisible(int nRow, int nCol);
    // Also lays the scroll bars out.
    void ResetScrollBars();
    // Lays the scroll bars over the client area's right edge (below the header unless
    // m_bScrollBarFullHeight) and bottom edge.
    void PlaceScrollBars();
    // Whether the grid's own bar (SB_HORZ or SB_VERT) is shown, and the square where both end.
    bool IsOwnBarShown(int nBar) const;
    bool GetScrollBarCorner(CRect& corner) const;
    void PaintScrollBarCorner(CDC* pDC) const;
    BOOL RedrawCell(int nRow, int nCol, CDC* pDC = nullptr);
    BOOL RedrawRow(int nRow);
    BOOL RedrawColumn(int nCol);
    BOOL AutoSizeColumn(int nCol, UINT nAutoSizeStyle = 0, BOOL bResetScroll = TRUE);
    BOOL AutoSizeRow(int nRow, BOOL bResetScroll = TRUE);
    void AutoSizeRows();
    void AutoFitColumns();
    virtual void OnDraw(CDC* pDC);
    // Drawn over a cell right after the cell, on every path that paints one (the whole grid or a single cell):
    // the decorations of a derived grid. Nothing here.
    virtual void DrawCellExtras(CDC* /*pDC*/, int /*nRow*/, int /*nCol*/, const CRect& /*rect*/) {}
    int GetScrollPos32(int nBar) const;
    BOOL SetScrollPos32(int nBar, int nPos);

    // ---- selection and focus (GridCtrlInput.cpp) ----
    CCellID GetFocusCell() const { return m_idCurrentCell; }
    CCellID SetFocusCell(int nRow, int nCol);
    CCellID SetFocusCell(const CCellID& cell) { return SetFocusCell(cell.row, cell.col); }
    void SetSelectedRange(int nMinRow, int nMinCol, int nMaxRow, int nMaxCol, BOOL bForceRepaint = FALSE,
                          BOOL bSelectCells = TRUE);
    void SetSelectedRange(const CCellRange& range, BOOL bForceRepaint = FALSE, BOOL bSelectCells = TRUE) {
        SetSelectedRange(range.GetMinRow(), range.GetMinCol(), range.GetMaxRow(), range.GetMaxCol(), bForceRepaint,
                         bSelectCells);
    }
    void ResetSelectedRange();
    void SelectAllCells();
    void SelectRows(CCellID currentCell, BOOL bForceRedraw = FALSE, BOOL bSelectCells = TRUE);
    void SelectCells(CCellID currentCell, BOOL bForceRedraw = FALSE, BOOL bSelectCells = TRUE);
    void OnSelecting(const CCellID& currentCell);
    CCellRange GetSelectedCellRange() const;
    int GetSelectedCount() const { return static_cast<int>(m_SelectedCellMap.size()); }
    virtual void OnFixedColumnClick(CCellID& cell);
    virtual void OnFixedRowClick(CCellID& cell);
    BOOL MouseOverColumnResizeArea(CPoint point);
    BOOL MouseOverRowResizeArea(CPoint point);
    CPoint GetPointClicked(int nRow, int nCol, const CPoint& point);
    void EndColumnDrag(CPoint point);
    void MoveColumn(int nFrom, int nTo);
    BOOL SwapColumns(int nCol1, int nCol2);

    // ---- row-scroll mode: the grid's non-fixed rows are a window onto the owner's list ----
    // The last non-fixed row that is wholly shown, every row counted at the first non-fixed row's height.
    int GetLastFullyVisibleRow();
    // Focuses (row, 0) and selects that row; a row past the end means the first non-fixed row.
    BOOL SelectRow(int nRow);
    // After the data moved under the rows: the focus follows its list item, or leaves the grid.
    BOOL RemapFocusRow();

    // ---- editing hooks (the in-place editors come with the editing half of the grid) ----
    virtual void OnEditCell(int nRow, int nCol, CPoint point, UINT nChar);
    virtual void OnEndEditCell(int nRow, int nCol, CString str);
    virtual BOOL ValidateEdit(int nRow, int nCol, LPCTSTR str);
    virtual void EndEditing();
    // The in-place editor (control id 8) ended: the text goes into the cell, and a moving key edits on.
    LRESULT OnInPlaceEditEnd(const GV_DISPINFO& info);
    // A numeric in-place edit ended: an out-of-range value keeps the old text; 1 taken, -1 refused, 0 unchanged.
    LRESULT OnInPlaceNumericEnd(const GV_DISPINFO& info);

    // The parent (or owner) gets WM_NOTIFY with an NM_GRIDVIEW; its result is returned.
    LRESULT SendMessageToParent(int nRow, int nCol, int nMessage, DWORD dwValue = 0) const;
    CWnd* GetNotifyTarget() const;

    virtual CGridCellBase* CreateCell(int nRow, int nCol);
    virtual void DestroyCell(int nRow, int nCol);

    // ---- messages ----
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnMouseLeave() override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    void OnCaptureChanged(CWnd* pWnd) override;
    // A box came over a press or a drag: the press selects and edits nothing, a dragged column or row is put back.
    void OnCancelMode() override;
    void OnVScrollFrom(UINT nSBCode, UINT nPos, HWND hScrollBar);
    void OnHScrollFrom(UINT nSBCode, UINT nPos, HWND hScrollBar);
    CGridScrollBar* GetVertScrollBar() const { return m_pVertScrollBar.get(); }
    CGridScrollBar* GetHorzScrollBar() const { return m_pHorzScrollBar.get(); }

    // ---- row-scroll fields ----
    int m_nListRowCount = 0;
    int m_nFirstListRow = 0;
    int m_nFocusListRow = 0;
    int m_nScrollColOffset = 0;
    BOOL m_bHalfHorzScroll = FALSE;

    CCellID m_idEditCell;
    BYTE m_bEditingCell = 0;
    // The pop-up with the whole text of a cell that does not fit (made on first use, with m_bTitleTips).
    CTitleTip m_TitleTip;
    int m_nNoteTipTime = 500;
    CToolTipCtrl m_wndNoteTip;
    CRect m_rectLastNote{0, 0, 0, 0};
    float m_fNumericMin = 0.0f;
    float m_fNumericMax = 0.0f;
    // The range for an owner that checks each typed figure itself and refuses it by name: the grid then keeps any
    // number an editor gives, instead of silently putting the old text back for one outside its range.
    void TakeAnyNumber() {
        m_fNumericMin = -kAnyNumber;
        m_fNumericMax = kAnyNumber;
    }
    static constexpr float kAnyNumber = 99999999.0f;
    CDragShowWnd m_wndColumnDrag;
    BOOL m_bRowDrag = FALSE;
    int m_nRowDragFrom = -1;
    int m_nRowDragTo = -1;
    HCURSOR m_hRowDragCursor = nullptr;
    std::set<int> m_setUnsortableIds;
    std::set<int> m_setLocalSortIds;

    // ---- colours ----
    COLORREF m_crHeaderLineColour = 0xC0C0C0;
    COLORREF m_crGridBkColour;
    COLORREF m_crGridLineColour = 0xC0C0C0;
    // The pens of the grid lines, kept from paint to paint and made again when their colour changed.
    CPen m_penGridLines;
    CPen m_penHeaderLines;
    COLORREF m_crPenGridLines = 0;
    COLORREF m_crPenHeaderLines = 0;
    COLORREF m_crWindowText;
    COLORREF m_crWindowColour;
    COLORREF m_cr3DFace;
    COLORREF m_crShadow;
    COLORREF m_crTTipBackClr = GRID_CLR_DEFAULT;
    COLORREF m_crTTipTextClr = GRID_CLR_DEFAULT;
    COLORREF m_crChangeMarkColour = 0xFF6100;

    // ---- options ----
    BOOL m_bEditable = TRUE;
    BOOL m_bEditOnDblClick = TRUE;
    BOOL m_bListMode = FALSE;
    BOOL m_bSingleRowSelection = FALSE;
    BOOL m_bAllowDraw = TRUE;
    BOOL m_bEnableSelection = TRUE;
    BOOL m_bFixedColumnSelection = TRUE;
    BOOL m_bFixedRowSelection = TRUE;
    BOOL m_bSortOnClick = FALSE;
    BOOL m_bHandleTabKey = TRUE;
    BOOL m_bDoubleBuffer = TRUE;
    BOOL m_bTitleTips = TRUE;
    int m_nBarState = 0; // bit 1 horizontal, bit 2 vertical bar shown
    BOOL m_bWysiwygPrinting = FALSE;
    BOOL m_bHiddenColUnhide = TRUE;
    BOOL m_bHiddenRowUnhide = TRUE;
    BOOL m_bAllowColHide = TRUE;
    BOOL m_bAllowRowHide = TRUE;
    BOOL m_bTrackFocusCell = TRUE;
    BOOL m_bFrameFocus = TRUE;
    int m_nAutoSizeColumnStyle = 3; // bit 1 fixed rows, bit 2 other rows
    BOOL m_bCheckToggle = TRUE;
    BOOL m_bMouseLeaveTracked = FALSE;
    int m_nGridLines = GVL_BOTH;
    BOOL m_bColumnDrag = FALSE;

    CCellRange m_rangeLastVisible;
    int m_nExternalHorzPos = 0;
    std::unique_ptr<GRID_VISIBLE_ROWS> m_pVisibleRowInfo;
    CBitmap* m_pFlashBitmap = nullptr;
    BOOL m_bSortKey26 = FALSE;
    BOOL m_bScrollBarFullHeight = FALSE;
    BOOL m_bOwnHorzScrollBar = FALSE;
    BOOL m_bRowScrollMode = FALSE;
    BOOL m_bSortById = FALSE;
    CBitmap* m_pIconStrip = nullptr;
    // Drawn behind fixed cells that have no background bitmap of their own; owned by whoever gave it.
    CBitmap* m_pHeaderBackBitmap = nullptr;
    BYTE m_bFlashBitmapAlpha = 0;
    int m_nEditCol = -1;
    int m_nHeaderMarkRow = 0;
    int m_nSortMark = 0;
    IDragMoveCellHander* m_pDragHandler = nullptr;
    int m_nCheckCol = -1;
    BOOL m_bSingleCheck = FALSE;
    BYTE m_bStripeRows = 0;
    COLORREF m_crStripeOdd = 0xFFFFFF;
    COLORREF m_crStripeEven = 0xFFFFFF;

    int m_nVScrollMax = 0;
    int m_nHScrollMax = 0;

    // Mouse and timer state.
    int m_MouseMode = MOUSE_NOTHING;
    BOOL m_bLMouseButtonDown = FALSE;
    BOOL m_bRMouseButtonDown = FALSE;
    CPoint m_ptLeftClickDown{0, 0};
    CPoint m_ptLastMouse{0, 0};
    CCellID m_idCurrentCell;
    CCellID m_SelectionStartCell;
    CCellID m_LeftClickDownCell;
    CCellID m_idTopLeftCell;
    CCellID m_idHotCell;
    UINT_PTR m_nTimerID = 0;
    int m_nTimerInterval = 25;
    int m_nResizeCaptureRange = 3;
    BOOL m_bAllowRowResize = TRUE;
    BOOL m_bAllowColumnResize = TRUE;
    int m_nRowsPerWheelNotch = 3;

    BOOL m_bAscending = TRUE;
    int m_nSortColumn = -1;
    BOOL m_bChangeMarks = FALSE;
    // Printing: cell backgrounds and colours printed; the page's bands and margins in characters of the
    // printer font.
    BOOL m_bShadedPrintOut = TRUE;
    int m_nHeaderHeight = 2;
    int m_nFooterHeight = 2;
    int m_nLeftMargin = 4;
    int m_nRightMargin = 4;
    int m_nGap = 1;
    int m_nClickRow = -1;
    BYTE m_bHeaderClickClears = 0;
    BYTE m_bQuitFocusOnTab = 0;
    BYTE m_bAllowSelectRowInFixedCol = 0;

protected:
    void SetupDefaultCells();
    void ResetScrollRanges();
    void RegisterGridClass();
    // Key of the selection maps: column in the high 16 bits, row in the low 16 bits.
    static DWORD CellKey(int nRow, int nCol) {
        return (static_cast<DWORD>(nCol & 0xFFFF) << 16) | static_cast<DWORD>(nRow & 0xFFFF);
    }
    // Cells change columns: the columns known to hold marks are no longer known, every one may.
    void ForgetStaleColumns() {
        if (m_nStaleColumns)
            m_nStaleColumns = ~std::uint64_t{0};
    }
    void RememberPaintedLook(int nRow, int nCol, const CGridCellBase& cell) {
        if (m_bKeepPaintedLooks)
            m_paintedLooks[CellKey(nRow, nCol)] = cell.GetLook();
    }
    // The row-0 cell of the sort column is repainted and the sort mark read again.
    void MarkSortColumn();
    void SwapRows(int nRow1, int nRow2);
    // Cut and paste act only in an editable grid with the focus in the edit column.
    BOOL CanCutOrPaste() const;
    static GRID_COMPARE GetCompareFunction(DWORD nType);
    void UpdateHeaderCheck();
    void ToggleCheck(CGridCellBase* pCell, int nRow, int nCol);
    void OnRowScrollKey(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnRowScrollWheel(short zDelta);
    int NextShownRow(int nRow, int nStep) const;
    int NextShownCol(int nCol, int nStep) const;
    // The selected row's rectangle in screen coordinates (the row a drag out of the grid carries).
    CRect GetSelectedRowScreenRect();
    void StartColumnDragPicture();
    CRect GetClientAreaRect() const;
    BOOL IsFixedCellPt(const CCellID& cell) const;

    int m_nRows = 0;
    std::uint64_t m_nCellsVersion = 0;
    int m_nFixedRows = 0;
    int m_nCols = 0;
    int m_nFixedCols = 0;
    std::vector<int> m_arRowHeights;
    std::vector<BYTE> m_arRowStripe;
    std::vector<int> m_arColWidths;
    std::vector<int> m_arColOrder;
    std::vector<DWORD> m_arColType;
    GRIDCELL_FACTORY m_pRtcDefault;
    CGridDefaultCell m_cellDefault;
    CGridDefaultCell m_cellFixedColDef;
    CGridDefaultCell m_cellFixedRowDef;
    CGridDefaultCell m_cellFixedRowColDef;
    // Printing, from OnBeginPrinting to OnEndPrinting: the printer font and its character size, the paper
    // (printer pixels), the logical page, the room for cells on a page, the pages across and the first row
    // and column of the page being printed.
    CFont m_PrinterFont;
    std::time_t m_tPrintJob = static_cast<std::time_t>(-1); // when the job began: the time of all its pages
    CSize m_CharSize{0, 0};
    CSize m_PaperSize{0, 0};
    CSize m_LogicalPageSize{0, 0};
    int m_nPageHeight = 0;
    int m_nPageWidth = 0;
    int m_nPageMultiplier = 1;
    int m_nCurrPrintRow = 0;
    int m_nCurrPrintCol = 0;
    CImageList* m_pImageList = nullptr;
    std::vector<std::vector<std::unique_ptr<CGridCellBase>>> m_RowData;
    std::unordered_map<DWORD, CCellID> m_SelectedCellMap;
    RowUpdater m_fnRowUpdater;
    std::uint64_t m_nStaleColumns = 0; // every column marked stale so far in some row
    mutable std::uint64_t m_nStaleMarksCleared = 0;
    // The rows in view the paint last found without marks, and the cells' version then: while both hold and no row
    // among them has been marked since, a paint need not look at them again.
    CCellRange m_rangeRowsUpToDate{-1, -1, -1, -1};
    std::uint64_t m_nRowsUpToDateVersion = 0;
    std::unordered_map<DWORD, std::uint64_t> m_paintedLooks; // cell key -> look at its last paint
    bool m_bKeepPaintedLooks = true;
    std::unordered_map<DWORD, CCellID> m_PrevSelectedCellMap;
    std::unique_ptr<CGridScrollBar> m_pVertScrollBar;
    std::unique_ptr<CGridScrollBar> m_pHorzScrollBar;
    // The window's own scroll information (the vertical one stays hidden; the horizontal one is the grid's
    // own horizontal bar when m_bOwnHorzScrollBar is set).
    SCROLLINFO m_siVert{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    SCROLLINFO m_siHorz{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
};

inline CGridCellBase* CGridCtrl::GetStoredCell(int nRow, int nCol) const {
    if (nRow < 0 || nRow >= m_nRows || nCol < 0 || nCol >= m_nCols)
        return nullptr;
    if (static_cast<size_t>(nRow) >= m_RowData.size() || static_cast<size_t>(nCol) >= m_arColOrder.size())
        return nullptr;
    const auto& cells = m_RowData[static_cast<size_t>(nRow)];
    const size_t index = static_cast<size_t>(m_arColOrder[static_cast<size_t>(nCol)]);
    if (index >= cells.size())
        return nullptr;
    return cells[index].get();
}

inline CGridCellBase* CGridCtrl::GetCell(int nRow, int nCol) const {
    CGridCellBase* pCell = GetStoredCell(nRow, nCol);
    if (pCell && pCell->IsStale()) {
        BringRowUpToDate(nRow);
        pCell = GetStoredCell(nRow, nCol);
    }
    return pCell;
}
