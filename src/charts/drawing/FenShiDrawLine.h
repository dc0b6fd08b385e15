#pragma once

// CFenShiDrawLine: the painter of one chart pane, the drawing engine of the drawing tools. It keeps the display
// list of hit zones (one per drawn object, in pixels), draws them clipped to the plot rectangle, tells which zone
// lies under a point, draws and hit-tests the selected zone's two end handles, and clamps a dragged zone to the
// plot. It knows nothing of anchors, files or the mouse: the pane's layer rebuilds the zones after every change
// of the chart's mapping and sets the plot rectangle before each paint.
//
// Shapes live in three files: DrawLineShapes.cpp (lines, rays, rectangle, sine, arc), DrawLineRatios.cpp (ratio,
// regression and cycle tools) and DrawLineMarks.cpp (the XOR-blitted arrows and texts).
//
// Plot coordinates: x_p = x - plot left, y_p = plot bottom - y (y grows upwards). Slopes are computed in double
// and kept as float; products of a coordinate and a slope are truncated toward zero before they are added.
//
// The three chart kinds share this engine: CTickDrawLine differs only by its own hot zone (the zone last found
// under the pointer, shared by the five panes of one chart kind); CKlineDrawLine (KlineDrawLine.h) also orders
// reversed figures, colours its texts and labels its own way and draws the Snail Calendar. Interface thread only.

#include <list>
#include <vector>

#include "charts/drawing/DrawLineObject.h"
#include "platform/DC.h"
#include "platform/Gdi.h"

class CDrawChartKind;

// How far a point may lie from a drawn line, on either side, and still be on it (pixels): every line, level, side
// and curve of every tool is hit within this band, a single pixel row being more than a hand can find.
constexpr int kDrawHitBand = 3;

class CFenShiDrawLine {
public:
    CFenShiDrawLine();
    virtual ~CFenShiDrawLine() = default;
    CFenShiDrawLine(const CFenShiDrawLine&) = delete;
    CFenShiDrawLine& operator=(const CFenShiDrawLine&) = delete;

    // The hot zone of the time-share panes.
    static CDrawLineHitZone s_hotZone;

    // Set-up: the chart and the pane this painter serves (the chart may stay null: no data-dependent shape then).
    void SetChart(CDrawChartKind* pChart, int nPane) {
        m_pChart = pChart;
        m_nPane = nPane;
    }
    CDrawChartKind* GetChart() const { return m_pChart; }
    void SetPlotRect(const RECT& rc) { m_rcPlot = rc; }
    const RECT& GetPlotRect() const { return m_rcPlot; }
    // The hot zone of this painter's chart kind.
    CDrawLineHitZone& HotZone() { return *m_pHotZone; }

    // Zone list.
    void AddZone(POINT pt1, POINT pt2, int nType, COLORREF crColor, const CDrawLineText* pText);
    void ClearZones() { m_zones.clear(); }
    // Removes the first zone of the zone's type and points; false when there is none.
    bool RemoveZone(const CDrawLineHitZone& zone);
    const std::list<CDrawLineHitZone>& GetZones() const { return m_zones; }

    // Drawing.
    virtual void DrawAll(CDC* pDC);
    void DrawZone(CDC* pDC, const CDrawLineHitZone& zone);
    void DrawHandles(CDC* pDC, const CDrawLineHitZone& zone);
    void DrawHandlesXor(CDC* pDC, const CDrawLineHitZone& zone);

    // Hit testing and dragging.
    bool PtInPlot(int x, int y) const;
    // Visits the zones in list order; see the rule in the source.
    bool HitTest(int x, int y);
    bool HitTestZone(const CDrawLineHitZone& zone, POINT pt);
    // Whether the point lies on the begin (nEnd 0) or end (1) handle of the last DrawHandles.
    bool HitTestHandles(const CDrawLineHitZone& zone, POINT pt, int* pEnd) const;
    void MoveWithinPlot(POINT& pt1, POINT& pt2, int x0, int y0, int x, int y) const;
    const CDrawLineHitZone& GetCurrentZone() const { return m_curZone; }

    // Geometry shared by the shapes.
    float ToPlotCoords(POINT& pt1, POINT& pt2) const;
    // Mode 0: the line through both points; 1 and -1: the line through point 1 with plot slope +1 / -1. On
    // return the points are where that line meets the plot border.
    void ExtendToPlot(POINT& pt1, POINT& pt2, int nMode);
    void LineBorderPoints(float k, int b, POINT& pt1, POINT& pt2) const;
    // The least-squares line of the price points between x1 and x2 (pixel y on pixel x) with the upper and lower
    // lines through the highest and lowest point; false when the span holds fewer than two points.
    bool FitRegression(int x1, int x2, float* pSlope, int* pUpper, int* pCentre, int* pLower) const;

    // Shapes (pens of 1 pixel in the given colour).
    void DrawSegment(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr, int nPenStyle = PS_SOLID);
    void DrawTrendLine(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr);
    void DrawHorizontalLine(CDC* pDC, int nPenStyle, COLORREF cr, POINT pt);
    void DrawVerticalLine(CDC* pDC, int nPenStyle, COLORREF cr, POINT pt);
    void DrawUp45(CDC* pDC, POINT pt1, COLORREF cr);
    void DrawDown45(CDC* pDC, POINT pt1, COLORREF cr);
    void DrawParallel(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr);
    void DrawSpeedLine(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr);
    void DrawGannFan(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr);
    void DrawRectangle(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr);
    void DrawSine(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr);
    void DrawArc(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr);
    void DrawFibonacciRetracement(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr);
    void DrawPercentage(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr);
    void DrawComplexPercentage(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr);
    void DrawLinearRegression(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr);
    void DrawRegressionChannel(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr);
    void DrawCycleLine(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr);
    void DrawFibonacciCycle(CDC* pDC, POINT pt1, COLORREF cr);
    void DrawUpArrow(CDC* pDC, POINT pt, COLORREF cr);
    void DrawDownArrow(CDC* pDC, POINT pt, COLORREF cr);
    void DrawNorthEastArrow(CDC* pDC, POINT pt, COLORREF cr);
    void DrawNorthWestArrow(CDC* pDC, POINT pt, COLORREF cr);
    void DrawSouthEastArrow(CDC* pDC, POINT pt, COLORREF cr);
    void DrawSouthWestArrow(CDC* pDC, POINT pt, COLORREF cr);
    // The label of level nLevel of a ratio tool (8, 10, 28), levels in the order of their ratio tables.
    static CString LevelLabel(int nType, int nLevel);
    // Writes the text onto the pane by XOR at pt (top-left), cut at the plot; records its extent.
    void DrawXorText(CDC* pDC, POINT pt, const CString& text, const LOGFONTW* pFont, COLORREF cr);
    SIZE GetLastTextExtent() const { return m_szLastText; }

    // The query of ExtendToPlot: the y of the extended line at m_nQueryX.
    int m_nQueryY = 0;
    int m_nQueryX = 0;
    // Pixels per slot as the Fibonacci cycle last read it.
    double m_dSlotWidth = 8.0;

protected:
    explicit CFenShiDrawLine(CDrawLineHitZone* pHotZone);
    // A chart kind that draws a reversed figure from its left point gives the zone in that order (true when
    // it changed anything); the time-share and tick painters keep the points as placed.
    virtual bool OrderForShape(const CDrawLineHitZone& zone, CDrawLineHitZone& ordered) const { return false; }
    // The colour handed to the XOR text drawer for a ratio tool's labels, and the ink that drawer puts into its
    // mask for a given colour. Here the labels get the object's colour XOR the background and the ink is the
    // given colour, so that a label shows the object's colour.
    virtual COLORREF LabelColor(COLORREF cr) const;
    virtual COLORREF TextInk(COLORREF cr) const { return cr; }
    int GetPane() const { return m_nPane; }
    // The painter's own font (Arial), which the level labels are written in.
    const LOGFONTW& GetLabelFont() const { return m_labelFont; }

private:
    void DrawArrow(CDC* pDC, POINT pt, COLORREF cr, const POINT (&glyph)[7]);
    void DrawRay(CDC* pDC, POINT pt1, POINT b1, POINT b2, int nSide, COLORREF cr, int nPenStyle);
    void DrawFan(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr, const float* pRatios, int nCount);
    bool HitFan(const CDrawLineHitZone& z, POINT m, const float* pRatios, int nCount) const;
    void DrawLevels(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr, int nKind);
    bool HitLevels(const CDrawLineHitZone& z, POINT m, int nKind) const;
    void DrawRegression(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr, bool bChannel);
    bool HitRegression(const CDrawLineHitZone& z, POINT m, bool bChannel) const;
    bool HitArc(const CDrawLineHitZone& z, POINT m) const;
    bool HitText(const CDrawLineHitZone& z, POINT m) const;
    void PriceLabel(CDC* pDC, int y, COLORREF crLabel);

    CDrawChartKind* m_pChart = nullptr;
    int m_nPane = 0;
    CDrawLineHitZone* m_pHotZone;
    std::list<CDrawLineHitZone> m_zones;
    SIZE m_szLastText{};
    int m_fib[20];
    CDrawLineHitZone m_curZone;
    RECT m_rcHandle[2]{};
    LOGFONTW m_labelFont{};
    RECT m_rcPlot{};
};

// The tick chart painter: the same engine with its chart kind's own hot zone. The K-line painter is in
// KlineDrawLayer.h.
class CTickDrawLine : public CFenShiDrawLine {
public:
    CTickDrawLine() : CFenShiDrawLine(&s_hotZone) {}
    static CDrawLineHitZone s_hotZone;
};
