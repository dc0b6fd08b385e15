// CKLineWnd: what each layer paints, the main pane (bars in seven styles, overlays, marks, high/low labels,
// reference lines, price lines and tags, selection markers) and the indicator curves and volume bars.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "charts/drawing/KlineDrawLayer.h"
#include "charts/kline/KLineTradeLines.h"
#include "charts/kline/KLineWnd.h"
#include "charts/kline/TGraphics.h"
#include "core/AppDir.h"
#include "core/Config.h"
#include "core/LogWriter.h"
#include "core/XmlDocument.h"
#include "marketdata/Data.h"
#include "core/NumberText.h"
#include "platform/Encoding.h"
#include "ui/widgets/VirtualScreen.h"
#include "core/ColorManager.h"

namespace {

// A frame at most two pixels across covers its whole rectangle (at one bar per pixel, every volume bar and hollow
// body): one fill instead of four edges, the same pixels.
void FrameBar(CDC* pDC, const RECT& rc, CBrush* pBrush, COLORREF colour) {
    if (rc.right - rc.left <= 2 || rc.bottom - rc.top <= 2)
        pDC->FillSolidRect(&rc, colour);
    else
        pDC->FrameRect(&rc, pBrush);
}

void MoveRect(RECT* rc, int dx, int dy) {
    rc->left += dx;
    rc->right += dx;
    rc->top += dy;
    rc->bottom += dy;
}

COLORREF Theme(int n) {
    return CColorManager::GetInstance()->GetColor(n);
}
COLORREF ChartColour(int n) {
    // Overlay k asks for colour 12 + k; the clamp lets an index past the scheme's end reuse the
    // last colour instead of reading outside the array.
    return CConfig::GetInstance()->m_clrScheme[std::clamp(n, 0, CONFIG_SCHEME_COLORS - 1)];
}
int Setting(int n) {
    return CConfig::GetInstance()->m_nIntSettings[n];
}
bool Finite(float v) {
    return std::isfinite(v);
}
std::uint32_t LayerPixel(COLORREF c) {
    // A COLORREF keeps red in its lowest byte, while a layer pixel keeps blue there and alpha on
    // top. RGB(255, 0, 0) is 0x000000FF as a COLORREF and becomes 0xFFFF0000 here.
    return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}
// A rectangle from two rows in either order, the lower row included.
RECT RowsRect(int left, int right, int y1, int y2) {
    // The bottom of a RECT is exclusive, hence the + 1: two equal rows still give a rectangle one
    // row high, so a bar without height stays visible.
    return RECT{left, std::min(y1, y2), right, std::max(y1, y2) + 1};
}

} // namespace

// Paints one layer per call. Layer 0 holds the background, bars and curves, layer 1 the drawn
// objects and trade lines, layer 2 the price lines, tags, titles and crosshair; -1 paints objects
// being edited straight onto the given DC. Within a layer, later calls cover earlier ones.
void CKLineWnd::OnDraw(int nLayer, CDC* pDC) {
    if (m_panes.empty())
        return;
    switch (nLayer) {
    case 0:
        DrawBackground(pDC);
        DrawDateAxis(pDC);
        DrawMainPane(pDC);
        for (int p = 1; p < kPaneCount; ++p) {
            DrawPaneGrid(pDC, p);
            DrawIndicatorSeries(pDC, m_subSeries[static_cast<std::size_t>(p - 1)].get(), p, 0);
        }
        DrawOverlaySelection(pDC);
        DrawSeriesSelection(pDC);
        // Reset last, because DrawBars and DrawIndicatorSeries read nRepaintFrom to find their
        // first bar. Hidden panes were not painted and keep their value.
        for (auto& pane : m_panes)
            if (pane->bVisible)
                pane->nRepaintFrom = kPaneClean;
        break;
    case 1:
        DrawHighLowLabels(pDC);
        if (m_pDrawLayers)
            for (int p = 0; p < kPaneCount; ++p)
                if (Pane(p).bVisible)
                    m_pDrawLayers[p].Draw(pDC);
        if (m_pTradeLines && Pane(0).bVisible)
            m_pTradeLines->DrawLines(pDC);
        break;
    case 2:
        // Takes no DC: the lines are written into the pixels of layer 2 by DrawLineBehind.
        if (m_bData)
            DrawPriceLines();
        DrawPaneGrid(pDC, 0);
        if (m_pTradeLines && Pane(0).bVisible)
            m_pTradeLines->DrawPriceTags(pDC);
        DrawLastPriceTag(pDC);
        DrawBidAskTags(pDC);
        DrawMainTitle(pDC);
        for (int p = 1; p < kPaneCount; ++p)
            DrawSubPaneTitle(pDC, m_subSeries[static_cast<std::size_t>(p - 1)].get(), p);
        DrawCrossHairLabels(pDC);
        DrawCrossHair(pDC);
        DrawHoverInfo(pDC);
        DrawBusyAnimation(pDC);
        break;
    case -1:
        if (m_pDrawLayers)
            for (int p = 0; p < kPaneCount; ++p)
                if (Pane(p).bVisible)
                    m_pDrawLayers[p].DrawEditing(pDC);
        if (m_pTradeLines && Pane(0).bVisible)
            m_pTradeLines->DrawDirect(pDC);
        break;
    default:
        break;
    }
}

void CKLineWnd::DrawBackground(CDC* pDC) {
    // The colour is kept because DrawLineBehind recognises empty pixels by it. It has to be the
    // colour really painted, which can differ from the theme's current one after a theme change.
    m_clrPaintedBackground = Theme(48);
    pDC->FillSolidRect(0, 0, m_nWidth, m_nHeight, m_clrPaintedBackground);
}

void CKLineWnd::DrawMainPane(CDC* pDC) {
    if (!HasBars() || !Pane(0).bVisible)
        return;
    // Reference lines come first so that bars and curves cover them; the mark icons come last and
    // lie on top.
    DrawReferenceLines(pDC);
    DrawBars(pDC, &m_bars, -1);
    if (m_overlays.empty()) {
        for (std::size_t i = 0; i < m_mainSeries.size(); ++i)
            DrawIndicatorSeries(pDC, m_mainSeries[i].get(), 0, static_cast<int>(i));
    } else {
        for (std::size_t k = 0; k < m_overlays.size(); ++k)
            DrawBars(pDC, &m_overlays[k]->bars, static_cast<int>(k));
    }
    DrawMarkIcons(pDC);
}

// Paints one window of bars in the current style. k is -1 for the chart's own bars and otherwise
// the overlay's index, which selects its single colour and is passed to PriceY so that an overlay
// is scaled against its own base.
void CKLineWnd::DrawBars(CDC* pDC, const BarWindow* pSeries, int k) {
    if (pSeries == nullptr || pSeries->nVisible < 1 || !HasBars() || !Pane(0).bVisible)
        return;
    const bool overlay = k >= 0;
    const COLORREF up = overlay ? ChartColour(12 + k) : UpColor();
    const COLORREF down = overlay ? ChartColour(12 + k) : DownColor();
    const COLORREF flat = overlay ? ChartColour(12 + k) : ChartColour(36);
    const COLORREF lineColour = overlay ? ChartColour(12 + k) : Theme(70);
    CPen upPen(PS_SOLID, 1, up);
    CPen downPen(PS_SOLID, 1, down);
    CPen flatPen(PS_SOLID, 1, flat);
    CPen linePen(PS_SOLID, 1, lineColour);
    CBrush upBrush(up);
    CBrush downBrush(down);
    CPen* oldPen = pDC->SelectObject(&flatPen);
    const int W = m_nBarWidth;
    const int r = Pane(0).nRepaintFrom;
    int start = First();
    bool resume = false;
    // A positive nRepaintFrom counts from the first visible bar; the bars before it are left as
    // they are on the layer.
    if (r > 0) {
        start = First() + r;
        resume = true;
    }
    // Tower carry-over: base a, split s, last close c, state, direction d.
    double a = 0.0, s = 0.0, c = 0.0;
    int state = 0, dir = 0;
    bool fresh = true;
    // Each tower block depends on the one before, so a partial repaint cannot start from nothing.
    // The saved values are those from just before the second last bar, so they fit a repaint that
    // starts at that bar.
    if (resume && m_nKlineType == KLINE_STYLE_TOWER && !overlay) {
        a = m_dTowerBase;
        s = m_dTowerSplit;
        c = m_dTowerClose;
        state = m_nTowerState;
        dir = m_nTowerDir;
        fresh = false;
    }
    int j = pSeries->nFirstVisible;
    const int jEnd = pSeries->nFirstVisible + pSeries->nVisible;
    bool moved = false;
    for (int i = start; i < First() + Count(); ++i) {
        const BarRow* row = nullptr;
        if (!overlay) {
            row = &Row(i);
        } else {
            // Both windows are in time order, so j only moves forward. Overlay bars older than the
            // chart's bar are passed over, and a chart bar without an overlay bar of the same time
            // stays empty.
            while (j < jEnd &&
                   CompareBarTimes(pSeries->rows[static_cast<std::size_t>(j)].m_dwTime, Row(i).m_dwTime) < 0)
                ++j;
            if (j >= jEnd)
                break;
            if (CompareBarTimes(pSeries->rows[static_cast<std::size_t>(j)].m_dwTime, Row(i).m_dwTime) > 0)
                continue;
            row = &pSeries->rows[static_cast<std::size_t>(j)];
        }
        const float Op = row->m_fOpen;
        const float Hi = row->m_fHigh;
        const float Lo = row->m_fLow;
        const float Cl = row->m_fClose;
        // A logarithmic axis has no place for zero or negative prices, so one such price drops the
        // whole bar.
        const bool logBad = m_nCoordinateType == 2 && (Op <= 0 || Hi <= 0 || Lo <= 0 || Cl <= 0);
        if (!Finite(Op) || !Finite(Hi) || !Finite(Lo) || !Finite(Cl) || logBad) {
            LogBadValue(u"a bar");
            continue;
        }
        // The close is allowed to lie outside the high and low of its own row; the wick then
        // reaches to the close.
        const float T = std::max(Hi, Cl);
        const float B = std::min(Lo, Cl);
        const int x = IndexToX(i);
        const int xc = x + W / 2;
        // Saved before this bar is drawn, so the last two bars can later be repainted with the
        // right carry-over. Overlays must not write here, as the fields belong to the chart's own
        // bars.
        if (!overlay && i == First() + Count() - 2 && m_nKlineType == KLINE_STYLE_TOWER) {
            m_dTowerBase = a;
            m_dTowerSplit = s;
            m_dTowerClose = c;
            m_nTowerState = state;
            m_nTowerDir = dir;
        }
        switch (m_nKlineType) {
        case KLINE_STYLE_CANDLE:
        default: {
            const int yT = PriceY(T, k);
            const int yB = PriceY(B, k);
            const int yO = PriceY(Op, k);
            const int yC = PriceY(Cl, k);
            // Setting 18 fills rising bodies. Otherwise they are hollow, which is why the wick is
            // drawn as two lines, above and below the body, and not as one through it.
            if (Cl > Op) {
                pDC->SelectObject(&upPen);
                const RECT body = RowsRect(x, x + W, yC, yO); // a reversed axis puts the close below the open
                if (Setting(18))
                    pDC->FillSolidRect(&body, up);
                else
                    FrameBar(pDC, body, &upBrush, up);
                // LineTo leaves out its end pixel, so this line stops just before the row of the
                // close, which the body covers.
                pDC->MoveTo(xc, yT);
                pDC->LineTo(xc, yC);
                pDC->MoveTo(xc, yO);
                pDC->LineTo(xc, yB);
            } else if (Cl < Op) {
                pDC->SelectObject(&downPen);
                const RECT body = RowsRect(x, x + W, yO, yC);
                // Setting 17 works the other way round from setting 18: zero fills the falling
                // body and nonzero leaves it hollow.
                if (!Setting(17))
                    pDC->FillSolidRect(&body, down);
                else
                    FrameBar(pDC, body, &downBrush, down);
                pDC->MoveTo(xc, yT);
                pDC->LineTo(xc, yO);
                pDC->MoveTo(xc, yC);
                pDC->LineTo(xc, yB);
            } else {
                pDC->SelectObject(&flatPen);
                // Open and close are equal, so the body is a single row across the bar's width,
                // with the wick on both sides of it.
                pDC->MoveTo(x, yC);
                pDC->LineTo(x + W, yC);
                pDC->MoveTo(xc, yT);
                pDC->LineTo(xc, yC);
                pDC->MoveTo(xc, yC);
                pDC->LineTo(xc, yB);
            }
            break;
        }
        case KLINE_STYLE_BAR: {
            pDC->SelectObject(Cl > Op ? &upPen : (Cl < Op ? &downPen : &flatPen));
            pDC->MoveTo(xc, PriceY(T, k));
            pDC->LineTo(xc, PriceY(B, k));
            // The open is a tick from the bar's left edge to the stem, the close a tick from the
            // stem to the right.
            pDC->MoveTo(x, PriceY(Op, k));
            pDC->LineTo(xc, PriceY(Op, k));
            pDC->MoveTo(xc, PriceY(Cl, k));
            pDC->LineTo(x + W - 1, PriceY(Cl, k));
            break;
        }
        case KLINE_STYLE_TOWER: {
            auto block = [&](double from, double to, COLORREF clr, int trimTop, int trimBottom) {
                RECT rc = RowsRect(x, x + W, PriceY(from, k), PriceY(to, k));
                rc.top += trimTop;
                rc.bottom -= trimBottom;
                if (rc.bottom > rc.top)
                    pDC->FillSolidRect(&rc, clr);
            };
            // The row of the split belongs to one part only: the part named "short" stops one row before it.
            auto split = [&](double from, double P, double to, COLORREF first, COLORREF second, bool firstShort) {
                // RowsRect includes both end rows, so the two parts share the row of P. With rows
                // 10, 20 and 30 they cover 10 to 20 and 20 to 30; firstShort cuts the first to 10
                // to 19, otherwise the second becomes 21 to 30.
                const int yFrom = PriceY(from, k);
                const int yP = PriceY(P, k);
                const int yTo = PriceY(to, k);
                RECT one = RowsRect(x, x + W, yFrom, yP);
                RECT two = RowsRect(x, x + W, yP, yTo);
                if (firstShort) {
                    // The shared row is at the bottom of the first part when P lies lower on the
                    // screen than the start, and at its top otherwise; a reversed axis swaps the
                    // two.
                    if (yP > yFrom)
                        one.bottom -= 1;
                    else
                        one.top += 1;
                } else {
                    if (yTo > yP)
                        two.top += 1;
                    else
                        two.bottom -= 1;
                }
                if (one.bottom > one.top)
                    pDC->FillSolidRect(&one, first);
                if (two.bottom > two.top)
                    pDC->FillSolidRect(&two, second);
            };
            const int ownDir = Cl < Op ? 1 : 0;
            double started = Op;
            double P = Op;
            int usedDir = ownDir;
            // The first bar has no predecessor, so its block runs from its own open to its close.
            // An unchanged bar counts as rising.
            if (fresh) {
                block(Op, Cl, Cl >= Op ? up : down, 0, 0);
                state = Cl >= Op ? 0 : 1;
                fresh = false;
            } else {
                // The block before this one covers a to c in either order. States 0 and 1 mean
                // that it was wholly in the up or the down colour; states 2 and 3 mean that it
                // crossed a split, ending in the down or the up colour.
                const double lo = std::min(a, c);
                const double hi = std::max(a, c);
                if (state == 0) {
                    // The up colour holds until the close falls below the whole previous block.
                    // After a block from 10 to 12, a close of 11 paints 12 to 11 in the up colour;
                    // a close of 9 paints 12 to 10 up and 10 to 9 down, with 10 as the split.
                    if (Cl >= lo) {
                        block(hi, Cl, up, 0, 0);
                        started = hi;
                    } else {
                        P = lo;
                        usedDir = 0;
                        split(hi, P, Cl, up, down, false);
                        started = hi;
                        state = 2;
                    }
                } else if (state == 1) {
                    // The mirror of state 0: the down colour holds until the close rises above the
                    // previous block, and the part above its top is then painted in the up colour.
                    if (Cl <= hi) {
                        block(lo, Cl, down, 0, 0);
                        started = lo;
                    } else {
                        P = hi;
                        usedDir = 1;
                        split(lo, P, Cl, down, up, false);
                        started = lo;
                        state = 3;
                    }
                } else if (state == 2) {
                    // dir says which colour owns the row of the split: 0 is up, 1 is down. It
                    // decides a close exactly on the split: with s = 10, c = 9 and dir = 0, a
                    // close of 10 is not below s, so the block turns up there; with dir = 1 it
                    // stays down.
                    if ((dir == 1 && Cl <= s) || (dir == 0 && Cl < s)) {
                        block(c, Cl, down, 0, 0);
                        started = c;
                        state = 1;
                    } else {
                        P = s;
                        usedDir = dir;
                        split(c, P, Cl, down, up, dir == 0);
                        started = c;
                        state = 3;
                    }
                } else {
                    // The same test with the colours exchanged: a close on the split stays up when
                    // dir is 0 and turns down when dir is 1.
                    if ((dir == 0 && Cl >= s) || (dir == 1 && Cl > s)) {
                        block(c, Cl, up, 0, 0);
                        started = c;
                        state = 0;
                    } else {
                        P = s;
                        usedDir = dir;
                        split(c, P, Cl, up, down, dir == 1);
                        started = c;
                        state = 2;
                    }
                }
            }
            // Each later bar depends on these values, including the split and its owner. started
            // is where this block began, and c is the next block's usual starting edge.
            a = started;
            s = P;
            c = Cl;
            dir = usedDir;
            break;
        }
        case KLINE_STYLE_OPEN:
        case KLINE_STYLE_CLOSE:
        case KLINE_STYLE_HIGH:
        case KLINE_STYLE_LOW: {
            const float v = m_nKlineType == KLINE_STYLE_OPEN    ? Op
                            : m_nKlineType == KLINE_STYLE_CLOSE ? Cl
                            : m_nKlineType == KLINE_STYLE_HIGH  ? T
                                                                : B;
            pDC->SelectObject(&linePen);
            // The first bar that is drawn only sets the position, since there is no earlier point
            // to join it to. Bars skipped above are bridged by a straight line.
            if (!moved) {
                pDC->MoveTo(xc, PriceY(v, k));
                moved = true;
            } else {
                pDC->LineTo(xc, PriceY(v, k));
            }
            break;
        }
        }
    }
    // The pens are local objects, so the old one must be selected again before they are destroyed.
    pDC->SelectObject(oldPen);
}

void CKLineWnd::DrawMarkIcons(CDC* pDC) {
    const int mode = CConfig::GetInstance()->m_nMarkIconMode;
    if ((mode != 1 && mode != 2) || !HasBars())
        return;
    std::vector<DWORD> marked;
    if (!CData::GetInstance()->m_kline.GetMarkedTimes(m_nId, &marked) || marked.empty())
        return;
    // binary_search needs sorted times, and the list is not assumed to arrive in order.
    std::sort(marked.begin(), marked.end());
    const int y = GetPanePlotBottom(0);
    for (int i = First(); i < First() + Count(); ++i)
        if (std::binary_search(marked.begin(), marked.end(), Row(i).m_dwTime))
            DrawBarMarkIcon(pDC, mode, IndexToX(i), y);
}

// Appends the high price's rectangle and then the low price's. A label without room is added as an
// empty rectangle so that positions stay fixed, whereas a price that is not finite adds nothing
// and leaves fewer than two.
void CKLineWnd::GetHighLowLabelRects(std::vector<RECT>& list) {
    if (!HasBars() || !Pane(0).bVisible)
        return;
    int hiBar = First();
    int loBar = First();
    for (int i = First(); i < First() + Count(); ++i) {
        // The comparison is strict, so the leftmost of several equal highs gets the label.
        // DrawHighLowLabels repeats this search and must keep the same rule, or text and rectangle
        // would belong to different bars.
        if (Row(i).m_fHigh > Row(hiBar).m_fHigh)
            hiBar = i;
        if (Row(i).m_fLow < Row(loBar).m_fLow)
            loBar = i;
    }
    // Measured in the font it is drawn with, so a label at the left edge is not cut; on a DC of its own, since this
    // also runs while layer 1 paints, and taking the layer's DC then would reset its origin and clip for all that
    // is drawn after the labels.
    CDC measure;
    const bool measured = measure.CreateCompatibleDC(nullptr) != FALSE;
    CFont* oldFont = measured ? measure.SelectObject(&m_font) : nullptr;
    CRect high;
    for (int which = 0; which < 2; ++which) {
        const int bar = which == 0 ? hiBar : loBar;
        const float v = which == 0 ? Row(bar).m_fHigh : Row(bar).m_fLow;
        if (!Finite(v))
            continue;
        CString text;
        FormatPriceText(text, m_nDigits, v, false);
        const int w = measured ? measure.GetTextExtent(text).cx : 7 * text.GetLength();
        const int y = PriceY(v, -1);
        // The high's label sits above its price and the low's below; a reversed axis swaps the
        // sides so that both still point away from the bars.
        const bool above = (which == 0) != (m_bCoordinateReverse != 0);
        RECT rc{IndexToX(bar), above ? y - 9 : y, IndexToX(bar) + w, above ? y : y + 9};
        // The label slides left until it ends at the plot's right edge: 690 to 730 with an edge at
        // 700 becomes 660 to 700. left is changed first because the shift is computed from the old
        // right.
        if (rc.right > GetPlotRight()) {
            rc.left -= rc.right - GetPlotRight();
            rc.right = GetPlotRight();
        }
        // The text's own rows, centred on the label's, are held between the price pane's legend and the date axis;
        // a label with no room there, or a low price's that meets the high price's, is dropped (an empty rectangle).
        const int h = measured ? measure.GetTextExtent(text).cy : 12;
        // The label is 9 rows high but the text may be taller. With the price at row 100 and the
        // label above it, rows 91 to 100 and a text height of 12 give (191 - 12) / 2 = 89, so the
        // text takes rows 89 to 101.
        CRect ink(rc.left, (rc.top + rc.bottom - h) / 2, rc.right, (rc.top + rc.bottom - h) / 2 + h);
        const int bandTop = GetPanePlotTop(0) - 9, bandBottom = m_nDateAxisTop;
        // The bottom is held first and the top last. If the band is lower than the text, the text
        // sticks out at the bottom, which the test below uses to drop it.
        if (ink.bottom > bandBottom)
            ink.OffsetRect(0, bandBottom - ink.bottom);
        if (ink.top < bandTop)
            ink.OffsetRect(0, bandTop - ink.top);
        CRect both;
        // Only the low's label gives way in a collision. If the high's label was dropped, its
        // empty rectangle meets nothing.
        if (ink.bottom > bandBottom || (which == 1 && both.IntersectRect(&high, &ink)))
            ink.SetRectEmpty();
        if (which == 0)
            high = ink;
        list.push_back(ink);
    }
    if (measured)
        measure.SelectObject(oldFont);
}

void CKLineWnd::DrawHighLowLabels(CDC* pDC) {
    std::vector<RECT> rects;
    GetHighLowLabelRects(rects);
    // Fewer than two rectangles means no bars, a hidden pane or a price that is not finite;
    // neither label is drawn then.
    if (rects.size() != 2)
        return;
    int hiBar = First();
    int loBar = First();
    for (int i = First(); i < First() + Count(); ++i) {
        if (Row(i).m_fHigh > Row(hiBar).m_fHigh)
            hiBar = i;
        if (Row(i).m_fLow < Row(loBar).m_fLow)
            loBar = i;
    }
    CFont* old = pDC->SelectObject(&m_font);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(Theme(51));
    for (int which = 0; which < 2; ++which) {
        RECT rc = rects[static_cast<std::size_t>(which)];
        // An empty rectangle marks a label that was dropped for lack of room.
        if (CRect(rc).IsRectEmpty())
            continue;
        CString text;
        FormatPriceText(text, m_nDigits, which == 0 ? Row(hiBar).m_fHigh : Row(loBar).m_fLow, false);
        pDC->DrawText(text, &rc, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    }
    pDC->SelectObject(old);
}

void CKLineWnd::LoadReferenceLines() {
    // Cleared before anything can fail, so that no lines of an earlier code stay behind when this
    // one has no file or no account.
    m_refPrices.clear();
    const CString account = CConfig::GetInstance()->GetUserName();
    // The account name names a folder: refuse names that would leave it.
    if (account.IsEmpty() || account.Find(u'/') >= 0 || account.Find(u'\\') >= 0 || account == u"." || account == u"..")
        return;
    CString path;
    // One file per code, kept in the account's own folder.
    path.Format(u"%sUserData/%s/DrawLineData/%d.xml", GetAppDir().GetString(), account.GetString(), m_nId);
    CString text;
    CString status;
    if (!XmlDocument::LoadFileText(path, text, status))
        return; // no file: no lines
    XmlDocument doc;
    doc.ParseText(text);
    while (doc.FindElement(u"ReferenceLine")) {
        const CString price = doc.GetAttribute(u"price");
        const std::string utf8 = CStringToUtf8(price);
        char* end = nullptr;
        const double v = std::strtod(utf8.c_str(), &end);
        // The whole attribute must be a number: "12.5x" stops at the x and is refused, and "inf"
        // is parsed but fails the finite test. One bad price is logged and skipped; the others are
        // kept.
        if (utf8.empty() || end == utf8.c_str() || *end != 0 || !std::isfinite(v)) {
            WriteLog(2, u"reference lines of code %d: price \"%s\" is not a number", m_nId, price.GetString());
            continue;
        }
        m_refPrices.push_back(static_cast<float>(v));
    }
    // A parse error is only reported when no price could be read; prices found before the error
    // are used without a message.
    if (m_refPrices.empty() && !doc.GetParseError().IsEmpty())
        WriteLog(2, u"reference lines of code %d: %s", m_nId, doc.GetParseError().GetString());
}

void CKLineWnd::DrawReferenceLines(CDC* pDC) {
    if (!HasBars() || m_refPrices.empty())
        return;
    CPen pen(PS_SOLID, 1, RGB(71, 71, 71));
    CPen* oldPen = pDC->SelectObject(&pen);
    CFont* oldFont = pDC->SelectObject(ChartFont());
    pDC->SetBkMode(TRANSPARENT);
    for (float p : m_refPrices) {
        // Reference prices do not take part in RecalcPaneRange, so only those between the window's
        // low and high are drawn.
        if (p < m_bars.fLow || p > m_bars.fHigh)
            continue;
        const int y = PriceY(p, -1);
        pDC->MoveTo(GetPlotLeft(), y);
        pDC->LineTo(GetPlotRight() - 1, y);
        CString text;
        FormatPriceText(text, m_nDigits, p, false);
        const CSize size = pDC->GetTextExtent(text);
        // The box stands on its line and ends 7 pixels before the plot's right edge. The block
        // below pushes it back inside the plot rows when the line is close to the top or bottom.
        RECT box{GetPlotRight() - 7 - size.cx, y - size.cy, GetPlotRight() - 7, y};
        if (box.top < GetPanePlotTop(0)) {
            box.top = GetPanePlotTop(0);
            box.bottom = box.top + size.cy;
        } else if (box.bottom > GetPanePlotBottom(0)) {
            box.bottom = GetPanePlotBottom(0);
            box.top = box.bottom - size.cy;
        }
        CBrush fill(ChartColour(20));
        CBrush* oldBrush = pDC->SelectObject(&fill);
        pDC->Rectangle(&box);
        // The brush ends with this pass of the loop, so it must be deselected here and not after
        // the loop.
        pDC->SelectObject(oldBrush);
        pDC->SetTextColor(ChartColour(3));
        pDC->DrawText(text, &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    pDC->SelectObject(oldFont);
    pDC->SelectObject(oldPen);
}

// Draws a horizontal line that appears to lie behind what is already on the layer, by colouring
// only the pixels that still show the background. Whatever should stay in front has to be painted
// first or drawn over it afterwards.
void CKLineWnd::DrawLineBehind(int nLayer, int x1, int x2, int y, COLORREF colour, int nStyle) {
    if (m_pScreen == nullptr)
        return;
    LayerBits bits;
    m_pScreen->GetLayerBits(nLayer, &bits);
    if (bits.pBits == nullptr)
        return;
    // GDI may hold drawing calls back in a batch; they have to reach the bitmap before its pixels
    // are read and written directly.
    GdiFlush();
    const POINT origin = m_pScreen->GetWndOrigin(this);
    // Callers use the widget's coordinates, while the bitmap covers the whole screen layer, so the
    // widget's origin is added. Rows and columns outside the bitmap are skipped.
    const int row = y + origin.y;
    if (row < 0 || row >= bits.nHeight)
        return;
    const std::uint32_t background = LayerPixel(m_clrPaintedBackground) & 0x00FFFFFFu;
    const std::uint32_t pixel = LayerPixel(colour);
    std::uint32_t* line = bits.pBits + static_cast<std::size_t>(row) * bits.nWidth;
    for (int x = x1, n = 0; x < x2; ++x, ++n) {
        // Style 2 is dashed, three pixels on and three off. n counts from x1 and also advances
        // over skipped pixels, so the dashes stay in step across covered places.
        if (nStyle == 2 && n % 6 >= 3)
            continue;
        const int col = x + origin.x;
        if (col < 0 || col >= bits.nWidth)
            continue;
        // Alpha is left out of the comparison, because GDI drawing does not keep it at a fixed
        // value.
        if ((line[col] & 0x00FFFFFFu) == background)
            line[col] = pixel;
    }
}

void CKLineWnd::DrawPriceLines() {
    // The quote belongs to the present moment, so its lines appear only while the newest bar is in
    // the window.
    if (!HasBars() || !Pane(0).bVisible || !m_bars.bNewest || !m_quote.m_bValid)
        return;
    const float last = m_quote.NewPrice();
    // A price within 1e-5 of zero counts as no price. On a logarithmic axis a negative one has no
    // position either.
    if (!Finite(last) || std::fabs(last) <= 1e-5f || (m_nCoordinateType == 2 && last <= 0))
        return;
    const COLORREF colour = Theme(67);
    DrawLineBehind(2, GetPlotLeft(), GetPlotRight(), PriceY(last, -1), colour, 2);
    const int top = GetPanePlotTop(0);
    const int bottom = GetPaneTop(0) + Pane(0).nHeight - 10;
    // The quote's buy field carries the ask, its sell field the bid.
    const float prices[2] = {m_quote.Buy(), m_quote.Sell()};
    const BOOL shown[2] = {m_bShowAskLine, m_bShowBidLine};
    for (int i = 0; i < 2; ++i) {
        if (!shown[i] || !Finite(prices[i]) || std::fabs(prices[i]) <= 1e-5f ||
            (m_nCoordinateType == 2 && prices[i] <= 0))
            continue;
        const int y = PriceY(prices[i], -1);
        // Ask and bid do not widen the pane's range, so their rows may fall outside the plot;
        // DrawLineBehind clips to the layer only, not to the pane.
        if (y > top && y < bottom)
            DrawLineBehind(2, GetPlotLeft(), GetPlotRight(), y, colour, 2);
    }
}

void CKLineWnd::GetPriceMarkRects(std::vector<RECT>& list) {
    if (!HasBars() || !Pane(0).bVisible || !m_bars.bNewest || !m_quote.m_bValid)
        return;
    const float last = m_quote.NewPrice();
    if (!Finite(last) || std::fabs(last) <= 1e-5f || (m_nCoordinateType == 2 && last <= 0))
        return;
    const float prices[3] = {last, m_quote.Buy(), m_quote.Sell()};
    // Covers more than may be drawn: ask and bid get rectangles even while their lines are
    // switched off. Each price adds two, the line's single row and the tag's area.
    for (float p : prices) {
        if (!Finite(p) || (m_nCoordinateType == 2 && p <= 0))
            continue;
        const int y = PriceY(p, -1);
        list.push_back(RECT{GetPlotLeft(), y, GetPlotRight(), y + 1});
        // The tag beside the line on the axis, with room for either placement.
        list.push_back(RECT{GetAxisLeft(), y - 24, GetAxisRight(), y + 24});
    }
}

namespace {

// A price tag: the charts' label box, 5 pixels wider than asked.
void DrawTag(CDC* pDC, RECT box, const CString& text) {
    box.right += 5;
    DrawChartLabelBox(pDC, box, text);
}

} // namespace

// Works out text and place of the last price's tag without drawing it. The caller must have
// selected m_font, since the text is measured in whatever font the DC holds. box and text are only
// meaningful when the result is true.
bool CKLineWnd::LastPriceTagBox(CDC* pDC, RECT& box, CString& text) const {
    if (!HasBars() || !Pane(0).bVisible || !m_bars.bNewest || !m_quote.m_bValid)
        return false;
    const float last = m_quote.NewPrice();
    if (!Finite(last) || std::fabs(last) <= 1e-5f || (m_nCoordinateType == 2 && last <= 0))
        return false;
    FormatPriceText(text, m_nDigits, last, false);
    const CSize size = pDC->GetTextExtent(text);
    const int w = size.cx;
    const int h = size.cy;
    const int y = PriceY(last, -1);
    const bool R = Setting(12) != 0;
    const bool T = Setting(8) != 0;
    int left = 0;
    int top = y - h;
    // With the axis on the left the tag ends at the plot's right edge or inside the axis strip,
    // depending on setting 8. With the axis on the right it starts in the strip or at the plot's
    // left edge.
    if (!R)
        left = T ? GetPlotRight() - w : GetAxisRight() - w - 7;
    else if (T) {
        left = GetAxisLeft() + 7;
        // Only this placement is centred on the line: h = 12 and y = 100 give rows 94 to 106. The
        // others end at the line, rows 88 to 100.
        top = y + h / 2 - h;
    } else
        left = GetPlotLeft();
    box = RECT{left, top, left + w, top + h};
    const int bandTop = GetPanePlotTop(0);
    const int bandBottom = GetPaneTop(0) + Pane(0).nHeight - 10;
    // The tag is moved as a whole to stay within the plot rows, so near an edge it no longer
    // touches its line.
    if (box.top < bandTop) {
        box.top = bandTop;
        box.bottom = bandTop + h;
    } else if (box.bottom > bandBottom) {
        box.bottom = bandBottom;
        box.top = bandBottom - h;
    }
    return true;
}

void CKLineWnd::DrawLastPriceTag(CDC* pDC) {
    CFont* old = pDC->SelectObject(&m_font);
    pDC->SetBkMode(TRANSPARENT);
    RECT box{};
    CString text;
    if (LastPriceTagBox(pDC, box, text))
        DrawTag(pDC, box, text);
    pDC->SelectObject(old);
}

void CKLineWnd::DrawBidAskTags(CDC* pDC) {
    if (!HasBars() || !Pane(0).bVisible || !m_bars.bNewest || !m_quote.m_bValid)
        return;
    const float last = m_quote.NewPrice();
    const float ask = m_quote.Buy(); // the quote's buy field carries the ask
    const float bid = m_quote.Sell();
    // All three prices must be usable: a missing last price or one missing side removes both tags,
    // even though each has its own switch.
    if (!Finite(last) || std::fabs(last) <= 1e-5f || !Finite(ask) || std::fabs(ask) <= 1e-5f || !Finite(bid) ||
        std::fabs(bid) <= 1e-5f || (m_nCoordinateType == 2 && (ask <= 0 || bid <= 0)))
        return;
    CFont* old = pDC->SelectObject(&m_font);
    pDC->SetBkMode(TRANSPARENT);
    const bool R = Setting(12) != 0;
    const bool T = Setting(8) != 0;
    const int bandTop = GetPanePlotTop(0);
    const int bandBottom = GetPaneTop(0) + Pane(0).nHeight - 10;
    for (int which = 0; which < 2; ++which) {
        if (!(which == 0 ? m_bShowAskLine : m_bShowBidLine))
            continue;
        const float price = which == 0 ? ask : bid;
        CString text;
        FormatPriceText(text, m_nDigits, price, false);
        const CSize size = pDC->GetTextExtent(text);
        const int y = PriceY(price, -1);
        int left = !R ? (T ? GetPlotRight() - size.cx : GetAxisRight() - size.cx - 7)
                      : (T ? GetPlotRight() - size.cx - 3 : GetPlotLeft());
        // The ask's tag ends at its line and the bid's starts two rows below its own, so they grow
        // apart when the prices are close. On a reversed axis the ask lies lower, and the sides
        // are exchanged.
        const bool endsAtLine = (which == 0) != (m_bCoordinateReverse != 0);
        const int top = endsAtLine ? y - size.cy : y + 2;
        const RECT box{left, top, left + size.cx, top + size.cy};
        // Unlike the last price's tag, these are not moved back inside; one wholly outside the
        // plot rows is left out.
        if (box.bottom > bandTop && box.top < bandBottom)
            DrawTag(pDC, box, text);
    }
    pDC->SelectObject(old);
}

void CKLineWnd::DrawOverlaySelection(CDC* pDC) {
    if (m_pSelOverlay == nullptr || m_pSelOverlay->bars.nVisible < 1 || !HasBars())
        return;
    // PriceY needs the overlay's index, not its pointer, to scale by the right base.
    int k = 0;
    for (std::size_t n = 0; n < m_overlays.size(); ++n)
        if (m_overlays[n].get() == m_pSelOverlay)
            k = static_cast<int>(n);
    const BarWindow& o = m_pSelOverlay->bars;
    // The spacing is the bar count divided by ten, rounded up, which gives ten markers at most: 95
    // bars give 104 / 10 = 10 and markers on slots 0, 10 and so on to 90.
    const int every = std::max(1, (Count() + 9) / 10);
    int j = o.nFirstVisible;
    const int jEnd = o.nFirstVisible + o.nVisible;
    for (int i = First(); i < First() + Count() && j < jEnd; ++i) {
        // The same time matching as in DrawBars, so the markers sit on bars that the overlay
        // really has.
        while (j < jEnd && CompareBarTimes(o.rows[static_cast<std::size_t>(j)].m_dwTime, Row(i).m_dwTime) < 0)
            ++j;
        if (j >= jEnd)
            break;
        if (CompareBarTimes(o.rows[static_cast<std::size_t>(j)].m_dwTime, Row(i).m_dwTime) > 0)
            continue;
        if ((i - First()) % every != 0)
            continue;
        const int xc = IndexToX(i) + m_nBarWidth / 2;
        const int y = PriceY(o.rows[static_cast<std::size_t>(j)].m_fClose, k);
        pDC->FillSolidRect(xc - 2, y - 2, 4, 4, Theme(51));
    }
}

void CKLineWnd::DrawSeriesSelection(CDC* pDC) {
    if (m_pSelSeries == nullptr || m_nSelPane < 0 || !HasBars() || !Pane(m_nSelPane).bVisible)
        return;
    const int p = m_nSelPane;
    const int every = std::max(1, (Count() + 9) / 10);
    for (int j = 0; j < m_pSelSeries->m_result.nLineCount; ++j) {
        const CIndicatorLine& line = m_pSelSeries->m_result.lines[j];
        // Markers go on curves and on lines with a draw style of their own; the other kinds with
        // style 0 get none.
        if (!(line.m_nDrawStyle != 0 || line.m_series.m_nKind == SERIES_KIND_LINE) || !line.m_series.m_pValues)
            continue;
        // m_nEnd is the last valid index, hence the + 1 for a half-open range. Values share their
        // index with the chart's bars.
        const int a = std::max(First(), line.m_series.m_nBegin);
        const int e = std::min(line.m_series.m_nEnd + 1, First() + Count());
        for (int i = a; i < e; ++i) {
            if ((i - First()) % every != 0)
                continue;
            const double v = line.m_series.m_pValues[i];
            if (!std::isfinite(v))
                continue;
            const int y = SnapToInteger(ValueToY(ToAxisValue(static_cast<float>(v), p, -1), p));
            pDC->FillSolidRect(IndexToX(i) + m_nBarWidth / 2 - 2, y - 2, 4, 4, Theme(70));
        }
    }
}

// ---- indicator curves ------------------------------------------------------------------------------------------

void CKLineWnd::DrawIndicatorSeries(CDC* pDC, CIndicatorSeries* pSeries, int p, int i) {
    if (!HasBars() || !Pane(p).bVisible || pSeries == nullptr)
        return;
    pDC->SetBkMode(TRANSPARENT);
    // The frame marks the active sub pane, and only while pane 2 is visible.
    if (p == m_nActiveSubPane && Pane(2).bVisible) {
        CBrush frame(ChartColour(4));
        const RECT rc{0, GetPaneTop(p), m_nWidth, GetPaneTop(p) + Pane(p).nHeight};
        pDC->FrameRect(&rc, &frame);
    }
    const int W = m_nBarWidth;
    const int r = Pane(p).nRepaintFrom;
    // As in DrawBars, a positive nRepaintFrom limits the work to the bars from that slot on.
    const int s0 = r > 0 ? First() + r : First();
    auto Y = [&](double v) { return SnapToInteger(ValueToY(ToAxisValue(static_cast<float>(v), p, -1), p)); };
    auto xc = [&](int b) { return IndexToX(b) + W / 2; };
    const int Y0 = Y(0.0);
    const COLORREF up = UpColor();
    const COLORREF down = DownColor();
    CPen upPen(PS_SOLID, 1, up);
    CPen flatPen(PS_SOLID, 1, Theme(174));
    CPen* oldPen = pDC->SelectObject(&flatPen);
    const bool volume = pSeries->m_strName == u"VOL" || pSeries->m_strName == u"AMOUNT";
    if (volume) {
        const bool vol = pSeries->m_strName == u"VOL";
        const COLORREF flat = Theme(174);
        CBrush upBrush(up);
        CBrush flatBrush(flat);
        for (int b = s0; b < First() + Count(); ++b) {
            const BarRow& row = Row(b);
            const float v = vol ? row.m_fVolume : row.m_fAmount;
            if (!Finite(row.m_fOpen) || !Finite(row.m_fClose) || !Finite(v))
                continue;
            // RowsRect takes the rows in either order, so columns also come out right when a
            // reversed axis puts zero at the top.
            RECT rc = RowsRect(IndexToX(b), IndexToX(b) + W, Y(v), Y0);
            if (row.m_fClose > row.m_fOpen) {
                FrameBar(pDC, rc, &upBrush, up);
            } else if (row.m_fClose == row.m_fOpen) {
                FrameBar(pDC, rc, &flatBrush, flat);
            } else {
                pDC->FillSolidRect(&rc, down);
            }
        }
    }
    const std::vector<TitleLabel>* labels = nullptr;
    if (p == 0)
        labels =
            static_cast<std::size_t>(i) < m_titleLabels.size() ? &m_titleLabels[static_cast<std::size_t>(i)] : nullptr;
    else
        labels = &Pane(p).titleButtons;
    // Smoothing is left out while a mouse button is held.
    const bool smooth = Setting(14) != 0 && !m_bButtonDown;
    int titled = 0;
    for (int j = 0; j < pSeries->m_result.nLineCount; ++j) {
        const CIndicatorLine& line = pSeries->m_result.lines[j];
        const ARRAY_BE& s = line.m_series;
        const int a = std::max(s0, s.m_nBegin);
        const int e = std::min(s.m_nEnd + 1, First() + Count());
        // The capacity test keeps the loops below from reading beyond the value array; a line that
        // fails it is skipped as a whole.
        if (a >= e || s.m_pValues == nullptr || e > line.m_nCapacity)
            continue;
        if (line.m_nDrawStyle != 0 || s.m_nKind == SERIES_KIND_LINE) {
            // The count is raised before the test, so a line switched off by its title still takes
            // its place and the next one looks at its own entry. Entry 0 is not looked up here, as
            // the first line reads entry 1.
            ++titled;
            if (labels && static_cast<std::size_t>(titled) < labels->size() &&
                !(*labels)[static_cast<std::size_t>(titled)].bShown)
                continue;
        }
        const double* v = s.m_pValues;
        const COLORREF colour = static_cast<COLORREF>(line.m_nColor);
        CPen pen(PS_SOLID, std::max(1, line.m_nThickness), colour);
        pDC->SelectObject(&pen);
        if (line.m_nDrawStyle == 0) {
            switch (s.m_nKind) {
            case SERIES_KIND_LINE: {
                // A DC without a bitmap of its own gets plain segments.
                CTGraphics g = smooth && line.m_nThickness <= 1 ? DCGraphics(pDC) : CTGraphics();
                if (g.m_pBits) {
                    // Each point mapped once: a segment starts where the one before it ended.
                    int x0 = xc(a);
                    // The 0 is only a filler for a value that is not finite; joined is false on
                    // both segments that would use it.
                    int y0 = std::isfinite(v[a]) ? Y(v[a]) : 0;
                    for (int b = a; b + 1 < e; ++b) {
                        // One pitch further, the same distance IndexToX gives between neighbouring
                        // bars, without calling it for each point.
                        const int x1 = x0 + (m_nBarWidth + m_nHalfGap);
                        const bool joined = std::isfinite(v[b]) && std::isfinite(v[b + 1]);
                        const int y1 = std::isfinite(v[b + 1]) ? Y(v[b + 1]) : 0;
                        if (joined)
                            g.DrawLine(x0, y0, x1, y1, colour);
                        x0 = x1;
                        y0 = y1;
                    }
                } else {
                    bool pen_down = false;
                    for (int b = a; b < e; ++b) {
                        if (!std::isfinite(v[b])) {
                            pen_down = false; // the curve breaks at a value that is not a number
                            continue;
                        }
                        if (pen_down)
                            pDC->LineTo(xc(b), Y(v[b]));
                        else
                            pDC->MoveTo(xc(b), Y(v[b]));
                        pen_down = true;
                    }
                }
                break;
            }
            case SERIES_KIND_SEGMENTS:
                // The points come in pairs, each a separate segment; an odd last point is ignored.
                // A segment needs both ends inside the range being painted, otherwise it is left
                // out and not cut.
                for (std::size_t k = 0; k + 1 < s.m_arrLoose.size(); k += 2) {
                    const LooseValue& p1 = s.m_arrLoose[k];
                    const LooseValue& p2 = s.m_arrLoose[k + 1];
                    if (p1.nIndex < a || p1.nIndex >= e || p2.nIndex < a || p2.nIndex >= e ||
                        !std::isfinite(p1.dValue) || !std::isfinite(p2.dValue))
                        continue;
                    POINT from{xc(p1.nIndex), Y(p1.dValue)};
                    POINT to{xc(p2.nIndex), Y(p2.dValue)};
                    ExtendDrawLineSegment(s.m_strName, xc(First()), xc(First() + Count() - 1), from, to);
                    pDC->MoveTo(from.x, from.y);
                    pDC->LineTo(to.x, to.y);
                }
                break;
            case SERIES_KIND_POLYLINE: {
                bool first = true;
                // Unlike the line kind, a skipped point does not break the curve: the next usable
                // point is joined to the last one drawn.
                for (const LooseValue& pt : s.m_arrLoose) {
                    if (pt.nIndex < a || pt.nIndex >= e || !std::isfinite(pt.dValue))
                        continue;
                    if (first)
                        pDC->MoveTo(xc(pt.nIndex), Y(pt.dValue));
                    else
                        pDC->LineTo(xc(pt.nIndex), Y(pt.dValue));
                    first = false;
                }
                break;
            }
            case SERIES_KIND_STICKS:
                // A stick runs from the line's own value at the bar to the loose value at the same
                // bar, so both must be finite.
                for (const LooseValue& pt : s.m_arrLoose) {
                    if (pt.nIndex < a || pt.nIndex >= e || !std::isfinite(pt.dValue) || !std::isfinite(v[pt.nIndex]))
                        continue;
                    int w = 0;
                    // The width is looked up by bar index, not by the point's place in the list.
                    // Without an entry it stays 0 and becomes one pixel below.
                    if (pt.nIndex < static_cast<int>(s.m_arrAux1.size()))
                        w = static_cast<int>(s.m_arrAux1[static_cast<std::size_t>(pt.nIndex)]);
                    RECT rc = RowsRect(IndexToX(pt.nIndex), IndexToX(pt.nIndex) + w, Y(v[pt.nIndex]), Y(pt.dValue));
                    // Centres the stick on its bar: with W = 9 and w = 5 it moves 2 pixels to the
                    // right.
                    MoveRect(&rc, (W - w) / 2, 0);
                    if (rc.right == rc.left)
                        rc.right = rc.left + 1;
                    // A nonzero m_nWord1 asks for a hollow stick. One that is a single pixel wide
                    // or high has no inside, so it is drawn as a line, which covers the same
                    // pixels because both LineTo and RECT leave out their end.
                    if (s.m_nWord1) {
                        if (rc.right - rc.left == 1) {
                            pDC->MoveTo(rc.left, rc.top);
                            pDC->LineTo(rc.left, rc.bottom);
                        } else if (rc.bottom - rc.top == 1) {
                            pDC->MoveTo(rc.left, rc.top);
                            pDC->LineTo(rc.right, rc.top);
                        } else {
                            CBrush brush(colour);
                            pDC->FrameRect(&rc, &brush);
                        }
                    } else {
                        pDC->FillSolidRect(&rc, colour);
                    }
                }
                break;
            case SERIES_KIND_TEXTS: {
                CFont* oldFont = pDC->SelectObject(TitleFont());
                pDC->SetTextColor(colour);
                // The same text is placed at each point, so measuring it once is enough. The point
                // gives the text's top left corner.
                const CSize size = pDC->GetTextExtent(s.m_strName);
                for (const LooseValue& pt : s.m_arrLoose) {
                    if (pt.nIndex < a || pt.nIndex >= e || !std::isfinite(pt.dValue))
                        continue;
                    RECT rc{xc(pt.nIndex), Y(pt.dValue), xc(pt.nIndex) + size.cx, Y(pt.dValue) + size.cy};
                    pDC->DrawText(s.m_strName, &rc, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
                }
                pDC->SelectObject(oldFont);
                break;
            }
            case SERIES_KIND_PARTLINE:
                for (std::size_t k = 0; k + 1 < s.m_arrLoose.size(); k += 2) {
                    const LooseValue& p1 = s.m_arrLoose[k];
                    const LooseValue& p2 = s.m_arrLoose[k + 1];
                    if (p1.nIndex < a || p1.nIndex >= e || p2.nIndex < a || p2.nIndex >= e ||
                        !std::isfinite(p1.dValue) || !std::isfinite(p2.dValue))
                        continue;
                    COLORREF c = colour;
                    // Each part can have its own colour, taken from the bar where the part ends;
                    // bars beyond the array use the line's colour.
                    if (p2.nIndex < static_cast<int>(s.m_arrAux2.size()))
                        c = static_cast<COLORREF>(s.m_arrAux2[static_cast<std::size_t>(p2.nIndex)]);
                    CPen part(PS_SOLID, 1, c);
                    pDC->SelectObject(&part);
                    pDC->MoveTo(xc(p1.nIndex), Y(p1.dValue));
                    pDC->LineTo(xc(p2.nIndex), Y(p2.dValue));
                    // part is destroyed at the end of this pass, so the line's pen must be back in
                    // the DC before that.
                    pDC->SelectObject(&pen);
                }
                break;
            case SERIES_KIND_ICONS: {
                // The icon's number is stored as text in the name field; atoi gives 0 when it is
                // not a number.
                const int icon = std::atoi(CStringToUtf8(s.m_strName).c_str());
                for (const LooseValue& pt : s.m_arrLoose)
                    if (pt.nIndex >= a && pt.nIndex < e && std::isfinite(pt.dValue))
                        DrawFormulaIcon(pDC, icon, xc(pt.nIndex), Y(pt.dValue));
                break;
            }
            default: // kind 6 (the distribution box) draws nothing here
                break;
            }
        } else {
            for (int b = a; b < e; ++b) {
                if (!std::isfinite(v[b]))
                    continue;
                const int y = Y(v[b]);
                switch (line.m_nDrawStyle) {
                case 1: {
                    // VOL and AMOUNT already have their columns from the block at the top, so this
                    // style would paint them twice.
                    if (volume)
                        break;
                    // These columns stand on the plot's bottom, not on the zero row as in styles 4
                    // and 6, and take their colour from the bar's direction, not from the value.
                    const RECT rc{IndexToX(b), y, IndexToX(b) + W, GetPanePlotBottom(p)};
                    const BarRow& row = Row(b);
                    if (row.m_fClose > row.m_fOpen) {
                        CBrush brush(up);
                        pDC->FrameRect(&rc, &brush);
                    } else if (row.m_fClose == row.m_fOpen) {
                        CBrush brush(Theme(174));
                        pDC->FrameRect(&rc, &brush);
                    } else {
                        pDC->FillSolidRect(&rc, ChartColour(37));
                    }
                    break;
                }
                case 3: {
                    CBrush brush(colour);
                    CBrush* oldBrush = pDC->SelectObject(&brush);
                    pDC->Ellipse(xc(b) - 2, y - 2, xc(b) + 2, y + 2);
                    pDC->SelectObject(oldBrush);
                    break;
                }
                case 4:
                    pDC->MoveTo(xc(b), y);
                    pDC->LineTo(xc(b), Y0);
                    break;
                case 6: {
                    const RECT rc = RowsRect(IndexToX(b), IndexToX(b) + W, y, Y0);
                    // The sign of the value picks the colour; zero counts as down.
                    pDC->FillSolidRect(&rc, v[b] > 0 ? up : down);
                    break;
                }
                default:
                    break;
                }
            }
        }
        // Releases the line's own pen, which is destroyed at the end of each pass of the loop.
        pDC->SelectObject(&flatPen);
    }
    pDC->SelectObject(oldPen);
}
