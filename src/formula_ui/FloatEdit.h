#pragma once

// CFloatEdit: an edit box into which only a signed decimal number can be typed. Digits and Backspace go in;
// a "-" goes in only while the text holds none and a "." only while it holds none (a second one beeps);
// any other character beeps and is dropped. Afterwards a "-" anywhere but at the start is taken out again,
// so a sign survives only in front. Only typing is filtered: text set by the program or pasted is kept.

#include "platform/Controls.h"

class CFloatEdit : public CEdit {
public:
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
};
