// CMainView: layout editing. The layout requests of the business windows (close, maximise, restore, split,
// change kind, back), the new panes at an edge, the split bars' and the bottom strip's drag with its XOR
// tracking line, and the chart tool strip's hover.

#include <algorithm>

#include "charts/host/KLineView.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/UserUsageHabit.h"
#include "platform/DC.h"
#include "platform/WindowDC.h"
#include "quotes/ReportView.h"
#include "ui/pane/BusinessWnd.h"
#include "ui/pane/FrameMessages.h"
#include "frame/EmptyPane.h"
#include "frame/MainView.h"
#include "frame/ToolsView.h"
#include "ui/skin/DlgMessage.h"
#include "ui/skin/SeparateBar.h"

namespace {

// These numbers sit in the private range above WM_USER, so they mean what is written here just to
// windows that share this agreement.
constexpr UINT WM_OPEN_STATE = WM_USER + 200;
constexpr UINT WM_WATCH_LIST_COMMAND = WM_USER + 300; // from the quote lists: wParam command, lParam product
constexpr UINT WM_TOOLS_SHOW = WM_USER + 1001;        // to the tool strip: wParam 0 show, 1 hide
constexpr UINT kTextTooSmall = 4735;
constexpr UINT kTextNoActive = 4736;
constexpr UINT kTextNothingToClose = 4737;
constexpr UINT kCmdSplitHorz = 33208;
constexpr UINT kCmdSplitVert = 33209;
constexpr UINT kCmdCloseWnd = 33210;
constexpr UINT kCmdQuoteWindow = 33229;
constexpr UINT kReportChartCommand = 50001; // 50001-50003 K-line, time-share, tick chart; 50004 the F10 page
// The test in SplitBusinessWnd is a strict less-than: a pane of 99 pixels along the split axis is
// refused, one of 100 is split.
constexpr int kMinSplitSize = 100;
constexpr int kBarEdgeKeep = 20;
constexpr int kSmallNode = 50;
constexpr int kDragThreshold = 2;
constexpr int kMinBandTop = 100;
constexpr int kBandBottomKeep = 10;
constexpr int kEdgePaneKeep = 50;
constexpr int kTrackLineWidth = 3;
constexpr int kToolStripHeight = 3;
constexpr int kToolHoverAbove = 5;
constexpr int kMaxOpenStateRecord = 1 << 16; // a record larger than this is taken as a bare header

// Null goes through, and a split bar gives null as well, so a caller can test the result alone.
IBusinessWnd* AsLeaf(ITreeNode* pNode) {
    return pNode && pNode->IsLeaf() ? dynamic_cast<IBusinessWnd*>(pNode) : nullptr;
}

// The leaf of the subtree whose address a request carries (a request may name a window that went before it
// arrived: then none).
IBusinessWnd* FindLeaf(ITreeNode* pNode, LPARAM lWnd) {
    // The value from the message is compared with the addresses of the leaves still in the tree
    // and is not dereferenced here, so a window that has gone simply finds no match.
    if (!pNode || !lWnd)
        return nullptr;
    if (pNode->IsLeaf()) {
        IBusinessWnd* leaf = AsLeaf(pNode);
        return reinterpret_cast<LPARAM>(leaf) == lWnd ? leaf : nullptr;
    }
    // A node that is not a leaf is taken to be a split bar; a new kind of inner node would break
    // this cast and the one in UpdateHover.
    auto* bar = static_cast<CSeparateBar*>(pNode);
    IBusinessWnd* found = FindLeaf(bar->m_pFirst, lWnd);
    return found ? found : FindLeaf(bar->m_pSecond, lWnd);
}

// hi when v is above it, else the larger of v and lo.
int Clamp(int v, int lo, int hi) {
    return v > hi ? hi : std::max(v, lo);
}

} // namespace

int CMainView::ShowViewMessage(UINT nTextId) {
    return ShowViewText(LoadResText(nTextId));
}

// A handler in m_fnMessageBox takes the place of the modal box, and its return value is passed on
// as the user's answer.
int CMainView::ShowViewText(const CString& strText) {
    if (m_fnMessageBox)
        return m_fnMessageBox(strText);
    return ShowMessageBox(strText, 0, GetSafeHwnd());
}

// The maximised window is compared separately after the tree walk, so a request from it is found
// even if the walk does not reach it. A zero lParam gives null.
IBusinessWnd* CMainView::FindRequestWnd(LPARAM lParam) {
    if (IBusinessWnd* leaf = FindLeaf(m_wndTree.m_pRoot, lParam))
        return leaf;
    IBusinessWnd* maximized = m_wndTree.m_pMaximizedWnd;
    return maximized && reinterpret_cast<LPARAM>(maximized) == lParam ? maximized : nullptr;
}

// Close, maximise and restore end in a frame refresh; the other requests do their own layout work.
// A replacement deletes pWnd, so those cases must not use it afterwards and go on with the window
// that was returned.
LRESULT CMainView::OnLayoutRequest(WPARAM nCode, IBusinessWnd* pWnd) {
    if (!pWnd) {
        WriteLog(2, u"main view: layout request %d for a window that is gone", static_cast<int>(nCode));
        return 0;
    }
    const bool report = pWnd->GetType() == 1;
    bool refresh = false;
    switch (nCode) {
    case LAYOUT_CLOSE:
        CloseBusinessWnd(pWnd);
        refresh = true;
        break;
    case LAYOUT_MAXIMIZE:
        m_wndTree.MaximizeWnd(pWnd);
        refresh = true;
        break;
    case LAYOUT_RESTORE:
        if (m_wndTree.m_pRoot)
            m_wndTree.m_pRoot->Show(SW_SHOW);
        // Both the tree's pointer and the pane's own flag are cleared before the skin and the
        // layout are redone, so that both run with the restored state.
        m_wndTree.m_pMaximizedWnd = nullptr;
        pWnd->m_nMaximized = 0;
        pWnd->ApplySkin();
        m_wndTree.RecalcLayout(nullptr);
        refresh = true;
        if (m_pToolsView && m_pToolsView->GetSafeHwnd())
            m_pToolsView->PostMessage(WM_TOOLS_SHOW, 0, 1);
        break;
    case LAYOUT_SPLIT_HORZ:
    case LAYOUT_SPLIT_VERT:
        SplitBusinessWnd(nCode == LAYOUT_SPLIT_HORZ ? 1 : 0, pWnd);
        break;
    case LAYOUT_QUOTE_WINDOW:
        ShowQuoteWindow(pWnd);
        break;
    case LAYOUT_KLINE:
    case LAYOUT_TIMESHARE:
    case LAYOUT_TICK:
        // A quote list stays and is told by command to open the chart; another pane is replaced by
        // a chart host. The subtraction needs the three request codes to be consecutive in this
        // order: the code one above LAYOUT_KLINE posts 50002 or calls SwitchChart(1).
        if (report) {
            pWnd->PostMessage(WM_COMMAND, kReportChartCommand + (nCode - LAYOUT_KLINE), 0);
        } else if (IBusinessWnd* chart = ReplaceWndWithHistory(pWnd, 2, nullptr, 0)) {
            static_cast<CKLineView*>(chart)->SwitchChart(static_cast<int>(nCode - LAYOUT_KLINE));
        }
        break;
    case LAYOUT_KIND3:
        if (report)
            pWnd->PostMessage(WM_COMMAND, kReportChartCommand + 3, 0);
        else
            ReplaceWndWithHistory(pWnd, 3, nullptr, 0);
        break;
    case LAYOUT_KIND4:
        ReplaceWndWithHistory(pWnd, 4, nullptr, 0);
        break;
    case LAYOUT_BACK:
        GoBack(pWnd);
        break;
    case LAYOUT_CMD_33228:
        // A pane that is a list already gives null here, so no command is posted to it.
        if (IBusinessWnd* list = ReplaceWndWithHistory(pWnd, 1, nullptr, 0))
            list->PostMessage(WM_REPORT_SELF_COMMAND, 0, 0);
        break;
    default:
        break;
    }
    // Closing the last pane leaves no active window, and then the frame is not refreshed.
    if (refresh && IBusinessWnd::GetActiveBusinessWnd())
        RefreshFrameLayout();
    return 0;
}

// If the detach leaves no active window while panes remain, another is made active: the maximised
// one when it has a live window, otherwise the first the tree offers. An active window that
// survives the detach is kept.
void CMainView::CloseBusinessWnd(IBusinessWnd* pWnd) {
    m_wndTree.DetachNode(pWnd);
    if (!IBusinessWnd::GetActiveBusinessWnd() && m_wndTree.m_pRoot) {
        IBusinessWnd* maximized = m_wndTree.m_pMaximizedWnd;
        if (maximized && maximized->GetSafeHwnd())
            IBusinessWnd::SetActiveBusinessWnd(maximized);
        else
            m_wndTree.m_pRoot->ActivateFirst();
    }
}

// Direction 1 divides the height and 0 the width, and just that dimension is checked against the
// minimum. The new empty pane gets half of the node. Null means too small, creation failed or no
// window given; the tree is then unchanged.
IBusinessWnd* CMainView::SplitBusinessWnd(int nDirection, IBusinessWnd* pWnd) {
    if (!pWnd)
        return nullptr;
    const CRect node(pWnd->m_rect);
    if ((nDirection == 1 && node.Height() < kMinSplitSize) || (nDirection == 0 && node.Width() < kMinSplitSize)) {
        ShowViewMessage(kTextTooSmall);
        return nullptr;
    }
    auto* pane = new CEmptyPane; // owned by the tree once placed
    if (!pane->CreatePane(this, node, BUSINESS_WND_ID)) {
        delete pane;
        return nullptr;
    }
    m_wndTree.SplitNode(pWnd, pane, nDirection, 0.5);
    // The parent is read after SplitNode has run, so the layout starts from the node the split
    // left the pane under.
    m_wndTree.RecalcLayout(pWnd->m_pParent);
    return pane;
}

// pWnd must not be null; both callers check it. After a replacement the old pane is deleted, so
// the list mode goes to the returned window, which is a CReportView because kind 1 was asked for.
void CMainView::ShowQuoteWindow(IBusinessWnd* pWnd) {
    if (pWnd->GetType() == 1)
        static_cast<CReportView*>(pWnd)->SetListMode(1);
    else if (IBusinessWnd* list = ReplaceWndWithHistory(pWnd, 1, nullptr, 0))
        static_cast<CReportView*>(list)->SetListMode(1);
    m_wndTree.RecalcLayout(nullptr);
}

// Changes a pane's kind and remembers the old one for GoBack. If the kind is the same already, the
// record is applied in place and null is returned, so null does not by itself mean failure.
IBusinessWnd* CMainView::ReplaceWndWithHistory(IBusinessWnd* pWnd, int nKind, const BYTE* pRecord, int nSize) {
    // A quote list is replaced as any other window (a chart opened from it comes in its place).
    if (!pWnd)
        return nullptr;
    // The state has to be taken now, because ReplaceWnd destroys the window it describes.
    std::vector<BYTE> state = pWnd->SaveState();
    if (nKind == pWnd->GetType()) {
        if (pRecord)
            pWnd->RestoreState(pRecord, nSize);
        return nullptr;
    }
    if (pWnd->GetType() != 0 && !state.empty()) {
        auto& history = pWnd->GetStateHistory();
        // Entries of the kind being opened are dropped before the current state is added, so
        // switching to and fro does not grow the list. A chart (2) with history {1} that becomes a
        // list (1) leaves history {2}. An empty pane, type 0, is not recorded.
        history.remove_if([nKind](const std::vector<BYTE>& entry) {
            return entry.size() >= 4 && GetStateInt(entry.data() + BusinessWndState::kOffKind) == nKind;
        });
        history.push_back(std::move(state));
    }
    return ReplaceWnd(pWnd, nKind, pRecord, nSize);
}

// Puts a new window of the given kind in the old one's place: parent, rectangle, history,
// maximised state and activation are carried over. On success pWnd is deleted and the caller must
// use the returned window. A kind other than 1 or 2 gives null and leaves pWnd as it was.
IBusinessWnd* CMainView::ReplaceWnd(IBusinessWnd* pWnd, int nKind, const BYTE* pRecord, int nSize) {
    if (!pWnd)
        return nullptr;
    // Declared outside the block because pRecord may point into it until RestoreState at the end.
    std::vector<BYTE> header;
    if (!pRecord) {
        header = MakeHeaderRecord(0, pWnd->m_nMaximized, pWnd->m_nStateWord);
        pRecord = header.data();
        nSize = static_cast<int>(header.size());
    }
    std::unique_ptr<IBusinessWnd> made;
    if (nKind == 1)
        made = std::make_unique<CReportView>();
    else if (nKind == 2)
        made = std::make_unique<CKLineView>();
    else
        return nullptr;
    made->m_pParent = pWnd->m_pParent;
    if (pWnd->HasStateHistory())
        made->GetStateHistory().swap(pWnd->GetStateHistory());
    if (!made->CreatePane(this, CRect(0, 0, 0, 0), BUSINESS_WND_ID))
        return nullptr;
    IBusinessWnd* wnd = made.release(); // owned by the tree from here
    wnd->m_rect = pWnd->m_rect;
    // Compared before ReplaceNode, which may change the root.
    const bool wasRoot = static_cast<ITreeNode*>(pWnd) == m_wndTree.m_pRoot;
    m_wndTree.ReplaceNode(pWnd, wnd);
    if (wasRoot)
        wnd->m_nSoleRoot = 0;
    // The tree's pointer must move to the new window before the old one is deleted, or it would be
    // left dangling.
    if (m_wndTree.m_pMaximizedWnd == pWnd) {
        m_wndTree.m_pMaximizedWnd = wnd;
        wnd->m_nMaximized = 1;
    }
    // Asked while the old window still exists, since destroying it may change which window is
    // active; activation is handed over after the delete.
    const bool active = IBusinessWnd::GetActiveBusinessWnd() == pWnd;
    // Cut off from its parent first, so that code run during the destruction cannot reach the tree
    // through this window.
    pWnd->m_pParent = nullptr;
    if (pWnd->GetSafeHwnd())
        pWnd->DestroyWindow();
    delete pWnd;
    if (active)
        IBusinessWnd::SetActiveBusinessWnd(wnd);
    if (m_wndTree.m_pMaximizedWnd == wnd)
        m_wndTree.RecalcLayout(nullptr);
    else
        m_wndTree.RecalcLayout(wnd);
    // The tabs are added before RestoreState, so the record is applied to a list that has them, in
    // a window that already has its size.
    if (auto* report = dynamic_cast<CReportView*>(wnd))
        AddDefaultCategoryTabs(report);
    wnd->RestoreState(pRecord, nSize);
    // A chart host made here hears trade events and follows the frame like one a page load made.
    if (auto* chart = dynamic_cast<CKLineView*>(wnd))
        m_wndTree.Register(chart);
    wnd->SetFocus();
    return wnd;
}

// Returns to the newest remembered state. It calls ReplaceWnd directly, so the pane being left is
// not recorded and repeated requests walk further back.
void CMainView::GoBack(IBusinessWnd* pWnd) {
    if (!pWnd)
        return;
    if (pWnd->HasStateHistory() && !pWnd->GetStateHistory().empty()) {
        // The entry is moved out and popped before the replacement, because ReplaceWnd hands the
        // history to the new window and deletes pWnd.
        std::vector<BYTE> entry = std::move(pWnd->GetStateHistory().back());
        pWnd->GetStateHistory().pop_back();
        if (entry.size() < static_cast<std::size_t>(BusinessWndState::kHeaderSize))
            return;
        // The remembered content is kept, but the maximised flag and state word come from the pane
        // as it is now. A chart stored with flag 0 and reopened from a list since maximised comes
        // back with flag 1.
        PutStateInt(entry.data() + BusinessWndState::kOffBaseSize, BusinessWndState::kHeaderSize);
        PutStateInt(entry.data() + BusinessWndState::kOffMaximized, pWnd->m_nMaximized);
        PutStateInt(entry.data() + BusinessWndState::kOffStateWord, pWnd->m_nStateWord);
        const int kind = GetStateInt(entry.data() + BusinessWndState::kOffKind);
        ReplaceWnd(pWnd, kind, entry.data(), static_cast<int>(entry.size()));
        return;
    }
    if (pWnd->GetType() == 1)
        return;
    // Without a history the window becomes a quote list, unless the page shows one already: a second copy of the
    // page's list is no way back, and the chart it replaced would be lost.
    std::vector<IBusinessWnd*> lists;
    CBusinessWndTree::CollectWndsOfType(m_wndTree.m_pRoot, 1, lists);
    if (lists.empty())
        ReplaceWnd(pWnd, 1, nullptr, 0);
}

// The record's first int chooses the kind, hence the minimum of four bytes. If the window is of
// that kind already, the record is loaded into it without a replacement.
LRESULT CMainView::OnOpenState(IBusinessWnd* pWnd, const BYTE* pRecord, int nSize) {
    if (!pWnd || !pRecord || nSize < 4)
        return 0;
    ReplaceWndWithHistory(pWnd, GetStateInt(pRecord), pRecord, nSize);
    return 0;
}

// Adds an empty pane along one side of the whole page by putting a new bar above the present root.
// Both callers give the ratio as the bar's place counted from the left or top, so 0.3 at the left
// or top and 0.7 at the right or bottom each leave the new pane 30 percent.
void CMainView::AddEdgePane(double dRatio, int nStrip) {
    CRect rc;
    GetClientRect(&rc);
    rc.DeflateRect(CBusinessWndTree::kInset, CBusinessWndTree::kInset);
    auto* pane = new CEmptyPane; // owned by the tree once placed
    if (!pane->CreatePane(this, rc, BUSINESS_WND_ID)) {
        delete pane;
        return;
    }
    ITreeNode* old = m_wndTree.m_pRoot;
    if (!old) {
        // An empty view: the new pane is the page.
        pane->m_nSoleRoot = 0;
        m_wndTree.m_pRoot = pane;
    } else {
        // A leaf that gives up the root to a bar gets 1 here; a pane that fills an empty view or
        // replaces a root gets 0.
        if (IBusinessWnd* leaf = AsLeaf(old))
            leaf->m_nSoleRoot = 1;
        // Strips 0 and 3 put the new pane before the old page, strips 1 and 2 after it.
        const bool newFirst = nStrip == 0 || nStrip == 3;
        m_wndTree.m_pRoot = new CSeparateBar(rc, nStrip, newFirst ? pane : old, newFirst ? old : pane, nullptr, 0,
                                             dRatio); // owned by the tree
    }
    m_wndTree.RecalcLayout(nullptr);
}

// Must list the same commands as OnLayoutCommand handles; the four new-pane ids have to stay
// consecutive, since the offset from the first is used as the strip number.
BOOL CMainView::IsLayoutCommand(UINT nID) {
    return (nID >= ID_BW_NEW_LEFT && nID <= ID_BW_NEW_TOP) || nID == kCmdSplitHorz || nID == kCmdSplitVert ||
           nID == kCmdCloseWnd || nID == kCmdQuoteWindow;
}

// TRUE means the command belongs here, even if it ended in a message or did nothing; FALSE leaves
// it to others.
BOOL CMainView::OnLayoutCommand(UINT nID) {
    if (nID >= ID_BW_NEW_LEFT && nID <= ID_BW_NEW_TOP) {
        AddEdgePane(nID == ID_BW_NEW_BOTTOM || nID == ID_BW_NEW_RIGHT ? 0.7 : 0.3,
                    static_cast<int>(nID - ID_BW_NEW_LEFT));
        return TRUE;
    }
    IBusinessWnd* active = IBusinessWnd::GetActiveBusinessWnd();
    switch (nID) {
    case kCmdSplitHorz:
    case kCmdSplitVert:
        if (!active)
            ShowViewMessage(kTextNoActive);
        else
            SplitBusinessWnd(nID == kCmdSplitHorz ? 1 : 0, active);
        return TRUE;
    case kCmdCloseWnd:
        if (!active)
            ShowViewMessage(kTextNothingToClose);
        else
            CloseBusinessWnd(active);
        return TRUE;
    case kCmdQuoteWindow:
        // A pane with no state to save is left alone, without a message.
        if (active && !active->SaveState().empty())
            ShowQuoteWindow(active);
        return TRUE;
    default:
        return FALSE;
    }
}

// ---- hover and drag ------------------------------------------------------------------------------------------

void CMainView::UpdateHover(CPoint ptClient) {
    m_nHoverStrip = -1;
    m_pHoverBar = nullptr;
    if (m_bDragging || m_wndTree.m_pMaximizedWnd)
        return;
    if (m_wndTree.m_pRoot) {
        ITreeNode* hit = m_wndTree.m_pRoot->HitTest(ptClient.x, ptClient.y);
        if (hit && !hit->IsLeaf())
            m_pHoverBar = static_cast<CSeparateBar*>(hit);
    }
    // Only the bottom strip is draggable, and only while the pane manager keeps its place docked.
    if (!m_pHoverBar && m_wndPaneManager.m_nState == CPaneManager::kStateDocked && m_rcStrips[1].PtInRect(ptClient))
        m_nHoverStrip = 1;
}

// Bars and strips share one numbering: even is a vertical line dragged sideways, odd a horizontal
// one dragged up and down. The result is -1 if nothing is hovered, so callers check that first.
int CMainView::HoverDirection() const {
    if (m_pHoverBar)
        return m_pHoverBar->m_nDirection;
    return m_nHoverStrip;
}

// The XOR line from a to b (screen coordinates) on the window's client surface and on every visible window inside
// it, so that it shows over the panes as on the screen; drawn twice it leaves every pixel as it was.
static void DrawXorLine(CWnd* pWnd, CPoint a, CPoint b) {
    // Each window needs its own conversion from the screen points, as its client origin differs. A
    // white pen in XOR mode inverts: a colour byte 0x30 becomes 0xCF and on the second pass 0x30
    // again.
    CPoint from = a, to = b;
    pWnd->ScreenToClient(&from);
    pWnd->ScreenToClient(&to);
    {
        CClientDC dc(pWnd);
        CPen pen(PS_SOLID, kTrackLineWidth, RGB(255, 255, 255));
        CPen* old = dc.SelectObject(&pen);
        const int oldRop = dc.SetROP2(R2_XORPEN);
        dc.MoveTo(from);
        dc.LineTo(to);
        // The pen must be out of the device context before it is destroyed at the end of the
        // block.
        dc.SetROP2(oldRop);
        dc.SelectObject(old);
    }
    for (CWnd* child = pWnd->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        if (child->IsWindowVisible())
            DrawXorLine(child, a, b);
}

// Draws or erases, depending on whether the line is there. Calls have to pair up with the same
// position and direction: BeginDrag draws, DragTo erases and redraws, EndDrag erases.
void CMainView::DrawTrackLine() {
    CRect client;
    GetClientRect(&client);
    CPoint a, b;
    if (m_nDragDirection % 2 == 0) {
        a = CPoint(m_nDragPos, client.top);
        b = CPoint(m_nDragPos, client.bottom);
    } else {
        a = CPoint(client.left, m_nDragPos);
        b = CPoint(client.right, m_nDragPos);
    }
    ClientToScreen(&a);
    ClientToScreen(&b);
    DrawXorLine(this, a, b);
}

// Starts from the hover result and returns FALSE if there is none. The line begins at the left or
// top edge of the bar or strip, not at the pointer.
BOOL CMainView::BeginDrag() {
    if (!m_pHoverBar && m_nHoverStrip < 0)
        return FALSE;
    m_nDragDirection = HoverDirection();
    const CRect rc = m_pHoverBar ? CRect(m_pHoverBar->m_rcBar) : m_rcStrips[m_nHoverStrip];
    m_nDragPos = m_nDragDirection % 2 == 0 ? rc.left : rc.top;
    m_nDragStart = m_nDragPos;
    // The target is copied because UpdateHover clears the hover fields while dragging.
    m_pDragBar = m_pHoverBar;
    m_nDragStrip = m_pHoverBar ? -1 : m_nHoverStrip;
    m_bDragging = TRUE;
    DrawTrackLine();
    // With the capture, moves and the release reach this window even over a pane or outside the
    // view.
    SetCapture();
    return TRUE;
}

void CMainView::DragTo(CPoint ptClient) {
    // Erases the line at the old position, so it must come before m_nDragPos changes. The new
    // position is kept within the client area: with a width of 800, -15 becomes 0 and 900 becomes
    // 798.
    DrawTrackLine();
    CRect client;
    GetClientRect(&client);
    if (m_nDragDirection % 2 == 0)
        m_nDragPos = std::max(0, std::min(ptClient.x, client.right - 2));
    else
        m_nDragPos = std::max(0, std::min(ptClient.y, client.bottom - 2));
    DrawTrackLine();
}

// Ends the drag and applies it, either as a new ratio for the bar or as a change at the strip. The
// line is erased first, while the panes beneath it are still where it was drawn.
void CMainView::EndDrag() {
    DrawTrackLine();
    m_bDragging = FALSE;
    const int pos = m_nDragPos;
    if (CSeparateBar* bar = m_pDragBar) {
        const CRect node(bar->m_rect);
        if (bar->m_nDirection % 2 == 0) {
            const int w = node.Width();
            // A node of 50 pixels or less keeps its ratio; above that the two 20-pixel margins
            // leave a real range.
            if (w > kSmallNode) {
                const int p = Clamp(pos, node.left + kBarEdgeKeep, node.right - kBarEdgeKeep);
                // Direction 2 measures from the left edge, direction 0 to the right edge. For a
                // node from 100 to 500 and a drop at 490, the position is held at 480: direction 2
                // gives 380/400 = 0.95, direction 0 gives 20/400 = 0.05.
                const int share = bar->m_nDirection == 2 ? p - node.left : node.right - p;
                bar->SetRatio(static_cast<double>(share) / w, TRUE);
            }
            if (IBusinessWnd* report = m_wndTree.m_pReportView) {
                CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
                const int left = std::max(report->m_nFixedWidth, kMinLeftWidth);
                // The width is stored just when it differs from the remembered one, so a drag that
                // changes nothing writes no setting.
                if (left != habit->m_nLeftFrameWidth) {
                    habit->m_nLeftFrameWidth = left;
                    habit->SetSettingInt(u"MainGrid", u"LeftFrameWidth", left);
                }
            }
        } else {
            const int h = node.Height();
            if (h > kSmallNode) {
                const int p = Clamp(pos, node.top + kBarEdgeKeep, node.bottom - kBarEdgeKeep);
                const int share = bar->m_nDirection == 3 ? node.bottom - p : p - node.top;
                bar->SetRatio(static_cast<double>(share) / h, TRUE);
            }
        }
        m_wndTree.RecalcLayout(bar);
    } else if (m_nDragStrip >= 0 && std::abs(pos - m_nDragStart) > kDragThreshold) {
        CRect client;
        GetClientRect(&client);
        CRect rc = client;
        rc.DeflateRect(CBusinessWndTree::kInset, CBusinessWndTree::kInset);
        if (m_nDragStrip == 1 && m_nPaneHeight > 0) {
            // The band's height is what lies below the line, less 2 pixels. With a client bottom
            // of 800 and a drop at 600 it is 198. The line is held at least 100 below the top and
            // 10 above the inset bottom.
            const int height = client.bottom - Clamp(pos, kMinBandTop, rc.bottom - kBandBottomKeep) - 2;
            m_wndPaneManager.m_nSmallHeight = height;
            SetBottomReserve(height);
        } else {
            const bool even = m_nDragStrip % 2 == 0;
            const int origin = even ? rc.left : rc.top;
            const int limit = even ? rc.right : rc.bottom;
            // The page must exceed 100 pixels along this axis, so that 50 can be kept on either
            // side of the new bar.
            if (limit - origin > 2 * kEdgePaneKeep)
                AddEdgePane(static_cast<double>(Clamp(pos, kEdgePaneKeep, limit - kEdgePaneKeep) - origin) /
                                (limit - origin),
                            m_nDragStrip);
        }
    }
    m_pDragBar = nullptr;
    m_nDragStrip = -1;
    ReleaseCapture();
}

// Drag messages are taken here before they are dispatched, and just those addressed to the view
// itself. TRUE stops the message, so WindowProc does not see the moves of a drag.
BOOL CMainView::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->hwnd == m_hWnd) {
        // The halves are read as signed, since captured moves can lie left of or above the view:
        // 0xFFF1 is -15, not 65521.
        const CPoint pt(static_cast<short>(LOWORD(pMsg->lParam)), static_cast<short>(HIWORD(pMsg->lParam)));
        switch (pMsg->message) {
        case WM_LBUTTONDOWN:
            if (!m_bDragging && BeginDrag())
                return TRUE;
            break;
        case WM_MOUSEMOVE:
            if (m_bDragging) {
                DragTo(pt);
                return TRUE;
            }
            break;
        case WM_MOUSELEAVE:
            if (!m_bDragging) {
                ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
                // A leave request is used up once it fires; clearing the flag makes the next move
                // in WindowProc ask again.
                m_bTracking = FALSE;
                m_nHoverStrip = -1;
                m_pHoverBar = nullptr;
            }
            break;
        case WM_LBUTTONUP:
            if (m_bDragging) {
                EndDrag();
                return TRUE;
            }
            break;
        default:
            break;
        }
    }
    return CView::PreTranslateMessage(pMsg);
}

// Shows the tool strip when the pointer comes near it and hides it when the pointer is away. The
// point and the sensitive area are both in screen coordinates.
void CMainView::OnToolsHover(CPoint ptScreen) {
    CToolsView* tools = m_pToolsView;
    if (!tools || !tools->GetSafeHwnd())
        return;
    CRect sensitive;
    if (IBusinessWnd* maximized = m_wndTree.m_pMaximizedWnd) {
        // With another kind of window maximised the strip is left as it is.
        if (maximized->GetType() != 2 || !maximized->GetSafeHwnd())
            return;
        CRect rc;
        maximized->GetWindowRect(&rc);
        // The strip is laid along the top 3 pixels of the chart, converted to the view's
        // coordinates for the move, while the sensitive area stays in screen coordinates and
        // reaches 5 pixels higher. With the chart's top at 100 it covers rows 95 to 102.
        CRect strip(rc.left, rc.top, rc.right, rc.top + kToolStripHeight);
        ScreenToClient(&strip);
        tools->MoveWindow(&strip);
        sensitive.SetRect(rc.left, rc.top - kToolHoverAbove, rc.right, rc.top + kToolStripHeight);
    } else {
        tools->GetWindowRect(&sensitive);
        sensitive.top -= kToolHoverAbove;
        sensitive.bottom += 1;
    }
    if (sensitive.PtInRect(ptScreen))
        tools->PostMessage(WM_TOOLS_SHOW, 0, 0);
    else if (tools->IsWindowVisible())
        tools->PostMessage(WM_TOOLS_SHOW, 1, 0);
}

// Window addresses in the two request messages go through FindRequestWnd before use, so the
// handlers get a present window or null.
LRESULT CMainView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LAYOUT_REQUEST:
        return OnLayoutRequest(wParam, FindRequestWnd(lParam));
    case WM_OPEN_STATE: {
        // The record is the sender's: its first int is the kind, its header the size.
        const auto* record = reinterpret_cast<const BYTE*>(lParam);
        int size = 0;
        if (record) {
            // A size below the header or above 65536 is replaced by the header size, so 70000 is
            // read as a bare header. The record is read during this call, so the sender must keep
            // it alive until the message has been handled.
            size = GetStateInt(record + BusinessWndState::kOffTotalSize);
            if (size < BusinessWndState::kHeaderSize || size > kMaxOpenStateRecord)
                size = BusinessWndState::kHeaderSize;
        }
        return OnOpenState(FindRequestWnd(static_cast<LPARAM>(wParam)), record, size);
    }
    case WM_NCHITTEST: {
        // The hit code of the base class is returned unchanged; the message serves here to refresh
        // the hover before the cursor and button messages that follow it.
        const LRESULT hit = CView::WindowProc(message, wParam, lParam);
        CPoint pt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        ScreenToClient(&pt);
        UpdateHover(pt);
        return hit;
    }
    case WM_SETCURSOR:
        if (m_pHoverBar || m_nHoverStrip >= 0) {
            ::SetCursor(::LoadCursor(nullptr, HoverDirection() % 2 == 0 ? IDC_SIZEWE : IDC_SIZENS));
            // TRUE ends the cursor handling; otherwise the base class would set its own cursor
            // over the sizing one.
            return TRUE;
        }
        break;
    case WM_MOUSEMOVE:
        if (!m_bTracking) {
            TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
            m_bTracking = TrackMouseEvent(&tme);
        }
        break;
    case WM_ERASEBKGND:
        // Nonzero tells Windows the background is dealt with, so it is not filled before painting.
        return 1;
    case WM_DATA_CHANGED:
        return OnDataNotify(wParam);
    case WM_WATCH_LIST_COMMAND:
        return OnWatchListCommand(wParam, static_cast<int>(lParam));
    default:
        break;
    }
    return CView::WindowProc(message, wParam, lParam);
}
