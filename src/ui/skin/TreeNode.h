#pragma once

// ITreeNode: a node of the main view's layout tree. Leaves are business windows, inner nodes are split bars
// (CSeparateBar); both carry the fields below and answer the tree's questions through the virtual operations.
// Interface thread only.

#include "platform/Types.h"

class ITreeNode {
public:
    explicit ITreeNode(ITreeNode* pParent = nullptr) : m_pParent(pParent) {}
    virtual ~ITreeNode() = default;
    ITreeNode(const ITreeNode&) = delete;
    ITreeNode& operator=(const ITreeNode&) = delete;

    virtual int IsLeaf() = 0;
    // Places the node (and a split's children) inside m_rect.
    virtual void RecalcLayout() = 0;
    virtual int Show(int nCmdShow) = 0;
    // The bytes Save writes.
    virtual int GetSaveSize() = 0;
    // Writes the subtree in pre-order into pBuffer, which holds at least GetSaveSize() bytes; nIndex is the
    // running node number. Returns the bytes written.
    virtual int Save(BYTE* pBuffer, int& nIndex) = 0;
    virtual int ActivateFirst() = 0;
    // This node when the point lies in its rectangle, else null.
    virtual ITreeNode* HitTest(int x, int y) {
        return (x >= m_rect.left && x < m_rect.right && y >= m_rect.top && y < m_rect.bottom) ? this : nullptr;
    }
    // This node when it is the node sought, else null.
    virtual ITreeNode* Find(ITreeNode* pNode) { return pNode == this ? this : nullptr; }
    virtual void SetSizeLimits(int nMinWidth, int nMinHeight, int nMaxWidth, int nMaxHeight) {
        m_nMinWidth = nMinWidth;
        m_nMinHeight = nMinHeight;
        m_nMaxWidth = nMaxWidth;
        m_nMaxHeight = nMaxHeight;
    }

    RECT m_rect{};                  // the area the node fills, in the main view's client coordinates
    ITreeNode* m_pParent = nullptr; // the split holding this node; null for the root
    int m_nFixedWidth = 0;          // 0: none
    int m_nFixedHeight = 0;
    int m_nMinWidth = 0; // the size limits (0: none); splits apply the horizontal pair to their first child
    int m_nMinHeight = 0;
    int m_nMaxWidth = 0;
    int m_nMaxHeight = 0;
    BYTE m_bCollapsed = 0; // shown collapsed: the split leaves its width limits alone
    int m_nSavedWidth = 0; // the fixed width given back when the node expands again
    int m_nReserved = 0;
};
