// CMainView: the page entries of the chart menus, which show a saved page.

#include <memory>
#include <vector>

#include "charts/host/IndicatorMenus.h"
#include "core/Config.h"
#include "core/LogWriter.h"
#include "frame/MainView.h"
#include "textres/TextRes.h"

namespace {

constexpr UINT kTextSavedPages = 4045;
// The name the latest page is stored under, whatever the language shows.
constexpr char16_t kStoredLatestPage[] = u"最新页面";

// Without a text table the result is an empty string, so callers need no null check of their own.
CString Text(UINT nID) {
    CTextRes* texts = CTextRes::GetInstance();
    return texts ? texts->LoadStringW(nID, 1) : CString();
}

} // namespace

void CMainView::BuildPageMenu(CMenu* pMenu, int nPos, const std::vector<CString>* /*pNames*/) const {
    if (!pMenu || nPos < 0)
        return;
    CMenu popup;
    popup.CreatePopupMenu();
    // An entry's command is the first page command plus its index in m_lstPages. LoadPageFromMenu
    // subtracts that base again, so the list must keep its order while the menu is open.
    for (std::size_t i = 0; i < m_lstPages.size(); ++i)
        popup.AppendMenu(MF_STRING, kFirstPageMenuCommand + static_cast<UINT>(i), m_lstPages[i].strName);
    PlaceMenuPopup(pMenu, nPos, popup, Text(kTextSavedPages));
}

int CMainView::LoadPageFromMenu(UINT nID) {
    // The subtraction is unsigned, so an nID below the first command wraps to a large number
    // instead of going negative; hence the range test on nID itself. The first command plus 2
    // gives index 2, which needs at least three pages.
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
    SaveStartPage();
    // The layout shown is kept as a blob before LoadLayout runs, so that a failed load can be
    // undone by loading it back.
    const std::vector<BYTE> shown = BuildLayoutBlob();
    if (!LoadLayout(blob.get(), size)) {
        if (!shown.empty())
            LoadLayout(shown.data(), static_cast<int>(shown.size()));
        WriteLog(1, u"MainView: the page [%s] cannot be shown; the page shown stays", name.GetString());
        return 0;
    }
    m_bStartPageShown = FALSE;
    m_nChartMenuKind = -1;
    m_bNewLayout = 0;
    m_strPageName = name;
    TellStatusBarPageName(name);
    RefreshFrameLayout();
    SnapshotLayout();
    return 1;
}
