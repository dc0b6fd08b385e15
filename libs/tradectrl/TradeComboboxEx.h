#pragma once

// CTradeComboboxEx: the skinned drop-down list of the trade windows and the status bar. The owner chooses the
// box's kind (drop-down or always open, sorted or in insertion order, read-only or typed into) before Create,
// and a skin: skin 0 is the dark face with light text, skin 1 the light face with dark text; a background
// colour given by the owner replaces the skin's face colour. The items are drawn by the box in the skin's
// colours. Otherwise it is driven by the standard combo-box calls, and a choice made by the user reaches the
// parent as CBN_SELCHANGE (a choice made by the program does not). Interface thread only.

#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/String.h"

class CTradeComboboxEx : public CComboBox {
public:
    static constexpr int kSkinDark = 0;
    static constexpr int kSkinLight = 1;

    CTradeComboboxEx();
    ~CTradeComboboxEx() override;

    // Makes the box with the kind chosen by the setters below in place of the kind bits of dwStyle, its items
    // drawn by the box.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // The kind of box; each takes effect when the box is made, except that sorting applies to the items added
    // from then on and read-only also locks (or frees) the typed field of a box already made.
    void SetDropDown(BOOL bDropDown);
    void SetAutoSort(BOOL bAutoSort);
    void SetReadOnly(BOOL bReadOnly);
    BOOL IsReadOnly() const { return m_bReadOnly; }

    // kSkinDark or kSkinLight; any other number counts as kSkinDark. Repaints the box.
    void SetSkin(int nSkin);
    int GetSkin() const { return m_nSkin; }
    // The face colour in place of the skin's; CLR_NONE goes back to the skin's own.
    void SetBkColor(COLORREF clr);

    // The colours the box is drawn in now.
    COLORREF GetFaceColor() const;
    COLORREF GetTextColor() const;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void RefreshLook();

    BOOL m_bDropDown = TRUE;
    BOOL m_bAutoSort = FALSE;
    BOOL m_bReadOnly = TRUE;
    int m_nSkin = kSkinDark;
    COLORREF m_clrBack = CLR_NONE; // the owner's face colour
    CBrush m_brFace;
};
