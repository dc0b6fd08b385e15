// The alpha and anti-aliasing facade: images with frames, and Graphics over a DC's bitmap or an image.

#include "platform/GdiPlus.h"

#include <algorithm>
#include <cstring>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTransform>

#include "platform/FileSystem.h"
#include "platform/gdi/GdiInternal.h"

namespace Gdiplus {

// The frames and delays vectors are parallel: each push to one is matched by a push to the other,
// and property reading relies on their equal length. An image that failed to load has no frames,
// so empty frames is the state callers test for before touching a pixel.
struct Image::Impl {
    std::vector<QImage> frames; // ARGB32 premultiplied
    std::vector<int> delays;    // hundredths of a second, per frame
    std::size_t active = 0;
    bool bitmap = false; // a Bitmap, which Graphics may draw into
    // Indexes without a check, so callers first make sure frames is not empty; SelectActiveFrame
    // keeps active in range.
    QImage& Frame() { return frames[active]; }
};

// A Graphics over a DC uses image as a view of the pixels owned by keep; one over a Bitmap paints
// straight on that Bitmap's frame and leaves image and keep empty. Members are destroyed in
// reverse order, keep first, which is why the destructor ends the painter explicitly.
struct Graphics::Impl {
    QImage image;
    QPainter painter;
    std::shared_ptr<gdi::BitmapData> keep; // the DC's bitmap, alive while drawing
};

namespace {

// Largest encoded image read (bytes).
constexpr qint64 kMaxImageBytes = 256LL * 1024 * 1024;

// Appends frames until the reader gives a null image, the format has no animation, or 4096 frames
// are held. A null image can mean the end or an error; it counts as failure only if nothing was
// decoded, so an animation broken after its third frame still loads with three.
Status Decode(QIODevice* device, Image::Impl& impl) {
    QImageReader reader(device);
    reader.setAutoTransform(false);
    for (;;) {
        QImage frame = reader.read();
        if (frame.isNull())
            break;
        int delay = reader.nextImageDelay();
        // One common pixel format lets painting and pixel access ignore what the source file used.
        impl.frames.push_back(frame.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        // Qt reports milliseconds; adding 5 before dividing rounds to the nearest hundredth of a
        // second: 44 gives 4, 45 gives 5, 100 gives 10. Zero or a negative delay is stored as 0.
        impl.delays.push_back(delay > 0 ? (delay + 5) / 10 : 0);
        if (!reader.supportsAnimation() || impl.frames.size() >= 4096)
            break;
    }
    if (impl.frames.empty()) {
        gdi::Log("image does not decode: %s", qPrintable(reader.errorString()));
        return UnknownImageFormat;
    }
    return Ok;
}

// Checks the encoded size before any decoding; a file of exactly kMaxImageBytes is still accepted.
// Decode pulls every frame into memory, so the file can close on return.
Status LoadFile(const WCHAR* filename, Image::Impl& impl) {
    if (!filename)
        return InvalidParameter;
    QFile file(QString::fromStdString(ResolvePathNative(CString(filename))));
    if (!file.open(QIODevice::ReadOnly))
        return FileNotFound;
    if (file.size() > kMaxImageBytes)
        return OutOfMemory;
    return Decode(&file, impl);
}

// QColor takes alpha last, whereas the Color constructor used in GetPixel takes it first. The
// colour here is not premultiplied; Qt does that when it writes to a premultiplied image.
QColor ToQColor(const Color& c) {
    return QColor(c.GetR(), c.GetG(), c.GetB(), c.GetA());
}

} // namespace

// There is no library state to set up, so the token is just a non-zero marker and GdiplusShutdown
// has nothing to release.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput*, void*) {
    if (token)
        *token = 1;
    return Ok;
}

void GdiplusShutdown(ULONG_PTR) {}

// ---- Image ----

Image::Image() : m_impl(std::make_unique<Impl>()) {}

// A constructor cannot return a status, so the result of loading waits in m_lastStatus for
// GetLastStatus.
Image::Image(const WCHAR* filename, BOOL) : m_impl(std::make_unique<Impl>()) {
    m_lastStatus = LoadFile(filename, *m_impl);
}

Image::~Image() = default;

// Returns a new object even when loading fails; the caller owns it and learns of the failure
// through GetLastStatus.
Image* Image::FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement) {
    return new Image(filename, useEmbeddedColorManagement);
}

// Like FromFile, hands back an object the caller owns even on failure, with the reason in its
// status.
Image* Image::FromMemory(const void* data, std::size_t size) {
    auto* img = new Image();
    if (!data || size == 0 || size > static_cast<std::size_t>(kMaxImageBytes)) {
        img->m_lastStatus = InvalidParameter;
        return img;
    }
    // This constructor copies the data, so the caller may free its buffer as soon as FromMemory
    // returns.
    QByteArray bytes(static_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    img->m_lastStatus = Decode(&buffer, *img->m_impl);
    return img;
}

// Copies the frames, delays, active index and any unread status. QImage shares pixels until one
// side writes, so the copy is cheap and later changes to the source do not show in it.
Image* Image::Clone() const {
    auto* img = new Image();
    *img->m_impl = *m_impl;
    // The result is a plain Image even when the source was a Bitmap, so the Graphics constructor
    // refuses to draw into it.
    img->m_impl->bitmap = false;
    img->m_lastStatus = m_lastStatus;
    return img;
}

UINT Image::GetWidth() const {
    return m_impl->frames.empty() ? 0 : static_cast<UINT>(m_impl->Frame().width());
}
UINT Image::GetHeight() const {
    return m_impl->frames.empty() ? 0 : static_cast<UINT>(m_impl->Frame().height());
}
// Reading resets the status to Ok, so a second call no longer reports the failure; keep the first
// result if it is needed twice.
Status Image::GetLastStatus() const {
    Status s = m_lastStatus;
    m_lastStatus = Ok;
    return s;
}

UINT Image::GetFrameDimensionsCount() const {
    return m_impl->frames.empty() ? 0 : 1;
}

Status Image::GetFrameDimensionsList(GUID* ids, UINT count) const {
    if (!ids || count < 1 || m_impl->frames.empty())
        return InvalidParameter;
    // Several frames are presented as steps in time, a single frame as a page.
    ids[0] = m_impl->frames.size() > 1 ? FrameDimensionTime : FrameDimensionPage;
    return Ok;
}

// A still image counts 1 under either dimension and a 12-frame animation counts 12 under either.
// Any other GUID, a null one or an image without frames gives 0.
UINT Image::GetFrameCount(const GUID* id) const {
    if (!id || m_impl->frames.empty())
        return 0;
    bool time = *id == FrameDimensionTime;
    if (time && m_impl->frames.size() < 2)
        return 1;
    return (time || *id == FrameDimensionPage) ? static_cast<UINT>(m_impl->frames.size()) : 0;
}

Status Image::SelectActiveFrame(const GUID* id, UINT index) {
    // GetFrameCount returns 0 for a null or unknown GUID and for an empty image, so this one
    // comparison rejects every index in those cases and keeps active inside frames.
    if (!id || index >= GetFrameCount(id))
        return InvalidParameter;
    m_impl->active = index;
    return Ok;
}

// The size covers the PropertyItem header plus the value stored right behind it: three frames need
// the header and 12 bytes of delays. Zero means the property is absent, which GetPropertyItem
// turns into PropertyNotFound.
UINT Image::GetPropertyItemSize(PROPID propId) const {
    if (m_impl->frames.empty())
        return 0;
    if (propId == PropertyTagFrameDelay)
        return static_cast<UINT>(sizeof(PropertyItem) + 4 * m_impl->frames.size());
    if (propId == PropertyTagLoopCount)
        return static_cast<UINT>(sizeof(PropertyItem) + 2);
    return 0;
}

// Fills one caller-owned block of at least GetPropertyItemSize bytes.
Status Image::GetPropertyItem(PROPID propId, UINT size, PropertyItem* buffer) const {
    UINT need = GetPropertyItemSize(propId);
    if (need == 0)
        return PropertyNotFound;
    if (!buffer || size < need)
        return InvalidParameter;
    auto* value = reinterpret_cast<std::uint8_t*>(buffer) + sizeof(PropertyItem);
    buffer->id = propId;
    // The pointer leads into the same block, so it is valid only while the block stays where it
    // is; a byte copy of the block would still point at the original.
    buffer->value = value;
    if (propId == PropertyTagFrameDelay) {
        buffer->type = PropertyTagTypeLong;
        // The required size was computed from frames but the loop writes one entry per delay, so
        // the two vectors must stay equal in length or this would overrun the buffer.
        buffer->length = static_cast<ULONG>(4 * m_impl->delays.size());
        for (std::size_t i = 0; i < m_impl->delays.size(); ++i) {
            LONG d = m_impl->delays[i];
            std::memcpy(value + 4 * i, &d, 4);
        }
    } else {
        buffer->type = PropertyTagTypeShort;
        buffer->length = 2;
        // Zero is the GDI+ value for repeating without end, and it is reported whatever the source
        // image was.
        std::uint16_t loops = 0;
        std::memcpy(value, &loops, 2);
    }
    return Ok;
}

// ---- Bitmap ----

Bitmap::Bitmap(INT width, INT height, PixelFormat) {
    // Set before the checks, so even a Bitmap that fails below is marked as one; Graphics then
    // rejects it for having no frames.
    m_impl->bitmap = true;
    // A side of 32768 is still allowed. At four bytes a pixel the largest square needs 4 GiB, so
    // the allocation can fail and is checked separately.
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768) {
        m_lastStatus = InvalidParameter;
        return;
    }
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull()) {
        m_lastStatus = OutOfMemory;
        return;
    }
    // QImage leaves new pixels uninitialised, so without this the bitmap would start with random
    // content.
    img.fill(Qt::transparent);
    m_impl->frames.push_back(img);
    m_impl->delays.push_back(0);
}

// All frames of an animated file are loaded, but a Graphics draws only into the one active when it
// is created.
Bitmap::Bitmap(const WCHAR* filename, BOOL) {
    m_impl->bitmap = true;
    m_lastStatus = LoadFile(filename, *m_impl);
}

Bitmap* Bitmap::FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement) {
    return new Bitmap(filename, useEmbeddedColorManagement);
}

// Flattens the active frame onto the background in a new bitmap whose handle goes to the caller.
// On failure out is left untouched.
Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* out) {
    if (!out || m_impl->frames.empty())
        return InvalidParameter;
    const QImage& f = m_impl->Frame();
    HBITMAP h = CreateCompatibleBitmap(nullptr, f.width(), f.height());
    CBitmap* bm = CBitmap::FromHandle(h);
    if (!bm)
        return OutOfMemory;
    // Wraps the new bitmap's own memory without copying, with rows of exactly width * 4 bytes, so
    // what is painted on target lands in the bitmap.
    QImage target(reinterpret_cast<uchar*>(bm->GetBits()), f.width(), f.height(), f.width() * 4,
                  QImage::Format_ARGB32_Premultiplied);
    target.fill(ToQColor(background));
    {
        // Blends over the fill: a black pixel of alpha 128 on opaque white becomes a mid grey of
        // about 127. The inner scope ends the painter before the handle is given out and before
        // target is destroyed.
        QPainter p(&target);
        p.drawImage(0, 0, f);
    }
    *out = h;
    return Ok;
}

Status Bitmap::GetPixel(INT x, INT y, Color* color) const {
    if (!color || m_impl->frames.empty() || x < 0 || y < 0 || x >= m_impl->Frame().width() ||
        y >= m_impl->Frame().height())
        return InvalidParameter;
    // Converts back from premultiplied storage, so faint colours lose precision: red 100 at alpha
    // 1 is stored as 0 and reads back as 0.
    QColor c = m_impl->Frame().pixelColor(x, y);
    *color = Color(static_cast<BYTE>(c.alpha()), static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()),
                   static_cast<BYTE>(c.blue()));
    return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color) {
    if (m_impl->frames.empty() || x < 0 || y < 0 || x >= m_impl->Frame().width() || y >= m_impl->Frame().height())
        return InvalidParameter;
    // Replaces the pixel, alpha included, instead of blending with it. If a clone shares the
    // pixels, QImage makes a private copy first.
    m_impl->Frame().setPixelColor(x, y, ToQColor(color));
    return Ok;
}

// ---- Graphics ----

Graphics::Graphics(HDC hdc) : m_impl(std::make_unique<Impl>()) {
    // The DC's clip and mapping are copied into the painter once, here; changing them on the DC
    // later does not affect this Graphics.
    gdi::DCImpl* d = gdi::LookupDC(hdc);
    if (!d) {
        m_status = InvalidParameter;
        return;
    }
    d->Update();
    if (!d->s.bitmap || !d->s.bitmap->bits) {
        m_status = WrongState;
        return;
    }
    // Shared ownership keeps the pixels valid even if the DC drops this bitmap while the Graphics
    // is alive.
    m_impl->keep = d->s.bitmap;
    m_impl->image = QImage(reinterpret_cast<uchar*>(m_impl->keep->bits.get()), m_impl->keep->width,
                           m_impl->keep->height, m_impl->keep->width * 4, QImage::Format_ARGB32_Premultiplied);
    m_impl->painter.begin(&m_impl->image);
    QRegion clip;
    // Right and bottom are exclusive, so left 10 and right 30 give a width of 20, covering columns
    // 10 to 29.
    for (const RECT& r : d->clipRects)
        clip += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // Must come before setTransform: Qt reads a clip region in the current coordinates, and while
    // the transform is still identity these rectangles count as device pixels.
    m_impl->painter.setClipRegion(clip);
    const gdi::DCState& s = d->s;
    QTransform t;
    // Qt applies the left factor first: subtract the window origin, scale, then add the viewport
    // origin. With window origin 100, scale 2 and viewport origin 10, x = 150 becomes 50, then
    // 100, then 110.
    if (d->translateOnly)
        t.translate(d->dx, d->dy);
    else
        t = QTransform::fromTranslate(-s.winOrg.x, -s.winOrg.y) * QTransform::fromScale(d->sx, d->sy) *
            QTransform::fromTranslate(s.vpOrg.x, s.vpOrg.y);
    m_impl->painter.setTransform(t);
}

// Accepts only a Bitmap that has a frame, and draws in its pixel coordinates with no clip. The
// painter keeps a pointer to the frame active now, so the image must outlive this Graphics, and
// selecting another frame later does not redirect the drawing.
Graphics::Graphics(Image* image) : m_impl(std::make_unique<Impl>()) {
    if (!image || !image->GetImpl() || !image->GetImpl()->bitmap || image->GetImpl()->frames.empty()) {
        m_status = image ? WrongState : InvalidParameter;
        return;
    }
    m_impl->painter.begin(&image->GetImpl()->Frame());
}

Graphics::~Graphics() {
    if (m_impl && m_impl->painter.isActive())
        m_impl->painter.end();
}

namespace {

// The painter ready for vector drawing, or null when this Graphics cannot draw.
QPainter* Vector(Graphics::Impl* impl, SmoothingMode mode, bool offsetPixels) {
    if (!impl->painter.isActive())
        return nullptr;
    QPainter* p = &impl->painter;
    // This hint and the composition mode are set before save, so they outlast the restore; that
    // does no harm to vector calls, as each one sets both again.
    p->setRenderHint(QPainter::Antialiasing, mode == SmoothingModeHighQuality || mode == SmoothingModeAntiAlias);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->save();
    // Qt centres a pen on the geometric line. A one-unit line at x = 10 would half cover columns 9
    // and 10; moved to 10.5 it covers column 10 alone.
    if (offsetPixels)
        p->translate(0.5, 0.5); // pixel centres on integer coordinates
    return p;
}

QPen ToQPen(const Pen* pen) {
    Color c;
    pen->GetColor(&c);
    // Qt treats width 0 as a cosmetic pen, always one pixel wide whatever the transform, so the
    // floor of 0.1 keeps thin pens scaling with the mapping.
    QPen q(ToQColor(c), std::max<qreal>(pen->GetWidth(), 0.1));
    // Qt's default square cap would extend lines by half the pen width at both ends.
    q.setCapStyle(Qt::FlatCap);
    q.setJoinStyle(Qt::MiterJoin);
    return q;
}

template <class P> QPolygonF ToPolygon(const P* points, INT count) {
    QPolygonF poly;
    poly.reserve(count);
    for (INT i = 0; i < count; ++i)
        poly << QPointF(points[i].X, points[i].Y);
    return poly;
}

// A cardinal spline through the points as cubic Bézier segments.
QPainterPath Curve(const QPolygonF& pts, REAL tension) {
    QPainterPath path;
    if (pts.isEmpty())
        return path;
    path.moveTo(pts[0]);
    // Control points lie along the line between each point's neighbours. With tension 0.5, k is
    // 1/6: for (0,0), (60,60), (120,0) the first segment gets controls (10,10) and (40,60).
    // Tension 0 puts the controls on the end points, giving straight lines.
    const qreal k = tension / 3.0;
    for (int i = 0; i + 1 < pts.size(); ++i) {
        // The first and last points stand in for their missing neighbours, so the index never
        // leaves the list.
        QPointF p0 = pts[std::max(i - 1, 0)], p1 = pts[i], p2 = pts[i + 1],
                p3 = pts[std::min<int>(i + 2, pts.size() - 1)];
        path.cubicTo(p1 + (p2 - p0) * k, p2 - (p3 - p1) * k, p2);
    }
    return path;
}

} // namespace

// Only stored here; each vector call passes it to Vector, so it applies from the next shape on.
Status Graphics::SetSmoothingMode(SmoothingMode mode) {
    if (mode == SmoothingModeInvalid)
        return InvalidParameter;
    m_smoothing = mode;
    return Ok;
}

Status Graphics::SetInterpolationMode(InterpolationMode mode) {
    if (mode == InterpolationModeInvalid)
        return InvalidParameter;
    m_interpolation = mode;
    return Ok;
}

Status Graphics::Clear(const Color& color) {
    if (!m_impl->painter.isActive())
        return WrongState;
    QPainter& p = m_impl->painter;
    p.save();
    // In device coordinates the rectangle spans the whole surface whatever the mapping; the clip
    // still limits what is cleared.
    p.resetTransform();
    // Source mode overwrites alpha too, so clearing with a transparent colour really erases; the
    // default mode would leave the pixels unchanged.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(0, 0, p.device()->width(), p.device()->height()), ToQColor(color));
    p.restore();
    return Ok;
}

// Maps the source rectangle of the active frame onto the destination, scaling if their sizes
// differ. Only pixel units are accepted.
Status Graphics::DrawImage(Image* image, const Rect& d, INT sx, INT sy, INT sw, INT sh, Unit unit,
                           const ImageAttributes*, void*, void*) {
    if (!image || !image->GetImpl() || image->GetImpl()->frames.empty() || unit != UnitPixel)
        return InvalidParameter;
    if (!m_impl->painter.isActive())
        return WrongState;
    QPainter& p = m_impl->painter;
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::SmoothPixmapTransform, m_interpolation != InterpolationModeNearestNeighbor &&
                                                         m_interpolation != InterpolationModeLowQuality);
    p.drawImage(QRectF(d.X, d.Y, d.Width, d.Height), image->GetImpl()->Frame(), QRectF(sx, sy, sw, sh));
    return Ok;
}

// Source and destination have the same size, so any scaling comes from the painter's transform
// alone.
Status Graphics::DrawImage(Image* image, INT x, INT y, INT sx, INT sy, INT sw, INT sh, Unit unit) {
    return DrawImage(image, Rect(x, y, sw, sh), sx, sy, sw, sh, unit);
}

// Null must be caught here because the image is asked for its size before the full overload can
// check it. An image without frames reports 0 by 0 and is then rejected there.
Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height) {
    if (!image)
        return InvalidParameter;
    return DrawImage(image, Rect(x, y, width, height), 0, 0, static_cast<INT>(image->GetWidth()),
                     static_cast<INT>(image->GetHeight()), UnitPixel);
}

Status Graphics::DrawImage(Image* image, INT x, INT y) {
    if (!image)
        return InvalidParameter;
    return DrawImage(image, x, y, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
}

Status Graphics::DrawImage(Image* image, const Rect& destRect) {
    return DrawImage(image, destRect.X, destRect.Y, destRect.Width, destRect.Height);
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height) {
    if (!image || !image->GetImpl() || image->GetImpl()->frames.empty())
        return InvalidParameter;
    if (!m_impl->painter.isActive())
        return WrongState;
    QPainter& p = m_impl->painter;
    p.setRenderHint(QPainter::SmoothPixmapTransform, m_interpolation != InterpolationModeNearestNeighbor);
    p.drawImage(QRectF(x, y, width, height), image->GetImpl()->Frame());
    return Ok;
}

// Supplies the whole tail of a method, including its returns, so arguments must be checked before
// it and nothing can follow it. The body uses the p declared here, and its commas must sit inside
// parentheses or the preprocessor would split it into extra arguments. Outlines pass true for the
// half-unit shift, fills pass false.
#define GRAPHICS_DRAW(offset, body)                                                                                    \
    QPainter* p = Vector(m_impl.get(), m_smoothing, offset);                                                           \
    if (!p)                                                                                                            \
        return WrongState;                                                                                             \
    body;                                                                                                              \
    p->restore();                                                                                                      \
    return Ok;

Status Graphics::DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2) {
    return DrawLine(pen, static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2), static_cast<REAL>(y2));
}

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
    if (!pen)
        return InvalidParameter;
    GRAPHICS_DRAW(true, p->setPen(ToQPen(pen)); p->drawLine(QPointF(x1, y1), QPointF(x2, y2)))
}

// Leaves the line open, whereas DrawPolygon joins the last point back to the first.
Status Graphics::DrawLines(const Pen* pen, const Point* pts, INT count) {
    if (!pen || !pts || count < 2)
        return InvalidParameter;
    GRAPHICS_DRAW(true, p->setPen(ToQPen(pen)); p->drawPolyline(ToPolygon(pts, count)))
}

Status Graphics::DrawLines(const Pen* pen, const PointF* pts, INT count) {
    if (!pen || !pts || count < 2)
        return InvalidParameter;
    GRAPHICS_DRAW(true, p->setPen(ToQPen(pen)); p->drawPolyline(ToPolygon(pts, count)))
}

Status Graphics::DrawCurve(const Pen* pen, const Point* pts, INT count, REAL tension) {
    if (!pen || !pts || count < 2)
        return InvalidParameter;
    GRAPHICS_DRAW(true, p->setPen(ToQPen(pen)); p->setBrush(Qt::NoBrush);
                  p->drawPath(Curve(ToPolygon(pts, count), tension)))
}

Status Graphics::DrawCurve(const Pen* pen, const PointF* pts, INT count, REAL tension) {
    if (!pen || !pts || count < 2)
        return InvalidParameter;
    GRAPHICS_DRAW(true, p->setPen(ToQPen(pen)); p->setBrush(Qt::NoBrush);
                  p->drawPath(Curve(ToPolygon(pts, count), tension)))
}

Status Graphics::DrawPolygon(const Pen* pen, const Point* pts, INT count) {
    if (!pen || !pts || count < 2)
        return InvalidParameter;
    GRAPHICS_DRAW(true, p->setPen(ToQPen(pen)); p->setBrush(Qt::NoBrush); p->drawPolygon(ToPolygon(pts, count)))
}

Status Graphics::DrawPolygon(const Pen* pen, const PointF* pts, INT count) {
    if (!pen || !pts || count < 2)
        return InvalidParameter;
    GRAPHICS_DRAW(true, p->setPen(ToQPen(pen)); p->setBrush(Qt::NoBrush); p->drawPolygon(ToPolygon(pts, count)))
}

// Needs three points, as fewer enclose no area. QPainter's default odd-even rule applies, so
// regions that a self-crossing outline covers twice stay unfilled.
Status Graphics::FillPolygon(const Brush* brush, const Point* pts, INT count) {
    if (!brush || !pts || count < 3)
        return InvalidParameter;
    GRAPHICS_DRAW(false, p->setPen(Qt::NoPen); p->setBrush(ToQColor(brush->GetBrushColor()));
                  p->drawPolygon(ToPolygon(pts, count)))
}

Status Graphics::FillPolygon(const Brush* brush, const PointF* pts, INT count) {
    if (!brush || !pts || count < 3)
        return InvalidParameter;
    GRAPHICS_DRAW(false, p->setPen(Qt::NoPen); p->setBrush(ToQColor(brush->GetBrushColor()));
                  p->drawPolygon(ToPolygon(pts, count)))
}

// The outline reaches one unit further than a fill of the same size: x = 10 and width 5 with a
// one-unit pen has edges at 10.5 and 15.5, touching columns 10 to 15, while FillRectangle covers
// 10 to 14.
Status Graphics::DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height) {
    if (!pen)
        return InvalidParameter;
    GRAPHICS_DRAW(true, p->setPen(ToQPen(pen)); p->setBrush(Qt::NoBrush); p->drawRect(QRectF(x, y, width, height)))
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height) {
    if (!brush)
        return InvalidParameter;
    GRAPHICS_DRAW(false, p->fillRect(QRectF(x, y, width, height), ToQColor(brush->GetBrushColor())))
}

Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height) {
    // The casts select the REAL overload; with plain INT arguments this method would call itself
    // without end.
    return FillRectangle(brush, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                         static_cast<REAL>(height));
}

Status Graphics::FillRectangle(const Brush* brush, const Rect& r) {
    return FillRectangle(brush, r.X, r.Y, r.Width, r.Height);
}

Status Graphics::DrawEllipse(const Pen* pen, INT x, INT y, INT width, INT height) {
    if (!pen)
        return InvalidParameter;
    GRAPHICS_DRAW(true, p->setPen(ToQPen(pen)); p->setBrush(Qt::NoBrush); p->drawEllipse(QRectF(x, y, width, height)))
}

Status Graphics::FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height) {
    if (!brush)
        return InvalidParameter;
    // Without NoPen the painter's current pen would add an outline around the filled shape.
    GRAPHICS_DRAW(false, p->setPen(Qt::NoPen); p->setBrush(ToQColor(brush->GetBrushColor()));
                  p->drawEllipse(QRectF(x, y, width, height)))
}

Status Graphics::FillEllipse(const Brush* brush, INT x, INT y, INT width, INT height) {
    return FillEllipse(brush, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                       static_cast<REAL>(height));
}

#undef GRAPHICS_DRAW

} // namespace Gdiplus
