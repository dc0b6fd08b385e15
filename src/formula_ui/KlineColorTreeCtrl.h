#pragma once

// CKlineColorTreeCtrl: a tree whose items each carry their own text colour and font (Color_Font), kept in a map
// by item handle. Entries are written by every insertion of the formula trees and stay until the control is
// destroyed; a selected item keeps the tree's own highlight.

#include <unordered_map>

#include "platform/Controls.h"
#include "platform/Gdi.h"

struct Color_Font {
    COLORREF color = CLR_INVALID; // CLR_INVALID: the default painting's colour stays
    LOGFONT logfont{};            // an empty face name stands for the tree's own font
};

class CKlineColorTreeCtrl : public CTreeCtrl {
public:
    // Sets the item's text colour; an item without an entry gets one on the tree's font.
    void SetItemColor(HTREEITEM hItem, COLORREF color);
    // The item's entry, or null.
    const Color_Font* GetItemColorFont(HTREEITEM hItem) const;
    // The item's entry in full.
    void SetItemColorFont(HTREEITEM hItem, const Color_Font& cf);

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // The tree asks its dialog for its ground and text as a list box does (CTLCOLOR_LISTBOX), so that it is
    // painted in the skin's list colours.
    UINT GetCtlColorMessage() const override { return WM_CTLCOLORLISTBOX; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    std::unordered_map<HTREEITEM, Color_Font> m_mapColorFont;
};
