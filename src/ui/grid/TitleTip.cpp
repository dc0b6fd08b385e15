/*
 * Measures a cell's text in its own font and, when it is too wide, pops a window over the cell and
 * captures the mouse. From then on input reaches the tip first: mouse moves come through
 * OnMouseMove, presses, keys and the wheel through PreTranslateMessage. Both hide the tip before
 * passing the message on, because the window lookup in ForwardToWindowUnder would otherwise find
 * the tip itself. Create has to succeed before Show does anything.
 */
#include "ui/grid/TitleTip.h"

#include "core/LogWriter.h"
#include "platform/SystemTime.h"
#include "platform/WindowDC.h"

namespace {

constexpr char16_t kTitleTipClass[] = u"ZTitleTip";

// The window class of the tips, registered once.
BOOL RegisterTitleTipClass() {
    WNDCLASS wc{};
    // A window class can be registered only once per process, so a second grid's tip finds the
    // first one's registration here.
    if (GetClassInfo(nullptr, kTitleTipClass, &wc))
        return TRUE;
    wc.style = CS_SAVEBITS;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // Windows takes a system colour index plus one in place of a real brush handle.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_INFOBK + 1));
    wc.lpszClassName = kTitleTipClass;
    return RegisterClass(&wc) != 0;
}

} // namespace

CTitleTip::CTitleTip() = default;

CTitleTip::~CTitleTip() {
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CTitleTip::Create(CWnd* pParentWnd) {
    if (m_bCreated && GetSafeHwnd())
        return TRUE;
    // A missing parent does not set the failure flag, so a call made too early can be repeated
    // later.
    if (m_bCreateFailed || !pParentWnd || !pParentWnd->GetSafeHwnd())
        return FALSE;
    m_bCreateFailed = TRUE; // until it succeeds: a tip that can't be made is not tried on every mouse move
    if (!RegisterTitleTipClass()) {
        WriteLog(1, u"Grid: the title tip's window class could not be registered");
        return FALSE;
    }
    m_pParentWnd = pParentWnd;
    m_dwDblClickMsecs = GetDoubleClickTime();
    // A click on the tip passes on to the grid; the tip itself never takes the keys from the window that holds the grid.
    m_bCreated = CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kTitleTipClass, nullptr, WS_BORDER | WS_POPUP,
                          CRect(0, 0, 0, 0), pParentWnd, 0);
    if (!m_bCreated)
        WriteLog(1, u"Grid: the title tip window could not be created");
    m_bCreateFailed = !m_bCreated;
    return m_bCreated;
}

void CTitleTip::Show(LPCTSTR lpszTitleText, const LOGFONTW* plfFont, COLORREF crTextClr, COLORREF crBackClr,
                     const CRect& rectTitle) {
    if (!GetSafeHwnd() || !m_pParentWnd || !m_pParentWnd->GetSafeHwnd())
        return;
    if (rectTitle.IsRectEmpty() || IsWindowVisible() || !CWnd::GetFocus())
        return;

    // The title rectangle in the tip's own coordinates once it stands at the rectangle's top-left.
    m_rectTitle.SetRect(-1, -1, rectTitle.Width(), rectTitle.Height() + 1);

    m_pShownFont = nullptr;
    // m_font is reused for each text, so the old GDI font is freed before another is made. The
    // parent's font is only borrowed.
    m_font.DeleteObject();
    if (plfFont && m_font.CreateFontIndirect(plfFont))
        m_pShownFont = &m_font;
    else
        m_pShownFont = m_pParentWnd->GetFont();
    m_strShown = CString(u" ") + CString(lpszTitleText ? lpszTitleText : u"") + CString(u" ");
    m_crText = crTextClr;
    m_crBack = crBackClr;

    CSize size;
    {
        CClientDC dc(this);
        CFont* pOld = m_pShownFont ? dc.SelectObject(m_pShownFont) : nullptr;
        size = dc.GetTextExtent(m_strShown);
        TEXTMETRIC tm{};
        if (dc.GetTextMetrics(&tm))
            size.cx += tm.tmOverhang;
        // The font must not stay selected, since the next call to Show deletes it.
        if (pOld)
            dc.SelectObject(pOld);
    }
    // For a title from 10 to 110, a text 100 wide fits and one 101 wide brings up the tip.
    if (rectTitle.right >= rectTitle.left + size.cx)
        return; // the text fits

    CPoint topLeft(rectTitle.left, rectTitle.top);
    m_pParentWnd->ClientToScreen(&topLeft);
    SetWindowPos(&wndTop, topLeft.x, topLeft.y, size.cx, rectTitle.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
    Invalidate();
    UpdateWindow();
    // With the capture, moves outside the tip still arrive here, which is how OnMouseMove notices
    // that the pointer has left.
    SetCapture();
}

void CTitleTip::Hide() {
    if (!GetSafeHwnd())
        return;
    // Another window may have taken the capture meanwhile, and it must keep it.
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
    ShowWindow(SW_HIDE);
}

void CTitleTip::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Without a fill, the class's background brush shows through.
    if (m_crBack != GRID_CLR_DEFAULT)
        dc.FillSolidRect(&client, m_crBack);
    CFont* pOld = m_pShownFont ? dc.SelectObject(m_pShownFont) : nullptr;
    if (m_crText != GRID_CLR_DEFAULT)
        dc.SetTextColor(m_crText);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(0, 0, m_strShown);
    if (pOld)
        dc.SelectObject(pOld);
}

void CTitleTip::ForwardToWindowUnder(UINT message, WPARAM wParam, CPoint point, CWnd* pMsgWnd) {
    if (pMsgWnd)
        pMsgWnd->ClientToScreen(&point);
    CWnd* pWnd = CWnd::WindowFromPoint(point);
    if (!pWnd || pWnd == this)
        pWnd = m_pParentWnd;
    if (!pWnd || !pWnd->GetSafeHwnd())
        return;
    // The hit test takes screen coordinates and is sent, not posted, because its answer decides
    // the message's form: client messages carry client coordinates, non-client ones screen
    // coordinates and the hit code.
    const LRESULT nHitTest = pWnd->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
    if (nHitTest == HTCLIENT) {
        pWnd->ScreenToClient(&point);
        pWnd->PostMessage(message, wParam, MAKELPARAM(point.x, point.y));
    } else if (message == WM_MOUSEMOVE) {
        pWnd->PostMessage(WM_NCMOUSEMOVE, static_cast<WPARAM>(nHitTest), MAKELPARAM(point.x, point.y));
    } else {
        // WM_LBUTTONDOWN .. WM_MBUTTONDBLCLK map onto WM_NCLBUTTONDOWN .. WM_NCMBUTTONDBLCLK.
        pWnd->PostMessage(message - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN, static_cast<WPARAM>(nHitTest),
                          MAKELPARAM(point.x, point.y));
    }
}

void CTitleTip::OnMouseMove(UINT nFlags, CPoint point) {
    if (m_rectTitle.PtInRect(point))
        return;
    Hide();
    ForwardToWindowUnder(WM_MOUSEMOVE, nFlags, point, this);
}

BOOL CTitleTip::PreTranslateMessage(MSG* pMsg) {
    if (!m_pParentWnd || !m_pParentWnd->GetSafeHwnd())
        return CWnd::PreTranslateMessage(pMsg);
    switch (pMsg->message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        const CPoint point(GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam));
        CWnd* pMsgWnd = CWnd::FromHandle(pMsg->hwnd);
        UINT message = pMsg->message;
        if (message == WM_LBUTTONDOWN) {
            const DWORD dwNow = GetTickCount();
            // -1 stands for no press yet. The unsigned difference stays right when the tick count
            // wraps.
            if (m_dwLastLButtonDown != static_cast<DWORD>(-1) && dwNow - m_dwLastLButtonDown <= m_dwDblClickMsecs)
                message = WM_LBUTTONDBLCLK;
            m_dwLastLButtonDown = dwNow;
        }
        Hide();
        // The point is relative to the window the message was meant for, so that window goes along
        // for the conversion.
        ForwardToWindowUnder(message, pMsg->wParam, point, pMsgWnd);
        return TRUE;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        Hide();
        m_pParentWnd->PostMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
        return TRUE;
    case WM_MOUSEWHEEL: {
        // The desktop layer gives the wheel to the window holding the mouse: it belongs to the focus window.
        Hide();
        CWnd* pTarget = CWnd::GetFocus();
        if (!pTarget || pTarget == this)
            pTarget = m_pParentWnd;
        // The wheel's position is already in screen coordinates, so it needs no conversion.
        pTarget->PostMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
        return TRUE;
    }
    default:
        break;
    }
    if (!CWnd::GetFocus())
        Hide();
    return CWnd::PreTranslateMessage(pMsg);
}
