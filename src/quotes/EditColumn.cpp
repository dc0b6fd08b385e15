/*
 * Lets the user choose and order the report columns of each tab by moving titles between an
 * available and a chosen list. SetTabs builds arrays of titles indexed by tab, ShowTab copies one
 * tab into the controls, and SaveCurrentTab copies the controls back; ApplyColumns turns the
 * arrays into column ids and widths for the catalogue. The move methods work on EditColumnRows
 * snapshots instead of on controls, so OnCommand reads both lists, changes the snapshots and
 * writes them back only on success.
 */
#include "quotes/EditColumn.h"

#include <algorithm>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "marketdata/StockPublic.h"
#include "platform/Controls.h"
#include "platform/wnd/Keyboard.h"
#include "quotes/ReportView.h"
#include "tradedata/TradeData.h"
#include "ui/skin/DlgMessage.h"

namespace {

constexpr UINT kCaptionText = 4000;
constexpr UINT kCodeTitleText = 300;
constexpr UINT kNameTitleText = 308;
constexpr UINT WM_EDITCOLUMN_TAB = WM_USER + 100; // from the tab bar: wParam the new tab
constexpr int kTimeColumn = 5;
constexpr int kTimeWidth = 140;
constexpr int kDefaultWidth = 80;
constexpr COLORREF kLabelBrush = RGB(220, 223, 229);
constexpr UINT kLotsRefusedText = 65102;

// A control's caption is the language text nText with the suffix appended.
struct Label {
    UINT nId;
    UINT nText;
    const char16_t* pszSuffix;
};
constexpr Label kLabels[] = {{1051, 4005, u"："},
                             {1052, 4006, u"："},
                             {2046, 4007, u"："},
                             {CEditColumn::kAddId, 4035, u"<-"},
                             {CEditColumn::kRemoveId, 4036, u"->"},
                             {CEditColumn::kUpId, 4037, u""},
                             {CEditColumn::kDownId, 4038, u""},
                             {IDOK, 4649, u""},
                             {IDCANCEL, 2062, u""}};

// Ignores case; CollectSelection uses it to find the row to erase.
bool SameTitle(const CString& a, const CString& b) {
    return a.CompareNoCase(b) == 0;
}

} // namespace

CEditColumn::CEditColumn(CWnd* pParent, int nInitialTab) : CDialog(IDD, pParent), m_nCurTab(nInitialTab) {
    m_brush.CreateSolidBrush(kLabelBrush);
}

// ---- the tabs' arrays ------------------------------------------------------------------------------------------

void CEditColumn::SetTabs(std::map<int, PageInfo> tabs) {
    // The arrays are filled while walking the map, so index i means the i-th tab in ascending id
    // order. ApplyColumns and the tab bar rely on the same order.
    m_tabs = std::move(tabs);
    m_arrTabTitles.clear();
    m_arrChosen.clear();
    m_arrAvailable.clear();
    CStockPublic* catalogue = CStockPublic::GetInstance();
    const ColumnList& general = CReportView::GetColumnList();
    for (const auto& [id, page] : m_tabs) {
        m_arrTabTitles.push_back(page.strName);
        std::vector<CString> available;
        for (const auto& [column, title] : catalogue->GetTitleMap(page.nKind))
            if (!title.IsEmpty())
                available.push_back(title);
        std::vector<CString> chosen;
        // Every tab starts from the same general column list; only the wording differs, since the
        // title is looked up for the page's kind.
        for (const ColumnEntry& e : general)
            chosen.push_back(catalogue->GetColumnTitle(e.nField, page.nKind));
        m_arrAvailable.push_back(std::move(available));
        m_arrChosen.push_back(std::move(chosen));
    }
}

void CEditColumn::ApplyColumns() {
    std::map<int, int> widths;
    // Widths the user already has are kept by field; emplace keeps the first one if a field occurs
    // twice.
    for (const ColumnEntry& e : CReportView::GetColumnList())
        widths.emplace(e.nField, e.nWidth);
    CStockPublic* catalogue = CStockPublic::GetInstance();
    std::size_t i = 0;
    for (const auto& [id, page] : m_tabs) {
        // The index runs beside the map, and a tab without a chosen array ends the walk.
        if (i >= m_arrChosen.size())
            break;
        ColumnList list;
        for (const CString& title : m_arrChosen[i]) {
            const int column = catalogue->FindColumnIdByTitle(title);
            // A title no column carries would store id -1, which no grid can title: it is left out.
            if (column < 0)
                continue;
            // A column in the general list keeps its width; a newly chosen one gets 140 if it is
            // column 5, otherwise 80.
            const auto w = widths.find(column);
            list.push_back({column, w != widths.end()       ? w->second
                                    : column == kTimeColumn ? kTimeWidth
                                                            : kDefaultWidth});
        }
        catalogue->SetColumns(page.nKind, list);
        ++i;
    }
}

// ---- list operations -------------------------------------------------------------------------------------------

bool CEditColumn::IsLotsTitle(const CString& title) {
    // Compares column ids, so the test does not depend on how the title is worded.
    return CStockPublic::GetInstance()->FindColumnIdByTitle(title) == kLotsColumn;
}

// Takes the selected titles out of the list and returns them in `collected`. A lots title, when
// checked for, refuses the whole selection before any row is removed. False means there is nothing
// to insert, so callers must stop there.
bool CEditColumn::CollectSelection(EditColumnRows& list, bool bFromChosen, bool bCheckLots,
                                   std::vector<CString>& collected) {
    collected.clear();
    std::vector<int> rows = list.selected;
    // Sorted copy, so the titles come out in list order whatever order the selection was in.
    std::sort(rows.begin(), rows.end());
    for (const int r : rows) {
        if (r < 0 || r >= static_cast<int>(list.rows.size()))
            continue;
        const CString& title = list.rows[static_cast<std::size_t>(r)];
        if (bCheckLots && IsLotsTitle(title)) {
            ShowMessageBox(LoadResText(kLotsRefusedText), 0);
            collected.clear();
            return false;
        }
        collected.push_back(title);
    }
    // The chosen list may not become empty: with A, B, C all selected, A stays and B, C are taken.
    // A single selected row out of one leaves nothing to take, so the result is false.
    if (bFromChosen && !collected.empty() && collected.size() == list.rows.size())
        collected.erase(collected.begin());
    // Rows are erased by title because their indexes shift with each removal.
    for (const CString& title : collected) {
        if (bFromChosen && list.rows.size() <= 1)
            break;
        const auto it = std::find_if(list.rows.begin(), list.rows.end(),
                                     [&title](const CString& row) { return SameTitle(row, title); });
        if (it != list.rows.end())
            list.rows.erase(it);
    }
    // The old row numbers no longer fit the shortened list; MoveUp and MoveDown put new ones in.
    list.selected.clear();
    return !collected.empty();
}

// The titles go to the end of the other list. Lots titles are checked in both directions, so that
// column can be neither added nor removed here.
bool CEditColumn::MoveSelection(EditColumnRows& from, EditColumnRows& to, bool bFromChosen) {
    std::vector<CString> collected;
    if (!CollectSelection(from, bFromChosen, true, collected))
        return false;
    to.rows.insert(to.rows.end(), collected.begin(), collected.end());
    return true;
}

// Moves the selected rows as one group to just above the topmost of them. With A B C D E and rows
// 3 and 4 selected, D and E are taken out and put in at 2: A B D E C. Rows that were apart end up
// next to each other.
bool CEditColumn::MoveUp(EditColumnRows& chosen) {
    if (chosen.selected.empty())
        return false;
    const int p = *std::min_element(chosen.selected.begin(), chosen.selected.end());
    // Nothing may be inserted above row 2, so the first two rows keep their places, and a
    // selection that includes one of them is refused.
    if (p <= 2)
        return false;
    std::vector<CString> collected;
    // No lots check, since reordering neither adds nor removes a column.
    if (!CollectSelection(chosen, true, false, collected))
        return false;
    const int at = std::min(p - 1, static_cast<int>(chosen.rows.size()));
    chosen.rows.insert(chosen.rows.begin() + at, collected.begin(), collected.end());
    // Selects the rows at their new places, so the button can be pressed again.
    for (int i = 0; i < static_cast<int>(collected.size()); ++i)
        chosen.selected.push_back(at + i);
    return true;
}

// The group goes to one below its topmost row. With A B C D and row 1 selected, A C D is left and
// B goes in at 2: A C B D.
bool CEditColumn::MoveDown(EditColumnRows& chosen) {
    if (chosen.selected.empty())
        return false;
    const int p = *std::min_element(chosen.selected.begin(), chosen.selected.end());
    if (p >= static_cast<int>(chosen.rows.size()) - 1)
        return false;
    std::vector<CString> collected;
    if (!CollectSelection(chosen, true, false, collected))
        return false;
    // The limit is needed when the group reaches the end: with rows 2 and 3 of four selected, two
    // rows are left and 3 becomes 2, which puts the group back where it was.
    const int at = std::min(p + 1, static_cast<int>(chosen.rows.size()));
    chosen.rows.insert(chosen.rows.begin() + at, collected.begin(), collected.end());
    for (int i = 0; i < static_cast<int>(collected.size()); ++i)
        chosen.selected.push_back(at + i);
    return true;
}

// A selected lots column blocks the buttons for a click in either list; the code and name columns
// block them only when the click is in the chosen list.
bool CEditColumn::ButtonsBlocked(const EditColumnRows& chosen, bool bClickInChosen) {
    const CString code = LoadResText(kCodeTitleText);
    const CString name = LoadResText(kNameTitleText);
    for (const int r : chosen.selected) {
        if (r < 0 || r >= static_cast<int>(chosen.rows.size()))
            continue;
        const CString& title = chosen.rows[static_cast<std::size_t>(r)];
        if (IsLotsTitle(title))
            return true;
        if (bClickInChosen && (title == code || title == name))
            return true;
    }
    return false;
}

// ---- the dialog --------------------------------------------------------------------------------------------------

EditColumnRows CEditColumn::ReadList(CListCtrl& list) const {
    // A snapshot of titles and selected row numbers, the latter ascending. A list without a window
    // gives an empty one.
    EditColumnRows out;
    if (!list.GetSafeHwnd())
        return out;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        out.rows.push_back(list.GetItemText(i, 0));
        if (list.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED)
            out.selected.push_back(i);
    }
    return out;
}

void CEditColumn::WriteList(CListCtrl& list, const std::vector<CString>& rows) {
    if (!list.GetSafeHwnd())
        return;
    // This also drops the selection, so a caller that wants it kept must set it again.
    list.DeleteAllItems();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        list.InsertItem(i, rows[static_cast<std::size_t>(i)]);
}

// Overwrites both controls without saving them, so edits of the tab on show must go through
// SaveCurrentTab first. An index outside the arrays is ignored, also when SetTabs has filled none.
void CEditColumn::ShowTab(int nTab) {
    if (nTab < 0 || nTab >= static_cast<int>(m_arrChosen.size()))
        return;
    m_nCurTab = nTab;
    WriteList(m_listAvailable, m_arrAvailable[static_cast<std::size_t>(nTab)]);
    WriteList(m_listChosen, m_arrChosen[static_cast<std::size_t>(nTab)]);
    m_strTabName = m_arrTabTitles[static_cast<std::size_t>(nTab)];
    SetDlgItemText(kNameEditId, m_strTabName);
}

// ApplyColumns reads the arrays and never the controls, so changes count only once they have been
// copied here.
void CEditColumn::SaveCurrentTab() {
    if (m_nCurTab < 0 || m_nCurTab >= static_cast<int>(m_arrChosen.size()))
        return;
    m_arrChosen[static_cast<std::size_t>(m_nCurTab)] = ReadList(m_listChosen).rows;
    m_arrAvailable[static_cast<std::size_t>(m_nCurTab)] = ReadList(m_listAvailable).rows;
}

void CEditColumn::EnableButtons(bool bEnable) {
    for (const UINT id : {kAddId, kRemoveId, kUpId, kDownId})
        if (CWnd* button = GetDlgItem(static_cast<int>(id)))
            button->EnableWindow(bEnable);
}

BOOL CEditColumn::OnInitDialog() {
    CDialog::OnInitDialog();
    std::map<int, PageInfo> pages = m_tabs;
    // Without SetTabs the pages come from the trade data. The bar then shows their names, but the
    // lists stay empty because there are no title arrays.
    if (pages.empty())
        CTradeData::GetInstance()->GetReportPages(pages);
    CRect tabRect(0, 0, 0, 0);
    // The control in the template only marks the place: its rectangle, in client coordinates,
    // gives the bar's position, and it is then hidden.
    if (CWnd* place = GetDlgItem(static_cast<int>(kTabId))) {
        place->GetWindowRect(&tabRect);
        ScreenToClient(&tabRect);
        place->ShowWindow(SW_HIDE);
    }
    m_wndTab.m_nNotifyMessage = WM_EDITCOLUMN_TAB;
    // The bar's own defaults draw the chosen tab black on black: pale tabs, the chosen one white, dark words.
    m_wndTab.m_clrBackground = kLabelBrush;
    m_wndTab.m_clrLine = RGB(160, 160, 160);
    m_wndTab.m_clrText = RGB(51, 51, 51);
    m_wndTab.m_clrSelFill = RGB(255, 255, 255);
    m_wndTab.m_clrSelText = RGB(0, 0, 0);
    m_wndTab.m_clrUnderline = RGB(0, 114, 200);
    m_wndTab.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE,
                      CRect(tabRect.left, tabRect.top, tabRect.right, tabRect.top + 24), this, kTabId + 10000);
    if (m_tabs.empty())
        m_arrTabTitles.clear();
    for (const auto& [id, page] : pages) {
        if (m_tabs.empty())
            m_arrTabTitles.push_back(page.strName);
        m_wndTab.AddTab(page.strName, TRUE);
    }
    m_listChosen.SubclassWindow(::GetDlgItem(m_hWnd, static_cast<int>(kChosenId)));
    m_listAvailable.SubclassWindow(::GetDlgItem(m_hWnd, static_cast<int>(kAvailableId)));
    for (CListCtrl* list : {&m_listChosen, &m_listAvailable})
        if (list->GetSafeHwnd())
            list->InsertColumn(0, u"", LVCFMT_LEFT, 100);
    // Titles already chosen are not offered again.
    for (std::size_t i = 0; i < m_arrChosen.size() && i < m_arrAvailable.size(); ++i)
        for (const CString& title : m_arrChosen[i]) {
            // This keeps a title in one list at a time, which the moves between the lists depend
            // on: what is taken from one is appended to the other.
            auto& available = m_arrAvailable[i];
            const auto it = std::find(available.begin(), available.end(), title);
            if (it != available.end())
                available.erase(it);
        }
    const int tabs = static_cast<int>(m_arrTabTitles.size());
    // An initial tab that does not exist falls back to the first.
    if (m_nCurTab < 0 || m_nCurTab >= tabs)
        m_nCurTab = 0;
    m_wndTab.SetCurSel(m_nCurTab);
    if (!m_arrChosen.empty())
        ShowTab(m_nCurTab);
    else if (tabs > 0)
        SetDlgItemText(kNameEditId, m_arrTabTitles[static_cast<std::size_t>(m_nCurTab)]);
    for (const Label& l : kLabels)
        SetDlgItemText(static_cast<int>(l.nId), LoadResText(l.nText) + l.pszSuffix);
    SetWindowText(LoadResText(kCaptionText));
    return TRUE;
}

BOOL CEditColumn::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (id == kAddId || id == kRemoveId || id == kUpId || id == kDownId) {
        EditColumnRows chosen = ReadList(m_listChosen);
        EditColumnRows available = ReadList(m_listAvailable);
        bool bChanged = false;
        if (id == kAddId)
            bChanged = MoveSelection(available, chosen, false);
        else if (id == kRemoveId)
            bChanged = MoveSelection(chosen, available, true);
        else if (id == kUpId)
            bChanged = MoveUp(chosen);
        else
            bChanged = MoveDown(chosen);
        if (bChanged) {
            WriteList(m_listChosen, chosen.rows);
            WriteList(m_listAvailable, available.rows);
            // Rows to select again: after a move up or down, the moved ones; after an add, the
            // earlier selection, still right because new titles go to the end; after a remove,
            // none.
            for (const int r : chosen.selected)
                m_listChosen.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
            SaveCurrentTab();
        }
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CEditColumn::PreTranslateMessage(MSG* pMsg) {
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
        return TRUE; // Enter never confirms the dialog
    // Each click in one of the lists sets all four buttons anew, so a block lasts only until a
    // click finds no barred title selected.
    if (pMsg && pMsg->message == WM_LBUTTONDOWN) {
        if (pMsg->hwnd == m_listChosen.GetSafeHwnd())
            EnableButtons(!ButtonsBlocked(ReadList(m_listChosen), true));
        else if (pMsg->hwnd == m_listAvailable.GetSafeHwnd())
            EnableButtons(!ButtonsBlocked(ReadList(m_listChosen), false));
    }
    return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CEditColumn::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_EDITCOLUMN_TAB) {
        // The order is essential: ShowTab changes m_nCurTab and refills the controls, so the edits
        // must be saved under the old index first.
        SaveCurrentTab();
        ShowTab(static_cast<int>(wParam));
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
