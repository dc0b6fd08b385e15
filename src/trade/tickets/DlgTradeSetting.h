#pragma once

// CDlgTradeSetting: the trade settings dialog with its two pages. Built so far as the session controller uses it:
// the reset that the end of a session runs. Its pages complete it.

#include "platform/Dialog.h"

class CDlgTradeSetting : public CDialog {
public:
    CDlgTradeSetting();
    // Forgets the page shown; the next opening starts on the first page.
    void Reset();

    int m_nPage = 0;
};
