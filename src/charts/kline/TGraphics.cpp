/*
 * Draws anti-aliased lines by mixing a colour directly into the pixels of a bitmap. DCGraphics
 * fills a CTGraphics with the bitmap's buffer, size and coordinate shift. DrawLine then steps
 * along the longer axis and uses Mix to share the colour between the two pixels nearest the exact
 * position. Positions stay in the caller's coordinates until a pixel is looked up, where the
 * offsets are added and the bounds tested.
 */
#include "charts/kline/TGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "ui/widgets/VirtualScreen.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A COLORREF (red in the low byte) as a buffer pixel (blue in the low byte), fourth byte 0.
std::uint32_t ToPixel(COLORREF c) {
    // The red and blue bytes change places: RGB(255, 0, 0) is 0x0000FF as a COLORREF and becomes
    // 0xFF0000.
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) |
           GetBValue(c);
}

// The integer part of a position (toward minus infinity) without a library call.
inline int Floor(float v) {
    // The cast drops the fraction toward zero, which is too high for negative fractions: -1.5
    // gives -1, which is above v, so the result is -2.
    const int n = static_cast<int>(v);
    return v < static_cast<float>(n) ? n - 1 : n;
}

} // namespace

// Per channel trunc(P x f) + trunc(L x (1 - f)); the sum never passes 255. The three channels at once where the
// processor has the vector unit: the same single-precision products, so the same pixels.
inline void CTGraphics::Mix(std::uint32_t& p, std::uint32_t pixel, float f) {
    // f is the share of the old pixel that stays. With f = 0.25, an old value of 200 and a new one
    // of 100, the channel becomes 50 + 75 = 125.
    const float g = 1.0f - f;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const auto channels = [&](std::uint32_t v) {
        // Widens the four bytes to 16 and then 32 bits by interleaving zeros, then converts them
        // to floats.
        return _mm_cvtepi32_ps(
            _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v)), zero), zero));
    };
    // Each product is truncated before the addition, as the casts in the other branch do; rounding
    // or adding first would give different pixels.
    const __m128i sum = _mm_add_epi32(_mm_cvttps_epi32(_mm_mul_ps(channels(p), _mm_set1_ps(f))),
                                      _mm_cvttps_epi32(_mm_mul_ps(channels(pixel), _mm_set1_ps(g))));
    // Narrows the sums back to bytes; the mask clears the fourth byte.
    p = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(sum, zero), zero))) & 0xFFFFFFu;
#else
    const std::uint32_t old = p;
    const auto part = [&](int shift) {
        return (static_cast<std::uint32_t>(static_cast<float>((old >> shift) & 0xFFu) * f) +
                static_cast<std::uint32_t>(static_cast<float>((pixel >> shift) & 0xFFu) * g))
               << shift;
    };
    p = part(16) | part(8) | part(0);
#endif
}

void CTGraphics::SetPoint(int x, int y, std::uint32_t pixel) {
    x += m_nOffsetX;
    y += m_nOffsetY;
    // Tested after the shift, so callers may pass points outside the buffer.
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return;
    m_pBits[static_cast<std::size_t>(y) * m_nWidth + x] = pixel;
}

void CTGraphics::DrawLine(int x1, int y1, int x2, int y2, COLORREF colour) {
    // A default-constructed object, which DCGraphics returns when it finds no bitmap, draws
    // nothing.
    if (m_pBits == nullptr)
        return;
    const std::uint32_t pixel = ToPixel(colour);
    SetPoint(x1, y1, pixel);
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    int endX = x2;
    int endY = y2;
    // Exact diagonals fail this test and are stepped by row. When both distances are 0, neither
    // branch runs and the single point is set.
    if (std::abs(dy) < std::abs(dx)) {
        // The loop runs left to right whichever way the line was given. The slope is unaffected,
        // since swapping the ends changes the sign of both dx and dy.
        const int xl = dx > 0 ? x1 : x2;
        const int yl = dx > 0 ? y1 : y2;
        const int xr = dx > 0 ? x2 : x1;
        const float step = static_cast<float>(dy) / static_cast<float>(dx);
        float y = static_cast<float>(yl) + step;
        const int stop = std::min(m_nWidth - m_nOffsetX, xr);
        for (int x = std::max(xl + 1, -m_nOffsetX); x < stop; ++x, y += step) {
            const int n = Floor(y);
            // At y = 4.4, f is 0.4: row 4 keeps 0.4 of its old colour and row 5 keeps 0.6, so the
            // nearer row takes more of the line's colour.
            const float f = y - static_cast<float>(n);
            const int row = n + m_nOffsetY;
            std::uint32_t* column = m_pBits + (x + m_nOffsetX);
            // The two rows are tested separately, because one can lie inside the buffer while the
            // other is outside.
            if (row >= 0 && row < m_nHeight)
                Mix(column[static_cast<std::size_t>(row) * m_nWidth], pixel, f);
            if (row + 1 >= 0 && row + 1 < m_nHeight)
                Mix(column[static_cast<std::size_t>(row + 1) * m_nWidth], pixel, 1.0f - f);
        }
        // If the right end lies past the buffer, the limited x equals the width once shifted, and
        // SetPoint drops the point.
        endX = std::min(xr, m_nWidth - m_nOffsetX);
        endY = dx > 0 ? y2 : y1;
    } else if (dy != 0) {
        // The same scheme with the axes exchanged: one step per row, the colour shared between two
        // neighbouring columns.
        const int yt = dy > 0 ? y1 : y2;
        const int xt = dy > 0 ? x1 : x2;
        const int yb = dy > 0 ? y2 : y1;
        const float step = static_cast<float>(dx) / static_cast<float>(dy);
        float x = static_cast<float>(xt) + step;
        const int stop = std::min(m_nHeight - m_nOffsetY, yb);
        if (dx == 0) {
            // A vertical run: the mix puts the whole colour in its column and keeps the next one's colour (its
            // fourth byte cleared), without the arithmetic. Many points to a pixel column draw mostly these.
            const int col = xt + m_nOffsetX;
            for (int y = std::max(yt + 1, -m_nOffsetY); y < stop; ++y) {
                std::uint32_t* row = m_pBits + static_cast<std::size_t>(y + m_nOffsetY) * m_nWidth;
                if (col >= 0 && col < m_nWidth)
                    row[col] = pixel;
                if (col + 1 >= 0 && col + 1 < m_nWidth)
                    row[col + 1] &= 0xFFFFFFu;
            }
            endY = std::min(yb, m_nHeight - m_nOffsetY);
            endX = xt;
            SetPoint(endX, endY, pixel);
            return;
        }
        for (int y = std::max(yt + 1, -m_nOffsetY); y < stop; ++y, x += step) {
            const int n = Floor(x);
            const float f = x - static_cast<float>(n);
            const int col = n + m_nOffsetX;
            std::uint32_t* row = m_pBits + static_cast<std::size_t>(y + m_nOffsetY) * m_nWidth;
            if (col >= 0 && col < m_nWidth)
                Mix(row[col], pixel, f);
            if (col + 1 >= 0 && col + 1 < m_nWidth)
                Mix(row[col + 1], pixel, 1.0f - f);
        }
        endY = std::min(yb, m_nHeight - m_nOffsetY);
        endX = dy > 0 ? x2 : x1;
    }
    SetPoint(endX, endY, pixel);
}

CTGraphics DCGraphics(CDC* pDC) {
    CTGraphics g;
    CBitmap* bitmap = pDC ? pDC->GetCurrentBitmap() : nullptr;
    if (bitmap == nullptr || bitmap->GetBits() == nullptr)
        return g;
    // Device drawing may still be queued; without the flush it could land on top of pixels written
    // directly afterwards.
    GdiFlush();
    // The buffer still belongs to the bitmap, so the result must not be used after that bitmap is
    // gone.
    g.m_pBits = bitmap->GetBits();
    g.m_nWidth = bitmap->GetWidth();
    g.m_nHeight = bitmap->GetHeight();
    const CPoint viewport = pDC->GetViewportOrg();
    const CPoint window = pDC->GetWindowOrg();
    // A logical x maps to x - window + viewport. With a viewport origin of 100 and a window origin
    // of 20 the offset is 80, and x = 30 lands on column 110.
    g.m_nOffsetX = viewport.x - window.x;
    g.m_nOffsetY = viewport.y - window.y;
    return g;
}
