// CKLineWnd: the date axis, the pane grids with their value labels, the cross-hair with its labels, the hover
// box, the busy animation and the rectangles of these live overlays.

#include <algorithm>
#include <cmath>
#include <vector>

#include "charts/kline/KLineWnd.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/GlobalTables.h"
#include "core/LangPublic.h"
#include "core/NumberText.h"
#include "formula/FormularContent.h"
#include "marketdata/Data.h"
#include "platform/FixedText.h"
#include "ui/widgets/VirtualScreen.h"

namespace {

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
    return CConfig::GetInstance()->m_clrScheme[n];
}
// Decides whether the date axis and the cross-hair label show times of day. Codes 16 and 17 are
// the custom minutes and hours.
bool Intraday(int period) {
    return (period >= 1 && period <= 4) || period == 16 || period == 17 || (period >= 35 && period <= 38);
}

// The room kept between two labels of the date axis of an intraday chart.
constexpr int kIntradayLabelGap = 8;
// The room after a date of the daily, weekly and monthly axes before the next one: dates that touch read as one.
constexpr int kDateLabelGap = 4;

} // namespace

// Takes the two times in either order and sorts them by year and day of year first. They share a
// week when they lie at most 6 days apart and the weekday has not fallen: day 100 with weekday 3
// and day 104 with weekday 0 are only 4 days apart, yet a new week has begun.
bool CKLineWnd::IsSameWeek(const TimeParts& t1, const TimeParts& t2) {
    const bool firstEarlier = t1.nYear < t2.nYear || (t1.nYear == t2.nYear && t1.nYearDay <= t2.nYearDay);
    const TimeParts& a = firstEarlier ? t1 : t2;
    const TimeParts& b = firstEarlier ? t2 : t1;
    if (b.nYear - a.nYear > 1)
        return false;
    if (b.nYear - a.nYear == 1) {
        // Days across the turn of the year, December having 31: from 30 December to 2 January is 2
        // - 30 + 31 = 3. The month test keeps other dates with a small difference out.
        const int gap = b.nDay - a.nDay + 31;
        return a.nMonth == 12 && b.nMonth == 1 && gap >= 0 && gap <= 6 && b.nWeekday >= a.nWeekday;
    }
    return b.nYearDay - a.nYearDay <= 6 && b.nWeekday >= a.nWeekday;
}

// Pane 0 is the price pane, so sub pane p finds its indicator at m_subSeries[p - 1]. In the
// indicator table -1 stands for the price's own digits, and -2 and -3 give no decimals; an
// indicator without an entry uses the price digits too.
int CKLineWnd::GetAxisDecimals(int p, BOOL bAxis) const {
    if (p == 0)
        return m_nCoordinateType == 1 ? 2 : m_nDigits;
    if (p < 1 || p >= kPaneCount)
        return 0;
    const IndicatorDisplayInfo* info = FindIndicatorInfo(m_subSeries[static_cast<std::size_t>(p - 1)]->m_strName);
    if (info == nullptr)
        return m_nDigits;
    const int d = bAxis ? info->axisDigits : info->valueDigits;
    if (d == -2 || d == -3)
        return 0;
    return d == -1 ? m_nDigits : d;
}

// Names the date of the first visible bar at the left edge, then walks the bars and marks a
// section wherever the date, or within a day the time step, moves on. Daily and longer periods
// draw a section as soon as it is found, while intraday sections are collected and drawn after the
// walk. prev holds the bar before the current one throughout, and f is the x before which no
// section may start.
void CKLineWnd::DrawDateAxis(CDC* pDC) {
    if (!HasBars())
        return;
    const int y0 = m_nDateAxisTop;
    CFont* oldFont = pDC->SelectObject(&m_font);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(ChartColour(3));
    CPen tickPen(PS_SOLID, 1, ChartColour(2));
    CPen axisPen(PS_SOLID, 1, ChartColour(4));
    CPen* oldPen = pDC->SelectObject(&axisPen);
    TimeParts prev;
    ServerTimeToLocal(Row(First()).m_dwTime, &prev);
    int firstNamed = First();
    CString label;
    if (Intraday(m_nPeriod)) {
        label.Format(u"%d/%d/%d", prev.nYear, prev.nMonth, prev.nDay);
        // A day that begins under the first day's name (a view opening on the last bars before midnight) takes the
        // name's place: the day most of the view shows is named, not the one that ends at its edge.
        const int nameRight = GetPlotLeft() + pDC->GetTextExtent(label).cx + kIntradayLabelGap;
        for (int i = First() + 1; i < First() + Count() && IndexToX(i) + m_nBarWidth / 2 < nameRight; ++i) {
            TimeParts t;
            ServerTimeToLocal(Row(i).m_dwTime, &t);
            if (t.nYear != prev.nYear || t.nMonth != prev.nMonth || t.nDay != prev.nDay) {
                // The later walk starts after firstNamed and compares with prev, so both must move
                // together with the label; otherwise the day just named would be marked a second
                // time.
                prev = t;
                firstNamed = i;
                label.Format(u"%d/%d/%d", prev.nYear, prev.nMonth, prev.nDay);
            }
        }
    } else if (m_nPeriod == PERIOD_DAY || m_nPeriod == PERIOD_WEEK || m_nPeriod == PERIOD_NDAYS)
        label.Format(u"%d/%d", prev.nYear, prev.nMonth);
    else
        label.Format(u"%d", prev.nYear);
    RECT first{GetPlotLeft(), y0, GetPlotLeft() + m_nWidth - kAxisWidth, y0 + 15};
    pDC->DrawText(label, &first, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    // The end of the first name with its gap. Sections left of it are dropped.
    int f = GetPlotLeft() + pDC->GetTextExtent(label).cx + (Intraday(m_nPeriod) ? kIntradayLabelGap : kDateLabelGap);
    pDC->MoveTo(GetPlotLeft(), y0 + 15);
    pDC->LineTo(m_nWidth - 80, y0 + 15);
    pDC->MoveTo(GetPlotLeft(), y0);
    pDC->LineTo(m_nWidth - 80, y0);
    pDC->SelectObject(&tickPen);
    const int timeStep = Intraday(m_nPeriod) ? AxisTimeStep(pDC->GetTextExtent(CString(u"00:00")).cx) : 0;
    // A section's tick across the axis band, and where its label fits, the label and its line through the panes.
    const auto drawSection = [&](int xc, const CString& text) {
        pDC->MoveTo(xc, y0);
        pDC->LineTo(xc, y0 + 15);
        RECT rc{xc, y0, GetPlotRight(), y0 + 15};
        // Near the right edge the text may not fit; the section then keeps its tick but gets
        // neither label nor line through the panes.
        if (pDC->GetTextExtent(text).cx <= rc.right - rc.left) {
            pDC->MoveTo(xc, GetPanePlotTop(0));
            pDC->LineTo(xc, y0);
            pDC->MoveTo(xc, y0 + 16);
            pDC->LineTo(xc, m_nHeight);
            pDC->DrawText(text, &rc, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
        }
    };
    // Intraday labels are placed after the walk: a new day's name goes first, the times where they leave room, so a
    // time just before midnight never hides the date of the day that begins.
    struct IntradayLabel {
        int xc;
        int right; // the label's end with the gap after it
        CString text;
        bool bDay;
        bool bPlaced = false;
    };
    std::vector<IntradayLabel> intraday;
    for (int i = firstNamed + 1; i < First() + Count(); ++i) {
        TimeParts t;
        ServerTimeToLocal(Row(i).m_dwTime, &t);
        const int xc = IndexToX(i) + m_nBarWidth / 2;
        bool section = false;
        label.Empty();
        if (Intraday(m_nPeriod)) {
            section = t.nYear != prev.nYear || t.nMonth != prev.nMonth || t.nDay != prev.nDay;
            if (t.nYear == prev.nYear)
                label.Format(u"%d/%d", t.nMonth, t.nDay);
            else
                label.Format(u"%d/%d/%d", t.nYear, t.nMonth, t.nDay);
            // Within a day: the time where the bar crosses a multiple of the step.
            if (!section && timeStep > 0 &&
                (t.nHour * 60 + t.nMinute) / timeStep != (prev.nHour * 60 + prev.nMinute) / timeStep) {
                // The label is the bar's own time, not the round one. With a step of 30, bars at
                // 9:58 and 10:01 give 598 / 30 = 19 and 601 / 30 = 20, so the second is marked
                // "10:01".
                section = true;
                label.Format(u"%02d:%02d", t.nHour, t.nMinute);
            }
        } else if (m_nPeriod == PERIOD_DAY || m_nPeriod == PERIOD_NDAYS) {
            section = t.nYear != prev.nYear || t.nMonth != prev.nMonth;
            if (t.nYear == prev.nYear)
                label.Format(u"%d", t.nMonth);
            else
                label.Format(u"%d/%d", t.nYear, t.nMonth);
            // A short tick for the first bar of a week, left out where it would run into the label
            // before it.
            if (!IsSameWeek(prev, t) && xc >= f) {
                pDC->MoveTo(xc, y0);
                pDC->LineTo(xc, y0 + 4);
            }
        } else if (m_nPeriod == PERIOD_WEEK) {
            section = t.nYear != prev.nYear || (t.nMonth - 1) % 3 != (prev.nMonth - 1) % 3;
            if (t.nYear == prev.nYear)
                label.Format(u"%d", t.nMonth);
            else
                label.Format(u"%d/%d", t.nYear, t.nMonth);
        } else if (m_nPeriod == PERIOD_MONTH) {
            section = t.nYear != prev.nYear;
            label.Format(u"%d", t.nYear);
        }
        // Must be worked out before prev takes over the current bar, or no day would ever count as
        // new.
        const bool newDay =
            Intraday(m_nPeriod) && (t.nYear != prev.nYear || t.nMonth != prev.nMonth || t.nDay != prev.nDay);
        // Moves on even when the section is dropped below, so a dropped section is not offered
        // again at the next bar.
        prev = t;
        if (!section || xc < f)
            continue;
        const int w = pDC->GetTextExtent(label).cx;
        if (Intraday(m_nPeriod)) {
            // f stays where it is for intraday charts: a candidate has to clear the first day's
            // name here, and the clashes among candidates are settled after the walk.
            intraday.push_back(IntradayLabel{xc, xc + w + kIntradayLabelGap, label, newDay});
            continue;
        }
        drawSection(xc, label);
        f = xc + w + kDateLabelGap;
    }
    // Tests a label against those already placed. The ends are exclusive, so after a label whose
    // right is 150 another may start at 150 but not at 149. A label being tested is not placed yet
    // and so cannot clash with itself.
    const auto fits = [&](const IntradayLabel& l) {
        return std::none_of(intraday.begin(), intraday.end(),
                            [&](const IntradayLabel& o) { return o.bPlaced && l.xc < o.right && o.xc < l.right; });
    };
    // Of two days too close to both be named (a session that opens shortly before midnight) the later one is: its
    // bars fill the view after it.
    for (auto l = intraday.rbegin(); l != intraday.rend(); ++l)
        if (l->bDay && fits(*l))
            l->bPlaced = true;
    // Times run from left to right, so of two that clash the earlier one stays. Day names are
    // already placed and are not pushed out.
    for (IntradayLabel& l : intraday)
        if (!l.bDay && fits(l))
            l.bPlaced = true;
    for (const IntradayLabel& l : intraday)
        if (l.bPlaced)
            drawSection(l.xc, l.text);
    // The pens are local objects, so the old pen has to be back in the device context before they
    // are destroyed.
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldFont);
}

// The length of one bar in minutes, or 0 for periods that are not intraday, which AxisTimeStep
// turns into "no time labels". Custom lengths below 1 are raised to 1, so the step calculation
// gets a positive number.
int CKLineWnd::BarMinutes() const {
    switch (m_nPeriod) {
    case PERIOD_MIN1:
        return 1;
    case PERIOD_MIN3:
        return 3;
    case PERIOD_MIN5:
        return 5;
    case PERIOD_MIN15:
        return 15;
    case PERIOD_MIN30:
        return 30;
    case PERIOD_MIN60:
        return 60;
    case PERIOD_HOUR2:
        return 120;
    case PERIOD_HOUR4:
        return 240;
    case PERIOD_NMINUTES:
        return std::max(1, m_nCustomMinutes);
    case PERIOD_NHOURS:
        return 60 * std::max(1, m_nCustomHours);
    default:
        return 0;
    }
}

int CKLineWnd::AxisTimeStep(int nLabelWidth) const {
    // The smallest round step of minutes whose bars are wide enough for a time label and the gap after it.
    static constexpr int kSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 180, 240, 360, 720};
    const int minutes = BarMinutes();
    // The distance between neighbouring bars in pixels, held at 1 or more because it is a divisor
    // below.
    const int pitch = std::max(1, m_nBarWidth + m_nHalfGap);
    if (minutes <= 0)
        return 0;
    // Bars needed for one label, rounded up. With a 28 pixel label, the gap of 8 and a pitch of 6
    // this is 41 / 6 = 6 bars; at 5 minutes a bar that covers 30 minutes, so the step is 30. Bars
    // of 240 minutes would need 1440, more than the largest step, and the axis then shows days
    // alone.
    const int bars = (nLabelWidth + kIntradayLabelGap + pitch - 1) / pitch;
    for (const int step : kSteps)
        if (step >= bars * minutes)
            return step;
    return 0;
}

// Draws the levels of one pane, each with a grid line, a tick and a label. The price pane uses its
// prepared grid; a sub pane takes the reference lines of the indicator table, failing that the
// horizontal lines of its formula, and failing both an even division of its value range.
void CKLineWnd::DrawPaneGrid(CDC* pDC, int p) {
    if (!HasBars() || !Pane(p).bVisible)
        return;
    const CChartPane& pane = Pane(p);
    const int d = GetAxisDecimals(p, TRUE);
    const COLORREF grid = ChartColour(2);
    CPen dotted(PS_DOT, 1, grid);
    CPen* oldPen = pDC->SelectObject(&dotted);
    CFont* oldFont = pDC->SelectObject(&m_font);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(Theme(51));
    const bool right = CConfig::GetInstance()->m_nIntSettings[12] != 0;
    const IndicatorDisplayInfo* info =
        p > 0 ? FindIndicatorInfo(m_subSeries[static_cast<std::size_t>(p - 1)]->m_strName) : nullptr;
    const CFormularContent* def =
        p > 0 ? CData::GetInstance()->m_kline.FindFormula(m_subSeries[static_cast<std::size_t>(p - 1)]->m_strName)
              : nullptr;
    const bool tableLevels = info && info->refLineCount > 0;
    // A value below -1e20 ends the formula's list, so one in the first place means the formula has
    // no levels.
    const bool formulaLevels = !tableLevels && def && def->m_fHorizLine[0] >= -1e20f;
    // The factor that moves the last shown decimal in front of the point: 100 for two decimals.
    const double f = d >= 0 ? std::pow(10.0, d) : 1.0 / std::pow(10.0, -d);
    // A low pane has less room than its levels ask for: a label that would run into one already written is left out
    // (its grid line and tick stay); so is a price pane's label under the last price's tag, which is drawn over it.
    std::vector<RECT> written;
    RECT tag{};
    CString tagText;
    if (p == 0 && LastPriceTagBox(pDC, tag, tagText))
        written.push_back(tag);
    // Has no limit of its own: each branch breaks at the end of its list. A continue still
    // advances k, so one unusable level does not stop those after it.
    for (int k = 0;; ++k) {
        double v = 0.0;
        if (p == 0) {
            if (k >= pane.nGridCount)
                break;
            v = pane.dFirstGrid + k * pane.dGridStep;
        } else if (tableLevels) {
            if (k >= info->refLineCount)
                break;
            v = info->refLineValues[k];
        } else if (formulaLevels) {
            if (k >= 7 || def->m_fHorizLine[k] < -1e20f)
                break;
            v = def->m_fHorizLine[k];
        } else {
            // Fewer than two lines would divide by zero below. Three lines over 0 to 80 fall on 0,
            // 40 and 80.
            if (k >= pane.nGridCount || pane.nGridCount < 2)
                break;
            v = pane.dMin + (pane.dMax - pane.dMin) * k / (pane.nGridCount - 1);
        }
        if (!std::isfinite(v))
            continue;
        const double scaled = v * static_cast<float>(f);
        // Cuts the value to the shown decimals, then repairs cuts caused by floating-point error.
        // With two decimals 1.15 scales to 114.99999999999999 and is cut to 114; the remainder is
        // within 0.01 of 1, so n becomes 115 and the level 1.15 again.
        double n = std::trunc(scaled);
        if (std::fabs(scaled - n - 1.0) < 0.01)
            n += 1;
        else if (std::fabs(scaled - n + 1.0) < 0.01)
            n -= 1;
        v = n / static_cast<float>(f);
        // A level above the range is drawn at the top edge and labelled with the edge's value.
        // Below the range the price pane drops the level, while a sub pane moves it to the bottom
        // edge.
        if (v > pane.dMax)
            v = pane.dMax;
        if (v < pane.dMin) {
            if (p == 0)
                continue;
            v = pane.dMin;
        }
        const int y = SnapToInteger(ValueToY(v, p));
        DrawLineBehind(p == 0 ? 2 : 0, GetPlotLeft(), GetPlotRight(), y, grid, 0);
        // The tick sits on the side of the axis that faces the plot, which depends on where the
        // axis is shown.
        if (right) {
            pDC->MoveTo(GetAxisLeft(), y);
            pDC->LineTo(GetAxisLeft() + 4, y);
        } else {
            pDC->MoveTo(GetAxisRight() - 4, y);
            pDC->LineTo(GetAxisRight(), y);
        }
        CString text;
        if (p == 0 && m_nCoordinateType == 1) {
            text.Format(u"%.2f", v);
            if (text.Find(u'.') >= 0) {
                // Drops trailing zeros and then a bare point: "2.50" becomes "2.5", and "3.00"
                // becomes "3." and then "3".
                while (text.GetLength() > 0 && text[text.GetLength() - 1] == u'0')
                    text.Delete(text.GetLength() - 1);
                if (text.GetLength() > 0 && text[text.GetLength() - 1] == u'.')
                    text.Delete(text.GetLength() - 1);
            }
            text += u"%";
        } else if (p == 0) {
            // The log axis labels the price the grid line stands for.
            const double shown = m_nCoordinateType == 2 ? std::pow(10.0, v) : v;
            // Values within 1e-8 of zero are made exactly zero, so a rounding error does not
            // decide how zero is written. On the log axis v is a power of ten: 2 is shown as 100.
            text = FixedPointText(shown > -1e-8 && shown < 1e-8 ? 0.0 : shown,
                                  std::clamp(m_nCoordinateType == 2 ? m_nDigits : d, 0, 10));
        } else if (info) {
            text = FormatIndicatorValue(info->axisDigits, static_cast<float>(v), d);
        } else {
            FormatPriceText(text, d, static_cast<float>(v), true);
        }
        // The label is centred on its grid line. With the axis on the right it starts 7 pixels in,
        // clear of the 4 pixel tick; on the left it ends 73 pixels in and is aligned to that end.
        const int h = pDC->GetTextExtent(text).cy;
        RECT rc = right ? RECT{GetAxisLeft() + 7, y - h / 2, GetAxisLeft() + 80, y - h / 2 + h}
                        : RECT{GetAxisLeft(), y - h / 2, GetAxisLeft() + 73, y - h / 2 + h};
        // Only the heights are compared, since the labels share one column. Boxes that just touch,
        // such as 40 to 54 and 54 to 68, are both kept.
        if (std::any_of(written.begin(), written.end(),
                        [&](const RECT& o) { return rc.top < o.bottom && o.top < rc.bottom; }))
            continue;
        written.push_back(rc);
        pDC->DrawText(text, &rc, (right ? DT_LEFT : DT_RIGHT) | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
    }
    pDC->SelectObject(oldFont);
    pDC->SelectObject(oldPen);
}

// ---- cross-hair and hover --------------------------------------------------------------------------------------

void CKLineWnd::DrawCrossHair(CDC* pDC) {
    // Draws one line across the plot and one down the whole window, so the vertical line runs
    // through all panes. HitTest fills in pane and area, and nothing is drawn unless the mouse is
    // in area 3.
    int pane = -1;
    int area = -1;
    if (!HasBars() || !m_bMouseInside || !m_bCrossHair || !HitTest(m_nMouseX, m_nMouseY, pane, area) || area != 3)
        return;
    CPen pen(PS_SOLID, 1, Theme(58));
    CPen* old = pDC->SelectObject(&pen);
    pDC->MoveTo(GetPlotLeft(), m_nMouseY);
    pDC->LineTo(GetPlotRight() - 1, m_nMouseY);
    pDC->MoveTo(m_nMouseX, 0);
    pDC->LineTo(m_nMouseX, m_nHeight - 1);
    pDC->SelectObject(old);
}

// Collects the areas to repaint for the two labels, under the same conditions as
// DrawCrossHairLabels; a change to the conditions there belongs here too. The date box reaches to
// both sides because that method shifts the date left at the edge of the plot.
void CKLineWnd::GetCrossHairLabelRects(std::vector<RECT>& list) {
    int pane = -1;
    int area = -1;
    if (!HasBars() || !m_bMouseInside || !HitTest(m_nMouseX, m_nMouseY, pane, area) || area != 3)
        return;
    // Generous boxes: the value label beside the axis and the date label on the date band.
    list.push_back(RECT{GetPlotLeft(), m_nMouseY - 40, GetAxisRight(), m_nMouseY + 40});
    list.push_back(RECT{m_nMouseX - 200, m_nDateAxisTop - 3, m_nMouseX + 200, m_nDateAxisTop + 40});
}

// Writes the value under the mouse beside the axis and the date of the bar under it on the date
// band. Unlike DrawCrossHair it does not look at m_bCrossHair, so the labels appear even with the
// lines switched off.
void CKLineWnd::DrawCrossHairLabels(CDC* pDC) {
    int p = -1;
    int area = -1;
    if (!HasBars() || !m_bMouseInside || !HitTest(m_nMouseX, m_nMouseY, p, area) || area != 3)
        return;
    CFont* old = pDC->SelectObject(&m_font);
    pDC->SetBkMode(TRANSPARENT);
    const float value = YToValue(m_nMouseY, p);
    CString text;
    if (p == 0) {
        FormatPriceText(text, m_nDigits, value, true);
    } else if (const IndicatorDisplayInfo* info =
                   FindIndicatorInfo(m_subSeries[static_cast<std::size_t>(p - 1)]->m_strName)) {
        text = FormatIndicatorValue(info->axisDigits, value, GetAxisDecimals(p, TRUE));
    } else {
        FormatPriceText(text, m_nDigits, value, true);
    }
    CSize size = pDC->GetTextExtent(text);
    const bool right = CConfig::GetInstance()->m_nIntSettings[12] != 0;
    const bool tags = CConfig::GetInstance()->m_nIntSettings[8] != 0;
    // Setting 12 tells on which side the axis is, setting 8 which edge the label goes to. Where
    // the label ends at an edge, its text width is taken off to find x.
    int x = right ? (tags ? GetAxisLeft() + 7 : GetPlotLeft())
                  : (tags ? GetPlotRight() - size.cx : GetAxisRight() - 7 - size.cx);
    // The label stands above the mouse line and is pushed back whole if it leaves the pane. With
    // the plot top at 100, the mouse at 105 and a height of 14, it starts as 91 to 105 and moves
    // down 9 to 100 to 114.
    RECT box{x, m_nMouseY - size.cy, x + size.cx, m_nMouseY};
    if (box.top < GetPanePlotTop(p))
        MoveRect(&box, 0, GetPanePlotTop(p) - box.top);
    else if (box.bottom > GetPanePlotBottom(p))
        MoveRect(&box, 0, GetPanePlotBottom(p) - box.bottom);
    // Room after the text, added once the position is settled, so it plays no part in the checks
    // above.
    box.right += 5;
    DrawChartLabelBox(pDC, box, text);
    const int bar = XToIndex(m_nMouseX);
    // The mouse can be over empty space beside the bars; there is no date to show then, and Row
    // must not be asked for one.
    if (bar >= First() && bar < First() + Count()) {
        TimeParts t;
        ServerTimeToLocal(Row(bar).m_dwTime, &t);
        if (Intraday(m_nPeriod))
            text.Format(u"%d/%d %02d:%02d", t.nMonth, t.nDay, t.nHour, t.nMinute);
        else if (m_nPeriod == PERIOD_YEAR)
            text.Format(u"%d", t.nYear);
        else
            text.Format(u"%d/%d/%d(%s)", t.nYear, t.nMonth, t.nDay, LoadLangText(6012 + t.nWeekday).GetString());
        size = pDC->GetTextExtent(text);
        RECT date{m_nMouseX, m_nDateAxisTop - 1, m_nMouseX + size.cx, m_nDateAxisTop - 1 + size.cy};
        // Moves the date left as a whole, so it stays readable when the mouse is near the right
        // edge.
        if (date.right > GetPlotRight())
            MoveRect(&date, GetPlotRight() - date.right, 0);
        date.right += 5;
        DrawChartLabelBox(pDC, date, text);
    }
    pDC->SelectObject(old);
}

// Keeps the hover box away from the mouse and remembers its side in m_bHoverBoxLeft. The box
// changes sides when the mouse enters its own 80 pixel strip, not at the middle. With a plot from
// 60 to 860, a box on the left jumps to 780 once the mouse is at 140 or less, and stays there
// until the mouse reaches 780.
POINT CKLineWnd::GetHoverBoxOrigin() {
    POINT pt{0, GetPaneTop(0)};
    if (m_bHoverBoxLeft) {
        pt.x = GetPlotLeft();
        if (m_nMouseX <= GetPlotLeft() + 80) {
            pt.x = GetPlotRight() - 80;
            m_bHoverBoxLeft = 0;
        }
    } else {
        pt.x = GetPlotRight() - 80;
        if (m_nMouseX >= pt.x) {
            pt.x = GetPlotLeft();
            m_bHoverBoxLeft = 1;
        }
    }
    return pt;
}

// Collects the repaint areas of the hover box. It does not ask GetHoverBoxOrigin for the side,
// because that call may switch the remembered side.
void CKLineWnd::GetHoverBoxRect(std::vector<RECT>& list) {
    int pane = -1;
    int area = -1;
    if (!HasBars() || !m_bMouseInside || !m_bCrossHair || m_hoverItems.empty() ||
        !HitTest(m_nMouseX, m_nMouseY, pane, area) || area != 3)
        return;
    const int bar = XToIndex(m_nMouseX);
    if (bar < First() || bar >= First() + Count())
        return;
    // Five items give a height of 20 * 5 + 8 = 108.
    const int lineHeight = 20;
    const int top = GetPaneTop(0);
    // Both sides: the box may jump between them.
    list.push_back(
        RECT{GetPlotLeft(), top, GetPlotLeft() + 80, top + lineHeight * static_cast<int>(m_hoverItems.size()) + 8});
    list.push_back(
        RECT{GetPlotRight() - 80, top, GetPlotRight(), top + lineHeight * static_cast<int>(m_hoverItems.size()) + 8});
}

// Draws the box under the same conditions as GetHoverBoxRect and with the same width of 80; the
// two have to stay in step, or parts of the box would not be repainted.
void CKLineWnd::DrawHoverInfo(CDC* pDC) {
    int pane = -1;
    int area = -1;
    if (!HasBars() || !m_bMouseInside || !m_bCrossHair || m_hoverItems.empty() ||
        !HitTest(m_nMouseX, m_nMouseY, pane, area) || area != 3)
        return;
    const int bar = XToIndex(m_nMouseX);
    if (bar < First() || bar >= First() + Count())
        return;
    DrawHoverInfoBox(pDC, &m_font, GetHoverBoxOrigin(), 80, m_hoverItems);
}

void CKLineWnd::DrawBusyAnimation(CDC* pDC) {
    if (!m_bData || m_bars.nVisible != -1)
        return;
    const CSize size = m_gif.GetSize();
    if (size.cx <= 0 || size.cy <= 0)
        return;
    const int x = (m_nWidth - size.cx) / 2;
    const int y = (m_nHeight - size.cy) / 2;
    const RECT local{x, y, x + size.cx, y + size.cy};
    if (m_pScreen) {
        // The target is first set in the window's own coordinates for the drawing into pDC, then
        // again in the screen's. With x at 100 and a window origin of 200, m_rcBusy starts at 300.
        // The order matters: the second rectangle has to be the one left behind.
        m_gif.SetTargetRect(m_pScreen->GetSafeHwnd(), local);
        m_gif.DrawTarget(m_pScreen->GetSafeHwnd(), pDC);
        const POINT origin = m_pScreen->GetWndOrigin(this);
        m_rcBusy = RECT{origin.x + x, origin.y + y, origin.x + x + size.cx, origin.y + y + size.cy};
        m_gif.SetTargetRect(m_pScreen->GetSafeHwnd(), m_rcBusy);
    }
}

// Adds the rectangle of each title label, plus a 16 pixel strip across the top of the price pane.
void CKLineWnd::GetMainTitleRects(std::vector<RECT>& list) {
    if (!m_bData || m_panes.empty() || !Pane(0).bVisible)
        return;
    const int top = GetPaneTop(0);
    for (const auto& group : m_titleLabels)
        for (const TitleLabel& label : group)
            list.push_back(label.rect);
    list.push_back(RECT{GetPlotLeft(), top, GetPlotRight(), top + 16});
}

// Pane 0 is refused because GetMainTitleRects covers it. Pane(p) is read without a test for empty
// m_panes, so the caller has to make sure that panes exist, as InvalidateOverlays does.
void CKLineWnd::GetSubTitleRects(std::vector<RECT>& list, int p) {
    if (p < 1 || p >= kPaneCount || !Pane(p).bVisible)
        return;
    for (const TitleLabel& label : Pane(p).titleButtons)
        list.push_back(label.rect);
}

// Collects the areas of the cross-hair itself: a strip of the axis, the date band, and one pixel
// for each of the two lines. There is no hit test, so these are added wherever the mouse is
// inside.
void CKLineWnd::GetCrossHairRects(std::vector<RECT>& list) {
    if (!m_bMouseInside || m_nMouseX < 0)
        return;
    const int top = m_panes.empty() ? 0 : GetPaneTop(0);
    list.push_back(RECT{GetAxisLeft(), m_nMouseY - 80, GetAxisRight(), m_nMouseY + 20});
    list.push_back(RECT{GetPlotLeft(), m_nMouseY, GetPlotLeft() + m_nWidth - kAxisWidth, m_nMouseY + 1});
    list.push_back(RECT{GetPlotLeft(), m_nDateAxisTop - 3, GetPlotLeft() + m_nWidth - kAxisWidth, m_nDateAxisTop + 97});
    list.push_back(RECT{m_nMouseX, top, m_nMouseX + 1, m_nHeight + top - 1});
}

// Outlines the area dragged with the mouse as four one-pixel edges, so its inside need not be
// repainted.
void CKLineWnd::GetBandRects(std::vector<RECT>& list) const {
    if (!m_bHold)
        return;
    // The drag may go in any direction. From (50, 80) to (20, 30) gives l = 20, r = 50, t = 30 and
    // b = 80; the + 1 below is there because right and bottom are exclusive.
    const int l = std::min(m_ptHoldStart.x, m_ptHoldNow.x);
    const int r = std::max(m_ptHoldStart.x, m_ptHoldNow.x);
    const int t = std::min(m_ptHoldStart.y, m_ptHoldNow.y);
    const int b = std::max(m_ptHoldStart.y, m_ptHoldNow.y);
    list.push_back(RECT{l, t, r + 1, t + 1});
    list.push_back(RECT{l, b, r + 1, b + 1});
    list.push_back(RECT{l, t, l + 1, b + 1});
    list.push_back(RECT{r, t, r + 1, b + 1});
}

// Gathers the rectangles of the live overlays and marks them for repainting on the shared screen.
// They follow from the mouse position and flags held at the time of the call, so a call covers the
// overlays at that position and not those at an earlier or later one.
void CKLineWnd::InvalidateOverlays() {
    if (m_pScreen == nullptr || m_panes.empty())
        return;
    std::vector<RECT> rects;
    // The titles are repainted only while the cross-hair is on; the other rectangles are collected
    // either way, each method applying its own conditions.
    if (m_bCrossHair) {
        GetMainTitleRects(rects);
        for (int p = 1; p < kPaneCount; ++p)
            GetSubTitleRects(rects, p);
    }
    GetCrossHairLabelRects(rects);
    GetCrossHairRects(rects);
    GetHoverBoxRect(rects);
    for (const RECT& rc : rects)
        m_pScreen->InvalidateWnd(2, this, &rc);
}
