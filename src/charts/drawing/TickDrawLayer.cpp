#include "charts/drawing/TickDrawLayer.h"

#include <cmath>

#include "charts/drawing/FenShiDrawLayer.h"
#include "charts/intraday/ChartGeometry.h"
#include "charts/intraday/TickWnd.h"

namespace {

// The pixel point of an anchor: the x of its tick plus the offset in tick steps, the y of its price. False when
// the tick is not in the chart's window (the object keeps its last pixels).
bool AnchorToPixel(const CTickWnd& chart, int nPane, const DrawAnchor& a, POINT& pt) {
    for (int i = chart.First(); i < chart.First() + chart.Count(); ++i) {
        if (chart.Tick(i).dwTime != a.dwTime)
            continue;
        const double x = chart.IndexToX(i) + a.dOffset * chart.m_dStep;
        const double y = chart.ValueToY(a.fPrice, nPane);
        if (!std::isfinite(x) || !std::isfinite(y))
            return false;
        pt.x = static_cast<int>(x);
        pt.y = RoundToPixel(static_cast<float>(y));
        return true;
    }
    return false;
}

} // namespace

void CTickDrawLayer::LoadDrawLines() {
    m_objects.clear();
    m_nSelected = -1;
}

void CTickDrawLayer::MapObjectsToPixels() {
    if (m_pChart == nullptr || m_pChart->Count() <= 0)
        return;
    for (auto& object : m_objects) {
        AnchorToPixel(*m_pChart, m_nPane, object->m_begin, object->m_pt1);
        AnchorToPixel(*m_pChart, m_nPane, object->m_end, object->m_pt2);
    }
}

void CTickDrawLayer::Draw(CDC* pDC) {
    for (const auto& object : m_objects) {
        CPen pen(PS_SOLID, 1, object->m_clr == kDrawColourNotSet ? m_crNew : object->m_clr);
        CPen* old = pDC->SelectObject(&pen);
        pDC->MoveTo(object->m_pt1.x, object->m_pt1.y);
        pDC->LineTo(object->m_pt2.x, object->m_pt2.y);
        pDC->SelectObject(old);
    }
}

BOOL CTickDrawLayer::OnSetCursor() {
    int n = -1;
    if (m_bOverHandle)
        n = CFenShiDrawLayer::kSelect;
    else if (g_nTickDrawTool == 33 && m_bOverObject)
        n = CFenShiDrawLayer::kErase;
    else if (m_nSelected >= 0)
        n = CFenShiDrawLayer::kMove;
    else if (m_bOverObject)
        n = CFenShiDrawLayer::kHover;
    else if (g_nTickDrawTool >= 0 && g_nTickDrawTool <= 32)
        n = CFenShiDrawLayer::kDraw;
    if (n < 0)
        return FALSE;
    ::SetCursor(CFenShiDrawLayer::GetCursor(n));
    return TRUE;
}

void CTickDrawLayer::OnDeleteKey() {
    if (m_nSelected < 0 || m_nSelected >= GetCount())
        return;
    m_objects.erase(m_objects.begin() + m_nSelected);
    m_nSelected = -1;
}
