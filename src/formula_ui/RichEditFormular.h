#pragma once

// The formula text box of the formula editor and its tip.
// - CAutoRichEditCtrl: a rich edit with the edit context menu (menu 447: undo, cut, copy, paste, delete,
//   select all, each enabled only when it can act) and the colouring of the selection.
// - CRichEditFormular: looks up the word under the mouse in the function reference and shows its signature and
//   short description in a tip, 200 ms after the mouse stopped.
// - CTaiTestTipWin: the tip, a top-most tool window that never takes the activation. A key hides it and goes
//   on to the box; a click on it goes to the window beneath.
// Interface thread only.

#include <vector>

#include "formula_ui/FormulaCheck.h"
#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "platform/Wnd.h"

// Commands of the edit context menu.
constexpr UINT ID_FORMULA_EDIT_CLEAR = 57632;
constexpr UINT ID_FORMULA_EDIT_COPY = 57634;
constexpr UINT ID_FORMULA_EDIT_CUT = 57635;
constexpr UINT ID_FORMULA_EDIT_PASTE = 57637;
constexpr UINT ID_FORMULA_EDIT_SELECT_ALL = 57642;
constexpr UINT ID_FORMULA_EDIT_UNDO = 57643;
constexpr UINT IDR_MENU_COPY_PASTE = 447;

class CAutoRichEditCtrl : public CRichEditCtrl {
public:
    // Colours the current selection, keeping its other character effects.
    void SetSelColor(COLORREF clr);
    // Colours each run with redrawing held back, puts the caret and selection back and repaints once.
    void ApplyColorRuns(const std::vector<FormulaColorRun>& runs);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    // The context menu with the items enabled as they can act now, tracked at the screen point.
    void ShowEditMenu(CPoint ptScreen);
    static BOOL CanPasteText();
};

class CTaiTestTipWin : public CWnd {
public:
    static constexpr UINT_PTR kShowTimer = 10;
    static constexpr UINT kShowDelay = 200;
    static constexpr int kOffset = 15;
    static constexpr COLORREF kBackground = RGB(255, 255, 220);

    CTaiTestTipWin();
    BOOL Create(CWnd* pParent);
    // x, y in the parent's client coordinates; the tip shows 200 ms later, 15 pixels right of and below them.
    // Nothing while no window of the program has the keyboard focus.
    void ShowTip(const CString& strText, int x, int y);
    void Hide();
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The tip's part of a message on its way to the box: a key hides it. TRUE when the message is used up.
    BOOL FilterMessage(MSG* pMsg);

    const std::vector<CString>& GetLines() const { return m_lines; }
    CPoint GetTipPoint() const { return CPoint(m_x, m_y); }

protected:
    void OnPaint() override;
    void OnTimer(UINT_PTR nIDEvent) override;

private:
    void Measure();
    CWnd* m_pParent = nullptr;
    int m_x = 0, m_y = 0;
    int m_nWidth = 0, m_nHeight = 0;
    int m_nLineHeight = 0;
    std::vector<CString> m_lines;
    CFont m_font;
};

class CRichEditFormular : public CAutoRichEditCtrl {
public:
    // The word at a character position: a run of ASCII letters and digits (or one character at or above
    // 0x80), taking the argument of the six quote functions whose argument picks the series; blanks removed.
    CString GetWordAt(int nPos) const;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CTaiTestTipWin m_tip;
};
