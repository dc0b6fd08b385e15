// The XOR-blitted marks of the drawing engine: the six arrow glyphs and the text writer that also labels the
// ratio tools. Each mark is drawn on a small zeroed bitmap and combined with the pane by SRCINVERT, so drawing
// it twice removes it and the pixels outside the glyph leave the pane as it was.

#include "charts/drawing/DrawChartKind.h"
#include "charts/drawing/FenShiDrawLine.h"
#include "ui/widgets/VirtualScreen.h"

namespace {

constexpr int kGlyph = 16;
using Glyph = POINT[7];
constexpr Glyph kUp = {{4, 6}, {8, 2}, {12, 6}, {10, 6}, {10, 14}, {6, 14}, {6, 6}};
constexpr Glyph kDown = {{4, 10}, {6, 10}, {6, 2}, {10, 2}, {10, 10}, {12, 10}, {8, 14}};
constexpr Glyph kNorthEast = {{7, 2}, {14, 2}, {14, 9}, {12, 7}, {5, 14}, {2, 11}, {9, 4}};
constexpr Glyph kNorthWest = {{2, 9}, {2, 2}, {9, 2}, {7, 4}, {14, 11}, {11, 14}, {4, 7}};
constexpr Glyph kSouthEast = {{13, 7}, {13, 14}, {6, 14}, {8, 12}, {1, 5}, {4, 2}, {11, 9}};
constexpr Glyph kSouthWest = {{9, 14}, {2, 14}, {2, 7}, {4, 9}, {11, 2}, {14, 5}, {7, 12}};

} // namespace

void CFenShiDrawLine::DrawArrow(CDC* pDC, POINT pt, COLORREF cr, const POINT (&glyph)[7]) {
    if (!(pt.x >= m_rcPlot.left && pt.x < m_rcPlot.right && pt.y >= m_rcPlot.top && pt.y < m_rcPlot.bottom))
        return;
    CDC mem;
    if (!mem.CreateCompatibleDC(pDC))
        return;
    CBitmap bitmap;
    if (!bitmap.CreateCompatibleBitmap(pDC, kGlyph, kGlyph))
        return;
    CBitmap* oldBitmap = mem.SelectObject(&bitmap);
    mem.FillSolidRect(0, 0, kGlyph, kGlyph, 0);
    CPen pen(PS_SOLID, 1, cr);
    CBrush brush(cr);
    CPen* oldPen = mem.SelectObject(&pen);
    CBrush* oldBrush = mem.SelectObject(&brush);
    mem.Polygon(glyph, 7);
    pDC->BitBlt(pt.x, pt.y, kGlyph, kGlyph, &mem, 0, 0, SRCINVERT);
    mem.SelectObject(oldBrush);
    mem.SelectObject(oldPen);
    mem.SelectObject(oldBitmap);
}

void CFenShiDrawLine::DrawUpArrow(CDC* pDC, POINT pt, COLORREF cr) {
    DrawArrow(pDC, pt, cr, kUp);
}
void CFenShiDrawLine::DrawDownArrow(CDC* pDC, POINT pt, COLORREF cr) {
    DrawArrow(pDC, pt, cr, kDown);
}
void CFenShiDrawLine::DrawNorthEastArrow(CDC* pDC, POINT pt, COLORREF cr) {
    DrawArrow(pDC, pt, cr, kNorthEast);
}
void CFenShiDrawLine::DrawNorthWestArrow(CDC* pDC, POINT pt, COLORREF cr) {
    DrawArrow(pDC, pt, cr, kNorthWest);
}
void CFenShiDrawLine::DrawSouthEastArrow(CDC* pDC, POINT pt, COLORREF cr) {
    DrawArrow(pDC, pt, cr, kSouthEast);
}
void CFenShiDrawLine::DrawSouthWestArrow(CDC* pDC, POINT pt, COLORREF cr) {
    DrawArrow(pDC, pt, cr, kSouthWest);
}

void CFenShiDrawLine::DrawXorText(CDC* pDC, POINT pt, const CString& text, const LOGFONTW* pFont, COLORREF cr) {
    if (pDC == nullptr)
        return;
    CDC mem;
    if (!mem.CreateCompatibleDC(pDC))
        return;
    // Glyph edges smoothed against the zeroed bitmap would XOR into stray colours: the text is drawn unsmoothed,
    // so every inked pixel shows the wanted colour and a second drawing removes it exactly.
    CFont font;
    CFont* oldFont = nullptr;
    LOGFONTW lf{};
    if (pFont)
        lf = *pFont;
    lf.lfQuality = NONANTIALIASED_QUALITY;
    if (font.CreateFontIndirect(&lf))
        oldFont = mem.SelectObject(&font);
    const CSize extent = mem.GetTextExtent(text);
    m_szLastText = SIZE{extent.cx, extent.cy};
    const int w = extent.cx, h = extent.cy;
    if (w > 0 && h > 0 && !text.IsEmpty()) {
        const RECT box{pt.x, pt.y, pt.x + w, pt.y + h};
        CRect cut;
        const bool meets = cut.IntersectRect(&box, &m_rcPlot) != FALSE;
        if (PtInPlot(pt.x, pt.y) || meets) {
            CBitmap bitmap;
            if (bitmap.CreateCompatibleBitmap(pDC, w, h)) {
                CBitmap* oldBitmap = mem.SelectObject(&bitmap);
                mem.FillSolidRect(0, 0, w, h, 0);
                mem.SetBkMode(TRANSPARENT);
                mem.SetTextColor(TextInk(cr));
                mem.TextOut(0, 0, text);
                if (PtInPlot(pt.x, pt.y) && PtInPlot(pt.x + w, pt.y + h))
                    pDC->BitBlt(pt.x, pt.y, w, h, &mem, 0, 0, SRCINVERT);
                else if (meets)
                    pDC->BitBlt(cut.left, cut.top, cut.right - cut.left, cut.bottom - cut.top, &mem, cut.left - pt.x,
                                cut.top - pt.y, SRCINVERT);
                mem.SelectObject(oldBitmap);
            }
        }
    }
    if (oldFont)
        mem.SelectObject(oldFont);
}

// Measured with the zone's font in a DC of the chart's drawing layer; no DC, no hit.
bool CFenShiDrawLine::HitText(const CDrawLineHitZone& z, POINT m) const {
    if (m_pChart == nullptr || z.text.text.IsEmpty())
        return false;
    CVirtualScreen* screen = m_pChart->GetScreen();
    if (screen == nullptr)
        return false;
    CDC* pDC = screen->GetWndDC(1, m_pChart->GetWidget());
    if (pDC == nullptr)
        return false;
    CFont font;
    CFont* oldFont = font.CreateFontIndirect(&z.text.font) ? pDC->SelectObject(&font) : nullptr;
    const CSize extent = pDC->GetTextExtent(z.text.text);
    if (oldFont)
        pDC->SelectObject(oldFont);
    screen->ReleaseWndDC(1, pDC);
    return m.x > z.pt1.x && m.x < z.pt1.x + extent.cx && m.y > z.pt1.y && m.y < z.pt1.y + extent.cy;
}
