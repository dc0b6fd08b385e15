// The trading module's account-centre actions by menu caption and the account panel's external link.
//
// The report actions (deposit, withdrawal, password, personal data, client centre, recommend a friend) run the
// sign-on of the session controller's first report page with the action's code; the controller does not own its
// report pages yet, so those actions end in a log line until it does.

#include "core/BehaviorStats.h"
#include "core/ClientConfig.h"
#include "core/LogWriter.h"
#include "marketdata/State.h"
#include "platform/Desktop.h"
#include "trading/TradeModule.h"

namespace {
constexpr int kUrlRegReal = 1, kUrlOnlineService = 12;
constexpr int kActionDeposit = 100;

struct CaptionAction {
    const char16_t* caption;
    int code; // report action; 0 none
};
constexpr CaptionAction kActions[] = {{u"存款", 100},          {u"取款", 200},     {u"更改密码", 300},
                                      {u"更改个人资料", 400}, {u"客户中心", 500}, {u"推荐好友", 600}};

void OpenUrl(int item, int nShowCmd) {
    const CString url = CClientConfig::GetInstance()->GetUrl(item);
    if (!url.IsEmpty())
        ShellExecute(nullptr, u"open", url, nullptr, nullptr, nShowCmd);
}

void OpenAccountCentrePage(int code) {
    if (code == kActionDeposit)
        CBehaviorStats::GetInstance()->Report("RiskControl", "ClickIncomeMoney", "1", "");
    WriteLog(1, u"account centre action %d: the session controller has no report page", code);
}
} // namespace

void TradeModule::DoAccountCenterMenu(const CString& strCaption) {
    if (strCaption == CString(u"在线客服")) {
        OpenUrl(kUrlOnlineService, SW_SHOW);
        CBehaviorStats::GetInstance()->Report("Advisory", "Begin", "Live800", "");
        return;
    }
    for (const CaptionAction& action : kActions)
        if (strCaption == CString(action.caption)) {
            OpenAccountCentrePage(action.code);
            return;
        }
}

void TradeModule::RunExternalLink() {
    if (CState::GetInstance()->m_bVisitorLogin != 0) {
        OpenUrl(kUrlRegReal, SW_SHOWNORMAL);
        return;
    }
    WriteLog(1, u"RunExternalLink: the open-real-account flow is not built");
}
