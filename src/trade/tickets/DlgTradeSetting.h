#pragma once

// CDlgTradeSetting: the trade settings object the session controller owns. Its two pages are never created; what
// the controller uses is the reset at the end of a session and the refresh of the settings held by the trade-data
// store from the user's TradeSetting.ini, which creates the file with the defaults when it does not exist.

#include "platform/Dialog.h"

class CDlgTradeSetting : public CDialog {
public:
    CDlgTradeSetting();
    // Forgets the page shown; the next opening starts on the first page.
    void Reset();
    // Reloads the settings; without a file the defaults (modes 0, fixed lots off, both lot values 1.0) are stored
    // and written.
    void RefreshFromTradeData();

    int m_nPage = 0;
};
