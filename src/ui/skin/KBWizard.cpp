/*
 * Runs the search behind the wizard's edit and reports the outcome to the owner. Each change of
 * the edit arrives in OnCommand and starts Search, which refills the list with hot keys, then
 * formulas, then products, and marks each row's kind in its item data. FitColumns then measures
 * the rows, one row is selected and the owner is sent the wanted width. Enter or a double click
 * sends the confirm message, during which the owner can read the choice through GetSelState,
 * GetSelItem and GetSelText. The product display rule is one lookup shared by all wizards.
 */
#include "ui/skin/KBWizard.h"

#include <algorithm>
#include <list>
#include <map>
#include <memory>
#include <utility>

#include "core/Config.h"
#include "core/HotKey.h"
#include "core/LangPublic.h"
#include "marketdata/Data.h"
#include "platform/Encoding.h"
#include "platform/WindowDC.h"
#include "platform/wnd/SystemInfo.h"
#include "tradedata/TradeData.h"
#include "ui/skin/SongFont.h"

namespace {

// The trade-data store's display rule of a product.
bool TradeDataRule(const std::string& strCode, CKBItem& item, int /*nFlag*/) {
    return CTradeData::GetInstance()->GetQuoteFormatRule(item, nullptr, strCode);
}

// Holds the lookup in a function-local static, so it exists from the first use and
// SetQuoteFormatRule can replace it through the returned reference.
QuoteFormatRuleLookup& RuleLookup() {
    static QuoteFormatRuleLookup lookup = TradeDataRule; // interface thread only
    return lookup;
}

constexpr int kCodeColumnWidth = 60;
constexpr int kFontHeight = 12;
constexpr int kEditLineHeight = 16;
constexpr int kImageGrowth = 6;
// Beside a cell's text: the icon part before it, the pixel the list leaves at the right and a little air.
constexpr int kCellTextAllowance = CKBWizard::kImageSize + 1 + 4;
constexpr int kListBorders = 2;
constexpr int kColumnSlack = 2;

} // namespace

void CKBWizard::SetQuoteFormatRule(QuoteFormatRuleLookup lookup) {
    RuleLookup() = lookup ? std::move(lookup) : QuoteFormatRuleLookup(TradeDataRule);
}

int CKBWizard::Create(const RECT& rect, CWnd* pOwner) {
    if (!CWnd::Create(nullptr, u"", kWizardStyle, rect, pOwner, kWizardId))
        return 0;
    m_pOwner = pOwner;
    m_nNotifyMsg = WM_KBWIZARD_CONFIRM;

    // Shared by the list and the edit; FitColumns measures with it too, so the widths match what
    // is drawn.
    CreateSongFont(m_font, kFontHeight, FW_DONTCARE, ANSI_CHARSET);

    CRect rc;
    GetClientRect(&rc);
    CRect rcList(rc.left, rc.top, rc.right, rc.bottom - kEditHeight);
    if (!m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                           LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER,
                       rcList, this, kListId))
        return 0;
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES |
                            LVS_EX_HIDELABELS);
    m_list.SetFont(&m_font);
    m_list.ShowWindow(SW_SHOW);
    m_imageList.Create(kImageSize, kImageSize, ILC_COLOR24 | ILC_MASK, 0, kImageGrowth);
    for (UINT id : kImageIds) {
        CBitmap bitmap;
        // A bitmap that does not load is skipped, and the images after it move down one index.
        if (bitmap.LoadBitmap(id))
            m_imageList.Add(&bitmap, kImageMask);
    }
    m_list.SetImageList(&m_imageList, LVSIL_SMALL);
    m_list.InsertColumn(0, u"ID", LVCFMT_LEFT, kCodeColumnWidth);
    m_list.InsertColumn(1, u"名称", LVCFMT_LEFT, 80);

    CRect rcEdit(rc.left, rc.bottom - kEditHeight, rc.right, rc.bottom);
    // Letters stay as typed (hot keys and formulas are matched by their capitals, see Search).
    if (!m_edit.Create(WS_CHILD | WS_VISIBLE, rcEdit, this, kEditId))
        return 0;
    m_edit.SetFont(&m_font);
    Layout();
    return 1;
}

void CKBWizard::Layout() {
    // WM_SIZE can arrive while Create is still running, before both children exist.
    if (!::IsWindow(m_list.GetSafeHwnd()) || !::IsWindow(m_edit.GetSafeHwnd()))
        return;
    CRect rc;
    GetClientRect(&rc);
    // Puts the edit above the list, whatever rectangles Create gave them. For a client of 200 x
    // 300 the edit gets (1, 1) and 198 x 16, the list (0, 18) and 200 x 282; the pixel left around
    // the edit shows the frame colour from WM_PAINT.
    m_edit.MoveWindow(rc.left + 1, rc.top + 1, rc.Width() - 2, kEditLineHeight);
    m_list.MoveWindow(rc.left, rc.top + kEditHeight, rc.Width(), rc.Height() - kEditHeight);
}

void CKBWizard::SetInputText(const CString& strText) {
    CString shown;
    m_edit.GetWindowText(shown);
    m_edit.SetWindowText(strText);
    // The same text changes nothing in the edit, yet the rows are found anew: their names may have changed since
    // the last opening (a language switch, a new dictionary), and a hot key is found by the name its row shows.
    if (shown == strText)
        Search();
    // Setting the text leaves the caret at the start; at the end, the next key typed continues the
    // text.
    const int len = strText.GetLength();
    m_edit.SetSel(len, len);
    m_edit.SetFocus();
}

int CKBWizard::GetSelectedRow() const {
    return m_list.GetNextItem(-1, LVNI_SELECTED);
}

int CKBWizard::GetSelState() const {
    const int row = GetSelectedRow();
    if (row < 0)
        return -1;
    const DWORD_PTR data = m_list.GetItemData(row);
    if (data == kHotKeyRow)
        return -1;
    return data == kFormulaRow ? 0 : 1;
}

DWORD_PTR CKBWizard::GetSelItem() const {
    const int row = GetSelectedRow();
    // 0 is also the item data of a formula row, so GetSelState is what tells a formula from no
    // product at all.
    return row < 0 ? 0 : m_list.GetItemData(row);
}

CString CKBWizard::GetSelText() const {
    const int row = GetSelectedRow();
    if (row < 0)
        return CString();
    const DWORD_PTR data = m_list.GetItemData(row);
    if (data != kHotKeyRow && data != kFormulaRow)
        return CString();
    return m_list.GetItemText(row, 0);
}

void CKBWizard::SelectRow(int nIndex) {
    const int count = m_list.GetItemCount();
    if (count == 0)
        return;
    // Wraps around at both ends: with 5 rows, index 5 selects row 0 and index -1 selects row 4.
    // The arrow keys rely on this.
    if (nIndex >= count)
        nIndex = 0;
    if (nIndex < 0)
        nIndex = count - 1;
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED))
        m_list.SetItemState(row, 0, LVIS_SELECTED);
    m_list.SetItemState(nIndex, LVIS_SELECTED, LVIS_SELECTED);
    m_list.EnsureVisible(nIndex, FALSE);
}

void CKBWizard::Search() {
    CString text;
    m_edit.GetWindowText(text);
    // An emptied edit closes the wizard by hiding its parent. The old rows stay in the list and no
    // width is sent.
    if (text.IsEmpty()) {
        if (CWnd* pParent = GetParent())
            pParent->ShowWindow(SW_HIDE);
        return;
    }
    // Drawing stays off until the rows and column widths are final, so the list does not flicker
    // while it is refilled.
    m_list.SetRedraw(FALSE);
    m_list.DeleteAllItems();
    int found = 0;

    // Hot-key keys are capitals ("D+ENTER"), and so are the built-in formulas' names: small letters find them too.
    CString capitals = text;
    capitals.MakeUpper();
    std::list<HotKeyRecord*> hotKeys;
    CConfig::GetInstance()->GetWizardHotKeys(hotKeys, capitals);
    // Only rows that act on the window typed into are offered: a chart's functions and indicators over a chart.
    for (const HotKeyRecord* r : hotKeys) {
        if (!HotKeyActsNow(static_cast<UINT>(r->nId)))
            continue;
        const int row = m_list.InsertItem(m_list.GetItemCount(), CString(r->szName));
        m_list.SetItemData(row, kHotKeyRow);
        ++found;
    }

    CData* pData = CData::GetInstance();
    // Keyed by formula name, so a formula found both as typed and in capitals gets a single row.
    std::map<CString, std::pair<CString, CString>> formulas;
    if (ActiveKLineView() != nullptr) {
        pData->m_kline.GetFormulaNameMap(text, formulas);
        if (capitals != text)
            pData->m_kline.GetFormulaNameMap(capitals, formulas);
    }
    for (const auto& [name, entry] : formulas) {
        const int row = m_list.InsertItem(m_list.GetItemCount(), entry.first);
        m_list.SetItemText(row, 1, LoadStoreWord(entry.second));
        m_list.SetItemData(row, kFormulaRow);
        ++found;
    }

    // Owns the matches only for the length of this search, so the rows keep copied text and the
    // code id, no pointers. The multimap keeps products with equal keys and lists them by
    // ascending key.
    std::multimap<int, std::unique_ptr<SymbolInfo>> symbols;
    pData->m_dict.SearchSymbols(text, symbols);
    const QuoteFormatRuleLookup& lookup = RuleLookup();
    for (const auto& [key, info] : symbols) {
        // Counted before the display rule is asked, so a product left out below still counts
        // towards the choice of the name column's width.
        ++found;
        const CString code(info->szCode);
        CKBItem item;
        // Left out only when a rule was found and it says not to show; a product without a rule is
        // listed.
        if (lookup(CStringToAnsi(code), item, 0) && item.m_nShow == 0)
            continue;
        const int row = m_list.InsertItem(m_list.GetItemCount(), code);
        m_list.SetItemText(row, 1, CString(info->szName));
        // Cast through unsigned so that a negative id is not sign-extended: in a 64-bit build -1
        // becomes 0xFFFFFFFF, which differs from kHotKeyRow with all 64 bits set.
        m_list.SetItemData(row, static_cast<DWORD_PTR>(static_cast<unsigned>(info->nCodeId)));
    }

    if (m_list.GetItemCount() > 0)
        SelectRow(0);
    // 13 matches give the name column at least 102 pixels, 14 give it at least 86.
    FitColumns(found < kFewEntries ? kNameWidthFew : kNameWidthMany);
    m_list.SetRedraw(TRUE);
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
        // A row whose first column equals the whole input, in either case, takes the selection
        // from row 0. The first such row wins, so a hot key or formula goes before a product of
        // the same text.
        if (m_list.GetItemText(row, 0).CompareNoCase(text) == 0) {
            SelectRow(row);
            break;
        }
    }
    m_list.Invalidate();
    // SendMessage returns after the owner has handled the width; if it resizes the wizard there,
    // WM_SIZE runs Layout before Search ends.
    if (m_pOwner && ::IsWindow(m_pOwner->GetSafeHwnd()))
        m_pOwner->SendMessage(WM_KBWIZARD_WIDTH, static_cast<WPARAM>(m_nWantedWidth), 0);
}

void CKBWizard::FitColumns(int nNameWidth) {
    int widths[2] = {kCodeColumnWidth, nNameWidth};
    {
        CClientDC dc(&m_list);
        // A fresh DC holds the system font, which would give other widths; the old font goes back
        // before the DC is released.
        CFont* old = dc.SelectObject(&m_font);
        for (int row = 0; row < m_list.GetItemCount(); ++row)
            for (int column = 0; column < 2; ++column) {
                const CString cell = m_list.GetItemText(row, column);
                if (!cell.IsEmpty())
                    widths[column] = std::max(widths[column], dc.GetTextExtent(cell).cx + kCellTextAllowance);
            }
        dc.SelectObject(old);
    }
    m_list.SetColumnWidth(0, widths[0]);
    m_list.SetColumnWidth(1, widths[1]);
    // The list's frame around its cells, and its scroll bar when the rows run past its height (the frame holds the
    // bar once it shows).
    CRect window;
    m_list.GetWindowRect(&window);
    CRect list;
    m_list.GetClientRect(&list);
    // If the scroll bar already shows, this difference includes it, and taking the larger value
    // below avoids counting it twice.
    int frame = std::max(kListBorders, static_cast<int>(window.Width() - list.Width()));
    CRect first;
    if (m_list.GetItemCount() > 0 && m_list.GetItemRect(0, &first, LVIR_BOUNDS) && first.Height() > 0 &&
        m_list.GetItemCount() * first.Height() > list.Height())
        frame = std::max(frame, kListBorders + GetSystemMetrics(SM_CXVSCROLL));
    // A little room past the last column, so that the columns never call up a sideways scroll bar.
    m_nWantedWidth = widths[0] + widths[1] + frame + kColumnSlack;
}

void CKBWizard::NotifyOwner() {
    if (m_pOwner && ::IsWindow(m_pOwner->GetSafeHwnd()))
        m_pOwner->SendMessage(m_nNotifyMsg, 0, 0);
}

LRESULT CKBWizard::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        Layout();
        return 0;
    case WM_PAINT: {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        // Fills the whole client, which is why WM_ERASEBKGND can report the background as done.
        dc.FillSolidRect(&rc, kFrameColour);
        return 0;
    }
    case WM_ERASEBKGND:
        return TRUE;
    case WM_DESTROY:
        // WM_DESTROY reaches a parent before its children are destroyed, so the list can still be
        // emptied here.
        if (::IsWindow(m_list.GetSafeHwnd()))
            m_list.DeleteAllItems();
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CKBWizard::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_CHANGE) {
        Search();
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CKBWizard::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* pHdr = reinterpret_cast<const NMHDR*>(lParam);
    if (pHdr && pHdr->idFrom == kListId) {
        if (pHdr->code == NM_CLICK) {
            // The arrow keys and Enter keep working with the focus on the list, as
            // PreTranslateMessage takes keys from the child windows too.
            m_list.SetFocus();
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
        if (pHdr->code == NM_DBLCLK) {
            if (CWnd* pParent = GetParent())
                pParent->ShowWindow(SW_HIDE);
            // Hidden first, so the wizard is off the screen while the owner acts; hiding leaves
            // the rows and the selection readable.
            NotifyOwner();
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}

BOOL CKBWizard::PreTranslateMessage(MSG* pMsg) {
    if (pMsg && pMsg->message == WM_KEYDOWN && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
        switch (pMsg->wParam) {
        case VK_UP: {
            const int row = GetSelectedRow();
            // With no selection, Up goes to the last row, and so does Up on row 0; Down with no
            // selection gives -1 + 1 = 0, the first row.
            SelectRow(row < 0 ? -1 : row - 1);
            return TRUE;
        }
        case VK_DOWN:
            SelectRow(GetSelectedRow() + 1);
            return TRUE;
        case VK_RETURN:
            // Sent even when no row is selected; the getters then return -1, 0 and an empty text.
            // The key still goes on to the base class, unlike the arrows, which end here and do
            // not move the edit's caret.
            NotifyOwner();
            break;
        default:
            break;
        }
    }
    return CWnd::PreTranslateMessage(pMsg);
}
