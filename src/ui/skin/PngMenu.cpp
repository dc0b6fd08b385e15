/*
 * Builds an owner-drawn pop-up menu from item records and paints its rows. InsertItem first adds a
 * plain item, then turns it owner-drawn with the address of its record as item data; Windows hands
 * that address back to DrawItem. LoadFromMenu copies an existing menu through InsertItem, which in
 * turn calls LoadFromMenu on a new CPngMenu for each sub-menu. m_arrItems owns the records, so
 * they must live as long as the menu handle that refers to them.
 */
#include "ui/skin/PngMenu.h"

#include <algorithm>

#include "ui/skin/SkinImage.h"

namespace {

constexpr int kTextLimit = 1024;
constexpr int kSeparatorWidth = 16;
constexpr int kSeparatorHeight = 2;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kSelected = RGB(218, 231, 239);
constexpr COLORREF kBorder = RGB(230, 230, 230);
constexpr COLORREF kText = RGB(51, 51, 51);
constexpr COLORREF kGrayText = RGB(128, 128, 128);
constexpr int kIconColumnRight = 36;
constexpr int kLineLeft = 48;
constexpr int kLineRightGap = 5;
constexpr int kTextLeft = 46;
constexpr int kTextTop = 6;
constexpr int kIconLeft = 10;

void Line(CDC* pDC, int x1, int y1, int x2, int y2) {
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
}

} // namespace

CPngMenu::CPngMenu() {
    m_font.CreateFont(20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_SWISS, u"微软雅黑");
}

CPngMenu::~CPngMenu() {
    CPngMenu::DestroyMenu();
}

int CPngMenu::InsertItem(UINT nPosition, UINT nFlags, UINT_PTR nID, LPCTSTR lpszText) {
    if (!(nFlags & MF_BYPOSITION))
        return 0;
    auto record = std::make_unique<tagPNGMENUITEM>();
    // This raw address stays good after the record moves into m_arrItems: moving a unique_ptr
    // changes its holder, not where the record lies.
    tagPNGMENUITEM* p = record.get();
    const auto data = reinterpret_cast<LPCTSTR>(p);
    BOOL ok = FALSE;
    if (nFlags & MF_SEPARATOR) {
        p->nKind = kKindSeparator;
        ok = InsertMenu(nPosition, nFlags, 0, u"") &&
             ModifyMenu(nPosition, MF_SEPARATOR | MF_BYPOSITION | MF_OWNERDRAW, 0, data);
        m_pLastPopup = nullptr;
    } else if (nFlags & MF_POPUP) {
        p->nKind = kKindPopup;
        p->strText = lpszText ? lpszText : u"";
        p->pSubMenu = std::make_unique<CPngMenu>();
        p->pSubMenu->LoadFromMenu(reinterpret_cast<HMENU>(nID));
        // The menu gets the handle of the new copy, not the one passed in, which LoadFromMenu
        // consumes. A null handle makes the insertion fail before the menu is touched.
        const auto hSub = reinterpret_cast<UINT_PTR>(p->pSubMenu->m_hMenu);
        ok = hSub && InsertMenu(nPosition, nFlags, hSub, lpszText) &&
             ModifyMenu(nPosition, MF_POPUP | MF_BYPOSITION | MF_OWNERDRAW, hSub, data);
        if (ok)
            m_pLastPopup = p;
    } else {
        p->nKind = kKindCommand;
        p->nID = static_cast<int>(nID);
        p->strText = lpszText ? lpszText : u"";
        // DrawItem draws the check image from this field and not from the item state, so the flag
        // has to be kept in the record as well as in the menu.
        p->bChecked = (nFlags & MF_CHECKED) ? 1 : 0;
        ok = InsertMenu(nPosition, nFlags, nID, lpszText) &&
             ModifyMenu(nPosition, (nFlags & (MF_CHECKED | MF_GRAYED | MF_DISABLED)) | MF_BYPOSITION | MF_OWNERDRAW,
                        nID, data);
        m_pLastPopup = nullptr;
    }
    if (!ok)
        return 0; // the record goes with it
    // Keeps the insertion point inside the vector, where going past the end would be undefined:
    // with 3 records, a position of 5 becomes 3. Inserting at the menu position keeps the record
    // index and the menu position equal, which GetItemRecord relies on.
    const std::size_t at = std::min<std::size_t>(nPosition, m_arrItems.size());
    m_arrItems.insert(m_arrItems.begin() + static_cast<std::ptrdiff_t>(at), std::move(record));
    return 1;
}

BOOL CPngMenu::LoadFromMenu(HMENU hMenu) {
    if (m_hMenu)
        DestroyMenu();
    if (!CreatePopupMenu())
        return FALSE;
    // A handle that yields no menu counts as zero items and leaves this menu empty. The loop stops
    // at the first item that cannot be inserted, and the result reports it.
    CMenu* source = CMenu::FromHandle(hMenu);
    BOOL ok = TRUE;
    const int count = source ? source->GetMenuItemCount() : 0;
    for (int i = 0; i < count && ok; ++i) {
        // The identifier tells the kinds apart: 0 is taken as a separator, -1 is what Windows
        // returns for an item that opens a sub-menu, and the rest are commands. A command whose
        // identifier is 0 is therefore copied as a separator.
        const UINT id = source->GetMenuItemID(i);
        CString text;
        source->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        if (text.GetLength() > kTextLimit)
            text = text.Left(kTextLimit);
        const UINT end = static_cast<UINT>(GetMenuItemCount());
        if (id == 0) {
            ok = InsertItem(end, MF_SEPARATOR | MF_BYPOSITION, 0, u"");
        } else if (id == static_cast<UINT>(-1)) {
            ok = InsertItem(end, MF_POPUP | MF_BYPOSITION, reinterpret_cast<UINT_PTR>(source->GetSubMenuHandle(i)),
                            text);
        } else {
            // Just the checked, grayed and disabled bits are carried over. Others, such as
            // MF_HILITE or MF_OWNERDRAW, would otherwise reach InsertMenu with the new item.
            const UINT state = source->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
            ok = InsertItem(end, (state & (MF_CHECKED | MF_GRAYED | MF_DISABLED)) | MF_BYPOSITION, id, text);
        }
    }
    ::DestroyMenu(hMenu);
    return ok;
}

// The three raw pointers refer to records and are cleared before those go. The menu handle is
// destroyed ahead of the records because its items hold their addresses. Without a handle the
// records are still dropped, and the result is FALSE.
BOOL CPngMenu::DestroyMenu() {
    m_pFirstItem = nullptr;
    m_pLastItem = nullptr;
    m_pLastPopup = nullptr;
    const BOOL result = m_hMenu ? CMenu::DestroyMenu() : FALSE;
    m_arrItems.clear();
    return result;
}

// The pointer belongs to m_arrItems. It survives further insertions but not DestroyMenu or
// LoadFromMenu.
tagPNGMENUITEM* CPngMenu::GetItemRecord(int nPosition) const {
    return nPosition >= 0 && nPosition < static_cast<int>(m_arrItems.size())
               ? m_arrItems[static_cast<std::size_t>(nPosition)].get()
               : nullptr;
}

// Separators are recognised by the identifier 0 that InsertItem gives them. Other items are left
// untouched, so their size has to come from the host.
void CPngMenu::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    if (lpMeasureItemStruct && lpMeasureItemStruct->itemID == 0) {
        lpMeasureItemStruct->itemWidth = kSeparatorWidth;
        lpMeasureItemStruct->itemHeight = kSeparatorHeight;
    }
}

void CPngMenu::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (!lpDrawItemStruct)
        return;
    // This is the address InsertItem stored through ModifyMenu, so the item must have been added
    // that way.
    auto* record = reinterpret_cast<tagPNGMENUITEM*>(lpDrawItemStruct->itemData);
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    if (!record || !pDC)
        return;
    const CRect rc(lpDrawItemStruct->rcItem);
    const UINT state = lpDrawItemStruct->itemState;
    if (state & (ODS_GRAYED | ODS_DISABLED))
        record->bEnabled = 0;
    const bool enabled = record->bEnabled != 0;

    // A disabled item gets no highlight, even when the keyboard moves onto it.
    const bool selected = enabled && (state & ODS_SELECTED);
    // GDI draws a pen of width 0 one pixel wide. Pen and brush share a colour, so Rectangle covers
    // the row to its edge and wipes the previous look.
    CPen fillPen(PS_SOLID, selected ? 1 : 0, selected ? kSelected : kWhite);
    CBrush fill(selected ? kSelected : kWhite);
    CPen* pOldPen = pDC->SelectObject(&fillPen);
    CBrush* pOldBrush = pDC->SelectObject(&fill);
    pDC->Rectangle(&rc);
    pDC->SelectObject(pOldBrush);

    CPen border(PS_SOLID, 3, kBorder);
    pDC->SelectObject(&border);
    // The 3-pixel pen centred on coordinate 1 covers 0 to 2, which gives the left and top edges
    // their full width. The top line is at a fixed y of 1 and so expects the first item at the top
    // of the menu. Middle items draw just their two sides.
    if (record == m_pFirstItem) {
        pDC->MoveTo(0, 1);
        pDC->LineTo(rc.right + 1, 1);
        pDC->LineTo(rc.right + 1, rc.bottom);
        Line(pDC, 1, 1, 1, rc.bottom);
    } else if (record == m_pLastItem) {
        pDC->MoveTo(1, 1);
        pDC->LineTo(1, rc.bottom + 1);
        pDC->LineTo(rc.right + 1, rc.bottom + 1);
        pDC->LineTo(rc.right + 1, 0);
    } else {
        Line(pDC, 1, rc.top, 1, rc.bottom);
        Line(pDC, rc.right + 1, rc.top, rc.right + 1, rc.bottom);
    }

    // Plain enabled rows get the shaded icon column, 36 pixels wide, and a divider below the text:
    // on a row 200 wide it runs from 48 to 195. The last item has no divider, since the bottom
    // border follows it.
    if (enabled && !selected) {
        pDC->FillSolidRect(rc.left, rc.top, kIconColumnRight - rc.left, rc.Height(), kBorder);
        if (record != m_pLastItem) {
            CPen line(PS_SOLID, 1, kBorder);
            pDC->SelectObject(&line);
            Line(pDC, rc.left + kLineLeft, rc.bottom - 1, rc.right - kLineRightGap, rc.bottom - 1);
            // Puts the border pen back because the divider pen is destroyed at the end of this
            // block.
            pDC->SelectObject(&border);
        }
    }
    pDC->SelectObject(pOldPen);

    pDC->SetTextColor(enabled ? kText : kGrayText);
    CFont* pOldFont = pDC->SelectObject(&m_font);
    pDC->SetBkMode(TRANSPARENT);
    pDC->TextOut(rc.left + kTextLeft, rc.top + kTextTop, record->strText);
    pDC->SelectObject(pOldFont);

    if (record->pIcon) {
        // Centres the icon in the row: 16 pixels high in a 40-pixel row starts 12 below its top.
        const int y = rc.top + (rc.Height() - static_cast<int>(record->pIcon->GetHeight())) / 2;
        DrawPngImage(pDC, record->pIcon.get(), kIconLeft, y);
    }
    // The check image sits where the icon does, centred by its own height.
    if (record->bChecked && !m_strCheckImagePath.IsEmpty() && m_pCheckImage) {
        const int y = rc.top + (rc.Height() - static_cast<int>(m_pCheckImage->GetHeight())) / 2;
        DrawPngImage(pDC, m_pCheckImage.get(), kIconLeft, y);
    }
}
