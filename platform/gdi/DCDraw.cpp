// CDC drawing: lines, shapes, rectangle fills, pixels and pattern blits.
// One-pixel lines and rectangle fills are written straight into the bitmap (GDI's pixel rules, and fast);
// curves, wide pens and filled shapes go through a Qt painter without anti-aliasing, or, for raster operations
// other than a plain copy, through coverage masks combined pixel by pixel.

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include "platform/gdi/GdiInternal.h"

namespace gdi {

// Draws lines, shapes, fills and single pixels into the DC's 32-bit bitmap. The public CDC methods
// turn logical coordinates into device pixels and hand them to device-level routines, which cut
// the work to clipRects and index the bitmap directly, so the clip rectangles must lie inside it.
// Thin lines, rectangles and round shapes are computed here pixel by pixel; other shapes become a
// QPainterPath for a cached painter whose image is the same bitmap memory. Raster operations that
// read the target need each pixel touched once, which is why line ends, corners and masks are
// handled with such care.
struct PainterState {
    QImage image;
    // Declared after the image so that it is destroyed first: a QPainter must be gone before the
    // device it paints on.
    QPainter painter;
};

// Defined below PainterState, where the type is complete, so that delete runs the destructors of
// both the painter and the image.
void PainterDeleter::operator()(PainterState* p) const {
    delete p;
}

namespace {

// Fills n pixels with one value: long runs with the processor's string store (which can write whole cache lines
// without reading them first, measured faster on frame-sized fills), shorter ones sixteen bytes at a time.
inline void FillPixels(std::uint32_t* p, int n, std::uint32_t v) {
#if defined(__x86_64__) && defined(__GNUC__)
    // Runs shorter than this go to the loops below; the string store has a start-up cost that only
    // a long run pays back.
    constexpr int kStringStoreMin = 256;
    if (n >= kStringStoreMin) {
        std::size_t count = static_cast<std::size_t>(n);
        // The instruction moves p forward and counts down to zero, hence the in-out operands. The
        // memory clobber tells the compiler that pixels have changed behind its back.
        asm volatile("rep stosl" : "+D"(p), "+c"(count) : "a"(v) : "memory");
        return;
    }
#endif
    // The loops share i and each takes what the one before left over: 23 pixels are one round of
    // 16, one of 4 and 3 single stores. Without SSE2 the last loop does it all, and a count of
    // zero or less writes nothing.
    int i = 0;
#if defined(__SSE2__)
    const __m128i v4 = _mm_set1_epi32(static_cast<int>(v));
    for (; i + 16 <= n; i += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 4), v4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 8), v4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 12), v4);
    }
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v4);
#endif
    for (; i < n; ++i)
        p[i] = v;
}

// Right and bottom are exclusive, as in the other device rectangles here, so an empty rectangle
// contains no pixel.
inline bool InRect(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Dash patterns of one-pixel styled pens, in pixels: on, off, on, off ...
const int kDash[] = {18, 6};
// Like the other tables here it has an even number of entries, so wrapping from the last one to
// the first goes from a gap back to a dash.
const int kDot[] = {3, 3};
const int kDashDot[] = {9, 6, 3, 6};
const int kDashDotDot[] = {9, 3, 3, 3, 3, 3};
const int kAlternate[] = {1, 1};

// A dash pattern: lengths of on, off, on, off ... (a copy, so the pattern can be passed around by value).
struct Pattern {
    // Room for the 16 entries that PatternOf lets through at most; only the first count of them
    // are set.
    int lengths[16];
    int count = 0;
    int period = 0; // 0: no pattern (solid)
};

// Builds the dash pattern for a pen, which must not be null. Styles without a case, and a user
// style whose lengths are all zero, leave period at 0, which callers take as a solid line.
Pattern PatternOf(const PenData* pen, const DCImpl* dc) {
    Pattern p;
    auto set = [&](const int* l, int n) {
        p.count = n;
        for (int i = 0; i < n; ++i) {
            p.lengths[i] = l[i];
            p.period += l[i];
        }
    };
    switch (pen->style) {
    case PS_DASH:
        set(kDash, 2);
        break;
    case PS_DOT:
        set(kDot, 2);
        break;
    case PS_DASHDOT:
        set(kDashDot, 4);
        break;
    case PS_DASHDOTDOT:
        set(kDashDotDot, 6);
        break;
    case PS_ALTERNATE:
        set(kAlternate, 2);
        break;
    case PS_USERSTYLE: {
        int n = static_cast<int>(std::min<std::size_t>(pen->userStyle.size(), 16));
        int user[16];
        for (int i = 0; i < n; ++i) {
            // Capping each length at 2^20 before the conversion to int keeps it positive; 16 such
            // unscaled lengths add up to 2^24 at most, well inside the int period.
            int v = static_cast<int>(std::min<DWORD>(pen->userStyle[static_cast<std::size_t>(i)], 1 << 20));
            // Geometric pens give lengths in logical units, so these are scaled; other pens count
            // device pixels. A negative scaled length is raised to zero, because the walk in
            // StyleCursor relies on lengths that never go below it.
            user[i] = pen->geometric ? std::max(0, dc->ScaleX(v)) : v;
        }
        set(user, n);
        break;
    }
    default:
        break;
    }
    return p;
}

// Returns 1 where the 8 by 8 hatch cell has a line and 0 elsewhere. Masking with 7 also wraps
// negative coordinates the right way, -3 becoming 5, so the pattern runs on evenly left of and
// above the brush origin.
std::uint32_t HatchBits(int hatch, int x, int y) {
    x &= 7;
    y &= 7;
    switch (hatch) {
    case HS_HORIZONTAL:
        return y == 7;
    case HS_VERTICAL:
        return x == 7;
    case HS_FDIAGONAL:
        return x == y;
    case HS_BDIAGONAL:
        return x + y == 7;
    case HS_CROSS:
        return x == 7 || y == 7;
    case HS_DIAGCROSS:
        return x == y || x + y == 7;
    default:
        return 0;
    }
}

// The brush's colour at a device pixel. False where the brush leaves the pixel alone (null brush, or a hatch's
// background in transparent mode when transparentBackground is set).
inline bool BrushPixel(const BrushData* b, const DCState& s, int x, int y, bool transparentBackground,
                       std::uint32_t& out) {
    switch (b->style) {
    case BS_SOLID:
        out = ToPixel(b->color);
        return true;
    case BS_HATCHED:
        // Coordinates are taken relative to the brush origin, so moving the origin shifts the
        // hatch.
        if (HatchBits(b->hatch, x - s.brushOrg.x, y - s.brushOrg.y)) {
            out = ToPixel(b->color);
            return true;
        }
        if (transparentBackground && s.bkMode == TRANSPARENT)
            return false;
        out = ToPixel(s.bkColor);
        return true;
    case BS_PATTERN: {
        // The remainder keeps the sign of the dividend, so positions left of or above the origin
        // come out negative and are raised by one tile: offset -3 in a tile 8 wide gives -3, then
        // 5. The tile's width and height must not be zero.
        int px = (x - s.brushOrg.x) % b->pw, py = (y - s.brushOrg.y) % b->ph;
        if (px < 0)
            px += b->pw;
        if (py < 0)
            py += b->ph;
        out = b->pattern[static_cast<std::size_t>(py) * b->pw + px];
        return true;
    }
    default:
        return false;
    }
}

QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Makes the Qt counterpart of a brush, which must not be null. Hatches and patterns become
// textures that start at the tile's own corner; DCImpl::Painter sets the brush origin that puts
// them in place.
QBrush ToQBrush(const BrushData* b, const DCState& s) {
    switch (b->style) {
    case BS_SOLID:
        return QBrush(ToQColor(b->color));
    case BS_HATCHED: {
        QImage tex(8, 8, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                std::uint32_t px = 0;
                // The origin is added here because BrushPixel subtracts it again, so texture pixel
                // (x, y) is cell (x, y) of the hatch wherever the origin is.
                if (!BrushPixel(b, s, x + s.brushOrg.x, y + s.brushOrg.y, true, px))
                    px = 0;
                // Zero is fully transparent in this premultiplied format, so source-over painting
                // leaves the target alone in the gaps of a transparent hatch.
                tex.setPixel(x, y, px);
            }
        return QBrush(tex);
    }
    case BS_PATTERN: {
        QImage tex(reinterpret_cast<const uchar*>(b->pattern.data()), b->pw, b->ph, b->pw * 4, QImage::Format_RGB32);
        // The QImage above merely wraps the brush's pixel memory; the deep copy lets the QBrush
        // outlive that memory.
        return QBrush(tex.copy());
    }
    default:
        return QBrush(Qt::NoBrush);
    }
}

// Makes the Qt counterpart of a pen. A missing or null-style pen becomes NoPen. The width comes
// from the DC in device pixels, as paths reach the painter already in device coordinates.
QPen ToQPen(const PenData* p, const DCImpl* dc) {
    if (!p || p->style == PS_NULL)
        return QPen(Qt::NoPen);
    int w = dc->PenDeviceWidth();
    QPen pen(ToQColor(p->color));
    // Width 0 together with the cosmetic flag is Qt's one-pixel line, free of any transformation.
    pen.setWidth(w <= 1 ? 0 : w);
    pen.setCosmetic(w <= 1);
    if (w > 1) {
        // Only geometric pens carry their own cap and join; other wide pens get round ones.
        int cap = p->geometric ? p->endCap : PS_ENDCAP_ROUND;
        pen.setCapStyle(cap == PS_ENDCAP_FLAT ? Qt::FlatCap : cap == PS_ENDCAP_SQUARE ? Qt::SquareCap : Qt::RoundCap);
        int join = p->geometric ? p->join : PS_JOIN_ROUND;
        pen.setJoinStyle(join == PS_JOIN_BEVEL ? Qt::BevelJoin : join == PS_JOIN_MITER ? Qt::MiterJoin : Qt::RoundJoin);
    } else {
        pen.setCapStyle(Qt::FlatCap);
    }
    Pattern pat = PatternOf(p, dc);
    if (pat.period > 0) {
        QList<qreal> dashes;
        // Qt counts dash lengths in pen widths, so device lengths are divided by the width: an 18
        // pixel dash of a pen 3 wide is passed as 6.
        qreal unit = w <= 1 ? 1.0 : w;
        // The lower bound keeps a zero-length entry from reaching Qt as zero.
        for (int i = 0; i < pat.count; ++i)
            dashes << std::max<qreal>(pat.lengths[i] / unit, 0.01);
        // Qt wants dash and gap in pairs, so an odd user pattern has its last length repeated.
        if (dashes.size() % 2)
            dashes << dashes.back();
        pen.setDashPattern(dashes);
    }
    return pen;
}

} // namespace

// Returns the cached painter, creating it on first use, or null when there is no bitmap or nothing
// is visible. The DC keeps ownership, so callers must not delete it. Its image borrows the
// bitmap's pixels without copying, so Qt writes straight into them and EndPainter has to run
// before that memory is released.
QPainter* DCImpl::Painter() {
    Update();
    if (!s.bitmap || clipRects.empty())
        return nullptr;
    if (!painter) {
        painter.reset(new PainterState);
        painter->image = QImage(reinterpret_cast<uchar*>(s.bitmap->bits.get()), s.bitmap->width, s.bitmap->height,
                                s.bitmap->width * 4, QImage::Format_RGB32);
        painter->painter.begin(&painter->image);
        painterClipDirty = true;
    }
    // The Qt region is rebuilt only after the clip was marked dirty, or for a new painter, whose
    // clip has not been set yet.
    if (painterClipDirty) {
        painterClipDirty = false;
        // One rectangle covering the whole bitmap needs no clipping at all, so Qt is spared the
        // region test.
        if (clipRects.size() == 1 && clipRects[0].left == 0 && clipRects[0].top == 0 &&
            clipRects[0].right == s.bitmap->width && clipRects[0].bottom == s.bitmap->height) {
            painter->painter.setClipping(false);
        } else {
            QRegion region;
            std::vector<QRect> rects;
            rects.reserve(clipRects.size());
            for (const RECT& r : clipRects)
                rects.emplace_back(r.left, r.top, r.right - r.left, r.bottom - r.top);
            // QRegion takes these rectangles as they are, so clipRects must not overlap and must
            // be sorted in bands from top to bottom and left to right.
            region.setRects(rects.data(), static_cast<int>(rects.size()));
            painter->painter.setClipRegion(region);
        }
    }
    QPainter* p = &painter->painter;
    // These settings are applied on each call, since the painter is shared between draws and the
    // brush origin may have changed since the last one.
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setBrushOrigin(s.brushOrg.x, s.brushOrg.y);
    return p;
}

// Ends painting and drops the painter together with its view of the bitmap. Without a painter this
// does nothing, and the next call of Painter builds a new one.
void DCImpl::EndPainter() {
    if (painter) {
        painter->painter.end();
        painter.reset();
    }
}

// Evaluates a ternary raster operation on all 32 bits at once. Bit m of index is the result where
// pattern, source and target have the bits 4, 2 and 1 of m. For 0xCC the set bits are m = 2, 3, 6
// and 7, those with a source bit, so the result is s. Alpha is combined like the colours, so
// callers set it to opaque afterwards.
std::uint32_t Rop3(unsigned index, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    std::uint32_t r = 0;
    for (unsigned m = 0; m < 8; ++m)
        if (index & (1u << m))
            r |= ((m & 4) ? p : ~p) & ((m & 2) ? s : ~s) & ((m & 1) ? d : ~d);
    return r;
}

// Stores one value in the part of a device rectangle that lies in the clip, ignoring the DC's
// raster operation. Clipping is the sole bounds check: the parts of r outside the bitmap are
// dropped because clipRects stay within it.
void DCImpl::FillRectDevice(RECT r, std::uint32_t pixel) {
    if (!CanDraw())
        return;
    const int stride = s.bitmap->width;
    std::uint32_t* bits = s.bitmap->bits.get();
    for (const RECT& c : clipRects) {
        RECT q = Intersect(r, c);
        if (Empty(q))
            continue;
        if (q.right - q.left == 1) {
            // A one-pixel column (a vertical line): one store a row.
            std::uint32_t* p = bits + static_cast<std::size_t>(q.top) * stride + q.left;
            for (int y = q.top; y < q.bottom; ++y, p += stride)
                *p = pixel;
            continue;
        }
        for (int y = q.top; y < q.bottom; ++y)
            FillPixels(bits + static_cast<std::size_t>(y) * stride + q.left, q.right - q.left, pixel);
    }
}

// Combines a solid colour with the target through a binary raster operation. Copy mode takes the
// faster fill, and the no-op returns early. The clip rectangles must not overlap, or an XOR would
// be applied twice in the shared part.
void DCImpl::RopRectDevice(RECT r, std::uint32_t pixel, int rop) {
    if (rop == R2_COPYPEN) {
        FillRectDevice(r, pixel);
        return;
    }
    if (rop == R2_NOP || !CanDraw())
        return;
    const int stride = s.bitmap->width;
    std::uint32_t* bits = s.bitmap->bits.get();
    for (const RECT& c : clipRects) {
        RECT q = Intersect(r, c);
        if (Empty(q))
            continue;
        for (int y = q.top; y < q.bottom; ++y) {
            std::uint32_t* row = bits + static_cast<std::size_t>(y) * stride;
            for (int x = q.left; x < q.right; ++x)
                row[x] = Rop2(rop, pixel, row[x]);
        }
    }
}

// Fills a device rectangle through a ternary raster operation, with the brush as pattern and no
// source. The brush may be null when the operation does not use a pattern, as with DSTINVERT; when
// it does, a null brush draws nothing.
void DCImpl::PatRectDevice(RECT r, DWORD rop3, const BrushData* brush) {
    if (!CanDraw())
        return;
    // Bits 16 to 23 of the code hold the truth table that Rop3 reads: PATCOPY, 0x00F00021, gives
    // 0xF0.
    unsigned index = (rop3 >> 16) & 0xFF;
    bool usesPattern = RopUsesPattern(rop3);
    if (usesPattern && (!brush || brush->style == BS_NULL))
        return;
    // The order of the test matters: brush may be null when no pattern is used, and then it is not
    // read.
    bool solid = !usesPattern || brush->style == BS_SOLID;
    std::uint32_t solidPixel = usesPattern ? ToPixel(brush->color) : 0;
    const int stride = s.bitmap->width;
    std::uint32_t* bits = s.bitmap->bits.get();
    for (const RECT& c : clipRects) {
        RECT q = Intersect(r, c);
        if (Empty(q))
            continue;
        for (int y = q.top; y < q.bottom; ++y) {
            std::uint32_t* row = bits + static_cast<std::size_t>(y) * stride;
            // A solid PATCOPY does not depend on the old pixels, so whole rows are stored without
            // reading them.
            if (solid && index == 0xF0) {
                FillPixels(row + q.left, q.right - q.left, solidPixel);
                continue;
            }
            for (int x = q.left; x < q.right; ++x) {
                std::uint32_t p = solidPixel;
                // A hatch's background follows the background mode.
                if (!solid && !BrushPixel(brush, s, x, y, true, p))
                    continue;
                // The listed cases are the results Rop3 would give, written out for speed: 0x5A is
                // pattern XOR target, 0x55 the inverted target.
                switch (index) {
                case 0xF0:
                    row[x] = p;
                    break;
                case 0x5A:
                    row[x] = (p ^ row[x]) | 0xFF000000u;
                    break;
                case 0x55:
                    row[x] = ~row[x] | 0xFF000000u;
                    break;
                case 0x00:
                    row[x] = 0xFF000000u;
                    break;
                case 0xFF:
                    row[x] = 0xFFFFFFFFu;
                    break;
                default:
                    // There is no source bitmap here, so Rop3 gets 0 in its place.
                    row[x] = Rop3(index, p, 0, row[x]) | 0xFF000000u;
                    break;
                }
            }
        }
    }
}

// Combines one device pixel with the target if it lies in the clip. The clip test is also what
// keeps the index below inside the bitmap.
void DCImpl::PutPixelRop(int x, int y, std::uint32_t pixel, int rop) {
    if (!CanDraw())
        return;
    // With a single clip rectangle the test is done inline, which saves a call of RegionContains
    // for each pixel of a shape.
    if (clipRects.size() == 1 ? !InRect(clipRects[0], x, y) : !RegionContains(clipRects, x, y))
        return;
    std::uint32_t& d = s.bitmap->bits[static_cast<std::size_t>(y) * s.bitmap->width + x];
    d = Rop2(rop, pixel, d);
}

namespace {

// Where a styled line is in its dash pattern.
struct StyleCursor {
    // Null stands for a solid line. The cursor borrows the pattern, which must outlive it and its
    // copies.
    const Pattern* pat = nullptr;
    int index = 0; // current dash
    int left = 0;  // pixels left in it
    // Places the cursor pos pixels into the pattern. With dashes 18, 6 and pos 20, the remainder
    // 20 passes the first 18, leaving 2, so the cursor is in entry 1, a gap, with 4 pixels left.
    // Entries of length zero are passed over. The period must be above zero and pos must not be
    // negative.
    void Start(const Pattern* p, int pos) {
        pat = p;
        if (!p)
            return;
        int m = pos % p->period;
        index = 0;
        while (m >= p->lengths[index]) {
            m -= p->lengths[index];
            index = (index + 1) % p->count;
        }
        left = p->lengths[index] - m;
    }
    // Even entries are drawn and odd ones are gaps.
    bool On() const { return (index & 1) == 0; }
    void Step() {
        if (--left > 0)
            return;
        // Repeats past entries of length zero, so that left is at least 1 afterwards. It ends
        // because a period above zero means that some entry is longer than zero.
        do {
            index = (index + 1) % pat->count;
            left = pat->lengths[index];
        } while (left == 0);
    }
};

// The state of an integer line walk (Bresenham). Both bitmap index and coordinates are stepped, so
// that the inner loop needs no multiplication and, when no clip test is needed, no coordinates
// either.
struct LineRun {
    std::uint32_t* base;
    std::ptrdiff_t idx; // index of the current pixel (may lie outside the bitmap while clip checks are on)
    int x, y;           // its coordinates (for clip checks)
    int count;          // pixels
    int majorStep;      // pointer step along the major axis
    int minorStep;      // pointer step along the minor axis
    int mx, my;         // coordinate steps along the major axis
    int nx, ny;         // coordinate steps along the minor axis
    int err, inc, den;
};

// Writes a run of a one-pixel line. Mode: 0 copy, 1 xor, 2 not-xor, 3 not, 4 any binary raster operation.
template <int Mode, bool Styled, bool Check>
void LineLoop(LineRun r, const std::vector<RECT>& clip, std::uint32_t pixel, std::uint32_t bkPixel, bool opaqueGaps,
              int rop, StyleCursor style) {
    const bool single = clip.size() == 1;
    // Reads the first clip rectangle at once, so the clip list must not be empty.
    const RECT c0 = clip[0];
    for (int k = 0; k < r.count; ++k) {
        std::uint32_t color = pixel;
        bool draw = true;
        if constexpr (Styled) {
            if (!style.On()) {
                draw = opaqueGaps;
                color = bkPixel;
            }
            // The pattern advances for clipped pixels as well, so dashes stay where they are
            // whatever part of the line is visible.
            style.Step();
        }
        if constexpr (Check)
            draw = draw && (single ? InRect(c0, r.x, r.y) : RegionContains(clip, r.x, r.y));
        // The pixel is addressed only after the clip test has passed, since idx may point outside
        // the bitmap until then.
        if (draw) {
            std::uint32_t& d = r.base[r.idx];
            if constexpr (Mode == 0)
                d = color;
            else if constexpr (Mode == 1)
                d = (color ^ d) | 0xFF000000u;
            else if constexpr (Mode == 2)
                d = ~(color ^ d) | 0xFF000000u;
            else if constexpr (Mode == 3)
                d = ~d | 0xFF000000u;
            else
                d = Rop2(rop, color, d);
        }
        r.idx += r.majorStep;
        if constexpr (Check) {
            r.x += r.mx;
            r.y += r.my;
        }
        r.err += r.inc;
        // One subtraction is enough, because inc is at most den: the minor distance never exceeds
        // the major one.
        if (r.err >= r.den) {
            r.err -= r.den;
            r.idx += r.minorStep;
            if constexpr (Check) {
                r.x += r.nx;
                r.y += r.ny;
            }
        }
    }
}

// A horizontal or vertical line in copy mode wholly inside the clip: the same pixels as LineLoop, a dash at a time.
void StraightCopy(LineRun r, std::uint32_t pixel, std::uint32_t bkPixel, bool opaqueGaps, StyleCursor style) {
    // Each round handles the rest of the current dash or the rest of the line, whichever is
    // shorter; without a pattern the whole line is one round.
    for (int k = 0; k < r.count;) {
        const bool on = !style.pat || style.On();
        const int len = style.pat ? std::min(style.left, r.count - k) : r.count - k;
        if (on || opaqueGaps) {
            const std::uint32_t color = on ? pixel : bkPixel;
            // Only a line running right has its pixels next to each other in memory; lines going
            // left, up or down are stored pixel by pixel at their step.
            if (r.majorStep == 1)
                std::fill_n(r.base + r.idx, len, color);
            else
                for (int i = 0; i < len; ++i)
                    r.base[r.idx + static_cast<std::ptrdiff_t>(i) * r.majorStep] = color;
        }
        r.idx += static_cast<std::ptrdiff_t>(len) * r.majorStep;
        k += len;
        if (style.pat) {
            // len steps at once: the dash is used up or the line ends.
            style.left -= len - 1;
            // Step takes off the last pixel and moves on when the dash is finished. With left 6
            // and len 6, left drops to 1 above and to 0 here, which selects the next entry; with
            // len 4 it ends at 2 in the same dash.
            style.Step();
        }
    }
}

// Turns the run-time flags into template arguments once per line, so that LineLoop carries no
// tests for styles or clipping that the line does not need.
template <int Mode>
void LineDispatch(const LineRun& r, bool styled, bool check, const std::vector<RECT>& clip, std::uint32_t pixel,
                  std::uint32_t bk, bool opaqueGaps, int rop, const StyleCursor& style) {
    // An inc of 0 means that the line never steps along its minor axis, so it is horizontal or
    // vertical. StraightCopy neither clips nor reads the target, hence the other two conditions.
    if (Mode == 0 && !check && r.inc == 0) {
        StraightCopy(r, pixel, bk, opaqueGaps, style);
        return;
    }
    if (styled) {
        if (check)
            LineLoop<Mode, true, true>(r, clip, pixel, bk, opaqueGaps, rop, style);
        else
            LineLoop<Mode, true, false>(r, clip, pixel, bk, opaqueGaps, rop, style);
    } else {
        if (check)
            LineLoop<Mode, false, true>(r, clip, pixel, bk, opaqueGaps, rop, style);
        else
            LineLoop<Mode, false, false>(r, clip, pixel, bk, opaqueGaps, rop, style);
    }
}

// Cuts a segment to a box (Liang-Barsky), for segments with far-away ends.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, const RECT& box) {
    // The visible part of the segment is kept as the range t0 to t1 of its length, 0 being the
    // start and 1 the end.
    double t0 = 0, t1 = 1, dx = x1 - x0, dy = y1 - y0;
    // Narrows the range by one side of the box. Negative p means the segment enters there, so t0
    // rises; positive p means it leaves, so t1 falls; zero means it runs parallel and is kept if
    // it lies inside. From x = -10 to 10 with the left side at 0, p is -20 and q is -10, so t0
    // becomes 0.5 and the new start is x = 0.
    auto edge = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        double t = q / p;
        if (p < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!edge(-dx, x0 - box.left) || !edge(dx, box.right - x0) || !edge(-dy, y0 - box.top) ||
        !edge(dy, box.bottom - y0))
        return false;
    // All four values are worked out from the original ends before any is overwritten. On a false
    // return the caller's ends are unchanged.
    double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy, nx1 = x0 + t1 * dx, ny1 = y0 + t1 * dy;
    x0 = nx0;
    y0 = ny0;
    x1 = nx1;
    y1 = ny1;
    return true;
}

} // namespace

// Draws a one-pixel line in device coordinates with the DC's raster operation, leaving out the end
// pixel, so that joined segments touch their shared point once. The pen must not be null.
// styleState carries the dash position from one segment of a polyline to the next.
void DCImpl::LineDevice(int x0, int y0, int x1, int y1, std::uint32_t pixel, const PenData* pen, int& styleState) {
    if (!CanDraw())
        return;
    // Coordinates far outside any bitmap: cut the segment to a generous box first (exactness out there
    // does not matter, and the step arithmetic below stays within 32 bits).
    constexpr int kFar = 1 << 24;
    if (std::abs(x0) > kFar || std::abs(y0) > kFar || std::abs(x1) > kFar || std::abs(y1) > kFar) {
        double fx0 = x0, fy0 = y0, fx1 = x1, fy1 = y1;
        // The box is two pixels larger than the clip on each side, so the new ends of a cut line
        // fall outside the visible part.
        RECT box{clipBox.left - 2, clipBox.top - 2, clipBox.right + 2, clipBox.bottom + 2};
        if (!ClipSegment(fx0, fy0, fx1, fy1, box))
            return;
        x0 = static_cast<int>(std::lround(fx0));
        y0 = static_cast<int>(std::lround(fy0));
        x1 = static_cast<int>(std::lround(fx1));
        y1 = static_cast<int>(std::lround(fy1));
    }
    const int dxl = x1 - x0, dyl = y1 - y0;
    const int adx = std::abs(dxl), ady = std::abs(dyl);
    const int n = std::max(adx, ady);
    if (n == 0)
        return;
    const int sx = dxl < 0 ? -1 : 1, sy = dyl < 0 ? -1 : 1;
    const bool xMajor = adx >= ady;
    const int styleStart = styleState;
    // Advanced by the full length before the visible range is worked out, so the next segment's
    // dashes start where they would if all of this one had been drawn.
    styleState += n;
    const int amaj = xMajor ? adx : ady, amin = xMajor ? ady : adx;
    // Pixel k: major = start + k, minor = round(k * amin / amaj) (halves up).
    auto minorAt = [&](long long k) { return static_cast<int>((2LL * k * amin + amaj) / (2LL * amaj)); };
    // Gives the pixel at step k directly, with the minor distance computed in 64 bits. This is how
    // a walk can begin in the middle of a line.
    auto pointAt = [&](int k) {
        int m = minorAt(k);
        return xMajor ? POINT{x0 + k * sx, y0 + m * sy} : POINT{x0 + m * sx, y0 + k * sy};
    };
    const RECT& box = clipBox;
    int k0 = 0, k1 = n;
    POINT first{x0, y0}, last;
    bool check;
    if (clipRects.size() == 1 && InRect(box, x0, y0) && InRect(box, x1, y1)) {
        // The whole line lies in the one clip rectangle (the common case): no clipping arithmetic.
        check = false;
    } else {
        // Steps whose pixels can fall inside the clip box, with one pixel of slack on the minor axis.
        double kmin = 0, kmax = n - 1;
        // Narrows the range of steps to those whose coordinate on one axis lies between lo and hi.
        // The step can be negative, so the two limits are sorted by min and max. A coordinate that
        // does not change either leaves the range alone or, when it is outside, empties it.
        auto limit = [&](double start, double step, double lo, double hi) {
            if (step == 0) {
                if (start < lo || start > hi)
                    kmax = -1;
                return;
            }
            double a = (lo - start) / step, b = (hi - start) / step;
            kmin = std::max(kmin, std::min(a, b));
            kmax = std::min(kmax, std::max(a, b));
        };
        limit(x0, static_cast<double>(dxl) / n, box.left - 1, box.right);
        limit(y0, static_cast<double>(dyl) / n, box.top - 1, box.bottom);
        if (kmax < kmin)
            return;
        // The range is widened by a step or more at both ends to absorb rounding, then held to the
        // line. k1 is exclusive.
        k0 = std::max(0, static_cast<int>(std::floor(kmin)) - 1);
        k1 = std::min(n, static_cast<int>(std::ceil(kmax)) + 2);
        if (k1 <= k0)
            return;
        first = pointAt(k0);
        last = pointAt(k1 - 1);
        // If both ends of the visible run lie in the only clip rectangle, so does everything
        // between them, and the pixel-by-pixel test can be left out.
        check = !(clipRects.size() == 1 && InRect(box, first.x, first.y) && InRect(box, last.x, last.y));
    }
    const int stride = s.bitmap->width;
    LineRun r;
    r.x = first.x;
    r.y = first.y;
    r.count = k1 - k0;
    r.mx = xMajor ? sx : 0;
    r.my = xMajor ? 0 : sy;
    r.nx = xMajor ? 0 : sx;
    r.ny = xMajor ? sy : 0;
    // Converts the coordinate steps to index steps: one column is 1, one row is the bitmap's
    // width.
    r.majorStep = r.mx + r.my * stride;
    r.minorStep = r.nx + r.ny * stride;
    r.den = 2 * amaj;
    r.inc = 2 * amin;
    r.err = k0 == 0 ? amaj : static_cast<int>((2LL * k0 * amin + amaj) % (2LL * amaj));
    r.base = s.bitmap->bits.get();
    r.idx = static_cast<std::ptrdiff_t>(first.y) * stride + first.x;
    Pattern pat;
    if (pen->style != PS_SOLID && pen->style != PS_INSIDEFRAME)
        pat = PatternOf(pen, this);
    StyleCursor style;
    // Steps that were cut off at the start count towards the dash position. A pattern without a
    // period is passed as null, because Start divides by the period. The cursor points at the
    // local pat, which lives until the line is drawn.
    style.Start(pat.period > 0 ? &pat : nullptr, styleStart + k0);
    const bool styled = pat.period > 0;
    // Gaps are painted in the background colour in opaque mode and left alone in transparent mode.
    const bool opaqueGaps = styled && s.bkMode == OPAQUE;
    const std::uint32_t bk = ToPixel(s.bkColor);
    switch (s.rop2) {
    case R2_COPYPEN:
        LineDispatch<0>(r, styled, check, clipRects, pixel, bk, opaqueGaps, s.rop2, style);
        break;
    case R2_XORPEN:
        LineDispatch<1>(r, styled, check, clipRects, pixel, bk, opaqueGaps, s.rop2, style);
        break;
    case R2_NOTXORPEN:
        LineDispatch<2>(r, styled, check, clipRects, pixel, bk, opaqueGaps, s.rop2, style);
        break;
    case R2_NOT:
        LineDispatch<3>(r, styled, check, clipRects, pixel, bk, opaqueGaps, s.rop2, style);
        break;
    case R2_NOP:
        break;
    default:
        LineDispatch<4>(r, styled, check, clipRects, pixel, bk, opaqueGaps, s.rop2, style);
        break;
    }
}

// ---- shapes through Qt ----

namespace {

// Turns a shape in device coordinates into a path. The box has exclusive right and bottom edges,
// so the path is one less in each direction: 10 to 20 is drawn from 10 to 19.
QPainterPath ShapePath(const ShapeArgs& sh, bool forFill, int fillMode) {
    QPainterPath path;
    path.setFillRule(fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    // Outlines pass through the pixel centres of [left, right - 1]; fills cover [left, right - 1) likewise.
    QRectF box(sh.box.left, sh.box.top, sh.box.right - sh.box.left - 1, sh.box.bottom - sh.box.top - 1);
    auto arcAngles = [&](double& start, double& sweep) {
        // The angles Qt wants are those of the circle that is stretched into the ellipse, so each
        // offset from the centre is divided by its radius first. Radii are at least 1 here to
        // avoid dividing by zero, and y is negated because device rows count downwards.
        double cx = (sh.box.left + sh.box.right) / 2.0, cy = (sh.box.top + sh.box.bottom) / 2.0;
        double rx = std::max(1.0, box.width() / 2), ry = std::max(1.0, box.height() / 2);
        // Parameter angles of the radials through the start and end points (counter-clockwise on screen).
        double a1 = std::atan2(-(sh.start.y - cy) / ry, (sh.start.x - cx) / rx) * 180.0 / M_PI;
        double a2 = std::atan2(-(sh.end.y - cy) / ry, (sh.end.x - cx) / rx) * 180.0 / M_PI;
        double sw = a2 - a1;
        // Brings the sweep above 0 and up to 360 degrees, so that equal start and end directions
        // give the full ellipse.
        while (sw <= 0)
            sw += 360.0;
        start = a1;
        sweep = sw;
    };
    switch (sh.kind) {
    case ShapeKind::Rectangle:
        path.addRect(box);
        break;
    case ShapeKind::Ellipse:
        path.addEllipse(box);
        break;
    case ShapeKind::RoundRect:
        path.addRoundedRect(box, sh.rx / 2.0, sh.ry / 2.0);
        break;
    case ShapeKind::Polygon:
    case ShapeKind::PolyPolygon: {
        std::size_t k = 0;
        // Works on a copy, because a plain polygon comes without counts and gets one entry
        // covering all its points.
        std::vector<int> counts = sh.counts;
        if (counts.empty())
            counts.push_back(static_cast<int>(sh.pts.size()));
        for (int c : counts) {
            QPolygonF poly;
            // k runs on from ring to ring, so each ring begins where the last one stopped; the
            // second condition ends it if the counts promise more points than there are.
            for (int i = 0; i < c && k < sh.pts.size(); ++i, ++k)
                poly << QPointF(sh.pts[k].x, sh.pts[k].y);
            if (poly.size() >= 2) {
                // The first point is repeated to close the ring, since addPolygon leaves it open.
                // Rings of fewer than two points are left out.
                poly << poly.front();
                path.addPolygon(poly);
            }
        }
        break;
    }
    case ShapeKind::Polyline:
        if (sh.pts.empty())
            break;
        path.moveTo(sh.pts[0].x, sh.pts[0].y);
        for (std::size_t i = 1; i < sh.pts.size(); ++i)
            path.lineTo(sh.pts[i].x, sh.pts[i].y);
        break;
    case ShapeKind::Bezier: {
        if (sh.pts.empty())
            break;
        path.moveTo(sh.pts[0].x, sh.pts[0].y);
        // One starting point is followed by groups of three: two control points and an end, which
        // starts the next curve. An incomplete last group is ignored.
        for (std::size_t i = 1; i + 2 < sh.pts.size(); i += 3)
            path.cubicTo(sh.pts[i].x, sh.pts[i].y, sh.pts[i + 1].x, sh.pts[i + 1].y, sh.pts[i + 2].x, sh.pts[i + 2].y);
        break;
    }
    case ShapeKind::Arc:
    case ShapeKind::Pie:
    case ShapeKind::Chord: {
        double start, sweep;
        arcAngles(start, sweep);
        if (sh.kind == ShapeKind::Pie) {
            path.moveTo(box.center());
            path.arcTo(box, start, sweep);
            path.closeSubpath();
        } else {
            // Moves to the start of the arc first; otherwise arcTo would draw a line to it from
            // the path's current position. The pie above starts at the centre because it wants
            // that line.
            path.arcMoveTo(box, start);
            path.arcTo(box, start, sweep);
            // A chord needs its straight side for the outline, and an arc is closed only when it
            // is to be filled.
            if (sh.kind == ShapeKind::Chord || forFill)
                path.closeSubpath();
        }
        break;
    }
    }
    return path;
}

// Geometry far outside the clip box is cut to a box around it (with a margin wider than any pen), so that
// the rasteriser never works on coordinates of millions of pixels; what shows inside the clip is unchanged.
QPainterPath LimitPath(const QPainterPath& path, const RECT& clip, bool open) {
    constexpr double kMargin = 4096;
    const QRectF limit(clip.left - kMargin, clip.top - kMargin, clip.right - clip.left + 2 * kMargin,
                       clip.bottom - clip.top + 2 * kMargin);
    // The usual case: the path is returned with its curves intact. Past this point curves have
    // been flattened into polygons.
    if (limit.contains(path.controlPointRect()))
        return path;
    QPainterPath out;
    out.setFillRule(path.fillRule());
    const QList<QPolygonF> polys = path.toSubpathPolygons();
    for (const QPolygonF& poly : polys) {
        if (open) {
            // Each segment cut to the box (Liang-Barsky).
            for (int i = 0; i + 1 < poly.size(); ++i) {
                double x0 = poly[i].x(), y0 = poly[i].y(), x1 = poly[i + 1].x(), y1 = poly[i + 1].y();
                double t0 = 0, t1 = 1, dx = x1 - x0, dy = y1 - y0;
                bool keep = true;
                auto edge = [&](double pp, double q) {
                    if (pp == 0)
                        return q >= 0;
                    double t = q / pp;
                    if (pp < 0)
                        t0 = std::max(t0, t);
                    else
                        t1 = std::min(t1, t);
                    // Once the entry lies beyond the exit, nothing of the segment is inside the
                    // box.
                    return t0 <= t1;
                };
                keep = edge(-dx, x0 - limit.left()) && edge(dx, limit.right() - x0) && edge(-dy, y0 - limit.top()) &&
                       edge(dy, limit.bottom() - y0);
                if (!keep)
                    continue;
                // Each surviving segment becomes a subpath of its own, so the pieces on either
                // side of a cut-out stretch are not bridged by a line.
                out.moveTo(x0 + t0 * dx, y0 + t0 * dy);
                out.lineTo(x0 + t1 * dx, y0 + t1 * dy);
            }
            continue;
        }
        // A closed ring cut against each side of the box in turn (Sutherland-Hodgman).
        QPolygonF ring = poly;
        // Each round cuts the ring from the previous round against one side, in the order left,
        // right, top, bottom, and stops early once nothing remains.
        for (int side = 0; side < 4 && !ring.isEmpty(); ++side) {
            auto inside = [&](const QPointF& p) {
                switch (side) {
                case 0:
                    return p.x() >= limit.left();
                case 1:
                    return p.x() <= limit.right();
                case 2:
                    return p.y() >= limit.top();
                default:
                    return p.y() <= limit.bottom();
                }
            };
            // Finds where the edge from a to b crosses the current side. It is called only when
            // one of them is inside and the other outside, so the divisor is never zero.
            auto cross = [&](const QPointF& a, const QPointF& b) {
                double t;
                switch (side) {
                case 0:
                    t = (limit.left() - a.x()) / (b.x() - a.x());
                    break;
                case 1:
                    t = (limit.right() - a.x()) / (b.x() - a.x());
                    break;
                case 2:
                    t = (limit.top() - a.y()) / (b.y() - a.y());
                    break;
                default:
                    t = (limit.bottom() - a.y()) / (b.y() - a.y());
                    break;
                }
                return a + (b - a) * t;
            };
            QPolygonF next;
            for (int i = 0; i < ring.size(); ++i) {
                const QPointF& cur = ring[i];
                // The point before the first is the last one, which makes the closing edge take
                // part in the cut.
                const QPointF& prev = ring[(i + ring.size() - 1) % ring.size()];
                // An inside point is kept, preceded by the crossing if the ring has just come in;
                // an outside point is replaced by the crossing if the ring has just gone out, and
                // dropped otherwise.
                if (inside(cur)) {
                    if (!inside(prev))
                        next << cross(prev, cur);
                    next << cur;
                } else if (inside(prev)) {
                    next << cross(prev, cur);
                }
            }
            ring = next;
        }
        // The comma operator keeps both calls under the condition. A ring cut down to fewer than
        // two points is dropped.
        if (ring.size() >= 2)
            out.addPolygon(ring), out.closeSubpath();
    }
    return out;
}

} // namespace

// Draws a shape given in device coordinates with the DC's pen and, when fill is set, its brush. In
// copy mode Qt paints the path directly. Other raster operations go through two masks, because Qt
// would fill under the outline first and the pen would then combine with pixels that had already
// changed.
void DrawShape(DCImpl* dc, const ShapeArgs& sh, bool fill) {
    dc->Update();
    if (!dc->CanDraw() || dc->s.rop2 == R2_NOP)
        return;
    const DCState& s = dc->s;
    const PenData* pen = s.pen.get();
    const BrushData* brush = fill ? s.brush.get() : nullptr;
    bool hasPen = pen && pen->style != PS_NULL;
    bool hasBrush = brush && brush->style != BS_NULL;
    if (!hasPen && !hasBrush)
        return;
    QPainterPath path = ShapePath(sh, hasBrush, s.polyFillMode);
    path = LimitPath(path, dc->clipBox,
                     sh.kind == ShapeKind::Arc || sh.kind == ShapeKind::Polyline || sh.kind == ShapeKind::Bezier);
    if (s.rop2 == R2_COPYPEN) {
        QPainter* p = dc->Painter();
        if (!p)
            return;
        p->setPen(hasPen ? ToQPen(pen, dc) : QPen(Qt::NoPen));
        p->setBrush(hasBrush ? ToQBrush(brush, s) : QBrush(Qt::NoBrush));
        p->drawPath(path);
        return;
    }
    // Other raster operations: render outline and inside into masks over the shape's box, then combine
    // each covered pixel once.
    int w = dc->PenDeviceWidth();
    // The path's box is widened by the pen width and two more pixels, so that thick outlines and
    // rounding still fit into the masks; cutting it to the clip box then keeps the masks small.
    QRect bounds = path.boundingRect().toAlignedRect().adjusted(-w - 2, -w - 2, w + 2, w + 2);
    RECT cb = dc->clipBox;
    bounds = bounds.intersected(QRect(cb.left, cb.top, cb.right - cb.left, cb.bottom - cb.top));
    if (bounds.isEmpty())
        return;
    QImage fillMask(bounds.size(), QImage::Format_Grayscale8), penMask(bounds.size(), QImage::Format_Grayscale8);
    fillMask.fill(0);
    penMask.fill(0);
    if (hasBrush) {
        QPainter mp(&fillMask);
        // Moves the shape so that the masks' corner stands for the corner of bounds; the final
        // loop adds it back.
        mp.translate(-bounds.left(), -bounds.top());
        mp.setPen(Qt::NoPen);
        mp.setBrush(Qt::white);
        mp.drawPath(path);
    }
    if (hasPen) {
        QPainter mp(&penMask);
        mp.translate(-bounds.left(), -bounds.top());
        QPen qp = ToQPen(pen, dc);
        // The mask needs a value other than zero wherever the pen draws; with its own colour a
        // black pen would leave no trace.
        qp.setColor(Qt::white);
        mp.setPen(qp);
        mp.setBrush(Qt::NoBrush);
        mp.drawPath(path);
    }
    std::uint32_t penPixel = hasPen ? ToPixel(pen->color) : 0;
    std::uint32_t* bits = s.bitmap->bits.get();
    const int stride = s.bitmap->width;
    for (int y = 0; y < bounds.height(); ++y) {
        const uchar* pm = penMask.constScanLine(y);
        const uchar* fm = fillMask.constScanLine(y);
        int dy = bounds.top() + y;
        for (int x = 0; x < bounds.width(); ++x) {
            if (!pm[x] && !fm[x])
                continue;
            int dx = bounds.left() + x;
            if (!RegionContains(dc->clipRects, dx, dy))
                continue;
            std::uint32_t color;
            // The pen wins where outline and inside overlap, and the pixel is combined just once,
            // so an XOR does not cancel itself.
            if (pm[x])
                color = penPixel;
            else if (!BrushPixel(brush, s, dx, dy, true, color))
                continue;
            std::uint32_t& d = bits[static_cast<std::size_t>(dy) * stride + dx];
            d = Rop2(s.rop2, color, d);
        }
    }
}

} // namespace gdi

using namespace gdi;

namespace {

// The pixels of a horizontal or vertical one-pixel line from a to b (its last pixel left out), as a rectangle.
RECT AxisLineRect(POINT a, POINT b) {
    // Both directions cover the start and leave out the end. From x = 9 to 5 the pixels are 6 to
    // 9, so the rectangle runs from 6 to 10; from 5 to 9 it runs from 5 to 9. Exactly one
    // coordinate may differ between the points.
    if (a.y == b.y)
        return a.x < b.x ? RECT{a.x, a.y, b.x, a.y + 1} : RECT{b.x + 1, a.y, a.x + 1, a.y + 1};
    return a.y < b.y ? RECT{a.x, a.y, a.x + 1, b.y} : RECT{a.x, b.y + 1, a.x + 1, a.y + 1};
}

// Draws a polyline of logical points with the DC's pen; closed adds the segment back to the start.
void DrawPolyline(DCImpl* d, const POINT* pts, int n, bool closed) {
    // Fewer than two points, a null pen or a DC that cannot draw end the call without an error.
    if (!d || !pts || n < 2 || !d->CanDraw())
        return;
    const PenData* pen = d->s.pen.get();
    if (!pen || pen->style == PS_NULL)
        return;
    if (d->ThinPen()) {
        std::uint32_t px = ToPixel(pen->color);
        // One counter for the whole polyline, so dashes run on around its corners.
        int style = 0;
        POINT prev = d->ToDevice(pts[0].x, pts[0].y);
        POINT first = prev;
        // A plain horizontal or vertical segment is a rectangle one pixel thick.
        const bool plain = d->s.rop2 == R2_COPYPEN && (pen->style == PS_SOLID || pen->style == PS_INSIDEFRAME);
        for (int i = 1; i < n; ++i) {
            POINT cur = d->ToDevice(pts[i].x, pts[i].y);
            // True when exactly one coordinate changes. A segment of length zero goes to
            // LineDevice instead, which draws nothing for it.
            if (plain && (cur.x == prev.x) != (cur.y == prev.y)) {
                d->FillRectDevice(AxisLineRect(prev, cur), px);
            } else {
                d->LineDevice(prev.x, prev.y, cur.x, cur.y, px, pen, style);
            }
            prev = cur;
        }
        if (closed)
            d->LineDevice(prev.x, prev.y, first.x, first.y, px, pen, style);
        return;
    }
    // Wider pens need caps and joins, so the points become one shape for DrawShape: a polygon if
    // closed, a polyline if not.
    ShapeArgs sh{ShapeKind::Polygon};
    sh.pts.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        sh.pts.push_back(d->ToDevice(pts[i].x, pts[i].y));
    if (!closed)
        sh.kind = ShapeKind::Polyline;
    DrawShape(d, sh, false);
}

ShapeArgs BoxShape(DCImpl* d, ShapeKind kind, int x1, int y1, int x2, int y2) {
    ShapeArgs sh{kind};
    sh.box = d->ToDevice(RECT{x1, y1, x2, y2});
    return sh;
}

void ArcPoints(DCImpl* d, ShapeArgs& sh, int x3, int y3, int x4, int y4) {
    sh.start = d->ToDevice(x3, y3);
    sh.end = d->ToDevice(x4, y4);
}

// ---- ellipse-bounded shapes with a one-pixel pen or none, pixel by pixel ----
//
// GDI's ellipse covers its box with the right and bottom edges left out and is mirror-symmetric about the box's
// centre. Each row's span is found from the pixel centres of the upper half and mirrored to the lower half (and
// to the right), so even and odd boxes come out symmetric, without one-pixel spikes at the extreme rows and
// columns. Rounded rectangles take quarter ellipses of the corner size the same way. Fill and outline are first
// marked in one mask, so a raster operation touches every pixel once.

// Halves go down and right alike, whatever rounding error the angle left (sin 180 degrees is not quite 0).
int RoundHalfUp(double v) {
    // Both signs round halves upwards: 2.5 gives 3 and -2.5 gives -2. The small addend also lifts
    // 2.49999999 to 3.
    return static_cast<int>(std::floor(v + 0.5 + 1e-7));
}

// The geometry of an ellipse or rounded rectangle in whole pixels. It does not change after
// construction and draws nothing itself: DrawRoundShape asks Span for the pixels of a row and
// PointAt for the ends of arcs.
class RoundShape {
public:
    // box: device, exclusive right and bottom; ew x eh: the corner ellipse (the whole box for an ellipse).
    RoundShape(const RECT& box, int ew, int eh)
        : m_box(box), m_w(box.right - box.left), m_h(box.bottom - box.top), m_ew(std::clamp(ew, 0, m_w)),
          m_eh(std::clamp(eh, 0, m_h)) {}

    bool Empty() const { return m_w <= 0 || m_h <= 0; }
    const RECT& Box() const { return m_box; }
    // The middle between the first and last pixel, the right edge being exclusive: columns 10 to
    // 19 of a box from 10 to 20 have their centre at 14.5.
    double CentreX() const { return (m_box.left + m_box.right - 1) / 2.0; }
    double CentreY() const { return (m_box.top + m_box.bottom - 1) / 2.0; }

    // The span [l, r] of device row y (l > r outside the box).
    void Span(int y, int& l, int& r) const {
        const int j = y - m_box.top;
        if (j < 0 || j >= m_h) {
            // A left end beyond the right end makes a test against the span fail for any x.
            l = 1;
            r = 0;
            return;
        }
        const int dj = std::min(j, m_h - 1 - j); // rows from the nearer edge: the lower half mirrors the upper
        int inset = 0;
        // A corner less than two pixels wide or high is not rounded, so its rows keep the full
        // width.
        if (m_ew >= 2 && m_eh >= 2) {
            const double dy = (m_eh - 1) / 2.0 - dj; // distance of the row's centre above the corner's centre
            // Rows at or below the corner's centre keep inset 0; in a rounded rectangle these are
            // the straight sides.
            if (dy > 0) {
                const double a = m_ew / 2.0, b = m_eh / 2.0;
                const double halfWidth = a * std::sqrt(std::max(0.0, 1.0 - (dy / b) * (dy / b)));
                // The first column whose centre lies inside the ellipse. For the top row of a 10
                // by 10 ellipse dy is 4.5, the half width about 2.18 and 4.5 - 2.18 rounds up to
                // 3, so the row covers columns 3 to 6. The tiny subtraction keeps rounding error
                // from pushing an exact hit one column inwards.
                inset = static_cast<int>(std::ceil((m_ew - 1) / 2.0 - halfWidth - 1e-9));
                // The upper limit leaves at least one pixel in the row, or two when the width is
                // even.
                inset = std::clamp(inset, 0, (m_w - 1) / 2);
            }
        }
        l = m_box.left + inset;
        r = m_box.right - 1 - inset;
    }
    // The pixel nearest the ellipse where the ray from the centre at the angle (degrees, counter-clockwise)
    // meets it.
    POINT PointAt(double degrees) const {
        const double t = degrees * M_PI / 180.0;
        const double a = std::max(0.0, (m_w - 1) / 2.0), b = std::max(0.0, (m_h - 1) / 2.0);
        const double c = std::cos(t), sn = std::sin(t);
        // The distance from the centre to the ellipse along a true angle, not Qt's stretched one.
        // With half sizes 5 and 2 it gives 10 / 2 = 5 at 0 degrees and 10 / 5 = 2 at 90. When the
        // divisor is zero the centre itself is returned.
        const double den = std::sqrt((b * c) * (b * c) + (a * sn) * (a * sn));
        const double radius = den > 0 ? a * b / den : 0;
        return POINT{RoundHalfUp(CentreX() + radius * c), RoundHalfUp(CentreY() - radius * sn)};
    }

private:
    RECT m_box;
    // Members are initialised in this order, and the corner sizes are clamped to the width and
    // height, so those two have to come first.
    int m_w, m_h, m_ew, m_eh;
};

// The mask over the visible part of a shape: 0 untouched, 1 brush, 2 pen.
struct ShapeMask {
    RECT vis{};
    int w = 0, h = 0;
    std::vector<std::uint8_t> cells;
    ShapeMask(const RECT& box, const RECT& clip) {
        vis = RECT{std::max(box.left, clip.left), std::max(box.top, clip.top), std::min(box.right, clip.right),
                   std::min(box.bottom, clip.bottom)};
        // A shape entirely outside the clip gives zero cells, which the caller takes as nothing to
        // draw.
        w = std::max(0, static_cast<int>(vis.right - vis.left));
        h = std::max(0, static_cast<int>(vis.bottom - vis.top));
        cells.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    }
    // Later marks replace earlier ones, which lets pen lines be laid over the filled part. Pixels
    // outside the visible part are ignored, so callers need not clip.
    void Mark(int x, int y, std::uint8_t v) {
        if (x >= vis.left && x < vis.right && y >= vis.top && y < vis.bottom)
            cells[static_cast<std::size_t>(y - vis.top) * w + (x - vis.left)] = v;
    }
    // A straight run of pen pixels from a to b, both ends included.
    void MarkLine(POINT a, POINT b) {
        int x = a.x, y = a.y;
        const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
        const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            Mark(x, y, 2);
            if (x == b.x && y == b.y)
                break;
            // Both tests use the error from before this step, so that a diagonal move can change x
            // and y together.
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }
};

// Draws an ellipse, rounded rectangle, arc, pie or chord this way. False when the pen is wider than a pixel or
// styled, which the path renderer draws instead.
bool DrawRoundShape(DCImpl* d, const ShapeArgs& sh, bool fill) {
    // True also covers the cases where there is nothing to draw; false alone sends the caller to
    // the path renderer. Nothing has been drawn when it returns false.
    d->Update();
    if (!d->CanDraw() || d->s.rop2 == R2_NOP)
        return true;
    const DCState& s = d->s;
    const PenData* pen = s.pen.get();
    const BrushData* brush = fill ? s.brush.get() : nullptr;
    const bool hasPen = pen && pen->style != PS_NULL;
    const bool hasBrush = brush && brush->style != BS_NULL;
    if (hasPen && (!d->ThinPen() || (pen->style != PS_SOLID && pen->style != PS_INSIDEFRAME)))
        return false;
    if (!hasPen && !hasBrush)
        return true;
    RECT box = sh.box;
    if (!hasPen) { // without a pen the inside is one pixel smaller on the right and bottom
        box.right -= 1;
        box.bottom -= 1;
    }
    const bool ellipseLike = sh.kind != ShapeKind::RoundRect;
    // An ellipse is treated as a rounded rectangle whose corners take up the whole box.
    const RoundShape shape(box, ellipseLike ? box.right - box.left : sh.rx, ellipseLike ? box.bottom - box.top : sh.ry);
    if (shape.Empty())
        return true;
    ShapeMask mask(box, d->clipBox);
    if (mask.cells.empty())
        return true;

    // Arcs, pies and chords: the part between the radials through the start and end points, counter-clockwise.
    const bool sector = sh.kind == ShapeKind::Arc || sh.kind == ShapeKind::Pie || sh.kind == ShapeKind::Chord;
    const double cx = shape.CentreX(), cy = shape.CentreY();
    double startDeg = 0, sweepDeg = 360;
    if (sector) {
        // The radials leave the box's centre; a pixel's own centre lies half a pixel right of and below its
        // coordinates, so against pixel centres the points lie half a pixel up and left.
        startDeg = std::atan2(-(sh.start.y - 0.5 - cy), sh.start.x - 0.5 - cx) * 180.0 / M_PI;
        const double endDeg = std::atan2(-(sh.end.y - 0.5 - cy), sh.end.x - 0.5 - cx) * 180.0 / M_PI;
        sweepDeg = endDeg - startDeg;
        // As in ShapePath, the sweep ends up above 0 and at most 360, so equal directions mean the
        // whole ellipse.
        while (sweepDeg <= 0)
            sweepDeg += 360.0;
    }
    // Tells whether a pixel lies in the sweep, by its angle from the start. With the start at 170
    // and a sweep of 20, a pixel at -175 gives -345, which wraps to 15 and is inside. The exact
    // centre has no direction and counts as inside.
    auto inSector = [&](int x, int y) {
        if (!sector || sweepDeg >= 360.0 || (x == cx && y == cy))
            return true;
        double rel = std::atan2(-(y - cy), x - cx) * 180.0 / M_PI - startDeg;
        while (rel < 0)
            rel += 360.0;
        while (rel >= 360.0)
            rel -= 360.0;
        // The small allowance keeps pixels lying exactly on the end radial.
        return rel <= sweepDeg + 1e-9;
    };
    const POINT arcStart = shape.PointAt(startDeg);
    const POINT arcEnd = shape.PointAt(startDeg + sweepDeg);
    // The chord's side: that of the arc's middle.
    const POINT arcMid = shape.PointAt(startDeg + sweepDeg / 2);
    // The sign tells on which side of the line from arcStart to arcEnd a point lies; comparing it
    // with the sign for the arc's middle picks the part that belongs to the chord.
    auto side = [&](double x, double y) {
        return (arcEnd.x - arcStart.x) * (y - arcStart.y) - (arcEnd.y - arcStart.y) * (x - arcStart.x);
    };
    const bool midSide = side(arcMid.x, arcMid.y) >= 0;

    // The spans of the visible rows and of one row above and below them.
    std::vector<std::pair<int, int>> spans(static_cast<std::size_t>(mask.h) + 2);
    // Entry i belongs to row vis.top - 1 + i. The extra rows hold the shape's real spans, so an
    // edge made only by the clip is not mistaken for the outline.
    for (int i = 0; i < mask.h + 2; ++i)
        shape.Span(mask.vis.top - 1 + i, spans[static_cast<std::size_t>(i)].first,
                   spans[static_cast<std::size_t>(i)].second);
    // Valid for rows from vis.top - 1 to vis.bottom, the range the spans were filled for.
    auto inside = [&](int x, int y) {
        const auto& span = spans[static_cast<std::size_t>(y - mask.vis.top + 1)];
        return x >= span.first && x <= span.second;
    };
    for (int y = mask.vis.top; y < mask.vis.bottom; ++y) {
        for (int x = mask.vis.left; x < mask.vis.right; ++x) {
            if (!inside(x, y))
                continue;
            // An inside pixel with a side outside: the one-pixel outline.
            const bool outline = hasPen && (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) ||
                                            !inside(x, y + 1));
            bool keep;
            // A chord's curved edge is chosen by angle, but its inside is bounded by the straight
            // line, so interior pixels are chosen by side.
            if (sh.kind == ShapeKind::Chord && !(sweepDeg >= 360.0))
                keep = outline ? inSector(x, y) : (side(x, y) >= 0) == midSide;
            else
                keep = inSector(x, y);
            if (!keep)
                continue;
            if (outline)
                mask.Mark(x, y, 2);
            else if (hasBrush && sh.kind != ShapeKind::Arc)
                mask.Mark(x, y, 1);
        }
    }
    // The straight edges are marked after the fill so that they overwrite brush cells. A full
    // sweep has no such edges.
    if (hasPen && sector && sweepDeg < 360.0) {
        if (sh.kind == ShapeKind::Pie) {
            const POINT centre{RoundHalfUp(cx), RoundHalfUp(cy)};
            mask.MarkLine(centre, arcStart);
            mask.MarkLine(centre, arcEnd);
        } else if (sh.kind == ShapeKind::Chord) {
            mask.MarkLine(arcStart, arcEnd);
        }
    }

    const std::uint32_t penPixel = hasPen ? ToPixel(pen->color) : 0;
    // Each marked cell is drawn once, whatever number of marks fell on it, which keeps an XOR from
    // cancelling where lines cross the outline.
    for (int y = mask.vis.top; y < mask.vis.bottom; ++y) {
        const std::uint8_t* row = &mask.cells[static_cast<std::size_t>(y - mask.vis.top) * mask.w];
        for (int x = mask.vis.left; x < mask.vis.right; ++x) {
            const std::uint8_t v = row[x - mask.vis.left];
            if (v == 2) {
                d->PutPixelRop(x, y, penPixel, s.rop2);
            } else if (v == 1) {
                std::uint32_t color;
                if (BrushPixel(brush, s, x, y, true, color))
                    d->PutPixelRop(x, y, color, s.rop2);
            }
        }
    }
    return true;
}

// Tries the pixel-exact renderer first and falls back to the Qt path for wide or styled pens.
void DrawBoxShape(DCImpl* d, const ShapeArgs& sh, bool fill) {
    if (!DrawRoundShape(d, sh, fill))
        DrawShape(d, sh, fill);
}

} // namespace

// ---- lines ----

CPoint CDC::MoveTo(int x, int y) {
    DCImpl* d = Impl();
    if (!d)
        return CPoint();
    CPoint old(d->s.cur);
    d->s.cur = POINT{x, y};
    return old;
}

BOOL CDC::LineTo(int x, int y) {
    DCImpl* d = Impl();
    if (!d)
        return FALSE;
    POINT pts[2] = {d->s.cur, POINT{x, y}};
    // The current position moves even when nothing can be drawn. It is kept in logical units and
    // converted only when a line is drawn.
    d->s.cur = pts[1];
    DrawPolyline(d, pts, 2, false);
    return TRUE;
}

CPoint CDC::GetCurrentPosition() const {
    return Impl() ? CPoint(Impl()->s.cur) : CPoint();
}

BOOL CDC::Polyline(const POINT* lpPoints, int nCount) {
    if (!Impl() || !lpPoints || nCount < 2)
        return FALSE;
    DrawPolyline(Impl(), lpPoints, nCount, false);
    return TRUE;
}

BOOL CDC::PolyPolyline(const POINT* lpPoints, const DWORD* lpPolyPoints, int nCount) {
    if (!Impl() || !lpPoints || !lpPolyPoints)
        return FALSE;
    const POINT* p = lpPoints;
    for (int i = 0; i < nCount; ++i) {
        DrawPolyline(Impl(), p, static_cast<int>(lpPolyPoints[i]), false);
        // The point pointer moves on by the stated count even for a run of fewer than two points,
        // which itself draws nothing.
        p += lpPolyPoints[i];
    }
    return TRUE;
}

BOOL CDC::PolyBezier(const POINT* lpPoints, int nCount) {
    DCImpl* d = Impl();
    // A valid count is one start point plus three for each curve: 4, 7, 10 and so on.
    if (!d || !lpPoints || nCount < 4 || (nCount - 1) % 3 != 0)
        return FALSE;
    ShapeArgs sh{ShapeKind::Bezier};
    for (int i = 0; i < nCount; ++i)
        sh.pts.push_back(d->ToDevice(lpPoints[i].x, lpPoints[i].y));
    DrawShape(d, sh, false);
    return TRUE;
}

BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    DCImpl* d = Impl();
    if (!d)
        return FALSE;
    d->Update();
    ShapeArgs sh = BoxShape(d, ShapeKind::Arc, x1, y1, x2, y2);
    ArcPoints(d, sh, x3, y3, x4, y4);
    DrawBoxShape(d, sh, false);
    return TRUE;
}

BOOL CDC::Arc(LPCRECT r, POINT a, POINT b) {
    return r && Arc(r->left, r->top, r->right, r->bottom, a.x, a.y, b.x, b.y);
}

// ---- filled shapes ----

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) {
    // Takes one of two routes. A wide pen goes through DrawShape, outline and inside together.
    // Otherwise the inside is filled first and a thin outline, if there is one, is drawn around it
    // without overlapping, so raster operations touch each pixel once.
    DCImpl* d = Impl();
    if (!d)
        return FALSE;
    if (!d->CanDraw())
        return TRUE;
    RECT r = d->ToDevice(RECT{x1, y1, x2, y2});
    const PenData* pen = d->s.pen.get();
    const BrushData* brush = d->s.brush.get();
    bool hasPen = pen && pen->style != PS_NULL;
    bool thin = hasPen && d->ThinPen();
    if (hasPen && !thin) {
        ShapeArgs sh{ShapeKind::Rectangle};
        sh.box = r;
        if (pen->style == PS_INSIDEFRAME) {
            int w = d->PenDeviceWidth();
            // Moves the outline inwards so that the pen stays within the rectangle. With a width
            // of 4, a box from 0 to 20 becomes 2 to 19, which ShapePath draws along 2 to 18, so
            // the pen covers 0 to 20.
            sh.box = RECT{r.left + w / 2, r.top + w / 2, r.right - (w - 1) / 2, r.bottom - (w - 1) / 2};
        }
        DrawShape(d, sh, true);
        return TRUE;
    }
    // Inside: [l + 1, r - 1) with a pen, [l, r - 1) without one.
    int inset = hasPen ? 1 : 0;
    RECT inner{r.left + inset, r.top + inset, r.right - 1, r.bottom - 1};
    if (brush && brush->style != BS_NULL && !Empty(inner)) {
        if (brush->style == BS_SOLID)
            d->RopRectDevice(inner, ToPixel(brush->color), d->s.rop2);
        else if (d->s.rop2 == R2_COPYPEN)
            d->PatRectDevice(inner, PATCOPY, brush);
        else {
            ShapeArgs sh{ShapeKind::Rectangle};
            // One is added on the right and bottom because ShapePath takes it off again.
            sh.box = RECT{inner.left, inner.top, inner.right + 1, inner.bottom + 1};
            const auto savedPen = d->s.pen;
            // The null pen makes DrawShape fill only. The copy in savedPen keeps the real pen
            // alive and puts it back afterwards, and the outline code below still uses it through
            // the raw pointer.
            d->s.pen = std::static_pointer_cast<PenData>(StockData(NULL_PEN));
            DrawShape(d, sh, true);
            d->s.pen = savedPen;
        }
    }
    if (thin && r.right - r.left >= 1 && r.bottom - r.top >= 1) {
        std::uint32_t px = ToPixel(pen->color);
        int style = 0;
        int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
        // A rectangle one pixel wide or high has no four separate edges; walking them would go
        // over the same pixels twice. It is drawn as its top row, including the last pixel, and
        // then the rest of the column if there is one.
        if (rr == l || b == t) {
            d->LineDevice(l, t, rr + 1, t, px, pen, style);
            if (b > t)
                for (int y = std::max<int>(t + 1, d->clipBox.top); y <= b && y < d->clipBox.bottom; ++y)
                    d->PutPixelRop(l, y, px, d->s.rop2);
            return TRUE;
        }
        // The edges go round clockwise and each leaves out its end, where the next one starts, so
        // each corner is drawn once and the dash position runs on.
        d->LineDevice(l, t, rr, t, px, pen, style);
        d->LineDevice(rr, t, rr, b, px, pen, style);
        d->LineDevice(rr, b, l, b, px, pen, style);
        d->LineDevice(l, b, l, t, px, pen, style);
    }
    return TRUE;
}

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
    DCImpl* d = Impl();
    if (!d)
        return FALSE;
    d->Update();
    ShapeArgs sh = BoxShape(d, ShapeKind::RoundRect, x1, y1, x2, y2);
    // The corner ellipse is a size, so it is scaled without the origin's offset.
    sh.rx = d->ScaleX(x3);
    sh.ry = d->ScaleY(y3);
    DrawBoxShape(d, sh, true);
    return TRUE;
}

BOOL CDC::RoundRect(LPCRECT r, POINT p) {
    return r && RoundRect(r->left, r->top, r->right, r->bottom, p.x, p.y);
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) {
    DCImpl* d = Impl();
    if (!d)
        return FALSE;
    d->Update();
    DrawBoxShape(d, BoxShape(d, ShapeKind::Ellipse, x1, y1, x2, y2), true);
    return TRUE;
}

BOOL CDC::Polygon(const POINT* lpPoints, int nCount) {
    DCImpl* d = Impl();
    if (!d || !lpPoints || nCount < 2)
        return FALSE;
    d->Update();
    ShapeArgs sh{ShapeKind::Polygon};
    for (int i = 0; i < nCount; ++i)
        sh.pts.push_back(d->ToDevice(lpPoints[i].x, lpPoints[i].y));
    DrawShape(d, sh, true);
    return TRUE;
}

BOOL CDC::PolyPolygon(const POINT* lpPoints, const INT* lpPolyCounts, int nCount) {
    DCImpl* d = Impl();
    if (!d || !lpPoints || !lpPolyCounts || nCount < 1)
        return FALSE;
    d->Update();
    ShapeArgs sh{ShapeKind::PolyPolygon};
    int total = 0;
    // All counts are checked before any point is read, and one negative count rejects the call.
    // lpPoints must hold as many points as the counts add up to.
    for (int i = 0; i < nCount; ++i) {
        if (lpPolyCounts[i] < 0)
            return FALSE;
        sh.counts.push_back(lpPolyCounts[i]);
        total += lpPolyCounts[i];
    }
    for (int i = 0; i < total; ++i)
        sh.pts.push_back(d->ToDevice(lpPoints[i].x, lpPoints[i].y));
    DrawShape(d, sh, true);
    return TRUE;
}

BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    DCImpl* d = Impl();
    if (!d)
        return FALSE;
    d->Update();
    ShapeArgs sh = BoxShape(d, ShapeKind::Pie, x1, y1, x2, y2);
    ArcPoints(d, sh, x3, y3, x4, y4);
    DrawBoxShape(d, sh, true);
    return TRUE;
}

BOOL CDC::Pie(LPCRECT r, POINT a, POINT b) {
    return r && Pie(r->left, r->top, r->right, r->bottom, a.x, a.y, b.x, b.y);
}

BOOL CDC::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    DCImpl* d = Impl();
    if (!d)
        return FALSE;
    d->Update();
    ShapeArgs sh = BoxShape(d, ShapeKind::Chord, x1, y1, x2, y2);
    ArcPoints(d, sh, x3, y3, x4, y4);
    DrawBoxShape(d, sh, true);
    return TRUE;
}

BOOL CDC::Chord(LPCRECT r, POINT a, POINT b) {
    return r && Chord(r->left, r->top, r->right, r->bottom, a.x, a.y, b.x, b.y);
}

// ---- rectangles and regions ----

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush) {
    DCImpl* d = Impl();
    auto b = DataOf<BrushData>(pBrush, OBJ_BRUSH);
    if (!d || !lpRect || !b || !d->CanDraw())
        return;
    // PATCOPY is used whatever raster operation is set in the DC.
    d->PatRectDevice(d->ToDevice(*lpRect), PATCOPY, b.get());
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
    DCImpl* d = Impl();
    if (!d || !lpRect)
        return;
    // As the class library does it: the background colour becomes clr and the rectangle is filled with it.
    d->s.bkColor = clr & 0xFFFFFF;
    // The background colour has already been changed by now and stays changed even if nothing can
    // be drawn.
    if (!d->CanDraw())
        return;
    d->FillRectDevice(d->ToDevice(*lpRect), ToPixel(clr));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    RECT r{x, y, AddC(x, cx), AddC(y, cy)};
    FillSolidRect(&r, clr);
}

void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush) {
    DCImpl* d = Impl();
    auto b = DataOf<BrushData>(pBrush, OBJ_BRUSH);
    if (!d || !lpRect || !b || !d->CanDraw())
        return;
    RECT r = d->ToDevice(*lpRect);
    if (Empty(r))
        return;
    // The frame is one device pixel thick. Top and bottom rows take the corners, and the two sides
    // are shortened by a pixel at each end.
    d->PatRectDevice(RECT{r.left, r.top, r.right, r.top + 1}, PATCOPY, b.get());
    d->PatRectDevice(RECT{r.left, r.bottom - 1, r.right, r.bottom}, PATCOPY, b.get());
    d->PatRectDevice(RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, PATCOPY, b.get());
    d->PatRectDevice(RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, PATCOPY, b.get());
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    if (lpRect)
        Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clrTopLeft,
                   clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    // Top and left edges in the first colour, right and bottom in the second (which owns the corners it shares).
    FillSolidRect(x, y, AddC(cx, -1), 1, clrTopLeft);
    FillSolidRect(x, y, 1, AddC(cy, -1), clrTopLeft);
    FillSolidRect(AddC(x, cx) - 1, y, 1, cy, clrBottomRight);
    // Each of these fills also sets the DC's background colour, so it is left at clrBottomRight.
    FillSolidRect(x, AddC(y, cy) - 1, cx, 1, clrBottomRight);
}

void CDC::InvertRect(LPCRECT lpRect) {
    DCImpl* d = Impl();
    if (!d || !lpRect || !d->CanDraw())
        return;
    // This operation needs no pattern, so no brush is passed. A second call brings the colours
    // back.
    d->PatRectDevice(d->ToDevice(*lpRect), DSTINVERT, nullptr);
}

void CDC::DrawFocusRect(LPCRECT lpRect) {
    DCImpl* d = Impl();
    if (!d || !lpRect || !d->CanDraw())
        return;
    RECT r = d->ToDevice(*lpRect);
    if (Empty(r))
        return;
    // A dotted frame inverted on every other pixel: drawing it twice removes it. Only the part inside the
    // clip box is walked.
    auto dot = [&](int x, int y) {
        // The parity of the device position picks the dots, so the same rectangle hits the same
        // pixels again, and XOR with white undoes itself.
        if (((x + y) & 1) == 0)
            d->PutPixelRop(x, y, 0xFFFFFFFFu, R2_XORPEN);
    };
    const RECT& box = d->clipBox;
    const int x0 = std::max<int>(r.left, box.left - 1), x1 = std::min<int>(r.right, box.right + 1);
    // The side columns start one row below the top and end one above the bottom, because the rows
    // have already dotted the corners and a second XOR would erase them.
    const int y0 = std::max<int>(r.top + 1, box.top - 1), y1 = std::min<int>(r.bottom - 1, box.bottom + 1);
    for (int x = x0; x < x1; ++x) {
        dot(x, r.top);
        // In a rectangle one pixel high both rows are the same, and dotting it twice would leave
        // nothing.
        if (r.bottom - 1 > r.top)
            dot(x, r.bottom - 1);
    }
    for (int y = y0; y < y1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left)
            dot(r.right - 1, y);
    }
}

BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) {
    DCImpl* d = Impl();
    if (!d)
        return FALSE;
    if (d->CanDraw())
        d->PatRectDevice(d->ToDevice(RECT{x, y, AddC(x, nWidth), AddC(y, nHeight)}), dwRop, d->s.brush.get());
    return TRUE;
}

namespace {

// Converts a region's rectangles to device pixels one by one. An object without region data gives
// an empty list, so the callers then draw nothing.
std::vector<RECT> DeviceRects(DCImpl* d, CRgn* rgn) {
    auto r = DataOf<RegionData>(rgn, OBJ_REGION);
    std::vector<RECT> out;
    if (!r)
        return out;
    d->Update();
    for (const RECT& q : r->rects)
        out.push_back(d->ToDevice(q));
    return out;
}

} // namespace

BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush) {
    DCImpl* d = Impl();
    auto b = DataOf<BrushData>(pBrush, OBJ_BRUSH);
    if (!d || !b || !pRgn)
        return FALSE;
    for (const RECT& r : DeviceRects(d, pRgn))
        d->PatRectDevice(r, PATCOPY, b.get());
    return TRUE;
}

BOOL CDC::FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight) {
    DCImpl* d = Impl();
    auto b = DataOf<BrushData>(pBrush, OBJ_BRUSH);
    if (!d || !b || !pRgn)
        return FALSE;
    std::vector<RECT> rects = DeviceRects(d, pRgn);
    // The frame is at least one device pixel thick, even if the scaled size comes out as zero.
    int w = std::max(1, d->ScaleX(nWidth)), h = std::max(1, d->ScaleY(nHeight));
    // The frame is the region less the region eroded by (w, h).
    std::vector<RECT> inner = rects;
    // A pixel stays in inner only if the region also covers the pixels w to its left and right and
    // h above and below. For columns 0 to 10 and w = 2, the shifted copies 2 to 12 and -2 to 8
    // leave 2 to 8, so the frame is 0 to 2 and 8 to 10.
    inner = RegionCombine(inner, RegionOffset(rects, w, 0), RGN_AND);
    inner = RegionCombine(inner, RegionOffset(rects, -w, 0), RGN_AND);
    inner = RegionCombine(inner, RegionOffset(rects, 0, h), RGN_AND);
    inner = RegionCombine(inner, RegionOffset(rects, 0, -h), RGN_AND);
    for (const RECT& r : RegionCombine(rects, inner, RGN_DIFF))
        d->PatRectDevice(r, PATCOPY, b.get());
    return TRUE;
}

BOOL CDC::PaintRgn(CRgn* pRgn) {
    DCImpl* d = Impl();
    if (!d || !pRgn)
        return FALSE;
    // Uses the brush selected in the DC; PatRectDevice draws nothing if that is missing or null.
    for (const RECT& r : DeviceRects(d, pRgn))
        d->PatRectDevice(r, PATCOPY, d->s.brush.get());
    return TRUE;
}

BOOL CDC::InvertRgn(CRgn* pRgn) {
    DCImpl* d = Impl();
    if (!d || !pRgn)
        return FALSE;
    // The rectangles must not overlap in device pixels, because a pixel inverted twice is back at
    // its old colour.
    for (const RECT& r : DeviceRects(d, pRgn))
        d->PatRectDevice(r, DSTINVERT, nullptr);
    return TRUE;
}

// ---- pixels ----

COLORREF CDC::GetPixel(int x, int y) const {
    DCImpl* d = Impl();
    if (!d || !d->CanDraw())
        return CLR_INVALID;
    POINT p = d->ToDevice(x, y);
    // A pixel outside the clip is reported as invalid even if the bitmap has it; the test also
    // keeps the index below in range.
    if (!RegionContains(d->clipRects, p.x, p.y))
        return CLR_INVALID;
    return ToColorRef(d->s.bitmap->bits[static_cast<std::size_t>(p.y) * d->s.bitmap->width + p.x]);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF crColor) {
    DCImpl* d = Impl();
    if (!d || !d->CanDraw())
        return CLR_INVALID;
    POINT p = d->ToDevice(x, y);
    if (!RegionContains(d->clipRects, p.x, p.y))
        return CLR_INVALID;
    // Stored directly, without the DC's raster operation.
    d->s.bitmap->bits[static_cast<std::size_t>(p.y) * d->s.bitmap->width + p.x] = ToPixel(crColor);
    return crColor & 0xFFFFFF;
}

BOOL CDC::SetPixelV(int x, int y, COLORREF crColor) {
    // SetPixel returns a colour cut to 24 bits on success, which cannot equal CLR_INVALID with its
    // top byte set, so white is not taken for a failure.
    return SetPixel(x, y, crColor) != CLR_INVALID;
}
