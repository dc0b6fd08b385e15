#pragma once

// An indicator series over a run of indexes as the time-share and tick charts paint and hit-test it: its lines by
// draw style, the marks of a selected series, and the hot zones of a lower pane's title. Each chart gives its own
// mapping (an index to a snapped x, a value to a snapped y of the pane), the run [lo, hi) it shows and the value of
// its volume bar at an index; the few points where the charts draw a line their own way are parameters. Templates,
// so that the mapping stays inline in the per-point loops.

#include <algorithm>
#include <cmath>
#include <vector>

#include "charts/intraday/ChartGeometry.h"
#include "charts/intraday/ColumnDraw.h"
#include "charts/intraday/IntradayChart.h"
#include "charts/kline/ChartPane.h"
#include "charts/kline/IndicatorSeries.h"
#include "charts/kline/TGraphics.h"
#include "core/NumberText.h"
#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/String.h"

namespace indicatorpaint {

constexpr COLORREF kVolumeBar = RGB(192, 192, 0);
constexpr int kLineZoneWidth = 140; // a title's line label
constexpr double kHitReach = 5.0;   // how near a line a click selects its series

inline bool IsVolumeName(const CString& name) {
    return name == u"VOL" || name == u"AMOUNT";
}

// The title value of a volume pane without lines: "VOL:" and the volume, or "AMOUNT:" and the turnover.
inline CString VolumeTitleText(bool bVol, float fVolume, float fAmount) {
    CString value;
    CString text;
    if (bVol) {
        FormatVolumeText(value, fVolume);
        text.Format(u"VOL:%s", value.GetString());
    } else {
        FormatVolumeTextOrDash(value, fAmount);
        text.Format(u"AMOUNT:%s", value.GetString());
    }
    return text;
}

// The computed indexes of a line inside [lo, hi): [first, end), empty when the line holds no values.
inline void LineRange(const CIndicatorLine& line, int lo, int hi, int& first, int& end) {
    first = std::max(line.m_series.m_nBegin, lo);
    end = std::min({line.m_series.m_nEnd + 1, hi, line.m_nCapacity});
    if (line.m_series.m_pValues == nullptr)
        end = first;
}

// The width of the loose stick at index b (0 when the line gives none).
inline int LooseStickWidth(const CIndicatorLine& line, int b) {
    return b < static_cast<int>(line.m_series.m_arrAux1.size())
               ? static_cast<int>(line.m_series.m_arrAux1[static_cast<std::size_t>(b)])
               : 0;
}

// Where the charts draw a line their own way.
struct CurveLook {
    int nDotRight = 2;               // a dot is the circle (x - 2, y - 2, x + nDotRight, y + nDotRight)
    bool bThinFramesAsLines = false; // a framed stick one pixel wide or high is drawn as a line
};

// The lines of series s in pane p over [lo, hi): the volume bars of "VOL" and "AMOUNT" (volumeAt(i, bVol)) in
// the bar colour, then every line by its draw style in its own colour. With bListed the lines that have a title
// entry follow the show flags of the pane's title zones. Style 6 (up and down sticks) is drawUpDown(first, end,
// values, y0) with the line's pen selected. A smooth line is written anti-aliased straight into the pixels of the
// DC's bitmap.
template <class MapX, class MapY, class VolumeAt, class DrawUpDown>
void DrawSeriesLines(CDC* pDC, const CIndicatorSeries& s, const std::vector<TitleLabel>& zones, bool bListed,
                     bool bSmooth, int lo, int hi, MapX X, MapY Y, VolumeAt volumeAt, const CurveLook& look,
                     DrawUpDown drawUpDown) {
    const int y0 = Y(0.0);
    const bool volume = IsVolumeName(s.m_strName);
    CPen barPen(PS_SOLID, 1, kVolumeBar);
    CPen* oldPen = pDC->SelectObject(&barPen);
    if (volume) {
        const bool vol = s.m_strName == u"VOL";
        ColumnSticks bars(pDC, y0);
        for (int i = lo; i < hi; ++i) {
            const float v = volumeAt(i, vol);
            if (std::isfinite(v))
                bars.Add(X(i), Y(v));
        }
    }
    std::size_t listed = 0;
    for (int j = 0; j < s.m_result.nLineCount && j < 64; ++j) {
        const CIndicatorLine& line = s.m_result.lines[j];
        if (bListed && HasTitleEntry(line)) {
            ++listed;
            if (listed < zones.size() && !zones[listed].bShown)
                continue;
        }
        int first = 0;
        int end = 0;
        LineRange(line, lo, hi, first, end);
        if (first >= end)
            continue;
        const double* v = line.m_series.m_pValues;
        const COLORREF colour = static_cast<COLORREF>(line.m_nColor);
        CPen pen(PS_SOLID, 1, colour);
        pDC->SelectObject(&pen);
        const int kind = line.m_series.m_nKind;
        auto polyline = [&](auto segment) {
            ColumnPolyline curve(segment);
            for (int i = first; i < end; ++i) {
                if (std::isfinite(v[i]))
                    curve.Add(X(i), Y(v[i]));
                else
                    curve.Break();
            }
        };
        if (line.m_nDrawStyle == 0 && kind == SERIES_KIND_LINE) {
            // Anti-aliased one-pixel segments written straight into the DC's bitmap with the K-line chart's
            // CTGraphics, where the time-share and tick charts would draw their smooth curves through the
            // platform's GDI+ facade: chosen for speed (no path handed to the platform's painter per curve), with
            // the same look as the K-line chart's curves. A DC without a bitmap of its own gets plain segments.
            CTGraphics g = bSmooth ? DCGraphics(pDC) : CTGraphics();
            if (g.m_pBits) {
                polyline([&](int x1, int y1, int x2, int y2) { g.DrawLine(x1, y1, x2, y2, colour); });
            } else {
                polyline(DeviceSegment(pDC));
            }
        } else if (line.m_nDrawStyle == 0 && kind == SERIES_KIND_STICKS) {
            for (const LooseValue& pt : line.m_series.m_arrLoose) {
                const int b = pt.nIndex;
                if (b < first || b >= end || !std::isfinite(v[b]) || !std::isfinite(pt.dValue))
                    continue;
                const int w = LooseStickWidth(line, b);
                RECT rc{X(b) - w / 2, Y(v[b]), X(b) - w / 2 + w, Y(pt.dValue)};
                if (rc.right == rc.left)
                    ++rc.right;
                if (rc.bottom == rc.top)
                    ++rc.bottom;
                if (!line.m_series.m_nWord1) {
                    pDC->FillSolidRect(&rc, colour);
                } else if (look.bThinFramesAsLines && rc.right - rc.left == 1) {
                    pDC->MoveTo(rc.left, rc.top);
                    pDC->LineTo(rc.left, rc.bottom);
                } else if (look.bThinFramesAsLines && rc.bottom - rc.top == 1) {
                    pDC->MoveTo(rc.left, rc.top);
                    pDC->LineTo(rc.right, rc.top);
                } else {
                    CBrush brush(colour);
                    pDC->FrameRect(&rc, &brush);
                }
            }
        } else if (line.m_nDrawStyle == 3) {
            CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
            for (int i = first; i < end; ++i)
                if (std::isfinite(v[i]))
                    pDC->Ellipse(X(i) - 2, Y(v[i]) - 2, X(i) + look.nDotRight, Y(v[i]) + look.nDotRight);
            pDC->SelectObject(oldBrush);
        } else if ((line.m_nDrawStyle == 1 && !volume) || line.m_nDrawStyle == 4) {
            ColumnSticks sticks(pDC, y0);
            for (int i = first; i < end; ++i)
                if (std::isfinite(v[i]))
                    sticks.Add(X(i), Y(v[i]));
        } else if (line.m_nDrawStyle == 6) {
            drawUpDown(first, end, v, y0);
        }
        pDC->SelectObject(&barPen);
    }
    pDC->SelectObject(oldPen);
}

// Whether (x, y) lies within reach of a volume bar or a line of series s over [lo, hi).
template <class MapX, class MapY, class VolumeAt>
bool HitSeriesLines(const CIndicatorSeries& s, int lo, int hi, MapX X, MapY Y, VolumeAt volumeAt, int x, int y) {
    const int y0 = Y(0.0);
    const bool volume = IsVolumeName(s.m_strName);
    if (volume) {
        const bool vol = s.m_strName == u"VOL";
        for (int i = lo; i < hi; ++i) {
            const float v = volumeAt(i, vol);
            if (std::isfinite(v) && DistanceToSegment(x, y, X(i), Y(v), X(i), y0) <= kHitReach)
                return true;
        }
    }
    for (int j = 0; j < s.m_result.nLineCount && j < 64; ++j) {
        const CIndicatorLine& line = s.m_result.lines[j];
        int first = 0;
        int end = 0;
        LineRange(line, lo, hi, first, end);
        if (first >= end)
            continue;
        const double* v = line.m_series.m_pValues;
        const int style = line.m_nDrawStyle;
        const int kind = line.m_series.m_nKind;
        if (style == 0 && kind == SERIES_KIND_LINE) {
            for (int i = first; i + 1 < end; ++i)
                if (std::isfinite(v[i]) && std::isfinite(v[i + 1]) &&
                    DistanceToSegment(x, y, X(i), Y(v[i]), X(i + 1), Y(v[i + 1])) <= kHitReach)
                    return true;
        } else if (style == 0 && kind == SERIES_KIND_STICKS) {
            for (const LooseValue& pt : line.m_series.m_arrLoose) {
                const int b = pt.nIndex;
                if (b < first || b >= end || !std::isfinite(v[b]) || !std::isfinite(pt.dValue))
                    continue;
                const int w = LooseStickWidth(line, b);
                const int left = X(b) - w / 2;
                const int top = std::min(Y(v[b]), Y(pt.dValue));
                const int bottom = std::max(Y(v[b]), Y(pt.dValue));
                if (x >= left && x < left + w && y >= top && y < bottom)
                    return true;
            }
        } else if (style == 3) {
            for (int i = first; i < end; ++i)
                if (std::isfinite(v[i]) && PointDistance(x, y, X(i), Y(v[i])) <= kHitReach)
                    return true;
        } else if ((style == 1 && !volume) || style == 4 || style == 6) {
            for (int i = first; i < end; ++i)
                if (std::isfinite(v[i]) && DistanceToSegment(x, y, X(i), Y(v[i]), X(i), y0) <= kHitReach)
                    return true;
        }
    }
    return false;
}

// The marks of a selected series: a 4-pixel square on every index of [lo, hi) that is a multiple of nEvery.
template <class MapX, class MapY>
void DrawSelectionSquares(CDC* pDC, const CIndicatorSeries& s, int lo, int hi, int nEvery, MapX X, MapY Y,
                          COLORREF clr) {
    for (int j = 0; j < s.m_result.nLineCount && j < 64; ++j) {
        const CIndicatorLine& line = s.m_result.lines[j];
        int first = 0;
        int end = 0;
        LineRange(line, lo, hi, first, end);
        for (int i = first; i < end; ++i) {
            if (i % nEvery != 0 || !std::isfinite(line.m_series.m_pValues[i]))
                continue;
            pDC->FillSolidRect(X(i) - 2, Y(line.m_series.m_pValues[i]) - 2, 4, 4, clr);
        }
    }
}

// The title zones of series s on a lower pane: the name (nNameWidth + 30 wide) from (left, top), then a line
// label per line with a title entry. With pKeep of the same length its hot, name, box and shown flags are kept.
inline std::vector<TitleLabel> LayTitleZones(const CIndicatorSeries& s, int left, int top, int nNameWidth,
                                             const std::vector<TitleLabel>* pKeep) {
    std::vector<TitleLabel> zones;
    TitleLabel head;
    head.bIsName = 1;
    head.rect = RECT{left, top, left + nNameWidth + 30, top + CIntradayChart::kTitleBand};
    zones.push_back(head);
    int x = head.rect.right;
    for (int j = 0; j < s.m_result.nLineCount && j < 64; ++j) {
        if (!HasTitleEntry(s.m_result.lines[j]))
            continue;
        TitleLabel zone;
        zone.rect = RECT{x, top, x + kLineZoneWidth, top + CIntradayChart::kTitleBand};
        x += kLineZoneWidth;
        zones.push_back(zone);
    }
    if (pKeep != nullptr && pKeep->size() == zones.size())
        for (std::size_t j = 0; j < zones.size(); ++j) {
            zones[j].bHot = (*pKeep)[j].bHot;
            zones[j].bIsName = (*pKeep)[j].bIsName;
            zones[j].bHasBox = (*pKeep)[j].bHasBox;
            zones[j].bShown = (*pKeep)[j].bShown;
        }
    return zones;
}

} // namespace indicatorpaint
