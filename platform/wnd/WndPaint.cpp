// Painting and invalidation: the client surface, when WM_PAINT runs, flushes to the screen, layered windows.

#include <QBackingStore>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/Gdi.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/wnd/SurfaceShow.h"
#include "platform/wnd/WndParts.h"

namespace {

// Nesting of surface flushes (a client DC's drawing put on screen): no WM_PAINT runs inside one.
int g_flushing = 0;

// The class background, white for a class without one (the colour a new surface starts with).
COLORREF BackgroundColour(const CWnd* w) {
    COLORREF c = GetSysColor(COLOR_WINDOW);
    wndimpl::BrushColour(ImplOf(w)->classBrush, c);
    return c;
}

QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The border of a window with one, drawn by the layer around the client surface.
void DrawNonClient(CWnd* w, QPainter& p) {
    CWnd::Impl* d = ImplOf(w);
    if (d->inset <= 0)
        return;
    QRect r(0, 0, d->rc.Width(), d->rc.Height());
    int ring = 0;
    auto frame = [&](COLORREF tl, COLORREF br) {
        QRect f = r.adjusted(ring, ring, -ring, -ring);
        p.fillRect(QRect(f.left(), f.top(), f.width(), 1), ToQColor(tl));
        p.fillRect(QRect(f.left(), f.top(), 1, f.height()), ToQColor(tl));
        p.fillRect(QRect(f.left(), f.bottom(), f.width(), 1), ToQColor(br));
        p.fillRect(QRect(f.right(), f.top(), 1, f.height()), ToQColor(br));
        ++ring;
    };
    if (d->style & WS_BORDER)
        frame(GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
    if (d->exStyle & WS_EX_CLIENTEDGE) {
        frame(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        frame(GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    }
    if (d->exStyle & WS_EX_STATICEDGE)
        frame(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
}

// Whether the window's edge is the layer's to draw: a captioned top-level window is framed by the desktop, but an X
// server without a window manager frames nothing (Qt then finds no frame around the window), and a dialog whose face
// has the colour of the chart beneath it would show no edge at all: its margins would pass for the chart's own.
bool EdgeLeftToUs(const QWidget* widget, const CWnd* w) {
    const CWnd::Impl* d = ImplOf(w);
    if ((d->style & WS_CHILD) || (d->style & WS_CAPTION) != WS_CAPTION || !DesktopArranges(w))
        return false;
    if (d->maximized || widget->isFullScreen())
        return false; // a maximised window's frame lies off the screen
    const QWindow* handle = widget->windowHandle();
    return handle && handle->frameMargins().isNull();
}

// Puts what the window's surface holds in the region on screen now. While the top-level window's backing store
// still has the size it had before a resize of the window (a frame being laid out anew, within its WM_SIZE), a
// repaint now would make Qt resize the store and paint the half-laid-out window into it, and the widgets moved and
// sized after that are then left out of the store: the region waits for the paint that follows the resize.
void ShowRegionNow(QWidget* widget, const QRegion& region) {
    const QWidget* top = widget->window();
    const QBackingStore* store = top ? top->backingStore() : nullptr;
    if (store && store->size() != top->size())
        widget->update(region);
    else
        widget->repaint(region);
}

} // namespace

namespace wndparts {

// The client surface follows the client size; what was drawn stays where it was. Windows are resized many
// times while a page is laid out and painted once: the new size is only noted here, and EnsureSurface makes the
// surface when it is used.
void ResizeSurface(CWnd* w) {
    CWnd::Impl* d = ImplOf(w);
    const CRect client = ClientRectOf(w);
    const QSize size(std::max(1, client.Width()), std::max(1, client.Height()));
    if (!d->surfaceStale) {
        if (d->surface.size() == size)
            return;
        d->surfaceKept = d->surface.size();
    }
    d->surfaceKept = d->surfaceKept.boundedTo(size);
    d->surfaceStale = true;
}

// Makes the surface of the client's size when a resize left it stale: the pixels every resize kept inside the
// client stay, the rest takes the class background. False when there is no surface.
bool EnsureSurface(CWnd* w) {
    CWnd::Impl* d = ImplOf(w);
    if (!d->surfaceStale)
        return d->surfaceBitmap != nullptr;
    const CRect client = ClientRectOf(w);
    const QSize size(std::max(1, client.Width()), std::max(1, client.Height()));
    const QColor background = ToQColor(BackgroundColour(w));
    QSize kept(0, 0);
    if (d->surfaceBitmap)
        kept = d->surfaceKept.boundedTo(d->surface.size()).expandedTo(QSize(0, 0));
    if (!d->surfaceBitmap || d->surface.size() != size) {
        auto bitmap = std::make_unique<CBitmap>();
        void* bits = nullptr;
        if (!bitmap->Attach(gdi::CreateUnfilledSection(size.width(), size.height(), &bits)) || !bits) {
            // Refused (logged): the old surface stays, until the next resize tries again.
            d->surfaceStale = false;
            return d->surfaceBitmap != nullptr;
        }
        QImage view(static_cast<uchar*>(bits), size.width(), size.height(), size.width() * 4, QImage::Format_RGB32);
        if (!kept.isEmpty()) {
            const int bytes = kept.width() * 4;
            for (int y = 0; y < kept.height(); ++y)
                std::memcpy(view.scanLine(y), d->surface.constScanLine(y), static_cast<std::size_t>(bytes));
        }
        d->surface = view;
        d->surfaceBitmap = std::move(bitmap);
    }
    // The background where nothing was kept: right of the kept part, then below it.
    QPainter p(&d->surface);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (kept.width() < size.width())
        p.fillRect(QRect(kept.width(), 0, size.width() - kept.width(), kept.height()), background);
    if (kept.height() < size.height())
        p.fillRect(QRect(0, kept.height(), size.width(), size.height() - kept.height()), background);
    d->surfaceStale = false;
    d->surfaceKept = size;
    return true;
}

void PaintNow(CWnd* w) {
    CWnd::Impl* d = ImplOf(w);
    if (d->invalid.isEmpty() || !d->redraw || !EffectivelyVisible(w))
        return;
    HWND h = w->m_hWnd;
    ++d->paintDepth;
    const HWND outerPainting = gdi::paintingWindow;
    gdi::paintingWindow = h;
    DispatchAsQueued(w, WM_PAINT, 0, 0);
    gdi::paintingWindow = outerPainting;
    if (Live(h) == w) {
        --d->paintDepth;
        d->invalid = QRegion(); // a handler that did not paint still validates, or WM_PAINT would repeat
        d->eraseNeeded = false;
    }
}

} // namespace wndparts

void WndWidget::paintEvent(QPaintEvent* e) {
    if (!wnd) {
        QPainter p(this);
        p.fillRect(e->rect(), Qt::white);
        return;
    }
    CWnd::Impl* d = ImplOf(wnd);
    // A flush only shows the surface; WM_PAINT waits for the loop, as on Windows.
    if (!d->invalid.isEmpty() && d->paintDepth == 0 && g_flushing == 0) {
        const QRegion painted = d->invalid.translated(d->inset, d->inset);
        // A paint into a picture of the window (another top-level window rendering what lies beneath it, a grab)
        // runs the WM_PAINT that was due; the window's backing store keeps what it showed before, so the new
        // pixels are asked for there too.
        QBackingStore* store = window()->backingStore();
        const bool intoBackingStore = store && redirected(nullptr) == store->paintDevice();
        PaintNow(wnd);
        if (!wnd)
            return; // destroyed while painting
        if (!intoBackingStore)
            update(painted);
    }
    if (!wnd)
        return;
    // A window that Qt painted along with another one's flush (a client DC's drawing put on screen) while its own
    // WM_PAINT was due shows its old pixels now; Qt counts them as shown, so that region is asked for again. It is
    // asked for even when the invalid region is gone by then: a paint of the window elsewhere (a render of it) may
    // have taken its WM_PAINT, and the backing store would keep the old pixels.
    if (!d->invalid.isEmpty() && (d->paintDepth != 0 || g_flushing != 0)) {
        const QRegion shownOld = d->invalid.translated(d->inset, d->inset);
        QTimer::singleShot(0, this, [this, shownOld] {
            if (wnd)
                update(shownOld);
        });
    }
    EnsureSurface(wnd);
    const bool bLayered = (d->exStyle & WS_EX_LAYERED) && (d->layerFlags & (LWA_ALPHA | LWA_COLORKEY));
    const bool bOwnEdge = !bLayered && EdgeLeftToUs(this, wnd);
    // A window without a border painted into the backing store (not rendered into a picture through a painter of its
    // own) takes its surface's rows without a painter.
    if (!bLayered && !bOwnEdge && d->inset <= 0 && !sharedPainter()) {
        QPoint redirection;
        if (wndimpl::ShowSurfaceInto(redirected(&redirection), this, d->surface, e->region()))
            return;
    }
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (bLayered) {
        // Composited here: the key colour shows what lies beneath (the window's shape is cut from it),
        // the constant alpha blends over the program's own windows beneath.
        QImage layer = d->surface.convertToFormat(QImage::Format_ARGB32);
        if (d->layerFlags & LWA_COLORKEY) {
            const QRgb key = qRgb(GetRValue(d->layerKey), GetGValue(d->layerKey), GetBValue(d->layerKey));
            std::vector<QRect> runs; // the pixels that are not the key, row by row (a banded region)
            for (int y = 0; y < layer.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(layer.scanLine(y));
                int start = -1;
                for (int x = 0; x <= layer.width(); ++x) {
                    const bool keyed = x == layer.width() || (row[x] & 0xFFFFFF) == (key & 0xFFFFFF);
                    if (keyed && x < layer.width())
                        row[x] = 0;
                    if (!keyed && start < 0)
                        start = x;
                    else if (keyed && start >= 0) {
                        runs.push_back(QRect(start + d->inset, y + d->inset, x - start, 1));
                        start = -1;
                    }
                }
            }
            // Where nothing of the program lies beneath, the desktop must show through: the key cuts the
            // window's shape (no compositor needed). Applied after this paint, and only when it changed.
            if (!(d->style & WS_CHILD) && DesktopArranges(wnd)) {
                QRegion shape;
                shape.setRects(runs.data(), static_cast<int>(runs.size()));
                if (d->hasRegion)
                    shape &= d->region;
                if (shape != d->keyShape) {
                    d->keyShape = shape;
                    QTimer::singleShot(0, this, [this, shape] { setMask(shape); });
                }
            }
        }
        QImage backdrop(layer.size(), QImage::Format_ARGB32);
        backdrop.fill(Qt::transparent);
        {
            QPainter bp(&backdrop);
            const CRect mine = d->rc;
            for (auto it = g_topLevels.rbegin(); it != g_topLevels.rend(); ++it) {
                CWnd* o = *it;
                if (o == wnd)
                    break;
                CWnd::Impl* od = ImplOf(o);
                if (!(od->style & WS_VISIBLE) || !od->widget)
                    continue;
                od->widget->render(&bp, QPoint(od->rc.left - mine.left, od->rc.top - mine.top), QRegion(),
                                   QWidget::DrawChildren);
            }
            bp.setOpacity((d->layerFlags & LWA_ALPHA) ? d->layerAlpha / 255.0 : 1.0);
            bp.drawImage(0, 0, layer);
        }
        p.drawImage(e->rect().translated(d->inset, d->inset), backdrop, e->rect());
        return;
    }
    if (d->inset > 0)
        DrawNonClient(wnd, p);
    wndimpl::ShowSurface(p, this, d->surface, e->region(), QPoint(d->inset, d->inset));
    if (bOwnEdge) {
        const QColor edge = ToQColor(GetSysColor(COLOR_WINDOWFRAME));
        const QRect r = rect();
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), edge);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), edge);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), edge);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), edge);
    }
}

bool wndimpl::GetSurface(const CWnd* pWnd, SurfaceView& view) {
    if (!Alive(pWnd))
        return false;
    CWnd::Impl* d = ImplOf(pWnd);
    if (!EnsureSurface(const_cast<CWnd*>(pWnd)))
        return false;
    view.bitmap = d->surfaceBitmap.get();
    view.bits = reinterpret_cast<std::uint32_t*>(d->surface.bits());
    view.width = d->surface.width();
    view.height = d->surface.height();
    view.strideBytes = static_cast<int>(d->surface.bytesPerLine());
    return true;
}

void wndimpl::FlushSurface(CWnd* pWnd, const RECT& rcClient) {
    if (!Alive(pWnd))
        return;
    CWnd::Impl* d = ImplOf(pWnd);
    if (!d->widget || !d->widget->isVisible())
        return;
    QRect r = ToQRect(rcClient).translated(d->inset, d->inset).intersected(d->widget->rect());
    if (r.isEmpty())
        return;
    if (d->paintDepth > 0) {
        d->widget->update(r);
        return;
    }
    ++g_flushing;
    ShowRegionNow(d->widget, r);
    --g_flushing;
}

bool wndimpl::TakeInvalidRegion(CWnd* pWnd, std::vector<RECT>& rects, RECT& bounds, bool& erase) {
    rects.clear();
    bounds = RECT{0, 0, 0, 0};
    erase = false;
    if (!Alive(pWnd))
        return false;
    CWnd::Impl* d = ImplOf(pWnd);
    if (d->invalid.isEmpty())
        return false;
    for (const QRect& r : d->invalid)
        rects.push_back(RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    QRect b = d->invalid.boundingRect();
    bounds = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    erase = d->eraseNeeded;
    d->invalid = QRegion();
    d->eraseNeeded = false;
    return true;
}

void wndimpl::FillBackground(CWnd* pWnd, const std::vector<RECT>& rects) {
    if (!Alive(pWnd))
        return;
    CWnd::Impl* d = ImplOf(pWnd);
    COLORREF colour = 0;
    if (!wndimpl::BrushColour(d->classBrush, colour) || !EnsureSurface(pWnd))
        return;
    QPainter p(&d->surface);
    QColor c = ToQColor(colour);
    QRect client = ToQRect(ClientRectOf(pWnd));
    for (const RECT& r : rects)
        p.fillRect(ToQRect(r).intersected(client), c);
}

void wndimpl::EndPaintFlush(CWnd* pWnd, const RECT& rcClient) {
    // Inside the widget's paint event the surface is shown right after the handler.
    if (!Alive(pWnd) || ImplOf(pWnd)->paintDepth > 0)
        return;
    FlushSurface(pWnd, rcClient);
}

// ---- painting ----

void CWnd::Invalidate(BOOL bErase) {
    InvalidateRect(nullptr, bErase);
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) {
    if (!Alive(this))
        return;
    Impl* d = m_pImpl.get();
    QRect client = ToQRect(ClientRectOf(this));
    QRect r = lpRect ? ToQRect(*lpRect).intersected(client) : client;
    if (r.isEmpty())
        return;
    d->invalid += r;
    if (bErase)
        d->eraseNeeded = true;
    if (d->widget && d->redraw)
        d->widget->update(r.translated(d->inset, d->inset));
}

void CWnd::ValidateRect(LPCRECT lpRect) {
    if (!Alive(this))
        return;
    if (!lpRect)
        m_pImpl->invalid = QRegion();
    else
        m_pImpl->invalid -= ToQRect(*lpRect);
}

void CWnd::UpdateWindow() {
    if (!Alive(this))
        return;
    Impl* d = m_pImpl.get();
    if (d->invalid.isEmpty() || !d->redraw || !EffectivelyVisible(this) || d->paintDepth > 0)
        return;
    // WM_PAINT now, whatever the desktop's state of the window; then what it painted goes on screen.
    const QRegion painted = d->invalid.translated(d->inset, d->inset);
    HWND self = m_hWnd;
    PaintNow(this);
    if (Live(self) == this && d->widget->isVisible())
        ShowRegionNow(d->widget, painted);
}

void CWnd::SetRedraw(BOOL bRedraw) {
    SendMessage(WM_SETREDRAW, bRedraw, 0);
}

BOOL CWnd::SetLayeredWindowAttributes(COLORREF crKey, BYTE bAlpha, DWORD dwFlags) {
    if (!Alive(this) || !(m_pImpl->exStyle & WS_EX_LAYERED))
        return FALSE;
    m_pImpl->layerKey = crKey;
    m_pImpl->layerAlpha = bAlpha;
    m_pImpl->layerFlags = dwFlags;
    if (!(dwFlags & LWA_COLORKEY) && !m_pImpl->keyShape.isEmpty()) { // the key's cut shape goes
        m_pImpl->keyShape = QRegion();
        if (m_pImpl->widget && DesktopArranges(this)) {
            if (m_pImpl->hasRegion)
                m_pImpl->widget->setMask(m_pImpl->region);
            else
                m_pImpl->widget->clearMask();
        }
    }
    if (m_pImpl->widget)
        m_pImpl->widget->update();
    return TRUE;
}

BOOL InvalidateRect(HWND hWnd, LPCRECT lpRect, BOOL bErase) {
    CWnd* w = Live(hWnd);
    if (!w)
        return FALSE;
    w->InvalidateRect(lpRect, bErase);
    return TRUE;
}
BOOL ValidateRect(HWND hWnd, LPCRECT lpRect) {
    CWnd* w = Live(hWnd);
    if (!w)
        return FALSE;
    w->ValidateRect(lpRect);
    return TRUE;
}
BOOL UpdateWindow(HWND hWnd) {
    CWnd* w = Live(hWnd);
    if (!w)
        return FALSE;
    w->UpdateWindow();
    return TRUE;
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags) {
    CWnd* w = Live(hwnd);
    return w ? w->SetLayeredWindowAttributes(crKey, bAlpha, dwFlags) : FALSE;
}

BOOL CaptureWindowPixels(HWND hWnd, std::vector<std::uint32_t>& pixels, int& width, int& height) {
    CWnd* w = Live(hWnd);
    if (!w || !ImplOf(w)->widget)
        return FALSE;
    QImage img = ImplOf(w)->widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    width = img.width();
    height = img.height();
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * width, img.constScanLine(y),
                    static_cast<std::size_t>(width) * 4);
    return TRUE;
}
