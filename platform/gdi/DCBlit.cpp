// CDC block transfers: BitBlt and StretchBlt with raster operations, TransparentBlt and AlphaBlend.

#include <algorithm>
#include <cstring>

#include <QImage>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gdi/GdiInternal.h"

using namespace gdi;

namespace {

inline std::uint32_t Div255(std::uint32_t v) {
    return (v + 128 + ((v + 128) >> 8)) >> 8;
}

// A source: pixels of a bitmap (or a private copy when source and destination share a bitmap).
struct Source {
    const std::uint32_t* bits = nullptr;
    int width = 0, height = 0;
    std::vector<std::uint32_t> copy;
};

bool MakeSource(DCImpl* dst, DCImpl* src, Source& out) {
    if (!src)
        return false;
    src->Update();
    BitmapData* bm = src->s.bitmap.get();
    if (!bm || !bm->bits)
        return false;
    out.width = bm->width;
    out.height = bm->height;
    if (dst->s.bitmap.get() == bm) {
        out.copy.assign(bm->bits.get(), bm->bits.get() + static_cast<std::size_t>(bm->width) * bm->height);
        out.bits = out.copy.data();
    } else {
        out.bits = bm->bits.get();
    }
    return true;
}

// Destination and source rectangles in device pixels, with mirroring when the signs of the sizes differ.
struct Mapping {
    int dx0, dy0, dw, dh; // destination, positive sizes
    int sx0, sy0, sw, sh; // source, positive sizes
    bool flipX, flipY;
};

bool MakeMapping(DCImpl* d, DCImpl* s, int x, int y, int w, int h, int xs, int ys, int ws, int hs, Mapping& m) {
    POINT a = d->ToDevice(x, y), b = d->ToDevice(AddC(x, w), AddC(y, h));
    POINT sa = s ? s->ToDevice(xs, ys) : POINT{xs, ys},
          sb = s ? s->ToDevice(AddC(xs, ws), AddC(ys, hs)) : POINT{AddC(xs, ws), AddC(ys, hs)};
    int dw = b.x - a.x, dh = b.y - a.y, sw = sb.x - sa.x, sh = sb.y - sa.y;
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0)
        return false;
    m.flipX = (dw < 0) != (sw < 0);
    m.flipY = (dh < 0) != (sh < 0);
    m.dx0 = std::min(a.x, b.x);
    m.dy0 = std::min(a.y, b.y);
    m.dw = std::abs(dw);
    m.dh = std::abs(dh);
    m.sx0 = std::min(sa.x, sb.x);
    m.sy0 = std::min(sa.y, sb.y);
    m.sw = std::abs(sw);
    m.sh = std::abs(sh);
    return true;
}

// Source column or row for a destination offset u (nearest pixel centre).
inline int SrcIndex(int u, int dlen, int slen, bool flip) {
    int i = static_cast<int>(((2LL * u + 1) * slen) / (2LL * dlen));
    return flip ? slen - 1 - i : i;
}

// Calls f(dstPixel&, srcPixel, deviceX, deviceY) for every destination pixel inside the clip whose source
// pixel lies inside the source bitmap; an unscaled, unflipped piece of a row goes to run(dstPixels, srcPixels, count)
// at once.
template <class F, class R> void ForEachPixel(DCImpl* d, const Source& src, const Mapping& m, F&& f, R&& run) {
    RECT dr{m.dx0, m.dy0, AddC(m.dx0, m.dw), AddC(m.dy0, m.dh)};
    // Source columns of the visible destination columns only.
    const RECT vis = Intersect(dr, d->clipBox);
    if (Empty(vis))
        return;
    std::uint32_t* bits = d->s.bitmap->bits.get();
    const int stride = d->s.bitmap->width;
    std::vector<int> cols(static_cast<std::size_t>(vis.right - vis.left));
    for (int x = vis.left; x < vis.right; ++x)
        cols[static_cast<std::size_t>(x - vis.left)] = m.sx0 + SrcIndex(x - m.dx0, m.dw, m.sw, m.flipX);
    const bool straight = m.dw == m.sw && !m.flipX;
    for (const RECT& c : d->clipRects) {
        RECT q = Intersect(vis, c);
        if (Empty(q))
            continue;
        for (int y = q.top; y < q.bottom; ++y) {
            int sy = m.sy0 + SrcIndex(y - m.dy0, m.dh, m.sh, m.flipY);
            if (sy < 0 || sy >= src.height)
                continue;
            const std::uint32_t* srow = src.bits + static_cast<std::size_t>(sy) * src.width;
            std::uint32_t* drow = bits + static_cast<std::size_t>(y) * stride;
            // Unscaled and unflipped, a row's source columns follow each other: walked without the lookups.
            const int first = cols[static_cast<std::size_t>(q.left - vis.left)];
            const int last = cols[static_cast<std::size_t>(q.right - 1 - vis.left)];
            if (straight && first >= 0 && last < src.width) {
                run(drow + q.left, srow + first, q.right - q.left);
                continue;
            }
            for (int x = q.left; x < q.right; ++x) {
                int sx = cols[static_cast<std::size_t>(x - vis.left)];
                if (sx < 0 || sx >= src.width)
                    continue;
                f(drow[x], srow[sx], x, y);
            }
        }
    }
}

template <class F> void ForEachPixel(DCImpl* d, const Source& src, const Mapping& m, F&& f) {
    const int stride = d->s.bitmap->width;
    std::uint32_t* bits = d->s.bitmap->bits.get();
    ForEachPixel(d, src, m, f, [&](std::uint32_t* dp, const std::uint32_t* sp, int count) {
        const std::ptrdiff_t offset = dp - bits;
        const int x0 = static_cast<int>(offset % stride), y = static_cast<int>(offset / stride);
        for (int i = 0; i < count; ++i)
            f(dp[i], sp[i], x0 + i, y);
    });
}

// A premultiplied source pixel scaled by the constant alpha sca, over the destination pixel.
inline std::uint32_t BlendPremultiplied(std::uint32_t dp, std::uint32_t sp, std::uint32_t sca) {
    std::uint32_t out = 0;
    std::uint32_t sa = Div255(((sp >> 24) & 0xFF) * sca);
    std::uint32_t inv = 255 - sa;
    for (int shift = 0; shift < 32; shift += 8) {
        std::uint32_t sc = shift == 24 ? sa : Div255(((sp >> shift) & 0xFF) * sca);
        std::uint32_t dc = (dp >> shift) & 0xFF;
        std::uint32_t v = std::min<std::uint32_t>(255, sc + Div255(dc * inv));
        out |= v << shift;
    }
    return out;
}

// A row of a premultiplied source at full constant alpha: opaque pixels are copied and empty ones leave the target,
// the rest blends (image strips are mostly one or the other), four at a time where four are alike. The same pixels
// as the blend.
void BlendPremultipliedRow(std::uint32_t* dp, const std::uint32_t* sp, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(four, alpha), alpha)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + i), four);
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(four, zero)) == 0xFFFF)
            continue;
        for (int k = i; k < i + 4; ++k)
            if ((sp[k] >> 24) == 255)
                dp[k] = sp[k];
            else if (sp[k] != 0)
                dp[k] = BlendPremultiplied(dp[k], sp[k], 255);
    }
#endif
    for (; i < count; ++i)
        if ((sp[i] >> 24) == 255)
            dp[i] = sp[i];
        else if (sp[i] != 0)
            dp[i] = BlendPremultiplied(dp[i], sp[i], 255);
}

bool Blit(DCImpl* d, DCImpl* s, int x, int y, int w, int h, int xs, int ys, int ws, int hs, DWORD rop) {
    if (!d)
        return false;
    d->Update();
    if (!RopUsesSource(rop)) {
        if (d->CanDraw())
            d->PatRectDevice(d->ToDevice(RECT{x, y, AddC(x, w), AddC(y, h)}), rop, d->s.brush.get());
        return true;
    }
    Source src;
    if (!MakeSource(d, s, src))
        return false;
    Mapping m;
    if (!MakeMapping(d, s, x, y, w, h, xs, ys, ws, hs, m))
        return true;
    if (!d->CanDraw())
        return true;
    unsigned index = (rop >> 16) & 0xFF;
    const bool sameSize = m.dw == m.sw && m.dh == m.sh && !m.flipX && !m.flipY;
    if (sameSize && index == 0xCC) {
        // Plain copy: whole rows, alpha included.
        RECT dr{m.dx0, m.dy0, m.dx0 + m.dw, m.dy0 + m.dh};
        RECT srcBounds{m.dx0 - m.sx0, m.dy0 - m.sy0, m.dx0 - m.sx0 + src.width, m.dy0 - m.sy0 + src.height};
        dr = Intersect(dr, srcBounds);
        std::uint32_t* bits = d->s.bitmap->bits.get();
        const int stride = d->s.bitmap->width;
        for (const RECT& c : d->clipRects) {
            RECT q = Intersect(dr, c);
            if (Empty(q))
                continue;
            if (q.left == 0 && q.right == stride && stride == src.width && m.sx0 == m.dx0) {
                // Whole rows of two bitmaps of one width: one block, which a large copy writes past the caches.
                std::memmove(bits + static_cast<std::size_t>(q.top) * stride,
                             src.bits + static_cast<std::size_t>(q.top - m.dy0 + m.sy0) * src.width,
                             static_cast<std::size_t>(q.bottom - q.top) * stride * 4);
                continue;
            }
            for (int yy = q.top; yy < q.bottom; ++yy) {
                const std::uint32_t* srow =
                    src.bits + static_cast<std::size_t>(yy - m.dy0 + m.sy0) * src.width + (q.left - m.dx0 + m.sx0);
                std::memmove(bits + static_cast<std::size_t>(yy) * stride + q.left, srow,
                             static_cast<std::size_t>(q.right - q.left) * 4);
            }
        }
        return true;
    }
    // Halftone scaling of a source part lying inside the source bitmap, to a size worth smoothing.
    constexpr int kMaxSmoothSide = 8192;
    if (!sameSize && index == 0xCC && d->s.stretchMode == HALFTONE && m.sx0 >= 0 && m.sy0 >= 0 &&
        m.sx0 + m.sw <= src.width && m.sy0 + m.sh <= src.height && m.dw <= kMaxSmoothSide && m.dh <= kMaxSmoothSide) {
        // Smooth scaling of the source part, then a plain copy.
        QImage part(reinterpret_cast<const uchar*>(src.bits), src.width, src.height, src.width * 4,
                    QImage::Format_ARGB32_Premultiplied);
        QImage scaled = part.copy(m.sx0, m.sy0, m.sw, m.sh)
                            .mirrored(m.flipX, m.flipY)
                            .scaled(m.dw, m.dh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        Source ss;
        ss.width = scaled.width();
        ss.height = scaled.height();
        ss.copy.resize(static_cast<std::size_t>(ss.width) * ss.height);
        for (int yy = 0; yy < ss.height; ++yy)
            std::memcpy(ss.copy.data() + static_cast<std::size_t>(yy) * ss.width, scaled.constScanLine(yy),
                        static_cast<std::size_t>(ss.width) * 4);
        ss.bits = ss.copy.data();
        Mapping mm{m.dx0, m.dy0, m.dw, m.dh, 0, 0, m.dw, m.dh, false, false};
        ForEachPixel(d, ss, mm, [](std::uint32_t& dp, std::uint32_t sp, int, int) { dp = sp; });
        return true;
    }
    const BrushData* brush = d->s.brush.get();
    bool usesPattern = RopUsesPattern(rop);
    if (usesPattern && (!brush || brush->style == BS_NULL))
        return true;
    std::uint32_t solid = usesPattern && brush->style == BS_SOLID ? ToPixel(brush->color) : 0;
    const DCState& st = d->s;
    ForEachPixel(d, src, m, [&](std::uint32_t& dp, std::uint32_t sp, int px, int py) {
        switch (index) {
        case 0xCC:
            dp = sp;
            break; // SRCCOPY
        case 0xEE:
            dp = (sp | dp) | 0xFF000000u;
            break; // SRCPAINT
        case 0x88:
            dp = (sp & dp) | 0xFF000000u;
            break; // SRCAND
        case 0x66:
            dp = (sp ^ dp) | 0xFF000000u;
            break; // SRCINVERT
        case 0x33:
            dp = ~sp | 0xFF000000u;
            break; // NOTSRCCOPY
        default: {
            std::uint32_t p = solid;
            if (usesPattern && brush->style != BS_SOLID) {
                // Pattern pixel of a hatch or pattern brush at this device position.
                int bx = px - st.brushOrg.x, by = py - st.brushOrg.y;
                if (brush->style == BS_PATTERN) {
                    int u = bx % brush->pw, v = by % brush->ph;
                    p = brush->pattern[static_cast<std::size_t>(v < 0 ? v + brush->ph : v) * brush->pw +
                                       (u < 0 ? u + brush->pw : u)];
                } else {
                    p = ToPixel(brush->color);
                }
            }
            dp = Rop3(index, p, sp, dp) | 0xFF000000u;
        }
        }
    });
    return true;
}

} // namespace

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop) {
    DCImpl* s = ImplOf(pSrcDC);
    if (s) {
        s->Update();
        // The source size in the source's own logical units equals the destination's in device pixels.
        DCImpl* d = Impl();
        if (!d)
            return FALSE;
        d->Update();
        POINT a = d->ToDevice(x, y), b = d->ToDevice(AddC(x, nWidth), AddC(y, nHeight));
        POINT sa = s->ToDevice(xSrc, ySrc);
        POINT sb{AddC(sa.x, b.x - a.x), AddC(sa.y, b.y - a.y)};
        if (s->translateOnly && d->translateOnly)
            return Blit(d, s, x, y, nWidth, nHeight, xSrc, ySrc, nWidth, nHeight, dwRop) ? TRUE : FALSE;
        POINT se = s->ToLogical(sb.x, sb.y);
        return Blit(d, s, x, y, nWidth, nHeight, xSrc, ySrc, se.x - xSrc, se.y - ySrc, dwRop) ? TRUE : FALSE;
    }
    return Blit(Impl(), nullptr, x, y, nWidth, nHeight, xSrc, ySrc, nWidth, nHeight, dwRop) ? TRUE : FALSE;
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop) {
    return Blit(Impl(), ImplOf(pSrcDC), x, y, nWidth, nHeight, xSrc, ySrc, nSrcWidth, nSrcHeight, dwRop) ? TRUE : FALSE;
}

BOOL CDC::TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc, int ySrc,
                         int nSrcWidth, int nSrcHeight, UINT crTransparent) {
    DCImpl* d = Impl();
    DCImpl* s = ImplOf(pSrcDC);
    if (!d || !s || nDestWidth < 0 || nDestHeight < 0 || nSrcWidth < 0 || nSrcHeight < 0)
        return FALSE;
    d->Update();
    Source src;
    if (!MakeSource(d, s, src))
        return FALSE;
    Mapping m;
    if (!MakeMapping(d, s, xDest, yDest, nDestWidth, nDestHeight, xSrc, ySrc, nSrcWidth, nSrcHeight, m))
        return TRUE;
    if (!d->CanDraw())
        return TRUE;
    const std::uint32_t key = ToPixel(crTransparent) & 0xFFFFFFu;
    ForEachPixel(d, src, m, [key](std::uint32_t& dp, std::uint32_t sp, int, int) {
        if ((sp & 0xFFFFFFu) != key)
            dp = sp | 0xFF000000u;
    });
    return TRUE;
}

BOOL CDC::AlphaBlend(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc, int ySrc,
                     int nSrcWidth, int nSrcHeight, BLENDFUNCTION blend) {
    DCImpl* d = Impl();
    DCImpl* s = ImplOf(pSrcDC);
    if (!d || !s || blend.BlendOp != AC_SRC_OVER || nDestWidth < 0 || nDestHeight < 0 || nSrcWidth < 0 ||
        nSrcHeight < 0)
        return FALSE;
    d->Update();
    s->Update();
    Source src;
    if (!MakeSource(d, s, src))
        return FALSE;
    // The source rectangle must lie inside the source bitmap.
    RECT sr = s->ToDevice(RECT{xSrc, ySrc, AddC(xSrc, nSrcWidth), AddC(ySrc, nSrcHeight)});
    if (sr.left < 0 || sr.top < 0 || sr.right > src.width || sr.bottom > src.height)
        return FALSE;
    Mapping m;
    if (!MakeMapping(d, s, xDest, yDest, nDestWidth, nDestHeight, xSrc, ySrc, nSrcWidth, nSrcHeight, m))
        return TRUE;
    if (!d->CanDraw())
        return TRUE;
    const std::uint32_t sca = blend.SourceConstantAlpha;
    if (blend.AlphaFormat & AC_SRC_ALPHA) {
        // Premultiplied source: scale it by the constant alpha, then dst = src + dst * (1 - srcAlpha).
        auto pixel = [sca](std::uint32_t& dp, std::uint32_t sp, int, int) {
            // At full constant alpha an opaque source pixel is copied and an empty one leaves the target: the
            // same pixels as the blend, without its arithmetic.
            if (sca == 255 && (sp >> 24) == 255)
                dp = sp;
            else if (sca != 255 || sp != 0)
                dp = BlendPremultiplied(dp, sp, sca);
        };
        if (sca == 255)
            ForEachPixel(d, src, m, pixel, BlendPremultipliedRow);
        else
            ForEachPixel(d, src, m, pixel);
    } else {
        ForEachPixel(d, src, m, [sca](std::uint32_t& dp, std::uint32_t sp, int, int) {
            std::uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                std::uint32_t sc = (sp >> shift) & 0xFF, dc = (dp >> shift) & 0xFF;
                out |= Div255(sc * sca + dc * (255 - sca)) << shift;
            }
            dp = out;
        });
    }
    return TRUE;
}
