#pragma once

// Menus: bars and pop-ups built in code or loaded from res/, edited by position or by command id, with
// check and radio marks, item bitmaps, grayed items and owner-drawn items, shown with TrackPopupMenu.
//
// A menu is a handle (HMENU) to the layer's menu data; CMenu wraps one. Handles are never reused, and a call
// on a destroyed or unknown handle does nothing and fails. A pop-up inserted into another menu belongs to
// it and is destroyed with it, as on Windows.
//
// TrackPopupMenu sends WM_INITMENUPOPUP to the owner first (so CCmdUI handlers can set the items), then shows
// the menu and waits. Owner-drawn items ask the owner with WM_MEASUREITEM / WM_DRAWITEM (CtlType ODT_MENU,
// itemData as given); when the owner leaves them unhandled the CMenu object's MeasureItem / DrawItem run.

#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/Resources.h"
#include "platform/String.h"
#include "platform/Types.h"
#include "platform/Wnd.h"

struct HMENU__;
typedef HMENU__* HMENU;

// TrackPopupMenu flags.
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

// Extra item flags.
constexpr UINT MF_UNHILITE = 0x0000;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_DEFAULT = 0x1000;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_USECHECKBITMAPS = 0x0200;
constexpr UINT MFS_GRAYED = 0x0003;
constexpr UINT MFS_CHECKED = MF_CHECKED;
constexpr UINT MFT_OWNERDRAW = MF_OWNERDRAW;
constexpr UINT MFT_SEPARATOR = MF_SEPARATOR;

class CMenu {
public:
    CMenu();
    virtual ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // The menu resource nIDResource of res/; FALSE (and a log line) when there is none.
    BOOL LoadMenu(UINT nIDResource);
    // The menu of a template (for menus kept elsewhere, such as the language libraries' tables).
    BOOL LoadMenuIndirect(const MenuTemplate* pTemplate);
    BOOL DestroyMenu();
    BOOL Attach(HMENU hMenu);
    HMENU Detach();
    // The object of a handle: the one attached to it, or an object kept with the handle while it lives.
    static CMenu* FromHandle(HMENU hMenu);

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp);
    BOOL AppendMenuW(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr) {
        return AppendMenu(nFlags, nIDNewItem, lpszNewItem);
    }
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    // Takes the item out; a pop-up it held is kept (its handle stays valid).
    BOOL RemoveMenu(UINT nPosition, UINT nFlags);
    // Takes the item out and destroys a pop-up it held.
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);
    // Previous state (MF_CHECKED / MF_UNCHECKED), or -1 when there is no such item.
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags);
    // Previous state (MF_ENABLED / MF_GRAYED / MF_DISABLED), or -1.
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    BOOL SetMenuItemBitmaps(UINT nPosition, UINT nFlags, const CBitmap* pBmpUnchecked, const CBitmap* pBmpChecked);
    BOOL SetDefaultItem(UINT uItem, BOOL fByPos = FALSE);
    // The item's data handed to owner drawing (MF_OWNERDRAW items: the lpszNewItem value, as on Windows).
    ULONG_PTR GetMenuItemData(UINT nPosition, UINT nFlags) const;

    int GetMenuItemCount() const;
    // The command id at the position; -1 for a pop-up, 0 for a separator, -1 when out of range.
    UINT GetMenuItemID(int nPos) const;
    // MF_ flags of the item (for a pop-up the item count in the high byte), or -1.
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const;
    CMenu* GetSubMenu(int nPos) const;
    HMENU GetSubMenuHandle(int nPos) const;

    // Shows the pop-up at (x, y) on the screen for pWnd. With TPM_RETURNCMD returns the chosen command
    // (0 when none) and sends nothing; otherwise posts WM_COMMAND with the command to pWnd and returns
    // TRUE when one was chosen.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {}
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {}
};

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect);
BOOL DestroyMenu(HMENU hMenu);
BOOL IsMenu(HMENU hMenu);
// Closes the pop-up menu being tracked (TrackPopupMenu then returns 0).
BOOL EndMenu();
