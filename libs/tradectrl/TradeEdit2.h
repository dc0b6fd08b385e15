#pragma once

// CTradeEdit2: the numeric input of the trade windows, bound to a dialog's edit or created as a child. Its owner
// sets the range, the decimals and the integer or decimal mode directly. What is typed stays a number of that
// form (digits, one point and at most m_nDecimals decimals in decimal mode, a leading minus only when the minimum
// is negative) and inside the range: a text that breaks the form is put back to the last good one, a number above
// the maximum or below a negative minimum becomes that bound. A rejected text never reaches the parent; every
// accepted change reaches it as EN_CHANGE. The wheel turned over the input while it has the focus steps it as its
// owner steps it for the Up and Down keys (one key a notch, through the owner's key handling). Interface thread only.

#include "platform/Controls.h"
#include "platform/String.h"

class CTradeEdit2 : public CEdit {
public:
    CTradeEdit2();

    // Sets the text (kept as given, the owner formats it) and the parent receives EN_CHANGE.
    void SetWindowTextW(const CString& text);
    // The number shown, read whole (ReadTypedNumber, any decimals): 0 for an empty text or one that is no number.
    double GetValue() const;
    // One step up or down from the number shown (empty counts as 0), held inside the range and shown with the
    // decimals (whole numbers in integer mode).
    void AddValue(double dStep);
    void AddValue(int nStep) { AddValue(static_cast<double>(nStep)); }
    void MinusValue(double dStep);
    // Whether a text has the input's form (an empty text, a lone "-" or "." are kept while typing).
    BOOL IsTextAdmitted(const CString& text) const;

    double m_dMin = 0;
    double m_dMax = 99999999;
    int m_nDecimals = 2;
    BOOL m_bInteger = FALSE; // whole numbers only

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;

private:
    void ShowValue(double dValue);
    void WriteText(const CString& text);

    CString m_strLastValid;
    BOOL m_bWriting = FALSE; // the owner's own text: reported without a check
    BOOL m_bQuiet = FALSE;   // putting back the last good text: not reported
};
