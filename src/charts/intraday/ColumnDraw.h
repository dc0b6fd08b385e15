#pragma once

// Drawing many points on few pixel columns, shared by the time-share and tick charts: a polyline and a run of
// vertical sticks whose points of one pixel column are drawn as one vertical run, for the same ink as drawing
// every point.

#include <algorithm>
#include <vector>

#include "platform/DC.h"

// A polyline whose x never decreases, drawn with the points of one pixel column joined into one vertical run:
// thousands of minutes over a few hundred columns cost a few hundred segments for the same ink. Segment(x1, y1,
// x2, y2) draws one piece; Break() lifts the pen (a value that is not a number).
template <class Segment> class ColumnPolyline {
public:
    explicit ColumnPolyline(Segment segment) : m_segment(segment) {}
    ~ColumnPolyline() { Flush(); }
    ColumnPolyline(const ColumnPolyline&) = delete;
    ColumnPolyline& operator=(const ColumnPolyline&) = delete;
    void Add(int x, int y) {
        if (m_bHave && x == m_x) {
            m_lo = std::min(m_lo, y);
            m_hi = std::max(m_hi, y);
            m_last = y;
            return;
        }
        Flush();
        if (m_bHave)
            m_segment(m_x, m_last, x, y);
        m_bHave = true;
        m_x = x;
        m_lo = m_hi = m_last = y;
    }
    void Break() {
        Flush();
        m_bHave = false;
    }

private:
    void Flush() {
        if (m_bHave && m_hi > m_lo)
            m_segment(m_x, m_lo, m_x, m_hi + 1);
        m_lo = m_hi = m_last;
    }
    Segment m_segment;
    bool m_bHave = false;
    int m_x = 0;
    int m_lo = 0;
    int m_hi = 0;
    int m_last = 0;
};

// A device line from (x1, y1) to (x2, y2), its last pixel left out.
inline auto DeviceSegment(CDC* pDC) {
    return [pDC](int x1, int y1, int x2, int y2) {
        pDC->MoveTo(x1, y1);
        pDC->LineTo(x2, y2);
    };
}

// Vertical sticks from y to the base row y0 (the base row left out, as a line leaves out its last pixel), those of
// one pixel column drawn as their union: the highest top down to the base and the lowest bottom up to it.
class ColumnSticks {
public:
    ColumnSticks(CDC* pDC, int y0) : m_pDC(pDC), m_y0(y0) {}
    ~ColumnSticks() { Flush(); }
    ColumnSticks(const ColumnSticks&) = delete;
    ColumnSticks& operator=(const ColumnSticks&) = delete;
    void Add(int x, int y) {
        if (!m_bHave || x != m_x) {
            Flush();
            m_bHave = true;
            m_x = x;
            m_top = m_bottom = m_y0;
        }
        m_top = std::min(m_top, y);
        m_bottom = std::max(m_bottom, y);
    }
    void Flush() {
        if (!m_bHave)
            return;
        if (m_top < m_y0) {
            m_pDC->MoveTo(m_x, m_top);
            m_pDC->LineTo(m_x, m_y0);
        }
        if (m_bottom > m_y0) {
            m_pDC->MoveTo(m_x, m_bottom);
            m_pDC->LineTo(m_x, m_y0);
        }
        m_bHave = false;
    }

private:
    CDC* m_pDC;
    int m_y0;
    bool m_bHave = false;
    int m_x = 0;
    int m_top = 0;
    int m_bottom = 0;
};

// Bars w pixels wide from a value's row to the base row y0 (both rows in), each in its own colour, where a later bar
// covers an earlier one: the bars of one left edge are kept and then filled back to front, each pixel once in the
// colour drawing them in order leaves on it. Every bar holds row y0, so the rows the later bars cover stay one run
// and an earlier bar shows only above or below it.
class ColumnBars {
public:
    ColumnBars(CDC* pDC, int y0, int w) : m_pDC(pDC), m_y0(y0), m_w(w) {}
    ~ColumnBars() {
        Flush();
        if (m_bAny)
            m_pDC->SetBkColor(m_lastColour); // as filling every bar in order leaves it
    }
    ColumnBars(const ColumnBars&) = delete;
    ColumnBars& operator=(const ColumnBars&) = delete;
    void Add(int x, int y, COLORREF colour) {
        if (!m_bars.empty() && x != m_x)
            Flush();
        m_x = x;
        m_bars.push_back(Bar{std::min(y, m_y0), std::max(y, m_y0) + 1, colour});
        m_bAny = true;
        m_lastColour = colour;
    }

private:
    struct Bar {
        int top;
        int bottom;
        COLORREF colour;
    };
    void Fill(int top, int bottom, COLORREF colour) {
        const RECT rc{m_x, top, m_x + m_w, bottom};
        m_pDC->FillSolidRect(&rc, colour);
    }
    void Flush() {
        if (m_bars.empty())
            return;
        int lo = m_bars.back().top;
        int hi = m_bars.back().bottom;
        Fill(lo, hi, m_bars.back().colour);
        for (auto it = std::next(m_bars.rbegin()); it != m_bars.rend(); ++it) {
            if (it->top < lo) {
                Fill(it->top, lo, it->colour);
                lo = it->top;
            }
            if (it->bottom > hi) {
                Fill(hi, it->bottom, it->colour);
                hi = it->bottom;
            }
        }
        m_bars.clear();
    }
    CDC* m_pDC;
    int m_y0;
    int m_w;
    int m_x = 0;
    std::vector<Bar> m_bars;
    bool m_bAny = false;
    COLORREF m_lastColour = 0;
};
