/*
 * Shows a balloon tip in two timed steps. Show stores the text and the point and starts the first
 * timer; when that fires, OnTimer measures the body, shapes and places the window, and starts the
 * second timer, which watches for the cursor being off the point. MeasureBody and MakeShape serve
 * both OnTimer and OnPaint, so the window region and the painted outline come from the same
 * arithmetic. The font and icon belong before the first timer fires: a later change does not
 * resize the window.
 */
#include "ui/skin/XInfoTip.h"

#include "platform/Resources.h"
#include "platform/WindowDC.h"
#include "ui/skin/SkinImage.h"

namespace {

constexpr int kPadX = 12;
constexpr int kPadY = 10;
constexpr int kIconGap = 5;
constexpr int kIconTextLeft = 17;
constexpr int kCornerW = 12;
constexpr int kCornerH = 10;
constexpr int kPointerDepth = 25;  // the pointer below the body
constexpr int kPointerRight = 12;  // its tip, from the body's right edge
constexpr int kPointerWidth = 25;  // its base
constexpr int kPointerBaseUp = 10; // its base, above the body's bottom

} // namespace

CXInfoTip::CXInfoTip() {
    WNDCLASS wc{};
    wc.lpszClassName = u"XInfoTip";
    RegisterClass(&wc); // 0 when the class is registered already: the same class serves every tip
    m_lpszClass = u"XInfoTip";
}

CXInfoTip::~CXInfoTip() = default;

BOOL CXInfoTip::Create(CWnd* pParentWnd) {
    return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, m_lpszClass, u"", WS_POPUP, 0, 0, 10, 10,
                    pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, 0);
}

void CXInfoTip::SetIcon(HICON hIcon) {
    m_hIcon = hIcon;
    m_pIconImage.reset();
    m_nIconWidth = 0;
    m_nIconHeight = 0;
    if (!hIcon)
        return;
    Gdiplus::Image* pImage = nullptr;
    const auto nID = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(hIcon));
    if (LoadPngResource(nID, pImage) && pImage) {
        m_pIconImage.reset(pImage);
        // Twice the hot spot (the image's centre), each kept to its low 8 bits.
        m_nIconWidth = (2 * (static_cast<int>(pImage->GetWidth()) / 2)) & 0xFF;
        m_nIconHeight = (2 * (static_cast<int>(pImage->GetHeight()) / 2)) & 0xFF;
    }
    if (GetSafeHwnd()) {
        Invalidate();
        UpdateWindow();
    }
}

void CXInfoTip::Show(const CString& strText, POINT ptScreen) {
    m_strText = strText;
    m_ptOrigin = ptScreen;
    m_nTimer = SetTimer(kShowTimer, static_cast<UINT>(m_nShowDelay));
}

// The result has its corner at 0,0. A text of 100 x 16 becomes 124 x 36 with the padding, and an
// icon 32 wide and high widens that by 32 + 5 to 161 x 36. The previous font is put back, so
// OnPaint selects the tip's font again to draw.
CRect CXInfoTip::MeasureBody(CDC* pDC) {
    CFont* pOld = m_pFont ? pDC->SelectObject(m_pFont) : nullptr;
    CRect rc(0, 0, 0, 0);
    pDC->DrawText(m_strText, &rc, DT_CALCRECT);
    if (pOld)
        pDC->SelectObject(pOld);
    rc.InflateRect(kPadX, kPadY);
    rc.OffsetRect(-rc.left, -rc.top);
    if (m_pIconImage) {
        rc.right += m_nIconWidth + kIconGap;
        if (rc.Height() < m_nIconHeight)
            rc.bottom = rc.top + m_nIconHeight;
    }
    return rc;
}

CSize CXInfoTip::GetBodySize() {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    const CRect body = MeasureBody(&dc);
    return CSize(body.Width(), body.Height());
}

// For a body of 124 x 36 the tail is the triangle (112, 26), (112, 51), (87, 26). It starts 10
// pixels inside the body so that the union has no gap, which leaves its tip 15 below the body.
void CXInfoTip::MakeShape(CRgn& rgn, const CRect& body) {
    const int w = body.Width();
    const int h = body.Height();
    CRgn round;
    round.CreateRoundRectRgn(0, 0, w, h, kCornerW, kCornerH);
    const POINT pointer[3] = {{w - kPointerRight, h - kPointerBaseUp},
                              {w - kPointerRight, h + kPointerDepth - kPointerBaseUp},
                              {w - kPointerRight - kPointerWidth, h - kPointerBaseUp}};
    CRgn tail;
    tail.CreatePolygonRgn(pointer, 3, ALTERNATE);
    // CombineRgn needs an existing region as its destination, hence the empty one.
    rgn.CreateRectRgn(0, 0, 0, 0);
    rgn.CombineRgn(&round, &tail, RGN_OR);
}

BOOL CXInfoTip::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CXInfoTip::OnPaint() {
    CPaintDC dc(this);
    const CRect body = MeasureBody(&dc);
    CRgn shape;
    MakeShape(shape, body);
    CBrush window(GetSysColor(COLOR_WINDOW));
    CBrush scroll(GetSysColor(COLOR_SCROLLBAR));
    CBrush text(GetSysColor(COLOR_WINDOWTEXT));
    dc.FillRgn(&shape, &window);
    // The wide frame comes first; the one-pixel frame then covers its outer edge and leaves two
    // pixels of it showing inside.
    dc.FrameRgn(&shape, &scroll, 3, 3);
    dc.FrameRgn(&shape, &text, 1, 1);
    if (m_pIconImage)
        DrawPngImageStretched(&dc, m_pIconImage.get(), kPadX, kPadY, kPadX + m_nIconWidth, kPadY + m_nIconHeight);
    CRect rcText;
    GetClientRect(&rcText);
    rcText.top += kPadY;
    rcText.left += m_pIconImage ? m_nIconWidth + kIconTextLeft : kPadX;
    CFont* pOld = m_pFont ? dc.SelectObject(m_pFont) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.DrawText(m_strText, &rcText, DT_LEFT | DT_TOP);
    if (pOld)
        dc.SelectObject(pOld);
}

void CXInfoTip::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kShowTimer) {
        KillTimer(m_nTimer);
        CRect body;
        {
            CWindowDC dc(this);
            body = MeasureBody(&dc);
        }
        CRgn shape;
        MakeShape(shape, body);
        SetWindowRgn(&shape, TRUE);
        const int w = body.Width();
        const int h = body.Height() + kPointerDepth;
        // With a body of 124 x 36 and the point (500, 300) the window goes to (388, 249), so the
        // tail's tip at (112, 51) falls on the point. SWP_NOACTIVATE leaves the keyboard focus
        // where it was.
        SetWindowPos(&wndTopMost, m_ptOrigin.x - w + kPointerRight, m_ptOrigin.y - h + kPointerBaseUp, w, h,
                     SWP_SHOWWINDOW | SWP_NOACTIVATE);
        m_nTimer = SetTimer(kHideTimer, kPollInterval);
    } else if (nIDEvent == kHideTimer) {
        POINT pt{};
        GetCursorPos(&pt);
        // The cursor is compared with the point given to Show, not with its last position, so a
        // point other than the cursor's hides the tip at the first poll.
        if (pt.x != m_ptOrigin.x || pt.y != m_ptOrigin.y) {
            KillTimer(m_nTimer);
            ShowWindow(SW_HIDE);
        }
    }
    CWnd::OnTimer(nIDEvent);
}

void CXInfoTip::OnDestroy() {
    KillTimer(m_nTimer);
    CWnd::OnDestroy();
}
