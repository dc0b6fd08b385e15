// CFenBiWnd: the tick list of the tick view.

#include "charts/intraday/FenBiWnd.h"

#include <cmath>

#include "charts/intraday/FenbiView.h"
#include "charts/kline/ChartPaint.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "core/PriceMath.h"
#include "ui/widgets/VirtualScreen.h"
#include "core/ColorManager.h"

namespace {

// The timer runs for as long as the widget does and only acts when a reload is pending.
constexpr int kReloadTimer = 0;
constexpr UINT kReloadPeriod = 500;
constexpr int kPageCapacity = 64; // rows of the page buffer to start with; the store enlarges it

} // namespace

CFenBiWnd::CFenBiWnd() {
    m_page.rows.assign(kPageCapacity, TickWindowRow{});
    // A count of -1 means there is no page; OnDraw then paints the header alone.
    m_page.nVisible = -1;
}

CFenBiWnd::~CFenBiWnd() {
    CDataInterface* data = CDataInterface::GetInstance();
    // Code 0 means no product was ever subscribed. Otherwise the entry that SetSymbol placed is
    // given back and the changed set is sent.
    if (m_nCode != 0) {
        data->RemoveSubscription(m_nCode, false);
        data->SendSubscription(true);
    }
    if (m_bBound)
        CancelRequest();
}

void CFenBiWnd::OnCreate(CVirtualScreen* pScreen, int cx, int cy) {
    m_pScreen = pScreen;
    m_nWidth = cx;
    m_nHeight = cy;
    m_bActive = false;
    m_bBound = false;
    m_nRequestId = 0;
    m_bReloadPending = false;
    if (m_pScreen)
        m_pScreen->SetWndTimer(this, kReloadTimer, kReloadPeriod);
}

void CFenBiWnd::OnSize(int cx, int cy) {
    const bool heightChanged = cy != m_nHeight;
    m_nWidth = cx;
    m_nHeight = cy;
    // Only the height decides how many ticks are needed. The reload is left to the timer, so
    // dragging a border causes at most one request per 500 ms instead of one per size step.
    if (m_bBound && heightChanged)
        m_bReloadPending = true;
}

void CFenBiWnd::OnTimer(int nIDEvent) {
    if (nIDEvent != kReloadTimer || !m_bReloadPending)
        return;
    m_bReloadPending = false;
    LoadTicks(true);
    Invalidate();
}

void CFenBiWnd::Invalidate() {
    if (m_pScreen)
        m_pScreen->InvalidateWnd(0, this, nullptr);
}

// Cancelling needs the product's kind word, so nothing is cancelled for a code the dictionary does
// not know.
void CFenBiWnd::CancelRequest() {
    SymbolInfo info;
    if (CData::GetInstance()->m_dict.GetCodeInfo(m_nCode, info))
        CancelDataRequest(m_nRequestId, KindWordOf(info), m_nCode);
}

// ---- the product and its ticks -----------------------------------------------------------------------------------

void CFenBiWnd::SetActive(bool bActive) {
    // Kept even while no product is bound: LoadTicks refuses to read when inactive, so a later
    // SetSymbol depends on it.
    m_bActive = bActive;
    if (!m_bBound)
        return;
    if (bActive) {
        LoadTicks(true);
        Invalidate();
    } else {
        CancelRequest();
    }
}

void CFenBiWnd::SetSymbol(int nCode) {
    // Has to run before m_nCode changes, since it needs the old code to swap the entry. Binding
    // the same product again leaves the subscription alone but still reloads the ticks.
    if (nCode != m_nCode)
        CDataInterface::GetInstance()->ReplaceSubscription(m_nCode, nCode, false);
    m_bBound = true;
    m_nCode = nCode;
    m_nDigits = ChartProductDigits(nCode);
    SymbolInfo info;
    // A product missing from the dictionary gets kind 0.
    m_nKind = CData::GetInstance()->m_dict.GetCodeInfo(nCode, info) ? info.cMarketKind : 0;
    LoadTicks(true);
    Invalidate();
}

void CFenBiWnd::OnTicksChanged(int nCode, bool bRenew) {
    if (!m_bBound || (nCode != -1 && nCode != m_nCode))
        return;
    // The result is not needed: a failed load marks the page empty, and the repaint then removes
    // the old rows.
    LoadTicks(bRenew);
    if (m_pScreen && m_pScreen->GetSafeHwnd())
        Invalidate();
}

int CFenBiWnd::RowsThatFit() const {
    // Below the header height the division could go negative: height 0 would give -25 / 24 = -1.
    // Height 300 gives 275 / 24 = 11 rows, and 25 to 48 give 0, raised to 1.
    if (m_nHeight < kHeaderHeight)
        return 1;
    const int n = (m_nHeight - kHeaderHeight) / kRowHeight;
    return n == 0 ? 1 : n;
}

bool CFenBiWnd::LoadTicks(bool bRenew) {
    if (!m_bActive) {
        m_page.nVisible = -1;
        return false;
    }
    const int n = RowsThatFit();
    BarRequester request;
    // A renewed request carries both the id it replaces and its own. The new id is stored before
    // the store is asked, so a later CancelRequest names the latest request. Without renewal the
    // request stays at its defaults.
    if (bRenew) {
        request.nPrevId = m_nRequestId;
        request.nNewId = NextFeedRequestId();
        m_nRequestId = request.nNewId;
    }
    CData* data = CData::GetInstance();
    if (!data->m_detail.GetOneDetail(m_nCode, -1, -(n + 1), &m_page, &request, bRenew, 0.0f, 0.0f)) {
        m_page.nVisible = -1;
        return false;
    }
    // The quote's values are not used; a product without a quote simply shows no ticks.
    MarketQuote quote;
    if (!data->m_market.GetOneMarket(m_nCode, quote, nullptr, false)) {
        m_page.nVisible = -1;
        return false;
    }
    // The oldest of n + 1 ticks only gives the first row its previous price.
    m_bHasPrevious = m_page.nVisible == n + 1;
    if (m_bHasPrevious) {
        ++m_page.nFirstVisible;
        --m_page.nVisible;
    }
    return true;
}

int CFenBiWnd::RowTop(int i) const {
    // With First() 1 and Count() 11, the newest tick is row 11. With the flag set it gets position
    // 10 and top 25 + 240 = 265; otherwise position 0 and top 25, right under the header.
    const int p = CConfig::GetInstance()->m_nTickOrder != 0 ? i - First() : First() + Count() - 1 - i;
    return kHeaderHeight + kRowHeight * p;
}

// ---- painting and input ------------------------------------------------------------------------------------------

void CFenBiWnd::OnDraw(int nLayer, CDC* pDC) {
    if (nLayer != 0)
        return;
    CColorManager* colours = CColorManager::GetInstance();
    CConfig* config = CConfig::GetInstance();
    const int w = m_nWidth;
    pDC->FillSolidRect(0, 0, w, m_nHeight, colours->GetColor(82));
    if (!m_bBound)
        return;
    MakeChartConfigFont(m_fontHeader, 5);
    MakeChartConfigFont(m_fontTime, 2);
    MakeChartConfigFont(m_fontValue, 3);
    const bool volumes = TickKindHasVolume(m_nKind);
    pDC->FillSolidRect(0, 0, w, kHeaderHeight, colours->GetColor(86));
    pDC->SetBkMode(TRANSPARENT);
    CFont* old = pDC->SelectObject(&m_fontHeader);
    pDC->SetTextColor(config->m_clrScheme[23]);
    // c is the right edge of the first column, and the others follow at the same width. For w =
    // 306 with volumes, c = 294 / 3 + 6 = 104, so the columns are 6 to 104, 104 to 202 and 202 to
    // 300.
    int c = volumes ? (w - 12) / 3 + 6 : (w - 12) / 2 + 6;
    RECT title{6, 0, c, kHeaderHeight};
    pDC->DrawText(TickListTitle(), &title, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    RECT price{c, 0, 2 * c - 6, kHeaderHeight};
    pDC->DrawText(LoadLangText(6066), &price, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (volumes) {
        RECT volume{2 * c - 6, 0, 3 * c - 12, kHeaderHeight};
        pDC->DrawText(LoadLangText(6067), &volume, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // The font is a member of this widget and must not stay selected in the caller's device
    // context, so the old one goes back before this early return too.
    if (Count() < 0) {
        pDC->SelectObject(old);
        return;
    }
    // The rows use narrower columns than the header: for w = 306 with volumes c is 94, so the
    // price ends at 167, its arrow takes 177 to 184 and the volume ends at 270.
    c = volumes ? (w - 40) / 3 + 6 : (w - 40) / 2 + 6;
    const int digits = TickColorDigits(m_nCode);
    int drawn = 1;
    // Runs from the oldest tick to the newest whatever the display order; RowTop alone turns the
    // list over. The stripes follow this count, so the oldest visible tick has the same background
    // in both orders.
    for (int i = First(); i < First() + Count(); ++i, ++drawn) {
        const TickRow& tick = Row(i).tick;
        const int top = RowTop(i);
        pDC->FillSolidRect(1, top, w - 2, kRowHeight, colours->GetColor(drawn % 2 == 1 ? 157 : 97));
        pDC->SelectObject(&m_fontTime);
        pDC->SetTextColor(config->m_clrScheme[5]);
        RECT time{6, top, c, top + kRowHeight};
        pDC->DrawText(TickTimeText(tick.dwTime), &time, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        // Row(i - 1) may be read for the first row only when LoadTicks kept a hidden tick before
        // it. Without one the price is compared with itself and gets no arrow.
        const bool hasPrevious = i > First() || m_bHasPrevious;
        const float previous = hasPrevious ? Row(i - 1).tick.fPrice : tick.fPrice;
        const CString text = TickPriceText(tick.fPrice, m_nDigits);
        pDC->SelectObject(&m_fontValue);
        pDC->SetTextColor(TickPriceColor(digits, tick.fPrice, previous));
        RECT priceCell{c, top, 2 * c - 21, top + kRowHeight};
        pDC->DrawText(text, &priceCell, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
        // A price that is infinite or not a number has no usable difference, so its row shows no
        // arrow.
        if (hasPrevious && std::isfinite(tick.fPrice) && std::isfinite(previous))
            m_arrows.Draw(pDC, RECT{2 * c - 11, top + 5, 2 * c - 4, top + 18},
                          PriceDiffInPoints(m_nDigits, tick.fPrice, previous));
        if (volumes) {
            pDC->SetTextColor(config->m_clrScheme[6]);
            RECT volume{2 * c - 6, top, 3 * c - 12, top + kRowHeight};
            pDC->DrawText(TickVolumeText(tick, m_nKind), &volume, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
        }
    }
    pDC->SelectObject(old);
}

void CFenBiWnd::OnLButtonDblClk(int x, int y) {
    if (m_pScreen == nullptr)
        return;
    // The type is checked before the static_cast, because this widget could sit on a screen whose
    // parent is another kind of window. A null parent gives a null view and the double click does
    // nothing.
    auto* view = dynamic_cast<IBusinessWnd*>(m_pScreen->GetParent());
    if (view != nullptr && view->GetType() == CFenbiView::kType)
        static_cast<CFenbiView*>(view)->ToggleFullList();
}
