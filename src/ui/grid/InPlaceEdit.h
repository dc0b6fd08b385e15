#pragma once

// CInPlaceEdit: the edit control a grid cell opens over itself while it is edited. It takes the first key,
// filters what is typed (letters and digits only, digits only, or numbers with a decimal point, a number of
// decimals and a range), can carry a spin control for numeric cells, and reports the final text to the grid
// with the end-of-edit notification (GVN_ENDLABELEDIT, a GV_DISPINFO with the key that ended the edit in its
// lParam). It ends on Return, Tab, Escape (which puts the first text back), the arrow and page keys (when
// editing started from a key, or with Control held) and on losing the focus; then it closes and deletes
// itself. Interface thread only.

#include "platform/Controls.h"
#include "platform/String.h"
#include "platform/Types.h"

class CNumSpinCtrl;
struct GRID_EDIT_SETTINGS;

// Control id of the spin control of a numeric in-place edit.
constexpr UINT IDC_GRID_INPLACE_SPIN = 7;

// One flag shared by every in-place editor: an end of edit that starts while another is being reported
// does nothing.
class CInPlaceEndGuard {
public:
    CInPlaceEndGuard();
    ~CInPlaceEndGuard();
    CInPlaceEndGuard(const CInPlaceEndGuard&) = delete;
    CInPlaceEndGuard& operator=(const CInPlaceEndGuard&) = delete;
    // FALSE when another end of edit is under way (this one must do nothing).
    BOOL IsFirst() const { return m_bFirst; }

private:
    bool m_bFirst;
    static bool s_bEnding;
};

// Keys the editors share: Control held down; a page or arrow key (which leaves an edit for the next cell).
bool InPlaceControlHeld();
bool IsInPlacePageOrArrow(UINT nKey);

// What an editor does with the key that opened it: the caret goes after the text or the whole text is
// selected, and then the key is typed into the editor or not. The list editor types Tab and Space; the edit
// does not.
struct InPlaceFirstKey {
    bool bSelectAll;
    bool bType;
};
InPlaceFirstKey ClassifyInPlaceFirstKey(UINT nFirstChar, bool bTypeTabAndSpace);

// Sends the end-of-edit record {editor, id, code, row, column, text, key} to the editor's owner (the grid);
// returns the owner's answer.
LRESULT SendInPlaceEditNotify(CWnd* pEditor, UINT nCode, int nRow, int nCol, const CString& strText, UINT nLastKey);
// Ends an editor's edit once: reports its text and the key that ended it to the owner (GVN_ENDLABELEDIT), then
// closes the editor unless the report destroyed it. Does nothing while another end is under way, once bEnded is
// set, or without a window.
void EndInPlaceEdit(CWnd* pEditor, BOOL& bEnded, int nRow, int nCol, UINT nLastKey);

class CInPlaceEdit : public CEdit {
public:
    CInPlaceEdit();
    ~CInPlaceEdit() override;

    // Creates the editor over the rectangle (grid client coordinates) with the alignment (ES_LEFT, ES_CENTER
    // or ES_RIGHT), as wide as its text needs, shows the text, takes the focus and makes ready for the first key:
    // VK_LBUTTON, Return, Tab and Space to Down select everything, Backspace puts the caret at the end (and
    // deletes), any other character replaces the text (both typed by TypeFirstKey). With bSpin a spin control
    // (nSpinID) sits at the editor's right.
    // FALSE when the window can't be made (the object is then not a window and the caller deletes it).
    BOOL Start(CWnd* pParent, const CRect& rect, DWORD dwAlign, UINT nID, int nRow, int nCol, const CString& strInit,
               UINT nFirstChar, BOOL bSpin, UINT nSpinID);
    // Types the key that opened the editor, once the cell has set it up (its settings, its figure): at once, not
    // posted, so that the keys already on their way from the keyboard come after it ("0.01" typed fast became
    // ".010" when the first key came last).
    void TypeFirstKey();
    // The cell's edit settings: the five flags, the range and the decimals; digits only adds ES_NUMBER.
    void ApplySettings(const GRID_EDIT_SETTINGS& settings);
    // Reports the text to the grid and closes the editor (once; later calls do nothing).
    void EndEdit();
    // The window taking the keys is in the editor's own top-level window (or that window is hidden): the edit ends;
    // leaving for another window (or none) they leave it open, to come back.
    bool TakesTheKeysInItsWindow(HWND hFocus) const;
    // Shows the cell's figure again after its spin wrote its own form of it ("1" for "1.00"), selected as the first
    // key wants it.
    void ShowFigure(const CString& strText);

    // The spin control of a numeric editor; none when it has none.
    CNumSpinCtrl* GetSpin() const;
    int GetRow() const { return m_nRow; }
    int GetColumn() const { return m_nColumn; }
    UINT GetLastKey() const { return m_nLastChar; }
    CString GetLastGoodText() const { return m_strLastGood; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    void PostNcDestroy() override;

    // The typed character passes the editor's character rules.
    BOOL IsCharAllowed(UINT nChar) const;
    // The editor's key that ends the edit: remembered and the focus handed to the grid.
    void LeaveWithKey(UINT nKey);
    // The selection the first key asks for (Start).
    void SelectForFirstKey();
    // Widens the editor to its whole text, its spin beside it, within the grid (never narrower than it opened).
    void FitToText();
    // EN_CHANGE: the numeric rules applied to the whole text.
    void OnTextChange();
    // Writes the editor's own text (its change handler ignores the echo).
    void WriteText(const CString& strText);
    // The minimum written with the decimals.
    CString FormatMinimum() const;
    // GVN_NUMERICEDIT with the text to the grid; its answer.
    LRESULT AskOwner(const CString& strText);

    BYTE m_bNumberFormat = 0;
    BYTE m_bKeysMode = 0;
    BYTE m_bDecimalPoint = 0;
    BYTE m_bClampToMin = 0;
    BYTE m_bValidateByOwner = 0;
    double m_dMax = 9999999999999.0;
    double m_dMin = 0.0;
    int m_nDecimals = 0;
    int m_nRow = -1;
    int m_nColumn = -1;
    CString m_sInitText;
    UINT m_nLastChar = 0;
    UINT m_nFirstChar = 0;
    BOOL m_bExitOnArrows = FALSE;
    CRect m_Rect;
    BOOL m_bSpin = FALSE;
    // The spin is a sibling window that deletes itself with its window; the editor closes it when it closes.
    HWND m_hSpin = nullptr;
    int m_nSpinWidth = 0;
    CString m_strLastGood;
    int m_nSettingText = 0;
    BOOL m_bEnded = FALSE;
};
