// The account centre of the trading module: the menu captions, the report pages and the account-centre actions
// (signed on by the first report page, which hands its ticket back through the opener), and the web messages
// cleared after a login.

#include <string>

#include "core/AppDir.h"
#include "core/BehaviorStats.h"
#include "core/Cipher.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LogWriter.h"
#include "platform/Desktop.h"
#include "platform/FileSystem.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
#include "trading/TradeModule.h"
#include "web/DlgReportHtml.h"
#include "web/UrlEncode.h"
#include "web/WebMsgManager.h"
#include "web/WebPageDlg.h"
#include "web/WebPageDlg1.h"
#include "web/WebText.h"

namespace {

constexpr int kCodeDeposit = 100;
constexpr int kFirstActionCode = 100;
constexpr int kCodeCalendar = 4;
constexpr int kUrlOnlineService = 12;
constexpr int kUrlFrontIndex = 14;
constexpr int kUrlFrontDeposit = 15;
constexpr int kUrlFrontWithdraw = 16;
constexpr int kUrlFrontPassword = 17;
constexpr int kUrlFrontPersonal = 18;
constexpr int kUrlFriend = 20;
constexpr int kLangSimplified = 2;

struct CaptionCode {
    const char16_t* caption;
    int code;
};
// The home page (the real environment's 51053) signs on like the others; its answer code 701 builds the index page.
constexpr CaptionCode kCaptionCodes[] = {
    {u"存款", 100},     {u"取款", 200},     {u"更改密码", 300}, {u"更改个人资料", 400},
    {u"客户中心", 500}, {u"推荐好友", 600}, {u"首页", 700},
};

CDlgReportHtml* ReportPage(int nPage) {
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    CDlgReportHtml* page = controller ? controller->m_pDlgReport[nPage] : nullptr;
    return page && page->m_hWnd ? page : nullptr;
}

void OpenAddress(const CString& url) {
    OpenAddressOrTell(nullptr, url);
}

} // namespace

int TradeModule::AccountCenterPageCode(const CString& strCaption) {
    for (const CaptionCode& entry : kCaptionCodes)
        if (strCaption == entry.caption)
            return entry.code;
    return 0;
}

void TradeModule::DoAccountCenterMenu(const CString& strCaption) {
    if (const int code = AccountCenterPageCode(strCaption)) {
        OpenReportPage(code);
        return;
    }
    if (strCaption == u"在线客服") {
        OpenAddress(CClientConfig::GetInstance()->GetUrl(kUrlOnlineService));
        CBehaviorStats::GetInstance()->Report("Advisory", "Begin", "Live800", std::string());
    }
}

CString TradeModule::BuildAccountCenterUrl(int nCode) {
    CConfig* config = CConfig::GetInstance();
    const CString token = config->GetWebToken2();
    const CString base = config->GetReportRedirectUrl();
    if (token.IsEmpty()) {
        OpenAddress(base);
        return base;
    }
    const CString lang = GetInstance()->m_nLangCode == kLangSimplified ? u"zh_CN" : u"zh_TW";
    CClientConfig* client = CClientConfig::GetInstance();
    // The token travels percent-encoded in the query, as every value the query carries from outside.
    CString tokenText;
    UrlEncode(token, tokenText);
    const char16_t* head = u"%s/rgsLogin.rgs?lang=%s&platform=ZEP4&pageType=normal&token=%s&service=%s";
    CString url;
    url.Format(head, base.GetString(), lang.GetString(), tokenText.GetString(), base.GetString());
    switch (nCode) {
    case kCodeDeposit + 1: {
        CString service = client->GetUrl(kUrlFrontDeposit);
        const CString digest = Md5Hex(CTradeData::GetInstance()->GetAccountSessionId());
        if (!digest.IsEmpty()) {
            CString sessionPart;
            sessionPart.Format(service.IsEmpty() ? u"?AccountSessionID=%s" : u"&AccountSessionID=%s",
                               digest.GetString());
            service += sessionPart;
        }
        CString encoded;
        UrlEncode(service, encoded);
        url += u"/fundDepositOnline.do" + encoded;
        break;
    }
    case 201:
        url += u"/fundDrawings.do" + client->GetUrl(kUrlFrontWithdraw);
        break;
    case 301:
        url += u"/updatePassWord.do" + client->GetUrl(kUrlFrontPassword);
        break;
    case 401:
        url += u"/personaInfo.do" + client->GetUrl(kUrlFrontPersonal);
        break;
    case 601:
        url += u"/recommendActivity.do" + client->GetUrl(kUrlFriend);
        break;
    default:
        url += u"/index.do" + client->GetUrl(kUrlFrontIndex);
        break;
    }
    OpenAddress(url);
    return url;
}

void OpenReportPage(int nCode) {
    if (nCode == -2) {
        if (CDlgReportHtml* first = ReportPage(0))
            first->WebLogin(0);
    } else if (nCode == -1) {
        if (CDlgReportHtml* third = ReportPage(2)) {
            third->m_bReportShown = 0;
            third->WebLogin(0);
        }
    } else if (nCode < kFirstActionCode) {
        if (CDlgReportHtml* page = ReportPage(nCode == kCodeCalendar ? 1 : 2))
            page->ShowPage(nCode);
    } else {
        if (nCode == kCodeDeposit)
            CBehaviorStats::GetInstance()->Report("RiskControl", "ClickIncomeMoney", "1", std::string());
        if (CDlgReportHtml* first = ReportPage(0))
            first->WebLogin(nCode);
    }
}

void ClearWebMessages() {
    if (CDlgReportHtml* first = ReportPage(0)) {
        // The page shown belongs to the account of the last login: it signs on again for this one.
        first->ResetReport();
        first->WebLogin(0);
    }
    for (const char16_t* file : {u"config/webmsg.txt", u"config/webmsgD.txt"})
        DeleteFile(GetAppDir() + file);
    // The message centre shows the messages of the account it was opened for: another account's login hides it, the
    // same account's login again (a reconnection) leaves it open for the trader reading it.
    static CString s_strAccount;
    const CString account = CTradeData::GetInstance()->GetLoginName();
    const bool otherAccount = account != s_strAccount;
    s_strAccount = account;
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    if (controller && controller->m_pWebMsgManager && g_pWebPageDlg && g_pWebPageDlg1 && g_pWebPageDlg1->m_hWnd) {
        if (otherAccount)
            g_pWebPageDlg1->ShowWindow(SW_HIDE);
        CWebPageDlg::RequestLatestNotices();
    }
}
