// The mini window's account figures: the eight row texts and the two value colours from the trade-data store, the
// margin warning with the window's own latch, and their drawing.

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/LogWriter.h"
#include "core/NumberText.h"
#include "core/PriceMath.h"
#include "marketdata/State.h"
#include "platform/FixedText.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgMiniMode.h"
#include "tradedata/TradeData.h"
#include "core/ColorManager.h"

namespace {
// Label texts of the rows, top to bottom.
constexpr UINT kLabels[CDlgMiniMode::kFigureRows] = {16018, 16021, 16024, 46156, 16036, 16030, 16033, 46159};
constexpr int kLabelText = 98;
constexpr double kSmall = 0.0001;
// A margin at or below this counts as no margin, which keeps the ratio from dividing by zero or
// nearly zero.
constexpr double kMarginFloor = 0.000001;
constexpr COLORREF kMaskedText = RGB(153, 153, 153);

// Both login flags 0 and 1 count as not ready, and the market feed must be up as well. Until then
// the money rows show dashes, while the name row is filled regardless.
bool FiguresReady() {
    const CState* state = CState::GetInstance();
    const int login = state->m_nTradeLoginFlag;
    const int net = state->m_nMarketState;
    return login != 0 && login != 1 && (net == NET_STATE_CONNECTED || net == NET_STATE_RECONNECTED);
}

CString Money(double v) {
    return FormatFloatOrZero(2, v);
}

// Money of a small-or-zero guard: "0.00" when the raw amount is below 0.0001 in magnitude.
CString GuardedMoney(double raw, double rounded) {
    // The raw amount decides about "0.00" and the rounded one is printed.
    return std::fabs(raw) < kSmall ? CString(u"0.00") : Money(rounded);
}

// The margin ratio in hundredths of a percent, kept in 64 bits; "---" without a margin or for a ratio that is not
// a finite number.
CString MarginRatioText(double equity, double margin) {
    // Written as a negated comparison so that a NaN margin also ends in dashes.
    if (!(margin > kMarginFloor))
        return CString(u"---");
    // Adding 0.5 before the cut rounds to the nearest hundredth: equity 1234.56 on margin 1000
    // gives 12346.1, cut to 12346 and shown as "123.46%".
    const double scaled = equity / margin * 100.0 * 100.0 + 0.5;
    // The bound lies just under the 64-bit limit of about 9.22e18, since casting a larger double
    // to int64 is undefined.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.0e18) {
        WriteLog(1, u"MiniMode: margin ratio out of range: equity=%f margin=%f", equity, margin);
        return CString(u"---");
    }
    const auto hundredths = static_cast<std::int64_t>(std::trunc(scaled));
    CString text;
    text.Format(u"%.2f%%", static_cast<double>(hundredths) / 100.0);
    return text;
}
} // namespace

void CDlgMiniMode::RefreshAccountInfo() {
    m_bAccountHide = AccountFiguresHidden() ? TRUE : FALSE;

    const bool ready = FiguresReady();
    CTradeData* store = CTradeData::GetInstance();
    const ZEP4_ACCOUNT_INFO& account = store->GetAccount();
    const TradeAccountExt& user = store->GetUser();
    const double balance = account.Balance;
    const double margin = account.Margin;
    const double warn = account.StopOutAmount;
    const double floating = store->m_dTotalFloatProfit;
    const CString currency = store->GetAccountCurrency();
    const CString dash(u"---");
    // The sums shown are built from the rounded parts, so they add up on screen: a balance of
    // 100.004 and a floating profit of 5.004 show as 100.00, 5.00 and 105.00, where the raw sum
    // would round to 105.01.
    const double rBalance = RoundToDigits(2, balance);
    const double rFloating = RoundToDigits(2, floating);
    const double rMargin = RoundToDigits(2, margin);

    const CString name = user.GetLoginNameText();
    if (name.IsEmpty())
        m_strValue[0].Format(u"%d(%s)", static_cast<int>(user.nUserID), currency.GetString());
    else
        m_strValue[0].Format(u"%s(%s)", name.GetString(), currency.GetString());

    m_strValue[1] = ready ? FixedPointText(rBalance, 2) : dash;
    m_strValue[2] = ready ? Money(rFloating + rBalance) : dash;
    m_clrNetValue = GetUpDownColor(rFloating + rBalance - balance);

    // The warning check gets the unrounded equity, and it runs whether or not the figures are
    // ready to show.
    CheckMarginWarning(warn, balance + floating, s_bMarginWarned);

    m_strValue[4] = ready ? GuardedMoney(margin, rMargin) : dash;
    CString level;
    FormatDoubleOrDash(false, level, 2, RoundToDigits(2, warn));
    m_strValue[3] = ready ? level : dash;
    m_strValue[5] = ready ? GuardedMoney(balance + floating - margin, rBalance + rFloating - rMargin) : dash;
    m_strValue[6] = ready ? GuardedMoney(floating, rFloating) : dash;
    m_strValue[7] = ready ? MarginRatioText(balance + floating, margin) : dash;
    m_clrFloating = GetUpDownColor(floating);

    // Without a window the texts and colours are still brought up to date, ready for the first
    // paint.
    if (m_hWnd)
        Invalidate(FALSE);
}

void CDlgMiniMode::DrawFigureRows(CDC* pDC) {
    if (!pDC)
        return;
    CColorManager* colours = CColorManager::GetInstance();
    CFont* old = pDC->SelectObject(&m_fontLabel);
    pDC->SetBkMode(TRANSPARENT);
    // Collapsed, only the name, the balance and the net value are drawn.
    const int rows = m_bExpanded ? kFigureRows : 3;
    // DT_NOPREFIX keeps an ampersand in a login name as a character instead of an underline mark.
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX;
    for (int k = 0; k < rows; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // Selected again in each pass, because the pass before left the value font in the DC.
        pDC->SelectObject(&m_fontLabel);
        pDC->SetTextColor(colours->GetColor(kLabelText));
        CRect label = m_rcLabel[i];
        pDC->DrawText(PaneText(kLabels[i]), &label, format);
        pDC->SelectObject(&m_fontValue);
        COLORREF colour = colours->GetColor(kLabelText);
        if (k == 2)
            colour = m_clrNetValue;
        else if (k == 6)
            colour = m_clrFloating;
        CRect value = m_rcValue[i];
        // Hiding happens here and not in RefreshAccountInfo, which fills the texts anyway. The
        // mask replaces the name row too and uses one grey, so the colour does not give away a
        // gain or a loss.
        if (m_bAccountHide) {
            pDC->SetTextColor(kMaskedText);
            pDC->DrawText(CString(u"******"), &value, format);
        } else {
            pDC->SetTextColor(colour);
            pDC->DrawText(m_strValue[i], &value, format);
        }
    }
    // The DC must not keep a font that belongs to this window.
    pDC->SelectObject(old);
}
