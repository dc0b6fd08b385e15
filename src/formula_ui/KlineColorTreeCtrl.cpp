/*
 * Keeps a colour and font entry per tree item handle, which the setters write, the custom-draw
 * handler looks up to colour an unselected item's text, and the window's last message clears.
 */
#include "formula_ui/KlineColorTreeCtrl.h"

#include "platform/Messages.h"

void CKlineColorTreeCtrl::SetItemColor(HTREEITEM hItem, COLORREF color) {
    auto it = m_mapColorFont.find(hItem);
    if (it == m_mapColorFont.end())
        it = m_mapColorFont.emplace(hItem, Color_Font{}).first;
    // Only the colour changes here, so a font stored earlier by SetItemColorFont is kept.
    it->second.color = color;
}

const Color_Font* CKlineColorTreeCtrl::GetItemColorFont(HTREEITEM hItem) const {
    auto it = m_mapColorFont.find(hItem);
    // The pointer leads into the map's own entry: it outlives later insertions, but not the
    // clear() in WindowProc.
    return it == m_mapColorFont.end() ? nullptr : &it->second;
}

void CKlineColorTreeCtrl::SetItemColorFont(HTREEITEM hItem, const Color_Font& cf) {
    m_mapColorFont[hItem] = cf;
}

BOOL CKlineColorTreeCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (message != WM_NOTIFY || !hdr || hdr->code != NM_CUSTOMDRAW)
        return CTreeCtrl::OnChildNotify(message, wParam, lParam, pResult);
    // Each item is painted by the tree, then its text takes the item's own colour; a selected item keeps the
    // highlight's colours.
    auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(lParam);
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && !(cd->nmcd.uItemState & CDIS_SELECTED)) {
        const Color_Font* cf = GetItemColorFont(reinterpret_cast<HTREEITEM>(cd->nmcd.dwItemSpec));
        // An entry may carry a font without a colour; CLR_INVALID then leaves clrText as it came
        // in.
        if (cf && cf->color != CLR_INVALID)
            cd->clrText = cf->color;
    }
    if (pResult)
        *pResult = CDRF_DODEFAULT;
    return TRUE;
}

LRESULT CKlineColorTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCDESTROY)
        m_mapColorFont.clear();
    return CTreeCtrl::WindowProc(message, wParam, lParam);
}
