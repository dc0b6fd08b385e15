// CMainView: the indicator entries of the chart menus, built from the bar store's formula list, the page entries,
// which show a saved page, and the chart pop-up of the main menu.

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "formula/FormularContent.h"
#include "marketdata/Data.h"
#include "textres/TextRes.h"
#include "frame/MainView.h"

namespace {

constexpr UINT kFirstMainCommand = 41000;
constexpr UINT kFirstSubPaneCommand = 42000;
constexpr UINT kFirstSubPaneOnlyCommand = 42500;
constexpr UINT kFirstGroupCommand = 43000;
constexpr UINT kFirstFormulaCommand = 45000;
constexpr UINT kTextNoGroup = 4660;
constexpr UINT kTextSavedPages = 4045;
// The name the latest page is stored under, whatever the language shows.
constexpr char16_t kStoredLatestPage[] = u"最新页面";

CString ItemText(const CFormularContent& f) {
    return f.m_strName + u"    " + f.m_strDescription;
}

CString Text(UINT nID) {
    CTextRes* texts = CTextRes::GetInstance();
    return texts ? texts->LoadStringW(nID, 1) : CString();
}

// The entry at nPos becomes the pop-up; a missing entry is appended.
void PlacePopup(CMenu* pMenu, int nPos, CMenu& popup, const CString& strCaption) {
    const HMENU handle = popup.Detach();
    if (nPos < pMenu->GetMenuItemCount()) {
        pMenu->DeleteMenu(static_cast<UINT>(nPos), MF_BYPOSITION);
        pMenu->InsertMenu(static_cast<UINT>(nPos), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(handle),
                          strCaption);
    } else {
        pMenu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(handle), strCaption);
    }
}

} // namespace

void CMainView::BuildIndicatorMenu(CMenu* pMenu, int nPos, int bMain, int bGroups, const CString& strCaption,
                                   const std::vector<CString>* pNames) {
    if (!pMenu || nPos < 0)
        return;
    CMenu popup;
    popup.CreatePopupMenu();
    auto listed = [pNames](const CFormularContent& f) {
        return !pNames || std::find(pNames->begin(), pNames->end(), f.m_strName) != pNames->end();
    };
    UINT n = 0;
    CKLineData& store = CData::GetInstance()->m_kline;
    {
        CMyLock lock(&store.m_lock);
        if (bGroups) {
            std::map<CString, std::vector<const CFormularContent*>> groups;
            for (int i = 0; i < store.m_listFormula.GetCount(); ++i)
                if (const CFormularContent* f = store.m_listFormula.GetAt(i); f && !f->m_bMainChart && listed(*f))
                    groups[f->m_strGroup.IsEmpty() ? LoadResText(kTextNoGroup) : f->m_strGroup].push_back(f);
            for (const auto& [name, members] : groups) {
                CMenu group;
                group.CreatePopupMenu();
                for (const CFormularContent* f : members)
                    group.AppendMenu(MF_STRING, kFirstGroupCommand + n++, ItemText(*f));
                popup.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(group.Detach()), name);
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
    PlacePopup(pMenu, nPos, popup, strCaption);
}

void CMainView::BuildPageMenu(CMenu* pMenu, int nPos, const std::vector<CString>* /*pNames*/) const {
    if (!pMenu || nPos < 0)
        return;
    CMenu popup;
    popup.CreatePopupMenu();
    for (std::size_t i = 0; i < m_lstPages.size(); ++i)
        popup.AppendMenu(MF_STRING, kFirstPageMenuCommand + static_cast<UINT>(i), m_lstPages[i].strName);
    PlacePopup(pMenu, nPos, popup, Text(kTextSavedPages));
}

int CMainView::LoadPageFromMenu(UINT nID) {
    const std::size_t index = nID - kFirstPageMenuCommand;
    if (nID < kFirstPageMenuCommand || nID > kLastPageMenuCommand || index >= m_lstPages.size()) {
        WriteLog(1, u"MainView: page entry %u names no page", nID);
        return 0;
    }
    const CString name = m_lstPages[index].strName;
    const CString stored = IsLatestPageName(name) || name == Text(kTextLatestPage) ? CString(kStoredLatestPage) : name;
    int size = 0;
    std::unique_ptr<unsigned char[]> blob = CConfig::GetInstance()->LoadUserLayoutBlob(stored, size);
    if (!blob || size <= 0) {
        WriteLog(1, u"MainView: the page [%s] is not stored; the page shown stays", name.GetString());
        return 0;
    }
    const std::vector<BYTE> shown = BuildLayoutBlob();
    if (!LoadLayout(blob.get(), size)) {
        if (!shown.empty())
            LoadLayout(shown.data(), static_cast<int>(shown.size()));
        WriteLog(1, u"MainView: the page [%s] cannot be shown; the page shown stays", name.GetString());
        return 0;
    }
    m_nChartMenuKind = -1;
    m_bNewLayout = 0;
    m_strPageName = name;
    TellStatusBarPageName(name);
    RefreshFrameLayout();
    SnapshotLayout();
    return 1;
}

void CMainView::BuildFormulaMenu(CMenu* pMenu, int nPos, const CString& strCaption) {
    if (!pMenu || nPos < 0)
        return;
    CMenu popup;
    popup.CreatePopupMenu();
    UINT n = 0;
    CKLineData& store = CData::GetInstance()->m_kline;
    {
        CMyLock lock(&store.m_lock);
        for (int i = 0; i < store.m_listFormula.GetCount(); ++i)
            if (const CFormularContent* f = store.m_listFormula.GetAt(i); f && f->m_bSystem == 0)
                popup.AppendMenu(MF_STRING, kFirstFormulaCommand + n++, ItemText(*f));
    }
    pMenu->DeleteMenu(static_cast<UINT>(nPos), MF_BYPOSITION); // a missing entry is appended
    pMenu->InsertMenu(static_cast<UINT>(nPos), MF_BYPOSITION | MF_POPUP | (n == 0 ? MF_GRAYED : MF_ENABLED),
                      reinterpret_cast<UINT_PTR>(popup.Detach()), strCaption);
}
