// CDC: creation, object selection, attributes, mapping modes, clipping and saved states.

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_set>

#include <QGuiApplication>
#include <QScreen>

#include "platform/gdi/GdiInternal.h"

namespace gdi {

namespace {

// Live device-context handles; guarded by its mutex (handles may be checked from any thread).
struct DCTable {
    std::mutex mutex;
    // A handle is the address of its DCImpl, so membership here is what makes a handle valid.
    std::unordered_set<const void*> live;
};

// Not deleted even at exit: a CDC with static storage may be destroyed late, and its DCImpl still
// locks this table.
DCTable& DCs() {
    static DCTable* table = new DCTable; // lives for the process
    return *table;
}

// A region standing for "no clipping" when a clip operation needs one.
const RECT kEverything{-(1 << 27), -(1 << 27), 1 << 27, 1 << 27};

// The bitmap a new memory DC holds until one is selected: 1 x 1, as GDI's default bitmap.
std::shared_ptr<BitmapData> DefaultBitmap() {
    // Made on the first call and shared by the DCs that have no bitmap of their own yet; the
    // static's initialisation runs once even when threads race for it.
    static std::shared_ptr<BitmapData>* bm = [] {
        auto* p = new std::shared_ptr<BitmapData>(std::make_shared<BitmapData>());
        (*p)->Allocate(1, 1, 0xFF000000u);
        (*p)->stock = true;
        Register(*p);
        return p;
    }();
    return *bm;
}

// Divides to the nearest integer, halves away from zero, where plain division would cut towards
// zero: 7 / 2 gives (7 + 1) / 2 = 4, and -7 / 2 gives -4. The sign is moved to the numerator
// first. The denominator must not be 0; the callers put 1 in its place.
long long RoundDiv(long long num, long long den) {
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
}

} // namespace

// Starts with an object in each slot, so that the first SelectObject has something to hand back.
// The handle enters the table last, when the state is complete.
DCImpl::DCImpl() {
    s.pen = std::static_pointer_cast<PenData>(StockData(BLACK_PEN));
    s.brush = std::static_pointer_cast<BrushData>(StockData(WHITE_BRUSH));
    s.font = std::static_pointer_cast<FontData>(StockData(SYSTEM_FONT));
    s.bitmap = DefaultBitmap();
    auto& t = DCs();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.live.insert(this);
}

DCImpl::~DCImpl() {
    // The painter ends first, while the bitmap in the state is still held.
    EndPainter();
    {
        // The inner scope releases the mutex before the members, the wrapper among them, are
        // destroyed.
        auto& t = DCs();
        std::lock_guard<std::mutex> lock(t.mutex);
        t.live.erase(this);
    }
    // The wrapper goes with this object and must not keep a handle to it while it does.
    if (wrapper)
        wrapper->m_hDC = nullptr;
}

// Checks the handle against the table before the cast, so a stale or foreign value gives null and
// is not dereferenced. The lock covers the look-up alone; keeping the DC alive while the pointer
// is in use is up to the caller.
DCImpl* LookupDC(HDC hdc) {
    if (!hdc)
        return nullptr;
    auto& t = DCs();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.live.count(hdc) ? reinterpret_cast<DCImpl*>(hdc) : nullptr;
}

// Derives the cached mapping and the effective clip from the state s. Code that changes the
// origins, the extents, the clip or the bitmap has to call Invalidate, or drawing goes on with the
// old values.
void DCImpl::Recompute() {
    dirty = false;
    // Equal extents mean a scale of 1, so an addition is enough whatever the mode is called.
    translateOnly = s.mapMode == MM_TEXT || (s.winExt.cx == s.vpExt.cx && s.winExt.cy == s.vpExt.cy);
    // With the viewport origin at 10 and the window origin at 3, dx is 7: logical 5 is device 12.
    dx = s.vpOrg.x - s.winOrg.x;
    dy = s.vpOrg.y - s.winOrg.y;
    // In MM_LOENGLISH this gives 96 / 100 = 0.96 across and -0.96 down, negative because y grows
    // upwards.
    sx = s.winExt.cx ? static_cast<double>(s.vpExt.cx) / s.winExt.cx : 1.0;
    sy = s.winExt.cy ? static_cast<double>(s.vpExt.cy) / s.winExt.cy : 1.0;
    clipRects.clear();
    // The effective clip does not reach beyond the bitmap, and without a bitmap it is empty. A
    // selected clip that is itself empty also ends up empty here, which differs from having no
    // clip (hasClip false).
    if (s.bitmap) {
        RECT bounds{0, 0, s.bitmap->width, s.bitmap->height};
        if (!s.hasClip)
            clipRects.push_back(bounds);
        else if (!s.clip.empty() && Covers(bounds, RegionBox(s.clip)))
            clipRects = s.clip; // a clip inside the bitmap, as a paint's mostly is
        else
            clipRects = RegionCombine(s.clip, RegionFromRect(bounds), RGN_AND);
    }
    clipBox = RegionBox(clipRects);
}

// Takes off the window origin, scales by viewport over window extent and adds the viewport origin.
// The product is formed in 64 bits and the result clamped. In MM_LOENGLISH with both origins at 0,
// y = 50 gives 50 * -96 / 100 = -48.
POINT DCImpl::ToDeviceScaled(int x, int y) const {
    long long px = RoundDiv(static_cast<long long>(x - s.winOrg.x) * s.vpExt.cx, s.winExt.cx ? s.winExt.cx : 1);
    long long py = RoundDiv(static_cast<long long>(y - s.winOrg.y) * s.vpExt.cy, s.winExt.cy ? s.winExt.cy : 1);
    return POINT{ClampCoord(px + s.vpOrg.x), ClampCoord(py + s.vpOrg.y)};
}

// The inverse of the mapping to device units: -48 in MM_LOENGLISH gives -48 * 100 / -96 = 50.
// Rounding loses detail in fine modes, so a round trip need not return the start: in MM_HIMETRIC
// logical 10 is device 0, which goes back to 0.
POINT DCImpl::ToLogical(int x, int y) const {
    if (translateOnly)
        return POINT{ClampCoord(static_cast<long long>(x) - dx), ClampCoord(static_cast<long long>(y) - dy)};
    long long lx = RoundDiv(static_cast<long long>(x - s.vpOrg.x) * s.winExt.cx, s.vpExt.cx ? s.vpExt.cx : 1);
    long long ly = RoundDiv(static_cast<long long>(y - s.vpOrg.y) * s.winExt.cy, s.vpExt.cy ? s.vpExt.cy : 1);
    return POINT{ClampCoord(lx + s.winOrg.x), ClampCoord(ly + s.winOrg.y)};
}

// The corners are sorted after mapping, since a negative extent swaps them: in MM_LOENGLISH top 0
// and bottom 50 become 0 and -48, so the result runs from -48 to 0.
RECT DCImpl::ToDevice(const RECT& r) const {
    POINT a = ToDevice(r.left, r.top), b = ToDevice(r.right, r.bottom);
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Scales a length, so the origins play no part and the result is not negative: 50 in MM_LOENGLISH
// gives 48. Reads the cached scale, so the DC must be up to date. The absolute value is taken in
// 64 bits because the smallest int has no positive counterpart.
int DCImpl::ScaleX(int v) const {
    if (translateOnly)
        return ClampCoord(std::llabs(static_cast<long long>(v)));
    return ClampCoord(std::llround(std::fabs(v * sx)));
}

int DCImpl::ScaleY(int v) const {
    if (translateOnly)
        return ClampCoord(std::llabs(static_cast<long long>(v)));
    return ClampCoord(std::llround(std::fabs(v * sy)));
}

// 0 means that nothing is drawn. A plain pen of width 0 or 1 stays one pixel under any mapping;
// other pens scale but do not vanish: in MM_TWIPS a width of 30 gives 30 * 96 / 1440 = 2, and a
// width of 5 rounds to 0 and is raised to 1.
int DCImpl::PenDeviceWidth() const {
    const PenData* p = s.pen.get();
    if (!p || p->style == PS_NULL)
        return 0;
    if (!p->geometric && p->width <= 1)
        return 1;
    return std::max(1, ScaleX(p->width));
}

// A null pen has device width 0 but does not count as thin, as there is no line to draw.
bool DCImpl::ThinPen() const {
    const PenData* p = s.pen.get();
    return p && p->style != PS_NULL && PenDeviceWidth() <= 1;
}

} // namespace gdi

using namespace gdi;

namespace {

// Through the raw pointer: no reference taken for a look at the data.
template <class T, class Data> T* Wrap(const std::shared_ptr<Data>& d) {
    return static_cast<T*>(WrapperOf(d.get()));
}

// Selects the object's data into the slot and answers the object selected before. The one selected before stays
// referenced as the previous one, so that taking it back (the usual pairing) moves no reference counts.
template <class T, class Data>
T* SelectInto(const CGdiObject* obj, DWORD type, std::shared_ptr<Data>& slot, std::shared_ptr<Data>& previous) {
    const GdiObjectData* raw = GdiObjectData::Peek(obj);
    if (raw && raw->type == type) {
        // Selecting the object already in place answers that same object and leaves the previous
        // one remembered.
        if (raw == slot.get())
            return Wrap<T>(slot);
        // With A selected over S, the slot holds A and previous holds S. Selecting S again swaps
        // them, and the answer is A, now in previous.
        if (raw == previous.get()) {
            slot.swap(previous);
            return Wrap<T>(previous);
        }
    }
    // An object of another type, or none, gives no data here, and the DC stays as it was.
    auto data = DataOf<Data>(obj, type);
    if (!data)
        return nullptr;
    // The old object has to move out before the slot is overwritten, because the answer is its
    // wrapper.
    previous = std::move(slot);
    slot = std::move(data);
    return Wrap<T>(previous);
}

// Evens out the two scales by shrinking the viewport extent of the larger one, keeping its sign.
// Window 100 x 100 with viewport 200 x -50 has scales 2 and 0.5, so the viewport becomes 50 x -50.
// A zero extent returns early, before the divisions.
void AdjustIsotropic(DCState& s) {
    if (s.mapMode != MM_ISOTROPIC || !s.winExt.cx || !s.winExt.cy || !s.vpExt.cx || !s.vpExt.cy)
        return;
    double ax = std::fabs(static_cast<double>(s.vpExt.cx) / s.winExt.cx);
    double ay = std::fabs(static_cast<double>(s.vpExt.cy) / s.winExt.cy);
    if (ax < ay) {
        int sign = s.vpExt.cy < 0 ? -1 : 1;
        s.vpExt.cy = sign * static_cast<LONG>(std::lround(std::abs(s.winExt.cy) * ax));
    } else if (ay < ax) {
        int sign = s.vpExt.cx < 0 ? -1 : 1;
        s.vpExt.cx = sign * static_cast<LONG>(std::lround(std::abs(s.winExt.cx) * ay));
    }
}

} // namespace

CDC::CDC() = default;

CDC::~CDC() {
    // A CDC that merely wraps a handle for FromHandle leaves the DC alone.
    if (m_ownsHandle)
        DeleteDC();
}

// Answers the CDC that owns the handle, or else one wrapper kept with the DC, so repeated calls
// give the same pointer. The wrapper is destroyed with its DC; callers must neither delete it nor
// keep it longer.
CDC* CDC::FromHandle(HDC hDC) {
    DCImpl* impl = LookupDC(hDC);
    if (!impl)
        return nullptr;
    if (impl->owner)
        return impl->owner;
    if (!impl->wrapper) {
        impl->wrapper = std::make_unique<CDC>();
        impl->wrapper->m_hDC = hDC;
        impl->wrapper->m_hAttribDC = hDC;
    }
    return impl->wrapper.get();
}

// Refuses when this object already holds a DC, which would otherwise lose its handle. Afterwards
// the DC is deleted with this object unless Detach is called first.
BOOL CDC::Attach(HDC hDC) {
    DCImpl* impl = LookupDC(hDC);
    if (!impl || m_hDC)
        return FALSE;
    m_hDC = m_hAttribDC = hDC;
    impl->owner = this;
    m_ownsHandle = true;
    return TRUE;
}

// The DC lives on without an owner, and whoever takes the handle has to call DeleteDC on it.
HDC CDC::Detach() {
    HDC h = m_hDC;
    if (DCImpl* impl = LookupDC(h))
        if (impl->owner == this)
            impl->owner = nullptr;
    m_hDC = m_hAttribDC = nullptr;
    m_ownsHandle = false;
    return h;
}

// The argument is not used: the new DC starts with the shared 1 x 1 bitmap, so a bitmap must be
// selected before drawing has any room.
BOOL CDC::CreateCompatibleDC(CDC* /*pDC*/) {
    if (m_hDC)
        return FALSE;
    auto* impl = new DCImpl; // owned through m_hDC: deleted by DeleteDC or the destructor
    impl->owner = this;
    m_hDC = m_hAttribDC = reinterpret_cast<HDC>(impl);
    m_ownsHandle = true;
    return TRUE;
}

BOOL CDC::DeleteDC() {
    DCImpl* impl = LookupDC(m_hDC);
    // The handle and the ownership flag are cleared before the delete, so a second call or the
    // destructor finds nothing left to do.
    m_hDC = m_hAttribDC = nullptr;
    bool owned = m_ownsHandle;
    m_ownsHandle = false;
    if (!impl)
        return FALSE;
    if (impl->owner == this)
        impl->owner = nullptr;
    // A DC that another CDC owns is not deleted here; this object just lets go of it.
    if (owned || !impl->owner) {
        // Without the release, deleting the DC would also destroy the CDC whose method is still
        // running.
        if (impl->wrapper.get() == this)
            impl->wrapper.release(); // this wrapper is being used to delete its own DC
        delete impl;
    }
    return TRUE;
}

// Pushes a copy of the whole state; the shared pointers in it keep the saved objects' data alive.
// The answer is the depth of the stack, so levels count from 1 and 0 means failure.
int CDC::SaveDC() {
    DCImpl* d = Impl();
    if (!d)
        return 0;
    d->saved.push_back(d->s);
    return static_cast<int>(d->saved.size());
}

BOOL CDC::RestoreDC(int nSavedDC) {
    DCImpl* d = Impl();
    if (!d)
        return FALSE;
    int n = static_cast<int>(d->saved.size());
    // A negative number counts back from the newest: with three saved states -1 gives 3 + 1 - 1 =
    // 3 and -3 gives 1. Zero falls outside the range and is refused.
    int index = nSavedDC < 0 ? n + 1 + nSavedDC : nSavedDC;
    if (index < 1 || index > n)
        return FALSE;
    // Compared before the move below empties the saved entry.
    bool bitmapChanged = d->saved[static_cast<std::size_t>(index - 1)].bitmap != d->s.bitmap;
    d->s = std::move(d->saved[static_cast<std::size_t>(index - 1)]);
    // Drops the restored level and those saved after it, so each level can be restored once.
    d->saved.resize(static_cast<std::size_t>(index - 1));
    if (bitmapChanged)
        d->EndPainter();
    d->Invalidate();
    return TRUE;
}

int CDC::GetDeviceCaps(int nIndex) const {
    // These sizes stand when there is no GUI application or no screen.
    int w = 1920, h = 1080;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* screen = app->primaryScreen()) {
            w = screen->geometry().width();
            h = screen->geometry().height();
        }
    switch (nIndex) {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        // Millimetres at 96 pixels an inch, 25.4 / 96 written in integers: 1920 * 254 / 960 = 508.
        return w * 254 / 960;
    case VERTSIZE:
        return h * 254 / 960;
    case HORZRES:
    case DESKTOPHORZRES:
        return w;
    case VERTRES:
    case DESKTOPVERTRES:
        return h;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
        return -1;
    case NUMFONTS:
        return 0;
    case RASTERCAPS:
        return RC_BITBLT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX:
    case ASPECTY:
        return 36;
    case ASPECTXY:
        // The diagonal of the 36 x 36 aspect: the root of 2592 is about 51.
        return 51;
    case LOGPIXELSX:
    case LOGPIXELSY:
        // Fixed, whatever the screen reports; SetMapMode and the millimetre sizes above count on
        // the same 96.
        return 96;
    case SIZEPALETTE:
        return 0;
    case COLORRES:
        return 24;
    case PHYSICALWIDTH:
    case PHYSICALHEIGHT:
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY:
        return 0;
    case VREFRESH:
        return 60;
    case SHADEBLENDCAPS:
        return SB_CONST_ALPHA | SB_PIXEL_ALPHA;
    default:
        return 0;
    }
}

// ---- objects ----

CPen* CDC::SelectObject(CPen* pPen) {
    DCImpl* d = Impl();
    return d ? SelectInto<CPen>(pPen, OBJ_PEN, d->s.pen, d->previousPen) : nullptr;
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
    DCImpl* d = Impl();
    return d ? SelectInto<CBrush>(pBrush, OBJ_BRUSH, d->s.brush, d->previousBrush) : nullptr;
}

CFont* CDC::SelectObject(CFont* pFont) {
    DCImpl* d = Impl();
    return d ? SelectInto<CFont>(pFont, OBJ_FONT, d->s.font, d->previousFont) : nullptr;
}

// Does not go through SelectInto, because changing the bitmap also changes the clip bounds and
// ends the painter.
CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
    DCImpl* d = Impl();
    auto b = DataOf<BitmapData>(pBitmap, OBJ_BITMAP);
    // A bitmap without pixels is refused and the present one stays.
    if (!d || !b || !b->bits)
        return nullptr;
    if (b == d->s.bitmap)
        return pBitmap;
    // The painter must be finished with the old bitmap before the slot changes.
    d->EndPainter();
    std::shared_ptr<GdiObjectData> old = std::move(d->s.bitmap);
    d->s.bitmap = std::move(b);
    d->Invalidate();
    return Wrap<CBitmap>(old);
}

// Answers the kind of the resulting clip, not an object. Null is an error here, while
// SelectClipRgn takes null as a wish to remove the clip.
int CDC::SelectObject(CRgn* pRgn) {
    return pRgn ? SelectClipRgn(pRgn) : RGN_ERROR;
}

// Picks the overload by the type the object reports, since the static type says nothing about it.
CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
    if (!pObject)
        return nullptr;
    switch (pObject->GetObjectType()) {
    case OBJ_PEN:
        return SelectObject(static_cast<CPen*>(pObject));
    case OBJ_BRUSH:
        return SelectObject(static_cast<CBrush*>(pObject));
    case OBJ_FONT:
        return SelectObject(static_cast<CFont*>(pObject));
    case OBJ_BITMAP:
        return SelectObject(static_cast<CBitmap*>(pObject));
    case OBJ_REGION:
        // A region is copied into the clip and there is no earlier region object to hand back.
        SelectClipRgn(static_cast<CRgn*>(pObject));
        return nullptr;
    default:
        return nullptr;
    }
}

HGDIOBJ CDC::SelectObject(HGDIOBJ hObject) {
    CGdiObject* obj = CGdiObject::FromHandle(hObject);
    if (!obj)
        return nullptr;
    // For a region the kind of the clip travels in the handle value, as GDI does it, so callers
    // must not treat it as an object.
    if (obj->GetObjectType() == OBJ_REGION)
        return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SelectClipRgn(static_cast<CRgn*>(obj))));
    CGdiObject* old = SelectObject(obj);
    return old ? old->m_hObject : nullptr;
}

CGdiObject* CDC::SelectStockObject(int nIndex) {
    return SelectObject(CGdiObject::FromHandle(GetStockObject(nIndex)));
}

CPen* CDC::GetCurrentPen() const {
    return Impl() ? Wrap<CPen>(Impl()->s.pen) : nullptr;
}
CBrush* CDC::GetCurrentBrush() const {
    return Impl() ? Wrap<CBrush>(Impl()->s.brush) : nullptr;
}
CFont* CDC::GetCurrentFont() const {
    return Impl() ? Wrap<CFont>(Impl()->s.font) : nullptr;
}
CBitmap* CDC::GetCurrentBitmap() const {
    return Impl() ? Wrap<CBitmap>(Impl()->s.bitmap) : nullptr;
}

// ---- attributes ----

#define DC_SETTER(Type, Name, field, fallback)                                                                         \
    Type CDC::Set##Name(Type value) {                                                                                  \
        DCImpl* d = Impl();                                                                                            \
        if (!d)                                                                                                        \
            return fallback;                                                                                           \
        Type old = d->s.field;                                                                                         \
        d->s.field = value;                                                                                            \
        return old;                                                                                                    \
    }                                                                                                                  \
    Type CDC::Get##Name() const {                                                                                      \
        return Impl() ? Impl()->s.field : fallback;                                                                    \
    }

// Each use defines a Set and Get pair; the setter stores the value unchecked and returns the old
// one, and both give the fallback without a DC. They need no Invalidate, since neither the mapping
// nor the clip depends on these fields.
DC_SETTER(COLORREF, TextColor, textColor, CLR_INVALID)
DC_SETTER(COLORREF, BkColor, bkColor, CLR_INVALID)
DC_SETTER(UINT, TextAlign, textAlign, 0)
DC_SETTER(int, StretchBltMode, stretchMode, 0)
#undef DC_SETTER

int CDC::SetBkMode(int nBkMode) {
    DCImpl* d = Impl();
    // 0 is neither of the two modes, so it can stand for failure.
    if (!d || (nBkMode != TRANSPARENT && nBkMode != OPAQUE))
        return 0;
    int old = d->s.bkMode;
    d->s.bkMode = nBkMode;
    return old;
}
int CDC::GetBkMode() const {
    return Impl() ? Impl()->s.bkMode : 0;
}

int CDC::SetROP2(int nDrawMode) {
    DCImpl* d = Impl();
    // The drawing modes run from R2_BLACK to R2_WHITE without a gap, which lets a range check do;
    // 0 lies outside and marks failure.
    if (!d || nDrawMode < R2_BLACK || nDrawMode > R2_WHITE)
        return 0;
    int old = d->s.rop2;
    d->s.rop2 = nDrawMode;
    return old;
}
int CDC::GetROP2() const {
    return Impl() ? Impl()->s.rop2 : 0;
}

int CDC::SetPolyFillMode(int nPolyFillMode) {
    DCImpl* d = Impl();
    if (!d || (nPolyFillMode != ALTERNATE && nPolyFillMode != WINDING))
        return 0;
    int old = d->s.polyFillMode;
    d->s.polyFillMode = nPolyFillMode;
    return old;
}
int CDC::GetPolyFillMode() const {
    return Impl() ? Impl()->s.polyFillMode : 0;
}

CPoint CDC::SetBrushOrg(int x, int y) {
    DCImpl* d = Impl();
    if (!d)
        return CPoint();
    CPoint old(d->s.brushOrg);
    d->s.brushOrg = POINT{x, y};
    return old;
}
CPoint CDC::GetBrushOrg() const {
    return Impl() ? CPoint(Impl()->s.brushOrg) : CPoint();
}

// ---- mapping ----

int CDC::SetMapMode(int nMapMode) {
    DCImpl* d = Impl();
    // Relies on the modes being numbered in sequence from MM_TEXT to MM_ANISOTROPIC.
    if (!d || nMapMode < MM_TEXT || nMapMode > MM_ANISOTROPIC)
        return 0;
    int old = d->s.mapMode;
    d->s.mapMode = nMapMode;
    // Logical unit per 96-pixel inch for the fixed modes; y grows upwards in them.
    auto fixed = [&](int unitsPerInch) {
        // So many logical units span 96 pixels: in MM_TWIPS 720 units are 720 * 96 / 1440 = 48
        // pixels.
        d->s.winExt = SIZE{unitsPerInch, unitsPerInch};
        d->s.vpExt = SIZE{96, -96};
    };
    switch (nMapMode) {
    case MM_TEXT:
        d->s.winExt = SIZE{1, 1};
        d->s.vpExt = SIZE{1, 1};
        break;
    case MM_LOMETRIC:
        fixed(254);
        break;
    case MM_HIMETRIC:
        fixed(2540);
        break;
    case MM_LOENGLISH:
        fixed(100);
        break;
    case MM_HIENGLISH:
        fixed(1000);
        break;
    case MM_TWIPS:
        fixed(1440);
        break;
    // Keeps the extents of the mode before and evens out their scales.
    case MM_ISOTROPIC:
        AdjustIsotropic(d->s);
        break;
    // MM_ANISOTROPIC takes over the present extents until SetWindowExt or SetViewportExt changes
    // them.
    default:
        break;
    }
    d->Invalidate();
    return old;
}
int CDC::GetMapMode() const {
    return Impl() ? Impl()->s.mapMode : 0;
}

CPoint CDC::SetWindowOrg(int x, int y) {
    DCImpl* d = Impl();
    if (!d)
        return CPoint();
    CPoint old(d->s.winOrg);
    d->s.winOrg = POINT{x, y};
    d->Invalidate();
    return old;
}
CPoint CDC::GetWindowOrg() const {
    return Impl() ? CPoint(Impl()->s.winOrg) : CPoint();
}
// Answers the origin from before the move, which SetWindowOrg returns.
CPoint CDC::OffsetWindowOrg(int nWidth, int nHeight) {
    CPoint o = GetWindowOrg();
    return SetWindowOrg(AddC(o.x, nWidth), AddC(o.y, nHeight));
}

CPoint CDC::SetViewportOrg(int x, int y) {
    DCImpl* d = Impl();
    if (!d)
        return CPoint();
    CPoint old(d->s.vpOrg);
    d->s.vpOrg = POINT{x, y};
    d->Invalidate();
    return old;
}
CPoint CDC::GetViewportOrg() const {
    return Impl() ? CPoint(Impl()->s.vpOrg) : CPoint();
}
CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight) {
    CPoint o = GetViewportOrg();
    return SetViewportOrg(AddC(o.x, nWidth), AddC(o.y, nHeight));
}

// In the fixed modes nothing changes and the present extents come back. Zero is refused with an
// empty size, because the extents serve as divisors.
CSize CDC::SetWindowExt(int cx, int cy) {
    DCImpl* d = Impl();
    if (!d)
        return CSize();
    CSize old(d->s.winExt);
    if (d->s.mapMode != MM_ISOTROPIC && d->s.mapMode != MM_ANISOTROPIC)
        return old; // fixed in the other modes
    if (cx == 0 || cy == 0)
        return CSize();
    d->s.winExt = SIZE{cx, cy};
    // In MM_ISOTROPIC this may shrink the viewport extent, so callers set the window extent first
    // and the viewport extent after it.
    AdjustIsotropic(d->s);
    d->Invalidate();
    return old;
}
CSize CDC::GetWindowExt() const {
    return Impl() ? CSize(Impl()->s.winExt) : CSize();
}

CSize CDC::SetViewportExt(int cx, int cy) {
    DCImpl* d = Impl();
    if (!d)
        return CSize();
    CSize old(d->s.vpExt);
    if (d->s.mapMode != MM_ISOTROPIC && d->s.mapMode != MM_ANISOTROPIC)
        return old;
    if (cx == 0 || cy == 0)
        return CSize();
    d->s.vpExt = SIZE{cx, cy};
    // The extent kept can be smaller than the one asked for; GetViewportExt tells the real one.
    AdjustIsotropic(d->s);
    d->Invalidate();
    return old;
}
CSize CDC::GetViewportExt() const {
    return Impl() ? CSize(Impl()->s.vpExt) : CSize();
}

void CDC::DPtoLP(LPPOINT lpPoints, int nCount) const {
    DCImpl* d = Impl();
    if (!d || !lpPoints)
        return;
    // The mapping is cached and may be out of date after a setter, so it is refreshed once before
    // the loop.
    d->Update();
    for (int i = 0; i < nCount; ++i)
        lpPoints[i] = d->ToLogical(lpPoints[i].x, lpPoints[i].y);
}

// A RECT is laid out as two points, left-top and right-bottom. The corners are not sorted, so top
// may come out greater than bottom where y grows upwards.
void CDC::DPtoLP(LPRECT lpRect) const {
    DPtoLP(reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CDC::DPtoLP(LPSIZE lpSize) const {
    DCImpl* d = Impl();
    if (!d || !lpSize)
        return;
    d->Update();
    if (d->translateOnly)
        return;
    // A size has no position, so the scale alone applies. The divisors are not 0, since the
    // setters refuse zero extents.
    lpSize->cx = static_cast<LONG>(std::lround(lpSize->cx / d->sx));
    lpSize->cy = static_cast<LONG>(std::lround(lpSize->cy / d->sy));
}

void CDC::LPtoDP(LPPOINT lpPoints, int nCount) const {
    DCImpl* d = Impl();
    if (!d || !lpPoints)
        return;
    d->Update();
    for (int i = 0; i < nCount; ++i)
        lpPoints[i] = d->ToDevice(lpPoints[i].x, lpPoints[i].y);
}

void CDC::LPtoDP(LPRECT lpRect) const {
    LPtoDP(reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CDC::LPtoDP(LPSIZE lpSize) const {
    DCImpl* d = Impl();
    if (!d || !lpSize)
        return;
    d->Update();
    if (d->translateOnly)
        return;
    lpSize->cx = static_cast<LONG>(std::lround(lpSize->cx * d->sx));
    lpSize->cy = static_cast<LONG>(std::lround(lpSize->cy * d->sy));
}

// ---- clipping ----

namespace {

// Brings the cached clip up to date at once, so the answer describes the clip as cut to the bitmap
// and not just the region that was set.
int ClipResult(DCImpl* d) {
    d->Invalidate();
    d->Update();
    return RegionType(d->clipRects);
}

} // namespace

int CDC::SelectClipRgn(CRgn* pRgn) {
    DCImpl* d = Impl();
    if (!d)
        return RGN_ERROR;
    // Null removes the clip, which leaves the whole bitmap open to drawing.
    if (!pRgn) {
        d->s.hasClip = false;
        d->s.clip.clear();
        return ClipResult(d);
    }
    auto r = DataOf<RegionData>(pRgn, OBJ_REGION);
    if (!r)
        return RGN_ERROR;
    d->s.hasClip = true;
    // The rectangles are copied, so later changes to the region object do not reach the DC. They
    // are taken as device units and are not mapped.
    d->s.clip = r->rects;
    return ClipResult(d);
}

int CDC::SelectClipRgn(CRgn* pRgn, int nMode) {
    DCImpl* d = Impl();
    if (!d)
        return RGN_ERROR;
    if (nMode == RGN_COPY)
        return SelectClipRgn(pRgn);
    auto r = DataOf<RegionData>(pRgn, OBJ_REGION);
    if (!r || nMode < RGN_AND || nMode > RGN_DIFF)
        return RGN_ERROR;
    // Combining needs a region to start from, so a missing clip is replaced by one large enough to
    // stand for everything.
    std::vector<RECT> current = d->s.hasClip ? d->s.clip : RegionFromRect(kEverything);
    d->s.clip = RegionCombine(current, r->rects, nMode);
    d->s.hasClip = true;
    return ClipResult(d);
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) {
    DCImpl* d = Impl();
    if (!d)
        return RGN_ERROR;
    // ToDevice reads the cached mapping, so it has to be current first.
    d->Update();
    RECT r = d->ToDevice(RECT{x1, y1, x2, y2});
    if (d->s.hasClip && !d->s.clip.empty() && Covers(r, RegionBox(d->s.clip)))
        return RegionType(d->clipRects); // the clip lies inside already: nothing changes
    // Without a clip the rectangle itself becomes the clip; Recompute cuts it to the bitmap.
    d->s.clip = d->s.hasClip ? RegionCombine(d->s.clip, RegionFromRect(r), RGN_AND) : RegionFromRect(r);
    d->s.hasClip = true;
    return ClipResult(d);
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2) {
    DCImpl* d = Impl();
    if (!d)
        return RGN_ERROR;
    d->Update();
    RECT r = d->ToDevice(RECT{x1, y1, x2, y2});
    std::vector<RECT> current = d->s.hasClip ? d->s.clip : RegionFromRect(kEverything);
    // Without a clip this leaves everything with a hole in it, which is why the large region is
    // needed.
    d->s.clip = RegionCombine(current, RegionFromRect(r), RGN_DIFF);
    d->s.hasClip = true;
    return ClipResult(d);
}

int CDC::OffsetClipRgn(int x, int y) {
    DCImpl* d = Impl();
    if (!d)
        return RGN_ERROR;
    if (d->s.hasClip) {
        d->Update();
        // ScaleX and ScaleY give lengths without a sign, so the direction is put back here: x =
        // -50 at a scale of 0.96 moves the clip by -48.
        d->s.clip = RegionOffset(d->s.clip, x < 0 ? -d->ScaleX(x) : d->ScaleX(x), y < 0 ? -d->ScaleY(y) : d->ScaleY(y));
    }
    return ClipResult(d);
}

int CDC::GetClipBox(LPRECT lpRect) const {
    DCImpl* d = Impl();
    if (!d || !lpRect)
        return RGN_ERROR;
    d->Update();
    // An empty clip has no corners to map, so the box is set to zeros.
    if (d->clipRects.empty()) {
        *lpRect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    // Mapping back can swap the corners when an extent is negative, so they are sorted again.
    POINT a = d->ToLogical(d->clipBox.left, d->clipBox.top), b = d->ToLogical(d->clipBox.right, d->clipBox.bottom);
    *lpRect = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return RegionType(d->clipRects);
}

// Answers 1 with the clip copied, 0 when none is set (the region is left untouched) and -1 on
// failure. The copy is the clip as selected, in device units and not cut to the bitmap.
int CDC::GetClipRgn(CRgn* pRgn) const {
    DCImpl* d = Impl();
    if (!d || !pRgn)
        return -1;
    if (!d->s.hasClip)
        return 0;
    // A CRgn without a region gets an empty one to receive the rectangles.
    if (!pRgn->m_hObject)
        pRgn->CreateRectRgn(0, 0, 0, 0);
    auto r = DataOf<RegionData>(pRgn, OBJ_REGION);
    if (!r)
        return -1;
    r->rects = d->s.clip;
    return 1;
}

BOOL CDC::PtVisible(int x, int y) const {
    DCImpl* d = Impl();
    if (!d)
        return FALSE;
    d->Update();
    POINT p = d->ToDevice(x, y);
    return RegionContains(d->clipRects, p.x, p.y);
}

// Tests against each rectangle of the clip, not just its box, so a rectangle lying in a hole is
// not visible. Edges that merely touch do not count: 0 to 10 and 10 to 20 share no pixel.
BOOL CDC::RectVisible(LPCRECT lpRect) const {
    DCImpl* d = Impl();
    if (!d || !lpRect)
        return FALSE;
    d->Update();
    RECT r = d->ToDevice(*lpRect);
    for (const RECT& c : d->clipRects)
        if (c.left < r.right && r.left < c.right && c.top < r.bottom && r.top < c.bottom)
            return TRUE;
    return FALSE;
}

// ---- free functions over DC handles ----

HDC CreateCompatibleDC(HDC /*hdc*/) {
    // No CDC is entered as owner; FromHandle makes a wrapper when one is first asked for.
    auto* impl = new DCImpl; // owned by the handle: deleted by DeleteDC
    return reinterpret_cast<HDC>(impl);
}

BOOL DeleteDC(HDC hdc) {
    DCImpl* impl = LookupDC(hdc);
    if (!impl)
        return FALSE;
    // Goes through the owner so that its handle is cleared along with the DC and its destructor
    // has nothing left to delete.
    if (impl->owner)
        return impl->owner->DeleteDC();
    delete impl;
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    CDC* dc = CDC::FromHandle(hdc);
    return dc ? dc->SelectObject(h) : nullptr;
}

// Types without a slot in the DC, regions among them, give null.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    CDC* dc = CDC::FromHandle(hdc);
    if (!dc)
        return nullptr;
    CGdiObject* obj = nullptr;
    switch (type) {
    case OBJ_PEN:
        obj = dc->GetCurrentPen();
        break;
    case OBJ_BRUSH:
        obj = dc->GetCurrentBrush();
        break;
    case OBJ_FONT:
        obj = dc->GetCurrentFont();
        break;
    case OBJ_BITMAP:
        obj = dc->GetCurrentBitmap();
        break;
    default:
        break;
    }
    return obj ? obj->m_hObject : nullptr;
}

#define DC_FORWARD(Ret, Name, Params, Args, fallback)                                                                  \
    Ret Name Params {                                                                                                  \
        CDC* dc = CDC::FromHandle(hdc);                                                                                \
        return dc ? dc->Name Args : fallback;                                                                          \
    }

// Each line defines a free function that finds the CDC of the handle and calls its method of the
// same name. The handle parameter must be called hdc, as the macro body uses that name. An unknown
// handle gives the fallback.
DC_FORWARD(int, SaveDC, (HDC hdc), (), 0)
DC_FORWARD(BOOL, RestoreDC, (HDC hdc, int n), (n), FALSE)
DC_FORWARD(int, GetDeviceCaps, (HDC hdc, int index), (index), 0)
DC_FORWARD(COLORREF, SetTextColor, (HDC hdc, COLORREF c), (c), CLR_INVALID)
DC_FORWARD(COLORREF, SetBkColor, (HDC hdc, COLORREF c), (c), CLR_INVALID)
DC_FORWARD(int, SetBkMode, (HDC hdc, int m), (m), 0)
DC_FORWARD(int, SetROP2, (HDC hdc, int r), (r), 0)
DC_FORWARD(int, SetStretchBltMode, (HDC hdc, int m), (m), 0)
DC_FORWARD(BOOL, PatBlt, (HDC hdc, int x, int y, int w, int h, DWORD rop), (x, y, w, h, rop), FALSE)
DC_FORWARD(COLORREF, GetPixel, (HDC hdc, int x, int y), (x, y), CLR_INVALID)
DC_FORWARD(COLORREF, SetPixel, (HDC hdc, int x, int y, COLORREF c), (x, y, c), CLR_INVALID)
DC_FORWARD(BOOL, GetTextMetrics, (HDC hdc, LPTEXTMETRIC tm), (tm), FALSE)
DC_FORWARD(BOOL, TextOut, (HDC hdc, int x, int y, LPCTSTR s, int c), (x, y, s, c), FALSE)
DC_FORWARD(int, DrawText, (HDC hdc, LPCTSTR s, int c, LPRECT r, UINT f), (s, c, r, f), 0)
#undef DC_FORWARD

int FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr) {
    // The three pointers are checked here; 1 tells that the call was made, not how the drawing
    // went.
    CDC* dc = CDC::FromHandle(hdc);
    CBrush* br = CBrush::FromHandle(hbr);
    if (!dc || !br || !lprc)
        return 0;
    dc->FillRect(lprc, br);
    return 1;
}

int FrameRect(HDC hdc, const RECT* lprc, HBRUSH hbr) {
    CDC* dc = CDC::FromHandle(hdc);
    CBrush* br = CBrush::FromHandle(hbr);
    if (!dc || !br || !lprc)
        return 0;
    dc->FrameRect(lprc, br);
    return 1;
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    CDC* dc = CDC::FromHandle(hdc);
    // A source that is null or unknown is passed on as null and not refused here, since some
    // raster operations, such as PATBLT, need no source.
    return dc ? dc->BitBlt(x, y, cx, cy, CDC::FromHandle(hdcSrc), x1, y1, rop) : FALSE;
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop) {
    CDC* dc = CDC::FromHandle(hdcDest);
    return dc ? dc->StretchBlt(xDest, yDest, wDest, hDest, CDC::FromHandle(hdcSrc), xSrc, ySrc, wSrc, hSrc, rop)
              : FALSE;
}

BOOL TransparentBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                    int hSrc, UINT crTransparent) {
    CDC* dc = CDC::FromHandle(hdcDest);
    return dc ? dc->TransparentBlt(xDest, yDest, wDest, hDest, CDC::FromHandle(hdcSrc), xSrc, ySrc, wSrc, hSrc,
                                   crTransparent)
              : FALSE;
}

BOOL AlphaBlend(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, BLENDFUNCTION ftn) {
    CDC* dc = CDC::FromHandle(hdcDest);
    return dc ? dc->AlphaBlend(xDest, yDest, wDest, hDest, CDC::FromHandle(hdcSrc), xSrc, ySrc, wSrc, hSrc, ftn)
              : FALSE;
}

BOOL GetTextExtentPoint32(HDC hdc, LPCTSTR lpString, int c, LPSIZE psizl) {
    CDC* dc = CDC::FromHandle(hdc);
    // The size is written only when both the DC and the place for it exist, so on FALSE the
    // caller's value is unchanged.
    if (!dc || !psizl)
        return FALSE;
    *psizl = dc->GetTextExtent(lpString, c);
    return TRUE;
}

int SelectClipRgn(HDC hdc, HRGN hrgn) {
    CDC* dc = CDC::FromHandle(hdc);
    // A null handle reaches the method as null and takes the clip away.
    return dc ? dc->SelectClipRgn(hrgn ? CRgn::FromHandle(hrgn) : nullptr) : RGN_ERROR;
}
