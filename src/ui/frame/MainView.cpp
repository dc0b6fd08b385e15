/*
 * Holds the main view's tree of chart and quote panes, its menu and its list of named layout
 * pages. A page is saved as one byte blob by walking the tree, and LoadLayout rebuilds the tree
 * from such a blob, checking sizes before it reads each record. The tree owns the panes, while the
 * maximized pane, hover bar and active pane are plain pointers that ClearLayout resets before the
 * nodes are deleted. The page list is read from the database by LoadPageList and written back in
 * OnDestroy.
 */
#include "ui/frame/MainView.h"

#include <algorithm>
#include <cmath>

#include "charts/host/KLineView.h"
#include "core/ClientConfig.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "platform/Dialog.h"
#include "quotes/ReportView.h"
#include "textres/TextRes.h"
#include "ui/frame/BusinessWnd.h"
#include "ui/frame/BusinessWndState.h"
#include "ui/frame/FrameMessages.h"
#include "ui/frame/MainFrame.h"
#include "ui/skin/SeparateBar.h"

namespace {

constexpr char16_t kLatestPage[] = u"最新页面";
constexpr char16_t kLatestPageBig5[] = u"最新頁面";
constexpr BYTE kWindowTag = 1;
constexpr UINT kMenuSimplified = 129;
constexpr UINT kMenuTraditional = 1426;
constexpr UINT kMenuEnglish = 1427;
constexpr UINT kCommandTraditional = 32861;
// Split rectangles outside this range are damaged; the layout gives every split its place anyway.
constexpr int kMaxCoordinate = 1 << 16;

// Gives null for a missing node and for a split, so callers can use it as the test for a pane.
IBusinessWnd* AsWnd(ITreeNode* pNode) {
    return pNode && pNode->IsLeaf() ? dynamic_cast<IBusinessWnd*>(pNode) : nullptr;
}

// Deletes a subtree built by the loader, destroying its windows.
void DeleteNode(ITreeNode* pNode) {
    if (IBusinessWnd* wnd = AsWnd(pNode))
        if (wnd->GetSafeHwnd())
            wnd->DestroyWindow();
    delete pNode;
}

CString LoadText(UINT nID) {
    CTextRes* texts = CTextRes::GetInstance();
    return texts ? texts->LoadStringW(nID, 1) : CString();
}

} // namespace

IMPLEMENT_DYNCREATE(CMainView, CView)

CMainView::CMainView() {
    m_wndTree.m_pParentWnd = this;
}

CMainView::~CMainView() {
    // Destroying a live window runs OnDestroy, which already clears the layout; the second
    // ClearLayout then finds no root. It matters for a view that has no window.
    if (GetSafeHwnd())
        DestroyWindow();
    ClearLayout();
}

int CMainView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CView::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!LoadLangMainMenu())
        return -1;
    LoadBusinessWndResources();
    return 0;
}

void CMainView::OnDestroy() {
    // A page list that was never read must not be written, or it would replace the stored pages
    // with an empty list.
    if (m_bPageListLoaded) {
        // The latest page is shown under its name in the current language but stored under one
        // fixed name, so the stored list does not depend on the language.
        const CString latest = LoadText(kTextLatestPage);
        for (_LayoutInfo& page : m_lstPages)
            if (!latest.IsEmpty() && page.strName == latest)
                page.strName = kLatestPage;
        if (CRudevaVidov* db = CRudevaVidov::GetInstance())
            db->SaveUserAllLayoutBlobInfo(kLayoutPageType, m_lstPages);
    }
    // The panes go before the resources that OnCreate loaded for them.
    ClearLayout();
    FreeBusinessWndResources();
    CView::OnDestroy();
}

// ---- main menu ----------------------------------------------------------------------------------------------

BOOL CMainView::LoadLangMainMenu() {
    m_nTradePopupPos = kTradePopupPos;
    UINT menuId = 0;
    switch (CLangPublic::GetInstance()->m_nLangType) {
    case LANG_SIMPLIFIED_CHINESE:
        menuId = kMenuSimplified;
        break;
    case LANG_TRADITIONAL_CHINESE:
        menuId = kMenuTraditional;
        break;
    case LANG_ENGLISH:
        menuId = kMenuEnglish;
        break;
    case LANG_NONE: // no language chosen yet (a view made on its own, before start-up chose one)
        menuId = kMenuSimplified;
        break;
    // Another language leaves the id at 0, which takes the failure path below and makes OnCreate
    // fail.
    default:
        break;
    }
    // The new menu is loaded into a local object first, so a failed load leaves the current menu
    // untouched.
    CMenu menu;
    if (menuId == 0 || !menu.LoadMenu(menuId)) {
        WriteLog(1, u"main view: no main menu for language %d", CLangPublic::GetInstance()->m_nLangType);
        AfxMessageBox(LoadResText(kTextMenuLoadFailed));
        return FALSE;
    }
    m_menuMain.DestroyMenu();
    // Detach gives up the handle, so the local object's destructor does not destroy the menu now
    // held by the member.
    m_menuMain.Attach(menu.Detach());
    if (CClientConfig::GetInstance()->GetFuncCtl(CLIENT_FUNCCTL_ONLYCHSIMPLE))
        m_menuMain.DeleteMenu(kCommandTraditional, MF_BYCOMMAND);
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParent()))
        frame->SetMainMenu(m_menuMain.m_hMenu);
    return TRUE;
}

// ---- saving ------------------------------------------------------------------------------------------------

std::vector<BYTE> CMainView::BuildLayoutBlob() {
    ITreeNode* root = m_wndTree.m_pRoot;
    if (!root)
        return {};
    // The buffer is sized once from GetSaveSize and Save fills it from index 0, so the two must
    // agree for every node type.
    std::vector<BYTE> blob(static_cast<std::size_t>(root->GetSaveSize()), 0);
    int index = 0;
    root->Save(blob.data(), index);
    return blob;
}

int CMainView::SaveLayout(const CString& strName, int nOrder, int nFlag, int* pSize) {
    if (!m_wndTree.m_pRoot)
        return 0;
    const std::vector<BYTE> blob = BuildLayoutBlob();
    // The size is reported before the database is looked up, so the caller gets it even when
    // nothing can be stored.
    if (pSize)
        *pSize = static_cast<int>(blob.size());
    CRudevaVidov* db = CRudevaVidov::GetInstance();
    if (!db)
        return 0;
    return db->SavUserLayoutBlobInfo(kLayoutPageType, strName, nOrder, nFlag, blob.data(),
                                     static_cast<int>(blob.size()));
}

void CMainView::SnapshotLayout() {
    if (!m_wndTree.m_pRoot)
        return;
    // The traditional spelling of the latest page is replaced by the simplified one, so the
    // snapshot has one name for it.
    m_strSnapshotName = m_strPageName == CString(kLatestPageBig5) ? CString(kLatestPage) : m_strPageName;
    m_snapshot = BuildLayoutBlob();
}

// ---- loading -----------------------------------------------------------------------------------------------

IBusinessWnd* CMainView::CreateBusinessWnd(const BYTE* pRecord, int nSize) {
    // The fixed header must be complete before it is read, since it decides which class is made.
    if (!pRecord || nSize < BusinessWndState::kHeaderSize)
        return nullptr;
    BusinessWndState header;
    header.ReadHeader(pRecord, static_cast<std::size_t>(nSize));
    std::unique_ptr<IBusinessWnd> wnd;
    if (header.nKind == 1)
        wnd = std::make_unique<CReportView>();
    else if (header.nKind == 2)
        wnd = std::make_unique<CKLineView>();
    else
        wnd = std::make_unique<IBusinessWnd>(); // tick views and tool strips come back as empty panes
    // The pane is noted as maximized before its window exists, so the failure branch below has to
    // take the pointer back. If several records carry the flag, the last one wins.
    if (header.nMaximized) {
        wnd->m_nMaximized = 1;
        m_wndTree.m_pMaximizedWnd = wnd.get();
    }
    // The 10 by 10 rectangle is only a start; LoadLayout's RecalcLayout places the panes once the
    // whole tree stands.
    if (!GetSafeHwnd() || !wnd->CreatePane(this, CRect(0, 0, 10, 10), BUSINESS_WND_ID)) {
        if (m_wndTree.m_pMaximizedWnd == wnd.get())
            m_wndTree.m_pMaximizedWnd = nullptr;
        return nullptr;
    }
    wnd->RestoreState(pRecord, nSize);
    return wnd.release(); // owned by the tree node it becomes
}

// Reads one node in pre-order: a tag byte, its record, and for a split its first and then its
// second subtree. nOffset moves past each record read, so the next call starts at the next node.
// Null means failure, with nothing left for the caller to free.
ITreeNode* CMainView::LoadLayoutNode(const BYTE* pBlob, int nSize, int& nOffset, int nDepth, const char16_t** pWhy) {
    auto fail = [pWhy](const char16_t* why) -> ITreeNode* {
        // Only the first reason is kept, so the innermost failure is the one logged.
        if (pWhy && !*pWhy)
            *pWhy = why;
        return nullptr;
    };
    // The blob decides how deep the recursion goes, so the depth is limited before anything is
    // read.
    if (nDepth > kMaxLayoutDepth)
        return fail(u"the tree is too deep");
    if (nOffset < 0 || nOffset >= nSize)
        return fail(u"the blob ends before a node");
    const BYTE tag = pBlob[nOffset];
    const int left = nSize - nOffset - 1;
    const BYTE* body = pBlob + nOffset + 1;
    if (tag == kWindowTag) {
        if (left < BusinessWndState::kHeaderSize)
            return fail(u"a window record is cut short");
        const int total = GetStateInt(body + BusinessWndState::kOffTotalSize);
        // The stored total counts from after the tag and includes the header. It must fit the
        // remaining bytes: an accepted total of 300 at offset 10 puts the next node at 311.
        if (total < BusinessWndState::kHeaderSize || total > left)
            return fail(u"a window record's size does not fit the blob");
        nOffset += 1 + total;
        IBusinessWnd* wnd = CreateBusinessWnd(body, total);
        if (!wnd)
            return fail(u"a window could not be made");
        return wnd;
    }
    SplitRecord record;
    if (left < SplitRecord::kSize || !record.Read(body, static_cast<std::size_t>(left)))
        return fail(u"a split record is cut short or has a bad direction");
    // This has to come before the clamp below, because a NaN compares false with both limits and
    // would pass through it.
    if (!std::isfinite(record.dRatio))
        return fail(u"a split ratio is not a number");
    nOffset += 1 + SplitRecord::kSize;
    ITreeNode* first = LoadLayoutNode(pBlob, nSize, nOffset, nDepth + 1, pWhy);
    if (!first)
        return nullptr;
    ITreeNode* second = LoadLayoutNode(pBlob, nSize, nOffset, nDepth + 1, pWhy);
    if (!second) {
        // The first subtree may already have live windows and no tree owns it yet, so it is
        // destroyed here.
        DeleteNode(first);
        return nullptr;
    }
    RECT rect = record.rect;
    for (LONG* v : {&rect.left, &rect.top, &rect.right, &rect.bottom})
        *v = std::clamp<LONG>(*v, -kMaxCoordinate, kMaxCoordinate);
    // A finite ratio out of range is pulled in rather than refused; 1.7 becomes 1.0.
    const double ratio = std::clamp(record.dRatio, CSeparateBar::kMinRatio, 1.0);
    return new CSeparateBar(rect, record.nDirection, first, second, nullptr, 0, ratio); // owned by the tree
}

int CMainView::LoadLayout(const BYTE* pBlob, int nSize) {
    // The old layout goes before the blob is looked at, so a failed load leaves the view empty.
    ClearLayout();
    if (!pBlob || nSize <= 0) {
        WriteLog(1, u"Layout: the page is empty and was not loaded");
        return 0;
    }
    int offset = 0;
    const char16_t* why = nullptr;
    ITreeNode* root = LoadLayoutNode(pBlob, nSize, offset, 0, &why);
    if (!root) {
        // A pane from the abandoned tree may have been noted as maximized and then deleted, which
        // would leave this pointer dangling.
        m_wndTree.m_pMaximizedWnd = nullptr;
        WriteLog(1, u"Layout: the page was not loaded (%s at byte %d of %d)", CString(why ? why : u"?"), offset, nSize);
        return 0;
    }
    m_wndTree.m_pRoot = root;
    if (IBusinessWnd* leaf = AsWnd(root))
        leaf->m_nSoleRoot = 0;
    IBusinessWnd* maximized = m_wndTree.m_pMaximizedWnd;
    if (maximized && maximized->GetSafeHwnd()) {
        // The whole tree is hidden first and the maximized pane then shown again, so it alone is
        // visible when the layout is calculated.
        root->Show(SW_HIDE);
        maximized->ShowWindow(SW_SHOW);
    }
    m_wndTree.RecalcLayout(nullptr);
    if (maximized && maximized->GetSafeHwnd())
        IBusinessWnd::SetActiveBusinessWnd(maximized);
    else
        root->ActivateFirst();
    return 1;
}

void CMainView::ClearLayout() {
    // Pointers into the tree are dropped before the nodes they refer to are deleted.
    m_pHoverBar = nullptr;
    m_wndTree.m_pMaximizedWnd = nullptr;
    IBusinessWnd::SetActiveBusinessWnd(nullptr);
    m_wndTree.RemoveAll();
    m_wndTree.ClearLinkedViews();
    ITreeNode* root = m_wndTree.m_pRoot;
    // The tree lets go of its root before deletion, so code that runs while the windows are being
    // destroyed finds no half-deleted tree.
    m_wndTree.m_pRoot = nullptr;
    if (root)
        DeleteNode(root);
}

// ---- the page list -----------------------------------------------------------------------------------------

BOOL CMainView::IsLatestPageName(const CString& strName) {
    return strName == CString(kLatestPage) || strName == CString(kLatestPageBig5);
}

int CMainView::GetPageOrder(const CString& strName) const {
    for (const _LayoutInfo& page : m_lstPages)
        if (page.strName == strName)
            return page.nId;
    // An unknown name is placed after the existing pages: with three pages in the list it gets 3.
    return static_cast<int>(m_lstPages.size());
}

int CMainView::SetDefaultPage(const CString& strName) {
    // The name is looked up first, so an unknown one returns 0 and leaves the present default as
    // it was.
    const bool found = std::any_of(m_lstPages.begin(), m_lstPages.end(),
                                   [&](const _LayoutInfo& page) { return page.strName == strName; });
    if (!found)
        return 0;
    for (_LayoutInfo& page : m_lstPages)
        page.nExtra = page.strName == strName ? 1 : 0;
    return 1;
}

void CMainView::SetPageList(const CLayoutInfoList& lst) {
    // Pages beyond kMaxPages are cut off the end.
    m_lstPages.assign(lst.begin(), lst.begin() + std::min<std::size_t>(lst.size(), kMaxPages));
}

void CMainView::LocalizeLatestPageName() {
    for (_LayoutInfo& page : m_lstPages) {
        if (IsLatestPageName(page.strName)) {
            const CString localized = LoadText(kTextLatestPage);
            if (!localized.IsEmpty())
                page.strName = localized;
            // Only the first page that matches is renamed.
            return;
        }
    }
}

void CMainView::LoadPageList() {
    CRudevaVidov* db = CRudevaVidov::GetInstance();
    if (!db)
        return;
    CLayoutInfoList lst;
    db->LoadUserAllLayoutBlobInfo(kLayoutPageType, lst);
    SetPageList(lst);
    // Set only once a database was there to read from; OnDestroy relies on it before saving.
    m_bPageListLoaded = TRUE;
    LocalizeLatestPageName();
}
