#include "charts/drawing/KlineDrawLayer.h"

#include "charts/kline/KLineWnd.h"

namespace {

// The x of an anchor: the centre of its bar's slot plus the offset in slots; the bar is found in the visible
// window (an anchor outside it keeps its last pixel point).
bool AnchorToPixel(const CKLineWnd& chart, int nPane, const DrawAnchor& a, POINT& pt) {
    const BarWindow& bars = chart.m_bars;
    for (int i = bars.nFirstVisible; i < bars.nFirstVisible + bars.nVisible; ++i) {
        if (bars.rows[static_cast<std::size_t>(i)].m_dwTime != a.dwTime)
            continue;
        const int pitch = chart.m_nBarWidth + chart.m_nHalfGap;
        pt.x = chart.IndexToX(i) + chart.m_nBarWidth / 2 + static_cast<int>(a.dOffset * pitch);
        pt.y = CKLineWnd::SnapToInteger(chart.ValueToY(chart.ToAxisValue(a.fPrice, nPane, -1), nPane));
        return true;
    }
    return false;
}

} // namespace

void CKlineDrawLayer::MapObjectsToPixels() {
    if (m_pChart == nullptr || m_pChart->m_bars.nVisible < 1)
        return;
    for (auto& object : m_objects) {
        AnchorToPixel(*m_pChart, m_nPane, object->m_begin, object->m_pt1);
        AnchorToPixel(*m_pChart, m_nPane, object->m_end, object->m_pt2);
    }
}
