#pragma once

// CTradeEdit2: the numeric input of the trade windows, bound to a dialog's edit or created as a child. Its owner
// sets the range, the decimals and the integer or decimal mode directly; they bound the steps. The input keeps
// every key as typed, whatever it makes ("0.50.01", "1e2", a figure above the maximum): no key is dropped and no
// figure rewritten, so the owner's reader (ReadTypedNumber) judges what the trader typed, and refuses it by the
// box's name. Every change reaches the parent as EN_CHANGE; a text the owner sets while the input has the keys (a
// step, a preset, a default level) is left wholly selected, so the figure typed next replaces it. The wheel turned over the input while it has the focus
// steps it as its owner steps it for the Up and Down keys (one key a notch, through the owner's key handling).
// Interface thread only.

#include <functional>

#include "platform/Controls.h"
#include "platform/String.h"

// A figure put into an edit that has the keys (a step, a preset, a default level) is left wholly selected, so the
// figure typed next replaces it: "0.02", a step up, "1" reads 1, never 10.03. The trade boxes and every step arrow
// of a number (a grid's lots editor) follow it; an edit without the keys is left as it is.
void SelectFigureWithTheKeys(CEdit& edit);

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

    double m_dMin = 0;
    double m_dMax = 99999999;
    int m_nDecimals = 2;
    BOOL m_bInteger = FALSE; // whole numbers only

    // An owner without a window of its own that sees the input's keys (the tick view's one-click strip, drawn on a
    // shared screen) steps the input here: the Up and Down keys typed into the enabled input, and the wheel's
    // notches, which reach it as those keys, call it with +1 and -1, and go no further. Empty: the keys pass on to
    // the owner's key handling.
    std::function<void(int nDirection)> m_fnStep;

    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

private:
    void ShowValue(double dValue);
};
