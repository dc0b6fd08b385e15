/*
 * Fills chart menus with the formulas of the shared store. Each builder walks the formula list
 * under the store's lock, appends the entries that pass its filter and numbers them in the order
 * they appear, then puts the finished popup at a position of the caller's menu. A command
 * therefore stands for a place in that filtered order, not for an index in the store, and whoever
 * handles it has to count the same way.
 */
#include "charts/host/IndicatorMenus.h"

#include <algorithm>
#include <map>

#include "core/LangPublic.h"
#include "formula/FormularContent.h"
#include "marketdata/Data.h"

namespace {

constexpr UINT kFirstMainCommand = 41000;
constexpr UINT kFirstSubPaneCommand = 42000;
constexpr UINT kFirstSubPaneOnlyCommand = 42500;
constexpr UINT kFirstGroupCommand = 43000;
constexpr UINT kFirstFormulaCommand = 45000;
constexpr UINT kTextNoGroup = 4660;

// The support and resistance group is offered greyed.
bool IsSupportResistanceGroup(const CString& name) {
    // Looks for the simplified and the traditional spelling anywhere in the stored name, before
    // LoadStoreWord turns it into the caption.
    return name.Find(u"压力支撑指标") >= 0 || name.Find(u"壓力支撐指標") >= 0;
}

CString ItemText(const CFormularContent& f) {
    return MenuItemText(f.m_strName + u"    " + LoadStoreWord(f.m_strDescription));
}

} // namespace

CString MenuItemText(CString text) {
    // A single & in a menu text marks the next letter as its shortcut and is not shown; doubled,
    // it appears as itself, so P&L is passed as P&&L.
    text.Replace(u"&", u"&&");
    return text;
}

void PlaceMenuPopup(CMenu* pMenu, int nPos, CMenu& popup, const CString& strCaption) {
    // Detached so that the caller's CMenu does not destroy the handle when it goes out of scope;
    // the parent menu owns it from here on, and popup is left empty.
    const HMENU handle = popup.Detach();
    // An existing entry is replaced in place, its old submenu destroyed with it. A position past
    // the end appends: 7 in a menu of three entries becomes the fourth.
    if (nPos < pMenu->GetMenuItemCount()) {
        pMenu->DeleteMenu(static_cast<UINT>(nPos), MF_BYPOSITION);
        pMenu->InsertMenu(static_cast<UINT>(nPos), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(handle),
                          strCaption);
    } else {
        pMenu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(handle), strCaption);
    }
}

void BuildIndicatorMenu(CMenu* pMenu, int nPos, int bMain, int bGroups, const CString& strCaption,
                        const std::vector<CString>* pNames) {
    if (!pMenu || nPos < 0)
        return;
    CMenu popup;
    popup.CreatePopupMenu();
    // A restriction list keeps the formulas it names and those usable on every chart (the user's own).
    auto listed = [pNames](const CFormularContent& f) {
        return !pNames || f.m_bSystem == 0 || std::find(pNames->begin(), pNames->end(), f.m_strName) != pNames->end();
    };
    // One counter runs through the whole menu and does not restart for a new group or after the
    // separator. With three formulas also drawn over the price pane, they get 42000 to 42002 and
    // the first sub-pane-only one gets 42503.
    UINT n = 0;
    CKLineData& store = CData::GetInstance()->m_kline;
    {
        // The lists below keep plain pointers into the store, so the items are made before the
        // lock is released.
        CMyLock lock(&store.m_lock);
        if (bGroups) {
            std::map<CString, std::vector<const CFormularContent*>> groups;
            // Formulas without a group share the key made from the no-group text, put into stored
            // form so that LoadStoreWord can be applied to every key alike. The map sorts the
            // groups by key; members keep the store's order.
            for (int i = 0; i < store.m_listFormula.GetCount(); ++i)
                if (const CFormularContent* f = store.m_listFormula.GetAt(i); f && !f->m_bMainChart && listed(*f))
                    groups[f->m_strGroup.IsEmpty() ? StoredStoreWord(LoadResText(kTextNoGroup)) : f->m_strGroup]
                        .push_back(f);
            for (const auto& [name, members] : groups) {
                CMenu group;
                group.CreatePopupMenu();
                for (const CFormularContent* f : members)
                    group.AppendMenu(MF_STRING, kFirstGroupCommand + n++, ItemText(*f));
                // A greyed group is still filled and counted, so the commands of the groups after
                // it do not shift.
                popup.AppendMenu(MF_POPUP | (IsSupportResistanceGroup(name) ? MF_GRAYED : MF_ENABLED),
                                 reinterpret_cast<UINT_PTR>(group.Detach()), MenuItemText(LoadStoreWord(name)));
            }
        } else if (bMain) {
            for (int i = 0; i < store.m_listFormula.GetCount(); ++i)
                if (const CFormularContent* f = store.m_listFormula.GetAt(i); f && listed(*f) && f->m_bMainChart)
                    popup.AppendMenu(MF_STRING, kFirstMainCommand + n++, ItemText(*f));
        } else {
            // The sub-pane definitions also drawn over the price pane first, then behind a separator those drawn
            // only in a sub-pane.
            std::vector<const CFormularContent*> overPrice;
            std::vector<const CFormularContent*> subPaneOnly;
            for (int i = 0; i < store.m_listFormula.GetCount(); ++i)
                if (const CFormularContent* f = store.m_listFormula.GetAt(i); f && listed(*f) && f->m_bCommon)
                    (f->m_bMainChart ? overPrice : subPaneOnly).push_back(f);
            for (const CFormularContent* f : overPrice)
                popup.AppendMenu(MF_STRING, kFirstSubPaneCommand + n++, ItemText(*f));
            if (!overPrice.empty() && !subPaneOnly.empty())
                popup.AppendMenu(MF_SEPARATOR);
            for (const CFormularContent* f : subPaneOnly)
                popup.AppendMenu(MF_STRING, kFirstSubPaneOnlyCommand + n++, ItemText(*f));
        }
    }
    PlaceMenuPopup(pMenu, nPos, popup, strCaption);
}

void BuildFormulaMenu(CMenu* pMenu, int nPos, const CString& strCaption) {
    if (!pMenu || nPos < 0)
        return;
    CMenu popup;
    popup.CreatePopupMenu();
    UINT n = 0;
    CKLineData& store = CData::GetInstance()->m_kline;
    {
        CMyLock lock(&store.m_lock);
        // Only formulas with m_bSystem 0 are counted: if the second and fourth entries of the
        // store qualify, they get 45000 and 45001.
        for (int i = 0; i < store.m_listFormula.GetCount(); ++i)
            if (const CFormularContent* f = store.m_listFormula.GetAt(i); f && f->m_bSystem == 0)
                popup.AppendMenu(MF_STRING, kFirstFormulaCommand + n++, ItemText(*f));
    }
    pMenu->DeleteMenu(static_cast<UINT>(nPos), MF_BYPOSITION); // a missing entry is appended
    // With nothing listed the popup would open empty, so its entry is greyed but still inserted,
    // which keeps the positions of the entries after it.
    pMenu->InsertMenu(static_cast<UINT>(nPos), MF_BYPOSITION | MF_POPUP | (n == 0 ? MF_GRAYED : MF_ENABLED),
                      reinterpret_cast<UINT_PTR>(popup.Detach()), strCaption);
}
