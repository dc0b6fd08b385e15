// CTickWnd: painting by layer, the title zones, the hover information and the curve hit test. Every x is
// IndexToX and every y ValueToY of its pane, snapped with RoundToPixel; a value that is not a number is never
// turned into a pixel.

#include <algorithm>
#include <cmath>

#include "charts/drawing/TickDrawLayer.h"
#include "charts/intraday/ChartGeometry.h"
#include "charts/intraday/ColumnDraw.h"
#include "charts/intraday/IndicatorPaint.h"
#include "charts/intraday/TickWnd.h"
#include "core/Config.h"
#include "core/GlobalTables.h"
#include "core/LangPublic.h"
#include "core/Rounding.h"
#include "formula/FormularContent.h"
#include "marketdata/Data.h"
#include "core/NumberText.h"
#include "marketdata/ServerClock.h"
#include "ui/widgets/VirtualScreen.h"
#include "core/ColorManager.h"
#include "ui/skin/HoverLabelColour.h"

namespace {

COLORREF Theme(int n) {
    return CColorManager::GetInstance()->GetColor(n);
}
// The index is clamped, so a number outside the scheme takes its first or last colour instead of
// reading beyond the array.
COLORREF ChartColour(int n) {
    return CConfig::GetInstance()->m_clrScheme[std::clamp(n, 0, CONFIG_SCHEME_COLORS - 1)];
}
// A price counts as absent when it is the no-value mark, not finite, or equal to zero once
// rounded. Both sides go through the same rounding, so a tiny remainder is not taken for a price.
// Negative prices pass, because only the distance from zero is tested.
bool IsUsablePrice(float v) {
    return !wire::IsNoValue(v) && std::isfinite(v) && std::fabs(RoundByFormat(4, v) - RoundByFormat(4, 0.0f)) > 1e-5;
}
// A COLORREF keeps red in its low byte, while a layer pixel keeps blue there, so the channels are
// swapped and full alpha is added. RGB(1, 2, 3) is the COLORREF 0x00030201 and becomes 0xFF010203.
std::uint32_t LayerPixel(COLORREF c) {
    return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}
constexpr UINT kLeftLabel = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP;
constexpr UINT kRightLabel = DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP;

} // namespace

using namespace indicatorpaint;

// Succeeds only when the mouse is over area 2 of a pane and the cross-hair's x falls on a tick of
// the shown range. Use p and i only after a true result, since p may already have been written
// when it returns false.
bool CTickWnd::CrossIndex(int& p, int& i) const {
    int area = -1;
    if (!HasTicks() || !HitTest(m_ptMouse.x, m_ptMouse.y, p, area) || area != 2)
        return false;
    i = XToIndex(m_crossX);
    return i >= First() && i < First() + Count();
}

// Gives the tick whose values the indicator titles show: the one under the cross-hair, or the last
// shown tick when the cross-hair is off or beside the range. With no ticks shown the result is
// First() - 1, so a caller that reads a tick must check it against First().
int CTickWnd::TitleValueIndex() const {
    const int last = First() + Count() - 1;
    if (!m_bCrossHair)
        return last;
    const int i = XToIndex(m_crossX);
    return i < First() || i > last ? last : i;
}

// UpdateBarInfo divides by the reference price, and this test is what keeps a zero or missing
// reference out of that division.
bool CTickWnd::HasUsableReference() const {
    return m_bQuoteValid && IsUsablePrice(m_fRefPrice);
}

// Layer 0 holds the chart itself and layer 2 what follows the mouse, while layers 1 and -1 go to
// DrawPaneLayers with false and true. Within layer 0 the order matters: each pane's grid is
// painted before its curves, and it leaves the time axis and title drawn earlier untouched because
// it only replaces background pixels.
void CTickWnd::OnDraw(int nLayer, CDC* pDC) {
    if (m_panes.empty())
        return;
    switch (nLayer) {
    case 0:
        // The fill comes before the test for ticks, so a chart that has lost its ticks is still
        // wiped clean.
        pDC->FillSolidRect(0, 0, m_nWidth, m_nHeight, ChartColour(0));
        if (!HasTicks())
            return;
        pDC->SetBkMode(TRANSPARENT);
        DrawTimeAxis(pDC);
        DrawTitle(pDC);
        DrawPaneGrid(pDC, 0);
        DrawLastPriceLines(pDC);
        DrawPriceLine(pDC);
        DrawBidAskLabels(pDC);
        for (int k = 1; k < kPaneCount; ++k) {
            DrawPaneGrid(pDC, k);
            DrawIndicatorCurves(pDC, m_subSeries[static_cast<std::size_t>(k - 1)].get(), k);
        }
        DrawSelectionMarks(pDC);
        break;
    case 1:
        if (HasTicks())
            DrawPaneLayers(pDC, false);
        break;
    case 2:
        if (!HasTicks())
            return;
        pDC->SetBkMode(TRANSPARENT);
        DrawSelectionBand(pDC);
        for (int k = 1; k < kPaneCount; ++k)
            DrawIndicatorTitle(pDC, m_subSeries[static_cast<std::size_t>(k - 1)].get(), k);
        DrawCrossHairLabels(pDC);
        DrawCrossHair(pDC);
        DrawHoverInfo(pDC);
        break;
    case -1:
        if (HasTicks())
            DrawPaneLayers(pDC, true);
        break;
    default:
        break;
    }
}

// The room kept between two time labels.
constexpr int kTimeLabelGap = 8;

// Walks the shown ticks and places a label at the first tick of a new minute, provided it clears
// the label before it. The first label carries the date as well, and later ones only the time.
void CTickWnd::DrawTimeAxis(CDC* pDC) {
    CPen band(PS_SOLID, 1, ChartColour(4));
    CPen grid(PS_SOLID, 1, ChartColour(2));
    CPen* oldPen = pDC->SelectObject(&band);
    const int L = GetPlotLeft();
    for (const int y : {m_nTimeAxisTop + kTimeBand, m_nTimeAxisTop}) {
        pDC->MoveTo(L, y);
        pDC->LineTo(m_nWidth - 100, y);
    }
    pDC->SelectObject(&grid);
    CFont* oldFont = pDC->SelectObject(&m_font);
    pDC->SetTextColor(ChartColour(3));
    const TickXs xs = TickXsOf();
    // A chart too low for its time band below the price pane: the band lies on a lower pane's title row, whose words
    // keep it; the labels are not drawn.
    bool bandUnderTitle = false;
    for (int k = 1; k < kPaneCount; ++k)
        if (Pane(k).bVisible && m_nTimeAxisTop < GetPaneTop(k) + kTitleBand &&
            GetPaneTop(k) < m_nTimeAxisTop + kTimeBand)
            bandUnderTitle = true;
    // Starting at the first tick's own x lets that tick take a label at once.
    double minX = xs(First());
    bool firstLabel = true;
    TimeParts prev;
    DWORD lastMinute = 0; // the minute of the last time converted; ticks of one minute share its parts
    for (int i = First(); i < First() + Count(); ++i) {
        TimeParts t = prev;
        const DWORD time = Tick(i).dwTime;
        // Seconds are divided by 60, so 36065 and 36119 both give minute 601 and are converted
        // once, while 36120 starts minute 602. A time of 0 is not converted: it keeps the parts of
        // the tick before it and so causes no label of its own.
        if (time != 0 && (lastMinute == 0 || time / 60 != lastMinute)) {
            ServerTimeToLocal(time, &t);
            lastMinute = time / 60;
        }
        // The date is compared too, so a tick at the same hour and minute of another day still
        // counts as a change.
        const bool changed = t.nYear != prev.nYear || t.nMonth != prev.nMonth || t.nDay != prev.nDay ||
                             t.nHour != prev.nHour || t.nMinute != prev.nMinute;
        const double x = xs(i);
        if (changed && x >= minX) {
            CString text;
            if (firstLabel)
                text.Format(u"%d/%d-%02d:%02d", t.nMonth, t.nDay, t.nHour, t.nMinute);
            else
                text.Format(u"%02d:%02d", t.nHour, t.nMinute);
            const int xi = static_cast<int>(x);
            const int w = pDC->GetTextExtent(text).cx;
            // The vertical grid line belongs to its label: when the words have no room or the band
            // is covered, neither is drawn.
            if (w <= GetPlotRight() - xi && !bandUnderTitle) {
                pDC->MoveTo(xi, GetPanePlotTop(0));
                pDC->LineTo(xi, m_nTimeAxisTop);
                // The line is broken around the time band, so that it does not run through the
                // label, and goes on through the lower panes.
                pDC->MoveTo(xi, m_nTimeAxisTop + 16);
                pDC->LineTo(xi, m_nHeight);
                RECT rc{xi, m_nTimeAxisTop, GetPlotRight(), m_nTimeAxisTop + kTimeBand};
                pDC->DrawText(text, &rc, kLeftLabel);
            }
            // Reserves the label's room even when it was not drawn. A label at x = 100 that is 30
            // wide allows the next one from 138.
            minX = x + w + kTimeLabelGap;
            firstLabel = false;
        }
        // Moves on even when the change got no label, so a minute that was too close is skipped
        // and the next label waits for another change of minute.
        prev = t;
    }
    pDC->SelectObject(oldFont);
    pDC->SelectObject(oldPen);
}

void CTickWnd::DrawTitle(CDC* pDC) {
    if (!Pane(0).bVisible)
        return;
    CFont* old = pDC->SelectObject(&m_font);
    pDC->SetTextColor(Theme(51));
    RECT rc{GetPlotLeft(), 0, GetPlotRight(), kTitleBand};
    pDC->DrawText(LoadLangText(6028), &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    pDC->SelectObject(old);
}

// Collects the values of the horizontal rows, paints each row straight into the pixels of layer 0
// and writes its value on the axis. The price pane and the sub-panes count their rows differently.
void CTickWnd::DrawPaneGrid(CDC* pDC, int p) {
    if (!Pane(p).bVisible)
        return;
    const CChartPane& pane = Pane(p);
    const int d = GetPaneDigits(p);
    const int n = pane.nGridCount;
    std::vector<float> values;
    const IndicatorDisplayInfo* info =
        p > 0 ? FindIndicatorInfo(m_subSeries[static_cast<std::size_t>(p - 1)]->m_strName) : nullptr;
    // The price pane has n rows including both edges, hence n - 1 gaps: 5 rows from 100 to 104
    // stand at 100, 101, 102, 103 and 104.
    if (p == 0) {
        // A pane of one grid line would divide by zero: it draws no rows.
        for (int l = 0; n > 1 && l < n; ++l)
            values.push_back(static_cast<float>(pane.dMin + (pane.dMax - pane.dMin) * l / (n - 1)));
    } else {
        // An indicator with reference lines of its own gets exactly those. Otherwise the range is
        // cut into n equal parts, which gives n + 1 rows: n = 2 over 0 to 100 gives 0, 50 and 100.
        values = ReferenceLines(m_subSeries[static_cast<std::size_t>(p - 1)]->m_strName);
        // A sub-pane of no grid line would divide by zero: it draws no rows.
        for (int l = 0; values.empty() && n > 0 && l <= n; ++l)
            values.push_back(static_cast<float>(pane.dMin + (pane.dMax - pane.dMin) * l / n));
    }
    // Grid rows go into the layer's pixels, over the background only.
    LayerBits bits{};
    POINT origin{0, 0};
    if (m_pScreen) {
        // GDI may hold back drawing calls in a batch. They must reach the bitmap before its pixels
        // are read directly, or words and lines already drawn would look like background and be
        // painted over.
        GdiFlush();
        m_pScreen->GetLayerBits(0, &bits);
        origin = m_pScreen->GetWndOrigin(this);
    }
    const std::uint32_t background = LayerPixel(ChartColour(0));
    const std::uint32_t gridColour = LayerPixel(ChartColour(2));
    CFont* old = pDC->SelectObject(&m_font);
    pDC->SetTextColor(ChartColour(3));
    for (float v : values) {
        // The row is placed at the rounded value, so that it agrees with its printed label.
        // Rounding can push an edge value out of the pane, such as 1.046 becoming 1.05 with a
        // maximum of 1.046, and the clamp brings it back.
        v = RoundToDecimals(v, d, 0);
        v = static_cast<float>(std::clamp(static_cast<double>(v), pane.dMin, pane.dMax));
        const int y = RoundToPixel(static_cast<float>(ValueToY(v, p)));
        // The pixels belong to the whole layer, so window coordinates are shifted by the window's
        // origin. The row and column checks keep writes inside the bitmap when part of the window
        // lies outside it.
        const int row = y + origin.y;
        if (bits.pBits != nullptr && row >= 0 && row < bits.nHeight)
            for (int x = GetPlotLeft(); x < GetPlotRight(); ++x) {
                const int col = x + origin.x;
                if (col < 0 || col >= bits.nWidth)
                    continue;
                std::uint32_t& px = bits.pBits[static_cast<std::size_t>(row) * bits.nWidth + col];
                // Alpha is left out of the comparison because GDI drawing does not keep it. Only
                // the colour tells whether a pixel is still background.
                if ((px & 0x00FFFFFFu) == (background & 0x00FFFFFFu))
                    px = gridColour;
            }
        CString text;
        if (p == 0)
            FormatPriceText(text, d, v, true);
        else if (info != nullptr)
            text = FormatIndicatorValue(info->axisDigits, v, m_nDigits);
        else
            FormatPriceText(text, d, v, true);
        const int th = pDC->GetTextExtent(text).cy;
        // Labels are centred on their row: with y = 100 and a height of 13 the box runs from 94 to
        // 107. They start 3 pixels into a right-hand axis and are right-aligned on a left-hand
        // one.
        if (AxisRight()) {
            RECT rc{GetAxisLeft() + 3, y - th / 2, GetAxisLeft() + 100, y - th / 2 + th};
            pDC->DrawText(text, &rc, kLeftLabel);
        } else {
            RECT rc{GetAxisLeft(), y - th / 2, GetAxisLeft() + 97, y - th / 2 + th};
            pDC->DrawText(text, &rc, kRightLabel);
        }
    }
    pDC->SelectObject(old);
}

void CTickWnd::DrawLastPriceLines(CDC* pDC) {
    if (!Pane(0).bVisible || !IsFollowing() || !m_bQuoteValid || !IsUsablePrice(m_quote.NewPrice()))
        return;
    const float last = m_quote.NewPrice();
    const int top = GetPanePlotTop(0);
    const int bottom = GetPanePlotBottom(0);
    CPen dot(PS_DOT, 1, Theme(67));
    CPen* oldPen = pDC->SelectObject(&dot);
    auto line = [&](int y) {
        pDC->MoveTo(GetPlotLeft(), y);
        pDC->LineTo(GetPlotRight() - 1, y);
    };
    const int y = RoundToPixel(static_cast<float>(ValueToY(last, 0)));
    line(y);
    // Buy() goes with the ask switch and Sell() with the bid switch. DrawBidAskLabels pairs them
    // the same way, so change both together.
    for (const auto& [show, value] :
         {std::pair{m_bShowAskLine, m_quote.Buy()}, std::pair{m_bShowBidLine, m_quote.Sell()}}) {
        if (!show || !IsUsablePrice(value))
            continue;
        const int yy = RoundToPixel(static_cast<float>(ValueToY(value, 0)));
        // A side whose price lies beyond the pane's range gets no line, since it would cross the
        // time band or another pane.
        if (yy > top && yy < bottom)
            line(yy);
    }
    pDC->SelectObject(oldPen);
    CFont* old = pDC->SelectObject(&m_font);
    CString text;
    FormatPriceText(text, m_nDigits, last, false);
    const CSize size = pDC->GetTextExtent(text);
    const int w = size.cx;
    const int th = size.cy;
    RECT box{};
    // Only with axis and labels both on the right does the tag sit on the axis, centred on the
    // line. In the other layouts it stands on top of the line, with its lower edge at y.
    if (AxisRight() && LabelsRight())
        box = RECT{GetAxisLeft() + 3, y + th / 2 - th, GetAxisLeft() + 3 + w, y + th / 2};
    else if (AxisRight())
        box = RECT{GetPlotLeft(), y - th, GetPlotLeft() + w, y};
    else if (LabelsRight())
        box = RECT{GetPlotRight() - w, y - th, GetPlotRight(), y};
    else
        box = RECT{GetAxisRight() - 3 - w, y - th, GetAxisRight() - 3, y};
    // The box is moved into the pane at the width of its text, and the 5 pixels of extra width are
    // added afterwards, so they do not take part in that check.
    KeepInPanePlot(box, 0);
    box.right += 5;
    DrawChartLabelBox(pDC, box, text);
    pDC->SelectObject(old);
}

void CTickWnd::DrawPriceLine(CDC* pDC) {
    if (!Pane(0).bVisible)
        return;
    CPen pen(PS_SOLID, 1, Theme(81));
    CPen* old = pDC->SelectObject(&pen);
    {
        const TickXs xs = TickXsOf();
        const PaneRows rows = PaneRowsOf(0);
        // The inner block ends the polyline's life before the old pen is selected again, so
        // whatever it still draws when destroyed uses this pen.
        ColumnPolyline line(DeviceSegment(pDC));
        for (int i = First(); i < First() + Count(); ++i) {
            const float v = Tick(i).fPrice;
            if (!std::isfinite(v)) {
                // Breaking the line leaves a gap at a tick without a finite price, instead of
                // joining its neighbours with a segment that no data supports.
                line.Break();
                continue;
            }
            line.Add(RoundToPixel(static_cast<float>(xs(i))), RoundToPixel(static_cast<float>(rows(v))));
        }
    }
    pDC->SelectObject(old);
}

void CTickWnd::DrawBidAskLabels(CDC* pDC) {
    if (!Pane(0).bVisible || !IsFollowing() || !m_bQuoteValid || !IsUsablePrice(m_quote.NewPrice()))
        return;
    const float ask = m_quote.Buy();
    const float bid = m_quote.Sell();
    // Both sides must be usable: with one of them missing, neither gets a tag.
    if (!IsUsablePrice(ask) || !IsUsablePrice(bid))
        return;
    CFont* old = pDC->SelectObject(&m_font);
    CString askText;
    CString bidText;
    FormatPriceText(askText, m_nDigits, ask, false);
    FormatPriceText(bidText, m_nDigits, bid, false);
    // A side at the last price has its tag on the axis already (DrawLastPriceLines): it is tagged once.
    CString lastText;
    FormatPriceText(lastText, m_nDigits, m_quote.NewPrice(), false);
    // The sides are compared as displayed text, not as floats. With 4 digits, 1.23456 and 1.23457
    // print alike and count as the same price.
    const bool askTagged = m_bShowAskLine && askText != lastText;
    const bool bidTagged = m_bShowBidLine && bidText != lastText;
    const CSize sa = pDC->GetTextExtent(askText);
    const CSize sb = pDC->GetTextExtent(bidText);
    const int ya = RoundToPixel(static_cast<float>(ValueToY(ask, 0)));
    const int yb = RoundToPixel(static_cast<float>(ValueToY(bid, 0)));
    const int top = GetPanePlotTop(0);
    const int bottom = GetPanePlotBottom(0);
    auto draw = [&](bool show, RECT box, const CString& text) {
        box.right += 5;
        // A tag that partly overlaps the plot's height is still drawn, and one wholly above or
        // below it is dropped.
        if (show && box.bottom > top && box.top < bottom)
            DrawChartLabelBox(pDC, box, text);
    };
    if (AxisRight() && LabelsRight()) {
        const int la = GetPlotRight() - sa.cx - 3;
        const int lb = GetPlotRight() - sb.cx - 3;
        // The ask tag ends 1 pixel above its price and the bid tag starts 2 pixels below its own,
        // which keeps the two apart when the spread is narrow. With a height of 13, ya = 100 and
        // yb = 104 they cover 86 to 99 and 106 to 119.
        draw(askTagged, RECT{la, ya - 1 - sa.cy, la + sa.cx, ya - 1}, askText);
        draw(bidTagged, RECT{lb, yb + 2, lb + sb.cx, yb + 2 + sb.cy}, bidText);
    } else {
        // These layouts tag the ask alone, standing on its price.
        const int left =
            LabelsRight() ? GetPlotRight() - sa.cx : (AxisRight() ? GetPlotLeft() : GetAxisRight() - sa.cx - 7);
        draw(askTagged, RECT{left, ya - sa.cy, left + sa.cx, ya}, askText);
    }
    pDC->SelectObject(old);
}

void CTickWnd::DrawIndicatorCurves(CDC* pDC, CIndicatorSeries* pSeries, int p) {
    if (pSeries == nullptr || !Pane(p).bVisible)
        return;
    const TickXs xs = TickXsOf();
    const PaneRows rows = PaneRowsOf(p);
    auto X = [=](int i) { return RoundToPixel(static_cast<float>(xs(i))); };
    auto Y = [=](double v) { return RoundToPixel(static_cast<float>(rows(static_cast<float>(v)))); };
    // Up and down bars half a step wide, filled in the chart's up and down colours.
    auto upDown = [&](int first, int end, const double* v, int y0) {
        // A step of 12 gives bars 6 wide. Below a step of 5 the width is fixed at 1, so that bars
        // never shrink to nothing.
        const int w = m_dStep < 5.0 ? 1 : static_cast<int>(0.5 * m_dStep);
        const COLORREF up = ChartUpColor();
        const COLORREF down = ChartDownColor();
        ColumnBars bars(pDC, y0, w);
        for (int i = first; i < end; ++i)
            if (std::isfinite(v[i]))
                bars.Add(X(i), Y(v[i]), v[i] > 0 ? up : down);
    };
    DrawSeriesLines(
        pDC, *pSeries, Pane(p).titleButtons, true, CConfig::GetInstance()->m_nIntSettings[14] != 0, First(),
        First() + Count(), X, Y, [&](int i, bool bVol) { return VolumeAt(i, bVol); }, CurveLook{}, upDown);
}

void CTickWnd::DrawSelectionMarks(CDC* pDC) {
    if (m_pSelSeries == nullptr || m_nSelPane < 0 || m_nSelPane >= kPaneCount || !Pane(m_nSelPane).bVisible)
        return;
    // The spacing is a tenth of the shown ticks, rounded up, so the curve carries about ten
    // squares: 95 ticks give a spacing of 10. The lower limit of 1 keeps the spacing from becoming
    // zero.
    DrawSelectionSquares(
        pDC, *m_pSelSeries, First(), First() + Count(), std::max((Count() + 9) / 10, 1),
        [&](int i) { return RoundToPixel(static_cast<float>(IndexToX(i))); },
        [&](double v) { return RoundToPixel(static_cast<float>(ValueToY(static_cast<float>(v), m_nSelPane))); },
        Theme(70));
}

void CTickWnd::DrawSelectionBand(CDC* pDC) {
    if (!m_bBand)
        return;
    // The band may be dragged in any direction, so the corners are sorted first. FrameRect leaves
    // out the right and bottom edges, and the added 1 takes in the end pixel: a drag from 50 to 20
    // gives 20 to 51.
    const RECT rc{std::min(m_ptBandStart.x, m_ptBandEnd.x), std::min(m_ptBandStart.y, m_ptBandEnd.y),
                  std::max(m_ptBandStart.x, m_ptBandEnd.x) + 1, std::max(m_ptBandStart.y, m_ptBandEnd.y) + 1};
    CBrush brush(Theme(58));
    pDC->FrameRect(&rc, &brush);
}

// ---- titles -------------------------------------------------------------------------------------------------------

CString CTickWnd::LineText(const CIndicatorSeries& s, const CIndicatorLine& line, int i) const {
    const CString& name = line.m_series.m_strName;
    // An index outside the line's computed range or its buffer yields the bare name, so the title
    // keeps its entry where the indicator has no value.
    if (i < line.m_series.m_nBegin || i > line.m_series.m_nEnd || i >= line.m_nCapacity ||
        line.m_series.m_pValues == nullptr)
        return name;
    const float v = static_cast<float>(line.m_series.m_pValues[i]);
    CString value;
    if (const IndicatorDisplayInfo* info = FindIndicatorInfo(s.m_strName))
        value = FormatIndicatorValue(info->valueDigits, v, m_nDigits);
    else
        FormatPriceText(value, m_nDigits, v, true);
    CString text;
    text.Format(u"%s:%s", name.GetString(), value.GetString());
    return text;
}

// Rebuilds the clickable zones that DrawIndicatorTitle later draws by. The old zones are handed
// over when bKeepFlags is set, so their flags can carry into the new layout.
void CTickWnd::LayoutIndicatorTitle(CIndicatorSeries* pSeries, int p, bool bKeepFlags) {
    if (pSeries == nullptr || p < 1 || p >= kPaneCount || !Pane(p).bVisible)
        return;
    std::vector<TitleLabel> old = std::move(Pane(p).titleButtons);
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly. If the formula
    // is not found, the pane is left without zones.
    Pane(p).titleButtons.clear();
    {
        CKLineData& store = CData::GetInstance()->m_kline;
        // The lock covers only the formula lookup and is released at the end of this block, before
        // any text is measured.
        CMyLock lock(&store.m_lock);
        if (store.FindFormula(pSeries->m_strName) == nullptr)
            return;
    }
    TitleMeasure measure(m_pScreen, this, &m_font);
    Pane(p).titleButtons = LayTitleZones(*pSeries, GetPlotLeft(), GetPaneTop(p), measure.Width(SeriesTitle(*pSeries)),
                                         bKeepFlags ? &old : nullptr);
}

void CTickWnd::DrawIndicatorTitle(CDC* pDC, CIndicatorSeries* pSeries, int p) {
    if (pSeries == nullptr || !Pane(p).bVisible)
        return;
    {
        CKLineData& store = CData::GetInstance()->m_kline;
        CMyLock lock(&store.m_lock);
        if (store.FindFormula(pSeries->m_strName) == nullptr)
            return;
    }
    const std::vector<TitleLabel>& zones = Pane(p).titleButtons;
    CFont* old = pDC->SelectObject(&m_font);
    const int top = GetPaneTop(p);
    const CString title = SeriesTitle(*pSeries);
    pDC->SetTextColor(Theme(51));
    // Zone 0 belongs to the indicator's title and the zones from 1 on to its lines. Without a box
    // for zone 0 the title takes the full width of the plot.
    RECT head = !zones.empty() && zones[0].bHasBox ? zones[0].rect : RECT{GetPlotLeft(), top, GetPlotRight(), top + 16};
    // Words that have no room in the plot's width are not drawn: they would run over the value axis.
    const auto fits = [&](int left, const CString& text) {
        return left + pDC->GetTextExtent(text).cx <= GetPlotRight();
    };
    if (!fits(GetPlotLeft(), title)) {
        pDC->SelectObject(old);
        return;
    }
    pDC->DrawText(title, &head, kLeftLabel);
    int x = GetPlotLeft() + pDC->GetTextExtent(title).cx + 30;
    const int c = TitleValueIndex();
    const bool white = CConfig::GetInstance()->IsWhiteTheme();
    std::size_t zone = 1;
    for (int j = 0; j < pSeries->m_result.nLineCount && j < 64; ++j) {
        const CIndicatorLine& line = pSeries->m_result.lines[j];
        if (!HasTitleEntry(line))
            continue;
        const CString text = LineText(*pSeries, line, c);
        const COLORREF clr = static_cast<COLORREF>(line.m_nColor);
        if (zone < zones.size() && zones[zone].bHasBox) {
            DrawPaneTitleLabel(pDC, zones[zone], text, line.m_series.m_strName, clr, white);
        } else {
            // Stops at the first entry without room rather than trying the later ones, so the
            // titles shown are an unbroken run from the first.
            if (!fits(x, text))
                break;
            pDC->SetTextColor(clr);
            RECT rc{x, top, GetPlotRight(), top + kTitleBand};
            pDC->DrawText(text, &rc, kLeftLabel);
            x += pDC->GetTextExtent(text).cx + 30;
        }
        ++zone;
    }
    // A volume indicator without computed lines takes its figures from the ticks themselves. The
    // check against First() keeps an empty range from reading a tick.
    if (IsVolumeName(pSeries->m_strName) && pSeries->m_result.nLineCount == 0 && c >= First()) {
        const CString text = VolumeTitleText(pSeries->m_strName == u"VOL", VolumeAt(c, true), VolumeAt(c, false));
        if (!fits(x, text)) {
            pDC->SelectObject(old);
            return;
        }
        pDC->SetTextColor(ChartColour(12));
        RECT rc{x, top, GetPlotRight(), top + kTitleBand};
        pDC->DrawText(text, &rc, kLeftLabel);
    }
    pDC->SelectObject(old);
}

// ---- cross-hair and hover -------------------------------------------------------------------------------------------

void CTickWnd::DrawCrossHairLabels(CDC* pDC) {
    int p = -1;
    int i = -1;
    if (!CrossIndex(p, i))
        return;
    CFont* old = pDC->SelectObject(&m_font);
    // The value comes from m_crossY, while the box is placed by the mouse, standing on the
    // horizontal line that DrawCrossHair draws at the same y.
    const float v = YToValue(m_crossY, p);
    CString text = CrossValueText(p, v);
    CSize size = pDC->GetTextExtent(text);
    int left = 0;
    if (AxisRight())
        left = LabelsRight() ? GetAxisLeft() + 3 : GetPlotLeft();
    else
        left = LabelsRight() ? GetPlotRight() - size.cx : GetAxisRight() - size.cx - 3;
    RECT box{left, m_ptMouse.y - size.cy, left + size.cx, m_ptMouse.y};
    KeepInPanePlot(box, p);
    box.right += 5;
    DrawChartLabelBox(pDC, box, text);
    TimeParts t;
    ServerTimeToLocal(Tick(i).dwTime, &t);
    text.Format(u"%02d:%02d", t.nHour, t.nMinute);
    size = pDC->GetTextExtent(text);
    RECT timeBox{m_ptMouse.x, m_nTimeAxisTop, m_ptMouse.x + size.cx, m_nTimeAxisTop + kTimeBand};
    // Moves the time label left near the plot's right edge. As with the value label, this happens
    // before the extra 5 pixels are added.
    KeepLeftOf(timeBox, GetPlotRight());
    timeBox.right += 5;
    DrawChartLabelBox(pDC, timeBox, text);
    pDC->SelectObject(old);
}

void CTickWnd::DrawCrossHair(CDC* pDC) {
    int p = -1;
    int area = -1;
    if (!m_bCrossHair || !HitTest(m_ptMouse.x, m_ptMouse.y, p, area) || area != 2)
        return;
    CPen pen(PS_SOLID, 1, Theme(58));
    CPen* old = pDC->SelectObject(&pen);
    pDC->MoveTo(GetPlotLeft(), m_ptMouse.y);
    pDC->LineTo(GetPlotRight() - 1, m_ptMouse.y);
    // The vertical line runs through the whole height, so one moment can be compared across all
    // panes, while the horizontal line stays within the plot.
    pDC->MoveTo(m_ptMouse.x, 0);
    pDC->LineTo(m_ptMouse.x, m_nHeight - 1);
    pDC->SelectObject(old);
}

// Keeps the information box away from the mouse by changing sides only when the mouse reaches it.
// The side is remembered in m_bInfoLeft, so the box does not jump while the mouse is between the
// two places. With a plot from 0 to 500 and a box 100 wide, a left-hand box moves right once the
// mouse is at 100 or less, and returns at 400 or more.
POINT CTickWnd::GetInfoBoxOrigin() {
    POINT pt{GetPlotLeft(), GetPaneTop(0)};
    if (m_bInfoLeft) {
        if (GetPlotLeft() + kInfoWidth >= m_ptMouse.x) {
            pt.x = GetPlotRight() - kInfoWidth;
            m_bInfoLeft = false;
        }
    } else {
        pt.x = GetPlotRight() - kInfoWidth;
        if (m_ptMouse.x >= pt.x) {
            pt.x = GetPlotLeft();
            m_bInfoLeft = true;
        }
    }
    return pt;
}

void CTickWnd::DrawHoverInfo(CDC* pDC) {
    int p = -1;
    int i = -1;
    // The items are those of the last UpdateBarInfo call, which must run after the cross-hair
    // moves for the box to match the tick under it.
    if (!m_bCrossHair || m_infoItems.empty() || !CrossIndex(p, i))
        return;
    DrawHoverInfoBox(pDC, &m_font, GetInfoBoxOrigin(), kInfoWidth, m_infoItems);
}

void CTickWnd::UpdateBarInfo() {
    // Cleared before the checks, so leaving the ticks or switching the cross-hair off empties the
    // list and DrawHoverInfo draws nothing.
    m_infoItems.clear();
    int p = -1;
    int i = -1;
    if (!m_bCrossHair || !CrossIndex(p, i))
        return;
    const TickRow& tick = Tick(i);
    const COLORREF plain = Theme(57);
    const COLORREF neutral = ChartColour(36);
    // Items are added in pairs, a label and then its value. Keep the pairs complete when adding
    // one.
    auto add = [&](const CString& text, COLORREF clr) { m_infoItems.push_back(HoverInfoItem{text, clr}); };
    const bool reference = HasUsableReference();
    const float r = m_fRefPrice;
    // The colour shows the change against the reference price, not against the tick before.
    // Without a usable reference it is neutral.
    const COLORREF change =
        reference ? (tick.fPrice - r > 0 ? ChartUpColor() : (tick.fPrice - r < 0 ? ChartDownColor() : neutral))
                  : neutral;
    TimeParts t;
    ServerTimeToLocal(tick.dwTime, &t);
    CString text;
    add(LoadLangText(6108), Theme(56));
    add(m_ticks.strCode, plain);
    add(LoadLangText(6025), plain);
    text.Format(u"%02d:%02d", t.nHour, t.nMinute);
    add(text, plain);
    add(LoadLangText(6026), plain);
    FormatPriceText(text, m_nDigits, tick.fPrice, false);
    add(text, change);
    add(LoadLangText(6109), plain);
    if (reference)
        FormatPriceText(text, m_nDigits, tick.fPrice - r, true);
    else
        text = u"---";
    add(text, change);
    add(LoadLangText(6110), HoverAmberLabel());
    if (reference)
        text.Format(u"%.2f%%", (tick.fPrice - r) * 100.0 / r);
    else
        text = u"---";
    add(text, change);
    const BYTE kind = m_ticks.cType[2];
    // Kinds 4 and 8 list no volume, so both the volume and the amount pairs are left out for them.
    if (kind != 4 && kind != 8) {
        add(LoadLangText(6027), plain);
        FormatVolumeText(text, tick.fVolume);
        add(text, plain);
        add(LoadLangText(kind == 1 ? 6111 : 6112), plain);
        FormatVolumeTextOrDash(text, tick.fPrice * tick.fVolume);
        add(text, plain);
    }
}

// ---- hit tests ------------------------------------------------------------------------------------------------------

bool CTickWnd::HitIndicatorCurve(CIndicatorSeries* pSeries, int p, int x, int y) const {
    if (pSeries == nullptr || !HasTicks())
        return false;
    // Uses the same mapping and rounding to pixels as the drawing code, so that a click is tested
    // against the curve where it appears on the screen.
    return HitSeriesLines(
        *pSeries, First(), First() + Count(), [&](int i) { return RoundToPixel(static_cast<float>(IndexToX(i))); },
        [&](double v) { return RoundToPixel(static_cast<float>(ValueToY(static_cast<float>(v), p))); },
        [&](int i, bool bVol) { return VolumeAt(i, bVol); }, x, y);
}

// With bVol clear this gives price times volume: 100 at a price of 2.5 gives 250.
float CTickWnd::VolumeAt(int i, bool bVol) const {
    return bVol ? Tick(i).fVolume : Tick(i).fPrice * Tick(i).fVolume;
}

void CTickWnd::SelectAt(int x, int y) {
    // The old selection is dropped first, so a click that meets no curve clears it.
    m_nSelPane = -1;
    m_pSelSeries = nullptr;
    int p = -1;
    int area = -1;
    // The pane is found from m_ptMouse but the curve from x and y, so the stored mouse position
    // must already be that of the click. A click on the price pane ends here and leaves the active
    // sub-pane as it was.
    if (!HasTicks() || !HitTest(m_ptMouse.x, m_ptMouse.y, p, area) || p < 1)
        return;
    CIndicatorSeries* s = m_subSeries[static_cast<std::size_t>(p - 1)].get();
    if (HitIndicatorCurve(s, p, x, y)) {
        m_nSelPane = p;
        // This pointer does not own the series, which belongs to m_subSeries. It must be reset
        // whenever that series is replaced, because DrawSelectionMarks follows it.
        m_pSelSeries = s;
    }
    // The pane becomes active even when the click met no curve in it.
    SetActiveSubPane(p);
}
