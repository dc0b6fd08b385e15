#pragma once

// CPngMenu: an owner-drawn pop-up menu whose items carry PNG icons (the main frame's notification-area
// menu). Items are inserted by position; each has a record that the drawing reads. The host gives every item
// its size and forwards WM_MEASUREITEM and WM_DRAWITEM here. Interface thread only.

#include <memory>
#include <vector>

#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/GdiPlus.h"
#include "platform/Menu.h"
#include "platform/String.h"

class CPngMenu;

// One item's record, handed to the drawing as the item's data. It owns its icon and its sub-menu.
struct tagPNGMENUITEM {
    CString strText;
    int nID = 0;
    int nReserved[4] = {};
    std::unique_ptr<Gdiplus::Image> pIcon;
    int nKind = 0; // 0 command, 1 separator, 2 popup
    int nReserved2[2] = {};
    int bChecked = 0;
    int bEnabled = 1; // cleared once the item is drawn grayed or disabled
    std::unique_ptr<CPngMenu> pSubMenu;
};

class CPngMenu : public CMenu {
public:
    static constexpr int kKindCommand = 0;
    static constexpr int kKindSeparator = 1;
    static constexpr int kKindPopup = 2;

    CPngMenu();
    ~CPngMenu() override;

    // Inserts an item at the position (MF_BYPOSITION only; otherwise nothing and 0) and makes it owner-drawn
    // with its record. For MF_POPUP, nID is a menu handle whose items are copied into a new CPngMenu (and
    // that menu is destroyed). 1, or 0 when the menu refuses the item.
    int InsertItem(UINT nPosition, UINT nFlags, UINT_PTR nID, LPCTSTR lpszText);
    // Rebuilds this menu as a copy of the given menu, which is destroyed afterwards. FALSE when an item
    // could not be inserted.
    BOOL LoadFromMenu(HMENU hMenu);
    // Drops the item records and destroys the menu.
    virtual BOOL DestroyMenu();
    // The record at a position, or null.
    tagPNGMENUITEM* GetItemRecord(int nPosition) const;

    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    tagPNGMENUITEM* m_pFirstItem = nullptr;                  // set by the owner: draws the top border
    tagPNGMENUITEM* m_pLastItem = nullptr;                   // set by the owner: draws the bottom border
    tagPNGMENUITEM* m_pLastPopup = nullptr;                  // the last inserted item when it is a popup
    std::vector<std::unique_ptr<tagPNGMENUITEM>> m_arrItems; // by menu position
    CString m_strCheckImagePath;
    COLORREF m_clrUnused = RGB(255, 255, 255);
    CFont m_font;
    std::unique_ptr<Gdiplus::Image> m_pCheckImage;
};
