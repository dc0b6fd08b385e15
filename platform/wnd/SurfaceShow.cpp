// A paint event's copy of the window surface into the backing store. Drawn through QPainter, the copy of a window
// with children (whose paint clip is the window less its children) goes span by span through Qt's generic blend,
// and large images are spread over Qt's thread pool: the waking of those threads cost more than the copy itself.
// The rows are plain 32-bit pixels of one layout on both sides, so they are copied here.

#include "platform/wnd/SurfaceShow.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <QBackingStore>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPoint>
#include <QRegion>
#include <QTransform>
#include <QWidget>
#include <QWindow>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/wnd/ShownPixels.h"
#include "platform/wnd/WndInternal.h"

namespace {

// The device when it is the widget's backing store image of plain 32-bit pixels, one device pixel per pixel, else
// null.
QImage* BackingImage(QPaintDevice* device, const QWidget* widget) {
    const QWidget* top = widget->window();
    QBackingStore* store = top ? top->backingStore() : nullptr;
    if (!device || !store || device != store->paintDevice() || device->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format f = image->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    if (image->devicePixelRatio() != 1.0)
        return nullptr;
    return image;
}

// The painter's device offset when it is a whole-pixel translation, else false.
bool DeviceOffset(const QPainter& p, QPoint& offset) {
    const QTransform& t = p.deviceTransform();
    if (t.type() > QTransform::TxTranslate)
        return false;
    const int dx = static_cast<int>(t.dx());
    const int dy = static_cast<int>(t.dy());
    if (dx != t.dx() || dy != t.dy())
        return false;
    offset = QPoint(dx, dy);
    return true;
}

// Into an image without alpha the rows are copied as they are (its fourth byte is never read); into one with
// alpha every pixel is made opaque.
void CopyOpaque(const QImage& from, QRect src, const QImage& to, QPoint dst) {
    const int width = src.width();
    const bool plain = to.format() == QImage::Format_RGB32;
    const qsizetype fromStride = from.bytesPerLine(), toStride = to.bytesPerLine();
    const uchar* fromRow = from.constBits() + src.top() * fromStride;
    // Written in place: the painter draws into these very pixels (bits() could detach a shared copy).
    auto* toRow = const_cast<uchar*>(to.constBits()) + dst.y() * toStride;
    for (int y = 0; y < src.height(); ++y, fromRow += fromStride, toRow += toStride) {
        const auto* s = reinterpret_cast<const std::uint32_t*>(fromRow) + src.left();
        auto* d = reinterpret_cast<std::uint32_t*>(toRow) + dst.x();
        if (plain) {
            std::memcpy(d, s, static_cast<std::size_t>(width) * 4);
            continue;
        }
        int x = 0;
#if defined(__SSE2__)
        const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        for (; x + 4 <= width; x += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                             _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x)), alpha));
#endif
        for (; x < width; ++x)
            d[x] = s[x] | 0xFF000000u;
    }
}

// The region's rows (widget coordinates) copied into the backing store image, where the widget's top-left lies at
// offset, inside what the widget may paint (the engine's system clip) and the image.
void CopyRegion(const QImage& surface, const QRegion& region, QImage& device, const QPoint& offset,
                const QPoint& origin) {
    QRegion target = region.translated(offset) & device.rect();
    const QRegion system = device.paintEngine() ? device.paintEngine()->systemClip() : QRegion();
    if (!system.isEmpty())
        target &= system;
    const QPoint surfaceToDevice = origin + offset;
    for (const QRect& r : target) {
        const QRect src = r.translated(-surfaceToDevice).intersected(surface.rect());
        if (!src.isEmpty())
            CopyOpaque(surface, src, device, src.topLeft() + surfaceToDevice);
    }
}

} // namespace

bool wndimpl::ShowSurfaceInto(QPaintDevice* device, const QWidget* widget, const QImage& surface,
                              const QRegion& region) {
    QImage* image = surface.format() == QImage::Format_RGB32 ? BackingImage(device, widget) : nullptr;
    QPaintEngine* engine = image ? image->paintEngine() : nullptr;
    if (!engine)
        return false;
    // Qt lets the paint reach the event's region at the widget's place in its window, and nothing else: anything
    // else (a clip that says otherwise) is left to the painter.
    // The comparison and the copy go rect by rect (a region's rects are banded, so a translated region lists the same
    // rects in the same order): no region is made, translated or intersected for a paint of a few cells.
    const QPoint offset = widget->mapTo(widget->window(), QPoint(0, 0));
    const QRegion system = engine->systemClip();
    if (region.isEmpty() || system.rectCount() != region.rectCount() ||
        !std::equal(region.begin(), region.end(), system.begin(),
                    [&offset](const QRect& r, const QRect& s) { return r.translated(offset) == s; }))
        return false;
    const QRect bounds = image->rect();
    for (const QRect& r : system) {
        const QRect src = (r & bounds).translated(-offset).intersected(surface.rect());
        if (!src.isEmpty())
            CopyOpaque(surface, src, *image, src.topLeft() + offset);
    }
    return true;
}

void wndimpl::ShowSurface(QPainter& p, const QWidget* widget, const QImage& surface, const QRegion& region,
                          const QPoint& origin) {
    QPaintEngine* engine = p.paintEngine();
    QImage* device =
        surface.format() == QImage::Format_RGB32 && !p.hasClipping() && engine && engine->type() == QPaintEngine::Raster
            ? BackingImage(engine->paintDevice(), widget)
            : nullptr;
    QPoint offset;
    if (!device || !DeviceOffset(p, offset)) {
        for (const QRect& r : region) {
            const QRect src = r.translated(-origin).intersected(surface.rect());
            if (!src.isEmpty())
                p.drawImage(src.topLeft() + origin, surface, src);
        }
        return;
    }
    CopyRegion(surface, region, *device, offset, origin);
}

BOOL CaptureShownPixels(HWND hWnd, std::vector<std::uint32_t>& pixels, int& width, int& height) {
    QWidget* widget = wndimpl::WidgetOf(CWnd::FromHandle(hWnd));
    if (!widget || !widget->isVisible())
        return FALSE;
    QBackingStore* store = widget->window()->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return FALSE;
    const auto* image = static_cast<const QImage*>(device);
    if (image->depth() != 32)
        return FALSE;
    const QRect shown = QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()).intersected(image->rect());
    width = shown.width();
    height = shown.height();
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * width,
                    image->constScanLine(shown.top() + y) + static_cast<std::size_t>(shown.left()) * 4,
                    static_cast<std::size_t>(width) * 4);
    return TRUE;
}

std::uint64_t DesktopWindowId(HWND hWnd) {
    QWidget* widget = wndimpl::WidgetOf(CWnd::FromHandle(hWnd));
    // The window's own handle: Qt makes a new desktop window for a changed stacking flag without telling the widget.
    QWindow* handle = widget && widget->isWindow() && widget->isVisible() ? widget->windowHandle() : nullptr;
    return handle ? static_cast<std::uint64_t>(handle->winId()) : 0;
}
