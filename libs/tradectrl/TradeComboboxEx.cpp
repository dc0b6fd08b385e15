#include "tradectrl/TradeComboboxEx.h"

#include <algorithm>
#include <cstdlib>

#include "platform/DC.h"

namespace {

struct SkinColors {
    COLORREF face;
    COLORREF text;
    COLORREF selectedBack;
    COLORREF selectedText;
    COLORREF disabledText;
};

// Dark: the face of the dark windows around it; light: the white of the trade windows' inputs.
constexpr SkinColors kSkins[2] = {
    {RGB(42, 42, 43), RGB(221, 221, 221), RGB(27, 119, 178), RGB(255, 255, 255), RGB(120, 120, 120)},
    {RGB(255, 255, 255), RGB(30, 30, 30), RGB(27, 119, 178), RGB(255, 255, 255), RGB(150, 150, 150)},
};

constexpr int kTextIndent = 4;
constexpr int kMinItemHeight = 18;

const SkinColors& Skin(int nSkin) {
    return kSkins[nSkin == CTradeComboboxEx::kSkinLight ? 1 : 0];
}

} // namespace

CTradeComboboxEx::CTradeComboboxEx() {
    m_brFace.CreateSolidBrush(GetFaceColor());
}

CTradeComboboxEx::~CTradeComboboxEx() = default;

BOOL CTradeComboboxEx::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    DWORD style = dwStyle & ~(CBS_DROPDOWNLIST | CBS_SORT | CBS_OWNERDRAWVARIABLE);
    style |= !m_bDropDown ? CBS_SIMPLE : m_bReadOnly ? CBS_DROPDOWNLIST : CBS_DROPDOWN;
    if (m_bAutoSort)
        style |= CBS_SORT;
    style |= CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
    if (!CComboBox::Create(style, rect, pParentWnd, nID))
        return FALSE;
    // A typed field (a box that always shows its list) still refuses typing when read-only.
    SetReadOnly(m_bReadOnly);
    RefreshLook();
    return TRUE;
}

void CTradeComboboxEx::SetDropDown(BOOL bDropDown) {
    m_bDropDown = bDropDown ? TRUE : FALSE;
}

void CTradeComboboxEx::SetAutoSort(BOOL bAutoSort) {
    m_bAutoSort = bAutoSort ? TRUE : FALSE;
    if (m_hWnd)
        ModifyStyle(m_bAutoSort ? 0 : CBS_SORT, m_bAutoSort ? CBS_SORT : 0);
}

void CTradeComboboxEx::SetReadOnly(BOOL bReadOnly) {
    m_bReadOnly = bReadOnly ? TRUE : FALSE;
    if (m_hWnd)
        if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(kEditId)))
            edit->SetReadOnly(m_bReadOnly);
}

void CTradeComboboxEx::SetSkin(int nSkin) {
    m_nSkin = nSkin == kSkinLight ? kSkinLight : kSkinDark;
    RefreshLook();
}

void CTradeComboboxEx::SetBkColor(COLORREF clr) {
    m_clrBack = clr;
    RefreshLook();
}

COLORREF CTradeComboboxEx::GetFaceColor() const {
    return m_clrBack != CLR_NONE ? m_clrBack : Skin(m_nSkin).face;
}

COLORREF CTradeComboboxEx::GetTextColor() const {
    return Skin(m_nSkin).text;
}

void CTradeComboboxEx::RefreshLook() {
    m_brFace.DeleteObject();
    m_brFace.CreateSolidBrush(GetFaceColor());
    if (!m_hWnd)
        return;
    // The box's parts take their colours when the box is drawn (WM_PAINT asks WM_CTLCOLOREDIT of the box).
    SendMessage(WM_PAINT);
    Invalidate();
}

LRESULT CTradeComboboxEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The box is asked for the colours of its own parts (face, typed field, list) each time it is drawn: it
    // answers with its skin's instead of handing the question to its parent.
    if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX) {
        if (CDC* pDC = CDC::FromHandle(reinterpret_cast<HDC>(wParam))) {
            pDC->SetTextColor(GetTextColor());
            pDC->SetBkColor(GetFaceColor());
        }
        return reinterpret_cast<LRESULT>(static_cast<HBRUSH>(m_brFace));
    }
    return CComboBox::WindowProc(message, wParam, lParam);
}

void CTradeComboboxEx::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    int height = kMinItemHeight;
    LOGFONT lf{};
    if (CFont* font = GetFont(); font && font->GetLogFont(&lf))
        height = std::max(height, std::abs(static_cast<int>(lf.lfHeight)) + 6);
    lpMeasureItemStruct->itemHeight = static_cast<UINT>(height);
}

void CTradeComboboxEx::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    if (!pDC)
        return;
    const SkinColors& skin = Skin(m_nSkin);
    const CRect rc(lpDrawItemStruct->rcItem);
    const bool selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    const bool disabled = (lpDrawItemStruct->itemState & ODS_DISABLED) != 0;
    pDC->FillSolidRect(&rc, selected && !disabled ? skin.selectedBack : GetFaceColor());
    const int index = static_cast<int>(lpDrawItemStruct->itemID);
    if (index < 0 || index >= GetCount())
        return;
    CString text;
    GetLBText(index, text);
    CFont* oldFont = nullptr;
    if (CFont* font = GetFont())
        oldFont = pDC->SelectObject(font);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(disabled ? skin.disabledText : selected ? skin.selectedText : skin.text);
    CRect rcText(rc.left + kTextIndent, rc.top, rc.right - kTextIndent, rc.bottom);
    pDC->DrawText(text, &rcText, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    if (oldFont)
        pDC->SelectObject(oldFont);
}
