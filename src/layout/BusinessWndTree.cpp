/*
 * Keeps the panes of a view in a binary tree whose leaves are business windows and whose inner
 * nodes are separator bars, and arranges them in the parent's client area. Beside the tree it
 * holds plain pointers to chart views: registered ones by number, linked ones by window handle,
 * and a few single ones such as the main and the maximised window. CreateKLineView makes and
 * registers a view, SplitNode puts it into the tree, and DetachNode takes a window out and deletes
 * it. Forget clears the pointers to a window in all live trees. Product changes go to the linked
 * views, trade events to the registered ones.
 */
#include "layout/BusinessWndTree.h"

#include <algorithm>

#include "charts/host/KLineView.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "quotes/ReportView.h"
#include "trading/FrameBars.h"
#include "ui/pane/BusinessWnd.h"
#include "ui/pane/BusinessWndState.h"
#include "ui/pane/FrameMessages.h"
#include "ui/skin/SeparateBar.h"

namespace {

constexpr UINT kWeekCommand = 32897;
constexpr int kQuoteListKind = 1;
constexpr int kOffRecordCodeId = 28; // the product of a product-form record

std::vector<CBusinessWndTree*> g_trees; // every live tree; interface thread only

// The global line switches the chart tool strip keeps in the user's settings.
BOOL ChartLineSwitch(const char16_t* key) {
    // Off when the settings object does not exist or the key has not been stored, as the default
    // passed is 0.
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    return habit && habit->GetSettingInt(u"ChartParas", key, 0) != 0;
}

} // namespace

// Null for a null node as well as for a bar, so callers can test for a leaf window with a single
// condition.
IBusinessWnd* CBusinessWndTree::LeafWnd(ITreeNode* pNode) {
    return pNode && pNode->IsLeaf() ? dynamic_cast<IBusinessWnd*>(pNode) : nullptr;
}

// Each tree sets the same static function, which finds the trees through g_trees; a second tree
// therefore does not take the hook away from the first.
CBusinessWndTree::CBusinessWndTree() {
    IBusinessWnd::SetForgetHook(&CBusinessWndTree::ForgetInAllTrees);
    g_trees.push_back(this);
}

CBusinessWndTree::~CBusinessWndTree() {
    g_trees.erase(std::remove(g_trees.begin(), g_trees.end(), this), g_trees.end());
}

void CBusinessWndTree::ForgetInAllTrees(IBusinessWnd* pWnd) {
    for (CBusinessWndTree* tree : g_trees)
        tree->Forget(pWnd);
}

// Goes depth first, the first child before the second, and appends to out without clearing it, so
// the front element is the first match in tree order. The cast below needs each node that is not a
// business window to be a CSeparateBar.
void CBusinessWndTree::CollectWndsOfType(ITreeNode* pNode, int nType, std::vector<IBusinessWnd*>& out) {
    if (!pNode)
        return;
    if (IBusinessWnd* wnd = LeafWnd(pNode)) {
        if (wnd->GetType() == nType)
            out.push_back(wnd);
        return;
    }
    auto* bar = static_cast<CSeparateBar*>(pNode);
    CollectWndsOfType(bar->m_pFirst, nType, out);
    CollectWndsOfType(bar->m_pSecond, nType, out);
}

// Compares addresses and reads nothing from pWnd. It clears registries and single pointers but
// leaves the tree's own links alone; those are changed by DetachNode.
void CBusinessWndTree::Forget(IBusinessWnd* pWnd) {
    if (!pWnd)
        return;
    auto same = [pWnd](CKLineView* view) { return static_cast<IBusinessWnd*>(view) == pWnd; };
    std::erase_if(m_linkedViews, [&](const auto& entry) { return same(entry.second); });
    std::erase_if(m_registeredViews, [&](const auto& entry) { return same(entry.second); });
    if (m_pMainKLineView && same(m_pMainKLineView))
        m_pMainKLineView = nullptr;
    if (m_pLastKLineView && same(m_pLastKLineView))
        m_pLastKLineView = nullptr;
    if (m_pMaximizedWnd == pWnd)
        m_pMaximizedWnd = nullptr;
    if (m_pReportView == pWnd)
        m_pReportView = nullptr;
    if (m_pTickView == pWnd)
        m_pTickView = nullptr;
}

// ---- registries --------------------------------------------------------------------------------------------

void CBusinessWndTree::Register(CKLineView* pView) {
    // A view whose window handle is already registered keeps its number and just has its pointer
    // renewed, so one window does not take two numbers.
    for (auto& entry : m_registeredViews) {
        if (entry.second->GetSafeHwnd() == pView->GetSafeHwnd()) {
            entry.second = pView;
            return;
        }
    }
    // After a wrap a number still held by a live view is passed over, so no registered view is overwritten.
    for (UINT tries = 0; tries <= kLastRegistration; ++tries) {
        const UINT n = m_nNextRegistration;
        // The counter moves on even when the number turns out to be taken, so the next try looks
        // at the following one; after kLastRegistration it starts again at kFirstRegistration.
        m_nNextRegistration = n >= kLastRegistration ? kFirstRegistration : n + 1;
        if (!m_registeredViews.count(n)) {
            m_registeredViews[n] = pView;
            return;
        }
    }
}

void CBusinessWndTree::SetLinked(CKLineView* pView, BOOL bLinked) {
    // The map is keyed by window handle, so a view can be linked or unlinked only while its window
    // exists.
    if (!pView || !pView->GetSafeHwnd())
        return;
    if (bLinked)
        m_linkedViews[pView->GetSafeHwnd()] = pView;
    else
        m_linkedViews.erase(pView->GetSafeHwnd());
}

// Returns null without a parent window or when the pane cannot be created, and the unique_ptr then
// deletes the view. On success the caller has to place the view with SplitNode, which hands it to
// the tree. nChartKind and nCodeId are used only for a linked view.
CKLineView* CBusinessWndTree::CreateKLineView(int nChartKind, BOOL bLinked, int nCodeId, int nSection) {
    auto view = std::make_unique<CKLineView>();
    view->m_nSection = nSection;
    view->m_rect = RECT{0, 0, 0, 0};
    if (!m_pParentWnd || !view->CreatePane(m_pParentWnd, CRect(0, 0, 0, 0), BUSINESS_WND_ID))
        return nullptr;
    CKLineView* raw = view.release(); // owned by the tree node it is placed in
    // Follows CreatePane because Register compares window handles, which do not exist before it.
    Register(raw);
    raw->m_bHighlightActive = TRUE;
    if (bLinked)
        LinkAndShow(raw, nChartKind, nCodeId);
    raw->ShowBidLine(ChartLineSwitch(u"BidPrice"));
    raw->ShowAskLine(ChartLineSwitch(u"AskPrice"));
    return raw;
}

void CBusinessWndTree::LinkAndShow(CKLineView* pView, int nChartKind, int nCodeId) {
    // Stays all zero when the product is not in the dictionary; SetSymbol is called with the
    // product number in either case.
    BYTE key[3] = {0, 0, 0};
    SymbolInfo info;
    if (CData* data = CData::GetInstance(); data && data->m_dict.GetCodeInfo(nCodeId, info)) {
        key[0] = info.cType0;
        key[1] = info.cType1;
        key[2] = info.cMarketKind;
    }
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    // The setting belongs to the view's section, so m_nSection has to be set before this call.
    // Without a settings object the word is 1.
    pView->m_nStateWord = (!habit || habit->GetChartSlotBool(pView->m_nSection, u"Linkage", true)) ? 1 : 0;
    m_linkedViews[pView->GetSafeHwnd()] = pView;
    pView->SetSymbol(nCodeId, key, nChartKind);
}

void CBusinessWndTree::InitMainKLineView(int nCodeId) {
    if (m_pMainKLineView && m_pMainKLineView->GetSafeHwnd())
        LinkAndShow(m_pMainKLineView, 0, nCodeId);
}

void CBusinessWndTree::RemoveAll() {
    // Works on a copy because DetachNode deletes windows and Forget can erase entries from
    // m_registeredViews meanwhile, which would break a loop over the map itself. For the same
    // reason a view is looked up again before it is detached. A view that has become the root
    // stays in the tree, since DetachNode does not remove the root.
    std::vector<CKLineView*> views;
    for (const auto& entry : m_registeredViews)
        views.push_back(entry.second);
    for (CKLineView* view : views)
        if (m_registeredViews.end() != std::find_if(m_registeredViews.begin(), m_registeredViews.end(),
                                                    [view](const auto& e) { return e.second == view; }))
            DetachNode(view);
    m_registeredViews.clear();
    m_nNextRegistration = kFirstRegistration;
    m_pMainKLineView = nullptr;
}

void CBusinessWndTree::RemoveAllButMain() {
    if (!m_pMainKLineView)
        return;
    std::vector<CKLineView*> views;
    for (const auto& entry : m_registeredViews)
        if (entry.second != m_pMainKLineView)
            views.push_back(entry.second);
    for (CKLineView* view : views)
        if (m_registeredViews.end() != std::find_if(m_registeredViews.begin(), m_registeredViews.end(),
                                                    [view](const auto& e) { return e.second == view; }))
            DetachNode(view);
    // The main view is entered afresh and takes its number from m_nNextRegistration, which is not
    // reset here as it is in RemoveAll.
    m_registeredViews.clear();
    Register(m_pMainKLineView);
}

CKLineView* CBusinessWndTree::FindKLineView() {
    for (const auto& entry : m_linkedViews)
        if (entry.second->GetType() == 2)
            return entry.second;
    return nullptr;
}

// Prefers the last used chart, then the main one, both only with a live window, and finally the
// first chart in tree order. The cast at the end depends on type 2 being used for CKLineView
// alone.
CKLineView* CBusinessWndTree::PeriodTarget() const {
    for (CKLineView* view : {m_pLastKLineView, m_pMainKLineView})
        if (view && view->GetSafeHwnd())
            return view;
    std::vector<IBusinessWnd*> charts;
    CollectWndsOfType(m_pRoot, 2, charts);
    return charts.empty() ? nullptr : static_cast<CKLineView*>(charts.front());
}

void CBusinessWndTree::BuildChartLayout1() {
    if (!m_pMainKLineView)
        return; // after a saved page was loaded there is no main chart host to split
    RemoveAllButMain();
    // Read from the main view after the others are gone, so the new chart opens with the product
    // the main one shows.
    const int product = m_pMainKLineView->m_nCodeId;
    if (CKLineView* view = CreateKLineView(0, TRUE, product, 2))
        SplitNode(m_pMainKLineView, view, 2, 0.5);
}

// With all three views created, the main view's place in the tree ends up as bar(bar(main,
// second), bar(first, third)): the first split sets main beside first, and the next two split each
// of these again. The third view divides the first one's place, so it is made only if the first
// exists.
void CBusinessWndTree::BuildChartLayout2() {
    if (!m_pMainKLineView)
        return;
    RemoveAllButMain();
    const int product = m_pMainKLineView->m_nCodeId;
    CKLineView* first = CreateKLineView(2, TRUE, product, 2);
    if (first)
        SplitNode(m_pMainKLineView, first, 1, 0.5);
    if (CKLineView* second = CreateKLineView(0, TRUE, product, 3)) {
        // The K-line chart of the arrangement shows weekly bars, and the tool bar marks the week button.
        second->m_kline.SetPeriod(PERIOD_WEEK, TRUE);
        second->SwitchChart(0);
        FrameBars::SetCurrentCommand(kWeekCommand);
        SplitNode(m_pMainKLineView, second, 2, 0.5);
    }
    if (first)
        if (CKLineView* third = CreateKLineView(1, TRUE, product, 4))
            SplitNode(first, third, 2, 0.5);
}

// ---- tree operations ---------------------------------------------------------------------------------------

void CBusinessWndTree::ReplaceInParent(ITreeNode* pOld, ITreeNode* pNew) {
    // A node with no bar above it is the root, so the new node becomes m_pRoot and gets a null
    // parent. The old node's own parent pointer is left as it was.
    auto* parent = dynamic_cast<CSeparateBar*>(pOld->m_pParent);
    if (parent) {
        if (parent->m_pFirst == pOld)
            parent->m_pFirst = pNew;
        else
            parent->m_pSecond = pNew;
    } else {
        m_pRoot = pNew;
    }
    if (pNew)
        pNew->m_pParent = parent;
}

// Takes pWnd and the bar above it out of the tree and lets the sibling move up. For G(bar(A, B),
// C), detaching A gives G(B, C); the bar and A are deleted. The root has no sibling to take its
// place and is left untouched.
void CBusinessWndTree::DetachNode(IBusinessWnd* pWnd) {
    if (!pWnd || static_cast<ITreeNode*>(pWnd) == m_pRoot)
        return;
    auto* bar = dynamic_cast<CSeparateBar*>(pWnd->m_pParent);
    if (!bar)
        return;
    pWnd->FreeStateHistory();
    ITreeNode* sibling = bar->m_pFirst == pWnd ? bar->m_pSecond : bar->m_pFirst;
    // The bar destroys the children it still holds, so the surviving sibling has to be unhooked
    // before the bar is deleted.
    if (bar->m_pFirst == sibling)
        bar->m_pFirst = nullptr;
    else
        bar->m_pSecond = nullptr;
    ITreeNode* grandParent = bar->m_pParent;
    ReplaceInParent(bar, sibling);
    // The sibling is now the root. If it is a single window, this takes back the 1 that SplitNode
    // set when it split a lone root window.
    if (!grandParent)
        if (IBusinessWnd* leaf = LeafWnd(sibling))
            leaf->m_nSoleRoot = 0;
    // MaximizeWnd had hidden the whole tree, so the remaining panes are shown again. The pointer
    // has to be cleared before RecalcLayout, which with a maximised window sizes only that one
    // when called for the whole tree.
    if (m_pMaximizedWnd == pWnd) {
        m_pMaximizedWnd = nullptr;
        if (m_pRoot)
            m_pRoot->Show(SW_SHOW);
    }
    delete bar; // destroys the detached window and deletes it
    // Without a grandparent this is null and the whole tree is laid out from the client area.
    RecalcLayout(grandParent);
}

void CBusinessWndTree::FreeStateHistory(IBusinessWnd* pWnd) {
    if (pWnd)
        pWnd->FreeStateHistory();
}

// Puts a new bar in pNode's place, with pNode as first and pWnd as second child. The result
// differs by case: the new bar if pNode was the root, pNode itself if it had a parent, null if an
// argument is missing. RecalcLayout is not called here.
ITreeNode* CBusinessWndTree::SplitNode(ITreeNode* pNode, IBusinessWnd* pWnd, int nDirection, double dRatio) {
    if (!pNode || !pWnd)
        return nullptr;
    auto* parent = dynamic_cast<CSeparateBar*>(pNode->m_pParent);
    if (!parent)
        if (IBusinessWnd* leaf = LeafWnd(pNode))
            leaf->m_nSoleRoot = 1;
    const double ratio = std::max(dRatio, CSeparateBar::kMinRatio);
    auto* bar = new CSeparateBar(pNode->m_rect, nDirection, pNode, pWnd, parent, 0, ratio); // owned by the tree
    if (parent) {
        if (parent->m_pFirst == pNode)
            parent->m_pFirst = bar;
        else
            parent->m_pSecond = bar;
        return pNode;
    }
    m_pRoot = bar;
    return bar;
}

void CBusinessWndTree::MaximizeWnd(IBusinessWnd* pWnd) {
    if (!pWnd)
        return;
    IBusinessWnd* previous = m_pMaximizedWnd;
    // Only one window carries the maximised mark, so the previous one loses it and is redrawn in
    // its normal look first.
    if (previous && previous != pWnd && previous->GetSafeHwnd()) {
        previous->m_nMaximized = 0;
        previous->ApplySkin();
    }
    m_pMaximizedWnd = pWnd;
    pWnd->m_nMaximized = 1;
    pWnd->ApplySkin();
    if (!pWnd->GetSafeHwnd())
        return;
    // Hides pWnd too if it is in the tree, which is why it is shown only after this.
    if (m_pRoot)
        m_pRoot->Show(SW_HIDE);
    // The maximised window takes the view as the layout does: the docked trade list's band stays free.
    CRect rc(0, 0, 0, 0);
    if (m_pParentWnd && m_pParentWnd->GetSafeHwnd())
        m_pParentWnd->GetClientRect(&rc);
    rc.bottom -= m_nBottomReserve;
    pWnd->MoveWindow(&rc);
    pWnd->ShowWindow(SW_SHOW);
    pWnd->SetFocus();
    IBusinessWnd::SetActiveBusinessWnd(pWnd);
}

void CBusinessWndTree::RecalcLayout(ITreeNode* pNode) {
    // A given node is laid out again within the rectangle it already has; null means starting from
    // the parent's client area.
    if (pNode) {
        pNode->RecalcLayout();
        return;
    }
    CRect rc(0, 0, 0, 0);
    if (m_pParentWnd && m_pParentWnd->GetSafeHwnd())
        m_pParentWnd->GetClientRect(&rc);
    rc.bottom -= m_nBottomReserve;
    // The maximised window takes the full rectangle without the inset. With a client of 1000 by
    // 800 and a reserve of 200 it gets 1000 by 600, while the tree would get that less kInset on
    // each side.
    if (m_pMaximizedWnd) {
        if (m_pMaximizedWnd->GetSafeHwnd())
            m_pMaximizedWnd->MoveWindow(&rc);
        return;
    }
    rc.DeflateRect(kInset, kInset);
    if (m_pRoot) {
        m_pRoot->m_rect = rc;
        m_pRoot->RecalcLayout();
    }
}

// ---- products and trade lines ------------------------------------------------------------------------------

int CBusinessWndTree::ApplyStateToAll(const BYTE* pRecord, int nSize, IBusinessWnd* pSender) {
    // Returns 0 when nothing is linked or the record is missing or shorter than its header,
    // otherwise 1.
    if (m_linkedViews.empty() || !pRecord || nSize < BusinessWndState::kHeaderSize)
        return 0;
    // What the record carries of the product form: product, market key, list mode and list name.
    BYTE incoming[BusinessWndState::kProductSize] = {};
    std::copy(pRecord, pRecord + std::min(nSize, BusinessWndState::kProductSize), incoming);
    std::vector<CKLineView*> views;
    for (const auto& entry : m_linkedViews) // ascending window handle
        views.push_back(entry.second);
    CKLineView* last = nullptr;
    for (CKLineView* view : views) {
        if (!view->GetSafeHwnd())
            continue;
        std::vector<BYTE> own = view->SaveState();
        // The copies below write at fixed offsets up to byte 111, so a state shorter than the
        // product form is passed over.
        if (own.size() < static_cast<std::size_t>(BusinessWndState::kProductSize))
            continue;
        // Only the product part is restored: the record ends where the view's part ends.
        const int partSize = GetStateInt(own.data() + 24);
        PutStateInt(own.data() + BusinessWndState::kOffTotalSize, partSize);
        // Bytes 28 to 35 and 48 to 111 come from the incoming record; bytes 36 to 47 between them
        // remain the view's own.
        std::copy(incoming + kOffRecordCodeId, incoming + 36, own.data() + 28); // product, market key, zero byte
        std::copy(incoming + 48, incoming + 112, own.data() + 48); // list mode and list name
        view->RestoreState(own.data(), BusinessWndState::kProductSize);
        last = view;
    }
    // A maximised sender covers the charts, so the last updated one, that with the highest window
    // handle, is maximised in its place.
    if (pSender && pSender == m_pMaximizedWnd && last)
        MaximizeWnd(last);
    // The quote list marks the product the charts now show: one chosen elsewhere (the keyboard wizard) leaves no
    // other row selected there.
    std::vector<IBusinessWnd*> lists;
    CollectWndsOfType(m_pRoot, kQuoteListKind, lists);
    if (!lists.empty() && lists.front() != pSender)
        if (auto* report = dynamic_cast<CReportView*>(lists.front()); report && report->GetSafeHwnd())
            report->SelectSymbolInBlock(GetStateInt(incoming + kOffRecordCodeId));
    return 1;
}

void CBusinessWndTree::DispatchTradeEvent(int nCodeId, const void* pRecord, int nKind, int nFlag) {
    // Registered views are addressed whether or not they are linked, and the product number picks
    // those that get the event. The list is copied first so that a handler may change the registry
    // during the loop.
    std::vector<CKLineView*> views;
    for (const auto& entry : m_registeredViews)
        views.push_back(entry.second);
    for (CKLineView* view : views)
        if (view->m_nCodeId == nCodeId)
            view->OnTradeEvent(pRecord, nKind, nFlag);
}

void CBusinessWndTree::RebuildTradeLines() {
    // Unlike DispatchTradeEvent this does not look at the product: all registered views rebuild
    // their lines.
    std::vector<CKLineView*> views;
    for (const auto& entry : m_registeredViews)
        views.push_back(entry.second);
    for (CKLineView* view : views)
        view->RebuildTradeLines();
}
