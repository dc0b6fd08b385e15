/*
 * Implements the inner nodes of a layout tree: each divides its rectangle between two children
 * with a bar in between, by a ratio or by a child's fixed size. RecalcLayout works out the three
 * rectangles and passes them down, so one call on the root lays out the whole tree. Hit testing,
 * searching, showing and saving walk the same tree, first child before second. Saving writes each
 * split as a tag byte and a fixed-size record, followed by the blocks of its children.
 */
#include "ui/skin/SeparateBar.h"

#include <cstdint>
#include <cstring>

#include "platform/Wnd.h"

namespace {

// Stores the low byte first whatever the machine's own order: 258 becomes 02 01 00 00. The
// unsigned copy keeps the shifts well defined for negative values.
void PutInt(BYTE* p, int v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(u >> (8 * i));
}
int GetInt(const BYTE* p) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return static_cast<int>(u);
}

// Cuts towards zero, so callers add or subtract 0.5 to steer the rounding.
int Trunc(double v) {
    return static_cast<int>(v);
}

int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

// Right and bottom edges are outside, so a point on the border of two adjoining rectangles belongs
// to just one of them.
bool Contains(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace

// Layout: index at 0, rectangle at 4 to 19, direction at 20, ratio at 24 to 31, child indexes at
// 32 and 36, 40 bytes in all. Read uses the same offsets, so both must change together.
void SplitRecord::Write(BYTE* pOut) const {
    PutInt(pOut + 0, nIndex);
    PutInt(pOut + 4, rect.left);
    PutInt(pOut + 8, rect.top);
    PutInt(pOut + 12, rect.right);
    PutInt(pOut + 16, rect.bottom);
    PutInt(pOut + 20, nDirection);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &dRatio, sizeof bits);
    for (int i = 0; i < 8; ++i)
        pOut[24 + i] = static_cast<BYTE>(bits >> (8 * i));
    PutInt(pOut + 32, nFirstIndex);
    PutInt(pOut + 36, nSecondIndex);
}

// The size and the direction are checked before any member is set, so a refused record leaves the
// object as it was.
BOOL SplitRecord::Read(const BYTE* pIn, std::size_t nSize) {
    if (!pIn || nSize < static_cast<std::size_t>(kSize))
        return FALSE;
    const int direction = GetInt(pIn + 20);
    if (direction < 0 || direction > 3)
        return FALSE;
    nIndex = GetInt(pIn);
    rect = RECT{GetInt(pIn + 4), GetInt(pIn + 8), GetInt(pIn + 12), GetInt(pIn + 16)};
    nDirection = direction;
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(pIn[24 + i]) << (8 * i);
    std::memcpy(&dRatio, &bits, sizeof dRatio);
    nFirstIndex = GetInt(pIn + 32);
    nSecondIndex = GetInt(pIn + 36);
    return TRUE;
}

// Takes over both children: they get this bar as parent, and the destructor deletes them. Either
// may be null.
CSeparateBar::CSeparateBar(const RECT& rect, int nDirection, ITreeNode* pFirst, ITreeNode* pSecond, ITreeNode* pParent,
                           int nThickness, double dRatio)
    : ITreeNode(pParent), m_nDirection(nDirection), m_dRatio(dRatio), m_nThickness(nThickness), m_pFirst(pFirst),
      m_pSecond(pSecond) {
    m_rect = rect;
    if (m_pFirst)
        m_pFirst->m_pParent = this;
    if (m_pSecond)
        m_pSecond->m_pParent = this;
    RecalcLayout();
}

CSeparateBar::~CSeparateBar() {
    for (ITreeNode* child : {m_pFirst, m_pSecond}) {
        if (!child)
            continue;
        // A leaf that is a window is destroyed while its object is still whole, so its own message
        // handlers can still run. The dynamic_cast is needed because a node need not be a CWnd.
        if (child->IsLeaf())
            if (auto* wnd = dynamic_cast<CWnd*>(child); wnd && wnd->GetSafeHwnd())
                wnd->DestroyWindow();
        delete child;
    }
}

// Positions are offsets from the area's own left and top, so a split nested anywhere in the view lays out
// as it would at the origin.
void CSeparateBar::RecalcLayout() {
    RECT first = m_rect;
    RECT second = m_rect;
    m_rcBar = m_rect;
    const bool even = (m_nDirection % 2) == 0;
    // The first child's share along the split: of the width for even directions, of the height for
    // odd ones. A fixed size replaces this share only when exactly one child has one; with both or
    // neither fixed, the ratio decides.
    const double c = (even ? Width(m_rect) : Height(m_rect)) * m_dRatio;
    const int fixed1 = m_pFirst ? (even ? m_pFirst->m_nFixedWidth : m_pFirst->m_nFixedHeight) : 0;
    const int fixed2 = m_pSecond ? (even ? m_pSecond->m_nFixedWidth : m_pSecond->m_nFixedHeight) : 0;
    const int minW = m_pFirst ? m_pFirst->m_nMinWidth : 0;
    const int maxW = m_pFirst ? m_pFirst->m_nMaxWidth : 0;
    const BYTE collapsed = m_pFirst ? m_pFirst->m_bCollapsed : 0;

    switch (m_nDirection) {
    case 0: // first child on the right
        // Example: an area from 0 to 200, ratio 0.25 and thickness 4 give c = 50 and a left edge
        // of 149. The bar then covers 145 to 149 and the second child 0 to 145.
        first.left = Trunc(first.right - c - 0.5);
        if (fixed1 && !fixed2)
            first.left = first.right - fixed1;
        else if (!fixed1 && fixed2)
            first.left = m_rect.left + m_nThickness + fixed2;
        if (minW && Width(first) < minW && !collapsed)
            first.right = first.left + minW;
        if (maxW && Width(first) > maxW && collapsed)
            first.right = first.left + maxW;
        m_rcBar.right = first.left;
        m_rcBar.left = first.left - m_nThickness;
        second.right = first.left - m_nThickness;
        second.left = m_rect.left;
        break;
    case 2: // first child on the left
        // With the same numbers the first child covers 0 to 50, the bar 50 to 54 and the second
        // child 54 to 200.
        first.right = Trunc(c + 0.5) + first.left;
        if (fixed1 && !fixed2)
            first.right = m_rect.left + fixed1;
        else if (!fixed1 && fixed2)
            first.right = m_rect.right - m_nThickness - fixed2;
        if (minW && Width(first) < minW && !collapsed)
            first.right = first.left + minW;
        if (maxW && Width(first) > maxW && !collapsed)
            first.right = first.left + maxW;
        m_rcBar.left = first.right;
        m_rcBar.right = first.right + m_nThickness;
        second.left = first.right + m_nThickness;
        break;
    case 3: // first child at the bottom
        first.top = first.bottom - Trunc(c - 0.5);
        if (fixed1 && !fixed2)
            first.top = first.bottom - fixed1;
        else if (!fixed1 && fixed2)
            first.top = m_rect.top + m_nThickness + fixed2;
        m_rcBar.bottom = first.top;
        m_rcBar.top = first.top - m_nThickness;
        second.bottom = first.top - m_nThickness;
        second.top = m_rect.top;
        break;
    case 1: // first child on top
    default:
        first.bottom = Trunc(c + 0.5) + first.top;
        if (fixed1 && !fixed2)
            first.bottom = m_rect.top + fixed1;
        else if (!fixed1 && fixed2)
            first.bottom = m_rect.bottom - m_nThickness - fixed2;
        m_rcBar.top = first.bottom;
        m_rcBar.bottom = first.bottom + m_nThickness;
        second.top = first.bottom + m_nThickness;
        break;
    }
    if (m_pFirst) {
        // The rectangle must be set before the call, since a nested split lays itself out from its
        // m_rect.
        m_pFirst->m_rect = first;
        m_pFirst->RecalcLayout();
    }
    if (m_pSecond) {
        m_pSecond->m_rect = second;
        m_pSecond->RecalcLayout();
    }
}

int CSeparateBar::Show(int nCmdShow) {
    if (m_pFirst)
        m_pFirst->Show(nCmdShow);
    if (m_pSecond)
        m_pSecond->Show(nCmdShow);
    return 1;
}

// Must count exactly what Save writes, as the caller's buffer has to hold that many bytes.
int CSeparateBar::GetSaveSize() {
    return 1 + SplitRecord::kSize + (m_pFirst ? m_pFirst->GetSaveSize() : 0) +
           (m_pSecond ? m_pSecond->GetSaveSize() : 0);
}

// Numbers the nodes parent first: a bar saved with nIndex 5 takes 5 and its first child 6, and the
// second child gets whatever the counter has reached after the first one's subtree. The bar's own
// record stands at the front of the block but is written last, because the second child's index is
// known only then.
int CSeparateBar::Save(BYTE* pBuffer, int& nIndex) {
    std::unique_ptr<SplitRecord> record = MakeSplitRecord();
    record->nIndex = nIndex++;
    int nWritten = 1 + SplitRecord::kSize;
    if (m_pFirst) {
        record->nFirstIndex = nIndex;
        nWritten += m_pFirst->Save(pBuffer + nWritten, nIndex);
    }
    if (m_pSecond) {
        record->nSecondIndex = nIndex;
        nWritten += m_pSecond->Save(pBuffer + nWritten, nIndex);
    }
    pBuffer[0] = kSplitTag;
    record->Write(pBuffer + 1);
    return nWritten;
}

int CSeparateBar::ActivateFirst() {
    if (m_pFirst && m_pFirst->ActivateFirst())
        return 1;
    return m_pSecond ? m_pSecond->ActivateFirst() : 0;
}

// The bar itself answers with this split, which tells a caller that the point is on a divider. A
// point in neither the bar nor a child gives null.
ITreeNode* CSeparateBar::HitTest(int x, int y) {
    if (Contains(m_rcBar, x, y))
        return this;
    ITreeNode* hit = m_pFirst ? m_pFirst->HitTest(x, y) : nullptr;
    if (!hit && m_pSecond)
        hit = m_pSecond->HitTest(x, y);
    return hit;
}

// Returns the split that holds the node, not the node: for a direct child the result is this bar.
// Only a split asked for itself is its own answer.
ITreeNode* CSeparateBar::Find(ITreeNode* pNode) {
    if (pNode == this || pNode == m_pFirst || pNode == m_pSecond)
        return this;
    ITreeNode* found = m_pFirst ? m_pFirst->Find(pNode) : nullptr;
    if (!found && m_pSecond)
        found = m_pSecond->Find(pNode);
    return found;
}

std::unique_ptr<SplitRecord> CSeparateBar::MakeSplitRecord() {
    auto record = std::make_unique<SplitRecord>();
    record->rect = m_rect;
    record->nDirection = m_nDirection;
    record->dRatio = m_dRatio;
    return record;
}

// With bUpdate only the first child's left edge and a fixed width change here; the bar and the
// second child's rectangle follow at the next RecalcLayout.
void CSeparateBar::SetRatio(double dRatio, BOOL bUpdate) {
    m_dRatio = dRatio < kMinRatio ? kMinRatio : dRatio;
    if (!bUpdate || !m_pFirst || !m_pSecond)
        return;
    const int w = Width(m_rect);
    const int d = Trunc(w * m_dRatio - 0.5);
    m_pFirst->m_rect.left = m_pFirst->m_rect.right - d;
    // A fixed width overrides the ratio in RecalcLayout, so it has to take the new size too. With
    // width 200, ratio 0.25 and thickness 4, d is 49 and a fixed second child gets 147; direction
    // 0 then puts the first child's left edge at 151, again 49 wide.
    if (m_pFirst->m_nFixedWidth && !m_pSecond->m_nFixedWidth && !m_pFirst->m_bCollapsed) {
        m_pFirst->m_nFixedWidth = d;
    } else if (!m_pFirst->m_nFixedWidth && m_pSecond->m_nFixedWidth && !m_pSecond->m_bCollapsed) {
        // The second child keeps what the first and the bar leave of the area.
        m_pSecond->m_nFixedWidth = w - d - m_nThickness;
    }
}
