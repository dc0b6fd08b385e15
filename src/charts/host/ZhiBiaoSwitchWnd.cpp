#include "charts/host/ZhiBiaoSwitchWnd.h"

#include "core/LangPublic.h"
#include "ui/frame/widgets/VirtualScreen.h"
#include "ui/skin/ColorManager.h"

namespace {

constexpr UINT kTextModeA = 60781;
constexpr UINT kTextModeB = 60784;

COLORREF Entry(int n) {
    return CColorManager::GetInstance()->GetColor(n);
}

} // namespace

CZhiBiaoSwitchWnd::CZhiBiaoSwitchWnd() {
    m_font.CreateFont(22, 0, 0, 0, FW_NORMAL, 0, 0, 0, CHINESEBIG5_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      PROOF_QUALITY, FF_SWISS, u"微软雅黑");
}

void CZhiBiaoSwitchWnd::OnSize(int cx, int cy) {
    m_nWidth = cx;
    m_nHeight = cy;
}

void CZhiBiaoSwitchWnd::RefreshTabs() {
    if (m_pScreen)
        m_pScreen->InvalidateWnd(0, this, nullptr);
}

void CZhiBiaoSwitchWnd::OnDraw(int nLayer, CDC* pDC) {
    const int h = m_nHeight;
    CFont* old = pDC->SelectObject(&m_font);
    pDC->SetBkMode(TRANSPARENT);
    if (nLayer == 0)
        pDC->FillSolidRect(0, 0, m_nWidth, h, Entry(kEntryBackground));
    auto button = [&](RECT rc, UINT text, bool bCurrent) {
        pDC->FillSolidRect(&rc, Entry(bCurrent ? kEntrySelected : kEntryBackground));
        pDC->SetTextColor(Entry(bCurrent ? kEntrySelectedText : kEntryText));
        pDC->DrawText(LoadLangText(text), &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    };
    button(RECT{0, 0, kModeAEnd, h}, kTextModeA, m_nMode == 1);
    button(RECT{kModeBLeft, 0, kTabLeft, h}, kTextModeB, m_nMode == 0);
    pDC->SelectObject(old);
}
