// GDI objects: the handle table, pens, brushes, fonts, bitmaps and the stock objects.

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/PlatformLog.h"
#include "platform/gdi/GdiInternal.h"

namespace gdi {

namespace {

// Every live handle, with a strong reference: a handle's data lives until DeleteObject (and then as long as
// a DC still has it selected). Guarded by its mutex; objects may be made on any thread.
struct HandleTable {
    std::mutex mutex;
    // Keyed by the data's address, which is also the handle's value. A look-up compares addresses
    // and never reads through the handle, so a deleted or foreign handle is simply not found.
    std::unordered_map<const void*, std::shared_ptr<GdiObjectData>> map;
};

HandleTable& Table() {
    static HandleTable* table = new HandleTable; // lives for the process, used by static objects' destructors
    return *table;
}

// Largest bitmap accepted: 32768 pixels a side and 256 megapixels in all.
constexpr int kMaxBitmapSide = 32768;
// Both limits are needed: a 32768 x 32768 bitmap passes the side check but has 1024 megapixels. At
// four bytes a pixel this limit means 1 GiB.
constexpr long long kMaxBitmapPixels = 256LL * 1024 * 1024;

} // namespace

// The wrapper is a member, destroyed right after this body. With both fields cleared, its own
// destructor reaches DeleteObject, finds no handle and returns without touching the data that is
// going away.
GdiObjectData::~GdiObjectData() {
    if (wrapper) {
        wrapper->m_hObject = nullptr;
        wrapper->m_wrapped = nullptr;
    }
}

// Messages longer than 511 characters are cut, since vsnprintf stops at the buffer's size and
// still terminates the text.
void Log(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    PlatformLog("gdi: %s", buf);
}

// The table's reference alone keeps the data alive, so a caller may drop its own pointer and go on
// with the bare handle. Registering the same data twice leaves one entry.
HGDIOBJ Register(const std::shared_ptr<GdiObjectData>& data) {
    auto& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.map[data.get()] = data;
    return data.get();
}

// Locals die in reverse order, so the lock is released before keep, and freeing a bitmap's pixels
// does not hold up other threads. Holding keep until then also makes the write to live valid when
// the table had the last reference. If the handle was already gone from the table, the caller must
// hold the data itself.
void Unregister(GdiObjectData* data) {
    std::shared_ptr<GdiObjectData> keep; // released outside the lock
    auto& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.map.find(data);
    if (it != t.map.end()) {
        keep = std::move(it->second);
        t.map.erase(it);
    }
    data->live = false;
}

std::shared_ptr<GdiObjectData> Lookup(HGDIOBJ handle) {
    if (!handle)
        return nullptr;
    auto& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.map.find(handle);
    // The reference is copied under the lock, so the data outlives a DeleteObject that another
    // thread runs right after.
    return it == t.map.end() ? nullptr : it->second;
}

CGdiObject* MakeWrapper(GdiObjectData* data) {
    std::unique_ptr<CGdiObject> w;
    switch (data->type) {
    case OBJ_PEN:
        w = std::make_unique<CPen>();
        break;
    case OBJ_BRUSH:
        w = std::make_unique<CBrush>();
        break;
    case OBJ_FONT:
        w = std::make_unique<CFont>();
        break;
    case OBJ_BITMAP:
        w = std::make_unique<CBitmap>();
        break;
    case OBJ_REGION:
        w = std::make_unique<CRgn>();
        break;
    default:
        w = std::make_unique<CGdiObject>();
        break;
    }
    // Data deleted while a DC still has it selected can still be asked for its wrapper; that
    // wrapper then shows no handle.
    w->m_hObject = data->live ? static_cast<HGDIOBJ>(data) : nullptr;
    // A plain pointer, because the data owns the wrapper: a counted reference back would form a
    // cycle and neither would be freed.
    w->m_wrapped = data;
    data->wrapper = std::move(w);
    return data->wrapper.get();
}

// The owner comes before any wrapper, so a program gets back the very object it created, even if a
// wrapper was made while the handle had no owner.
CGdiObject* WrapperOf(GdiObjectData* data) {
    if (!data)
        return nullptr;
    if (data->owner)
        return data->owner;
    if (data->wrapper)
        return data->wrapper.get();
    return MakeWrapper(data);
}

CGdiObject* WrapperOf(const std::shared_ptr<GdiObjectData>& data) {
    return WrapperOf(data.get());
}

namespace {

// Buffers of freed large bitmaps, kept for the next bitmap that fits (any thread, under the mutex). Not used
// under AddressSanitizer, which is to see every buffer freed.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolBuffers = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolBuffers = false;
#else
constexpr bool kPoolBuffers = true;
#endif
#else
constexpr bool kPoolBuffers = true;
#endif
constexpr std::size_t kPoolMinPixels = 64 * 1024;        // 256 KiB: smaller buffers go back to the allocator
constexpr std::size_t kPoolMaxPixels = 12 * 1024 * 1024; // 48 MiB kept at most
constexpr std::size_t kPoolMaxBuffers = 8;

struct BufferPool {
    struct Buffer {
        std::uint32_t* p;
        std::size_t capacity;
    };
    std::mutex mutex;
    std::vector<Buffer> free; // oldest first
    // Sum of the capacities of the kept buffers, not of the sizes last asked for; TakeBuffer and
    // FreeBitmapBits must both keep it in step with the list.
    std::size_t pixels = 0;
};

BufferPool& Pool() {
    static BufferPool* pool = new BufferPool; // lives for the process: bitmaps of static objects die late
    return *pool;
}

// The smallest kept buffer of at least n pixels and at most twice that, or null.
std::uint32_t* TakeBuffer(std::size_t n, std::size_t& capacity) {
    if (!kPoolBuffers || n < kPoolMinPixels)
        return nullptr;
    BufferPool& pool = Pool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    auto best = pool.free.end();
    // Best fit within a factor of two, so that a small bitmap does not tie up a huge buffer. For n
    // = 100000 a buffer of 150000 pixels qualifies (half is 75000), one of 300000 does not (half
    // is 150000). When none fits, capacity is left as the caller set it.
    for (auto it = pool.free.begin(); it != pool.free.end(); ++it)
        if (it->capacity >= n && it->capacity / 2 <= n && (best == pool.free.end() || it->capacity < best->capacity))
            best = it;
    if (best == pool.free.end())
        return nullptr;
    std::uint32_t* p = best->p;
    capacity = best->capacity;
    pool.pixels -= capacity;
    pool.free.erase(best);
    return p;
}

} // namespace

void FreeBitmapBits::operator()(std::uint32_t* p) const {
    if (!p)
        return;
    // A buffer above the pool's whole budget must not get in: the loop below would throw out every
    // other buffer and then this one as well.
    if (!kPoolBuffers || capacity < kPoolMinPixels || capacity > kPoolMaxPixels) {
        std::free(p);
        return;
    }
    // Buffers pushed out are collected under the lock and freed after it, so other threads do not
    // wait on the allocator.
    std::vector<std::uint32_t*> dropped;
    {
        BufferPool& pool = Pool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        pool.free.push_back({p, capacity});
        pool.pixels += capacity;
        // Drops the oldest first: a ninth buffer pushes out the first. The loop ends at the latest
        // when only the new buffer is left, since that one is within both limits on its own.
        while (pool.free.size() > kPoolMaxBuffers || pool.pixels > kPoolMaxPixels) {
            dropped.push_back(pool.free.front().p);
            pool.pixels -= pool.free.front().capacity;
            pool.free.erase(pool.free.begin());
        }
    }
    for (std::uint32_t* d : dropped)
        std::free(d);
}

// Replaces the pixels only once the new buffer is in hand; on a refused size or lack of memory it
// returns false with bits, width and height unchanged.
bool BitmapData::Allocate(int w, int h, std::uint32_t fill, bool filled) {
    if (w <= 0 || h <= 0 || w > kMaxBitmapSide || h > kMaxBitmapSide ||
        static_cast<long long>(w) * h > kMaxBitmapPixels) {
        Log("bitmap of %d x %d refused", w, h);
        return false;
    }
    std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // Stays n for a fresh buffer; TakeBuffer overwrites it with the larger true capacity when it
    // hands out a kept one.
    std::size_t capacity = n;
    std::uint32_t* p = TakeBuffer(n, capacity);
    if (p) {
        // A kept buffer still holds an earlier bitmap's pixels, so even a fill of 0 has to be
        // written here, unlike on the calloc path. Only the first n pixels are used.
        if (filled)
            std::fill(p, p + n, fill);
    } else {
        // calloc leaves pages it knows to be zero untouched; any other fill writes every pixel.
        p = static_cast<std::uint32_t*>(filled && fill == 0 ? std::calloc(n, sizeof(std::uint32_t))
                                                            : std::malloc(n * sizeof(std::uint32_t)));
        if (!p) {
            Log("out of memory for a bitmap of %d x %d", w, h);
            return false;
        }
        if (filled && fill != 0)
            std::fill(p, p + n, fill);
    }
    // The deleter carries the buffer's real capacity rather than w x h, so the pool's accounting
    // stays right when the buffer comes back. The assignment releases the previous pixels through
    // their own deleter.
    bits = std::unique_ptr<std::uint32_t[], FreeBitmapBits>(p, FreeBitmapBits{capacity});
    width = w;
    height = h;
    return true;
}

namespace {

// Makes a simple pen and never fails: what it cannot use is turned into something it can. The
// style bits are isolated first, and a value past PS_ALTERNATE becomes solid.
std::shared_ptr<PenData> NewPen(int style, int width, COLORREF color) {
    auto p = std::make_shared<PenData>();
    p->style = style & PS_STYLE_MASK;
    if (p->style > PS_ALTERNATE)
        p->style = PS_SOLID;
    // A negative width becomes 0, which PenData defines as one pixel.
    p->width = width < 0 ? 0 : width;
    // A styled pen wider than one pixel draws solid, as GDI's simple pens do.
    if (p->width > 1 && p->style != PS_NULL && p->style != PS_INSIDEFRAME)
        p->style = PS_SOLID;
    p->color = color & 0xFFFFFF;
    return p;
}

// Makes an extended pen, or returns null when a user style has no usable lengths; the other inputs
// are brought into range instead.
std::shared_ptr<PenData> NewExtPen(DWORD style, DWORD width, const LOGBRUSH* lb, DWORD count, const DWORD* user) {
    auto p = std::make_shared<PenData>();
    p->style = static_cast<int>(style & PS_STYLE_MASK);
    if (p->style > PS_ALTERNATE)
        p->style = PS_SOLID;
    p->geometric = (style & PS_TYPE_MASK) == static_cast<DWORD>(PS_GEOMETRIC);
    // Cosmetic pens are one pixel wide whatever width is passed; geometric widths are capped at
    // 10000.
    p->width = p->geometric ? static_cast<int>(std::min<DWORD>(width, 10000)) : 1;
    p->endCap = static_cast<int>(style & PS_ENDCAP_MASK);
    p->join = static_cast<int>(style & PS_JOIN_MASK);
    p->color = lb ? (lb->lbColor & 0xFFFFFF) : 0;
    // A pen that paints with the null brush draws nothing, so it becomes the null pen. This has to
    // precede the user-style check, which such a pen then skips.
    if (lb && lb->lbStyle == BS_NULL)
        p->style = PS_NULL;
    // One to sixteen lengths are accepted, and at least one must be non-zero: a pattern of zeros
    // has no period to step through. The lengths are copied, so the caller's array may go away
    // afterwards.
    if (p->style == PS_USERSTYLE) {
        if (!user || count == 0 || count > 16)
            return nullptr;
        p->userStyle.assign(user, user + count);
        bool any = false;
        for (DWORD v : p->userStyle)
            any = any || v != 0;
        if (!any)
            return nullptr;
    }
    return p;
}

std::shared_ptr<BrushData> NewSolidBrush(COLORREF color) {
    auto b = std::make_shared<BrushData>();
    b->style = BS_SOLID;
    b->color = color & 0xFFFFFF;
    return b;
}

std::shared_ptr<BrushData> NewHatchBrush(int hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return nullptr;
    auto b = std::make_shared<BrushData>();
    b->style = BS_HATCHED;
    b->hatch = hatch;
    b->color = color & 0xFFFFFF;
    return b;
}

// Copies the bitmap's pixels, so the brush does not depend on the bitmap and does not follow later
// changes to it.
std::shared_ptr<BrushData> NewPatternBrush(const BitmapData* bm) {
    if (!bm || !bm->bits)
        return nullptr;
    auto b = std::make_shared<BrushData>();
    b->style = BS_PATTERN;
    b->pw = bm->width;
    b->ph = bm->height;
    b->pattern.assign(bm->bits.get(), bm->bits.get() + static_cast<std::size_t>(bm->width) * bm->height);
    // Pixels of a DIB section can have alpha 0, as they start zeroed; the brush's copy is made
    // opaque.
    for (auto& px : b->pattern)
        px |= 0xFF000000u;
    return b;
}

std::shared_ptr<FontData> NewFont(const LOGFONT& lf) {
    auto f = std::make_shared<FontData>();
    f->lf = lf;
    // A caller's LOGFONT may fill the whole name array without a terminator; ending it here lets
    // later readers treat the name as a string.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return f;
}

// Copies at most LF_FACESIZE - 1 characters and zeroes the rest, so the result is terminated for a
// long name and all zeros for a null one.
void CopyFace(WCHAR* dst, LPCTSTR src) {
    std::size_t i = 0;
    if (src)
        for (; i + 1 < LF_FACESIZE && src[i]; ++i)
            dst[i] = src[i];
    for (; i < LF_FACESIZE; ++i)
        dst[i] = 0;
}

LOGFONT MakeLogFont(int h, int w, int esc, int orient, int weight, BYTE italic, BYTE underline, BYTE strike,
                    BYTE charset, BYTE outPrec, BYTE clipPrec, BYTE quality, BYTE pitch, LPCTSTR face) {
    LOGFONT lf{};
    lf.lfHeight = h;
    lf.lfWidth = w;
    lf.lfEscapement = esc;
    lf.lfOrientation = orient;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strike;
    lf.lfCharSet = charset;
    lf.lfOutPrecision = outPrec;
    lf.lfClipPrecision = clipPrec;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitch;
    CopyFace(lf.lfFaceName, face);
    return lf;
}

// Bits of CreateBitmap in the 1, 24 or 32 bits-per-pixel layouts, rows padded to 16 bits.
bool FillFromBits(BitmapData& bm, UINT bpp, const void* bits) {
    // Without source bits the bitmap keeps the opaque black that Allocate gave it.
    if (!bits)
        return true;
    const auto* src = static_cast<const std::uint8_t*>(bits);
    const int w = bm.width, h = bm.height;
    // Bits per row rounded up to whole 16-bit words, in bytes: 5 pixels of 24 bits are 120 bits,
    // (120 + 15) / 16 = 8 words, 16 bytes, of which the last is padding.
    std::size_t stride = ((static_cast<std::size_t>(w) * bpp + 15) / 16) * 2;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = src + stride * y;
        std::uint32_t* out = bm.bits.get() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            switch (bpp) {
            case 1:
                // The leftmost pixel is the highest bit: x = 10 reads byte 1 with mask 0x20. Set
                // bits become white, clear bits black.
                out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFFFFu : 0xFF000000u;
                break;
            case 24:
                // The source bytes lie in the order blue, green, red; the pixel is 0xAARRGGBB with
                // alpha forced to 255.
                out[x] = 0xFF000000u | (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
                break;
            default:
                // memcpy, because the caller's rows need not be aligned for 32-bit reads. The
                // alpha byte is taken as it comes. The callers let through only 1, 24 and 32 bits,
                // so this case is the 32-bit one.
                std::memcpy(&out[x], row + 4 * x, 4);
                break;
            }
        }
    }
    return true;
}

struct StockTable {
    // Indexed by the stock object constants. Slots that no line below fills stay null, and
    // StockData then answers null for them.
    std::shared_ptr<GdiObjectData> objects[18];
    StockTable() {
        auto brush = [](COLORREF c) { return NewSolidBrush(c); };
        objects[WHITE_BRUSH] = brush(RGB(255, 255, 255));
        objects[LTGRAY_BRUSH] = brush(RGB(192, 192, 192));
        objects[GRAY_BRUSH] = brush(RGB(128, 128, 128));
        objects[DKGRAY_BRUSH] = brush(RGB(64, 64, 64));
        objects[BLACK_BRUSH] = brush(RGB(0, 0, 0));
        auto nullBrush = std::make_shared<BrushData>();
        nullBrush->style = BS_NULL;
        objects[NULL_BRUSH] = nullBrush;
        objects[WHITE_PEN] = NewPen(PS_SOLID, 1, RGB(255, 255, 255));
        objects[BLACK_PEN] = NewPen(PS_SOLID, 1, RGB(0, 0, 0));
        objects[NULL_PEN] = NewPen(PS_NULL, 1, 0);
        objects[OEM_FIXED_FONT] =
            NewFont(MakeLogFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FIXED_PITCH, u"Terminal"));
        objects[ANSI_FIXED_FONT] =
            NewFont(MakeLogFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FIXED_PITCH, u"Courier"));
        objects[ANSI_VAR_FONT] = NewFont(
            MakeLogFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH, u"MS Sans Serif"));
        objects[SYSTEM_FONT] =
            NewFont(MakeLogFont(16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, VARIABLE_PITCH, u"System"));
        // Shares the system font's data, so both indices give the same handle. The stock test in
        // the loop below keeps it from being registered a second time.
        objects[DEVICE_DEFAULT_FONT] = objects[SYSTEM_FONT];
        objects[SYSTEM_FIXED_FONT] =
            NewFont(MakeLogFont(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FIXED_PITCH, u"Fixedsys"));
        // A negative LOGFONT height asks for a character height, a positive one for the cell
        // height including internal leading.
        objects[DEFAULT_GUI_FONT] =
            NewFont(MakeLogFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg"));
        for (auto& o : objects)
            if (o && !o->stock) {
                // Marked before it is registered, so no thread can find the handle and delete it
                // while it still looks like an ordinary object.
                o->stock = true;
                Register(o);
            }
    }
};

} // namespace

std::shared_ptr<GdiObjectData> StockData(int index) {
    // The first call builds and registers all stock objects; the language guarantees that threads
    // arriving together wait for that one construction.
    static StockTable* table = new StockTable; // lives for the process
    if (index < 0 || index >= 18)
        return nullptr;
    return table->objects[index];
}

} // namespace gdi

using namespace gdi;

// ---- CGdiObject ----

CGdiObject::~CGdiObject() {
    if (m_wrapped)
        return; // a kept wrapper owns nothing
    // For an owner this ends the handle, though data still selected in a DC lives on through the
    // DC's reference. After Detach there is no handle and the call does nothing.
    DeleteObject();
}

GdiObjectData* GdiObjectData::Peek(const CGdiObject* obj) {
    if (!obj)
        return nullptr;
    // The pointer is borrowed: it stays good only while the object keeps its data, so it must not
    // be held across a call that could delete or replace that.
    return obj->m_data ? obj->m_data.get() : obj->m_wrapped;
}

// Tries the object's own reference, then the data a kept wrapper stands for, and only then the
// handle table, which is the one path that takes the lock.
std::shared_ptr<GdiObjectData> CGdiObject::Data() const {
    if (m_data)
        return m_data;
    if (m_wrapped)
        return m_wrapped->shared_from_this();
    return m_hObject ? Lookup(m_hObject) : nullptr;
}

// The previous handle is deleted first, even when the new data is null, which leaves the object
// empty. The owner is set before registering, so whoever finds the handle also finds this object.
void CGdiObject::SetData(std::shared_ptr<GdiObjectData> data) {
    DeleteObject();
    if (!data)
        return;
    data->owner = this;
    m_hObject = Register(data);
    m_data = std::move(data);
}

BOOL CGdiObject::DeleteObject() {
    if (m_wrapped) {
        // Deleting through a kept wrapper deletes the handle it stands for.
        if (!m_hObject)
            return FALSE;
        // Cleared before Unregister, which may drop the last reference: the data then destroys
        // this very wrapper, so no member may be used after that call.
        m_hObject = nullptr;
        if (!m_wrapped->stock)
            Unregister(m_wrapped);
        return TRUE;
    }
    if (!m_hObject)
        return FALSE;
    // Holds the data until the function ends, since clearing m_data and unregistering may remove
    // the other references while d is still in use.
    std::shared_ptr<GdiObjectData> d = m_data ? m_data : Lookup(m_hObject);
    m_hObject = nullptr;
    m_data.reset();
    if (!d)
        return FALSE;
    // Data that stays selected in a DC must not point at an object that has let go of it;
    // WrapperOf would return that object, perhaps after its destruction.
    if (d->owner == this)
        d->owner = nullptr;
    // Stock data stays registered: the object merely lets go of it and still reports success.
    if (!d->stock)
        Unregister(d.get());
    return TRUE;
}

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
    // Looked up before anything is released, so an unknown handle leaves the present one in place.
    // A kept wrapper cannot take over another handle, as it belongs to its data.
    auto d = Lookup(hObject);
    if (!d || m_wrapped)
        return FALSE;
    DeleteObject();
    d->owner = this;
    m_data = d;
    m_hObject = hObject;
    return TRUE;
}

// The handle stays registered and its data alive through the table, so deleting it becomes the
// caller's task. The owner is cleared because the global DeleteObject would otherwise call back
// into this object.
HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    if (m_data && m_data->owner == this)
        m_data->owner = nullptr;
    m_data.reset();
    m_hObject = nullptr;
    return h;
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const {
    // The qualifier is needed, as the member hides the global function of the same name. An empty
    // object passes a null handle and gets 0.
    return ::GetObject(m_hObject, nCount, lpObject);
}

UINT CGdiObject::GetObjectType() const {
    auto d = Data();
    return d ? d->type : 0;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) {
    // A null or unknown handle goes through both calls as null, so the answer is null rather than
    // an empty object.
    return WrapperOf(Lookup(hObject));
}

// ---- pens ----

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    SetData(NewPen(nPenStyle, nWidth, crColor));
    return m_hObject != nullptr;
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount, const DWORD* lpStyle) {
    // Negative values are raised to 0 before the cast: -1 would turn into 4294967295 and, for a
    // geometric pen, end up as the 10000 cap.
    auto p = NewExtPen(static_cast<DWORD>(nPenStyle), static_cast<DWORD>(nWidth < 0 ? 0 : nWidth), pLogBrush,
                       static_cast<DWORD>(nStyleCount < 0 ? 0 : nStyleCount), lpStyle);
    if (!p) {
        // A failed extended pen also gives up the pen held before, while a failed hatch or pattern
        // brush leaves its object unchanged.
        DeleteObject();
        return FALSE;
    }
    SetData(std::move(p));
    return TRUE;
}

BOOL CPen::CreatePenIndirect(const LOGPEN* lpLogPen) {
    if (!lpLogPen)
        return FALSE;
    // LOGPEN stores the width as a point, of which only x counts.
    return CreatePen(static_cast<int>(lpLogPen->lopnStyle), lpLogPen->lopnWidth.x, lpLogPen->lopnColor);
}

int CPen::GetLogPen(LOGPEN* pLogPen) const {
    return GetObject(sizeof(LOGPEN), pLogPen);
}

CPen* CPen::FromHandle(HPEN hPen) {
    // A handle of another type gives null here, so the downcast is not reached with, say, a
    // brush's wrapper.
    auto d = LookupAs<PenData>(hPen, OBJ_PEN);
    return static_cast<CPen*>(WrapperOf(d));
}

// ---- brushes ----

BOOL CBrush::CreateSolidBrush(COLORREF crColor) {
    SetData(NewSolidBrush(crColor));
    return TRUE;
}

BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor) {
    auto b = NewHatchBrush(nIndex, crColor);
    if (!b)
        return FALSE;
    SetData(std::move(b));
    return TRUE;
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
    auto bm = DataOf<BitmapData>(pBitmap, OBJ_BITMAP);
    auto b = NewPatternBrush(bm.get());
    if (!b)
        return FALSE;
    SetData(std::move(b));
    return TRUE;
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb)
        return FALSE;
    // The meaning of lbHatch depends on the style: a hatch index for BS_HATCHED, a bitmap handle
    // for BS_PATTERN, unused for the others.
    switch (lb->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(lb->lbColor);
    case BS_HATCHED:
        return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_NULL:
        return CreateStockObject(NULL_BRUSH);
    case BS_PATTERN:
        return CreatePatternBrush(CBitmap::FromHandle(reinterpret_cast<HBITMAP>(lb->lbHatch)));
    default:
        return FALSE;
    }
}

// Refers to the shared stock data without becoming its owner, since many objects may hold the same
// one; WrapperOf therefore answers with a kept wrapper, not with this object. The type is checked
// before the old brush is released, so a wrong index changes nothing.
BOOL CBrush::CreateStockObject(int nIndex) {
    auto d = StockData(nIndex);
    if (!d || d->type != OBJ_BRUSH)
        return FALSE;
    DeleteObject();
    m_data = d;
    m_hObject = d.get();
    return TRUE;
}

int CBrush::GetLogBrush(LOGBRUSH* pLogBrush) const {
    return GetObject(sizeof(LOGBRUSH), pLogBrush);
}

CBrush* CBrush::FromHandle(HBRUSH hBrush) {
    return static_cast<CBrush*>(WrapperOf(LookupAs<BrushData>(hBrush, OBJ_BRUSH)));
}

// ---- fonts ----

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont) {
    if (!lpLogFont)
        return FALSE;
    SetData(NewFont(*lpLogFont));
    return TRUE;
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename) {
    LOGFONT lf = MakeLogFont(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                             nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC) {
    LOGFONT lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    // Here lfHeight temporarily carries tenths of a point, the unit CreatePointFontIndirect
    // expects; it is replaced by a real height there.
    lf.lfHeight = nPointSize;
    CopyFace(lf.lfFaceName, lpszFaceName);
    return CreatePointFontIndirect(&lf, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC) {
    if (!lpLogFont)
        return FALSE;
    LOGFONT lf = *lpLogFont;
    // Without a DC, 96 pixels per inch are assumed. A size of 120 (12 points) gives (120 * 96 +
    // 360) / 720 = 16 pixels; the 360 rounds to the nearest pixel.
    int dpi = pDC ? pDC->GetDeviceCaps(LOGPIXELSY) : 96;
    // Tenths of a point to device pixels, then to the DC's logical units.
    POINT pt{0, (lf.lfHeight * dpi + 360) / 720};
    // The origin is converted too and subtracted below, so that the DC's window and viewport
    // offsets cancel and only the scaled length is left.
    POINT org{0, 0};
    if (pDC) {
        pDC->DPtoLP(&pt);
        pDC->DPtoLP(&org);
    }
    int h = pt.y - org.y;
    // Made negative whichever way the DC's y axis runs, so that the point size sets the character
    // height and not the cell height.
    lf.lfHeight = -(h < 0 ? -h : h);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* pLogFont) const {
    return GetObject(sizeof(LOGFONT), pLogFont);
}

CFont* CFont::FromHandle(HFONT hFont) {
    return static_cast<CFont*>(WrapperOf(LookupAs<FontData>(hFont, OBJ_FONT)));
}

BOOL CFont::CreateStockObject(int nIndex) {
    auto d = StockData(nIndex);
    // The same sharing as for stock brushes: no owner is set and nothing is registered anew.
    if (!d || d->type != OBJ_FONT)
        return FALSE;
    DeleteObject();
    m_data = d;
    m_hObject = d.get();
    return TRUE;
}

// ---- bitmaps ----

BOOL CBitmap::CreateCompatibleBitmap(CDC* /*pDC*/, int nWidth, int nHeight) {
    auto b = std::make_shared<BitmapData>();
    // Starts as opaque black. On failure the bitmap held before is given up as well, which
    // CreateBitmap does not do.
    if (!b->Allocate(nWidth, nHeight, 0xFF000000u)) {
        DeleteObject();
        return FALSE;
    }
    SetData(std::move(b));
    return TRUE;
}

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits) {
    // Planes and bits are only considered as a product; the pixels are stored with 32 bits
    // whatever the source layout is.
    UINT bpp = nPlanes * nBitcount;
    if (bpp != 1 && bpp != 24 && bpp != 32) {
        Log("CreateBitmap with %u bits per pixel is not supported", bpp);
        return FALSE;
    }
    auto b = std::make_shared<BitmapData>();
    if (!b->Allocate(nWidth, nHeight, 0xFF000000u))
        return FALSE;
    FillFromBits(*b, bpp, lpBits);
    SetData(std::move(b));
    return TRUE;
}

BOOL CBitmap::CreateBitmapIndirect(const BITMAP* bm) {
    if (!bm)
        return FALSE;
    return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

BOOL CBitmap::CreateDIBSection(int nWidth, int nHeight, void** ppvBits) {
    auto b = std::make_shared<BitmapData>();
    // All zero, alpha included, which lets Allocate take untouched pages from calloc when no kept
    // buffer fits.
    if (!b->Allocate(nWidth, nHeight, 0u)) {
        if (ppvBits)
            *ppvBits = nullptr;
        return FALSE;
    }
    // Read before b is moved away. The address stays the same afterwards, because the data keeps
    // its buffer, and it is valid for as long as the data lives.
    if (ppvBits)
        *ppvBits = b->bits.get();
    SetData(std::move(b));
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* pBitMap) const {
    return GetObject(sizeof(BITMAP), pBitMap);
}

DWORD CBitmap::GetBitmapBits(DWORD dwCount, LPVOID lpBits) const {
    auto b = DataOf<BitmapData>(this, OBJ_BITMAP);
    if (!b || !lpBits)
        return 0;
    // Fits a DWORD, as Allocate admits at most 256 megapixels, which is 2^30 bytes. Rows follow
    // each other without padding, so one memcpy covers the image.
    DWORD total = static_cast<DWORD>(b->width) * b->height * 4;
    DWORD n = std::min(dwCount, total);
    std::memcpy(lpBits, b->bits.get(), n);
    return n;
}

DWORD CBitmap::SetBitmapBits(DWORD dwCount, const void* lpBits) {
    auto b = DataOf<BitmapData>(this, OBJ_BITMAP);
    if (!b || !lpBits)
        return 0;
    DWORD total = static_cast<DWORD>(b->width) * b->height * 4;
    // A larger count is cut to the image and a smaller one changes only the leading bytes. Alpha
    // is stored as the caller supplies it.
    DWORD n = std::min(dwCount, total);
    std::memcpy(b->bits.get(), lpBits, n);
    return n;
}

CSize CBitmap::GetBitmapDimension() const {
    return CSize(0, 0);
}

CBitmap* CBitmap::FromHandle(HBITMAP hBitmap) {
    return static_cast<CBitmap*>(WrapperOf(LookupAs<BitmapData>(hBitmap, OBJ_BITMAP)));
}

std::uint32_t* CBitmap::GetBits() const {
    auto b = DataOf<BitmapData>(this, OBJ_BITMAP);
    // A borrowed pointer: it must not be used once the bitmap's data is gone.
    return b ? b->bits.get() : nullptr;
}

int CBitmap::GetWidth() const {
    auto b = DataOf<BitmapData>(this, OBJ_BITMAP);
    return b ? b->width : 0;
}

int CBitmap::GetHeight() const {
    auto b = DataOf<BitmapData>(this, OBJ_BITMAP);
    return b ? b->height : 0;
}

// ---- free functions ----

HGDIOBJ GetStockObject(int nIndex) {
    auto d = StockData(nIndex);
    return d ? d.get() : nullptr;
}

BOOL DeleteObject(HGDIOBJ hObject) {
    auto d = Lookup(hObject);
    if (!d)
        return FALSE;
    // Reports success without doing anything, so code that deletes every handle it was given may
    // include stock ones.
    if (d->stock)
        return TRUE;
    // Goes through the owner so that it clears its own handle and reference; otherwise it would go
    // on showing a deleted handle.
    if (d->owner) {
        CGdiObject* owner = d->owner;
        return owner->DeleteObject();
    }
    Unregister(d.get());
    // The local reference keeps the data, and so its wrapper, alive here. A wrapper that a program
    // still holds then shows no handle while a DC keeps the data selected.
    if (d->wrapper)
        d->wrapper->m_hObject = nullptr;
    return TRUE;
}

int GetObject(HGDIOBJ hObject, int nCount, LPVOID lpObject) {
    auto d = Lookup(hObject);
    if (!d)
        return 0;
    // A null buffer asks for the size. A buffer that is too small gets nothing and the answer 0; a
    // larger one has just the structure's bytes written.
    auto copy = [&](const void* src, int size) {
        if (!lpObject)
            return size;
        if (nCount < size)
            return 0;
        std::memcpy(lpObject, src, static_cast<std::size_t>(size));
        return size;
    };
    switch (d->type) {
    case OBJ_PEN: {
        auto* p = static_cast<PenData*>(d.get());
        LOGPEN lp{static_cast<UINT>(p->style | p->endCap | p->join | (p->geometric ? PS_GEOMETRIC : 0)),
                  POINT{p->width, 0}, p->color};
        return copy(&lp, sizeof lp);
    }
    case OBJ_BRUSH: {
        auto* b = static_cast<BrushData*>(d.get());
        // The hatch field is 0 for a pattern brush, which keeps copied pixels and no bitmap
        // handle.
        LOGBRUSH lb{b->style, b->color, static_cast<ULONG_PTR>(b->hatch)};
        return copy(&lb, sizeof lb);
    }
    case OBJ_FONT:
        return copy(&static_cast<FontData*>(d.get())->lf, sizeof(LOGFONT));
    case OBJ_BITMAP: {
        auto* b = static_cast<BitmapData*>(d.get());
        // Describes the stored form, not the one passed at creation: a one-bit bitmap 10 pixels
        // wide reports 32 bits and 40 bytes a row. bmBits points at the live pixels, not at a
        // copy.
        BITMAP bm{0, b->width, b->height, b->width * 4, 1, 32, b->bits.get()};
        return copy(&bm, sizeof bm);
    }
    default:
        return 0;
    }
}

DWORD GetObjectType(HGDIOBJ hObject) {
    if (auto d = Lookup(hObject))
        return d->type;
    // Device contexts are not in the object table, so they are asked for second; each one found is
    // reported as a memory DC.
    if (LookupDC(static_cast<HDC>(hObject)))
        return OBJ_MEMDC;
    return 0;
}

HPEN CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    // The new handle has no owner and the table holds the only reference, so it lasts until
    // DeleteObject. The same goes for the other creating functions below.
    return static_cast<HPEN>(Register(NewPen(nPenStyle, nWidth, crColor)));
}

HPEN ExtCreatePen(DWORD dwPenStyle, DWORD dwWidth, const LOGBRUSH* lplb, DWORD dwStyleCount, const DWORD* lpStyle) {
    auto p = NewExtPen(dwPenStyle, dwWidth, lplb, dwStyleCount, lpStyle);
    return p ? static_cast<HPEN>(Register(p)) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF crColor) {
    return static_cast<HBRUSH>(Register(NewSolidBrush(crColor)));
}

HBRUSH CreateHatchBrush(int iHatch, COLORREF crColor) {
    auto b = NewHatchBrush(iHatch, crColor);
    return b ? static_cast<HBRUSH>(Register(b)) : nullptr;
}

HBRUSH CreatePatternBrush(HBITMAP hbm) {
    auto bm = LookupAs<BitmapData>(hbm, OBJ_BITMAP);
    // An unknown handle or one of another type arrives as null, which NewPatternBrush turns into a
    // null result.
    auto b = NewPatternBrush(bm.get());
    return b ? static_cast<HBRUSH>(Register(b)) : nullptr;
}

HFONT CreateFontIndirect(const LOGFONT* lplf) {
    return lplf ? static_cast<HFONT>(Register(NewFont(*lplf))) : nullptr;
}

HFONT CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, DWORD bItalic,
                 DWORD bUnderline, DWORD bStrikeOut, DWORD nCharSet, DWORD nOutPrecision, DWORD nClipPrecision,
                 DWORD nQuality, DWORD nPitchAndFamily, LPCTSTR lpszFace) {
    LOGFONT lf = MakeLogFont(nHeight, nWidth, nEscapement, nOrientation, nWeight, static_cast<BYTE>(bItalic),
                             static_cast<BYTE>(bUnderline), static_cast<BYTE>(bStrikeOut), static_cast<BYTE>(nCharSet),
                             static_cast<BYTE>(nOutPrecision), static_cast<BYTE>(nClipPrecision),
                             static_cast<BYTE>(nQuality), static_cast<BYTE>(nPitchAndFamily), lpszFace);
    return CreateFontIndirect(&lf);
}

HBITMAP CreateCompatibleBitmap(HDC /*hdc*/, int cx, int cy) {
    auto b = std::make_shared<BitmapData>();
    if (!b->Allocate(cx, cy, 0xFF000000u))
        return nullptr;
    return static_cast<HBITMAP>(Register(b));
}

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
    UINT bpp = nPlanes * nBitCount;
    if (bpp != 1 && bpp != 24 && bpp != 32)
        return nullptr;
    auto b = std::make_shared<BitmapData>();
    if (!b->Allocate(nWidth, nHeight, 0xFF000000u))
        return nullptr;
    FillFromBits(*b, bpp, lpBits);
    return static_cast<HBITMAP>(Register(b));
}

HBITMAP CreateDIBSection(HDC /*hdc*/, const BITMAPINFO* pbmi, UINT /*usage*/, void** ppvBits, HANDLE /*hSection*/,
                         DWORD /*offset*/) {
    // Cleared up front, so that each failing return below leaves the caller a null pointer.
    if (ppvBits)
        *ppvBits = nullptr;
    if (!pbmi || pbmi->bmiHeader.biBitCount != 32 || pbmi->bmiHeader.biCompression != BI_RGB) {
        Log("CreateDIBSection supports 32-bit BI_RGB sections only");
        return nullptr;
    }
    int h = pbmi->bmiHeader.biHeight;
    auto b = std::make_shared<BitmapData>();
    if (!b->Allocate(pbmi->bmiHeader.biWidth, h < 0 ? -h : h, 0u))
        return nullptr;
    if (ppvBits)
        *ppvBits = b->bits.get();
    return static_cast<HBITMAP>(Register(b));
}

namespace gdi {

HBITMAP CreateUnfilledSection(int width, int height, void** ppvBits) {
    auto b = std::make_shared<BitmapData>();
    // With filled false the fill value is ignored and old contents may show until the caller has
    // written every pixel. On failure *ppvBits is not touched; on success ppvBits must not be
    // null.
    if (!b->Allocate(width, height, 0u, false))
        return nullptr;
    *ppvBits = b->bits.get();
    return static_cast<HBITMAP>(Register(b));
}

} // namespace gdi

int GetDIBits(HDC /*hdc*/, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, BITMAPINFO* lpbmi, UINT /*usage*/) {
    auto b = LookupAs<BitmapData>(hbm, OBJ_BITMAP);
    if (!b || !lpbmi)
        return 0;
    BITMAPINFOHEADER& bh = lpbmi->bmiHeader;
    // Without a buffer this is a query: it describes the bitmap in the header and returns its
    // height. A preset depth of 24 is kept, anything else becomes 32.
    if (!lpvBits) {
        bh.biSize = sizeof(BITMAPINFOHEADER);
        bh.biWidth = b->width;
        bh.biHeight = b->height;
        bh.biPlanes = 1;
        if (bh.biBitCount != 24)
            bh.biBitCount = 32;
        bh.biCompression = BI_RGB;
        // DIB rows are padded to 32 bits: 5 pixels of 24 bits take (120 + 31) / 32 = 4 words, 16
        // bytes.
        bh.biSizeImage = static_cast<DWORD>(((b->width * bh.biBitCount + 31) / 32) * 4 * b->height);
        return b->height;
    }
    // The width has to match because nothing is scaled or cropped. Of the header's height only the
    // sign is used.
    if ((bh.biBitCount != 24 && bh.biBitCount != 32) || bh.biCompression != BI_RGB || bh.biWidth != b->width)
        return 0;
    bool topDown = bh.biHeight < 0;
    UINT rows = static_cast<UINT>(b->height);
    // This check also keeps rows - start below from wrapping round, as both are unsigned.
    if (start >= rows)
        return 0;
    UINT n = std::min(cLines, rows - start);
    std::size_t stride = static_cast<std::size_t>(((b->width * bh.biBitCount + 31) / 32) * 4);
    auto* out = static_cast<std::uint8_t*>(lpvBits);
    for (UINT i = 0; i < n; ++i) {
        UINT dibRow = start + i; // row index in the DIB's own order
        // The bitmap is stored top row first, while a DIB with positive height counts from the
        // bottom: with 10 rows, DIB row 2 is stored row 7.
        int srcY = topDown ? static_cast<int>(dibRow) : b->height - 1 - static_cast<int>(dibRow);
        const std::uint32_t* src = b->bits.get() + static_cast<std::size_t>(srcY) * b->width;
        // The output begins with the first requested row, so the buffer has to hold only n rows,
        // not the whole image.
        std::uint8_t* dst = out + stride * i;
        for (int x = 0; x < b->width; ++x) {
            std::uint32_t p = src[x];
            if (bh.biBitCount == 32) {
                std::memcpy(dst + 4 * x, &p, 4);
            } else {
                // The lowest byte of a pixel is blue, which gives the DIB's order of blue, green,
                // red. Padding bytes at the end of a row are left unwritten.
                dst[3 * x] = static_cast<std::uint8_t>(p);
                dst[3 * x + 1] = static_cast<std::uint8_t>(p >> 8);
                dst[3 * x + 2] = static_cast<std::uint8_t>(p >> 16);
            }
        }
    }
    return static_cast<int>(n);
}

BOOL GdiFlush() {
    return TRUE;
}
