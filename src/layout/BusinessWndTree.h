#pragma once

// CBusinessWndTree: the main view's split tree of business windows. It owns the root node, knows the
// maximised window, the main chart host of the default page, the default page's report list and tick view,
// and keeps two registries of chart hosts: the linked ones (by window handle; they follow the product chosen
// in the quote list) and the registered ones (by a registration number 103..65535 that wraps to 103). It
// creates, detaches, splits, maximises and lays out windows.
//
// A window that is destroyed leaves every registry and reference of every tree (ForgetInAllTrees), so none
// of the walks below ever meets a dead window. Interface thread only.

#include <map>
#include <vector>

#include "platform/Types.h"
#include "platform/Wnd.h"
#include "ui/skin/TreeNode.h"

class CKLineView;
class CSeparateBar;
class IBusinessWnd;

class CBusinessWndTree {
public:
    static constexpr UINT kFirstRegistration = 103;
    static constexpr UINT kLastRegistration = 0xFFFF;
    static constexpr int kInset = 3;

    CBusinessWndTree();
    ~CBusinessWndTree();
    CBusinessWndTree(const CBusinessWndTree&) = delete;
    CBusinessWndTree& operator=(const CBusinessWndTree&) = delete;

    // The business window a leaf node holds; null for a split or null.
    static IBusinessWnd* LeafWnd(ITreeNode* pNode);

    // A new chart host in chart slot nSection (1-4), registered, highlighted when active; when linked, it
    // follows the product and joins the linked views. Null when its window cannot be made.
    CKLineView* CreateKLineView(int nChartKind, BOOL bLinked, int nCodeId, int nSection);
    // The main chart host of the default page shows the product (chart kind 0) and joins the linked views, as a
    // linked chart host made in its chart slot does. Nothing without a main chart host.
    void InitMainKLineView(int nCodeId);
    // Detaches every registered chart host and empties the registry (the main chart host is forgotten).
    void RemoveAll();
    // The same but the main chart host stays, registered again under a new number. Nothing without a main chart
    // host (a saved page of the user's keeps its charts).
    void RemoveAllButMain();
    // The first linked chart host, else null.
    CKLineView* FindKLineView();
    // The chart host a period command goes to while no chart host is active: the one last used, else the main one,
    // else the first in the tree; null when the page holds none.
    CKLineView* PeriodTarget() const;
    // The chart-mode arrangements around the main chart host; nothing without one.
    void BuildChartLayout1();
    void BuildChartLayout2();
    // Removes the window from the tree; its sibling takes the parent split's place. Nothing for null or the
    // root. The window is destroyed.
    void DetachNode(IBusinessWnd* pWnd);
    void FreeStateHistory(IBusinessWnd* pWnd);
    // A new split at pNode's place with pNode first and pWnd second. Returns pNode when it had a parent,
    // else the new split (the new root).
    ITreeNode* SplitNode(ITreeNode* pNode, IBusinessWnd* pWnd, int nDirection, double dRatio);
    void MaximizeWnd(IBusinessWnd* pWnd);
    // pNew takes pOld's place in its parent split, or becomes the root.
    void ReplaceNode(ITreeNode* pOld, ITreeNode* pNew) { ReplaceInParent(pOld, pNew); }
    // With a node: lays that node out. With null: the parent's client area less the bottom reserve goes to
    // the maximised window, else (less 3 px on every side) to the root.
    void RecalcLayout(ITreeNode* pNode);
    // Opens the product of the record in every linked chart host; 0 when there is none. When the sender is
    // the maximised window, the last linked host visited is maximised.
    int ApplyStateToAll(const BYTE* pRecord, int nSize, IBusinessWnd* pSender);
    // Trade events and line rebuilds for the registered chart hosts.
    void DispatchTradeEvent(int nCodeId, const void* pRecord, int nKind, int nFlag);
    void RebuildTradeLines();

    void ClearLinkedViews() { m_linkedViews.clear(); }
    // The linked-view registry of a chart host's linkage flag.
    void SetLinked(CKLineView* pView, BOOL bLinked);
    // Drops the window from every registry and reference of this tree.
    void Forget(IBusinessWnd* pWnd);
    // Forget in every tree of the process (a window being destroyed calls it).
    static void ForgetInAllTrees(IBusinessWnd* pWnd);
    // Every business window under the node whose kind is nType, in tree order (first child first).
    static void CollectWndsOfType(ITreeNode* pNode, int nType, std::vector<IBusinessWnd*>& out);

    const std::map<HWND, CKLineView*>& GetLinkedViews() const { return m_linkedViews; }
    const std::map<UINT, CKLineView*>& GetRegisteredViews() const { return m_registeredViews; }
    UINT GetNextRegistration() const { return m_nNextRegistration; }
    void SetNextRegistration(UINT n) { m_nNextRegistration = n; }

    CKLineView* m_pMainKLineView = nullptr;
    // The chart host the user last made active, whichever page it came with: the period commands go to it while
    // another window is active.
    CKLineView* m_pLastKLineView = nullptr;
    CWnd* m_pParentWnd = nullptr; // the main view
    IBusinessWnd* m_pMaximizedWnd = nullptr;
    ITreeNode* m_pRoot = nullptr;          // owned through the view's clearing
    IBusinessWnd* m_pReportView = nullptr; // the default page's report list and tick view
    IBusinessWnd* m_pTickView = nullptr;
    int m_nBottomReserve = 0; // height kept free under the tree for the docked panes

    // Makes a chart host one of the tree's registered views (trade events and trade-line rebuilds reach those).
    void Register(CKLineView* pView);

private:
    // A linked chart host: its linkage flag from its chart slot's habit, entered among the linked views, switched to
    // the product with the chart kind.
    void LinkAndShow(CKLineView* pView, int nChartKind, int nCodeId);
    // Replaces pOld by pNew in pOld's parent split, or makes pNew the root.
    void ReplaceInParent(ITreeNode* pOld, ITreeNode* pNew);

    std::map<HWND, CKLineView*> m_linkedViews;
    std::map<UINT, CKLineView*> m_registeredViews;
    UINT m_nNextRegistration = kFirstRegistration;
};
