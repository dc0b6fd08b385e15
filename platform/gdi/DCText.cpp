// CDC text: TextOut, ExtTextOut, DrawText with its DT_ formats, measuring and metrics.
// Glyphs are rendered once per font face and size into coverage masks and blended into the bitmap here;
// rotated text (escapement) is drawn through a Qt painter.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <QFont>
#include <QPainter>
#include <QString>

#include "platform/DrawnText.h"
#include "platform/gdi/FontFace.h"
#include "platform/gdi/GdiInternal.h"

using namespace gdi;

thread_local HWND gdi::paintingWindow = nullptr;

namespace {

std::mutex g_drawnTextMutex;
std::function<void(const DrawnTextRun&)> g_drawnTextListener;
std::atomic<bool> g_drawnTextOn{false};

// The colour most pixels of the box have in the bitmap (the box limited to the bitmap); black for an empty box.
COLORREF CommonColourIn(const BitmapData* b, RECT r) {
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, b->width);
    r.bottom = std::min<LONG>(r.bottom, b->height);
    std::unordered_map<std::uint32_t, int> counts;
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x)
            ++counts[b->bits[static_cast<std::size_t>(y) * b->width + x] | 0xFF000000u];
    std::uint32_t best = 0;
    int most = 0;
    for (const auto& [pixel, n] : counts)
        if (n > most) {
            best = pixel;
            most = n;
        }
    return ToColorRef(best);
}

void ReportRun(DCImpl* d, const char16_t* s, int n, const RECT& box, const RECT& limit) {
    DrawnTextRun run{CString(s, n), box, RECT{0, 0, 0, 0}, d->s.textColor, d->s.bkColor, paintingWindow};
    RECT shown = Intersect(Intersect(box, limit), d->clipBox);
    if (shown.right > shown.left && shown.bottom > shown.top)
        run.shown = shown;
    if (d->s.bkMode != OPAQUE)
        run.paper = CommonColourIn(d->Bitmap(), box);
    std::lock_guard<std::mutex> lock(g_drawnTextMutex);
    if (g_drawnTextListener)
        g_drawnTextListener(run);
}

int Length(LPCTSTR s, int n) {
    if (!s)
        return 0;
    if (n >= 0)
        return n;
    int k = 0;
    while (s[k])
        ++k;
    return k;
}

// The device height a font is drawn at in this DC.
FontFace* Face(DCImpl* d) {
    d->Update();
    FontData* f = d->s.font.get();
    int h = f->lf.lfHeight;
    if (!d->translateOnly && h != 0)
        h = (h < 0 ? -1 : 1) * std::max(1, d->ScaleY(h));
    // Larger than any screen: kept at a size that can still be rendered.
    constexpr int kMaxFontPixels = 2048;
    h = std::clamp(h, -kMaxFontPixels, kMaxFontPixels);
    if (f->face && f->faceHeight == h) // the face last used (FaceFor's own first answer, without a copy)
        return f->face.get();
    return FaceFor(f, h).get();
}

int Measure(FontFace* face, const char16_t* s, int n, bool expandTabs = false, int x0 = 0) {
    int w = 0;
    for (int i = 0; i < n;) {
        char32_t c = NextCodePoint(s, n, i);
        if (c == u'\t' && expandTabs) {
            int tab = 8 * face->aveCharWidth;
            w = ((x0 + w) / tab + 1) * tab - x0;
            continue;
        }
        w += face->Advance(c);
    }
    return w;
}

// Where a line of text starts across its box (DT_CENTER, DT_RIGHT, else left), and where a single line
// stands down it (DT_VCENTER, DT_BOTTOM, else top).
inline int LineLeft(UINT nFormat, const RECT& box, int width) {
    if (nFormat & DT_CENTER)
        return box.left + (box.right - box.left - width) / 2;
    return (nFormat & DT_RIGHT) ? box.right - width : box.left;
}
inline int SingleLineTop(UINT nFormat, const RECT& box, int lineH) {
    if (nFormat & DT_VCENTER)
        return box.top + (box.bottom - box.top - lineH) / 2;
    return (nFormat & DT_BOTTOM) ? box.bottom - lineH : box.top;
}

#if defined(__SSE2__)
// Blends four pixels with the colour (its channels widened to 16 bits) by their weights: for each channel
// (colour * weight + dest * (256 - weight)) >> 8, which is what the pixel-by-pixel blend below gives.
inline void BlendFour(std::uint32_t* p, const std::uint16_t* w01, const std::uint16_t* w23, __m128i c16) {
    const __m128i zero = _mm_setzero_si128(), k256 = _mm_set1_epi16(256);
    const __m128i a01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w01));
    const __m128i a23 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w23));
    const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i dlo = _mm_unpacklo_epi8(dst, zero), dhi = _mm_unpackhi_epi8(dst, zero);
    const __m128i rlo =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(c16, a01), _mm_mullo_epi16(dlo, _mm_sub_epi16(k256, a01))), 8);
    const __m128i rhi =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(c16, a23), _mm_mullo_epi16(dhi, _mm_sub_epi16(k256, a23))), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(rlo, rhi));
}

// Blends a glyph's octets placed at (left, top), four pixels at a time.
void BlendOctets(std::uint32_t* bits, int stride, const Glyph& g, int left, int top, __m128i c16) {
    std::uint32_t* origin = bits + static_cast<std::ptrdiff_t>(top) * stride + left;
    for (const GlyphOctet& o : g.octets) {
        std::uint32_t* p = origin + static_cast<std::ptrdiff_t>(o.y) * stride + o.x;
        BlendFour(p, o.weight, o.weight + 16, c16);
        if (o.pixels > 4)
            BlendFour(p + 4, o.weight + 8, o.weight + 24, c16);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same, eight pixels at a time, for processors with AVX2 (the same arithmetic, so the same pixels).
__attribute__((target("avx2"))) void BlendOctetsAvx2(std::uint32_t* bits, int stride, const Glyph& g, int left, int top,
                                                     __m128i c16) {
    const __m256i zero = _mm256_setzero_si256(), k256 = _mm256_set1_epi16(256);
    const __m256i c = _mm256_broadcastsi128_si256(c16);
    std::uint32_t* origin = bits + static_cast<std::ptrdiff_t>(top) * stride + left;
    for (const GlyphOctet& o : g.octets) {
        // All eight pixels, whatever the octet's count (those past it weigh zero): no branch to mispredict.
        std::uint32_t* p = origin + static_cast<std::ptrdiff_t>(o.y) * stride + o.x;
        // Per 128-bit half: pixels 0 1 (low) and 2 3 (high) of the first four, 4 5 and 6 7 of the second.
        const __m256i alo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o.weight));
        const __m256i ahi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o.weight + 16));
        const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i dlo = _mm256_unpacklo_epi8(dst, zero), dhi = _mm256_unpackhi_epi8(dst, zero);
        const __m256i rlo = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(c, alo), _mm256_mullo_epi16(dlo, _mm256_sub_epi16(k256, alo))), 8);
        const __m256i rhi = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(c, ahi), _mm256_mullo_epi16(dhi, _mm256_sub_epi16(k256, ahi))), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_packus_epi16(rlo, rhi));
    }
}

// Whether the processor (and the system, which must save its registers) runs AVX2 code; asked once.
bool HasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
#endif
#endif

// Blends a glyph's coverage mask (one inked span per row) placed at (left, top) with the colour into the bitmap,
// inside the clip rectangles and `limit`.
void BlendMask(DCImpl* d, const Glyph& g, int left, int top, std::uint32_t color, const RECT& limit) {
    const int w = g.w, h = g.h;
    if (w == 0 || h == 0)
        return;
    RECT gr{left, top, left + w, top + h};
    gr = Intersect(gr, limit);
    if (Empty(gr))
        return;
    std::uint32_t* bits = d->s.bitmap->bits.get();
    const int stride = d->s.bitmap->width;
#if defined(__SSE2__)
    const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), _mm_setzero_si128());
    // The common case, a glyph whose octets lie wholly inside the limit and one clip rectangle: octet by octet,
    // with no clipping. (Clip rectangles lie inside the bitmap, so the octets' pixels do too.)
    const RECT blendBox{left, top, left + g.blendW, top + h};
    if (Covers(limit, blendBox))
        for (const RECT& c : d->clipRects)
            if (Covers(c, blendBox)) {
#if defined(__x86_64__) && defined(__GNUC__)
                if (HasAvx2()) {
                    BlendOctetsAvx2(bits, stride, g, left, top, c16);
                    return;
                }
#endif
                BlendOctets(bits, stride, g, left, top, c16);
                return;
            }
#endif
    const std::uint8_t* coverage = g.coverage.data();
    const std::uint16_t* spans = g.spans.data();
    // Blended two channels at a time (red and blue, then green), with the coverage scaled to 0..256 so that
    // full coverage gives the colour and none leaves the pixel.
    const std::uint32_t crb = color & 0x00FF00FFu, cg = color & 0x0000FF00u;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), k256 = _mm_set1_epi16(256),
                  opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
#endif
    for (const RECT& c : d->clipRects) {
        RECT q = Intersect(gr, c);
        if (Empty(q))
            continue;
        for (int y = q.top; y < q.bottom; ++y) {
            const int gy = y - top;
            const std::uint8_t* cov = coverage + static_cast<std::size_t>(gy) * w - left;
            std::uint32_t* row = bits + static_cast<std::size_t>(y) * stride;
            // Only the inked span of the row.
            const int x0 = std::max<int>(q.left, left + spans[2 * gy]);
            const int x1 = std::min<int>(q.right, left + spans[2 * gy + 1]);
            int x = x0;
#if defined(__SSE2__)
            // Four pixels at a time: channels widened to 16 bits, (colour * a + dest * (256 - a)) >> 8.
            for (; x + 4 <= x1; x += 4) {
                std::uint32_t c4;
                std::memcpy(&c4, cov + x, 4);
                __m128i a16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(c4)), zero);
                a16 = _mm_add_epi16(a16, _mm_srli_epi16(a16, 7));
                const __m128i aa = _mm_unpacklo_epi16(a16, a16);
                const __m128i a01 = _mm_unpacklo_epi32(aa, aa), a23 = _mm_unpackhi_epi32(aa, aa);
                const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
                const __m128i dlo = _mm_unpacklo_epi8(dst, zero), dhi = _mm_unpackhi_epi8(dst, zero);
                const __m128i rlo = _mm_srli_epi16(
                    _mm_add_epi16(_mm_mullo_epi16(c16, a01), _mm_mullo_epi16(dlo, _mm_sub_epi16(k256, a01))), 8);
                const __m128i rhi = _mm_srli_epi16(
                    _mm_add_epi16(_mm_mullo_epi16(c16, a23), _mm_mullo_epi16(dhi, _mm_sub_epi16(k256, a23))), 8);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_or_si128(_mm_packus_epi16(rlo, rhi), opaque));
            }
#endif
            for (; x < x1; ++x) {
                const std::uint32_t a = cov[x] + (cov[x] >> 7), ia = 256 - a, dp = row[x];
                const std::uint32_t rb = ((crb * a + (dp & 0x00FF00FFu) * ia) >> 8) & 0x00FF00FFu;
                const std::uint32_t gg = ((cg * a + (dp & 0x0000FF00u) * ia) >> 8) & 0x0000FF00u;
                row[x] = 0xFF000000u | rb | gg;
            }
        }
    }
}

void FillDevice(DCImpl* d, RECT r, const RECT& limit, std::uint32_t pixel) {
    d->FillRectDevice(Intersect(r, limit), pixel);
}

// Draws a run of text with its cell's top-left at device (x, y). dx: optional advances (device pixels).
// underlineMask: optional flags per UTF-16 unit marking characters to underline (mnemonics).
// Returns the run's width.
int DrawRun(DCImpl* d, FontFace* face, int x, int y, const char16_t* s, int n, const RECT& limit,
            const int* dx = nullptr, const std::vector<bool>* underlineMask = nullptr, bool expandTabs = false,
            int knownWidth = -1) {
    int width = knownWidth;
    if (width < 0) {
        width = dx ? 0 : Measure(face, s, n, expandTabs);
        if (dx)
            for (int i = 0; i < n; ++i)
                width += dx[i];
    }
    if (!d->CanDraw())
        return width;
    if (g_drawnTextOn.load(std::memory_order_relaxed))
        ReportRun(d, s, n, RECT{x, y, x + width, y + face->height}, limit);
    if (d->s.bkMode == OPAQUE)
        FillDevice(d, RECT{x, y, x + width, y + face->height}, limit, ToPixel(d->s.bkColor));
    std::uint32_t color = ToPixel(d->s.textColor);
    int baseline = y + face->ascent;
    if (face->escapement != 0) {
        QPainter* p = d->Painter();
        if (!p)
            return width;
        p->save();
        p->setClipRect(QRect(limit.left, limit.top, limit.right - limit.left, limit.bottom - limit.top),
                       Qt::IntersectClip);
        p->translate(x, y);
        p->rotate(-face->escapement / 10.0);
        QFont f = face->Font();
        f.setUnderline(face->underline);
        f.setStrikeOut(face->strikeOut);
        p->setFont(f);
        p->setPen(QColor(GetRValue(d->s.textColor), GetGValue(d->s.textColor), GetBValue(d->s.textColor)));
        p->drawText(0, face->ascent, QString::fromUtf16(s, n));
        p->restore();
        return width;
    }
    int penX = x;
    for (int i = 0; i < n;) {
        int start = i;
        char32_t c = NextCodePoint(s, n, i);
        int adv;
        if (c == u'\t' && expandTabs) {
            int tab = 8 * face->aveCharWidth;
            adv = ((penX - x) / tab + 1) * tab - (penX - x);
        } else {
            adv = dx ? dx[start] + (i - start > 1 ? dx[start + 1] : 0) : face->Advance(c);
            const Glyph& g = face->GetGlyph(c);
            BlendMask(d, g, penX + g.left, baseline + g.top, color, limit);
        }
        if (underlineMask && (*underlineMask)[static_cast<std::size_t>(start)])
            FillDevice(d, RECT{penX, baseline + face->underlinePos, penX + adv, baseline + face->underlinePos + 1},
                       limit, color);
        penX += adv;
    }
    if (face->underline)
        FillDevice(d,
                   RECT{x, baseline + face->underlinePos, x + width, baseline + face->underlinePos + face->lineWidth},
                   limit, color);
    if (face->strikeOut)
        FillDevice(d,
                   RECT{x, baseline - face->strikeOutPos, x + width, baseline - face->strikeOutPos + face->lineWidth},
                   limit, color);
    return width;
}

const RECT kNoLimit{-(1 << 27), -(1 << 27), 1 << 27, 1 << 27};

} // namespace

void SetDrawnTextListener(std::function<void(const DrawnTextRun&)> listener) {
    std::lock_guard<std::mutex> lock(g_drawnTextMutex);
    g_drawnTextOn.store(static_cast<bool>(listener), std::memory_order_relaxed);
    g_drawnTextListener = std::move(listener);
}

BOOL CDC::TextOut(int x, int y, LPCTSTR lpszString, int nCount) {
    return ExtTextOut(x, y, 0, nullptr, lpszString, static_cast<UINT>(Length(lpszString, nCount)), nullptr);
}

BOOL CDC::TextOut(int x, int y, const CString& str) {
    return TextOut(x, y, str.GetString(), str.GetLength());
}

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount, LPINT lpDx) {
    DCImpl* d = Impl();
    if (!d)
        return FALSE;
    FontFace* face = Face(d);
    std::lock_guard<std::mutex> lock(face->mutex);
    int n = lpszString ? static_cast<int>(nCount) : 0;
    RECT limit = kNoLimit;
    if (lpRect) {
        RECT r = d->ToDevice(*lpRect);
        if (nOptions & ETO_OPAQUE)
            d->FillRectDevice(r, ToPixel(d->s.bkColor));
        if (nOptions & ETO_CLIPPED)
            limit = r;
    }
    if (n == 0)
        return TRUE;
    std::vector<int> dx;
    if (lpDx) {
        dx.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            dx[static_cast<std::size_t>(i)] = d->translateOnly ? lpDx[i] : d->ScaleX(lpDx[i]);
    }
    UINT align = d->s.textAlign;
    POINT p = (align & TA_UPDATECP) ? d->ToDevice(d->s.cur.x, d->s.cur.y) : d->ToDevice(x, y);
    int width = 0;
    if (lpDx)
        for (int v : dx)
            width += v;
    else
        width = Measure(face, lpszString, n);
    int left = p.x;
    if ((align & TA_CENTER) == TA_CENTER)
        left -= width / 2;
    else if (align & TA_RIGHT)
        left -= width;
    int top = p.y;
    if ((align & TA_BASELINE) == TA_BASELINE)
        top -= face->ascent;
    else if (align & TA_BOTTOM)
        top -= face->height;
    DrawRun(d, face, left, top, lpszString, n, limit, lpDx ? dx.data() : nullptr, nullptr, false, width);
    if (align & TA_UPDATECP) {
        int advance = (align & TA_CENTER) == TA_CENTER ? 0 : (align & TA_RIGHT) ? -width : width;
        POINT np = d->ToLogical(p.x + advance, p.y);
        d->s.cur.x = np.x;
    }
    return TRUE;
}

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, LPINT lpDxWidths) {
    return ExtTextOut(x, y, nOptions, lpRect, str.GetString(), static_cast<UINT>(str.GetLength()), lpDxWidths);
}

namespace {

bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

struct Line {
    int start, end; // [start, end) in the processed text
    int width;
    int consumed; // processed characters up to the start of the next line (the break included)
};

// Breaks [start, end) of one paragraph into lines of at most `limit` pixels at spaces and around CJK characters.
// A word longer than a line is cut only when cutWords is set (as an edit control does).
void WrapParagraph(FontFace* face, const std::u16string& t, int start, int end, int limit, bool cutWords,
                   bool expandTabs, std::vector<Line>& out) {
    int pos = start;
    if (pos == end) {
        out.push_back(Line{pos, pos, 0, pos});
        return;
    }
    while (pos < end) {
        int w = 0, i = pos, lastBreak = -1, lastBreakWidth = 0, resume = -1;
        while (i < end) {
            int ci = i;
            char32_t c = NextCodePoint(t.data(), end, i);
            int adv = (c == u'\t' && expandTabs) ? 8 * face->aveCharWidth : face->Advance(c);
            if (c == u' ' || c == u'\t') {
                // Break before the space; the line resumes after the run of spaces.
                lastBreak = ci;
                lastBreakWidth = w;
                int j = i;
                while (j < end && (t[static_cast<std::size_t>(j)] == u' ' || t[static_cast<std::size_t>(j)] == u'\t'))
                    ++j;
                resume = j;
            } else if (IsCjk(c) && ci > pos) {
                lastBreak = ci;
                lastBreakWidth = w;
                resume = ci;
            }
            if (w + adv > limit && ci > pos && c != u' ' && c != u'\t') {
                if (lastBreak > pos || (lastBreak == pos && resume > pos)) {
                    out.push_back(Line{pos, lastBreak, lastBreakWidth, resume});
                    pos = resume;
                } else if (cutWords) {
                    out.push_back(Line{pos, ci, w, ci});
                    pos = ci;
                } else {
                    // No break opportunity: the word runs on past the edge up to the next space.
                    int j = i;
                    int ww = w + adv;
                    while (j < end && t[static_cast<std::size_t>(j)] != u' ') {
                        char32_t c2 = NextCodePoint(t.data(), end, j);
                        ww += face->Advance(c2);
                    }
                    int k = j;
                    while (k < end && t[static_cast<std::size_t>(k)] == u' ')
                        ++k;
                    out.push_back(Line{pos, j, ww, k});
                    pos = k;
                }
                goto nextLine;
            }
            w += adv;
        }
        {
            // The rest fits; trailing spaces are not part of the line.
            int e = end;
            int ww = w;
            while (e > pos && t[static_cast<std::size_t>(e - 1)] == u' ') {
                --e;
                ww -= face->Advance(u' ');
            }
            out.push_back(Line{pos, e, ww, end});
            pos = end;
        }
    nextLine:;
    }
}

} // namespace

int CDC::DrawTextEx(LPTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat, LPDRAWTEXTPARAMS lpDTParams) {
    DCImpl* d = Impl();
    if (!d || !lpRect)
        return 0;
    int n = Length(lpszString, nCount);
    FontFace* face = Face(d);
    std::lock_guard<std::mutex> lock(face->mutex);
    const bool single = nFormat & DT_SINGLELINE;
    const bool calc = nFormat & DT_CALCRECT;
    const bool expandTabs = nFormat & DT_EXPANDTABS;
    const bool ellipsis = nFormat & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS);
    const int lineH = face->height + ((nFormat & DT_EXTERNALLEADING) ? face->externalLeading : 0);

    // The common case, one line with nothing to process (no mnemonic prefix, line break or tab to expand) that
    // needs no ellipsis: measured and drawn straight from the caller's text, as the general path below would.
    if (single && !calc && !lpDTParams) {
        // A line whose box lies wholly outside the clip draws nothing (nothing is drawn outside the box): its
        // height is answered without measuring it.
        d->Update();
        const RECT dev = d->ToDevice(*lpRect);
        if (!(nFormat & DT_NOCLIP) && Empty(Intersect(dev, d->clipBox)))
            return (nFormat & (DT_VCENTER | DT_BOTTOM)) ? SingleLineTop(nFormat, dev, lineH) - dev.top + lineH : lineH;
        const bool prefixes = !(nFormat & DT_NOPREFIX);
        bool plain = true;
        int width = 0;
        for (int i = 0; i < n && plain;) {
            const char32_t c = NextCodePoint(lpszString, n, i);
            plain = c > u'&' || (c != u'\r' && c != u'\n' && !(c == u'&' && prefixes) && !(c == u'\t' && expandTabs));
            width += face->Advance(c);
        }
        const int boxW = dev.right - dev.left;
        if (plain && !(ellipsis && width > boxW)) {
            const int top = SingleLineTop(nFormat, dev, lineH);
            DrawRun(d, face, LineLeft(nFormat, dev, width), top, lpszString, n, (nFormat & DT_NOCLIP) ? kNoLimit : dev,
                    nullptr, nullptr, false, width);
            return (nFormat & (DT_VCENTER | DT_BOTTOM)) ? top - dev.top + lineH : lineH;
        }
    }

    // Mnemonic prefixes: "&x" underlines x, "&&" is one '&'. origIndex maps back for the processed count.
    std::u16string text;
    std::vector<int> origIndex;
    std::vector<bool> underline;
    text.reserve(static_cast<std::size_t>(n));
    origIndex.reserve(static_cast<std::size_t>(n) + 1);
    underline.reserve(static_cast<std::size_t>(n));
    bool anyUnderline = false;
    for (int i = 0; i < n; ++i) {
        char16_t c = lpszString[i];
        bool mark = false;
        if (c == u'&' && !(nFormat & DT_NOPREFIX)) {
            if (i + 1 >= n)
                break;
            ++i;
            c = lpszString[i];
            mark = c != u'&' && !(nFormat & DT_HIDEPREFIX);
        }
        text.push_back(c);
        origIndex.push_back(i);
        underline.push_back(mark);
        anyUnderline = anyUnderline || mark;
    }
    origIndex.push_back(n);
    const int tn = static_cast<int>(text.size());

    d->Update();
    RECT dev = d->ToDevice(*lpRect);
    if (lpDTParams) {
        dev.left += lpDTParams->iLeftMargin;
        dev.right -= lpDTParams->iRightMargin;
    }
    const int boxW = dev.right - dev.left, boxH = dev.bottom - dev.top;

    // Lines.
    std::vector<Line> lines;
    if (single) {
        // Line breaks draw nothing on one line.
        int w = 0;
        for (int i = 0; i < tn;) {
            char32_t c = NextCodePoint(text.data(), tn, i);
            w += (c == u'\r' || c == u'\n') ? 0 : face->Advance(c);
        }
        lines.push_back(Line{0, tn, expandTabs ? Measure(face, text.data(), tn, true) : w, tn});
    } else {
        int p = 0;
        for (;;) {
            int e = p;
            while (e < tn && text[static_cast<std::size_t>(e)] != u'\n' && text[static_cast<std::size_t>(e)] != u'\r')
                ++e;
            bool hasBreak = e < tn;
            int next = e;
            if (hasBreak)
                next = (text[static_cast<std::size_t>(e)] == u'\r' && e + 1 < tn &&
                        text[static_cast<std::size_t>(e + 1)] == u'\n')
                           ? e + 2
                           : e + 1;
            if (nFormat & DT_WORDBREAK)
                WrapParagraph(face, text, p, e, std::max(boxW, 1), (nFormat & DT_EDITCONTROL) != 0, expandTabs, lines);
            else
                lines.push_back(Line{p, e, Measure(face, text.data() + p, e - p, expandTabs), e});
            lines.back().consumed = next;
            if (!hasBreak)
                break;
            p = next;
        }
    }

    // Lines that show: with DT_EDITCONTROL only whole ones (at least the first).
    int shown = static_cast<int>(lines.size());
    if (!single && !calc && (nFormat & DT_EDITCONTROL) && lineH > 0)
        shown = std::clamp(boxH / lineH, 1, shown);

    // End ellipsis: each line too wide is cut; with word breaks, the last shown line when text follows it.
    const std::u16string dots = u"...";
    std::vector<std::u16string> cut;
    std::vector<bool> isCut;
    if (ellipsis) {
        cut.resize(static_cast<std::size_t>(shown));
        isCut.assign(static_cast<std::size_t>(shown), false);
        int visibleLines = single ? 1 : (lineH > 0 ? std::max(1, boxH / lineH) : shown);
        for (int li = 0; li < shown; ++li) {
            Line& L = lines[static_cast<std::size_t>(li)];
            bool more = (nFormat & DT_WORDBREAK) && li == std::min(shown, visibleLines) - 1 &&
                        li + 1 < static_cast<int>(lines.size());
            if (L.width <= boxW && !more)
                continue;
            int dotsW = Measure(face, dots.data(), 3);
            int w = 0, k = L.start;
            for (int i = L.start; i < L.end;) {
                char32_t c = NextCodePoint(text.data(), L.end, i);
                int adv = face->Advance(c);
                if (w + adv + dotsW > boxW)
                    break;
                w += adv;
                k = i;
            }
            if (more && L.width + dotsW <= boxW) {
                k = L.end;
                w = L.width;
            }
            cut[static_cast<std::size_t>(li)] =
                text.substr(static_cast<std::size_t>(L.start), static_cast<std::size_t>(k - L.start)) + dots;
            isCut[static_cast<std::size_t>(li)] = true;
            L.width = w + dotsW;
        }
    }

    int maxW = 0;
    for (int li = 0; li < shown; ++li)
        maxW = std::max(maxW, lines[static_cast<std::size_t>(li)].width);
    const int textH = shown * lineH;

    if (lpDTParams)
        lpDTParams->uiLengthDrawn = static_cast<UINT>(
            shown > 0
                ? origIndex[static_cast<std::size_t>(std::min(lines[static_cast<std::size_t>(shown - 1)].consumed, tn))]
                : 0);

    const int top = single ? SingleLineTop(nFormat, dev, lineH) : dev.top;

    if (calc) {
        RECT out = dev;
        out.right = dev.left + maxW;
        out.bottom = dev.top + textH;
        if (lpDTParams)
            out.right += lpDTParams->iRightMargin;
        POINT a = d->ToLogical(out.left, out.top), b = d->ToLogical(out.right, out.bottom);
        if (lpDTParams)
            a.x = lpRect->left;
        lpRect->left = std::min(a.x, b.x);
        lpRect->right = std::max(a.x, b.x);
        lpRect->top = std::min(a.y, b.y);
        lpRect->bottom = std::max(a.y, b.y);
        return textH;
    }

    RECT limit = (nFormat & DT_NOCLIP) ? kNoLimit : dev;
    for (int li = 0; li < shown; ++li) {
        const Line& L = lines[static_cast<std::size_t>(li)];
        const int x = LineLeft(nFormat, dev, L.width);
        int y = top + li * lineH;
        if (ellipsis && isCut[static_cast<std::size_t>(li)]) {
            const std::u16string& s = cut[static_cast<std::size_t>(li)];
            std::vector<bool> um;
            if (anyUnderline) {
                um.assign(s.size(), false);
                for (std::size_t k = 0; k + 3 < s.size(); ++k)
                    um[k] = underline[static_cast<std::size_t>(L.start) + k];
            }
            DrawRun(d, face, x, y, s.data(), static_cast<int>(s.size()), limit, nullptr, anyUnderline ? &um : nullptr,
                    expandTabs);
            continue;
        }
        // Skip line-break characters on a single line (copying only when there are some).
        const bool hasBreaks = single && std::any_of(text.begin() + L.start, text.begin() + L.end,
                                                     [](char16_t c) { return c == u'\r' || c == u'\n'; });
        if (hasBreaks) {
            std::u16string s;
            std::vector<bool> um;
            for (int i = L.start; i < L.end; ++i) {
                char16_t c = text[static_cast<std::size_t>(i)];
                if (c == u'\r' || c == u'\n')
                    continue;
                s.push_back(c);
                um.push_back(underline[static_cast<std::size_t>(i)]);
            }
            DrawRun(d, face, x, y, s.data(), static_cast<int>(s.size()), limit, nullptr, anyUnderline ? &um : nullptr,
                    expandTabs);
            continue;
        }
        std::vector<bool> um;
        if (anyUnderline)
            um.assign(underline.begin() + L.start, underline.begin() + L.end);
        DrawRun(d, face, x, y, text.data() + L.start, L.end - L.start, limit, nullptr, anyUnderline ? &um : nullptr,
                expandTabs, single ? L.width : -1);
    }
    if (single && (nFormat & (DT_VCENTER | DT_BOTTOM)))
        return top - dev.top + lineH;
    return textH;
}

int CDC::DrawTextEx(const CString& str, LPRECT lpRect, UINT nFormat, LPDRAWTEXTPARAMS lpDTParams) {
    CString copy(str);
    return DrawTextEx(const_cast<LPTSTR>(copy.GetString()), copy.GetLength(), lpRect, nFormat, lpDTParams);
}

int CDC::DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
    // DT_MODIFYSTRING is not honoured, so the text is never written to.
    return DrawTextEx(const_cast<LPTSTR>(lpszString), nCount, lpRect, nFormat & ~DT_MODIFYSTRING, nullptr);
}

int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat) {
    return DrawText(str.GetString(), str.GetLength(), lpRect, nFormat);
}

CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const {
    DCImpl* d = Impl();
    if (!d)
        return CSize();
    FontFace* face = Face(d);
    std::lock_guard<std::mutex> lock(face->mutex);
    int w = Measure(face, lpszString, Length(lpszString, nCount));
    if (d->translateOnly)
        return CSize(w, face->height);
    SIZE sz{w, face->height};
    DPtoLP(&sz);
    return CSize(std::abs(sz.cx), std::abs(sz.cy));
}

CSize CDC::GetTextExtent(const CString& str) const {
    return GetTextExtent(str.GetString(), str.GetLength());
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC tm) const {
    DCImpl* d = Impl();
    if (!d || !tm)
        return FALSE;
    FontFace* face = Face(d);
    std::lock_guard<std::mutex> lock(face->mutex);
    auto ly = [&](int v) {
        return d->translateOnly || d->sy == 0 ? v : static_cast<int>(std::lround(std::fabs(v / d->sy)));
    };
    auto lx = [&](int v) {
        return d->translateOnly || d->sx == 0 ? v : static_cast<int>(std::lround(std::fabs(v / d->sx)));
    };
    *tm = TEXTMETRIC{};
    tm->tmHeight = ly(face->height);
    tm->tmAscent = ly(face->ascent);
    tm->tmDescent = ly(face->descent);
    tm->tmInternalLeading = ly(face->internalLeading);
    tm->tmExternalLeading = ly(face->externalLeading);
    tm->tmAveCharWidth = lx(face->aveCharWidth);
    tm->tmMaxCharWidth = lx(face->maxCharWidth);
    tm->tmWeight = face->weight;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFC;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = face->italic ? 0xFF : 0;
    tm->tmUnderlined = face->underline ? 0xFF : 0;
    tm->tmStruckOut = face->strikeOut ? 0xFF : 0;
    // Variable pitch (bit 0 set means NOT fixed), vector and TrueType.
    tm->tmPitchAndFamily = static_cast<BYTE>((face->lf.lfPitchAndFamily & 0xF0) | 0x01 | 0x02 | 0x04);
    tm->tmCharSet = face->lf.lfCharSet;
    return TRUE;
}

int CDC::GetTextFace(int nCount, LPTSTR lpszFacename) const {
    DCImpl* d = Impl();
    if (!d)
        return 0;
    const WCHAR* face = d->s.font->lf.lfFaceName;
    int len = 0;
    while (len < LF_FACESIZE && face[len])
        ++len;
    if (!lpszFacename)
        return len + 1;
    if (nCount <= 0)
        return 0;
    int k = std::min(len, nCount - 1);
    std::copy(face, face + k, lpszFacename);
    lpszFacename[k] = 0;
    return k;
}

int CDC::GetTextFace(CString& rString) const {
    DCImpl* d = Impl();
    if (!d)
        return 0;
    rString = CString(d->s.font->lf.lfFaceName);
    return rString.GetLength();
}

BOOL CDC::GetCharWidth(UINT nFirstChar, UINT nLastChar, LPINT lpBuffer) const {
    DCImpl* d = Impl();
    if (!d || !lpBuffer || nLastChar < nFirstChar)
        return FALSE;
    FontFace* face = Face(d);
    std::lock_guard<std::mutex> lock(face->mutex);
    for (UINT c = nFirstChar; c <= nLastChar; ++c)
        lpBuffer[c - nFirstChar] = face->Advance(c);
    return TRUE;
}
