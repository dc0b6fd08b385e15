#include "trade/tickets/DlgTradeSetting.h"

CDlgTradeSetting::CDlgTradeSetting() = default;

void CDlgTradeSetting::Reset() { m_nPage = 0; }
