// The trading module's external link of the account panel: the open-real-account page for a visitor, otherwise
// the open-real-account request of the session controller.

#include "core/ClientConfig.h"
#include "marketdata/State.h"
#include "platform/Desktop.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeModule.h"

namespace {
constexpr int kUrlRegReal = 1;
} // namespace

void TradeModule::RunExternalLink() {
    if (CState::GetInstance()->m_bVisitorLogin != 0) {
        const CString url = CClientConfig::GetInstance()->GetUrl(kUrlRegReal);
        if (!url.IsEmpty())
            ShellExecute(nullptr, u"open", url, nullptr, nullptr, SW_SHOWNORMAL);
        return;
    }
    if (CBullionTraderDlg* controller = GetBullionTraderDlg())
        controller->toolbarClickRegisterRealAccount();
}
