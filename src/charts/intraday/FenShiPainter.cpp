// CFenShiWnd: painting by layer, the title zones, the hover information and the hit tests of curves and titles.
// Every x is index x step + 101 snapped with RoundToPixel, every y ValueToY of its pane snapped the same way; a
// value that is not a number is never turned into a pixel (a line breaks there).

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "charts/drawing/FenShiDrawLayer.h"
#include "charts/intraday/ChartGeometry.h"
#include "charts/intraday/ColumnDraw.h"
#include "charts/intraday/FenShiWnd.h"
#include "charts/intraday/IndicatorPaint.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/GlobalTables.h"
#include "core/LangPublic.h"
#include "core/NumberText.h"
#include "formula/FormularContent.h"
#include "marketdata/Data.h"
#include "marketdata/ServerClock.h"
#include "ui/skin/HoverLabelColour.h"
#include "ui/widgets/VirtualScreen.h"

namespace {

COLORREF Theme(int n) {
    return CColorManager::GetInstance()->GetColor(n);
}
// An index outside the scheme gives its first or last colour instead of reading past the array.
COLORREF ChartColour(int n) {
    return CConfig::GetInstance()->m_clrScheme[std::clamp(n, 0, CONFIG_SCHEME_COLORS - 1)];
}
int Setting(int n) {
    return CConfig::GetInstance()->m_nIntSettings[n];
}
// A quote price within 0.00001 of zero counts as absent, as does one that is not a number. A
// negative price still counts as present.
bool IsSet(float v) {
    return std::isfinite(v) && std::fabs(static_cast<double>(v)) > 1e-5;
}

constexpr UINT kRightLabel = DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP;
constexpr UINT kLeftLabel = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
constexpr COLORREF kReferenceLine = RGB(71, 71, 71);

} // namespace

using namespace indicatorpaint;

// The pane comes from the pointer, the index from m_crossX, so both must be up to date before the
// call. Area 2 is the plot itself: over a title or an axis there is no cross-hair. p and i may be
// written even when the answer is false, so callers use them only after true.
bool CFenShiWnd::CrossIndex(int& p, int& i) const {
    int area = -1;
    if (!HasPoints() || !HitTestArea(m_ptMouse.x, m_ptMouse.y, p, area) || area != 2)
        return false;
    // XToIndex can answer with an index outside the points, hence the range test before anyone
    // reads m_points with it.
    i = XToIndex(m_crossX, false);
    return i >= 0 && i < PointCount();
}

// Titles show the point under the cross-hair in cross-hair mode and the newest point otherwise,
// also when the cross-hair lies outside the points. With no points the result is -1, which is not
// an index to read with.
int CFenShiWnd::TitleValueIndex() const {
    const int last = PointCount() - 1;
    if (!m_bCrossHair)
        return last;
    const int i = XToIndex(m_crossX, false);
    return i < 0 || i > last ? last : i;
}

// Picks the up, down or neutral colour, with a tolerance so that float noise does not colour an
// unchanged price. A difference that is not a number fails both comparisons and gets the neutral
// colour.
COLORREF CFenShiWnd::GetChangeColor(float value, float reference) const {
    TradeSessionRecord record;
    int d = 3;
    if (CData::GetInstance()->GetTradeSessions(m_nDayCount > 0 ? m_days.days[0].dwDay : 0, m_nId, &record))
        d = std::clamp(record.nType, 0, 10);
    // With nType 2 the tolerance is 0.001: 10.01 against 10.00 is up, while a difference of 0.0005
    // stays neutral. Without a session record d stays 3 and the tolerance is 0.0001.
    const double t = std::pow(10.0, -(d + 1));
    const double diff = static_cast<double>(value) - reference;
    if (diff > t)
        return ChartUpColor();
    if (diff < -t)
        return ChartDownColor();
    return ChartColour(36);
}

// ---- layers -----------------------------------------------------------------------------------------------------

void CFenShiWnd::OnDraw(int nLayer, CDC* pDC) {
    // Until the pane stack is built nothing is painted, not even the background.
    if (m_panes.empty())
        return;
    // A day count of -1 means not loaded. A count of 0 passes here, so the methods that need days
    // or points test for them again.
    const bool loaded = m_bData && m_nDayCount != -1;
    switch (nLayer) {
    case 0:
        // The background is filled even without data, so an earlier chart does not stay visible.
        // From here the order is the stacking order: grid and axes first, then price lines, labels
        // and indicators, with the selection marks on top.
        pDC->FillSolidRect(0, 0, m_nWidth, m_nHeight, ChartColour(0));
        if (!loaded)
            return;
        pDC->SetBkMode(TRANSPARENT);
        DrawTimeAxis(pDC);
        DrawPriceAxis(pDC);
        DrawLastPriceLine(pDC);
        DrawPriceLines(pDC);
        DrawAskBidLabels(pDC);
        for (auto& s : m_overlays)
            DrawIndicatorCurves(pDC, s.get(), 0);
        for (int k = 1; k < kPaneCount; ++k)
            if (Pane(k).bVisible) {
                DrawSubPaneAxis(pDC, k);
                // Sub-pane k shows m_subSeries[k - 1], because pane 0 is the price pane and keeps
                // its indicators in m_overlays.
                DrawIndicatorCurves(pDC, m_subSeries[static_cast<std::size_t>(k - 1)].get(), k);
            }
        DrawSelectionMarks(pDC);
        break;
    case 1:
        if (loaded)
            DrawPaneLayers(pDC, false);
        break;
    case 2:
        // This layer is drawn without the loaded test: the titles have something to show before
        // data arrives, and the cross-hair and info box drop out by themselves when there are no
        // points. The info box comes last so that it covers the cross-hair lines.
        pDC->SetBkMode(TRANSPARENT);
        DrawPriceTitle(pDC);
        for (int k = 1; k < kPaneCount; ++k)
            if (Pane(k).bVisible)
                DrawSubPaneTitle(pDC, k);
        DrawCrossHairLabels(pDC);
        DrawCrossHair(pDC);
        DrawInfoBox(pDC);
        break;
    case -1:
        if (loaded)
            DrawPaneLayers(pDC, true);
        break;
    default:
        break;
    }
}

void CFenShiWnd::DrawGridLine(CDC* pDC, int x) {
    CPen pen(PS_SOLID, 1, ChartColour(2));
    CPen* old = pDC->SelectObject(&pen);
    pDC->MoveTo(x, GetPanePlotTop(0));
    pDC->LineTo(x, GetPanePlotBottom(0));
    for (int k = 1; k < kPaneCount; ++k)
        if (Pane(k).bVisible) {
            // Each sub-pane gets its own piece of the line, starting below the title band and
            // ending 10 pixels above the pane's lower edge, so the line does not run through the
            // titles.
            pDC->MoveTo(x, GetPaneTop(k) + kTitleBand);
            pDC->LineTo(x, GetPaneTop(k) + Pane(k).nHeight - 10);
        }
    // The old pen goes back before the local pen is destroyed; a pen must not be deleted while a
    // device context still has it selected.
    pDC->SelectObject(old);
}

void CFenShiWnd::DrawTimeAxis(CDC* pDC) {
    if (m_nDayCount <= 0)
        return;
    CFont* old = pDC->SelectObject(&m_font);
    pDC->SetTextColor(ChartColour(3));
    auto label = [&](int x, const CString& text) {
        RECT rc{x, m_nTimeAxisTop, m_nWidth, m_nTimeAxisTop + 15};
        pDC->DrawText(text, &rc, kLeftLabel | DT_NOCLIP);
    };
    // Slots count trading minutes from the left edge of the plot: with a step of 2 pixels, slot 30
    // lies 60 pixels right of kAxisWidth. The points are placed by the same step, so grid and
    // curves line up.
    auto slotX = [&](long long slot) { return RoundToPixel(static_cast<float>(slot * m_dStep + kAxisWidth)); };
    CString text;
    if (m_nDayCount == 1) {
        const int zone = GetDisplayTimeZone();
        // The added 24 and the second remainder keep the hour in 0 to 23 for negative zones too:
        // hour 2 in zone -5 gives -3, then 21.
        auto hour = [&](int h) { return ((h + zone) % 24 + 24) % 24; };
        if (!m_sessions.empty()) {
            text.Format(u"%02d:%02d", hour(m_sessions[0].nStartHour), m_sessions[0].nStartMinute);
            label(kAxisWidth, text);
        }
        DrawGridLine(pDC, kAxisWidth);
        int lastLabel = kAxisWidth;
        // Minutes of the sessions already passed. Adding them closes the breaks between sessions:
        // with a first session of 120 minutes, a mark 30 minutes into the second lies at slot 150,
        // whatever the length of the break.
        long long base = 0;
        for (const FenShiSession& s : m_sessions) {
            const int start = s.nStartHour * 60 + s.nStartMinute;
            const int end = s.nEndHour * 60 + s.nEndMinute;
            // The first half-hour mark after the session's start: 9:15 gives 9:30, and 9:30 gives
            // 10:00. The start itself is left out because its line is already drawn, as the left
            // edge or as the end of the session before.
            int t = s.nStartMinute < 30 ? s.nStartHour * 60 + 30 : (s.nStartHour + 1) * 60;
            for (; t < end; t += 30) {
                const int x = slotX(t - start + base);
                // Half hours get a line but no text. A full hour is written only when it lies at
                // least 40 pixels right of the last label, so the times do not run into each other
                // on a narrow chart.
                if (t % 60 == 0 && x > lastLabel + 39) {
                    text.Format(u"%02d:%02d", hour(t / 60), 0);
                    label(x, text);
                    lastLabel = x;
                }
                DrawGridLine(pDC, x);
            }
            // The end of this session and the start of the next share one x, so base moves on
            // before the line is drawn. The label there names the end time only.
            base += s.Minutes();
            const int x = slotX(base);
            if (x > lastLabel + 39) {
                text.Format(u"%02d:%02d", hour(s.nEndHour), s.nEndMinute);
                label(x, text);
                lastLabel = x;
            }
            DrawGridLine(pDC, x);
        }
    } else {
        long long slot = 0;
        // Day 0 is the rightmost one, so the loop runs from the highest index down to lay the days
        // out from left to right.
        for (int d = m_nDayCount - 1; d >= 0; --d) {
            const int x = slotX(slot);
            TimeParts t;
            ServerTimeToLocal(m_days.days[d].dwDay, &t);
            text.Format(u"%02d/%02d", t.nMonth, t.nDay);
            label(x, text);
            DrawGridLine(pDC, x);
            // A negative count is taken as 0, so a day without points cannot push the following
            // days back to the left.
            slot += std::max(m_days.days[d].nCount, 0);
        }
    }
    pDC->SelectObject(old);
}

void CFenShiWnd::DrawPriceAxis(CDC* pDC) {
    // The percentages divide by the reference price, so without a usable one there is no axis at
    // all. With 2 digits anything below 0.0001 counts as none.
    if (!Pane(0).bVisible || std::fabs(m_fRefPrice) < std::pow(10.0, -(m_nDigits + 2)))
        return;
    CFont* old = pDC->SelectObject(&m_font);
    const double ref = m_fRefPrice;
    const double lo = Pane(0).dMin;
    const double hi = Pane(0).dMax;
    CPen grid(PS_SOLID, 1, ChartColour(2));
    CPen refPen(PS_SOLID, 1, kReferenceLine);
    // Each level: its line at once, its two labels once every line stands, from the previous close outwards. A
    // low chart has less room than its eleven levels ask for: a label that would run into one already written is
    // left out (its line stays), so the close and the levels nearest it keep theirs.
    struct Level {
        int y;
        COLORREF colour;
        CString left;
        CString right;
    };
    std::vector<Level> levels; // in the order their labels are written
    auto level = [&](float value, CPen* pen, COLORREF colour, const CString& right) {
        // The line is drawn now and the text only stored, so that no later line can cross a label
        // already written.
        const int y = RoundToPixel(static_cast<float>(ValueToY(0, value)));
        CPen* oldPen = pDC->SelectObject(pen);
        pDC->MoveTo(kAxisWidth, y);
        pDC->LineTo(m_nWidth - kAxisWidth - 1, y);
        pDC->SelectObject(oldPen);
        CString text;
        FormatPriceText(text, m_nDigits, value, true);
        levels.push_back({y, colour, text, right});
    };
    level(static_cast<float>(ref), &refPen, Theme(174), CString(u"0.00%"));
    CString pct;
    for (int e = 1; e <= 5; ++e) {
        // The price is rounded before it is placed, so line, label and percentage describe the
        // same value. With a reference of 10 and a range of 9 to 11, step 1 gives 9.80 with -2.00%
        // and 10.20 with 2.00%. Falls and rises are scaled separately, so the two halves need not
        // be equally high.
        const float below = RoundToDigits(static_cast<float>(ref - (ref - lo) * e / 5), m_nDigits, 0);
        // Below the previous close the change is a fall and reads with its minus sign.
        const double change = (below - ref) * 100.0 / ref;
        // A fall that would round to nothing is printed as 0.00%, which avoids a label reading
        // -0.00%.
        pct.Format(u"%0.2f%%", change <= -0.005 ? change : 0.0);
        level(below, &grid, ChartDownColor(), pct);
        const float above = RoundToDigits(static_cast<float>(ref + (hi - ref) * e / 5), m_nDigits, 0);
        pct.Format(u"%0.2f%%", (above - ref) * 100.0 / ref);
        level(above, &grid, ChartUpColor(), pct);
    }
    std::vector<std::pair<int, int>> written; // the rows each written label covers
    // A change the last-price tag would cover is left out: the tag names the price of its rows.
    RECT tag{};
    CString tagText;
    // The tag is painted later by DrawLastPriceLine. Asking the same method for its box here, with
    // the same font selected, makes the two agree on which rows it covers.
    const bool tagged = LastPriceTag(pDC, tag, tagText);
    for (const Level& l : levels) {
        const int th = pDC->GetTextExtent(l.left).cy;
        const int top = l.y - th / 2, bottom = top + th;
        // Rows are half open, so labels that only touch both stay: rows 40 to 52 and 52 to 64 do
        // not collide, but 51 to 63 would be left out. The levels come in order of distance from
        // the reference, so the nearer one wins.
        if (std::any_of(written.begin(), written.end(),
                        [&](const std::pair<int, int>& w) { return top < w.second && w.first < bottom; }))
            continue;
        written.emplace_back(top, bottom);
        pDC->SetTextColor(l.colour);
        RECT left{0, top, kAxisWidth - 4, bottom};
        pDC->DrawText(l.left, &left, kRightLabel);
        RECT rc{m_nWidth - kAxisWidth + 4, top, m_nWidth, bottom};
        // Only the percentage gives way to the tag; the price on the left of the same level has
        // been written already.
        if (RightColumnFits() && !(tagged && top < tag.bottom && tag.top < bottom))
            pDC->DrawText(l.right, &rc, kLeftLabel);
    }
    pDC->SelectObject(old);
}

// The single source for the last-price line, its tag and the text DrawAskBidLabels compares with,
// so they cannot disagree. Live, the price comes from the quote and must be present; otherwise it
// is the price of the last point. Callers must not use price after a false answer.
bool CFenShiWnd::LastPriceOfTag(float& price) const {
    if (!HasPoints() || !Pane(0).bVisible)
        return false;
    if (IsLive()) {
        if (!m_bQuoteValid || !IsSet(m_quote.NewPrice()))
            return false;
        price = m_quote.NewPrice();
        return true;
    }
    price = m_points.back()->fPrice;
    return std::isfinite(price);
}

void CFenShiWnd::DrawLastPriceLine(CDC* pDC) {
    float price = 0.0f;
    if (!LastPriceOfTag(price))
        return;
    const int top = GetPanePlotTop(0);
    const int bottom = GetPanePlotBottom(0);
    CPen dot(PS_DOT, 1, Theme(67));
    CPen* oldPen = pDC->SelectObject(&dot);
    auto line = [&](int y) {
        pDC->MoveTo(kAxisWidth, y);
        pDC->LineTo(m_nWidth - kAxisWidth - 1, y);
    };
    const int y = RoundToPixel(static_cast<float>(ValueToY(0, price)));
    line(y);
    // Buy() goes with the ask switch and Sell() with the bid switch. DrawAskBidLabels pairs them
    // the same way, so a change to one must be made in both.
    for (const auto& [show, value] :
         {std::pair{m_bShowAskLine, m_quote.Buy()}, std::pair{m_bShowBidLine, m_quote.Sell()}}) {
        if (!show || !IsSet(value))
            continue;
        const int yy = RoundToPixel(static_cast<float>(ValueToY(0, value)));
        // A price outside the range shown would put its line across the title or another pane, so
        // only rows strictly inside the plot are drawn.
        if (yy > top && yy < bottom)
            line(yy);
    }
    pDC->SelectObject(oldPen);
    CFont* old = pDC->SelectObject(&m_font);
    RECT box{};
    CString text;
    if (LastPriceTag(pDC, box, text))
        DrawChartLabelBox(pDC, box, text);
    pDC->SelectObject(old);
}

// Measures with whatever font the device context holds, so callers select m_font first. The box
// stands on the price's row and is then fitted into the plot; DrawPriceAxis relies on getting this
// final box, not the unadjusted one.
bool CFenShiWnd::LastPriceTag(CDC* pDC, RECT& box, CString& text) const {
    float price = 0.0f;
    if (!RightColumnFits() || !LastPriceOfTag(price))
        return false;
    const int y = RoundToPixel(static_cast<float>(ValueToY(0, price)));
    FormatPriceText(text, m_nDigits, price, true);
    const CSize size = pDC->GetTextExtent(text);
    box = RECT{m_nWidth - kAxisWidth + 4, y - size.cy, m_nWidth - kAxisWidth + 4 + size.cx + 5, y};
    KeepInPanePlot(box, 0);
    return true;
}

void CFenShiWnd::DrawPriceLines(CDC* pDC) {
    if (!HasPoints() || !Pane(0).bVisible)
        return;
    auto polyline = [&](COLORREF colour, bool average) {
        CPen pen(PS_SOLID, 1, colour);
        CPen* old = pDC->SelectObject(&pen);
        {
            // The inner braces end the polyline before the old pen goes back, so anything its
            // destructor still has to draw gets the right colour.
            const PaneRows rows = PaneRowsOf(0);
            ColumnPolyline line(DeviceSegment(pDC));
            for (int i = 0; i < PointCount(); ++i) {
                const MinuteRow& row = *m_points[static_cast<std::size_t>(i)];
                const float v = average ? row.fAverage : row.fPrice;
                const double y = rows(v);
                if (!std::isfinite(v) || !std::isfinite(y)) {
                    // The points on either side of a gap are not joined: prices 10, not a number,
                    // 11 give two separate pieces. The row is tested as well as the value, because
                    // a finite price can still have no usable position.
                    line.Break();
                    continue;
                }
                line.Add(RoundToPixel(static_cast<float>(IndexToX(i))), RoundToPixel(static_cast<float>(y)));
            }
        }
        pDC->SelectObject(old);
    };
    polyline(Theme(81), false);
    // Drawn second, so the average lies over the price where they cross.
    polyline(Theme(76), true);
}

void CFenShiWnd::DrawAskBidLabels(CDC* pDC) {
    if (!HasPoints() || !Pane(0).bVisible)
        return;
    const float ask = m_quote.Buy();
    const float bid = m_quote.Sell();
    // Live, one missing side hides both labels. Otherwise the values only have to be numbers, as
    // the next test checks.
    if (IsLive() && (!m_bQuoteValid || !IsSet(ask) || !IsSet(bid)))
        return;
    if (!std::isfinite(ask) || !std::isfinite(bid))
        return;
    CFont* old = pDC->SelectObject(&m_font);
    const int top = GetPanePlotTop(0);
    const int bottom = GetPanePlotBottom(0);
    CString askText;
    CString bidText;
    FormatPriceText(askText, m_nDigits, ask, true);
    FormatPriceText(bidText, m_nDigits, bid, true);
    const CSize sa = pDC->GetTextExtent(askText);
    const CSize sb = pDC->GetTextExtent(bidText);
    const int ya = RoundToPixel(static_cast<float>(ValueToY(0, ask)));
    const int yb = RoundToPixel(static_cast<float>(ValueToY(0, bid)));
    const bool right = Setting(12) != 0 && Setting(8) != 0;
    // A price the last-price tag on the axis already names at the same height is not named a second time.
    float last = 0.0f;
    CString lastText;
    if (LastPriceOfTag(last))
        FormatPriceText(lastText, m_nDigits, last, true);
    auto draw = [&](const RECT& box, const CString& text) {
        // Texts are compared, not prices, so 10.001 and 10.004 count as the same at two digits. A
        // box that is partly inside the plot is still drawn.
        if (box.bottom > top && box.top < bottom && text != lastText)
            DrawChartLabelBox(pDC, box, text);
    };
    // On the right the ask stands above its line and the bid below, so close prices do not cover
    // each other. With a text height of 12, an ask at row 50 takes rows 37 to 49 and a bid at row
    // 55 takes rows 57 to 69.
    if (right) {
        if (m_bShowAskLine)
            draw(RECT{m_nWidth - sa.cx - 104, ya - sa.cy - 1, m_nWidth - 99, ya - 1}, askText);
        if (m_bShowBidLine)
            draw(RECT{m_nWidth - sb.cx - 104, yb + 2, m_nWidth - 99, yb + 2 + sb.cy}, bidText);
    } else if (m_bShowAskLine) {
        draw(RECT{kAxisWidth, ya - sa.cy, kAxisWidth + sa.cx + 5, ya}, askText);
    }
    pDC->SelectObject(old);
}

void CFenShiWnd::DrawIndicatorCurves(CDC* pDC, CIndicatorSeries* pSeries, int p) {
    if (pSeries == nullptr || m_nDayCount <= 0 || !Pane(p).bVisible)
        return;
    const PaneRows rows = PaneRowsOf(p); // ValueToY's figures, read once for the pass over every point
    auto X = [&](int i) { return RoundToPixel(static_cast<float>(IndexToX(i))); };
    auto Y = [=](double v) { return RoundToPixel(static_cast<float>(rows(v))); };
    // Above zero in chart colour 8, else in chart colour 9: each colour's sticks as their own union.
    auto upDown = [&](int first, int end, const double* v, int y0) {
        CPen up(PS_SOLID, 1, ChartColour(8));
        CPen down(PS_SOLID, 1, ChartColour(9));
        // One pass per colour, so each union of sticks is drawn with a single pen. Zero belongs to
        // the second pass: of 3, 0 and -2 only the 3 gets chart colour 8.
        for (const bool positive : {true, false}) {
            pDC->SelectObject(positive ? &up : &down);
            ColumnSticks sticks(pDC, y0);
            for (int i = first; i < end; ++i)
                if (std::isfinite(v[i]) && (v[i] > 0) == positive)
                    sticks.Add(X(i), Y(v[i]));
        }
    };
    CurveLook look;
    look.nDotRight = 3;
    look.bThinFramesAsLines = true;
    // The shared routine does the drawing and calls back for positions and volumes.
    // HitIndicatorCurve passes the same point range and rounding, which keeps the clickable curve
    // on the drawn one.
    DrawSeriesLines(
        pDC, *pSeries, Pane(p).titleButtons, p > 0, Setting(14) != 0, 0, PointCount(), X, Y,
        [&](int i, bool bVol) { return VolumeAt(i, bVol); }, look, upDown);
}

void CFenShiWnd::DrawSubPaneAxis(CDC* pDC, int p) {
    if (std::fabs(m_fRefPrice) < std::pow(10.0, -(m_nDigits + 2)))
        return;
    const CIndicatorSeries& s = *m_subSeries[static_cast<std::size_t>(p - 1)];
    const CChartPane& pane = Pane(p);
    std::vector<float> values = ReferenceLines(s.m_strName);
    const IndicatorDisplayInfo* info = FindIndicatorInfo(s.m_strName);
    // An indicator without reference lines of its own gets three levels at the bottom, middle and
    // top of the pane: a range of 0 to 100 gives 0, 50 and 100.
    if (values.empty())
        for (int g = 0; g < 3; ++g)
            values.push_back(static_cast<float>(pane.dMin + (pane.dMax - pane.dMin) * g / 2));
    CFont* old = pDC->SelectObject(&m_font);
    CPen grid(PS_SOLID, 1, ChartColour(2));
    CPen* oldPen = pDC->SelectObject(&grid);
    pDC->SetTextColor(ChartColour(3));
    const int d = GetPaneDigits(p);
    for (float value : values) {
        value = RoundToDigits(value, d, 0);
        // Rounding can carry a level past the pane: a maximum of 10.46 becomes 10.5 at one digit
        // and is brought back. A reference line outside the range lands on the edge and is
        // labelled with the edge's value. The clamp needs dMin to be no greater than dMax.
        value = static_cast<float>(std::clamp(static_cast<double>(value), pane.dMin, pane.dMax));
        const int y = RoundToPixel(static_cast<float>(ValueToY(p, value)));
        pDC->MoveTo(kAxisWidth, y);
        pDC->LineTo(m_nWidth - kAxisWidth - 1, y);
        CString text;
        if (info != nullptr)
            text = FormatIndicatorValue(info->axisDigits, value, m_nDigits);
        else
            FormatPriceText(text, m_nDigits, value, true);
        const int th = pDC->GetTextExtent(text).cy;
        RECT rc{0, y - th / 2, kAxisWidth - 4, y - th / 2 + th};
        pDC->DrawText(text, &rc, kRightLabel);
    }
    pDC->SelectObject(oldPen);
    pDC->SelectObject(old);
}

void CFenShiWnd::DrawSelectionMarks(CDC* pDC) {
    if (m_pSelSeries == nullptr || m_nSelPane < 0 || m_nSelPane >= kPaneCount || !Pane(m_nSelPane).bVisible ||
        m_nDayCount <= 0)
        return;
    // The integer division gives 20 for 1 to 10 days and 40 for 11 to 20, so the figure handed on
    // grows with the number of days shown.
    DrawSelectionSquares(
        pDC, *m_pSelSeries, 0, PointCount(), 20 * ((m_nDayCount + 9) / 10),
        [&](int i) { return RoundToPixel(static_cast<float>(IndexToX(i))); },
        [&](double v) { return RoundToPixel(static_cast<float>(ValueToY(m_nSelPane, v))); }, Theme(70));
}

// ---- titles -----------------------------------------------------------------------------------------------------

CString CFenShiWnd::LineText(const CIndicatorSeries& s, const CIndicatorLine& line, int i) const {
    const CString& name = line.m_series.m_strName;
    int first = 0;
    int end = 0;
    LineRange(line, 0, PointCount(), first, end);
    // Outside the stretch where the line has values, only its name is shown. This also covers the
    // index -1 that DrawSubPaneTitle passes when there are no points.
    if (i < first || i >= end)
        return name;
    const float v = static_cast<float>(line.m_series.m_pValues[i]);
    CString value;
    if (const IndicatorDisplayInfo* info = FindIndicatorInfo(s.m_strName))
        value = FormatIndicatorValue(info->valueDigits, v, m_nDigits);
    else if (!std::isfinite(v))
        value = u"---";
    else
        FormatPriceText(value, m_nDigits, v, true);
    CString text;
    text.Format(u"%s:%s", name.GetString(), value.GetString());
    return text;
}

// Fills the zones of a sub-pane that DrawSubPaneTitle later reads: zone 0 for the indicator's
// name, the following ones for its lines. The price pane has none, because HitPriceTitle measures
// its words afresh.
void CFenShiWnd::LayoutIndicatorTitle(CIndicatorSeries* pSeries, int p, bool bKeep) {
    if (pSeries == nullptr || p < 1 || p >= kPaneCount)
        return;
    TitleMeasure measure(m_pScreen, this, ChartFont());
    std::vector<TitleLabel>& zones = Pane(p).titleButtons;
    // The right side is worked out in full before the assignment, so the old zones can still be
    // read while the new ones are made.
    zones = LayTitleZones(*pSeries, kAxisWidth, GetPaneTop(p) - 2, measure.Width(SeriesTitle(*pSeries)),
                          bKeep ? &zones : nullptr);
}

// Drawing and hit test both walk this list, which keeps the clickable words on the visible ones.
// Only an indicator's name carries its series; all other words have a null pointer and cannot be
// hit. The pointers are borrowed from m_overlays and must not outlive a change to it.
std::vector<CFenShiWnd::TitleText> CFenShiWnd::PriceTitleTexts() const {
    const CFenShiWnd& c = *this;
    std::vector<TitleText> out;
    out.push_back({LoadLangText(6024), Theme(51), nullptr});
    if (!c.m_bData || c.m_nDayCount <= 0)
        return out;
    CString text;
    if (c.m_nDayCount == 1) {
        TimeParts t;
        ServerTimeToLocal(c.m_days.days[0].dwDay, &t);
        text.Format(u"%d-%02d-%02d", t.nYear, t.nMonth, t.nDay);
        if (std::fabs(c.m_fRefPrice) < std::pow(10.0, -(c.m_nDigits + 2)))
            text += CString(u" ") + LoadLangText(50230);
    } else {
        text.Format(LoadLangText(6078).GetString(), c.m_nDayCount);
    }
    out.push_back({text, Theme(51), nullptr});
    const int i = c.TitleValueIndex();
    for (const auto& s : c.m_overlays) {
        out.push_back({c.SeriesTitle(*s), Theme(51), s.get()});
        // At most 64 lines per indicator are shown, the same limit as in the sub-pane titles.
        for (int j = 0; j < s->m_result.nLineCount && j < 64; ++j) {
            const CIndicatorLine& line = s->m_result.lines[j];
            if (HasTitleEntry(line))
                out.push_back({LineText(*s, line, i), static_cast<COLORREF>(line.m_nColor), nullptr});
        }
    }
    return out;
}

bool CFenShiWnd::HitPriceTitle(CIndicatorSeries*& pSeries, int x, int y) {
    pSeries = nullptr;
    TitleMeasure measure(m_pScreen, this, ChartFont());
    int left = kAxisWidth;
    for (const TitleText& t : PriceTitleTexts()) {
        const int w = measure.Width(t.text);
        if (left + w > PriceTitleLimit())
            break; // not drawn
        // The price title starts at row 0 of the window, so y needs no pane offset. The gap of 30
        // pixels after a word belongs to no word: a first word 50 wide ends at 50 from the left
        // edge and the next begins at 80.
        if (t.pOverlay != nullptr && x >= left && x < left + w && y >= 0 && y < kTitleBand) {
            pSeries = t.pOverlay;
            return true;
        }
        left += w + 30;
    }
    return false;
}

void CFenShiWnd::DrawPriceTitle(CDC* pDC) {
    if (!Pane(0).bVisible)
        return;
    CFont* old = pDC->SelectObject(&m_font);
    int x = kAxisWidth;
    // The words that have room before the limit, in order; those after the first that has none are not drawn.
    for (const TitleText& t : PriceTitleTexts()) {
        const int w = pDC->GetTextExtent(t.text).cx;
        if (x + w > PriceTitleLimit())
            break;
        pDC->SetTextColor(t.clr);
        RECT rc{x, 0, x + w, kTitleBand};
        pDC->DrawText(t.text, &rc, kLeftLabel | DT_NOCLIP);
        // This gap, the starting x and the limit must stay equal to those in HitPriceTitle, or
        // clicks would land on the wrong word.
        x += w + 30;
    }
    pDC->SelectObject(old);
}

void CFenShiWnd::DrawSubPaneTitle(CDC* pDC, int p) {
    CIndicatorSeries& s = *m_subSeries[static_cast<std::size_t>(p - 1)];
    const std::vector<TitleLabel>& zones = Pane(p).titleButtons;
    CFont* old = pDC->SelectObject(&m_font);
    const int top = GetPaneTop(p);
    const bool loaded = HasPoints();
    const int i = loaded ? TitleValueIndex() : -1;
    const bool white = CConfig::GetInstance()->IsWhiteTheme();
    const CString title = SeriesTitle(s);
    pDC->SetTextColor(Theme(51));
    int x = 0;
    // With zones laid out, the title follows them. Without zones the words are measured and placed
    // one after another, so x has to move on after each text.
    if (!zones.empty()) {
        RECT rc = zones[0].rect;
        pDC->DrawText(title, &rc, kLeftLabel | DT_NOCLIP);
        x = zones[0].rect.right;
    } else {
        RECT rc{kAxisWidth, top, m_nWidth - kAxisWidth, top + kTitleBand};
        pDC->DrawText(title, &rc, kLeftLabel | DT_NOCLIP);
        x = kAxisWidth + pDC->GetTextExtent(title).cx + 30;
    }
    // A volume indicator without computed lines takes its figures straight from the point, so the
    // title is not left without values.
    if (loaded && IsVolumeName(s.m_strName) && s.m_result.nLineCount == 0) {
        const CString text = VolumeTitleText(s.m_strName == u"VOL", VolumeAt(i, true), VolumeAt(i, false));
        pDC->SetTextColor(ChartColour(12));
        RECT rc{x, top, m_nWidth - kAxisWidth, top + kTitleBand};
        pDC->DrawText(text, &rc, kLeftLabel | DT_NOCLIP);
    }
    std::size_t zone = 1;
    for (int j = 0; j < s.m_result.nLineCount && j < 64; ++j) {
        const CIndicatorLine& line = s.m_result.lines[j];
        if (!HasTitleEntry(line))
            continue;
        const CString text = LineText(s, line, i);
        const COLORREF clr = static_cast<COLORREF>(line.m_nColor);
        if (zone < zones.size()) {
            DrawPaneTitleLabel(pDC, zones[zone], text, line.m_series.m_strName, clr, white);
        } else if (zones.empty()) {
            pDC->SetTextColor(clr);
            RECT rc{x, top, m_nWidth - kAxisWidth, top + kTitleBand};
            pDC->DrawText(text, &rc, kLeftLabel | DT_NOCLIP);
            x += pDC->GetTextExtent(text).cx + 30;
        }
        ++zone;
    }
    pDC->SelectObject(old);
}

// ---- cross-hair and hover -----------------------------------------------------------------------------------------

void CFenShiWnd::DrawCrossHairLabels(CDC* pDC) {
    int p = -1;
    int i = -1;
    if (!CrossIndex(p, i))
        return;
    CFont* old = pDC->SelectObject(&m_font);
    // The value is read at the cross-hair's own row, while the box is placed by the pointer.
    const float v = YToValue(p, static_cast<int>(m_crossY));
    CString text = CrossValueText(p, v);
    CSize size = pDC->GetTextExtent(text);
    RECT box{m_nWidth - kAxisWidth + 4, m_ptMouse.y - size.cy, m_nWidth - kAxisWidth + 4 + size.cx, m_ptMouse.y};
    KeepInPanePlot(box, p);
    box.right += 5;
    DrawChartLabelBox(pDC, box, text);
    TimeParts t;
    ServerTimeToLocal(m_points[static_cast<std::size_t>(i)]->dwTime, &t);
    // One day needs only the time; with several days the same time occurs more than once, so the
    // date goes in front.
    if (m_nDayCount == 1)
        text.Format(u"%02d:%02d", t.nHour, t.nMinute);
    else
        text.Format(u"%02d/%02d %02d:%02d", t.nMonth, t.nDay, t.nHour, t.nMinute);
    size = pDC->GetTextExtent(text);
    RECT timeBox{m_ptMouse.x, m_nTimeAxisTop, m_ptMouse.x + size.cx, m_nTimeAxisTop + 15};
    KeepLeftOf(timeBox, m_nWidth);
    timeBox.right += 5;
    DrawChartLabelBox(pDC, timeBox, text);
    pDC->SelectObject(old);
}

void CFenShiWnd::DrawCrossHair(CDC* pDC) {
    int p = -1;
    int i = -1;
    // Under the pointer as its axis labels are; the cross-hair mode only adds the info box and the title values.
    if (!CrossIndex(p, i))
        return;
    CPen pen(PS_SOLID, 1, Theme(58));
    CPen* old = pDC->SelectObject(&pen);
    pDC->MoveTo(kAxisWidth, m_ptMouse.y);
    pDC->LineTo(m_nWidth - kAxisWidth - 1, m_ptMouse.y);
    // The vertical line runs through every pane down to the time axis, since they share one time
    // scale; the horizontal one marks only the pointer's row.
    pDC->MoveTo(m_ptMouse.x, 0);
    pDC->LineTo(m_ptMouse.x, m_nTimeAxisTop - 1);
    pDC->SelectObject(old);
}

void CFenShiWnd::UpdateBarInfo() {
    // Cleared before any test, so leaving cross-hair mode or the plot empties the list and
    // DrawInfoBox then paints nothing. The pointer and m_crossX must be set before this call, as
    // StepCrossHair does.
    m_infoItems.clear();
    int p = -1;
    int i = -1;
    if (!m_bCrossHair || !CrossIndex(p, i))
        return;
    const MinuteRow& row = *m_points[static_cast<std::size_t>(i)];
    const float r = m_fRefPrice;
    // Without a usable reference, change and percentage read --- and the division is skipped.
    // Otherwise a price of 10.5 against 10 gives a change of 0.50 and 5.00%.
    const bool noRef = std::fabs(r) < std::pow(10.0, -(m_nDigits + 2));
    const BYTE kind = m_days.days[0].cType[2];
    const COLORREF plain = Theme(57);
    auto add = [&](const CString& text, COLORREF clr) { m_infoItems.push_back(HoverInfoItem{text, clr}); };
    auto price = [&](float v, bool keepZero) {
        CString text;
        FormatPriceText(text, m_nDigits, v, keepZero);
        return text;
    };
    TimeParts t;
    ServerTimeToLocal(row.dwTime, &t);
    CString text;
    add(LoadLangText(6103), Theme(56));
    add(m_days.days[0].strName, plain);
    add(LoadLangText(6020), plain);
    text.Format(u"%02d:%02d", t.nHour, t.nMinute);
    add(text, plain);
    add(LoadLangText(6021), plain);
    const COLORREF change = GetChangeColor(row.fPrice, r);
    add(price(row.fPrice, false), change);
    add(LoadLangText(6104), plain);
    add(noRef ? CString(u"---") : price(row.fPrice - r, true), change);
    add(LoadLangText(6105), HoverAmberLabel());
    if (noRef || !std::isfinite(row.fPrice))
        text = u"---";
    else
        text.Format(u"%.2f%%", (row.fPrice - r) * 100.0 / r);
    add(text, change);
    if (kind != 4 && kind != 8) {
        add(LoadLangText(6023), plain);
        FormatVolumeText(text, row.fVolume);
        add(text, plain);
    }
    add(LoadLangText(6022), plain);
    add(price(row.fAverage, false), GetChangeColor(row.fAverage, r));
    add(LoadLangText(kind == 2 || kind == 3 ? 6107 : 6106), plain);
    // Turnover is worked out as volume times average price, the same figure VolumeAt gives for the
    // sub-panes.
    FormatVolumeTextOrDash(text, row.fVolume * row.fAverage);
    add(text, plain);
}

POINT CFenShiWnd::GetInfoBoxOrigin(int nKind) {
    // Below the price pane's title band: the box never covers the title.
    POINT pt{0, GetPanePlotTop(0)};
    if (nKind != 0)
        return pt;
    // The box stays on its side until the pointer reaches it, then jumps across, and m_bInfoLeft
    // remembers the side between paints. With a width of 1000 and a box of 120, the right-hand
    // place starts at 759: a pointer at 759 sends the box left, and it returns only once the
    // pointer is at 241 or less. In between it does not move, so it cannot flicker.
    if (m_bInfoLeft) {
        pt.x = kAxisWidth;
        if (m_ptMouse.x <= 2 * kInfoWidth + 1) {
            pt.x = m_nWidth - 2 * kInfoWidth - 1;
            m_bInfoLeft = 0;
        }
    } else {
        pt.x = m_nWidth - 2 * kInfoWidth - 1;
        if (m_ptMouse.x >= m_nWidth - 2 * kInfoWidth - 1) {
            pt.x = kAxisWidth;
            m_bInfoLeft = 1;
        }
    }
    return pt;
}

void CFenShiWnd::DrawInfoBox(CDC* pDC) {
    if (m_infoItems.empty())
        return;
    DrawHoverInfoBox(pDC, &m_font, GetInfoBoxOrigin(0), kInfoWidth, m_infoItems);
}

// ---- hit tests ----------------------------------------------------------------------------------------------------

bool CFenShiWnd::HitIndicatorCurve(CIndicatorSeries* pSeries, int p, int x, int y) const {
    if (pSeries == nullptr || !HasPoints())
        return false;
    return HitSeriesLines(
        *pSeries, 0, PointCount(), [&](int i) { return RoundToPixel(static_cast<float>(IndexToX(i))); },
        [&](double v) { return RoundToPixel(static_cast<float>(ValueToY(p, v))); },
        [&](int i, bool bVol) { return VolumeAt(i, bVol); }, x, y);
}

// The index must be that of an existing point; it is not tested here. With bVol the plain volume
// is returned, otherwise the turnover: 200 at an average of 10.5 gives 2100.
float CFenShiWnd::VolumeAt(int i, bool bVol) const {
    const MinuteRow& row = *m_points[static_cast<std::size_t>(i)];
    return bVol ? row.fVolume : row.fVolume * row.fAverage;
}
