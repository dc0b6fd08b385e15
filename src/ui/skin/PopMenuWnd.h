#pragma once

// CPopMenuWnd: a small drop-down list of text items with optional icons (the login window's language
// picker). It is shown next to the button that opens it (the anchor), follows the mouse and the arrow keys,
// and posts the chosen item's index to its owner. While it is open it holds the mouse and the keyboard of
// the program: a click outside it and its anchor closes it (and still reaches the window under the mouse),
// and Enter, Up and Down act on it. Nothing system-wide is installed. Interface thread only.

#include <vector>

#include "platform/Gdi.h"
#include "platform/String.h"
#include "platform/Wnd.h"

class CPopMenuWnd : public CWnd {
public:
    struct MenuItem {
        CString strText;
        RECT rect{}; // client coordinates
        int bShowIcon = 0;
        CBitmap* pIcon = nullptr; // not owned
    };

    CPopMenuWnd();
    ~CPopMenuWnd() override;

    // Appends an item below the others and resizes the window to hold them all.
    void AddItem(const CString& strText, int bShowIcon, CBitmap* pIcon);
    // Shows the menu at (x, y) of its parent and takes the mouse and keys, or hides it and gives them back.
    void ShowMenu(BOOL bShow, int x, int y);
    // The open menu of the program (one at a time), or null.
    static CPopMenuWnd* GetOpenMenu();
    int GetHotItem() const { return m_nHotItem; }
    const std::vector<MenuItem>& GetItems() const { return m_arrItems; }

    COLORREF m_clrBackground = RGB(240, 240, 240);
    COLORREF m_clrHot = RGB(223, 237, 243);
    COLORREF m_clrText = RGB(0, 0, 0);
    COLORREF m_clrFrame = RGB(240, 240, 240);
    int m_nItemHeight = 26;
    int m_nWidth = 75;
    int m_nItemCount = 0;
    RECT m_rcAnchor{}; // screen coordinates: clicks here do not close the menu
    int m_nHotItem = 0;
    CFont* m_pFont = nullptr;
    CWnd* m_pOwner = nullptr;
    UINT m_nNotifyMessage = 0;
    int m_nTracking = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKillFocus(CWnd* pNewWnd) override;
    void OnDestroy() override;

    // Hides the menu and posts the hot item to the owner.
    void Choose();
    void Notify(int nItem);
    // A button pressed while the menu holds the mouse: outside the menu and its anchor it closes the menu;
    // the press then goes on to the window under the mouse. TRUE when the press was outside the menu.
    BOOL OnButtonDownWhileOpen(UINT message, CPoint ptClient);
    void TakeInput();
    void ReleaseInput();

    std::vector<MenuItem> m_arrItems;
    HWND m_hWndFocusBefore = nullptr; // the window that had the keys before the menu opened
};
