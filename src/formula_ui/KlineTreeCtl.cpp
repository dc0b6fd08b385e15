/*
 * Shows the store's indicator definitions as a tree, grouped or flat, and creates, edits, deletes
 * and exports them from there. The link is the item data: a definition item holds a plain pointer
 * to the definition in the store's list, a group item holds 0, and the methods tell the two apart
 * by that value. FillTree sets the view, which fixes the form of the item texts, and counts the
 * marked definitions; deletion and the editor then keep that count current. Group names exist in a
 * stored form and in the interface's words, and they are matched to groups in the stored form.
 */
#include "formula_ui/KlineTreeCtl.h"

#include <algorithm>
#include <map>

#include "core/AppDir.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "formula/FormulaStore.h"
#include "formula_ui/DialogGSGLMM.h"
#include "formula_ui/DocIcons.h"
#include "formula_ui/FormulaCommands.h"
#include "formula_ui/FormulaDialogButtons.h"
#include "formula_ui/KlineDlgEditScreenStock.h"
#include "marketdata/Data.h"
#include "platform/Desktop.h"
#include "ui/skin/DlgMessage.h"

namespace {
constexpr UINT kTextCommon = 4050;
constexpr UINT kTextAllGroup = 4660;
constexpr UINT kTextMinimumCommon = 4719;
constexpr UINT kTextBuiltIn = 4724;
constexpr UINT kTextAskDelete = 4725;
constexpr UINT kTextDeleteFailed = 4726;
constexpr UINT kAskFlags = 4;
constexpr int kMinimumCommonSub = 4;
constexpr LONG kNormalWeight = 400;
constexpr char16_t kExportName[] = u"*.xj";
constexpr char16_t kExportFilter[] = u"*.xj||";
constexpr char16_t kExportExt[] = u".xj";
constexpr int kEntryListText = 112;
constexpr int kEntryGroupText = 89;

CKLineData& Bars() {
    return CData::GetInstance()->m_kline;
}

// The all-indicators group as the store keeps group names.
CString StoredAllGroup() {
    return StoredStoreWord(LoadResText(kTextAllGroup));
}

// Formula items carry their definition; group items 0.
CFormularContent* DefinitionOf(DWORD_PTR data) {
    return reinterpret_cast<CFormularContent*>(data);
}
} // namespace

// The grouped view leaves out the group, since the parent item shows it. A definition MA of group
// Trend described as Average reads "MA Average" there and "MA (Trend) Average" in the flat views.
// The mark adds text 4050 in brackets, full-width ones unless the interface is English.
CString CKlineTreeCtl::FormatItemText(const CFormularContent& f, int nView) {
    CString text;
    if (nView == VIEW_GROUPED)
        text = f.m_strName + u" " + LoadStoreWord(f.m_strDescription);
    else
        text = f.m_strName + u" (" + LoadStoreWord(f.m_strGroup) + u") " + LoadStoreWord(f.m_strDescription);
    if (f.m_bCommon) {
        const bool english = CLangPublic::GetInstance()->m_nLangType == LANG_ENGLISH;
        text += (english ? CString(u" (") : CString(u"（")) + LoadResText(kTextCommon) + (english ? u")" : u"）");
    }
    return text;
}

// The light theme uses the class's fixed colours, any other theme the colour manager's entries.
// The two methods below choose in the same way.
COLORREF CKlineTreeCtl::GroupColor() {
    const CColorManager* colours = CColorManager::GetInstance();
    return colours->IsLightTheme() ? kGroupColor : colours->GetColor(kEntryGroupText);
}

COLORREF CKlineTreeCtl::CommonColor() {
    return CColorManager::GetInstance()->IsLightTheme() ? kCommonColor : FormulaMarkedTextColor();
}

COLORREF CKlineTreeCtl::PlainColor() {
    const CColorManager* colours = CColorManager::GetInstance();
    return colours->IsLightTheme() ? kPlainColor : colours->GetColor(kEntryListText);
}

// Starts from a zeroed structure, so a control without a font still gives a defined result. The
// weight is forced to normal, whatever the control's own font has.
LOGFONT CKlineTreeCtl::TreeFont() const {
    LOGFONT lf{};
    if (CFont* font = GetFont())
        font->GetLogFont(&lf);
    lf.lfWeight = kNormalWeight;
    return lf;
}

// m_nView must already be set, because the text depends on it. The item goes last under its
// parent, so the order is the caller's; the item refers to the definition and does not own it.
HTREEITEM CKlineTreeCtl::InsertFormulaItem(CFormularContent* pFormula, HTREEITEM hParent) {
    HTREEITEM h = InsertItem(FormatItemText(*pFormula, m_nView), kFormulaImage, kFormulaImage, hParent, TVI_LAST);
    if (!h)
        return nullptr;
    SetItemData(h, reinterpret_cast<DWORD_PTR>(pFormula));
    SetItemColorFont(h, Color_Font{ItemColor(*pFormula), TreeFont()});
    return h;
}

// Only adds items: the caller must empty a filled tree first, as ShowView does, or everything
// would be listed twice. The count starts again from zero and runs over the names, so a name that
// occurs twice in the store counts once.
void CKlineTreeCtl::FillTree(bool bExpand, int nView) {
    m_nCommonSubCount = 0;
    m_nView = nView;
    // By name, ordinal; of two definitions with one name only the first in store order is listed.
    std::map<CString, CFormularContent*> byName;
    CFormulaList& list = Bars().m_listFormula;
    for (int i = 0; i < list.GetCount(); ++i)
        if (CFormularContent* f = list.GetAt(i))
            byName.emplace(f->m_strName, f);

    SetImageList(&g_imgDocIcons, TVSIL_NORMAL);
    const LOGFONT font = TreeFont();
    std::vector<CString>& groups = GetFormulaGroupList(0);
    // The list is taken by reference, so the added group stays in it. At least one group is needed
    // below, where size() - 1 picks the last group item.
    if (groups.empty())
        groups.push_back(StoredAllGroup());

    if (nView == VIEW_GROUPED) {
        // One group item per stored group: a list that holds a group in its stored form and in the interface's
        // words (written by an earlier version) would otherwise show two items of one name.
        std::vector<CString> storedGroups;
        // Runs parallel to storedGroups: both grow together, so a position found in one is valid
        // in the other.
        std::vector<HTREEITEM> groupItems;
        for (const CString& group : groups) {
            const CString stored = StoredStoreWord(group);
            if (std::find(storedGroups.begin(), storedGroups.end(), stored) != storedGroups.end())
                continue;
            HTREEITEM h = InsertItem(LoadStoreWord(stored), kGroupImage, kGroupImage, TVI_ROOT, TVI_LAST);
            // The 0 is what marks a group for GetSelectedInfo, NewFormula and CollectTicked.
            SetItemData(h, 0);
            SetItemColorFont(h, Color_Font{GroupColor(), font});
            storedGroups.push_back(stored);
            groupItems.push_back(h);
        }
        for (auto& [name, f] : byName) {
            // Changes the definition itself, not just its display; nothing is saved at this point.
            if (f->m_strGroup.IsEmpty())
                f->m_strGroup = StoredAllGroup();
            // Both sides are compared in stored form, so a name kept in the interface's words
            // still finds its group. With three groups a match on the second gives 1, and no match
            // gives 3 - 1 = 2.
            const auto found = std::find(storedGroups.begin(), storedGroups.end(), StoredStoreWord(f->m_strGroup));
            // A group not listed goes under the last one.
            const std::size_t at = found != storedGroups.end() ? static_cast<std::size_t>(found - storedGroups.begin())
                                                               : groupItems.size() - 1;
            if (IsCommonOwnPane(*f))
                ++m_nCommonSubCount;
            InsertFormulaItem(f, groupItems[at]);
        }
        if (bExpand)
            for (HTREEITEM h : groupItems)
                Expand(h, TVE_EXPAND);
        return;
    }
    for (auto& [name, f] : byName) {
        if (IsCommonOwnPane(*f))
            ++m_nCommonSubCount; // every definition counts, whatever the view shows
        // A view value other than these leaves the tree empty, though the count above is still
        // made.
        const bool shown =
            nView == VIEW_ALL || (nView == VIEW_COMMON && f->m_bCommon) || (nView == VIEW_USER && !f->m_bSystem);
        if (shown)
            InsertFormulaItem(f, TVI_ROOT);
    }
}

// The root is selected at the end so that the owner gets a selection notice for the new content;
// in an empty view nothing is selected.
void CKlineTreeCtl::ShowView(int nView) {
    DeleteAllItems();
    FillTree(false, nView);
    if (HTREEITEM root = GetRootItem())
        SelectItem(root);
}

// Three answers: {false, null} with no selection, {true, null} on a group, {false, f} on a
// definition. A group is known by its data, not by its children, so an empty group is still
// reported as a group.
std::pair<bool, CFormularContent*> CKlineTreeCtl::GetSelectedInfo() const {
    HTREEITEM h = GetSelectedItem();
    if (!h)
        return {false, nullptr};
    const DWORD_PTR data = GetItemData(h);
    if (data == 0)
        return {true, nullptr};
    return {false, ItemHasChildren(h) ? nullptr : DefinitionOf(data)};
}

// The item keeps its place, as nothing is sorted. If the text cannot be set, the colour and the
// pointer stay as they were.
void CKlineTreeCtl::RewriteItem(HTREEITEM hItem, CFormularContent* pFormula) {
    if (!SetItemText(hItem, FormatItemText(*pFormula, m_nView)))
        return;
    SetItemColor(hItem, ItemColor(*pFormula));
    SetItemData(hItem, reinterpret_cast<DWORD_PTR>(pFormula));
}

// A group item carries no data beyond the 0, so its stored name is found by turning each listed
// group into interface words and comparing. If none fits, the shown text itself is returned.
CString CKlineTreeCtl::StoredGroupOf(HTREEITEM hGroup) const {
    const CString shown = GetItemText(hGroup);
    for (const CString& group : GetFormulaGroupList(0))
        if (LoadStoreWord(group) == shown)
            return StoredStoreWord(group);
    return shown;
}

bool CKlineTreeCtl::NewFormula() {
    HTREEITEM selected = GetSelectedItem();
    auto [isGroup, pSelected] = GetSelectedInfo();
    // The editor starts with the group of the selected definition, or with the selected group
    // itself, or with the all-indicators group when nothing is selected.
    CString group;
    if (pSelected)
        group = pSelected->m_strGroup;
    else if (isGroup)
        group = StoredGroupOf(selected);
    else
        group = StoredAllGroup();

    CFormularContent* f = OpenEditor(nullptr, CString(), group);
    if (!f)
        return false;
    // The group is filled in after the editor has finished, so the store has to be saved once more
    // to keep it.
    if (f->m_strGroup.IsEmpty()) {
        f->m_strGroup = StoredAllGroup();
        SaveFormulaStore();
    }
    AddFormulaToGroup(f->m_strGroup, 0);

    // A selected group is itself the parent. For a definition it is the item above, which is null
    // in the flat views; null stands for the root in the calls below.
    HTREEITEM parent = selected;
    if (selected && GetItemData(selected) != 0)
        parent = GetParentItem(selected); // beside the selected definition (null at root level)
    HTREEITEM h = InsertFormulaItem(f, parent ? parent : TVI_ROOT);
    // InsertFormulaItem appended the item at the end; sorting moves it to its place by text.
    if (h)
        SortChildren(parent ? parent : TVI_ROOT);
    return true;
}

// Returns false if no definition is selected, if m_strLock2 is set, or if the editor gives nothing
// back.
bool CKlineTreeCtl::ModifyFormula() {
    CFormularContent* f = GetSelectedInfo().second;
    if (!f || !f->m_strLock2.IsEmpty())
        return false;
    CFormularContent* edited = OpenEditor(f, f->m_strName, CString());
    if (!edited)
        return false;
    AddFormulaToGroup(edited->m_strGroup, 0);
    HTREEITEM h = GetSelectedItem();
    if (!h)
        return false;
    // The pointer is replaced along with the text, because the editor's result need not be the
    // object that was passed in.
    if (SetItemText(h, FormatItemText(*edited, m_nView))) {
        SetItemColor(h, ItemColor(*edited));
        SetItemData(h, reinterpret_cast<DWORD_PTR>(edited));
        // Sorted only under a group; in the flat views a renamed definition keeps its position
        // until the next refill.
        if (HTREEITEM parent = GetParentItem(h))
            SortChildren(parent);
    }
    return true;
}

// Null means the selected item and asks before deleting; a given item is deleted without a
// question. Returns 1 when deleted, 2 for a built-in definition, and 0 when there is no
// definition, the minimum is reached, the user declines or the store fails.
int CKlineTreeCtl::DeleteFormula(HTREEITEM hItem) {
    const bool interactive = hItem == nullptr;
    CFormularContent* f = interactive ? GetSelectedInfo().second : DefinitionOf(GetItemData(hItem));
    if (!f)
        return 0;
    HWND owner = GetParent() ? GetParent()->m_hWnd : m_hWnd;
    if (f->m_bSystem) {
        ShowMessageBox(LoadResText(kTextBuiltIn), 0, owner);
        return 2;
    }
    // With 4 counted definitions a fifth must be marked before one of them can go; definitions
    // that IsCommonOwnPane rejects are not held back.
    if (IsCommonOwnPane(*f) && m_nCommonSubCount <= kMinimumCommonSub) {
        ShowMessageBox(LoadResText(kTextMinimumCommon), 0, owner);
        return 0;
    }
    if (interactive && ShowMessageBox(LoadResText(kTextAskDelete), kAskFlags, owner) != MSGBOX_FIRST)
        return 0;
    // Read now, since the count is adjusted only after the definition is gone.
    const bool wasCommonSub = IsCommonOwnPane(*f);
    HTREEITEM item = interactive ? GetSelectedItem() : hItem;
    if (!Bars().RemoveFormula(f)) { // deletes the definition: f is not touched afterwards
        ShowMessageBox(LoadResText(kTextDeleteFailed), 0, owner);
        return 0;
    }
    // Done only once the store has let go of the definition, so a failed removal leaves the item
    // and the count unchanged.
    DeleteItem(item);
    if (wasCommonSub)
        --m_nCommonSubCount;
    SaveFormulaStore();
    CConfig::GetInstance()->NotifyIndicatorsChanged();
    return 1;
}

// A null pFormula opens the editor for a new definition. Null comes back when the password dialog
// or the editor is not confirmed.
CFormularContent* CKlineTreeCtl::OpenEditor(CFormularContent* pFormula, const CString& strName,
                                            const CString& strGroup) {
    CKlineDlgEditIndecator editor(GetParent());
    editor.m_nKind = FORMULA_KIND_INDICATOR;
    editor.m_nPeriodSlot = -1;
    editor.m_strOrigName = strName;
    // An existing definition's own group takes precedence; strGroup serves only for new ones.
    if (pFormula)
        editor.m_strGroup = pFormula->m_strGroup;
    else if (!strGroup.IsEmpty())
        editor.m_strGroup = strGroup;
    // The editor works on its own copy of the count, and the value is fetched back below. If the
    // password stops the editor from opening, the same number returns.
    editor.m_nCommonSubCount = m_nCommonSubCount;

    CFormularContent* result = nullptr;
    bool open = true;
    if (pFormula && pFormula->m_bPassword) {
        CDialogGSGLMM password(GetParent());
        password.m_strPassword = pFormula->m_strPassword;
        open = password.DoModal() == IDOK;
    }
    if (open && editor.DoModal() == IDOK)
        result = editor.m_pFormula;
    m_nCommonSubCount = editor.m_nCommonSubCount;
    return result;
}

// Goes down to the items without children and takes the ticked ones in tree order. A tick on an
// item with children adds nothing by itself, and an empty group is passed over because its data is
// 0.
void CKlineTreeCtl::CollectTickedUnder(HTREEITEM hItem, std::vector<CFormularContent*>& out) const {
    for (HTREEITEM child = GetChildItem(hItem); child; child = GetNextSiblingItem(child)) {
        if (ItemHasChildren(child)) {
            CollectTickedUnder(child, out);
            continue;
        }
        if (GetCheck(child) && GetItemData(child) != 0)
            out.push_back(DefinitionOf(GetItemData(child)));
    }
}

std::vector<CFormularContent*> CKlineTreeCtl::CollectTicked() const {
    std::vector<CFormularContent*> out;
    for (HTREEITEM root = GetRootItem(); root; root = GetNextSiblingItem(root))
        if (GetItemData(root) == 0) // flat views have no group items: nothing of theirs is exported
            CollectTickedUnder(root, out);
    return out;
}

BOOL CKlineTreeCtl::ChooseExportPath(CString& strPath) {
    CFileDialog dlg(FALSE, nullptr, kExportName, OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_CREATEPROMPT, kExportFilter,
                    GetParent());
    dlg.SetInitialDir(GetAppDir());
    if (dlg.DoModal() != IDOK)
        return FALSE;
    strPath = dlg.GetPathName();
    return TRUE;
}

// False means only that nothing was ticked. True does not say that a file was written.
bool CKlineTreeCtl::ExportTicked(BOOL bSetPassword, const CString& strNewPassword) {
    std::vector<CFormularContent*> ticked = CollectTicked();
    if (ticked.empty())
        return false;
    CString path;
    if (!ChooseExportPath(path))
        return true; // cancelled: nothing written, yet something was ticked
    // A name typed as "mine" becomes "mine.xj", while "mine.txt" is left alone.
    if (path.Find(u'.') < 0)
        path += kExportExt;
    ImportExportFnc(path, bSetPassword, strNewPassword, &ticked);
    return true;
}
