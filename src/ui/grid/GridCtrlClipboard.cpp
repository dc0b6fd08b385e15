// The grid's clipboard: copy, cut, paste, delete and select all, and the edit commands that drive them.

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/Desktop.h"
#include "platform/Encoding.h"
#include "ui/grid/GridClipData.h"
#include "ui/grid/GridCtrl.h"

namespace {

constexpr UINT WM_PASTE_TEXT = 0x0302; // the edit control's paste message

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

// Besides spaces this takes off the carriage return that stays at a line's end when
// PasteTextToGrid splits at the line feed: " 12\r" becomes "12". A piece of blanks only becomes an
// empty text, as both loops stop where the two ends meet.
CString Trimmed(const std::u16string& piece) {
    size_t first = 0;
    size_t last = piece.size();
    while (first < last && IsBlank(piece[first]))
        ++first;
    while (last > first && IsBlank(piece[last - 1]))
        --last;
    return CString(piece.substr(first, last - first).c_str());
}

} // namespace

// ---- the clipboard block ----

CGridClipData CGridClipData::FromClipboard() {
    const CString text = GetClipboardText();
    if (text.IsEmpty())
        return CGridClipData();
    std::string block = CStringToAnsi(text);
    // GetText reads up to the first null character, so this one marks the end of the text.
    block.push_back('\0');
    return CGridClipData(std::move(block));
}

BOOL CGridClipData::SetClipboard() const {
    return SetClipboardText(GetText());
}

CString CGridClipData::GetText() const {
    // In a block without a null character find returns npos, and substr then takes the whole
    // block.
    const size_t end = m_block.find('\0');
    return AnsiToCString(std::string_view(m_block).substr(0, end));
}

// ---- copy, cut, delete ----

std::unique_ptr<CGridClipData> CGridCtrl::CopyTextFromGrid() {
    // The copy covers the rectangle around the selection. A cell in it that is not selected gives
    // an empty field, so the columns stay aligned: with "a" selected at row 1, column 1 and "b" at
    // row 2, column 2 the text is "a\t\r\n\tb". Hidden rows and columns are left out with their
    // separators. The caller gets null when nothing valid is selected.
    const CCellRange range = GetSelectedCellRange();
    if (!IsValid(range))
        return nullptr;
    std::string block;
    for (int row = range.GetMinRow(); row <= range.GetMaxRow(); ++row) {
        if (GetRowHeight(row) == 0)
            continue;
        CString line;
        for (int col = range.GetMinCol(); col <= range.GetMaxCol(); ++col) {
            if (GetColumnWidth(col) == 0)
                continue;
            CGridCellBase* pCell = GetCell(row, col);
            if (pCell && (pCell->GetState() & GVIS_SELECTED))
                line += pCell->GetText();
            if (col != range.GetMaxCol())
                line += u"\t";
        }
        if (row != range.GetMaxRow())
            line += u"\r\n";
        block += CStringToAnsi(line);
    }
    block.push_back('\0');
    return std::make_unique<CGridClipData>(std::move(block));
}

BOOL CGridCtrl::CanCutOrPaste() const {
    // Guards cut, delete and paste alike: the focus cell has to stand in the edit column. The
    // single cells are tested later, one by one, in ValidateAndModifyCellContents.
    return m_bEditable && m_idCurrentCell.col == m_nEditCol;
}

void CGridCtrl::CutSelectedText() {
    // The test is made here too, because the Delete key comes straight to this method and clears
    // the cells without copying them.
    if (!CanCutOrPaste())
        return;
    // Copied first: setting a text may change the selection map.
    std::vector<CCellID> cells;
    for (const auto& entry : m_SelectedCellMap)
        cells.push_back(entry.second);
    for (const CCellID& cell : cells)
        ValidateAndModifyCellContents(cell.row, cell.col, u"");
}

void CGridCtrl::OnEditCopy() {
    // Without a valid selection the clipboard keeps what it holds.
    if (std::unique_ptr<CGridClipData> pData = CopyTextFromGrid())
        pData->SetClipboard();
}

void CGridCtrl::OnEditCut() {
    // Tested before the copy, so that a refused cut leaves the clipboard unchanged.
    if (!CanCutOrPaste())
        return;
    if (std::unique_ptr<CGridClipData> pData = CopyTextFromGrid()) {
        pData->SetClipboard();
        CutSelectedText();
    }
}

// ---- paste ----

void CGridCtrl::OnEditPaste() {
    if (!CanCutOrPaste())
        return;
    // The paste starts at the top left corner of the selection, else at the focus cell, else at
    // the first cell behind the fixed ones.
    const CCellRange range = GetSelectedCellRange();
    CCellID cell;
    if (IsValid(range))
        cell = CCellID(range.GetMinRow(), range.GetMinCol());
    else if (IsValid(m_idCurrentCell))
        cell = m_idCurrentCell;
    else
        cell = CCellID(m_nFixedRows, m_nFixedCols);
    if (!IsValid(cell))
        return;
    CGridCellBase* pCell = GetCell(cell.row, cell.col);
    // An open editor that has the keyboard focus takes the paste itself, into its own text; the
    // grid's cells are then not filled.
    if (pCell && pCell->IsEditing()) {
        CWnd* pEdit = pCell->GetEditWnd();
        if (pEdit && pEdit->GetSafeHwnd() && CWnd::GetFocus() == pEdit) {
            pEdit->SendMessage(WM_PASTE_TEXT, 0, 0);
            return;
        }
    }
    const CGridClipData data = CGridClipData::FromClipboard();
    PasteTextToGrid(cell, data, TRUE);
}

BOOL CGridCtrl::PasteTextToGrid(CCellID cell, const CGridClipData& data, BOOL bSelectPastedCells) {
    // Only the first cell can refuse the whole paste. The further cells are judged one at a time,
    // so TRUE does not mean that each of them took its text.
    if (!IsValid(cell) || !IsCellEditable(cell.row, cell.col) || !data.HasText())
        return FALSE;
    const std::u16string text(data.GetText().GetString());
    // The end starts at -1 and grows with each cell reached, so the range closes around the cells
    // that were really visited.
    CCellRange pasted(cell.row, cell.col, -1, -1);
    int row = cell.row;
    size_t lineStart = 0;
    while (lineStart <= text.size() && row >= 0) {
        size_t lineEnd = text.find(u'\n', lineStart);
        if (lineEnd == std::u16string::npos)
            lineEnd = text.size();
        // The line break that ends the text opens no further line.
        if (lineStart == text.size() && lineStart > 0)
            break;
        const std::u16string line = text.substr(lineStart, lineEnd - lineStart);
        int col = cell.col;
        size_t pieceStart = 0;
        // The comparison includes the end, so that an empty line or the empty piece behind a last
        // tab still writes an empty text: "a\t" fills two cells.
        while (pieceStart <= line.size() && col >= 0) {
            // A comma parts the pieces just as a tab does. "5,6\t7" pasted at column 1 goes to
            // columns 1, 2 and 3 if none of them is hidden.
            size_t pieceEnd = line.find_first_of(u"\t,", pieceStart);
            if (pieceEnd == std::u16string::npos)
                pieceEnd = line.size();
            if (row < m_nRows && col < m_nCols) {
                ValidateAndModifyCellContents(row, col, Trimmed(line.substr(pieceStart, pieceEnd - pieceStart)));
                // Through SetItemState, so the selection map drops the cell with its bit.
                SetItemState(row, col, GetItemState(row, col) & ~GVIS_SELECTED);
                pasted.SetMaxRow(std::max(pasted.GetMaxRow(), row));
                pasted.SetMaxCol(std::max(pasted.GetMaxCol(), col));
            }
            pieceStart = pieceEnd + 1;
            // Hidden columns are stepped over, so the values land in cells the user can see. At
            // the last column this gives -1, which drops the rest of the line; the rows below work
            // the same way.
            col = col < m_nCols ? NextShownCol(col, 1) : -1;
        }
        lineStart = lineEnd + 1;
        row = row < m_nRows ? NextShownRow(row, 1) : -1;
    }
    if (bSelectPastedCells) {
        SetSelectedRange(pasted, TRUE);
    } else {
        ResetSelectedRange();
        ResetScrollBars();
        if (GetSafeHwnd() && m_bAllowDraw)
            Invalidate();
    }
    return TRUE;
}

void CGridCtrl::ValidateAndModifyCellContents(int nRow, int nCol, LPCTSTR strText) {
    CGridCellBase* pCell = GetCell(nRow, nCol);
    if (!pCell || !pCell->IsEditable() || !m_bEditable || (pCell->GetState() & GVIS_READONLY))
        return;
    // A negative answer from the parent forbids the change before anything is touched.
    if (SendMessageToParent(nRow, nCol, static_cast<int>(GVN_BEGINLABELEDIT)) < 0)
        return;
    const CString old = pCell->GetText();
    const CString text(strText);
    // An unchanged text does not mark the grid as modified, and no GVN_ENDLABELEDIT is sent for
    // it.
    if (old == text)
        return;
    // The new text is stored before it is judged, so that ValidateEdit and the parent can read it
    // from the cell. If either refuses, the old text is put back below.
    SetItemText(nRow, nCol, text);
    if (ValidateEdit(nRow, nCol, text) && SendMessageToParent(nRow, nCol, static_cast<int>(GVN_ENDLABELEDIT)) >= 0) {
        SetModified(TRUE, nRow, nCol);
        RedrawCell(nRow, nCol);
    } else {
        SetItemText(nRow, nCol, old);
    }
}

// ---- select all and the edit commands ----

void CGridCtrl::OnEditSelectAll() {
    SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, static_cast<int>(GVN_SELCHANGING));
    SelectAllCells();
    SendMessageToParent(m_idCurrentCell.row, m_idCurrentCell.col, static_cast<int>(GVN_SELCHANGED));
}

BOOL CGridCtrl::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (nID != ID_EDIT_COPY && nID != ID_EDIT_CUT && nID != ID_EDIT_PASTE && nID != ID_EDIT_SELECT_ALL)
        return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    // A caller that passes handler info asks who would handle the command, so the grid names
    // itself and must not run it.
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        return TRUE;
    }
    if (nCode == CN_UPDATE_COMMAND_UI) {
        auto* pCmdUI = static_cast<CCmdUI*>(pExtra);
        if (!pCmdUI)
            return TRUE;
        BOOL bEnable = FALSE;
        switch (nID) {
        case ID_EDIT_COPY:
            bEnable = GetSelectedCount() > 0;
            break;
        case ID_EDIT_CUT:
            bEnable = CanCutOrPaste() && GetSelectedCount() > 0;
            break;
        case ID_EDIT_PASTE:
            bEnable = IsValid(m_idCurrentCell) && IsCellEditable(m_idCurrentCell.row, m_idCurrentCell.col) &&
                      !GetClipboardText().IsEmpty();
            break;
        default:
            bEnable = m_bEnableSelection;
            break;
        }
        pCmdUI->Enable(bEnable);
        return TRUE;
    }
    // FALSE reports the message as not handled, so the routing can go on to other targets.
    if (nCode != CN_COMMAND)
        return FALSE;
    switch (nID) {
    case ID_EDIT_COPY:
        OnEditCopy();
        break;
    case ID_EDIT_CUT:
        OnEditCut();
        break;
    case ID_EDIT_PASTE:
        OnEditPaste();
        break;
    default:
        OnEditSelectAll();
        break;
    }
    return TRUE;
}
