/*
 * Spins a real number whose true value is the text of the buddy window. An arrow click arrives as
 * a reflected UDN_DELTAPOS, and OnDeltaPos reads the text, adds the step, limits the result and
 * writes it back. ApplyRange and SetPos also map the value onto the control's integer range, which
 * serves only as a position. The limits, step and format are plain members, so ApplyRange has to
 * follow a change of the limits or the step.
 */
#include "ui/skin/NumSpinCtrl.h"

#include <algorithm>
#include <clocale>
#include <cmath>

#include "platform/Locale.h"
#include "tradectrl/TradeEdit2.h"
#include "tradectrl/TypedNumber.h"

CNumSpinCtrl::CNumSpinCtrl() {
    // The separator is taken once, at construction, from the C runtime's locale; FormatValue needs
    // it to find the fraction it trims.
    const lconv* lc = std::localeconv();
    if (lc && lc->decimal_point && lc->decimal_point[0])
        m_cDecimalSeparator = static_cast<char16_t>(static_cast<unsigned char>(lc->decimal_point[0]));
}

int CNumSpinCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    const int result = CSpinButtonCtrl::OnCreate(lpCreateStruct);
    if (result != -1 && m_dStep != 0.0)
        ApplyRange();
    return result;
}

void CNumSpinCtrl::PreSubclassWindow() {
    CSpinButtonCtrl::PreSubclassWindow();
    if (m_dStep != 0.0)
        ApplyRange();
}

void CNumSpinCtrl::ApplyRange() {
    // Owners call this right after changing the step: a step of 0 would divide by zero.
    if (m_dStep == 0.0)
        return;
    const double range = std::fabs((m_dMaxVal - m_dMinVal) / m_dStep);
    // From 0 to 100, a step of 0.01 gives 10000 positions; a step of 0.001 would give 100000 and
    // is capped at 32767.
    m_nIntRange = range <= kMaxIntRange ? static_cast<int>(range) : kMaxIntRange; // NaN caps too
    SetRange32(0, m_nIntRange);
    MirrorPos(GetPos());
}

double CNumSpinCtrl::GetPos() {
    CWnd* buddy = GetBuddy();
    if (!buddy)
        return 0.0;
    CString text;
    buddy->GetWindowText(text);
    return TypedNumberOrZero(text);
}

void CNumSpinCtrl::SetPos(double dValue) {
    SetValueForBuddy(dValue);
    MirrorPos(dValue);
}

void CNumSpinCtrl::MirrorPos(double dValue) {
    // Equal limits would make the division below one by zero, so the position stays as it was.
    if (m_dMaxVal == m_dMinVal)
        return;
    int pos = 0;
    if (dValue < m_dMinVal)
        pos = 0;
    else if (dValue > m_dMaxVal)
        pos = m_nIntRange;
    else
        pos = static_cast<SHORT>(static_cast<int>((dValue - m_dMinVal) / (m_dMaxVal - m_dMinVal) * m_nIntRange + 0.5));
    SetPos32(pos);
}

void CNumSpinCtrl::SetValueForBuddy(double dValue) {
    CWnd* buddy = GetBuddy();
    if (!buddy)
        return;
    CString text;
    if (!m_strFormat.IsEmpty())
        text.Format(m_strFormat, dValue);
    else
        text = FormatValue(dValue);
    buddy->SetWindowText(text);
    // A step leaves its figure selected in the buddy that has the keys, as in the trade boxes.
    if (auto* edit = dynamic_cast<CEdit*>(buddy))
        SelectFigureWithTheKeys(*edit);
}

CString CNumSpinCtrl::FormatValue(double dValue) const {
    CString text;
    text.Format(u"%g", dValue);
    if (m_nDecimals == -1)
        return text;
    // "%g" decides the form: with 2 decimals, 1234567 has an exponent and becomes "1.23e+06",
    // while 0.5 becomes "0.50" and is trimmed to "0.5".
    const bool exponent = text.Find(u'e') >= 0;
    CString format;
    format.Format(exponent ? u"%%.%de" : u"%%.%df", m_nDecimals);
    text.Format(format, dValue);
    if (!m_bTrimTrailingZeros)
        return text;
    auto trim = [this](CString s) {
        // Without a fraction the zeros belong to the number: "100" must not shrink to "1".
        if (s.Find(m_cDecimalSeparator) < 0)
            return s;
        s.TrimRight(u'0');
        s.TrimRight(m_cDecimalSeparator);
        return s;
    };
    if (exponent) {
        // Only the part before the exponent is trimmed: "1.00e+10" becomes "1e+10" and keeps its
        // last zero.
        const int e = text.Find(u'e');
        if (e >= 0)
            return trim(text.Left(e)) + text.Mid(e);
        return text;
    }
    return trim(text);
}

BOOL CNumSpinCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_NOTIFY) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr && hdr->code == UDN_DELTAPOS && hdr->hwndFrom == m_hWnd) {
            OnDeltaPos(reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
            // A result of 0 lets the up-down control move its own position as well.
            if (pResult)
                *pResult = 0;
            return FALSE; // the parent sees the notification too
        }
    }
    return CSpinButtonCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

void CNumSpinCtrl::OnDeltaPos(int nDelta) {
    const double current = GetPos();
    double value = current + nDelta * m_dStep;
    // With a start value of 10 and a step of 0.5, the first click up from 0 gives 10.5.
    if ((m_dStartValue <= -0.0001 || m_dStartValue >= 0.0001) && current == 0.0)
        value = nDelta * m_dStep + m_dStartValue;
    const double limit = nDelta < 0 ? m_dMinVal : m_dMaxVal;
    // Rounding noise must not count as passing the limit: near 100 the tolerance is about 1e-7, so
    // 100.00000001 neither clamps nor wraps.
    const double tolerance = std::max(std::fabs(std::max(value, limit)) * 1e-9, 1e-9);
    const bool wrap = (GetStyle() & UDS_WRAP) != 0;
    // Only the limit in the direction of the step is tested; a value already beyond the other one
    // can step back gradually.
    if (nDelta < 0) {
        if (m_dMinVal - value > tolerance)
            value = wrap ? m_dMaxVal : m_dMinVal;
    } else if (value - m_dMaxVal > tolerance) {
        value = wrap ? m_dMinVal : m_dMaxVal;
    }
    SetValueForBuddy(value);
}
