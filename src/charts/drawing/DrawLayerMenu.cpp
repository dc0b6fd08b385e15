// The drawing layer's object menu, properties, text entry, theme change and hover tip.

#include <cmath>

#include "charts/drawing/DlgDrawlineProprety.h"
#include "charts/drawing/DrawLayer.h"
#include "charts/drawing/DrawTools.h"
#include "textres/TextRes.h"
#include "ui/pane/BusinessWnd.h"
#include "charts/drawing/InputText.h"
#include "charts/kline/ChartPaint.h"
#include "ui/widgets/VirtualScreen.h"

namespace {

constexpr int kTipHalf = 100;
constexpr UINT_PTR kTipTool = 1;
constexpr COLORREF kTextEntryRed = RGB(255, 0, 0);
constexpr int kHorizontalLine = 1;
// The tip's decimals on a pane whose prices have none of their own (an indicator's).
constexpr int kTipDecimals = 4;

CString Text(UINT id) {
    return CTextRes::GetInstance()->LoadStringW(id);
}

bool InTimeRange(std::int64_t t) {
    return t >= 0 && t <= 0xFFFFFFFFll;
}

} // namespace

bool CDrawLayer::OnContextMenu(POINT pt) {
    CVirtualScreen* screen = Screen();
    if (screen == nullptr || m_pKind == nullptr || !SelectAt(pt))
        return false;
    const POINT origin = screen->GetWndOrigin(Widget());
    CPoint at(pt.x + origin.x, pt.y + origin.y);
    screen->ClientToScreen(&at);
    // Relabelled at every show, so that a language change shows.
    m_menu.ModifyMenu(kDrawCmdDeleteSelected, MF_BYCOMMAND | MF_STRING, kDrawCmdDeleteSelected,
                      Text(kTextDeleteObject) + u"(&E)");
    m_menu.ModifyMenu(kDrawCmdDeleteAll, MF_BYCOMMAND | MF_STRING, kDrawCmdDeleteAll, Text(kTextDeleteAll) + u"(&A)");
    m_menu.ModifyMenu(kDrawCmdProperties, MF_BYCOMMAND | MF_STRING, kDrawCmdProperties,
                      Text(kTextProperties) + u"(&P)");
    m_menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, IBusinessWnd::GetActiveBusinessWnd());
    return true;
}

// The object under the pointer (on its shape, or on a handle of the hovered object) becomes the selected one, so
// that the menu's commands act on it and not on an object hovered or picked up before. A grabbed end or a picked-up
// object is dropped where it was first: it would keep the pointer, and the first click after the menu would drag it.
bool CDrawLayer::SelectAt(POINT pt) {
    m_pPainter->SetPlotRect(PlotRect());
    int end = 0;
    const bool onHandle = m_bResizing && !m_bPlacing && m_pPainter->HitTestHandles(m_hoverZone, pt, &end);
    const CDrawLineHitZone before = HotZone();
    if (!onHandle && !m_pPainter->HitTest(pt.x, pt.y)) {
        HotZone() = before;
        return false;
    }
    const CDrawLineHitZone chosen = onHandle ? m_hoverZone : HotZone();
    const bool other = !chosen.SameAs(m_hoverZone);
    EndPointerEdit();
    HotZone() = chosen;
    m_hoverZone = chosen;
    m_kind.nHotPane = m_nPane;
    m_bHover = TRUE;
    m_bResizing = FALSE;
    // The repaint shows the chosen object's handles (the direct layer draws them while the layer hovers).
    if (other || !m_bHandlesShown)
        Invalidate();
    m_bHandlesShown = TRUE;
    return true;
}

INT_PTR CDrawLayer::RunPropertiesDialog(CDlgDrawlineProprety& dlg) {
    return dlg.DoModal();
}

INT_PTR CDrawLayer::RunTextEntry(CInputText& dlg) {
    return dlg.DoModal();
}

bool CDrawLayer::EditProperties() {
    if (m_pKind == nullptr)
        return false;
    CDrawLineObject* target = FindSelected();
    if (target == nullptr)
        return false;
    // The dialog's clicks are its own: nothing of the chart may hold the pointer while it runs.
    EndPointerEdit();
    const CDrawLineObject before = *target;
    CDlgDrawlineProprety dlg(Screen());
    dlg.m_tFirst = m_pKind->DialogTimeOf(before.m_begin);
    dlg.m_dFirstPrice = before.m_begin.fPrice;
    if (!IsOneClickTool(before.m_nToolType))
        dlg.m_tSecond = m_pKind->DialogTimeOf(before.m_end);
    dlg.m_dSecondPrice = before.m_end.fPrice;
    dlg.m_crColor = before.m_clr2;
    dlg.m_nToolType = before.m_nToolType;
    dlg.m_nPriceDigits = m_pKind->GetPriceDigits(m_nPane);
    const INT_PTR result = RunPropertiesDialog(dlg);
    // The layer may have been reloaded while the dialog ran (another product): then the object is gone.
    if (!Holds(target))
        return false;
    if (result != IDOK) {
        const auto same = [](const DrawLineAnchor& a, const DrawLineAnchor& b) {
            return a.dwTime == b.dwTime && a.dOffset == b.dOffset && a.fPrice == b.fPrice;
        };
        if (!same(target->m_begin, before.m_begin) || !same(target->m_end, before.m_end) ||
            target->m_clr2 != before.m_clr2) {
            *target = before;
            MapObjectsToPixels();
            SaveDrawLines();
            Invalidate();
        }
        return false;
    }
    const std::int64_t shownFirst = m_pKind->DialogTimeOf(before.m_begin);
    const std::int64_t shownSecond = IsOneClickTool(before.m_nToolType) ? 0 : m_pKind->DialogTimeOf(before.m_end);
    ApplyPropertiesTo(*target, dlg.m_tFirst, dlg.m_crColor, dlg.m_tSecond, dlg.m_dFirstPrice, dlg.m_dSecondPrice);
    // A time left as the dialog showed it keeps the point's slot: a point right of the data stands on a bar or minute
    // still to come, which has no time yet, and the dialog shows the nearest it has.
    if (dlg.m_tFirst == shownFirst) {
        target->m_begin.dwTime = before.m_begin.dwTime;
        target->m_begin.dOffset = before.m_begin.dOffset;
    }
    if (!IsOneClickTool(before.m_nToolType) && dlg.m_tSecond == shownSecond) {
        target->m_end.dwTime = before.m_end.dwTime;
        target->m_end.dOffset = before.m_end.dOffset;
    }
    MapObjectsToPixels();
    SaveDrawLines();
    Invalidate();
    return true;
}

bool CDrawLayer::Holds(const CDrawLineObject* o) const {
    for (const auto& held : Objects())
        if (held.get() == o)
            return true;
    return false;
}

void CDrawLayer::ApplyProperties(std::int64_t tFirst, COLORREF cr, std::int64_t tSecond, double dFirstPrice,
                                 double dSecondPrice) {
    if (m_pKind == nullptr)
        return;
    if (CDrawLineObject* o = FindSelected())
        ApplyPropertiesTo(*o, tFirst, cr, tSecond, dFirstPrice, dSecondPrice);
    MapObjectsToPixels();
    SaveDrawLines();
}

void CDrawLayer::ApplyPropertiesTo(CDrawLineObject& o, std::int64_t tFirst, COLORREF cr, std::int64_t tSecond,
                                   double dFirstPrice, double dSecondPrice) {
    if (!(InTimeRange(tFirst) && m_pKind->IsSlotTime(static_cast<DWORD>(tFirst))))
        m_pKind->SnapTimeToSeries(tFirst);
    if (!IsOneClickTool(o.m_nToolType) && !(InTimeRange(tSecond) && m_pKind->IsSlotTime(static_cast<DWORD>(tSecond))))
        m_pKind->SnapTimeToSeries(tSecond);
    o.m_begin = DrawLineAnchor{static_cast<DWORD>(tFirst & 0xFFFFFFFF), 0.0, static_cast<float>(dFirstPrice)};
    o.m_end = DrawLineAnchor{static_cast<DWORD>(tSecond & 0xFFFFFFFF), 0.0, static_cast<float>(dSecondPrice)};
    if (!std::isfinite(o.m_begin.fPrice))
        o.m_begin.fPrice = 0.0f;
    if (!std::isfinite(o.m_end.fPrice))
        o.m_end.fPrice = 0.0f;
    o.m_clr2 = cr;
    o.m_clr = DisplayColorOf(o.m_nToolType, cr);
}

void CDrawLayer::InsertText() {
    // The click that placed the text is still pressed on the chart's screen when the entry opens, and the entry takes
    // its release: the screen ends the press now (a capture taken and given back cancels it), or it would take the
    // next click anywhere on it, the title bar's pencil too, for that release.
    if (CVirtualScreen* screen = Screen(); screen != nullptr && screen->GetSafeHwnd() && screen->GetPressedWnd()) {
        screen->SetCapture();
        ::ReleaseCapture();
    }
    CInputText dlg(Screen());
    dlg.m_strText.Empty();
    dlg.m_crColor = kTextEntryRed;
    dlg.m_logFont = m_text.font;
    if (RunTextEntry(dlg) == IDOK) {
        m_text.text = dlg.m_strText;
        m_crText = dlg.m_crColor;
        m_text.font = dlg.m_logFont;
        FinishPlacing();
        return;
    }
    if (Tool() >= 0 && Tool() <= kDrawToolLastShape)
        PostToolCommand(Tool());
    DropTool();
    m_bPlacing = FALSE;
    ReleasePointerClip();
}

// Texts and arrows take their display colour from the new background; the file keeps the chosen colour only.
void CDrawLayer::OnThemeChanged() {
    for (auto& o : Objects())
        o->m_clr = DisplayColorOf(o->m_nToolType, o->m_clr2);
    MapObjectsToPixels();
}

void CDrawLayer::ShowTip(bool bShow, int x, int y) {
    CString tip;
    CRect rc(0, 0, 0, 0);
    CVirtualScreen* screen = Screen();
    if (bShow && m_pKind) {
        const UINT name = DrawToolNameText(HotZone().nType);
        const CString title = (name ? Text(name) : CString()) + u"（" + Text(kTextTipPrice) + u"）";
        // A horizontal line names its own level, not the price a pixel off it; prices at the product's decimals.
        const CDrawLineObject* hovered = HotZone().nType == kHorizontalLine ? FindSelected() : nullptr;
        const double price = hovered ? static_cast<double>(hovered->m_begin.fPrice)
                                     : static_cast<double>(m_pKind->PriceAtY(y, m_nPane));
        const int digits = m_pKind->GetPriceDigits(m_nPane);
        tip.Format(u"%s\r\n%.*f", title, digits < 0 ? kTipDecimals : digits, price);
        const POINT c = screen ? screen->WndToClient(Widget(), POINT{x, y}) : POINT{x, y};
        rc = CRect(c.x - kTipHalf, c.y - kTipHalf, c.x + kTipHalf, c.y + kTipHalf);
    }
    if (tip == m_kind.strLastTip)
        return;
    SetChartTip(m_pToolTip, screen, kTipTool, tip, rc);
    m_kind.strLastTip = tip;
}
