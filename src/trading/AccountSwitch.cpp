// Account switching of the session controller: the bound-account query, the demo-to-real answer, the switch
// itself (log out, tear the session and the market data down, log in to the other account), the refresh after
// it and the mini mode.

#include "core/Cipher.h"
#include "core/Config.h"
#include "core/LogWriter.h"
#include "localdb/RudevaVidov.h"
#include "login/DlgLogin.h"
#include "login/Logic.h"
#include "login/LoginDlg.h"
#include "login/LoginWndManager.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/State.h"
#include "platform/Dialog.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "textres/TextRes.h"
#include "platform/WinApp.h"
#include "trade/panes/DlgAccount.h"
#include "trade/panes/DlgIndent.h"
#include "trade/panes/DlgIntrest.h"
#include "trade/panes/DlgMiniMode.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeData.h"
#include "trading/TradeMessageCenter.h"
#include "trading/TradeModule.h"
#include "ui/skin/DlgMessage.h"
#include "web/DlgLiveRoom.h"

namespace {

constexpr int kStatusOneRealAccount = 4;
constexpr int kServicePasswordAccepted = 4108;
constexpr int kServicePasswordAccepted2 = 4114;
constexpr UINT kTextAccountRefused = 64705;
constexpr UINT kTextCaption = 31018;
constexpr int kLoginModeSwitch = 3;
constexpr int kLoginStateIdle = -1;
constexpr UINT_PTR kConnectCountdownTimer = TIMER_TRADE_COUNTDOWN;

} // namespace

void CBullionTraderDlg::querybindaccount(const CString& strPhone, const CString& strPassword, int nQueryType,
                                         HWND hReply) {
    CString phone = strPhone;
    if (phone.Left(2) == u"86")
        phone = phone.Mid(2);
    WriteLog(1, u"[realdemo] maindlg::querybindaccount phone=%s,type=%d", phone, nQueryType);
    logic::GetInstance()->StartQueryBoundAccounts(phone, strPassword, nQueryType, hReply);
}

void CBullionTraderDlg::HandleDemoToRealResult(const RealSwitchResult& result) {
    WriteLog(1, u"[realdemo] maindlg::'demo->real' end:  status=%d", result.status);
    if (result.status != kStatusOneRealAccount)
        return;
    const CustomerAccount* related = result.accounts.empty() ? nullptr : &result.accounts.front();
    const int match = related ? related->matchPassword : 0;
    const CString account = AnsiToCString(result.account);
    WriteLog(1, u"[realdemo] maindlg::_handlerloginconfigcenterresult start login real: acc=%s,bmatch=%d", account,
             match);
    const CString password = result.password.empty() ? logic::GetInstance()->GetPassword()
                                                     : AnsiToCString(result.password);
    if (match && (result.situation == kServicePasswordAccepted || result.situation == kServicePasswordAccepted2)) {
        CConfig::GetInstance()->m_bDemo = 0;
        SwitchLoginEx(true, account, password);
        return;
    }
    // The typed password is not known to fit the real account: the password confirmation of the login window
    // asks for it; until that dialog exists the session stays as it is.
    WriteLog(1, u"[realdemo] maindlg::'demo->real' password to confirm: acc=%s", account);
}

void CBullionTraderDlg::SwitchLoginEx(bool bReal, const CString& strAccount, const CString& strPassword) {
    WriteLog(1, u"SwitchLoginEx: . bReal=%d, account=%s", bReal ? 1 : 0, strAccount);
    logic::GetInstance();
    if (SwitchAccount(bReal ? 0 : 1, strAccount, strPassword))
        m_bSwitchPending = true;
}

bool CBullionTraderDlg::SwitchAccount(int nKind, const CString& strAccount, const CString& strPassword) {
    // The name may come from a web reply and becomes a folder and database name: checked before anything goes.
    if (!IsSafeFolderName(strAccount)) {
        WriteLog(1, u"SwitchAccount: account name refused, the session stays");
        ShowMessageBox(CTextRes::GetInstance()->LoadStringW(kTextAccountRefused));
        return false;
    }
    CTradeData* store = CTradeData::GetInstance();
    if (CQdConSession* session = GetSession()) {
        CConfig::GetInstance()->Clear();
        session->LogOut2(store->HasAccount(GetAccountId()), store->GetLoginCompanyId());
    }
    CState* state = CState::GetInstance();
    state->SetLoginInfo(0);
    m_bSwitching = 0;
    m_nLoginMode = kLoginModeSwitch;
    if (CLoginDlg* login = GetTradeLoginDlg())
        login->SetLoginMode(kLoginModeSwitch);
    CTradeMessageCenter::GetInstance()->ClearMessages();
    ReportLoginState(-1, kLoginStateIdle, 0);
    Reset();
    KillTimer(kConnectCountdownTimer);
    DisconnectChannel(0);
    DisconnectChannel(1);

    // The feed callback object goes only once both interfaces have exited: no library thread can call it then.
    CDataInterface* feed = CDataInterface::GetInstance();
    WriteLog(3, u"Inform Exit!");
    feed->InformExit();
    CDataInterface::DeleteInstance();
    state->m_nMarketState = NET_STATE_NONE;
    CData::GetInstance()->Clear();

    const bool bDemo = nKind == 1;
    const CString environment = bDemo ? CString(u"Demo") : CString(u"Real");
    CConfig::GetInstance()->m_bDemo = bDemo ? 1 : 0;
    SetEnvironment(environment);
    logic* pLogic = logic::GetInstance();
    pLogic->SetLoginInfo(pLogic->GetPhone(), strAccount, strPassword, bDemo ? 0 : 1, 0);
    CConfig::GetInstance()->SetLoginAccount(strAccount, EncryptString(strPassword), 0);
    if (CLoginDlg* login = GetTradeLoginDlg())
        login->SetCredentials(strAccount, strPassword);
    m_bSwitching = 1;
    CRudevaVidov::GetInstance()->CloseDb();
    CRudevaVidov::GetInstance()->OpenDb(strAccount);
    if (CDlgLogin* loginWindow = CLoginWndManager::GetInstance()->GetLoginDlg())
        loginWindow->OnTypeStates(0);
    return true;
}

void CBullionTraderDlg::OnSwitchAccountDone() {
    m_bSwitchPending = false;
    CConfig::GetInstance()->LoadTradeServers();
    if (auto* mini = dynamic_cast<CDlgMiniMode*>(TradeModule::GetInstance()->m_pMiniModeWnd)) {
        mini->NotifySwitchAccount();
        mini->RefreshCustomProductList();
    }
    CTradeData::GetInstance()->LoadTradeSetting();
    const CState* state = CState::GetInstance();
    auto connected = [](int s) { return s == NET_STATE_CONNECTED || s == NET_STATE_RECONNECTED ? 1 : 0; };
    WriteLog(1, u"switch account success. realquoteconnect=%d, klinequoteconnect=%d",
             connected(state->m_nMarketState.load()), connected(state->m_nTradeDataState.load()));
    FirstReqTick();
}

bool CBullionTraderDlg::SwitchMiniMode(int bOn) {
    if (!m_hWnd)
        return false;
    if (bOn && GetOpenMessageBoxCount() > 0) {
        ShowMessageBox(CString(u"请先关闭提示窗口,再进行切换！"), MB_ICONQUESTION,
                       CTextRes::GetInstance()->LoadStringW(kTextCaption));
        return false;
    }
    TradeModule* module = TradeModule::GetInstance();
    module->m_bMiniMode = bOn ? TRUE : FALSE;
    const CWnd* insertAfter = bOn ? &CWnd::wndTopMost : &CWnd::wndNoTopMost;
    for (CWnd* w : std::initializer_list<CWnd*>{this, m_pDlgOdd, m_pDlgIndent, m_pDlgPingCang, m_pDlgAccount,
                                                 m_pDlgIntrest, m_pDlgStopLoseWin, m_pDlgLiveRoom})
        if (w && w->m_hWnd)
            w->SetWindowPos(insertAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    CWnd* main = AfxGetMainWnd();
    if (main && main->m_hWnd && main != this) {
        main->ShowWindow(bOn ? SW_HIDE : SW_SHOW);
        main->PostMessage(WM_USER + 446, bOn ? 0 : 1, 0);
    }
    if (module->m_pMiniModeWnd && module->m_pMiniModeWnd->m_hWnd)
        module->m_pMiniModeWnd->ShowWindow(bOn ? SW_SHOW : SW_HIDE);
    Invalidate();
    return true;
}
