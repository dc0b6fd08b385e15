#pragma once

// CNumSpinCtrl: an up-down control that spins a real number. The value lives as text in the buddy edit; an
// arrow click adds or subtracts the real step within the real range (clamping, or wrapping with UDS_WRAP),
// and the control's own integer position only mirrors where the value lies inside the range. Owners set the
// members and call ApplyRange after changing the range or the step. Interface thread only.

#include "platform/Controls.h"
#include "platform/String.h"

class CNumSpinCtrl : public CSpinButtonCtrl {
public:
    static constexpr int kMaxIntRange = 0x7FFF;

    CNumSpinCtrl();

    // The integer range from the real range and the step (at most 32767), then the position from the buddy's
    // value. A step of 0 gives no range and leaves everything as it was.
    void ApplyRange();
    // The buddy's text read as a decimal number; 0.0 without a buddy.
    double GetPos();
    // Writes the value into the buddy and mirrors it in the integer position.
    void SetPos(double dValue);
    // Writes the value into the buddy (the format member when set, else FormatValue).
    void SetValueForBuddy(double dValue);
    // The value as text: "%g" with decimals -1, else that many decimals (exponent form for values "%g" writes
    // with an exponent), trailing zeros trimmed when asked.
    CString FormatValue(double dValue) const;

    double m_dMinVal = 0.0;
    double m_dMaxVal = 100.0;
    double m_dStep = 1.0;
    int m_nIntRange = 100;
    int m_nDecimals = -1;
    CString m_strFormat;
    int m_bTrimTrailingZeros = 1;
    char16_t m_cDecimalSeparator = u'.';
    double m_dStartValue = 0.0; // where the first step starts when the buddy shows 0

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void PreSubclassWindow() override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // The integer position of the value (the buddy's text is left as it is).
    void MirrorPos(double dValue);
    // The arrow click of UDN_DELTAPOS with this delta.
    void OnDeltaPos(int nDelta);
};
