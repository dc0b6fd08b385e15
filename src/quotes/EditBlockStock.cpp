/*
 * Edits the membership and order of watch-list blocks on per-block copies and writes them back on
 * confirmation. Button commands change the copy of the current block in m_mapWorking, and
 * ShowBlock then redraws the list from it. The current block is held as an index into the store's
 * name list, so the name is looked up afresh on each use. Creating, deleting and renaming go to
 * the store, whose change message comes back through WindowProc to OnBlocksChanged, which refills
 * the combo and selects m_nReselect. Confirm walks the store's names, not the map.
 */
#include "quotes/EditBlockStock.h"

#include <algorithm>
#include <memory>

#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "marketdata/Data.h"
#include "marketdata/ZiXuan.h"
#include "platform/WinApp.h"
#include "platform/wnd/Keyboard.h"
#include "quotes/DlgEditBlockName.h"
#include "ui/skin/DlgMessage.h"

namespace {

constexpr UINT kCategoryCombo = 993;
constexpr UINT kBlockCombo = 2060;
constexpr UINT kBlockList = 1014;
constexpr UINT kCandidateList = 988;
constexpr UINT kSearchEdit = 1001;
constexpr UINT kNewBlock = 2057;
constexpr UINT kDeleteBlock = 2058;
constexpr UINT kRenameBlock = 1229;
constexpr UINT kAdd = 981;
constexpr UINT kRemove = 978;
constexpr UINT kRemoveAll = 1009;
constexpr UINT kUp = 1010;
constexpr UINT kDown = 1011;
constexpr UINT kTop = 1013;
constexpr UINT kBottom = 1012;
constexpr UINT kAddAll = 975;
constexpr UINT kPrevPage = 2003;
constexpr UINT kNextPage = 2002;
constexpr UINT kConfirm = 2065;
constexpr UINT kCancel = 2066;

constexpr UINT kCodeColumnText = 50106;
constexpr UINT kNameColumnText = 50107;
constexpr UINT kWatchDisplayText = 50028;
constexpr UINT kHeldDisplayText = 50027;
// A full block has two messages: kFullText is a format that takes the capacity, while kFullHead
// and kFullTail are put around the number.
constexpr UINT kFullText = 50204;
constexpr UINT kFullHead = 33640;
constexpr UINT kFullTail = 33641;
constexpr UINT kTooManyBlocks = 50031;
constexpr UINT kDeleteAsk = 50036;
constexpr UINT kDeleteCaption = 50037;

// A control's caption is the language text nText with the suffix appended, which supplies the
// arrows on the add and remove buttons.
struct ControlText {
    UINT nId;
    UINT nText;
    const char16_t* pszSuffix;
};
constexpr ControlText kTexts[] = {
    {2059, 50110, u""}, {2049, 50112, u""}, {kAdd, 4035, u"<-"},   {kRemove, 4036, u"->"},  {kRemoveAll, 4996, u"->"},
    {kUp, 4037, u""},   {kDown, 4038, u""}, {kTop, 50108, u""},    {kBottom, 50109, u""},   {kAddAll, 4995, u"<-"},
    {2061, 50111, u""}, {2048, 4998, u""},  {2050, 50113, u""},    {kPrevPage, 33547, u""}, {kNextPage, 33548, u""},
    {2047, 4997, u""},  {2062, 50114, u""}, {kConfirm, 4649, u""}, {kCancel, 2062, u""},
};

// Linear search by code id; AddCodes uses it to keep duplicates out and Confirm to find what was
// taken out.
bool HasCode(const std::list<BlockStockRecord>& list, int code) {
    return std::any_of(list.begin(), list.end(), [code](const BlockStockRecord& r) { return r.info.nCodeId == code; });
}

CString DisplayName(const SymbolInfo& info) {
    return CString(info.szName);
}

} // namespace

// A row's position is also its index in the category combo and in CategoryCache, so the three must
// keep the same order. nCaption is a text id, nKey the key passed to GetCategoryCodes.
const std::array<CEditBlockStock::CategoryRow, CEditBlockStock::kCategories> CEditBlockStock::kCategoryTable = {{
    {33979, 66305},
    {33980, 66306},
    {33981, 66313},
    {33982, 66311},
    {33983, 66312},
    {33984, 66309},
    {33985, 66310},
    {33986, 66307},
    {33987, 66308},
    {33988, 131842},
    {33989, 131841},
    {33990, 197377},
}};

// A function-local static, so every editor opened in one run shares the same slots; there is no
// lock, hence the thread rule.
std::array<CEditBlockStock::CategorySlot, CEditBlockStock::kCategories>& CEditBlockStock::CategoryCache() {
    static std::array<CategorySlot, kCategories> cache; // interface thread only
    return cache;
}

CEditBlockStock::CEditBlockStock(CWnd* pParent) : CDialog(IDD, pParent) {}

// ---- working blocks --------------------------------------------------------------------------------------------

CString CEditBlockStock::BlockNameAt(int index) {
    // The names are read from the store on each call, so an index is only good until the block set
    // changes. A combo with no selection gives -1, which yields an empty name, and WorkingList
    // turns that into null.
    std::vector<CString> names;
    CData::GetInstance()->m_zixuan.GetBlockNames(names);
    return index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(index)] : CString();
}

// The pointer goes into the map's node, so it stays valid while other blocks are added and ends
// when its own entry is erased. Null means an empty or unknown name, and callers then do nothing.
std::list<BlockStockRecord>* CEditBlockStock::WorkingList(const CString& name) {
    if (name.IsEmpty())
        return nullptr;
    const auto it = m_mapWorking.find(name);
    return it == m_mapWorking.end() ? nullptr : &it->second;
}

void CEditBlockStock::LoadWorkingBlocks() {
    std::vector<CString> names;
    CData::GetInstance()->m_zixuan.GetBlockNames(names);
    for (const CString& name : names) {
        // A block that already has a working list is skipped, otherwise every change of the block
        // set would overwrite its unconfirmed edits with the stored state.
        if (m_mapWorking.count(name))
            continue;
        std::list<BlockStockRecord> items;
        CStockPublic::GetInstance()->GetBlockStocks(name, items);
        m_mapWorking[name] = std::move(items);
    }
}

// Works in two stages: with bCheckFull a full block is refused before any code is looked at, and
// the loop checks the capacity again before each append. With 48 records and five new codes, two
// are appended, the third brings the message, and the result is still true because the list
// changed.
bool CEditBlockStock::AddCodes(const std::vector<int>& codes, bool bCheckFull) {
    std::list<BlockStockRecord>* list = WorkingList(CurrentBlock());
    if (!list)
        return false;
    if (bCheckFull && static_cast<int>(list->size()) >= kBlockCapacity) {
        CString text;
        text.Format(LoadResText(kFullText), kBlockCapacity);
        ShowMessageBox(text, 0);
        return false;
    }
    bool bAdded = false;
    for (const int code : codes) {
        SymbolInfo info;
        // Unknown and duplicate codes are passed over before the capacity check, so they neither
        // use up room nor bring the message.
        if (!CData::GetInstance()->m_dict.GetCodeInfo(code, info) || HasCode(*list, code))
            continue;
        if (static_cast<int>(list->size()) >= kBlockCapacity) {
            CString text;
            text.Format(u"%s%d,%s", LoadResText(kFullHead), kBlockCapacity, LoadResText(kFullTail));
            ShowMessageBox(text, 0);
            break;
        }
        BlockStockRecord record;
        record.info = info;
        list->push_back(record);
        bAdded = true;
    }
    return bAdded;
}

// Erases one record per code, which is enough because AddCodes never appends a code twice. The
// result tells the caller whether a redraw is needed.
bool CEditBlockStock::RemoveCodes(const std::vector<int>& codes) {
    std::list<BlockStockRecord>* list = WorkingList(CurrentBlock());
    if (!list)
        return false;
    bool bRemoved = false;
    for (const int code : codes) {
        const auto it = std::find_if(list->begin(), list->end(),
                                     [code](const BlockStockRecord& r) { return r.info.nCodeId == code; });
        if (it != list->end()) {
            list->erase(it);
            bRemoved = true;
        }
    }
    return bRemoved;
}

// Only the records go; the map entry must stay, since Confirm takes a missing entry as a failure
// but an empty list as a block to be emptied.
void CEditBlockStock::RemoveAll() {
    if (std::list<BlockStockRecord>* list = WorkingList(CurrentBlock()))
        list->clear();
}

namespace {
// Takes the item at `from` out and puts it before position `to` (counted after the removal).
int MoveItem(std::list<BlockStockRecord>& list, int from, int to) {
    auto it = std::next(list.begin(), from);
    // A copy, because the erase destroys the record that `it` refers to.
    const BlockStockRecord item = *it;
    list.erase(it);
    // Example with A B C D, from 1 to 2: after the removal A C D is left, and B goes before index
    // 2, giving A C B D. The clamp keeps std::next within the list.
    list.insert(std::next(list.begin(), std::clamp(to, 0, static_cast<int>(list.size()))), item);
    return to;
}
} // namespace

// Row 0 has nowhere to go, and the -1 that FirstSelected gives for no selection is refused by the
// same test.
int CEditBlockStock::MoveUp(int p) {
    std::list<BlockStockRecord>* list = WorkingList(CurrentBlock());
    if (!list || p <= 0 || p >= static_cast<int>(list->size()))
        return -1;
    return MoveItem(*list, p, p - 1);
}

// The last row is refused, so p + 1 is always a position that exists after the move.
int CEditBlockStock::MoveDown(int p) {
    std::list<BlockStockRecord>* list = WorkingList(CurrentBlock());
    if (!list || p < 0 || p >= static_cast<int>(list->size()) - 1)
        return -1;
    return MoveItem(*list, p, p + 1);
}

int CEditBlockStock::MoveToTop(int p) {
    std::list<BlockStockRecord>* list = WorkingList(CurrentBlock());
    if (!list || p <= 0 || p >= static_cast<int>(list->size()))
        return -1;
    return MoveItem(*list, p, 0);
}

// The target is computed before MoveItem removes the record. With four records it is 3, which
// equals the size after the removal, so the record lands at the end and 3 is also its new row.
int CEditBlockStock::MoveToBottom(int p) {
    std::list<BlockStockRecord>* list = WorkingList(CurrentBlock());
    if (!list || p < 0 || p >= static_cast<int>(list->size()) - 1)
        return -1;
    return MoveItem(*list, p, static_cast<int>(list->size()) - 1);
}

void CEditBlockStock::ShowCategory(int row) {
    m_vecCandidates.clear();
    if (row < 0 || row >= kCategories)
        return;
    // A reference into the shared cache, so codes fetched here also serve editors opened later.
    CategorySlot& slot = CategoryCache()[static_cast<std::size_t>(row)];
    if (!slot.bLoaded) {
        CData::GetInstance()->m_fenlei.GetCategoryCodes(kCategoryTable[static_cast<std::size_t>(row)].nKey, slot.codes);
        // A category without members yet (the editor opened before the market dictionary came) is asked again
        // next time; one that had members keeps them for the program's life.
        slot.bLoaded = slot.codes.empty() ? 0 : 1;
    }
    for (const int code : slot.codes) {
        BlockStockRecord record;
        // The dictionary filter runs on each showing and not when the slot is filled, so a cached
        // code that the dictionary learns later appears the next time the category is shown.
        if (code != 0 && CData::GetInstance()->m_dict.GetCodeInfo(code, record.info))
            m_vecCandidates.push_back(record);
    }
    FillCandidateList();
}

// The store decides first; on a refusal the map stays as it was and the store's answer goes back
// to the caller.
int CEditBlockStock::RenameBlock(const CString& oldName, const CString& newName) {
    const int result = CData::GetInstance()->m_zixuan.RenameBlock(oldName, newName);
    if (result == ZIXUAN_OK) {
        // The unconfirmed edits of the block go with it under its new name.
        auto node = m_mapWorking.extract(oldName);
        // The node is empty when the block had no working list. Otherwise its key is changed in
        // place, which moves the list without copying the records.
        if (!node.empty()) {
            node.key() = newName;
            m_mapWorking.insert(std::move(node));
        }
    }
    return result;
}

// For each stored block, splits the stored codes into those the user removed and those the
// dictionary does not know, then writes the working list and deletes the removed ones. Example:
// stored 1, 2, 9 with 9 unknown, and working list 3, 1: removed is {2}, and the codes passed to
// AddCodes are 3, 1, 9. OnCommand closes the dialog only when the result is true.
bool CEditBlockStock::Confirm() {
    CZiXuan& store = CData::GetInstance()->m_zixuan;
    std::vector<CString> names;
    store.GetBlockNames(names);
    for (const CString& name : names) {
        const std::list<BlockStockRecord>* working = WorkingList(name);
        if (!working) {
            WriteLog(3, u"CEditBlockStock::Confirm: block %s has no working list", name);
            return false;
        }
        std::vector<int> stored;
        store.GetBlockCodes(name, stored);
        std::vector<int> removed;
        std::vector<int> unknown;
        for (const int code : stored) {
            // This test must come first: an unknown code missing from the working list was not
            // taken out by the user, so it may not count as removed.
            if (!CData::GetInstance()->m_dict.HasCode(code))
                unknown.push_back(code);
            else if (!HasCode(*working, code))
                removed.push_back(code);
        }
        std::vector<int> codes;
        for (const BlockStockRecord& item : *working) {
            store.AddCode(name, item.info.nCodeId);
            codes.push_back(item.info.nCodeId);
        }
        // Codes the dictionary does not know (yet) stay in the block, after the working list's.
        codes.insert(codes.end(), unknown.begin(), unknown.end());
        // With nothing to keep, the RemoveCode calls below do the emptying on their own.
        if (!codes.empty())
            store.AddCodes(name, codes);
        for (const int code : removed)
            store.RemoveCode(name, code);
    }
    return true;
}

void CEditBlockStock::OnBlocksChanged() {
    // Must run before ShowBlock, which would otherwise find no list for a block just created.
    LoadWorkingBlocks();
    std::vector<CString> names;
    CData::GetInstance()->m_zixuan.GetBlockNames(names);
    if (m_comboBlocks.GetSafeHwnd()) {
        m_comboBlocks.ResetContent();
        for (const CString& name : names)
            m_comboBlocks.AddString(name);
    }
    // m_nReselect is set by the command that changed the store. After block 3 is deleted it is 2;
    // after block 0 it is -1, which falls back to the first block, as does an index past the end.
    m_nCurBlock = m_nReselect >= 0 && m_nReselect < static_cast<int>(names.size()) ? m_nReselect : 0;
    if (m_comboBlocks.GetSafeHwnd())
        m_comboBlocks.SetCurSel(m_nCurBlock);
    ShowBlock();
}

// ---- the dialog ------------------------------------------------------------------------------------------------

void CEditBlockStock::ShowBlock() {
    // Rebuilds the control from the working list. Row numbers equal positions in that list, which
    // lets FirstSelected feed the move methods directly, so the control must not be sorted.
    // Without a window it returns, so the working lists can be edited with no dialog on screen.
    if (!m_listBlock.GetSafeHwnd())
        return;
    m_listBlock.DeleteAllItems();
    const std::list<BlockStockRecord>* list = WorkingList(CurrentBlock());
    if (!list)
        return;
    int row = 0;
    for (const BlockStockRecord& item : *list) {
        m_listBlock.InsertItem(row, CString(item.info.szCode));
        m_listBlock.SetItemText(row, 1, DisplayName(item.info));
        // The code travels as item data; SelectedCodes reads it back, so the texts in the row
        // never have to be parsed.
        m_listBlock.SetItemData(row, static_cast<DWORD_PTR>(item.info.nCodeId));
        ++row;
    }
}

void CEditBlockStock::FillCandidateList() {
    if (!m_listCandidates.GetSafeHwnd())
        return;
    m_listCandidates.DeleteAllItems();
    int row = 0;
    for (const BlockStockRecord& item : m_vecCandidates) {
        m_listCandidates.InsertItem(row, CString(item.info.szCode));
        m_listCandidates.SetItemText(row, 1, DisplayName(item.info));
        m_listCandidates.SetItemData(row, static_cast<DWORD_PTR>(item.info.nCodeId));
        ++row;
    }
}

// For the held block all five buttons are off; for the watch block only delete and rename. The
// state is set on every call, so going back to an ordinary block enables them again. An empty name
// leaves the buttons as they are.
void CEditBlockStock::ApplyBlockRules() {
    const CString name = CurrentBlock();
    if (!name.IsEmpty()) {
        const bool bHeld = name == CString(ZIXUAN_HELD_BLOCK);
        const bool bWatch = name == CString(ZIXUAN_WATCH_BLOCK);
        for (const UINT id : {kDeleteBlock, kRenameBlock, kRemove, kRemoveAll, kAdd})
            if (CWnd* w = GetDlgItem(static_cast<int>(id)))
                w->EnableWindow(!bHeld && !(bWatch && (id == kDeleteBlock || id == kRenameBlock)));
    }
    ShowBlock();
}

// A typed text replaces the category's candidates with search results, and clearing it brings the
// category back. m_strLastSearch tells these apart: empty text after an empty search changes
// nothing, so the list is not refilled.
void CEditBlockStock::OnSearchChanged() {
    CString text;
    if (m_editSearch.GetSafeHwnd())
        m_editSearch.GetWindowText(text);
    if (text.IsEmpty()) {
        if (m_strLastSearch.IsEmpty())
            return;
        m_strLastSearch.Empty();
        ShowCategory(m_nCategory);
        return;
    }
    m_strLastSearch = text;
    m_vecCandidates.clear();
    std::multimap<int, std::unique_ptr<SymbolInfo>> results;
    CData::GetInstance()->m_dict.SearchSymbols(text, results);
    // A multimap is walked in ascending key order, which sets the row order. The info is copied
    // because the results own theirs only until this method returns.
    for (const auto& [key, info] : results) {
        BlockStockRecord record;
        record.info = *info;
        m_vecCandidates.push_back(record);
    }
    FillCandidateList();
    // The first hit is selected so that Enter in the search box can add it at once.
    if (!m_vecCandidates.empty())
        m_listCandidates.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
}

// Walks the rows from top to bottom, so codes added from a multiple selection keep their visible
// order.
std::vector<int> CEditBlockStock::SelectedCodes(CListCtrl& list) const {
    std::vector<int> codes;
    if (!list.GetSafeHwnd())
        return codes;
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (list.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED)
            codes.push_back(static_cast<int>(list.GetItemData(i)));
    return codes;
}

// With several rows selected only the topmost is moved; -1 stands for none, and the move methods
// refuse it.
int CEditBlockStock::FirstSelected(CListCtrl& list) const {
    if (!list.GetSafeHwnd())
        return -1;
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (list.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED)
            return i;
    return -1;
}

// Called after ShowBlock, because the rebuild drops the selection; restoring it lets the user
// press the same move button again.
void CEditBlockStock::SelectRow(int row) {
    if (row < 0 || !m_listBlock.GetSafeHwnd())
        return;
    m_listBlock.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    m_listBlock.EnsureVisible(row, FALSE);
}

void CEditBlockStock::NewBlock() {
    std::vector<CString> names;
    CData::GetInstance()->m_zixuan.GetBlockNames(names);
    // Checked before the name is asked for, so nobody types a name that cannot be used.
    if (static_cast<int>(names.size()) >= kMaxBlocks) {
        ShowMessageBox(LoadResText(kTooManyBlocks), 0);
        return;
    }
    CDlgEditBlockName dlg(AfxGetMainWnd());
    dlg.m_nMode = 0;
    if (dlg.DoModal() != IDOK || dlg.GetName().IsEmpty())
        return;
    // The index stays on the block being edited, not on the new one. It is set before the store
    // call because OnBlocksChanged reads it.
    m_nReselect = m_nCurBlock;
    CData::GetInstance()->m_zixuan.AddBlock(dlg.GetName());
}

void CEditBlockStock::DeleteBlock() {
    const CString name = CurrentBlock();
    if (name.IsEmpty())
        return;
    CString text;
    text.Format(LoadResText(kDeleteAsk), name);
    // Any answer other than 1 leaves the block alone.
    if (ShowMessageBoxEx(text, LoadResText(kDeleteCaption), 1) != 1)
        return;
    // Selects the block before the deleted one; the -1 that the first block gives is turned into 0
    // by OnBlocksChanged.
    m_nReselect = m_nCurBlock - 1;
    CData::GetInstance()->m_zixuan.RemoveBlock(name);
}

void CEditBlockStock::RenameCurrentBlock() {
    const CString name = CurrentBlock();
    if (name.IsEmpty())
        return;
    CDlgEditBlockName dlg(AfxGetMainWnd());
    dlg.m_nMode = 1;
    dlg.m_strOldName = name;
    if (dlg.DoModal() != IDOK)
        return;
    const CString newName = dlg.GetName();
    // An empty, unchanged or already used name ends the command without touching the store.
    if (newName.IsEmpty() || newName == name || CData::GetInstance()->m_zixuan.HasBlock(newName))
        return;
    m_nReselect = m_nCurBlock;
    RenameBlock(name, newName);
}

// Order matters here: the controls are attached first, the working lists loaded before
// ApplyBlockRules shows the first one, and the window registered with the store last, when a
// change message finds everything in place.
BOOL CEditBlockStock::OnInitDialog() {
    CDialog::OnInitDialog();
    m_comboCategory.SubclassWindow(::GetDlgItem(m_hWnd, static_cast<int>(kCategoryCombo)));
    m_comboBlocks.SubclassWindow(::GetDlgItem(m_hWnd, static_cast<int>(kBlockCombo)));
    m_listBlock.SubclassWindow(::GetDlgItem(m_hWnd, static_cast<int>(kBlockList)));
    m_listCandidates.SubclassWindow(::GetDlgItem(m_hWnd, static_cast<int>(kCandidateList)));
    m_editSearch.SubclassWindow(::GetDlgItem(m_hWnd, static_cast<int>(kSearchEdit)));
    for (CListCtrl* list : {&m_listBlock, &m_listCandidates}) {
        if (!list->GetSafeHwnd())
            continue;
        list->InsertColumn(0, LoadResText(kCodeColumnText), LVCFMT_LEFT, 80);
        list->InsertColumn(1, LoadResText(kNameColumnText), LVCFMT_LEFT, 120);
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT);
    }
    std::vector<CString> names;
    CData::GetInstance()->m_zixuan.GetBlockNames(names);
    // The watch and held blocks are shown under a translated text, so a combo entry cannot be used
    // as a block name. The code goes by index instead, which needs the entries in the store's
    // order.
    for (const CString& name : names) {
        CString shown = name;
        if (name == CString(ZIXUAN_WATCH_BLOCK))
            shown = LoadResText(kWatchDisplayText);
        else if (name == CString(ZIXUAN_HELD_BLOCK))
            shown = LoadResText(kHeldDisplayText);
        if (m_comboBlocks.GetSafeHwnd())
            m_comboBlocks.AddString(shown);
    }
    LoadWorkingBlocks();
    m_nCurBlock = 0;
    if (m_comboBlocks.GetSafeHwnd())
        m_comboBlocks.SetCurSel(0);
    if (CWnd* prev = GetDlgItem(static_cast<int>(kPrevPage)))
        prev->EnableWindow(FALSE);
    for (const CategoryRow& row : kCategoryTable)
        if (m_comboCategory.GetSafeHwnd())
            m_comboCategory.AddString(LoadResText(row.nCaption));
    if (m_comboCategory.GetSafeHwnd())
        m_comboCategory.SetCurSel(0);
    ApplyBlockRules();
    ShowCategory(0);
    for (const ControlText& t : kTexts)
        SetDlgItemText(static_cast<int>(t.nId), LoadResText(t.nText) + t.pszSuffix);
    SetWindowText(LoadResText(50115));
    CData::GetInstance()->m_zixuan.AddWnd(GetSafeHwnd());
    return TRUE;
}

// Enter is swallowed for the whole dialog, so it cannot press a default button and close the
// editor. In the search box it adds the selected candidates, as the add button does.
BOOL CEditBlockStock::PreTranslateMessage(MSG* pMsg) {
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        if (CWnd::GetFocus() == &m_editSearch && AddCodes(SelectedCodes(m_listCandidates), true))
            ShowBlock();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CEditBlockStock::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The message the store sends to windows registered with AddWnd; only the code for a changed
    // block set is acted on.
    if (message == WM_USER + 1) {
        if (wParam == ZIXUAN_CODE_BLOCKS_CHANGED)
            OnBlocksChanged();
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// Combo and edit notifications are matched by id and code first, then the buttons by id alone. The
// four move commands leave the switch with the new row in `moved`, so the redraw and reselection
// below run only when something moved.
BOOL CEditBlockStock::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == kBlockCombo && code == CBN_SELCHANGE) {
        m_nCurBlock = m_comboBlocks.GetCurSel();
        ApplyBlockRules();
        return TRUE;
    }
    if (id == kCategoryCombo && code == CBN_SELCHANGE) {
        // Set before the search box is cleared, because clearing it can raise EN_CHANGE, and
        // OnSearchChanged then shows m_nCategory.
        m_nCategory = m_comboCategory.GetCurSel();
        m_editSearch.SetWindowText(u"");
        ShowCategory(m_nCategory);
        return TRUE;
    }
    if (id == kSearchEdit && code == EN_CHANGE) {
        OnSearchChanged();
        return TRUE;
    }
    int moved = -1;
    switch (id) {
    case kAdd:
        if (AddCodes(SelectedCodes(m_listCandidates), true))
            ShowBlock();
        return TRUE;
    case kAddAll: {
        std::vector<int> all;
        for (const BlockStockRecord& r : m_vecCandidates)
            all.push_back(r.info.nCodeId);
        // No early refusal here: the loop fills what room is left and gives its own message at the
        // limit.
        AddCodes(all, false);
        ShowBlock();
        return TRUE;
    }
    case kRemove:
        if (RemoveCodes(SelectedCodes(m_listBlock)))
            ShowBlock();
        return TRUE;
    case kRemoveAll:
        RemoveAll();
        ShowBlock();
        return TRUE;
    case kUp:
        moved = MoveUp(FirstSelected(m_listBlock));
        break;
    case kDown:
        moved = MoveDown(FirstSelected(m_listBlock));
        break;
    case kTop:
        moved = MoveToTop(FirstSelected(m_listBlock));
        break;
    case kBottom:
        moved = MoveToBottom(FirstSelected(m_listBlock));
        break;
    case kNewBlock:
        NewBlock();
        return TRUE;
    case kDeleteBlock:
        DeleteBlock();
        return TRUE;
    case kRenameBlock:
        RenameCurrentBlock();
        return TRUE;
    case kPrevPage:
    case kNextPage:
        return TRUE;
    case kConfirm:
        if (Confirm())
            EndDialog(IDOK);
        return TRUE;
    case kCancel:
        // The working lists belong to this object, so symbol edits are dropped by never reaching
        // Confirm.
        EndDialog(IDCANCEL);
        return TRUE;
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
    if (moved >= 0) {
        ShowBlock();
        SelectRow(moved);
    }
    return TRUE;
}
