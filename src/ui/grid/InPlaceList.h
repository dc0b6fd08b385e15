#pragma once

// CInPlaceList: the drop-down list a combo cell of the grid opens over itself while it is edited, on the
// program's combo box, keeping every key as typed (the owner reads the figure when the edit ends); CComboEdit is its
// edit part. The list shows the cell's choices, drops down at once, takes the first key, and reports the final text to
// the grid with the end-of-edit notification (GVN_ENDLABELEDIT, a GV_DISPINFO with the key that ended the edit in its
// lParam); then it closes and deletes itself. Interface thread only.

#include <vector>

#include "platform/Controls.h"
#include "platform/String.h"
#include "platform/Types.h"
#include "ui/skin/TradeCombobox.h"

class CInPlaceList;

// The edit part (id 1001) of an in-place list: page and arrow keys with Control, and Tab, Return and Escape,
// go to the list; losing the focus ends the list's edit.
class CComboEdit : public CEdit {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CInPlaceList* GetList() const;
};

class CInPlaceList : public CTradeCombobox {
public:
    CInPlaceList(int nRow, int nCol, COLORREF crFore, COLORREF crBack);
    ~CInPlaceList() override;

    // Creates the box over the rectangle (grid client coordinates; the list drops below it) with the combo
    // style (CBS_DROPDOWN or CBS_DROPDOWNLIST), fills it with the choices, selects or shows the text, drops
    // the list and takes the first key as the in-place edit does. FALSE when the window can't be made (the
    // object is then not a window and the caller deletes it).
    BOOL Start(CWnd* pParent, const CRect& rect, DWORD dwComboStyle, UINT nID, const std::vector<CString>& choices,
               const CString& strInit, UINT nFirstChar);
    // Reports the text to the grid and closes the list (once; later calls do nothing).
    void EndEdit();
    // The widest choice in the box's font with a scroll bar and a digit's room, at most 200 pixels.
    int GetDroppedWidthForChoices();

    CComboEdit* GetComboEdit() { return &m_edit; }
    UINT GetLastKey() const { return m_nLastChar; }
    int GetRow() const { return m_nRow; }
    int GetColumn() const { return m_nCol; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    void OnKillFocus(CWnd* pNewWnd) override;
    void PostNcDestroy() override;
    // The key that ends the edit: remembered and the focus handed to the grid.
    void LeaveWithKey(UINT nKey);

    CComboEdit m_edit;
    int m_nNumLines = 4;
    CString m_sInitText;
    int m_nRow;
    int m_nCol;
    UINT m_nLastChar = 0;
    COLORREF m_crForeClr; // the cell's colours
    COLORREF m_crBackClr;
    BOOL m_bEnded = FALSE;
};
