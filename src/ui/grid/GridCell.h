#pragma once

// The cells of the grid control. Every cell is an object of a cell class: CGridCellBase holds the state word
// and the decorations (flash and change marks, check icon and check image, picture, icon, split text, the
// "#" mark, a note) and draws itself; CGridCell adds the text, data, colours, font, format, margin and the
// editing settings; CGridDefaultCell is the template of one area of the grid. CGridCellCombo, a cell edited
// with a drop-down list, is in GridCellCombo.h. Bitmaps given to a cell are owned by whoever gave them.

#include <cstdint>
#include <memory>

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "platform/Types.h"
#include "platform/Wnd.h"
#include "ui/grid/GridDefs.h"

class CGridCtrl;
class CGridDefaultCell;

// Range of a numeric in-place edit.
struct GRID_NUMERIC_RANGE {
    double dMin = 1.0;
    double dMax = 99999.0;
    double dStep = 1.0;
    double dExtra = 1.0;
};

// How an in-place editor treats what is typed (callers fill one and pass it to SetNumericEdit).
struct GRID_EDIT_SETTINGS {
    BYTE bNumberFormat = 0; // numeric formatting on
    BYTE bKeysMode = 0;
    BYTE bDigitsOnly = 0;
    BYTE bDecimalPoint = 0;
    BYTE bClampToMin = 0;
    BYTE bValidateByOwner = 0;
    double dMax = 9999999999999.0;
    double dMin = 0.0;
    int nDecimals = 0;
};

class CGridCellBase {
public:
    CGridCellBase();
    virtual ~CGridCellBase();
    CGridCellBase(const CGridCellBase&) = delete;
    CGridCellBase& operator=(const CGridCellBase&) = delete;

    // Stored content (the base stores none of it).
    virtual void SetText(LPCTSTR) {}
    virtual void SetImage(int) {}
    virtual void SetData(LPARAM) {}
    virtual void SetState(DWORD nState);
    virtual void SetFormat(DWORD) {}
    virtual void SetTextClr(COLORREF) {}
    virtual void SetBackClr(COLORREF) {}
    virtual void SetSelBackClr(COLORREF) {}
    virtual void SetFont(const LOGFONTW*) {}
    virtual void SetMargin(UINT) {}
    virtual void SetGrid(CGridCtrl*) {}
    virtual void SetCoords(int, int) {}
    virtual int GetRow() const { return -1; }
    virtual int GetCol() const { return -1; }
    virtual void ModifyState(DWORD nBits, BOOL bSet);

    // Check image: a strip of frames drawn at the right edge; the second frame when checked.
    virtual void SetCheckImage(int nTag, CBitmap* pBitmap, int nFrames, int nVertical);
    virtual int GetCheckImageFrames() const { return m_nCheckImageFrames; }
    virtual int IsCheckImageVertical() const { return m_nCheckImageVertical; }
    virtual BOOL HasCheckImageFrames() const { return m_nCheckImageFrames > 0; }
    virtual int GetCheckImageTag() const { return m_nCheckImageTag; }

    // Split text: the text cut at the separator into two halves with their own colours and formats.
    virtual void SetSplitText(LPCTSTR lpszSeparator, COLORREF crLeft, COLORREF crRight, UINT nLeftFormat,
                              UINT nRightFormat);
    virtual CString GetSplitSeparator() const { return m_strSplitSeparator; }
    virtual void GetSplitColours(COLORREF& crLeft, COLORREF& crRight) const;
    virtual void GetSplitFormats(UINT& nLeft, UINT& nRight) const;

    virtual void SetFlashMark(int n) { m_nFlashMark = n; }
    virtual int GetFlashMark() const { return m_nFlashMark; }
    virtual void SetChangeMark(int n) { m_nChangeMark = n; }
    virtual int GetChangeMark() const { return m_nChangeMark; }
    virtual void SetCheckIcon(int n) { m_nCheckIcon = n; }
    virtual int GetCheckIcon() const { return m_nCheckIcon; }
    virtual void SetCheckDisabled(int n) { m_nCheckDisabled = n; }
    virtual int GetCheckDisabled() const { return m_nCheckDisabled; }
    virtual void SetTag(int n) { m_nTag = n; }
    virtual int GetTag() const { return m_nTag; }

    virtual void SetIcon(CBitmap* pIcon, BOOL bIconFirst);
    virtual void SetPicture(CBitmap* pPicture, BOOL bCentred);
    virtual CBitmap* GetPicture() const { return m_pPicture; }
    // A header cell's own background, stretched over the cell in place of the grid's header bitmap. The
    // second argument is not used.
    virtual void SetBackBitmap(CBitmap* pBitmap, int nUnused) { m_pBackBitmap = pBitmap; }
    CBitmap* GetBackBitmap() const { return m_pBackBitmap; }
    // The third argument is not used.
    virtual void SetButtonImage(CBitmap* pImage, BOOL bUnused, BOOL bFourState);
    virtual CBitmap* GetButtonImage() const { return m_pButtonImage; }
    virtual void SetMarkColour(int nIndex) { m_nMarkColour = nIndex; }
    virtual void SetHighlight(int bAllowed) { m_nHighlight = bAllowed; }
    int GetHighlight() const { return m_nHighlight; }
    void SetButtonImageAlpha(BYTE bAlpha) { m_bButtonImageAlpha = bAlpha; }

    virtual void SetNumericEdit(BYTE, const GRID_EDIT_SETTINGS*, BYTE, const GRID_NUMERIC_RANGE*) {}
    virtual BOOL IsEditable() const { return FALSE; }

    virtual BOOL IsFourStateImage() const { return (m_nState & GVIS_FOURSTATE) != 0; }
    virtual void SetFourStateImage(BOOL b) { ModifyState(GVIS_FOURSTATE, b); }
    virtual BOOL IsButtonDisabled() const { return (m_nState & GVIS_BTNDISABLED) != 0; }
    virtual void SetButtonDisabled(BOOL b) { ModifyState(GVIS_BTNDISABLED, b); }
    virtual BOOL HasNote() const { return (m_nState & GVIS_HASNOTE) != 0; }
    virtual void SetHasNote(BOOL b) { ModifyState(GVIS_HASNOTE, b); }
    virtual void SetNote(LPCTSTR lpszNote) { m_strNote = lpszNote ? lpszNote : u""; }
    virtual CString GetNote() const { return m_strNote; }

    virtual CRect AdjustButtonRect(const CRect& rect) const { return rect; }

    // Reading.
    virtual CString GetText() const { return CString(); }
    // Whether the cell's text is this one (without copying the cell's).
    virtual BOOL HasText(const CString& text) const { return GetText() == text; }
    // Whether text has the cell's text's length and differs from it in digits only, each in a place where the cell's
    // text holds a digit too (a price or a profit that moved by a few points); a text equal to the cell's counts.
    virtual BOOL DiffersOnlyInDigits(const CString& text) const;
    virtual CString GetTipText() const { return GetText(); }
    virtual int GetImage() const { return -1; }
    virtual LPARAM GetData() const { return 0; }
    virtual DWORD GetState() const { return m_nState; }
    virtual DWORD GetFormat() const;
    virtual COLORREF GetTextClr() const { return GRID_CLR_DEFAULT; }
    virtual COLORREF GetBackClr() const { return GRID_CLR_DEFAULT; }
    virtual COLORREF GetSelBackClr() const { return 0x202020; }
    virtual const LOGFONTW* GetFont() const;
    virtual CFont* GetFontObject() const;
    virtual CGridCtrl* GetGrid() const { return nullptr; }
    virtual CWnd* GetEditWnd() const { return nullptr; }
    virtual UINT GetMargin() const;
    // The grid's default cell of this cell's area (fixed corner, fixed row, fixed column or ordinary).
    virtual CGridDefaultCell* GetDefaultCell() const;

    virtual BOOL IsDefaultFont() const { return TRUE; }
    virtual BOOL IsEditing() const { return FALSE; }
    BOOL IsFocused() const { return (GetState() & GVIS_FOCUSED) != 0; }
    BOOL IsFixed() const { return (GetState() & GVIS_FIXED) != 0; }
    BOOL IsFixedCol() const { return (GetState() & GVIS_FIXEDCOL) != 0; }
    BOOL IsFixedRow() const { return (GetState() & GVIS_FIXEDROW) != 0; }
    BOOL IsSelected() const { return (GetState() & GVIS_SELECTED) != 0; }
    BOOL IsReadOnly() const { return (GetState() & GVIS_READONLY) != 0; }
    BOOL IsModified() const { return (GetState() & GVIS_MODIFIED) != 0; }
    BOOL IsDropHighlighted() const { return (GetState() & GVIS_DROPHILITED) != 0; }
    BOOL IsFlagged() const { return (GetState() & GVIS_FLAGGED) != 0; }
    // Writes 0 to the output; TRUE while the mouse is pressed on the cell.
    virtual BOOL IsPressed(DWORD* pValue) const;

    virtual void CopyFrom(const CGridCellBase& cell);
    virtual void Reset();
    virtual BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd = TRUE);
    virtual BOOL GetTextRect(LPRECT pRect);
    virtual BOOL GetTipTextRect(LPRECT pRect) { return GetTextRect(pRect); }
    virtual CSize GetTextExtent(LPCTSTR lpszText, CDC* pDC = nullptr);
    // The cell's text extent plus its image and edges. The text's part is measured once and kept while what it was
    // measured with holds (text, font, margin, format, fixed-ness, grid, the default cells), so sizing a column
    // measures only the cells whose text changed.
    virtual CSize GetCellExtent(CDC* pDC);
    // The text extent this cell keeps (with the measuring round it was taken in), to be handed back after a change
    // of text known to measure exactly as the text it replaced (the same characters but for digits of one width).
    struct KeptTextExtent {
        CSize size;
        std::uint64_t round = 0;
    };
    KeptTextExtent GetKeptTextExtent() const { return {m_sizeText, m_nTextExtentRound}; }
    void SetKeptTextExtent(const KeptTextExtent& kept) {
        m_sizeText = kept.size;
        m_nTextExtentRound = kept.round;
    }
    // GetCellExtent(pDC).cx for a DC that measures in pixels, when it follows from the kept text extent alone: a plain
    // cell (another kind may add to its extent) without an image. False when the cell must be asked.
    bool KeptCellWidth(int& cx) const;
    // Every cell of every grid measures its text again at its next extent (a default cell's font, margin or
    // format changed: cells read theirs from it).
    static void ForgetAllTextExtents() { ++s_nMeasureRound; }
    virtual BOOL Edit(int, int, CRect, CPoint, UINT, UINT, UINT) { return FALSE; }
    virtual BOOL ValidateEdit(LPCTSTR) { return TRUE; }
    virtual void EndEdit() {}
    virtual void OnEndEdit() {}

    // Mouse.
    virtual void OnMouseEnter() {}
    virtual void OnMouseOver(CWnd* pGridWnd, const CRect* pRect, int nUnused);
    virtual void OnMouseLeave(CWnd* pGridWnd, const CRect* pRect, int nUnused);
    virtual void OnClick(CPoint point, CWnd* pGridWnd, const CRect* pRect);
    virtual void OnClickDown(CPoint point, CWnd* pGridWnd, const CRect* pRect);
    virtual void OnRClick(CPoint) {}
    virtual void OnDblClick(CPoint) {}
    virtual BOOL OnSetCursor();

    // The "#" mark after the text.
    virtual void DrawMark(CDC* pDC, CRect rect);

    // A digest of everything the cell's drawing reads from the cell: equal digests draw equal pixels in an
    // equal rectangle.
    std::uint64_t GetLook() const;

    // Marked by the grid (CGridCtrl::MarkRowStale): the row's owner has not yet written this cell's current text and
    // colours. The grid clears the mark as it brings the row up to date.
    bool IsStale() const { return m_bStale; }
    void SetStale(bool bStale) { m_bStale = bStale; }

    int GetMouseState() const { return m_nMouseState; }
    int GetMarkColour() const { return m_nMarkColour; }
    int GetChecked() const { return m_nChecked; }
    void SetChecked(int n) { m_nChecked = n; }

protected:
    DWORD m_nState = 0;
    int m_nFlashMark = 0;
    int m_nChangeMark = 0;
    int m_nMouseState = 0; // 0 normal, 1 hot, 2 pressed
    int m_nCheckIcon = 0;
    int m_nCheckDisabled = 0;
    int m_nTag = 0;
    int m_nMarkColour = -1;
    CBitmap* m_pPicture = nullptr;
    CBitmap* m_pBackBitmap = nullptr;
    int m_nPictureCentred = 0;
    int m_nHighlight = 1;
    CBitmap* m_pIcon = nullptr;
    BYTE m_bIconFirst = 1;
    CBitmap* m_pButtonImage = nullptr;
    BYTE m_bButtonImageAlpha = 0;
    CString m_strNote;
    int m_nCheckImageTag = 0;
    CBitmap* m_pCheckImage = nullptr;
    int m_nCheckImageFrames = 0;
    int m_nCheckImageVertical = 1;
    int m_nChecked = 0;
    int m_nSplitOn = 0;
    CString m_strSplitSeparator;
    COLORREF m_crSplit[2] = {0, 0};
    UINT m_nSplitFormat[2] = {0x8024, 0x8024};

    void ResetBase();
    // This cell's kept text extent no longer holds.
    void ForgetTextExtent() { m_nTextExtentRound = 0; }

private:
    CSize TextExtentOfCell(CDC* pDC);

    // The text extent kept by GetCellExtent and the measuring round it was taken in (0: none kept).
    CSize m_sizeText{0, 0};
    std::uint64_t m_nTextExtentRound = 0;
    static std::uint64_t s_nMeasureRound; // starts at 1
    bool m_bStale = false;
};

class CGridCell : public CGridCellBase {
public:
    CGridCell();
    ~CGridCell() override;

    void SetText(LPCTSTR lpszText) override;
    void SetImage(int nImage) override { m_nImage = nImage; }
    void SetData(LPARAM lParam) override;
    void SetFormat(DWORD nFormat) override;
    void SetTextClr(COLORREF clr) override { m_crFgClr = clr; }
    void SetBackClr(COLORREF clr) override { m_crBkClr = clr; }
    void SetSelBackClr(COLORREF clr) override { m_crSelBkClr = clr; }
    void SetFont(const LOGFONTW* plf) override;
    void SetMargin(UINT nMargin) override;
    void SetGrid(CGridCtrl* pGrid) override;
    void SetCoords(int nRow, int nCol) override {
        m_nRow = nRow;
        m_nCol = nCol;
    }
    int GetRow() const override { return m_nRow; }
    int GetCol() const override { return m_nCol; }

    void SetNumericEdit(BYTE bEditable, const GRID_EDIT_SETTINGS* pSettings, BYTE bNumeric,
                        const GRID_NUMERIC_RANGE* pRange) override;
    BOOL IsEditable() const override { return m_bEditable; }
    BYTE IsNumeric() const { return m_bNumeric; }
    const GRID_EDIT_SETTINGS* GetEditSettings() const { return m_pEditSettings.get(); }
    const GRID_NUMERIC_RANGE* GetNumericRange() const { return m_pNumericRange.get(); }

    CString GetText() const override { return m_strText; }
    BOOL HasText(const CString& text) const override { return m_strText == text; }
    BOOL DiffersOnlyInDigits(const CString& text) const override;
    int GetImage() const override { return m_nImage; }
    LPARAM GetData() const override { return m_lParam; }
    DWORD GetFormat() const override;
    COLORREF GetTextClr() const override { return m_crFgClr; }
    COLORREF GetBackClr() const override { return m_crBkClr; }
    COLORREF GetSelBackClr() const override { return m_crSelBkClr; }
    const LOGFONTW* GetFont() const override;
    CFont* GetFontObject() const override;
    CGridCtrl* GetGrid() const override { return m_pGrid; }
    // The in-place editor while it is open; none once its window is gone.
    CWnd* GetEditWnd() const override;
    UINT GetMargin() const override;
    BOOL IsDefaultFont() const override { return m_plfFont == nullptr; }
    BOOL IsEditing() const override { return m_bEditing; }

    void Reset() override;
    // Opens the in-place editor (CInPlaceEdit, with a spin control nSpinID for a numeric cell) over the
    // rectangle with the first key; while the cell is already being edited the key goes to its editor.
    BOOL Edit(int nRow, int nCol, CRect rect, CPoint point, UINT nID, UINT nChar, UINT nSpinID) override;
    // The open editor reports its text to the grid and closes.
    void EndEdit() override;
    void OnEndEdit() override {
        m_bEditing = FALSE;
        m_hEditWnd = nullptr;
    }

    void SetExtra(int n) { m_nExtra = n; }
    int GetExtra() const { return m_nExtra; }

protected:
    int m_nExtra = 0;
    CString m_strText;
    LPARAM m_lParam = 0;
    int m_nImage = -1;
    DWORD m_nFormat = 0xFFFFFFFF;
    COLORREF m_crFgClr = GRID_CLR_DEFAULT;
    COLORREF m_crBkClr = GRID_CLR_DEFAULT;
    COLORREF m_crSelBkClr = 0x202020;
    std::unique_ptr<LOGFONTW> m_plfFont;
    // The font object of m_plfFont, shared with every cell of the same font; held here so that it lives as long
    // as the cell uses it.
    std::shared_ptr<CFont> m_pFontObject;
    UINT m_nMargin = 0xFFFFFFFF;
    int m_nRow = -1;
    int m_nCol = -1;
    BOOL m_bEditing = FALSE;
    CGridCtrl* m_pGrid = nullptr;
    HWND m_hEditWnd = nullptr; // the in-place editor while editing (it deletes itself with its window)
    BYTE m_bEditable = 0;
    BYTE m_bNumeric = 0;
    std::unique_ptr<GRID_NUMERIC_RANGE> m_pNumericRange;
    std::unique_ptr<GRID_EDIT_SETTINGS> m_pEditSettings;
};

class CGridDefaultCell : public CGridCell {
public:
    CGridDefaultCell();
    ~CGridDefaultCell() override;

    // The default cell keeps no item data, no state and no position of its own.
    void SetData(LPARAM) override {}
    void SetState(DWORD) override {}
    DWORD GetState() const override { return CGridCell::GetState() | GVIS_READONLY; }
    void SetCoords(int, int) override {}
    void SetSelBackClr(COLORREF clr) override { m_crDefaultSelBkClr = clr; }
    // Also measures the margin (" ") and the default size (" XXXXXXXXXXXX ", height x 3 / 2).
    void SetFont(const LOGFONTW* plf) override;
    void SetMargin(UINT nMargin) override;
    void SetFormat(DWORD nFormat) override;
    CFont* GetFontObject() const override;
    const LOGFONTW* GetFont() const override { return m_plfFont.get(); }
    DWORD GetFormat() const override { return m_nFormat; }
    UINT GetMargin() const override { return m_nMargin; }

    DWORD GetStyle() const { return m_dwStyle; }
    void SetStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
    int GetWidth() const { return m_Size.cx; }
    int GetHeight() const { return m_Size.cy; }
    void SetWidth(int nWidth) { m_Size.cx = nWidth; }
    void SetHeight(int nHeight) { m_Size.cy = nHeight; }
    COLORREF GetDefaultSelBackClr() const { return m_crDefaultSelBkClr; }

private:
    void TakeFont(const LOGFONTW& lf);

    CSize m_Size{30, 10};
    CFont m_Font;
    DWORD m_dwStyle = 0;
    COLORREF m_crDefaultSelBkClr = 0x202020;
};

// Makes a new cell of a cell class (the grid's "runtime class" of new cells).
typedef CGridCellBase* (*GRIDCELL_FACTORY)();
template <class T> CGridCellBase* MakeGridCell() {
    return new T;
}
