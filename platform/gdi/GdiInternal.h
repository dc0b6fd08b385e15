#pragma once

// Inside of the GDI layer: the data behind the handles, the device-context state and the pixel helpers
// shared by the drawing sources. Platform-internal; Qt types appear only as forward declarations.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/DC.h"
#include "platform/Gdi.h"

class QImage;
class QPainter;
class QFont;

namespace gdi {

// Rectangle arithmetic of the drawing code (right and bottom exclusive).
inline RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}
inline bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
inline bool Covers(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// ---- objects ----

struct GdiObjectData : std::enable_shared_from_this<GdiObjectData> {
    explicit GdiObjectData(DWORD t) : type(t) {}
    virtual ~GdiObjectData();
    DWORD type;
    CGdiObject* owner = nullptr;         // the C++ object that owns the handle, if any
    std::unique_ptr<CGdiObject> wrapper; // object handed out by FromHandle for handles without an owner
    bool stock = false;                  // stock objects are never deleted
    bool live = true;                    // false once DeleteObject has run
    // The data CGdiObject::Data would answer, without taking a reference (the object holds one), or null
    // when only a look-up by handle finds it.
    static GdiObjectData* Peek(const CGdiObject* obj);
};

struct PenData : GdiObjectData {
    PenData() : GdiObjectData(OBJ_PEN) {}
    int style = PS_SOLID; // PS_SOLID .. PS_ALTERNATE
    int width = 1;        // logical units; 0 means one pixel
    COLORREF color = 0;
    bool geometric = false;
    int endCap = PS_ENDCAP_ROUND;
    int join = PS_JOIN_ROUND;
    std::vector<DWORD> userStyle; // PS_USERSTYLE: on, off, on, off ... lengths
};

struct BrushData : GdiObjectData {
    BrushData() : GdiObjectData(OBJ_BRUSH) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    // BS_PATTERN: the pattern's pixels (0xAARRGGBB), pw x ph.
    int pw = 0, ph = 0;
    std::vector<std::uint32_t> pattern;
};

class FontFace;

struct FontData : GdiObjectData {
    FontData() : GdiObjectData(OBJ_FONT) {}
    LOGFONTW lf{};
    // The face last used for drawing, for the device height it was made for.
    std::shared_ptr<FontFace> face;
    int faceHeight = 0;
};

// Frees a bitmap's pixels, or keeps a large buffer for the next large bitmap.
struct FreeBitmapBits {
    std::size_t capacity = 0; // pixels the buffer holds
    void operator()(std::uint32_t* p) const;
};

struct BitmapData : GdiObjectData {
    BitmapData() : GdiObjectData(OBJ_BITMAP) {}
    // Pixels come from calloc/malloc, or for a large bitmap from the buffers large bitmaps freed lately (a page
    // laid out makes and frees many window-sized bitmaps, and fresh memory faults at its first write of each page).
    int width = 0, height = 0;
    std::unique_ptr<std::uint32_t[], FreeBitmapBits> bits;
    // Pixels of the fill, or left as the memory holds them when filled is false.
    bool Allocate(int w, int h, std::uint32_t fill, bool filled = true);
};

struct RegionData : GdiObjectData {
    RegionData() : GdiObjectData(OBJ_REGION) {}
    std::vector<RECT> rects; // disjoint, banded: sorted by top, then left
};

// A 32-bit section whose pixels are left as the memory holds them, for a caller that writes every one (a
// window's surface); *ppvBits gets its bits. Null when the size is refused.
HBITMAP CreateUnfilledSection(int width, int height, void** ppvBits);

// Registers a new object under its handle (the data's address) and returns the handle.
HGDIOBJ Register(const std::shared_ptr<GdiObjectData>& data);
// Forgets the handle; calls with it fail from then on.
void Unregister(GdiObjectData* data);
// The live data behind a handle, or null.
std::shared_ptr<GdiObjectData> Lookup(HGDIOBJ handle);
template <class T> std::shared_ptr<T> LookupAs(HGDIOBJ handle, DWORD type) {
    auto d = Lookup(handle);
    if (!d || d->type != type)
        return nullptr;
    return std::static_pointer_cast<T>(d);
}
template <class T> std::shared_ptr<T> DataOf(const CGdiObject* obj, DWORD type) {
    if (!obj)
        return nullptr;
    auto d = obj->Data();
    if (!d || d->type != type)
        return nullptr;
    return std::static_pointer_cast<T>(d);
}
// The CGdiObject that stands for the data (its owner, else a kept wrapper).
CGdiObject* WrapperOf(const std::shared_ptr<GdiObjectData>& data);
CGdiObject* WrapperOf(GdiObjectData* data);
std::shared_ptr<GdiObjectData> StockData(int index);

// ---- regions ----
std::vector<RECT> RegionCombine(const std::vector<RECT>& a, const std::vector<RECT>& b, int mode);
std::vector<RECT> RegionFromRect(const RECT& r);
std::vector<RECT> RegionOffset(const std::vector<RECT>& a, int dx, int dy);
RECT RegionBox(const std::vector<RECT>& a);
int RegionType(const std::vector<RECT>& a);
bool RegionContains(const std::vector<RECT>& a, int x, int y);

// ---- coordinates ----
// Coordinates are kept within 27 bits (as GDI's are), so sums and differences of them never overflow.
constexpr int kCoordLimit = 1 << 27;
inline int ClampCoord(long long v) {
    return v < -kCoordLimit ? -kCoordLimit : v > kCoordLimit ? kCoordLimit : static_cast<int>(v);
}
// a + b, clamped to the coordinate range.
inline int AddC(int a, int b) {
    return ClampCoord(static_cast<long long>(a) + b);
}

// ---- colours and raster operations ----
inline std::uint32_t ToPixel(COLORREF c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
inline COLORREF ToColorRef(std::uint32_t p) {
    return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}
// Binary raster operation (R2_*) of pen colour p and destination d, on the colour bits; alpha becomes 255.
inline std::uint32_t Rop2(int rop, std::uint32_t p, std::uint32_t d) {
    std::uint32_t r;
    switch (rop) {
    case R2_COPYPEN:
        r = p;
        break;
    case R2_XORPEN:
        r = p ^ d;
        break;
    case R2_NOTXORPEN:
        r = ~(p ^ d);
        break;
    case R2_NOT:
        r = ~d;
        break;
    default: {
        // Truth table: bit (2 * pen + dest) of (rop - 1).
        unsigned t = static_cast<unsigned>(rop - 1) & 15u;
        r = 0;
        if (t & 1u)
            r |= ~p & ~d;
        if (t & 2u)
            r |= ~p & d;
        if (t & 4u)
            r |= p & ~d;
        if (t & 8u)
            r |= p & d;
    }
    }
    return r | 0xFF000000u;
}
// Ternary raster operation of pattern p, source s and destination d (the rop's index byte).
std::uint32_t Rop3(unsigned index, std::uint32_t p, std::uint32_t s, std::uint32_t d);
inline bool RopUsesSource(DWORD rop) {
    return (((rop >> 2) ^ rop) & 0x330000u) != 0;
}
inline bool RopUsesPattern(DWORD rop) {
    return (((rop >> 4) ^ rop) & 0x0F0000u) != 0;
}

// ---- device contexts ----

struct DCState {
    std::shared_ptr<PenData> pen;
    std::shared_ptr<BrushData> brush;
    std::shared_ptr<FontData> font;
    std::shared_ptr<BitmapData> bitmap;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT textAlign = TA_LEFT | TA_TOP;
    int polyFillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    POINT brushOrg{0, 0};
    int mapMode = MM_TEXT;
    POINT winOrg{0, 0}, vpOrg{0, 0};
    SIZE winExt{1, 1}, vpExt{1, 1};
    bool hasClip = false;
    std::vector<RECT> clip; // device coordinates
    POINT cur{0, 0};        // current position, logical
};

struct PainterState; // Qt side, see DCDraw.cpp
struct PainterDeleter {
    void operator()(PainterState* p) const;
};

struct DCImpl {
    DCImpl();
    ~DCImpl();
    CDC* owner = nullptr;         // the CDC whose m_hDC this is
    std::unique_ptr<CDC> wrapper; // CDC handed out by FromHandle for DCs without one
    DCState s;
    std::vector<DCState> saved;
    // The pen, brush and font selected before the current ones: a DC mostly takes an object in and gives the
    // old one back, and selecting the previous one again then only swaps references.
    std::shared_ptr<PenData> previousPen;
    std::shared_ptr<BrushData> previousBrush;
    std::shared_ptr<FontData> previousFont;

    // Derived, recomputed when clip, bitmap or mapping change.
    bool dirty = true;
    std::vector<RECT> clipRects; // effective clip: clip region within the bitmap, device coordinates
    RECT clipBox{0, 0, 0, 0};
    bool translateOnly = true; // mapping is a translation (MM_TEXT or equal extents)
    int dx = 0, dy = 0;        // the translation when translateOnly
    double sx = 1, sy = 1;     // scale otherwise
    std::unique_ptr<PainterState, PainterDeleter> painter;
    bool painterClipDirty = true;

    void Update() {
        if (dirty)
            Recompute();
    }
    void Recompute();
    void Invalidate() {
        dirty = true;
        painterClipDirty = true;
    }
    BitmapData* Bitmap() const { return s.bitmap.get(); }
    bool CanDraw() {
        Update();
        return s.bitmap && !clipRects.empty();
    }
    // Logical to device.
    POINT ToDevice(int x, int y) const {
        if (translateOnly)
            return POINT{ClampCoord(static_cast<long long>(x) + dx), ClampCoord(static_cast<long long>(y) + dy)};
        return ToDeviceScaled(x, y);
    }
    POINT ToDeviceScaled(int x, int y) const;
    POINT ToLogical(int x, int y) const;
    RECT ToDevice(const RECT& r) const; // normalized
    int ScaleX(int v) const;            // a logical length along x in device pixels (magnitude)
    int ScaleY(int v) const;
    // Device pixel width of the selected pen (0 for the null pen).
    int PenDeviceWidth() const;

    // Qt painter on the selected bitmap with the clip set; null when nothing can be drawn.
    QPainter* Painter();
    void EndPainter();

    // Pixel helpers (device coordinates, clipped).
    void FillRectDevice(RECT r, std::uint32_t pixel);          // plain copy
    void RopRectDevice(RECT r, std::uint32_t pixel, int rop2); // binary raster op
    void PatRectDevice(RECT r, DWORD rop3, const BrushData* brush);
    void PutPixelRop(int x, int y, std::uint32_t pixel, int rop2);
    // A one-pixel line from (x0, y0) to (x1, y1), last pixel left out, in the pen's style.
    // styleState carries the dash position along a polyline.
    void LineDevice(int x0, int y0, int x1, int y1, std::uint32_t pixel, const PenData* pen, int& styleState);
    // Whether a one-pixel pen draws here (width <= 1 in device pixels, not the null pen).
    bool ThinPen() const;
};

DCImpl* LookupDC(HDC hdc);
inline DCImpl* ImplOf(const CDC* dc) {
    return dc ? dc->Impl() : nullptr;
}

// Shapes through a coverage mask, for raster operations other than a plain copy: outline and fill are
// rendered once into masks and combined pixel by pixel, so every pixel is touched once.
enum class ShapeKind { Ellipse, RoundRect, Polygon, PolyPolygon, Polyline, Pie, Chord, Arc, Bezier, Rectangle };
struct ShapeArgs {
    explicit ShapeArgs(ShapeKind k) : kind(k) {}
    ShapeKind kind;
    RECT box{};              // device, for ellipse-like shapes (normalized, exclusive right/bottom)
    int rx = 0, ry = 0;      // round-rect corner
    POINT start{}, end{};    // device, arcs
    std::vector<POINT> pts;  // device, polygons / beziers
    std::vector<int> counts; // poly-polygons
};
// Draws the shape with the DC's pen and brush (fill=false: outline only).
void DrawShape(DCImpl* dc, const ShapeArgs& shape, bool fill);

// Logging of the GDI layer.
void Log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}
struct HWND__;
typedef HWND__* HWND;
namespace gdi {

// The window whose WM_PAINT runs on this thread (the innermost one), null outside a paint: what the drawn-text
// reports name as the painter.
extern thread_local HWND paintingWindow;

} // namespace gdi
