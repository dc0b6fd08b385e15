#pragma once

// CDlgIntrest: the swap-rate page (dialog 1690). Built so far as the session controller uses it: its re-text on a
// language switch. The query page completes it.

#include "platform/Dialog.h"

class CDlgIntrest : public CDialog {
public:
    static constexpr UINT IDD = 1690;

    CDlgIntrest();
    void UpdateLang();
};
