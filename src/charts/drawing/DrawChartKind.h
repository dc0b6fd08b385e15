#pragma once

// CDrawChartKind: what the drawing engine and the layer machine need of one chart (time-share, K-line, tick):
// its slot grid, its value axis, its data and its screen. Each chart kind implements these operations once over
// its chart widget; the painter and the layer of every pane of that chart call them with their pane index.
// Pixels are widget-relative. Interface thread only.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "charts/drawing/DrawLineObject.h"
#include "platform/DC.h"
#include "platform/Messages.h"
#include "platform/String.h"
#include "platform/Types.h"

class CVirtualScreen;
class CVirtualWnd;

// A computed pixel coordinate as an int: values beyond any screen (and NaN) are held far outside it, so that no
// conversion of an out-of-range float happens and the shape is simply not seen.
inline int ClampPixel(double v) {
    if (!(v > -1e8))
        return -100000000;
    if (v > 1e8)
        return 100000000;
    return static_cast<int>(v);
}

class CDrawChartKind {
public:
    virtual ~CDrawChartKind() = default;

    // Geometry and the slot grid.
    // The pane's plot rectangle; its edges belong to the plot.
    virtual RECT GetPlotRect(int nPane) const = 0;
    // Whether the chart holds data that anchors can be resolved against (no mapping pass without it).
    virtual bool HasData() const = 0;
    // x moved onto the slot grid (a click).
    virtual int SnapX(int x) const = 0;
    // The x of a mapped point moved onto the slot grid: the x of a slot stays where it is.
    virtual int SnapMappedX(int x) const { return SnapX(x); }
    // The x one slot right of the last data slot, and the x of the last data slot itself.
    virtual int GetLastX() const = 0;
    virtual int GetLastSlotX() const = 0;
    // The right-most slot x a point is placed, dropped or dragged to: the last data slot; on a chart whose time axis
    // goes on right of its data (the K-line chart's blank slots, the rest of the time-share chart's day), the last
    // slot of the plot.
    virtual int GetLastPointX() const { return GetLastSlotX(); }
    // Pixels per slot.
    virtual double GetSlotWidth() const = 0;
    // The first x of the data (the left end that moved objects are held to).
    virtual int GetFirstX() const = 0;

    // Values.
    // The price at pixel y of the pane.
    virtual float PriceAtY(int y, int nPane) const = 0;
    // The right-most point 1 x at which speed lines and Gann fans are still drawn.
    virtual int GetFanLimitX() const = 0;
    // One point per slot from the slot under x1 up to, not including, the slot under x2: the close (kind 1),
    // high (2) or low (3) of the slot on the price pane; nothing when either x maps to no data.
    virtual void GetPointsBetween(int x1, int x2, int nKind, std::vector<POINT>& points) const = 0;

    // Anchors.
    // The anchor of a pixel point of the pane (the chart's first slot time, the slot offset, the price at y).
    virtual DrawLineAnchor AnchorOfPoint(POINT pt, int nPane) const = 0;
    // Folds the anchor's whole slots into its time (offset 0 afterwards); false when the slot is not in the data.
    virtual bool NormalizeAnchor(DrawLineAnchor& anchor) const = 0;
    // The pixel point of a folded anchor on the pane; false when its slot is not among the data.
    virtual bool AnchorToPoint(const DrawLineAnchor& anchor, int nPane, POINT& pt) const = 0;
    // Holds a moved or resized object's points within the data (see CDrawLayer::ClampToData).
    virtual void ClampToData(POINT& ptBegin, POINT& ptEnd, bool bKeepWidth, int nHotType) const;
    // The x of a two-click object's second point from the rubber band's end: snapped, at most the data end or the
    // last point x.
    virtual int SnapPlacedEndX(int x) const;
    // The placed end x as it is stored: at most the last point x.
    virtual int CapPlacedEndX(int x) const;

    // Slot stepping for the properties dialog.
    // Times of the first and last data slot.
    virtual DWORD GetFirstTime() const = 0;
    virtual DWORD GetLastTime() const = 0;
    // Whether t is the time of a data slot.
    virtual bool IsSlotTime(DWORD t) const = 0;
    // Slots from the first slot with time a to the next slot with time b (0 at a); -1 when there is none.
    virtual int CountSteps(DWORD a, DWORD b) const = 0;
    // The time n slots after (n > 0) or -n before (n <= 0) the slot with time t; 0 when outside the data.
    virtual DWORD StepTime(DWORD t, int n) const = 0;
    // Moves a time that is no slot's onto the data: before the first slot to it, after the last to it, else
    // forward in steps of the chart's period until a slot time (at most 1001 steps).
    virtual void SnapTimeToSeries(std::int64_t& t) const;
    // Seconds between two slots, for the forward search above.
    virtual int GetSlotSeconds() const { return 60; }
    // The time of the slot an anchor stands on, for the properties dialog.
    virtual std::int64_t DialogTimeOf(const DrawLineAnchor& anchor) const;
    // The period code the properties dialog uses for this chart (16 time-share, -1 tick, the K-line period).
    virtual int GetPeriodCode() const = 0;
    // The decimals of the prices of a pane's value axis, as the chart prints them; -1 when the chart has none.
    virtual int GetPriceDigits(int nPane) const { return -1; }

    // Screen and host.
    virtual CVirtualScreen* GetScreen() const = 0;
    virtual CVirtualWnd* GetWidget() const = 0;
    // The chart host view that the layers post to (the parent of the screen window); null when there is none.
    virtual HWND GetHostWnd() const;
    // The drawn-object file of the pane for the chart's product; creates the kind's folder. Empty when the
    // chart has no product or the account name cannot name a folder.
    virtual CString GetFilePath(int nPane) const = 0;

protected:
    // What the charts that step slot by slot through their own data share.
    // NormalizeAnchor through StepTime: the offset's whole slots folded into the time.
    bool FoldSlotOffset(DrawLineAnchor& anchor) const;
    // The pixel y of a mapped value: snapped, or held far outside the screen when it is beyond one.
    static int MappedPixelY(double y);
    // Of the slots within two of `around`, the one whose x (slotX(i)) is nearest to x; of equally near slots the
    // lowest, `around` itself before its neighbours.
    template <class SlotXOf> static int NearestSlotAround(int around, int x, SlotXOf slotX) {
        int best = around;
        for (int i = around - 2; i <= around + 2; ++i)
            if (std::abs(slotX(i) - x) < std::abs(slotX(best) - x))
                best = i;
        return best;
    }
    // CountSteps over the slots [first, end) with the times timeOf(i).
    template <class TimeOf> static int CountSlotSteps(int first, int end, TimeOf timeOf, DWORD a, DWORD b) {
        int i = first;
        while (i < end && timeOf(i) != a)
            ++i;
        for (int j = i; j < end; ++j)
            if (timeOf(j) == b)
                return j - i;
        return -1;
    }
};
