// Device contexts on windows: a DC on the window's surface bitmap, clipped to what may be drawn, and the
// flush that puts the drawing on screen.

#include <set>
#include <vector>

#include "platform/WindowDC.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/wnd/WndInternal.h"

namespace {

// A DC drawing into the window's surface, clipped to the rectangles (client coordinates, disjoint and banded as
// a region's) when given.
HDC MakeSurfaceDC(CWnd* pWnd, const std::vector<RECT>* clip) {
    wndimpl::SurfaceView view;
    if (!wndimpl::GetSurface(pWnd, view) || !view.bitmap)
        return nullptr;
    HDC hdc = ::CreateCompatibleDC(nullptr);
    gdi::DCImpl* d = gdi::LookupDC(hdc);
    auto surface = gdi::DataOf<gdi::BitmapData>(view.bitmap, OBJ_BITMAP);
    if (!d || !surface || !surface->bits) {
        ::DeleteDC(hdc);
        return nullptr;
    }
    // Set on the new DC directly (it has no painter yet, and no CDC that a handle look-up would have to make).
    d->s.bitmap = std::move(surface);
    if (clip) {
        // The rectangles are a region's own (disjoint, banded): they are the clip region as they stand.
        d->s.clip = *clip;
        d->s.hasClip = true;
    }
    d->Invalidate();
    return hdc;
}

CRect ClientRect(CWnd* pWnd) {
    CRect rc;
    pWnd->GetClientRect(&rc);
    return rc;
}

// DCs handed out by CWnd::GetDC and GetWindowDC, deleted by ReleaseDC (interface thread).
std::set<CDC*> g_windowDCs;

} // namespace

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    CWnd* w = CWnd::FromHandle(hWnd);
    if (!w || !lpPaint)
        return nullptr;
    std::vector<RECT> rects;
    RECT bounds{0, 0, 0, 0};
    bool erase = false;
    wndimpl::TakeInvalidRegion(w, rects, bounds, erase);
    *lpPaint = PAINTSTRUCT{nullptr, FALSE, bounds};
    HDC hdc = MakeSurfaceDC(w, &rects);
    lpPaint->hdc = hdc;
    if (hdc && erase)
        lpPaint->fErase = ::SendMessage(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
    if (!lpPaint)
        return FALSE;
    if (lpPaint->hdc)
        ::DeleteDC(lpPaint->hdc);
    if (CWnd* w = CWnd::FromHandle(hWnd))
        wndimpl::EndPaintFlush(w, lpPaint->rcPaint);
    return TRUE;
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    HDC hdc = ::BeginPaint(m_hWnd, &m_ps);
    if (hdc)
        Attach(hdc);
}

CPaintDC::~CPaintDC() {
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    if (CWnd* w = CWnd::FromHandle(m_hWnd))
        if (HDC hdc = MakeSurfaceDC(w, nullptr))
            Attach(hdc);
}

CClientDC::~CClientDC() {
    HDC hdc = Detach();
    if (hdc)
        ::DeleteDC(hdc);
    if (CWnd* w = CWnd::FromHandle(m_hWnd))
        wndimpl::FlushSurface(w, ClientRect(w));
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    CWnd* w = CWnd::FromHandle(m_hWnd);
    if (!w)
        return;
    if (HDC hdc = MakeSurfaceDC(w, nullptr)) {
        Attach(hdc);
        // Window coordinates: the client surface starts inside the border.
        CRect rw, rc;
        w->GetWindowRect(&rw);
        rc = ClientRect(w);
        w->ClientToScreen(&rc);
        SetViewportOrg(rw.left - rc.left, rw.top - rc.top);
    }
}

CWindowDC::~CWindowDC() {
    HDC hdc = Detach();
    if (hdc)
        ::DeleteDC(hdc);
    if (CWnd* w = CWnd::FromHandle(m_hWnd))
        wndimpl::FlushSurface(w, ClientRect(w));
}

void wndimpl::DefaultPaint(CWnd* pWnd) {
    CPaintDC dc(pWnd);
}

CDC* CWnd::GetDC() {
    if (!CWnd::FromHandle(m_hWnd))
        return nullptr;
    auto* dc = new CClientDC(this); // deleted by ReleaseDC
    g_windowDCs.insert(dc);
    return dc;
}

CDC* CWnd::GetWindowDC() {
    if (!CWnd::FromHandle(m_hWnd))
        return nullptr;
    auto* dc = new CWindowDC(this); // deleted by ReleaseDC
    g_windowDCs.insert(dc);
    return dc;
}

int CWnd::ReleaseDC(CDC* pDC) {
    auto it = g_windowDCs.find(pDC);
    if (it == g_windowDCs.end())
        return 0;
    g_windowDCs.erase(it);
    delete pDC;
    return 1;
}

int CWnd::SetWindowRgn(const CRgn* pRgn, BOOL bRedraw) {
    std::vector<RECT> rects;
    if (pRgn && pRgn->GetSafeHandle())
        rects = pRgn->GetRects();
    return wndimpl::SetWindowRegion(this, pRgn && pRgn->GetSafeHandle() ? &rects : nullptr, bRedraw) ? 1 : 0;
}

int SetWindowRgn(HWND hWnd, const CRgn* pRgn, BOOL bRedraw) {
    CWnd* w = CWnd::FromHandle(hWnd);
    return w ? w->SetWindowRgn(pRgn, bRedraw) : 0;
}
