/*
 * Hosts the pages of the main window: a page is a tree whose inner nodes are split bars and whose
 * leaves are quote lists, charts, tick views and tool strips. A stored page is a byte blob;
 * LoadLayout clears the old tree, rebuilds the new one node by node and looks up the panes that
 * are reached by pointer, while BuildLayoutBlob writes a tree back into that form. If the system
 * page has no usable blob, its panes are made in code. Menu and key commands arrive through
 * OnCommand or OnCmdMsg and meet in RunViewCommand. Because loading destroys the present tree,
 * SaveStartPage has to run before a switch of page, and m_bStartPageShown tells it whether that
 * tree is the system page.
 */
#include "frame/MainView.h"

#include <algorithm>
#include <cmath>

#include "charts/drawing/FenShiDrawLayer.h"
#include "charts/drawing/KlineDrawLayer.h"
#include "charts/drawing/TickDrawLayer.h"
#include "charts/host/KLineView.h"
#include "charts/intraday/FenbiView.h"
#include "charts/kline/KLineTradeLines.h"
#include "charts/kline/KLineWnd.h"
#include "charts/kline/PeriodOrderDlg.h"
#include "core/ClientConfig.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/UserUsageHabit.h"
#include "formula/FormulaStore.h"
#include "frame/DrawLineBar.h"
#include "frame/EmptyPane.h"
#include "frame/MainFrame.h"
#include "frame/PageManage.h"
#include "frame/ToolsView.h"
#include "marketdata/Data.h"
#include "platform/Dialog.h"
#include "quotes/ReportView.h"
#include "textres/TextRes.h"
#include "trading/TradeModule.h"
#include "ui/pane/BusinessWnd.h"
#include "ui/pane/BusinessWndState.h"
#include "ui/pane/FrameMessages.h"
#include "ui/skin/DlgMessage.h"
#include "ui/skin/PageWnd.h"
#include "ui/skin/SeparateBar.h"

namespace {

// The latest page is stored under this Simplified name whatever the interface language.
// LocalizeLatestPageName replaces it with the displayed name after loading, and OnDestroy puts it
// back before saving.
constexpr char16_t kLatestPage[] = u"最新页面";
constexpr char16_t kLatestPageBig5[] = u"最新頁面";
// The first byte of a node in a layout blob: this value announces a window record, another value a
// split record followed by its two children.
constexpr BYTE kWindowTag = 1;
constexpr int kViewBackgroundEntry = 2;
constexpr UINT kMenuSimplified = 129;
constexpr UINT kChartPopupPos = 2; // behind the second pop-up
constexpr UINT kMenuTraditional = 1426;
constexpr UINT kMenuEnglish = 1427;
constexpr UINT kCommandTraditional = 32861;
constexpr UINT kCmdDeposit = 51056;
constexpr int kDepositItemPos = 1; // the trade pop-up's deposit item, between the new order and the client centre
constexpr UINT kToolStripId = 99;
constexpr int kToolStripKind = 13; // the chart tool strip's business window
// The system page as the trader left it, kept apart from the page list (layout blobs of its own kind).
constexpr int kStartPageType = 7;
constexpr char16_t kStartPageName[] = u"系统页面";
constexpr UINT kCmdPeriodOrder = 33364;
constexpr UINT kCmdSaveLayout = 33205;
constexpr UINT kCmdNewLayout = 33204;
constexpr UINT kCmdPrint = ID_FILE_PRINT;
constexpr UINT kCmdPrintPreview = 57609;
// Data notification codes the view acts on.
constexpr WPARAM kCodeMiniModeData = 13;
constexpr WPARAM kCodeRefreshCharts = 15;
constexpr WPARAM kCodeLanguage = 23;
constexpr WPARAM kCodeQuotesReset = 25;
constexpr WPARAM kCodeAllInvalid = 29;
constexpr WPARAM kCodeChartReload = 30;
constexpr WPARAM kCodeChartsReloaded = 38;
constexpr WPARAM kCodeQuotesReloaded = 1;
constexpr WPARAM kCodeColumnsChanged = 17;
constexpr UINT kCmdSystemPage = 32980;
constexpr UINT kCmdSystemPage2 = 33227;
constexpr UINT kCmdNextPage = 32974;
constexpr int kLastPageCommand = 40999;
constexpr UINT kTextAskSaveNewLayout = 4964;
constexpr UINT kTextNotice = 4744;
constexpr UINT kCmdManageLayouts = 33206;
constexpr UINT kTickViewId = 102;
constexpr int kDefaultFirstProduct = 3223601;
constexpr double kTickViewRatio = 0.8;
constexpr int kLeftSplitWidth = 300;
constexpr int kTopSplitHeight = 310;
constexpr int kLeftSplitThickness = 2;
// Split rectangles outside this range are damaged; the layout gives every split its place anyway.
constexpr int kMaxCoordinate = 1 << 16;

// Deletes a subtree built by the loader, destroying its windows.
void DeleteNode(ITreeNode* pNode) {
    // The window is destroyed while the pane object is still whole, so the handlers of its derived
    // class can still run; the memory is released after that.
    if (IBusinessWnd* wnd = CBusinessWndTree::LeafWnd(pNode))
        if (wnd->GetSafeHwnd())
            wnd->DestroyWindow();
    delete pNode;
}

// Gives an empty string when the text table does not exist, which is why callers test the result
// before they use it as a name.
CString LoadText(UINT nID) {
    CTextRes* texts = CTextRes::GetInstance();
    return texts ? texts->LoadStringW(nID, 1) : CString();
}

// The deposit button's caption in the interface's language, as the tool bar captions its buttons.
CString DepositCaption(int slot) {
    const CClientConfig* config = CClientConfig::GetInstance();
    switch (CLangPublic::GetInstance()->m_nLangType) {
    case LANG_ENGLISH:
        return config->GetToolbarButtonNameW(slot);
    case LANG_TRADITIONAL_CHINESE:
        // A missing Traditional caption falls back to the W name, so the menu item does not end up
        // blank.
        if (CString caption = config->GetToolbarButtonNameT(slot); !caption.IsEmpty())
            return caption;
        return config->GetToolbarButtonNameW(slot);
    default:
        return config->GetToolbarButtonName(slot);
    }
}

// The report list's category tabs the default page steps through, in this order: the last that exists ends selected.
// Their names are the texts 虚拟货币, 外汇, 商品, 指数 and 股票.
constexpr CReportView::CategoryTab kDefaultCategoryTabs[] = {
    {64941, 0x80306}, {120, 0x80302}, {122, 0x80304}, {123, 0x80305}, {33990, 0x80307}};

} // namespace

IMPLEMENT_DYNCREATE(CMainView, CView)

void CMainView::AddDefaultCategoryTabs(CReportView* pReport) {
    pReport->AddCategoryTabs(kDefaultCategoryTabs);
}

CMainView::CMainView() {
    m_wndTree.m_pParentWnd = this;
}

CMainView::~CMainView() {
    if (GetSafeHwnd())
        DestroyWindow();
    // A view that had no window got no OnDestroy, so its tree is released here. After an OnDestroy
    // the root is already null and there is no tree left to delete.
    ClearLayout();
}

void CMainView::OnDraw(CDC* pDC) {
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, CColorManager::GetInstance()->GetColor(kViewBackgroundEntry));
}

int CMainView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The view does not work without a main menu: -1 makes the creation of its window fail. A
    // missing pane manager, in contrast, is merely logged, and the view carries on without the
    // band.
    if (!LoadLangMainMenu())
        return -1;
    CLangPublic::GetInstance()->AddWnd(m_hWnd);
    if (!m_wndPaneManager.Create(this, this))
        WriteLog(1, u"main view: the pane manager could not be made");
    CConfig::GetInstance()->AddWnd(m_hWnd);
    CData::GetInstance()->m_zixuan.AddWnd(m_hWnd); // the watch-list store's changes
    LoadBusinessWndResources();
    LoadTradeLineResources();
    // The drawing layers' cursors and the chart panes' images, once for the program.
    CDrawLayer::LoadCursors(CKlineDrawLayer::s_kind);
    CDrawLayer::LoadCursors(CFenShiDrawLayer::s_kind);
    CDrawLayer::LoadCursors(CTickDrawLayer::s_kind);
    CKLineWnd::LoadPaneImages();
    return 0;
}

BOOL CMainView::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (RunViewCommand(LOWORD(wParam)))
        return TRUE;
    return CView::OnCommand(wParam, lParam);
}

// Decides which ids the view claims. OnCmdMsg reports each of them as handled, so this test and
// the branches of RunViewCommand must be changed together: an id added there alone is not reached,
// and one added here alone is swallowed.
BOOL CMainView::IsViewCommand(UINT nID) {
    return nID == kCmdPrint || nID == kCmdPrintPreview || nID == kCmdSaveLayout || nID == kCmdManageLayouts ||
           nID == kCmdPeriodOrder || nID == kCmdNewLayout || nID == kCmdSystemPage || nID == kCmdSystemPage2 ||
           nID == kCmdNextPage || (nID >= kFirstPageCommand && nID <= kLastPageCommand) || IsLayoutCommand(nID) ||
           IsWindowCommand(nID) || (nID >= kFirstPageMenuCommand && nID <= kLastPageMenuCommand);
}

// Carries out a command that IsViewCommand accepts and returns FALSE for the rest. Both entry
// points, OnCommand and OnCmdMsg, come through here, so a command behaves the same from either.
BOOL CMainView::RunViewCommand(UINT nID) {
    if (!IsViewCommand(nID))
        return FALSE;
    if (nID == kCmdPrint || nID == kCmdPrintPreview) {
        OnFilePrint(nID == kCmdPrintPreview);
    } else if (nID == kCmdSaveLayout || nID == kCmdManageLayouts) {
        OpenPageManager(nID == kCmdSaveLayout);
    } else if (nID == kCmdPeriodOrder) {
        CDlgZhouQiCiXu dlg(this);
        dlg.DoModal();
    } else if (nID == kCmdNewLayout) {
        NewLayout();
    } else if (nID == kCmdSystemPage || nID == kCmdSystemPage2) {
        ShowSystemPage(nID == kCmdSystemPage2);
    } else if (nID == kCmdNextPage || (nID >= kFirstPageCommand && nID <= kLastPageCommand)) {
        if (nID == kCmdNextPage && ++m_nPageCounter > kFirstPageCommand + static_cast<int>(m_lstPages.size()))
            m_nPageCounter = kFirstPageCommand;
        RefreshFrameLayout();
        TellStatusBarPageName(m_strPageName);
    } else if (nID >= kFirstPageMenuCommand && nID <= kLastPageMenuCommand) {
        LoadPageFromMenu(nID);
    } else if (!OnLayoutCommand(nID)) {
        // Reached by ids that OnLayoutCommand declines. IsViewCommand has already limited these to
        // the known ones.
        OnWindowCommand(nID);
    }
    return TRUE;
}

INT_PTR CMainView::OpenPageManager(BOOL bSaveMode) {
    CPageManage dlg(this);
    dlg.m_bSaveMode = bSaveMode ? 1 : 0;
    return dlg.DoModal();
}

BOOL CMainView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The view's own commands, as the frame routes them from the menus and keys. A drawing command shows the
    // frame's drawing-tool bar when it is hidden.
    if (nCode == CN_COMMAND && !pHandlerInfo && nID >= kFirstDrawToolCommand && nID <= kLastDrawToolCommand) {
        // The cast gives null when the parent is not the main frame, and the bar is then left
        // alone. There is no return in this block: the drawing command itself still travels
        // through the routing below.
        auto* frame = dynamic_cast<CMainFrame*>(GetParent());
        if (frame && frame->GetToolDrawLineWnd() && !frame->GetToolDrawLine().IsBarVisible()) {
            frame->GetToolDrawLine().ShowBar(TRUE);
            m_bControlBar = TRUE;
        }
    }
    if (nCode == CN_COMMAND && IsViewCommand(nID)) {
        // With pHandlerInfo set, the framework merely asks whether a handler exists, as it does to
        // enable menu items. The target is filled in and the command must not run.
        if (pHandlerInfo)
            pHandlerInfo->pTarget = this;
        else
            RunViewCommand(nID);
        return TRUE;
    }
    if (nCode == CN_UPDATE_COMMAND_UI && !pHandlerInfo && OnUpdateViewCommand(nID, static_cast<CCmdUI*>(pExtra)))
        return TRUE;
    return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Takes the view down in dependency order: the preview and the picture capture end first, the page
// list is saved, the panes go, and then the resources those panes use are freed.
void CMainView::OnDestroy() {
    EndPrintPreview();
    EndPictureCapture(FALSE);
    // Without this flag a view that closed before LoadPageList ran would overwrite the stored
    // pages with its empty list.
    if (m_bPageListLoaded) {
        const CString latest = LoadText(kTextLatestPage);
        for (_LayoutInfo& page : m_lstPages)
            if (!latest.IsEmpty() && page.strName == latest)
                page.strName = kLatestPage;
        if (CRudevaVidov* db = CRudevaVidov::GetInstance())
            db->SaveUserAllLayoutBlobInfo(kLayoutPageType, m_lstPages);
    }
    // The panes must be gone before the images and cursors they draw with are released in the
    // lines below.
    ClearLayout();
    FreeBusinessWndResources();
    FreeTradeLineResources();
    CDrawLayer::DestroyCursors(CKlineDrawLayer::s_kind);
    CDrawLayer::DestroyCursors(CFenShiDrawLayer::s_kind);
    CDrawLayer::DestroyCursors(CTickDrawLayer::s_kind);
    // The frame's menu bar lets go of the menu before it goes.
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParent()))
        if (CMenuBar* bar = frame->GetCommandBars() ? frame->GetCommandBars()->GetMenuBar() : nullptr)
            bar->SetMenu(nullptr);
    m_menuMain.DestroyMenu();
    CView::OnDestroy();
}

// ---- data notifications --------------------------------------------------------------------------------------

LRESULT CMainView::OnDataNotify(WPARAM nCode) {
    // Acts on the data notifications by code and returns 0, except for mini-mode data, where the
    // result of the forwarding is returned. Codes not listed have no effect on the view.
    switch (nCode) {
    case kCodeMiniModeData:
        if (TradeModule::GetInstance()->HasController() && TradeModule::GetInstance()->m_bMiniMode)
            return ForwardDataUpdateToMiniMode(static_cast<int>(nCode));
        break;
    case kCodeRefreshCharts: {
        IBusinessWnd* active = IBusinessWnd::GetActiveBusinessWnd();
        // An active quote list also has the frame's menu and layout refreshed. The registered
        // charts are refreshed with an active window of whatever type, but not when there is none.
        if (active && active->GetType() == 1)
            RefreshFrameLayout();
        if (active)
            for (const auto& [number, chart] : m_wndTree.GetRegisteredViews())
                chart->Refresh();
        break;
    }
    case DATA_CODE_SCHEME:
        Invalidate(TRUE);
        break;
    case kCodeLanguage: {
        CConfig::GetInstance()->RefreshTexts(); // the period and hot-key names of the language
        LocalizeLatestPageName();
        ReloadMainMenu();
        CKLineData& bars = CData::GetInstance()->m_kline;
        {
            // The inner braces end the lock right after the formula groups are rebuilt, so the
            // menu work that follows does not run while the chart data is held.
            CMyLock lock(&bars.m_lock);
            RebuildFormulaGroupList(bars.m_listFormula);
        }
        // The value -1 discards the remembered kind of chart menu before the active window is
        // handled again, since the main menu has just been reloaded.
        m_nChartMenuKind = -1;
        OnActiveWndChanged();
        if (CTextRes* texts = CTextRes::GetInstance())
            texts->SetLangType(CLangPublic::GetInstance()->m_nLangType);
        break;
    }
    case kCodeQuotesReset:
    case kCodeAllInvalid:
        // Posted to the main chart host, so the reload runs from the message loop and not inside
        // this notification.
        if (CKLineView* main = m_wndTree.m_pMainKLineView; main && main->GetSafeHwnd() && main->GetType() == 2)
            main->PostMessage(WM_DATA_CHANGED, kCodeChartReload, 0);
        break;
    default:
        break;
    }
    return 0;
}

// ---- the pane area and the edge strips ----------------------------------------------------------------------

void CMainView::SetBottomReserve(int nHeight) {
    // The view and the tree must hold the same height: the view places the docked band with it,
    // and the tree keeps its panes clear of that band. The layout runs after both are set.
    m_nPaneHeight = nHeight;
    m_wndTree.m_nBottomReserve = nHeight;
    LayoutPaneArea();
}

// Computes the four edge strips and the docked band from the client area, moves the pane manager
// into the band and lets the tree lay out again. It can run before the window exists and then does
// nothing.
void CMainView::LayoutPaneArea() {
    if (!GetSafeHwnd())
        return;
    CRect rc;
    GetClientRect(&rc);
    const int h = m_nPaneHeight;
    // For a client area of 1000 by 600 and a band of 30, bottom is 569: the left strip covers x 1
    // to 3 and y 3 to 567, the bottom strip y 567 to 569, and the band starts at y 570.
    const int bottom = rc.bottom - 1 - h;
    m_rcStrips[0].SetRect(rc.left + 1, rc.top + 3, rc.left + 3, bottom - 2);
    m_rcStrips[1].SetRect(rc.left + 3, bottom - 2, rc.right - 3, bottom);
    m_rcStrips[2].SetRect(rc.right - 3, rc.top + 3, rc.right - 1, bottom - 2);
    m_rcStrips[3].SetRect(rc.left + 3, rc.top + 1, rc.right - 3, rc.top + 3);
    // The band reaches one pixel beyond the client area at the left, the right and the bottom, so
    // its outer edge is clipped there.
    m_rcPaneArea.SetRect(rc.left - 1, rc.bottom - h, rc.right + 1, rc.bottom + 1);
    // A floating pane manager keeps its own place; moving it into the band here would dock it on
    // the next resize. At height 0 a docked one is hidden.
    if (m_wndPaneManager.GetSafeHwnd() && !m_bPaneFloating) {
        m_wndPaneManager.MoveWindow(&m_rcPaneArea);
        m_wndPaneManager.ShowWindow(h > 0 ? SW_SHOW : SW_HIDE);
        m_wndPaneManager.Invalidate();
    }
    if (m_wndTree.m_pRoot)
        m_wndTree.RecalcLayout(nullptr);
}

// A resize keeps the docked band: the strips and the pane area follow the band's height as it is.
void CMainView::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    LayoutPaneArea();
}

// ---- main menu ----------------------------------------------------------------------------------------------

BOOL CMainView::LoadLangMainMenu() {
    // The freshly loaded menu has no chart pop-up, so the trade pop-up is back at its original
    // position and the chart position is marked as unused.
    m_nTradePopupPos = kTradePopupPos;
    m_nChartPopupPos = -1;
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
    default:
        break;
    }
    // The new menu is loaded into a local object, and the old one is destroyed after the load has
    // succeeded. Detach hands the handle over, so the local object does not destroy it on return.
    CMenu menu;
    if (menuId == 0 || !menu.LoadMenu(menuId)) {
        WriteLog(1, u"main view: no main menu for language %d", CLangPublic::GetInstance()->m_nLangType);
        AfxMessageBox(LoadResText(kTextMenuLoadFailed));
        return FALSE;
    }
    m_menuMain.DestroyMenu();
    m_menuMain.Attach(menu.Detach());
    m_bFirstItemRemoved = FALSE;
    if (CClientConfig::GetInstance()->GetFuncCtl(CLIENT_FUNCCTL_ONLYCHSIMPLE))
        m_menuMain.DeleteMenu(kCommandTraditional, MF_BYCOMMAND);
    // A tool-bar slot of the deposit button puts it in the trade pop-up under the slot's caption.
    if (const int slot = CClientConfig::GetInstance()->FindToolbarSlot(); slot > 0)
        if (CMenu* trade = m_menuMain.GetSubMenu(m_nTradePopupPos);
            trade && trade->GetMenuItemCount() > kDepositItemPos)
            if (const CString caption = DepositCaption(slot); !caption.IsEmpty())
                trade->ModifyMenu(static_cast<UINT>(kDepositItemPos), MF_BYPOSITION | MF_STRING, kCmdDeposit, caption);
    // The frame receives the bare handle, while m_menuMain remains its owner. That is why
    // OnDestroy detaches the menu bar before it destroys the menu.
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParent()))
        frame->SetMainMenu(m_menuMain.m_hMenu);
    return TRUE;
}

// Puts a chart menu into the main menu and records where it went. It fails without a main menu or
// pop-up handle, and also while a chart pop-up is already in place, so one must be removed before
// another is inserted.
BOOL CMainView::InsertChartPopup(HMENU hPopup, const CString& strCaption) {
    if (!m_menuMain.m_hMenu || !hPopup || m_nChartPopupPos >= 0)
        return FALSE;
    if (!m_menuMain.InsertMenu(kChartPopupPos, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(hPopup),
                               strCaption))
        return FALSE;
    m_nChartPopupPos = kChartPopupPos;
    // The trade pop-up lies behind the inserted one and moves one place to the right. Code that
    // looks it up by position depends on this number.
    ++m_nTradePopupPos;
    return TRUE;
}

void CMainView::RemoveChartPopup() {
    if (m_nChartPopupPos < 0)
        return;
    // RemoveMenu takes the pop-up out without destroying it, unlike DeleteMenu, so the handle
    // given to InsertChartPopup stays valid.
    m_menuMain.RemoveMenu(static_cast<UINT>(m_nChartPopupPos), MF_BYPOSITION);
    m_nChartPopupPos = -1;
    m_nTradePopupPos = kTradePopupPos;
}

void CMainView::ResetChartPopup() {
    RemoveChartPopup();
    m_nChartMenuKind = -1;
}

HWND CMainView::GetToolStripWnd() const {
    return m_pToolsView ? m_pToolsView->m_hStrip : nullptr;
}

// ---- saving ------------------------------------------------------------------------------------------------

std::vector<BYTE> CMainView::BuildLayoutBlob() {
    ITreeNode* root = m_wndTree.m_pRoot;
    // A view without a tree gives an empty blob, and an empty blob does not load as a page.
    if (!root)
        return {};
    // The tree states its size first and then writes itself into a buffer of exactly that size.
    // GetSaveSize and Save must therefore agree for every node type, or Save would run past the
    // end.
    std::vector<BYTE> blob(static_cast<std::size_t>(root->GetSaveSize()), 0);
    int index = 0;
    root->Save(blob.data(), index);
    return blob;
}

// Stores the present tree under a name and returns the store's result, or 0 when there is no tree
// or no store. The size is reported through pSize as soon as the blob exists, so a filled *pSize
// does not prove that the page was saved.
int CMainView::SaveLayout(const CString& strName, int nOrder, int nFlag, int* pSize) {
    if (!m_wndTree.m_pRoot)
        return 0;
    const std::vector<BYTE> blob = BuildLayoutBlob();
    if (pSize)
        *pSize = static_cast<int>(blob.size());
    CRudevaVidov* db = CRudevaVidov::GetInstance();
    if (!db)
        return 0;
    return db->SavUserLayoutBlobInfo(kLayoutPageType, strName, nOrder, nFlag, blob.data(),
                                     static_cast<int>(blob.size()));
}

// Keeps the system page with the trader's changes, under a page type of its own so that it does
// not show up among the saved pages. It must be called before ClearLayout or LoadLayout, as it
// reads the live tree, and it does nothing while another page is shown.
void CMainView::SaveStartPage() {
    if (!m_bStartPageShown || !m_wndTree.m_pRoot)
        return;
    const std::vector<BYTE> blob = BuildLayoutBlob();
    CRudevaVidov* db = CRudevaVidov::GetInstance();
    if (!db ||
        !db->SavUserLayoutBlobInfo(kStartPageType, kStartPageName, 0, 0, blob.data(), static_cast<int>(blob.size())))
        WriteLog(1, u"MainView: the system page as left was not kept (%d bytes)", static_cast<int>(blob.size()));
}

// Restores what SaveStartPage kept. FALSE tells the caller to build the system page itself; by
// then LoadLayout may already have cleared the view.
BOOL CMainView::LoadStartPage() {
    CRudevaVidov* db = CRudevaVidov::GetInstance();
    int size = 0;
    // The first call passes no buffer and asks for the size; the second fills a buffer of that
    // length.
    if (!db || !db->LoadUserLayoutBlobInfo(kStartPageType, kStartPageName, nullptr, size) || size <= 0)
        return FALSE;
    std::vector<BYTE> blob(static_cast<std::size_t>(size));
    // The size comes back a second time and is checked again: a value larger than the buffer would
    // make LoadLayout read beyond it.
    if (!db->LoadUserLayoutBlobInfo(kStartPageType, kStartPageName, blob.data(), size) || size <= 0 ||
        static_cast<std::size_t>(size) > blob.size())
        return FALSE;
    if (!LoadLayout(blob.data(), size)) {
        WriteLog(1, u"MainView: the system page as left does not read; it is built anew");
        return FALSE;
    }
    return TRUE;
}

// Remembers the page as it was just shown, name and blob together. The Traditional name of the
// latest page is turned into the stored Simplified one.
void CMainView::SnapshotLayout() {
    if (!m_wndTree.m_pRoot)
        return;
    m_strSnapshotName = m_strPageName == CString(kLatestPageBig5) ? CString(kLatestPage) : m_strPageName;
    m_snapshot = BuildLayoutBlob();
}

// ---- loading -----------------------------------------------------------------------------------------------

IBusinessWnd* CMainView::CreateBusinessWnd(const BYTE* pRecord, int nSize) {
    // A record shorter than its header cannot be read, so it is refused before a field is touched.
    // From here on the pane is created by kind, given a window, and filled from the whole record.
    if (!pRecord || nSize < BusinessWndState::kHeaderSize)
        return nullptr;
    BusinessWndState header;
    header.ReadHeader(pRecord, static_cast<std::size_t>(nSize));
    // The smart pointer deletes the pane on the failure path below; on success release() passes it
    // to the tree. A kind that is not listed becomes an empty pane, so the rest of the page can
    // still load.
    std::unique_ptr<IBusinessWnd> wnd;
    if (header.nKind == 1)
        wnd = std::make_unique<CReportView>();
    else if (header.nKind == 2)
        wnd = std::make_unique<CKLineView>();
    else if (header.nKind == CFenbiView::kType)
        wnd = std::make_unique<CFenbiView>();
    else if (header.nKind == kToolStripKind)
        wnd = std::make_unique<CToolsView>();
    else
        wnd = std::make_unique<CEmptyPane>();
    if (header.nMaximized) {
        wnd->m_nMaximized = 1;
        // Set before the window is created, so the failure path below has to take it back;
        // otherwise the tree would point to a deleted pane. If several records carry the flag, the
        // last one read wins.
        m_wndTree.m_pMaximizedWnd = wnd.get();
    }
    if (!GetSafeHwnd() || !wnd->CreatePane(this, CRect(0, 0, 10, 10), BUSINESS_WND_ID)) {
        if (m_wndTree.m_pMaximizedWnd == wnd.get())
            m_wndTree.m_pMaximizedWnd = nullptr;
        return nullptr;
    }
    // A quote list has the default page's tabs before its record picks one by position.
    if (auto* report = dynamic_cast<CReportView*>(wnd.get()))
        AddDefaultCategoryTabs(report);
    // The state is applied to a pane that already has its window. nSize bounds what may be read
    // from the record.
    wnd->RestoreState(pRecord, nSize);
    // A restored chart host hears trade events like one made new.
    if (auto* chart = dynamic_cast<CKLineView*>(wnd.get()))
        m_wndTree.Register(chart);
    return wnd.release(); // owned by the tree node it becomes
}

// Reads one node at nOffset and, for a split, its two children by recursion, the first child's
// bytes before the second's. nOffset moves on past what was read, which is how the second child
// finds its start. On failure the result is null, subtrees already built are deleted, and *pWhy
// holds the reason.
ITreeNode* CMainView::LoadLayoutNode(const BYTE* pBlob, int nSize, int& nOffset, int nDepth, const char16_t** pWhy) {
    auto fail = [pWhy](const char16_t* why) -> ITreeNode* {
        // The first reason is kept. It comes from the place where reading stopped, and the levels
        // above must not replace it.
        if (pWhy && !*pWhy)
            *pWhy = why;
        return nullptr;
    };
    // The depth comes from the stored data, so it is limited before the recursion can exhaust the
    // stack.
    if (nDepth > kMaxLayoutDepth)
        return fail(u"the tree is too deep");
    if (nOffset < 0 || nOffset >= nSize)
        return fail(u"the blob ends before a node");
    const BYTE tag = pBlob[nOffset];
    // The bytes that remain behind the tag: with nSize 500 and nOffset 100, left is 399. A window
    // record with a total of 250 then fits and moves nOffset to 351.
    const int left = nSize - nOffset - 1;
    const BYTE* body = pBlob + nOffset + 1;
    if (tag == kWindowTag) {
        if (left < BusinessWndState::kHeaderSize)
            return fail(u"a window record is cut short");
        const int total = GetStateInt(body + BusinessWndState::kOffTotalSize);
        // The stored total is checked at both ends. A smaller one would not hold the header, and a
        // larger one would let the pane read past the blob.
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
    // This has to be caught before the clamp below, because clamping a value that is not a number
    // leaves it as it is.
    if (!std::isfinite(record.dRatio))
        return fail(u"a split ratio is not a number");
    nOffset += 1 + SplitRecord::kSize;
    ITreeNode* first = LoadLayoutNode(pBlob, nSize, nOffset, nDepth + 1, pWhy);
    if (!first)
        return nullptr;
    ITreeNode* second = LoadLayoutNode(pBlob, nSize, nOffset, nDepth + 1, pWhy);
    if (!second) {
        // The first half already has windows but no parent node yet, so nobody else would release
        // it.
        DeleteNode(first);
        return nullptr;
    }
    RECT rect = record.rect;
    for (LONG* v : {&rect.left, &rect.top, &rect.right, &rect.bottom})
        *v = std::clamp<LONG>(*v, -kMaxCoordinate, kMaxCoordinate);
    // Keeps the divider within its permitted range: a stored ratio of 1.7 becomes 1.0, and one
    // below kMinRatio is raised to it.
    const double ratio = std::clamp(record.dRatio, CSeparateBar::kMinRatio, 1.0);
    return new CSeparateBar(rect, record.nDirection, first, second, nullptr, 0, ratio); // owned by the tree
}

// Replaces the current page by the one in the blob and returns 1, or 0 on failure. The old page is
// cleared before the blob is examined, so after a 0 the view is empty and the caller must put up
// something else, as ShowSystemPage and LoadStartupPage do.
int CMainView::LoadLayout(const BYTE* pBlob, int nSize) {
    ClearLayout();
    if (!pBlob || nSize <= 0) {
        WriteLog(1, u"Layout: the page is empty and was not loaded");
        return 0;
    }
    int offset = 0;
    const char16_t* why = nullptr;
    ITreeNode* root = LoadLayoutNode(pBlob, nSize, offset, 0, &why);
    if (!root) {
        // A maximized pane may have been made before a later record failed, and it was then
        // deleted with its subtree. The pointer would otherwise refer to freed memory.
        m_wndTree.m_pMaximizedWnd = nullptr;
        WriteLog(1, u"Layout: the page was not loaded (%s at byte %d of %d)", CString(why ? why : u"?"), offset, nSize);
        return 0;
    }
    m_wndTree.m_pRoot = root;
    // A root that is itself a window is the page's sole pane. The value 0 marks it so, and the
    // frame then disables the close command for it.
    if (IBusinessWnd* leaf = CBusinessWndTree::LeafWnd(root))
        leaf->m_nSoleRoot = 0;
    IBusinessWnd* maximized = m_wndTree.m_pMaximizedWnd;
    if (maximized && maximized->GetSafeHwnd()) {
        // The whole tree is hidden first and the maximized pane shown after that; the other order
        // would hide that pane too.
        root->Show(SW_HIDE);
        maximized->ShowWindow(SW_SHOW);
    }
    // Runs before a pane is activated, so the pointers to the quote list, the tick view and the
    // tool strip, and the column widths, are in place by then.
    TakeDefaultPagePanes();
    if (maximized && maximized->GetSafeHwnd())
        IBusinessWnd::SetActiveBusinessWnd(maximized);
    else
        root->ActivateFirst();
    return 1;
}

// Empties the page. The pointers into the tree are dropped first, the panes being dragged, hovered
// or maximized and the active one among them, so nothing refers to a pane while it is destroyed.
// It can be called with no page loaded.
void CMainView::ClearLayout() {
    m_pToolsView = nullptr;
    m_pHoverBar = nullptr;
    m_pDragBar = nullptr;
    m_bDragging = FALSE;
    m_wndTree.m_pMaximizedWnd = nullptr;
    IBusinessWnd::SetActiveBusinessWnd(nullptr);
    m_wndTree.RemoveAll();
    m_wndTree.ClearLinkedViews();
    ITreeNode* root = m_wndTree.m_pRoot;
    // The root is detached before it is deleted: code that runs while the windows are being
    // destroyed then finds no tree instead of a half-deleted one.
    m_wndTree.m_pRoot = nullptr;
    if (root)
        DeleteNode(root);
}

// ---- the page list -----------------------------------------------------------------------------------------

BOOL CMainView::IsLatestPageName(const CString& strName) {
    // An empty name is refused first, since a language table without this text might otherwise
    // match it.
    if (strName.IsEmpty())
        return FALSE;
    if (strName == CString(kLatestPage) || strName == CString(kLatestPageBig5))
        return TRUE;
    // The list shows the latest page under its name in the interface language, whichever language that was.
    CTextRes* texts = CTextRes::GetInstance();
    for (int language = LANG_SIMPLIFIED_CHINESE; language <= LANG_ENGLISH; ++language)
        if (const CLangTable* table = texts->GetTable(language); table && table->GetString(kTextLatestPage) == strName)
            return TRUE;
    return FALSE;
}

// Gives a saved page its stored order number. An unknown name gets the number of pages in the
// list, so with 4 pages a new one gets 4.
int CMainView::GetPageOrder(const CString& strName) const {
    for (const _LayoutInfo& page : m_lstPages)
        if (page.strName == strName)
            return page.nId;
    return static_cast<int>(m_lstPages.size());
}

// Makes the named page the one LoadStartupPage opens. The name is looked up before anything
// changes, so an unknown one returns 0 and leaves the earlier default in force; on success the
// marks of the other pages are cleared.
int CMainView::SetDefaultPage(const CString& strName) {
    const bool found = std::any_of(m_lstPages.begin(), m_lstPages.end(),
                                   [&](const _LayoutInfo& page) { return page.strName == strName; });
    if (!found)
        return 0;
    for (_LayoutInfo& page : m_lstPages)
        page.nExtra = page.strName == strName ? 1 : 0;
    return 1;
}

void CMainView::SetPageList(const CLayoutInfoList& lst) {
    // Takes over at most kMaxPages entries, and a longer list loses its tail. The minimum also
    // keeps the end iterator inside a shorter list.
    m_lstPages.assign(lst.begin(), lst.begin() + std::min<std::size_t>(lst.size(), kMaxPages));
}

// Shows the latest page under its name in the current language. The search stops at the first
// match. An empty text leaves the old name standing, so the entry does not become nameless.
void CMainView::LocalizeLatestPageName() {
    for (_LayoutInfo& page : m_lstPages) {
        if (IsLatestPageName(page.strName)) {
            const CString localized = LoadText(kTextLatestPage);
            if (!localized.IsEmpty())
                page.strName = localized;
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
    // Set once the store has been asked, even if it held no pages. From now on OnDestroy may write
    // the list back.
    m_bPageListLoaded = TRUE;
    LocalizeLatestPageName();
}

// ---- default pages ------------------------------------------------------------------------------------------

namespace {

// The first product to show: the dictionary's (the configured [CONFIGVALUE] firstqueryid when it is tradable, else
// the first tradable one), else the configured one while the dictionary is empty.
int FirstProduct() {
    const int first = CData::GetInstance()->m_dict.GetFirstQueryCode();
    return first != 0 ? first
                      : CClientConfig::GetInstance()->GetIniInt(u"CONFIGVALUE", u"firstqueryid", kDefaultFirstProduct);
}

// A column of the default page collapsed (shown 0) or expanded again (shown 1, after a collapse), then laid out.
void ShowColumn(CBusinessWndTree& tree, IBusinessWnd* pColumn, int nShown) {
    if (!pColumn)
        return;
    // The tests on m_bCollapsed keep the saved width intact. A column of 300 collapses to width 1
    // with 300 remembered; a second collapse does nothing, where it would otherwise remember 1 and
    // the column could not be opened again.
    ITreeNode* node = pColumn;
    if (nShown == 0 && !node->m_bCollapsed) {
        node->m_nSavedWidth = node->m_nFixedWidth;
        node->m_bCollapsed = 1;
        node->m_nFixedWidth = 1;
    } else if (nShown == 1 && node->m_bCollapsed) {
        node->m_nFixedWidth = node->m_nSavedWidth;
        node->m_bCollapsed = 0;
    }
    // The node is laid out itself, and then its parent, which has to share out the space gained or
    // lost between its two halves.
    tree.RecalcLayout(node);
    if (node->m_pParent)
        tree.RecalcLayout(node->m_pParent);
}

// For a pane that is not yet part of the tree: until it becomes a node its creator owns it and
// must release both window and object.
void DestroyPane(IBusinessWnd* pWnd) {
    if (!pWnd)
        return;
    if (pWnd->GetSafeHwnd())
        pWnd->DestroyWindow();
    delete pWnd;
}

} // namespace

// Finds the special panes of a loaded page and restores what the blob does not settle: the fixed
// widths, the strip's height, the collapsed columns and the tick view's product. Where a kind
// occurs more than once, the first in the tree is taken; a missing one leaves a null pointer.
void CMainView::TakeDefaultPagePanes() {
    ITreeNode* root = m_wndTree.m_pRoot;
    std::vector<IBusinessWnd*> reports, ticks, strips;
    CBusinessWndTree::CollectWndsOfType(root, 1, reports);
    CBusinessWndTree::CollectWndsOfType(root, CFenbiView::kType, ticks);
    CBusinessWndTree::CollectWndsOfType(root, kToolStripKind, strips);
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    IBusinessWnd* report = reports.empty() ? nullptr : reports.front();
    auto* tick = ticks.empty() ? nullptr : static_cast<CFenbiView*>(ticks.front());
    m_wndTree.m_pReportView = report;
    m_wndTree.m_pTickView = tick;
    // The default page's left column: the quote list first in the root's left-right split of a page with the tick
    // view (the system page keeps the share its layout gives the list).
    auto* top = dynamic_cast<CSeparateBar*>(root);
    IBusinessWnd* column =
        tick && top && top->m_nDirection == 2 && report && top->m_pFirst == report ? report : nullptr;
    if (column) {
        top->m_nThickness = kLeftSplitThickness;
        // A stored width below kMinLeftWidth is raised to it, and without a stored width the
        // minimum itself is used, so the list cannot come back too narrow.
        const int left = std::max(habit->GetSettingInt(u"MainGrid", u"LeftFrameWidth", kMinLeftWidth), kMinLeftWidth);
        habit->m_nLeftFrameWidth = left;
        column->m_nFixedWidth = left;
    }
    if (tick)
        tick->m_nFixedWidth = kTickViewWidth;
    if (!strips.empty()) {
        m_pToolsView = static_cast<CToolsView*>(strips.front());
        m_pToolsView->m_nFixedHeight = CToolsView::kFixedHeight;
        CToolsView::LoadPriceLineFlags();
        CToolsView::LoadDealLineFlags();
    }
    // The tree is laid out at full widths first; the two calls below then collapse the columns the
    // user had hidden.
    m_wndTree.RecalcLayout(nullptr);
    ShowColumn(m_wndTree, column, habit->GetSettingInt(u"MainGrid", u"ReportViewShow", 1));
    ShowColumn(m_wndTree, tick, habit->GetSettingInt(u"MainGrid", u"FenbiViewShow", 1));
    if (!tick)
        return;
    // The tick view's record holds no product: it shows the one its linked charts show.
    std::vector<CKLineView*> charts;
    CollectKLineViews(charts);
    // Takes the first chart that is linked and has a product. If there is none, the tick view
    // keeps what it has.
    for (CKLineView* chart : charts)
        if (chart->m_nStateWord != 0 && chart->m_nCodeId != 0) {
            tick->SetSymbolWithKind(chart->m_nCodeId, chart->m_cMarket);
            break;
        }
}

// Builds the system page in code: quote list at the left, main chart with the tool strip in the
// middle, tick view beside it. Until a pane is attached to the tree this method owns it, so each
// early return releases the panes made so far. A tick view that cannot be created is left out and
// the page is built without it.
void CMainView::InitDefaultPage() {
    WriteLog(1, u"MainView::InitDefaultPage start.");
    ClearLayout();
    auto* report = new CReportView;
    if (!report->CreatePane(this, CRect(0, 0, 0, 0), BUSINESS_WND_ID)) {
        delete report;
        return;
    }
    report->SetListMode(1);
    CRect rc;
    GetClientRect(&rc);
    rc.DeflateRect(3, 3);
    auto* tools = new CToolsView;
    if (!tools->CreatePane(this, rc, kToolStripId)) {
        delete tools;
        DestroyPane(report);
        return;
    }
    tools->m_nFixedHeight = CToolsView::kFixedHeight;
    CToolsView::LoadPriceLineFlags();
    CToolsView::LoadDealLineFlags();
    m_wndTree.m_pParentWnd = this;
    m_wndTree.RemoveAll();
    CKLineView* main = m_wndTree.CreateKLineView(0, FALSE, 0, 1);
    if (!main) {
        DestroyPane(tools);
        DestroyPane(report);
        return;
    }
    m_wndTree.m_pMainKLineView = main;
    m_pToolsView = tools;
    // The ratio is the wanted width over the available one. A client width of 1206 leaves 1200
    // after the 3-pixel margins, and 300 / 1200 gives 0.25. Half is used when the width is not
    // positive, which also avoids a division by zero.
    const double leftRatio = rc.Width() > 0 ? static_cast<double>(kLeftSplitWidth) / rc.Width() : 0.5;
    m_wndTree.m_pRoot = new CSeparateBar(rc, 2, report, main, nullptr, kLeftSplitThickness, leftRatio);
    auto* tick = new CFenbiView;
    if (tick->CreatePane(this, rc, kTickViewId)) {
        // The tick view is split off first. The tool strip below then divides the main chart's
        // remaining node and does not run across the tick view.
        m_wndTree.SplitNode(main, tick, 2, kTickViewRatio);
    } else {
        delete tick;
        tick = nullptr;
    }
    // At least 1, because the next line divides by it. The ratio there leaves the strip its fixed
    // height and gives the chart the rest.
    const int h = rc.Height() > 0 ? rc.Height() : 1;
    m_wndTree.SplitNode(main, tools, 3, static_cast<double>(h - CToolsView::kFixedHeight) / h);
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    const int left = std::max(habit->GetSettingInt(u"MainGrid", u"LeftFrameWidth", kMinLeftWidth), kMinLeftWidth);
    habit->m_nLeftFrameWidth = left;
    report->m_nFixedWidth = left;
    if (tick)
        tick->m_nFixedWidth = kTickViewWidth;
    m_wndTree.m_pReportView = report;
    m_wndTree.m_pTickView = tick;
    // The extra charts are arranged around the main host, so the main host and the root must
    // already be set here.
    switch (habit->m_nChartMode) {
    case 1:
        m_wndTree.BuildChartLayout1();
        break;
    case 2:
        m_wndTree.BuildChartLayout2();
        break;
    default:
        m_wndTree.RemoveAllButMain();
        break;
    }
    if (m_wndTree.m_pMaximizedWnd && m_wndTree.m_pMaximizedWnd->GetSafeHwnd())
        IBusinessWnd::SetActiveBusinessWnd(m_wndTree.m_pMaximizedWnd);
    else
        m_wndTree.m_pRoot->ActivateFirst();
    m_wndTree.RecalcLayout(nullptr);
    AddDefaultCategoryTabs(report);
    report->SelectDefaultTab();
    m_wndTree.InitMainKLineView(FirstProduct());
    if (tick) {
        BYTE type[3] = {0, 0, 0};
        // The tick view gets the category bytes of the tab selected above, so this has to follow
        // SelectDefaultTab.
        report->GetCurrentTabType(type);
        tick->SetSymbolWithKind(FirstProduct(), type);
    }
    // The columns the user hid with the chart tool strip stay hidden.
    ShowColumn(m_wndTree, report, habit->GetSettingInt(u"MainGrid", u"ReportViewShow", 1));
    ShowColumn(m_wndTree, tick, habit->GetSettingInt(u"MainGrid", u"FenbiViewShow", 1));
    WriteLog(1, u"MainView::InitDefaultPage end.");
}

// A loaded layout does not say which chart is the main one, so the first chart in the tree takes
// that part. An existing main host is kept. FALSE means that the page has no chart.
BOOL CMainView::TakeMainChartHost() {
    if (m_wndTree.m_pMainKLineView)
        return TRUE;
    std::vector<IBusinessWnd*> charts;
    CBusinessWndTree::CollectWndsOfType(m_wndTree.m_pRoot, 2, charts);
    if (charts.empty())
        return FALSE;
    m_wndTree.m_pMainKLineView = static_cast<CKLineView*>(charts.front());
    return TRUE;
}

// Arranging the charts needs a main host, so a page without one is left as it was loaded.
void CMainView::ApplyChartModeToSystemPage() {
    if (!TakeMainChartHost())
        return;
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParent()))
        frame->ApplyChartMode();
}

// Builds the second system page: the quote list above, charts below, with no tick view and no tool
// strip. Unlike InitDefaultPage it uses the four-chart layout whatever the user's chart mode is.
void CMainView::InitDefaultPage2() {
    WriteLog(1, u"MainView::InitDefaultPage2 start.");
    ClearLayout();
    auto* report = new CReportView;
    if (!report->CreatePane(this, CRect(0, 0, 0, 0), BUSINESS_WND_ID)) {
        delete report;
        return;
    }
    CRect rc;
    GetClientRect(&rc);
    rc.DeflateRect(3, 3);
    m_wndTree.m_pParentWnd = this;
    m_wndTree.RemoveAll();
    // The clearing above removed the previous main chart host: the split gets a new one.
    CKLineView* main = m_wndTree.CreateKLineView(0, FALSE, 0, 1);
    if (!main) {
        DestroyPane(report);
        return;
    }
    m_wndTree.m_pMainKLineView = main;
    // A client height of 626 leaves 620 after the margins, and 310 / 620 puts the divider in the
    // middle.
    const double topRatio = rc.Height() > 0 ? static_cast<double>(kTopSplitHeight) / rc.Height() : 0.5;
    m_wndTree.m_pRoot = new CSeparateBar(rc, 1, report, main, nullptr, 0, topRatio);
    m_wndTree.m_pReportView = report;
    m_wndTree.BuildChartLayout2();
    if (m_wndTree.m_pMaximizedWnd && m_wndTree.m_pMaximizedWnd->GetSafeHwnd())
        IBusinessWnd::SetActiveBusinessWnd(m_wndTree.m_pMaximizedWnd);
    else
        m_wndTree.m_pRoot->ActivateFirst();
    m_wndTree.RecalcLayout(nullptr);
    report->SelectDefaultTab();
    // The main chart is marked as linked before it receives its product, so it follows later
    // choices made in the list.
    main->m_nStateWord = 1;
    m_wndTree.SetLinked(main, TRUE);
    const BYTE type[3] = {0x01, 0x03, 0x04};
    main->FollowSymbol(FirstProduct(), type);
}

void CMainView::NewLayout() {
    auto* frame = dynamic_cast<CMainFrame*>(GetParent());
    if (!frame || !frame->m_bFullScreen)
        RefreshFrameLayout();
    // The system page has to be stored while its tree still exists. The flag is then cleared, so
    // the empty page made below is not saved in its place.
    SaveStartPage();
    m_bStartPageShown = FALSE;
    ClearLayout();
    auto* pane = new CEmptyPane; // owned by the tree once it is the root
    if (pane->CreatePane(this, CRect(0, 0, 10, 10), BUSINESS_WND_ID)) {
        // This pane is the whole page, so it is marked as not closable, as LoadLayout does for a
        // single window.
        pane->m_nSoleRoot = 0;
        m_wndTree.m_pRoot = pane;
        m_wndTree.RecalcLayout(nullptr);
        pane->ActivateFirst();
    } else {
        delete pane;
    }
    m_strPageName = LoadText(kTextNewLayout);
    TellStatusBarPageName(m_strPageName);
    // Makes ShowSystemPage ask whether the new layout should be saved before it is replaced.
    m_bNewLayout = 1;
}

// Switches to the first or second system page. A new layout is offered for saving, the outgoing
// system page is stored, and then the default blob is loaded or, failing that, the page is built
// in code. The closing snapshot is taken after the layout is final.
void CMainView::ShowSystemPage(BOOL bSecond) {
    if (m_bNewLayout) {
        m_bNewLayout = 0;
        const CString question = LoadText(kTextAskSaveNewLayout);
        // A function set in m_fnMessageBox answers in place of the dialog. Its result is compared
        // with the same MSGBOX_FIRST value.
        const int answer = m_fnMessageBox ? m_fnMessageBox(question)
                                          : ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION, LoadText(kTextNotice));
        if (answer == MSGBOX_FIRST)
            OpenPageManager(TRUE);
        m_bNewLayout = 0;
    }
    auto* frame = dynamic_cast<CMainFrame*>(GetParent());
    if (frame && !frame->m_bFullScreen)
        frame->SetMainMenu(m_menuMain.m_hMenu);
    SaveStartPage();
    int size = 0;
    std::unique_ptr<unsigned char[]> blob = CConfig::GetInstance()->LoadDefaultParamBlob(size);
    if (blob && LoadLayout(blob.get(), size)) {
        // The system page comes with the user's chart mode, as at start.
        ApplyChartModeToSystemPage();
    } else {
        if (bSecond)
            InitDefaultPage2();
        else
            InitDefaultPage();
    }
    // Updated after the new tree stands. SaveStartPage above still needed the old value, which
    // described the outgoing page.
    m_bStartPageShown = !bSecond;
    TellStatusBarPageName(CTextRes::GetInstance()->LoadStringW(bSecond ? kTextSystemPage2 : kTextSystemPage, 1));
    RefreshFrameLayout();
    SnapshotLayout();
}

// Chooses the first page after start: the page marked as default, else the system page as the
// trader left it, else the default blob, else the page built in code. Each step is tried when the
// one before has failed, and a failed load leaves an empty view for the next.
void CMainView::LoadStartupPage() {
    m_nChartMenuKind = -1;
    CString name;
    for (const _LayoutInfo& page : m_lstPages)
        if (page.nExtra == 1) {
            name = page.strName;
            break;
        }
    // The list carries the localized name, while the blob is stored under the Simplified one, so
    // the name is translated back before the lookup.
    if (!name.IsEmpty() && IsLatestPageName(name))
        name = kLatestPage;
    BOOL shown = FALSE;
    if (!name.IsEmpty()) {
        int size = 0;
        std::unique_ptr<unsigned char[]> blob = CConfig::GetInstance()->LoadUserLayoutBlob(name, size);
        shown = blob && LoadLayout(blob.get(), size);
        if (!shown)
            WriteLog(1, u"MainView::LoadStartupPage: the default page [%s] cannot be shown; the system page follows",
                     name.GetString());
    }
    // Set from the outcome, not from the wish: when a default page fails to load, the system page
    // is what the user sees and what SaveStartPage should keep.
    m_bStartPageShown = !shown;
    if (!shown) {
        // The system page as the trader left it (its charts as they were, one closed or a pane split), else as the
        // system makes it in the user's chart mode.
        name = LoadText(kTextSystemPage);
        if (LoadStartPage()) {
            // Just the main host is looked up here. Applying the chart mode as well would undo the
            // arrangement the trader left.
            TakeMainChartHost();
        } else {
            int size = 0;
            std::unique_ptr<unsigned char[]> blob = CConfig::GetInstance()->LoadDefaultParamBlob(size);
            if (blob && LoadLayout(blob.get(), size))
                ApplyChartModeToSystemPage();
            else
                InitDefaultPage();
        }
    }
    TellStatusBarPageName(name);
    RefreshFrameLayout();
    SnapshotLayout();
}

// The name is kept in the view even when there is no status bar window to tell. SendMessage
// returns after the receiver has handled it, so the pointer into strName stays valid for the whole
// call.
void CMainView::TellStatusBarPageName(const CString& strName) {
    m_strStatusPageName = strName;
    auto* frame = dynamic_cast<CMainFrame*>(GetParent());
    if (frame && frame->GetStatusBar().m_hWnd)
        frame->GetStatusBar().SendMessage(WM_STATUSBAR_PAGE_NAME, 0, reinterpret_cast<LPARAM>(strName.GetString()));
}

// Gives the frame its menu again and recomputes its layout. It does nothing while the frame is
// hidden or in full screen, where setting the menu would disturb the covered screen.
void CMainView::RefreshFrameLayout() {
    auto* frame = dynamic_cast<CMainFrame*>(GetParent());
    if (!frame || !frame->IsWindowVisible() || frame->m_bFullScreen)
        return;
    frame->SetMainMenu(m_menuMain.m_hMenu);
    frame->RecalcLayout();
}

// ---- the product shown --------------------------------------------------------------------------------------

void CMainView::ReskinTree(ITreeNode* pNode) {
    if (!pNode)
        return;
    if (IBusinessWnd* wnd = CBusinessWndTree::LeafWnd(pNode)) {
        if (wnd->GetSafeHwnd())
            wnd->ApplySkin();
        return;
    }
    // A node that is not a window must be a split bar: the cast is unchecked, so a third kind of
    // node would need its own branch here and elsewhere.
    auto* bar = static_cast<CSeparateBar*>(pNode);
    ReskinTree(bar->m_pFirst);
    ReskinTree(bar->m_pSecond);
}

// Appends the page's chart hosts to out and does not clear it first, so callers pass an empty
// vector.
void CMainView::CollectKLineViews(std::vector<CKLineView*>& out) {
    std::vector<IBusinessWnd*> charts;
    CBusinessWndTree::CollectWndsOfType(GetRoot(), 2, charts);
    for (IBusinessWnd* wnd : charts)
        out.push_back(static_cast<CKLineView*>(wnd));
}

void CMainView::RefreshKLineSymbols() {
    std::vector<CKLineView*> charts;
    CollectKLineViews(charts);
    for (CKLineView* chart : charts) {
        if (!chart->GetSafeHwnd())
            continue;
        const int code = chart->m_nCodeId;
        // The bytes are copied because the first SetSymbol call below works on the same chart; the
        // second call must get the values from before it.
        const BYTE market[3] = {chart->m_cMarket[0], chart->m_cMarket[1], chart->m_cMarket[2]};
        // Setting product 0 first makes the following call a real change of product, so the chart
        // does not meet the code it already shows.
        chart->SetSymbol(0, market, -1);
        chart->SetSymbol(code, market, -1);
    }
}

// Has the page's panes take up their present products again: the tick view at once, by setting its
// own symbol anew, the charts and the quote list through posted messages that are handled later.
void CMainView::RefreshSymbolViews() {
    std::vector<IBusinessWnd*> ticks, reports;
    CBusinessWndTree::CollectWndsOfType(GetRoot(), 12, ticks);
    CBusinessWndTree::CollectWndsOfType(GetRoot(), 1, reports);
    if (!ticks.empty()) {
        auto* tick = static_cast<CFenbiView*>(ticks.front());
        tick->SetSymbol(tick->GetSymbol());
    }
    std::vector<CKLineView*> charts;
    CollectKLineViews(charts);
    for (CKLineView* chart : charts)
        if (chart->GetSafeHwnd())
            chart->PostMessage(WM_DATA_CHANGED, kCodeChartsReloaded, 0);
    if (!reports.empty() && reports.front()->GetSafeHwnd())
        reports.front()->PostMessage(WM_DATA_CHANGED, kCodeQuotesReloaded, 0);
}

// Redraws the first quote list at once and posts the column change, which it handles after this
// call has returned. A page without a list is left alone.
void CMainView::RefreshReportView() {
    std::vector<IBusinessWnd*> reports;
    CBusinessWndTree::CollectWndsOfType(GetRoot(), 1, reports);
    if (reports.empty() || !reports.front()->GetSafeHwnd())
        return;
    reports.front()->Refresh();
    reports.front()->PostMessage(WM_DATA_CHANGED, kCodeColumnsChanged, 0);
}

// Shows a product throughout the page: in the quote list unless bKeepList is set, in the tick
// view, and in the charts that follow. m_givenProducts remembers what each chart was last given,
// which is how a later call can tell a product chosen by the trader from one that was passed on
// from the list.
void CMainView::ShowSymbol(int nCodeId, int bKeepList) {
    std::vector<IBusinessWnd*> reports, ticks, charts;
    CBusinessWndTree::CollectWndsOfType(GetRoot(), 1, reports);
    CBusinessWndTree::CollectWndsOfType(GetRoot(), 12, ticks);
    CBusinessWndTree::CollectWndsOfType(GetRoot(), 2, charts);
    if (!bKeepList && !reports.empty())
        static_cast<CReportView*>(reports.front())->SelectSymbolInBlock(nCodeId);
    if (!ticks.empty())
        static_cast<CFenbiView*>(ticks.front())->SetSymbol(nCodeId);
    // The linked chart hosts, and any that shows no product yet, follow (with the quote list's category bytes when
    // the page has exactly one quote list).
    BYTE type[3] = {0, 0, 0};
    // Stays null when the page has no quote list or several of them, as there is then no single
    // category to pass on.
    const BYTE* pType = nullptr;
    if (reports.size() == 1) {
        static_cast<CReportView*>(reports.front())->GetCurrentTabType(type);
        pType = type;
    }
    // Hosts of the page only: a record of a host gone is dropped.
    std::erase_if(m_givenProducts, [&](const GivenProduct& given) {
        return std::none_of(charts.begin(), charts.end(),
                            [&](IBusinessWnd* wnd) { return wnd->GetSafeHwnd() == given.host; });
    });
    for (IBusinessWnd* wnd : charts) {
        auto* chart = static_cast<CKLineView*>(wnd);
        // An unlinked chart with a product of its own is left alone; an empty one is filled even
        // though it is not linked.
        if (chart->m_nStateWord == 0 && chart->m_nCodeId != 0)
            continue;
        auto given = std::find_if(m_givenProducts.begin(), m_givenProducts.end(),
                                  [&](const GivenProduct& entry) { return entry.host == wnd->GetSafeHwnd(); });
        // The choice counter is compared along with the code, so a trader who picks the same
        // product again still counts as having chosen. A chart without a record does not.
        const bool chosenSince = given != m_givenProducts.end() &&
                                 (chart->m_nCodeId != given->code || chart->m_nProductChoices != given->choices);
        if (bKeepList == kShowListPick && chosenSince)
            continue; // the trader's choice in the chart stays
        chart->FollowSymbol(nCodeId, pType);
        // Records what the chart holds after the call, not what was asked for. If the chart ended
        // up with another code, comparing with nCodeId next time would look like a choice by the
        // trader.
        const GivenProduct now{wnd->GetSafeHwnd(), chart->m_nCodeId, chart->m_nProductChoices};
        if (given == m_givenProducts.end())
            m_givenProducts.push_back(now);
        else
            *given = now;
    }
}
