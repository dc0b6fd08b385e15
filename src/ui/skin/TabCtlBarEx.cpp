/*
 * Keeps a row of tabs whose rectangles are computed once by RecalcLayout and then shared by hit
 * testing and painting. Mouse moves turn the cursor position into m_nHover, a click hands that
 * index to SetCurSel, and OnPaint reads both indexes to choose each tab's look. State changes only
 * invalidate the window; the drawing itself happens in OnPaint. After changing a public member
 * that affects size, such as a bitmap, the gap or a fixed width, RecalcLayout has to run again,
 * because painting uses the stored rectangles.
 */
#include "ui/skin/TabCtlBarEx.h"

#include "platform/WindowDC.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr COLORREF kTransparentKey = 0xFF00FF;
constexpr COLORREF kTabPen = 0x5F5F5F;
constexpr int kBackgroundCap = 4;
constexpr int kTabCap = 8;
// Total for both sides: a text 40 pixels wide makes a tab of 50.
constexpr int kTextPadding = 10;
constexpr int kStyle1Height = 24;
constexpr int kStyle2Height = 22;
constexpr int kOtherHeight = 20;
constexpr int kIndicatorLeft = 14;

// Left and right caps copied with the magenta key, the column right of the left cap stretched between them.
void DrawThreeSlice(CDC* pDC, CBitmap* pBitmap, int cap, const RECT& rc, int srcTop) {
    if (!pBitmap || !pBitmap->GetSafeHandle())
        return;
    const int width = pBitmap->GetWidth();
    const int height = rc.bottom - rc.top;
    CDC src;
    src.CreateCompatibleDC(pDC);
    CBitmap* pOld = src.SelectObject(pBitmap);
    pDC->TransparentBlt(rc.left, rc.top, cap, height, &src, 0, srcTop, cap, height, kTransparentKey);
    pDC->TransparentBlt(rc.right - cap, rc.top, cap, height, &src, width - cap, srcTop, cap, height, kTransparentKey);
    // For a bar 200 wide and a cap of 4, the caps cover 0-4 and 196-200 and this column fills the
    // 192 between. Rows are copied one to one, so the bitmap needs at least srcTop + height of
    // them. SRCCOPY ignores the magenta key here.
    pDC->StretchBlt(rc.left + cap, rc.top, rc.right - rc.left - 2 * cap, height, &src, cap, srcTop, 1, height, SRCCOPY);
    src.SelectObject(pOld);
}

// The rounded tab of style 2: a rounded rectangle joined with a rectangle over its lower half.
void MakeRoundedTab(CRgn& rgn, const RECT& tab, const RECT& text) {
    CRgn round;
    CRgn lower;
    round.CreateRoundRectRgn(tab.left, tab.top, tab.right + 1, tab.bottom, 3, 3);
    // Squares off the bottom corners so the tab stands flat on the bar. With text from 11 to 31
    // the rectangle starts at 11 + 20 / 2 = 21. The + 1 is there because a region leaves out its
    // right edge.
    lower.CreateRectRgn(tab.left, text.top + (text.bottom - text.top) / 2, tab.right + 1, tab.bottom);
    // CombineRgn needs a destination region that already exists, hence the empty one.
    rgn.CreateRectRgn(0, 0, 0, 0);
    rgn.CombineRgn(&round, &lower, RGN_OR);
}

void DrawIndicator(CDC* pDC, CBitmap* pBitmap, const RECT& tab, bool upper) {
    if (!pBitmap || !pBitmap->GetSafeHandle())
        return;
    const int w = pBitmap->GetWidth();
    const int h = pBitmap->GetHeight() / 2;
    CDC src;
    src.CreateCompatibleDC(pDC);
    CBitmap* pOld = src.SelectObject(pBitmap);
    // Whatever the bitmap's size, the chosen half is scaled to 12 by 11 pixels; kIndicatorLeft
    // then starts the text 2 pixels to the right of it.
    pDC->StretchBlt(tab.left, tab.top + 2, 12, 11, &src, 0, upper ? 0 : h, w, h, SRCCOPY);
    src.SelectObject(pOld);
}

} // namespace

CTabCtlBarEx::CTabCtlBarEx() {
    CreateSongFont(m_fontMeasure, 14, FW_BOLD);
    CreateSongFont(m_fontNormal, 12, FW_NORMAL);
    CreateSongFont(m_fontSelected, 12, FW_BOLD);
    m_pNormalFont = &m_fontNormal;
    m_pSelectedFont = &m_fontSelected;
}

CTabCtlBarEx::~CTabCtlBarEx() = default;

void CTabCtlBarEx::UseNormalType() {
    // Deleting first lets the function be called again, since a CFont holds one font at a time.
    m_fontOwned[0].DeleteObject();
    CreateSongFont(m_fontOwned[0], -12, FW_NORMAL);
    m_pNormalFont = &m_fontOwned[0];
    m_pSelectedFont = &m_fontOwned[0];
    m_fontMeasure.DeleteObject();
    CreateSongFont(m_fontMeasure, -12, FW_BOLD);
    // Without a window this does nothing; the tabs are then laid out by the first OnSize.
    RecalcLayout();
}

int CTabCtlBarEx::AddTab(const CString& strText, BOOL bRelayout) {
    // The rectangle stays empty until the next layout, so an owner adding several tabs can pass
    // FALSE for all but the last. The new tab's index is one less than the returned count.
    m_arrTabs.push_back(TabItem{strText, RECT{}});
    if (bRelayout)
        RecalcLayout();
    return static_cast<int>(m_arrTabs.size());
}

void CTabCtlBarEx::SetCurSel(int nIndex) {
    // A click beside the tabs arrives here as -1 and so keeps the current selection.
    if (nIndex == -1 || nIndex == m_nCurSel)
        return;
    m_nCurSel = nIndex;
    Invalidate();
    if (CWnd* parent = GetParent())
        parent->PostMessage(m_nNotifyMessage, static_cast<WPARAM>(nIndex), 0);
}

void CTabCtlBarEx::RecalcLayout() {
    if (!GetSafeHwnd())
        return;
    CRect rc;
    GetClientRect(&rc);
    rc.left += m_nLeftMargin;
    int top = 0;
    // The tab height comes from the selected bitmap, else the tab bitmap, else the fixed height,
    // else the style. Tabs hang from the bottom edge: in a client area 30 high, style 2 without
    // bitmaps gives top = 30 - 22 = 8.
    if (CBitmap* pBmp = m_pSelBitmap ? m_pSelBitmap : m_pTabBitmap; pBmp && pBmp->GetSafeHandle())
        top = rc.bottom - pBmp->GetHeight();
    else if (m_nFixedTabHeight != -1)
        top = rc.bottom - m_nFixedTabHeight;
    else
        top = rc.bottom - (m_nStyle == 1 ? kStyle1Height : m_nStyle == 2 ? kStyle2Height : kOtherHeight);
    CClientDC dc(this);
    CFont* pOld = dc.SelectObject(&m_fontMeasure);
    int left = rc.left;
    for (TabItem& tab : m_arrTabs) {
        // Measured in the bold font whichever tab is selected, so the tabs do not shift when the
        // selection moves.
        const int width = m_nFixedTabWidth != -1 ? m_nFixedTabWidth : dc.GetTextExtent(tab.strText).cx + kTextPadding;
        tab.rect = RECT{left, top, left + width, rc.bottom};
        left = tab.rect.right + m_nGap;
    }
    dc.SelectObject(pOld);
    Invalidate();
}

void CTabCtlBarEx::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    RecalcLayout();
}

BOOL CTabCtlBarEx::OnEraseBkgnd(CDC*) {
    // OnPaint draws the background itself, so erasing first would only cause flicker.
    return TRUE;
}

void CTabCtlBarEx::OnMouseMove(UINT nFlags, CPoint point) {
    // A leave request is used up by one WM_MOUSELEAVE, so it is made once per visit; OnMouseLeave
    // clears the flag for the next one.
    if (!m_nTracking) {
        TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        TrackMouseEvent(&tme);
        m_nTracking = 1;
        Invalidate();
    }
    int hover = -1;
    for (std::size_t i = 0; i < m_arrTabs.size(); ++i)
        if (CRect(m_arrTabs[i].rect).PtInRect(point)) {
            hover = static_cast<int>(i);
            break;
        }
    if (hover != m_nHover) {
        m_nHover = hover;
        Invalidate();
    }
    CWnd::OnMouseMove(nFlags, point);
}

void CTabCtlBarEx::OnMouseLeave() {
    m_nTracking = 0;
    m_nHover = -1;
    Invalidate();
    CWnd::OnMouseLeave();
}

void CTabCtlBarEx::OnLButtonDown(UINT nFlags, CPoint point) {
    if (!IsWindowEnabled())
        return;
    SetFocus();
    // The tab comes from the last mouse move, not from this point.
    SetCurSel(m_nHover);
    CWnd::OnLButtonDown(nFlags, point);
}

void CTabCtlBarEx::OnPaint() {
    CPaintDC paintDC(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    // Everything is drawn through this memory DC instead of straight to the window. The order
    // matters: background, bottom line, then the tabs over both.
    CMemDCLy mem(&paintDC, rcClient);
    CDC* pDC = &mem;
    if (m_pBkBitmap && m_pBkBitmap->GetSafeHandle())
        DrawThreeSlice(pDC, m_pBkBitmap, kBackgroundCap, rcClient, 0);
    else
        pDC->FillSolidRect(&rcClient, m_clrBackground);
    if (m_bBottomLine) {
        CPen line(PS_SOLID, 1, m_clrLine);
        CPen* pOld = pDC->SelectObject(&line);
        pDC->MoveTo(rcClient.left, rcClient.bottom - 1);
        pDC->LineTo(rcClient.right, rcClient.bottom - 1);
        pDC->SelectObject(pOld);
    }
    CPen tabPen(PS_SOLID, 1, kTabPen);
    CPen* pOldPen = pDC->SelectObject(&tabPen);
    pDC->SetBkMode(TRANSPARENT);
    CFont* pOldFont = pDC->SelectObject(m_pNormalFont);
    const BOOL enabled = IsWindowEnabled();
    for (std::size_t i = 0; i < m_arrTabs.size(); ++i) {
        const CRect tab(m_arrTabs[i].rect);
        CRect text = tab;
        // The one-pixel inset keeps the style 1 fill off the row at tab.bottom - 1, where the
        // underline is drawn.
        text.DeflateRect(1, 1);
        const bool selected = static_cast<int>(i) == m_nCurSel;
        // Set again for each tab, because a selected tab with a bitmap leaves the selected font in
        // the DC.
        pDC->SelectObject(m_pNormalFont);
        if (selected) {
            // A selected bitmap takes precedence over the style.
            if (m_pSelBitmap && m_pSelBitmap->GetSafeHandle()) {
                DrawThreeSlice(pDC, m_pSelBitmap, kTabCap, tab, 0);
                pDC->SelectObject(m_pSelectedFont);
            } else if (m_nStyle == 1) {
                CPen underline(PS_SOLID, 1, m_clrUnderline);
                CPen* pOld = pDC->SelectObject(&underline);
                pDC->MoveTo(tab.left, tab.bottom - 1);
                pDC->LineTo(tab.right, tab.bottom - 1);
                pDC->SelectObject(pOld);
                pDC->FillSolidRect(&text, m_clrSelFill);
            } else if (m_nStyle == 2) {
                CRgn rgn;
                MakeRoundedTab(rgn, tab, text);
                CBrush fill(m_clrStyle2Fill);
                CBrush frame(m_clrLine);
                pDC->FillRgn(&rgn, &fill);
                pDC->FrameRgn(&rgn, &frame, 1, 1);
                // Paints over the frame's bottom edge in the fill colour, so the selected tab
                // looks open at the bottom.
                CPen open(PS_SOLID, 1, m_clrStyle2Fill);
                CPen* pOld = pDC->SelectObject(&open);
                pDC->MoveTo(tab.left + 1, tab.bottom - 1);
                pDC->LineTo(tab.right - 1, tab.bottom - 1);
                pDC->SelectObject(pOld);
            } else {
                DrawIndicator(pDC, m_pIndicatorBitmap, tab, true);
                text.left = tab.left + kIndicatorLeft;
            }
        } else if (enabled) {
            if (m_pTabBitmap && m_pTabBitmap->GetSafeHandle()) {
                // The upper half is the normal look, the lower the hover look. A bitmap 48 high
                // gives half = 24: the band covers the tab's lowest 24 pixels and the source
                // starts at row 24 under the mouse, else at row 0.
                const int half = m_pTabBitmap->GetHeight() / 2;
                const CRect band(tab.left, tab.bottom - half, tab.right, tab.bottom);
                DrawThreeSlice(pDC, m_pTabBitmap, kTabCap, band, static_cast<int>(i) == m_nHover ? half : 0);
                text.top = text.bottom - half + 3;
            }
            if (m_nStyle == 1) {
                pDC->FillSolidRect(&text, m_clrBackground);
            } else if (m_nStyle == 2) {
                if (static_cast<int>(i) == m_nHover) {
                    CRgn rgn;
                    MakeRoundedTab(rgn, tab, text);
                    CBrush frame(m_clrLine);
                    pDC->FrameRgn(&rgn, &frame, 1, 1);
                }
            } else {
                DrawIndicator(pDC, m_pIndicatorBitmap, tab, false);
                text.left = tab.left + kIndicatorLeft;
            }
        }
        pDC->SetTextColor(selected ? m_clrSelText : m_clrText);
        pDC->DrawText(m_arrTabs[i].strText, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    // The old font and pen go back before tabPen is destroyed, since a pen still selected in a DC
    // cannot be deleted.
    pDC->SelectObject(pOldFont);
    pDC->SelectObject(pOldPen);
}
