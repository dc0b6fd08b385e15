#include "charts/drawing/FenShiDrawLayer.h"

#include <cmath>

#include "charts/intraday/ChartGeometry.h"
#include "charts/intraday/FenShiWnd.h"
#include "core/AppDir.h"
#include "core/LogWriter.h"

namespace {

HCURSOR g_cursors[CFenShiDrawLayer::kCursorCount] = {};
bool g_bCursorsLoaded = false;

// The pixel point of an anchor: the x of its minute plus the offset in minute slots, the y of its price. False
// when the minute is not among the chart's points (the object keeps its last pixels).
bool AnchorToPixel(const CFenShiWnd& chart, int nPane, const DrawAnchor& a, POINT& pt) {
    for (int i = 0; i < chart.PointCount(); ++i) {
        if (chart.m_points[static_cast<std::size_t>(i)]->dwTime != a.dwTime)
            continue;
        const double x = chart.IndexToX(i) + a.dOffset * chart.m_dStep;
        const double y = chart.ValueToY(nPane, a.fPrice);
        if (!std::isfinite(x) || !std::isfinite(y))
            return false;
        pt.x = static_cast<int>(x);
        pt.y = RoundToPixel(static_cast<float>(y));
        return true;
    }
    return false;
}

} // namespace

void CFenShiDrawLayer::LoadDrawLines() {
    m_objects.clear();
    m_nSelected = -1;
}

void CFenShiDrawLayer::MapObjectsToPixels() {
    if (m_pChart == nullptr || m_pChart->PointCount() == 0)
        return;
    for (auto& object : m_objects) {
        AnchorToPixel(*m_pChart, m_nPane, object->m_begin, object->m_pt1);
        AnchorToPixel(*m_pChart, m_nPane, object->m_end, object->m_pt2);
    }
}

void CFenShiDrawLayer::Draw(CDC* pDC) {
    for (const auto& object : m_objects) {
        const COLORREF c = object->m_clr == kDrawColourNotSet ? m_crNew : object->m_clr;
        CPen pen(PS_SOLID, 1, c);
        CPen* old = pDC->SelectObject(&pen);
        pDC->MoveTo(object->m_pt1.x, object->m_pt1.y);
        pDC->LineTo(object->m_pt2.x, object->m_pt2.y);
        pDC->SelectObject(old);
    }
}

BOOL CFenShiDrawLayer::OnSetCursor() {
    int n = -1;
    if (m_bOverHandle)
        n = kSelect;
    else if (g_nFenShiDrawTool == 33 && m_bOverObject)
        n = kErase;
    else if (m_nSelected >= 0)
        n = kMove;
    else if (m_bOverObject)
        n = kHover;
    else if (g_nFenShiDrawTool >= 0 && g_nFenShiDrawTool <= 32)
        n = kDraw;
    if (n < 0)
        return FALSE;
    ::SetCursor(GetCursor(n));
    return TRUE;
}

void CFenShiDrawLayer::OnDeleteKey() {
    if (m_nSelected < 0 || m_nSelected >= GetCount())
        return;
    m_objects.erase(m_objects.begin() + m_nSelected);
    m_nSelected = -1;
}

void CFenShiDrawLayer::LoadCursors() {
    if (g_bCursorsLoaded)
        return;
    g_bCursorsLoaded = true;
    const char16_t* const names[kCursorCount] = {u"hover.cur", u"hmove.cur", u"hselect.cur", u"herase.cur",
                                                 u"hdraw.cur"};
    for (int i = 0; i < kCursorCount; ++i) {
        const CString path = GetAppDir() + u"cursor/" + names[i];
        g_cursors[i] = LoadCursorFromFile(path);
        if (g_cursors[i] == nullptr) {
            WriteLog(2, u"CFenShiDrawLayer: cursor %s missing; the arrow is used", names[i]);
            g_cursors[i] = ::LoadCursor(nullptr, IDC_ARROW);
        }
    }
}

HCURSOR CFenShiDrawLayer::GetCursor(int n) {
    if (!g_bCursorsLoaded)
        LoadCursors();
    return n >= 0 && n < kCursorCount ? g_cursors[n] : nullptr;
}
