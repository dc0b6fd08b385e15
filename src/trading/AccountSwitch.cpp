// Account switching of the session controller: the bound-account query, the demo-to-real answer, the switch
// itself (log out, tear the session and the market data down, log in to the other account), the refresh after
// it and the mini mode.

#include <json/json.h>

#include <cstdlib>
#include <list>
#include <string>

#include "core/Cipher.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/JsonNumber.h"
#include "core/JsonReply.h"
#include "core/LogWriter.h"
#include "core/UserUsageHabit.h"
#include "localdb/RudevaVidov.h"
#include "login/BackOfficeApi.h"
#include "login/DLgBindDemoAccount.h"
#include "login/DlgBindRealAccount.h"
#include "login/DlgConfirmPwd.h"
#include "login/DlgLogin.h"
#include "login/Logic.h"
#include "login/LogicMessages.h"
#include "login/LoginDlg.h"
#include "login/LoginWndManager.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/ServerClock.h"
#include "marketdata/State.h"
#include "platform/Desktop.h"
#include "platform/Dialog.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/WinApp.h"
#include "prefs/DlgWaiting.h"
#include "session/QdConSession.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgAccount.h"
#include "trade/panes/DlgIndent.h"
#include "trade/panes/DlgIntrest.h"
#include "trade/panes/DlgMiniMode.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
#include "trading/TradeMessageCenter.h"
#include "trading/TradeModule.h"
#include "trading/FrameBars.h"
#include "layout/MainWindows.h"
#include "tradectrl/TradeComboboxEx.h"
#include "core/ColorManager.h"
#include "ui/skin/DlgMessage.h"
#include "web/DlgLiveRoom.h"

namespace {

// Moves a running session from a demo account to a real one or back without leaving the program. A
// switch starts with a request to the login config centre or a bound-account query, and the
// asynchronous answers come back to the handlers here, which pick an account, ask for a password,
// open a web page or report an error. Whichever way an account is settled, SwitchAccount tears the
// old session down and sets up the new environment. CompleteAccountSwitch and OnSwitchAccountDone
// then reload the settings and refresh the windows. m_bSwitchPending joins the two halves: set
// once SwitchAccount succeeds, cleared in OnSwitchAccountDone.
constexpr int kStatusNoRealAccount = 1;
constexpr int kStatusRealAccounts = 2;
constexpr int kStatusRealAccountsOther = 3;
constexpr int kStatusOneRealAccount = 4;
constexpr int kServicePasswordAccepted = 4108;
constexpr int kServicePasswordAccepted2 = 4114;
constexpr int kServicePasswordToConfirm = 4109;
constexpr UINT kTextNoRealCaption = 64669;
constexpr UINT kTextNoRealAccount = 64672;
constexpr int kPromptRealAccount = 1;
constexpr UINT kTextAccountRefused = 64705;
constexpr UINT kTextCaption = 31018;
constexpr UINT kTextCloseBoxesFirst = 65105;
constexpr int kLoginModeSwitch = 3;
constexpr int kLoginStateIdle = -1;
constexpr UINT_PTR kConnectCountdownTimer = TIMER_TRADE_COUNTDOWN;
// The demo statuses are numbered differently from the real ones above. Status 3 means exactly one
// demo account here, but in the demo-to-real answer it opens the choice dialog and 4 means one
// account, so the two sets must not be mixed.
constexpr int kDemoStatusNone = 1;
constexpr int kDemoStatusSeveral = 2;
constexpr int kStatusOneDemoAccount = 3;
constexpr int kDemoStatusRelated = 4;
constexpr int kDemoStatusRelatedOther = 5;
constexpr int kDemoStatusError = 6;
constexpr int kPromptDemoAccount = 2;
constexpr UINT kTextNewDemoFailed = 64702;
// The query kind is sent with each request and comes back in the result, which is how a shared
// answer handler knows the direction of the switch. Kinds 2 and 4 both count as going to a real
// account.
constexpr int kQueryRealToDemo = 1;
constexpr int kQueryDemoToReal = 2;
constexpr int kQueryOpenReal = 4;
constexpr int kHttpOk = 200;
constexpr int kUrlRegisterReal = 1;
constexpr UINT kTextConfigCentreFailed = 26057;
constexpr UINT kTextNoPhoneToSwitch = 65304;
constexpr UINT kTextOtherDemoAccount = 64675;
constexpr WPARAM kCodeTextsChanged = 23;
constexpr UINT kCmdRefreshCharts = 33235; // the main view: every chart host refreshes
constexpr int kZoneComboOffset = 12;      // item 0 of the status bar's zone combo is GMT-12

// The service codes that say the typed password was accepted for the related account.
bool IsPasswordAccepted(int nService) {
    return nService == kServicePasswordAccepted || nService == kServicePasswordAccepted2;
}

} // namespace

void CBullionTraderDlg::querybindaccount(const CString& strPhone, const CString& strPassword, int nQueryType,
                                         HWND hReply) {
    // The prefix test is purely textual and runs once: "8613800000000" is queried as
    // "13800000000", and a number without the leading 86 goes out as it came.
    CString phone = strPhone;
    if (phone.Left(2) == u"86")
        phone = phone.Mid(2);
    WriteLog(1, u"[realdemo] maindlg::querybindaccount phone=%s,type=%d", phone, nQueryType);
    logic::GetInstance()->StartQueryBoundAccounts(phone, strPassword, nQueryType, hReply);
}

void CBullionTraderDlg::HandleDemoToRealResult(const RealSwitchResult& result) {
    WriteLog(1, u"[realdemo] maindlg::'demo->real' end:  status=%d", result.status);
    // A nonzero result means the query itself failed, so the status below has no meaning yet and
    // must not be read before this check.
    if (result.result != 0) {
        HideWaiting();
        ShowMessageBox(logic::GetErrorText(result.errorCode, result.errorMessage));
        return;
    }
    if (result.status == kStatusNoRealAccount) {
        HideWaiting();
        // A message from the service takes precedence over the offer to open a real account: with
        // status 1 and a message the trader sees the message, and the web page is reached when
        // there is none.
        if (!result.errorMessage.empty()) {
            ShowMessageBox(logic::GetErrorText(result.errorCode, result.errorMessage));
            return;
        }
        // The demo-to-real query names the customer's phone in the account field.
        const std::string& phone = result.phone.empty() ? result.account : result.phone;
        _HandlerNoRealAccount(AnsiToCString(phone), AnsiToCString(result.uuid), 0);
        return;
    }
    const CString account = AnsiToCString(result.account);
    // The first entry of the list stands for the related account. The pointer refers into the
    // result, so it is valid no longer than the result is, and it is null for an empty list.
    const CustomerAccount* related = result.accounts.empty() ? nullptr : &result.accounts.front();
    if (result.status == kStatusRealAccounts || result.status == kStatusRealAccountsOther) {
        WriteLog(1, u"[realdemo] maindlg::_handlerloginconfigcenterresult show bind real dlg: acc=%s", account);
        CDlgBindRealAccount dlg(this);
        dlg.m_strRealAccount = account;
        dlg.m_strDemoAccount = logic::GetInstance()->GetAccount();
        if (related)
            dlg.m_account = *related;
        dlg.m_nSituation = result.situation;
        dlg.SetPrompt();
        dlg.DoModal();
        HideWaiting();
        return;
    }
    if (result.status != kStatusOneRealAccount)
        return;
    // Without a related account the match counts as 0, which sends the trader to the password box
    // below instead of straight to the login.
    const int match = related ? related->matchPassword : 0;
    WriteLog(1, u"[realdemo] maindlg::_handlerloginconfigcenterresult start login real: acc=%s,bmatch=%d", account,
             match);
    // A password carried by the reply wins; otherwise the one of the current login is tried. It is
    // used just in the branch below, where the reply has confirmed a match.
    const CString password =
        result.password.empty() ? logic::GetInstance()->GetPassword() : AnsiToCString(result.password);
    // Both conditions are needed to log in without asking. A match with service code 4108 or 4114
    // switches at once, while a match with 4109 still opens the password box.
    if (match && IsPasswordAccepted(result.situation)) {
        CConfig::GetInstance()->m_bDemo = 0;
        SwitchLoginEx(true, account, password);
        return;
    }
    // The box returns 1 when the trader confirmed. Any other answer ends the attempt, so the
    // waiting window is taken down here; after a confirmation it stays up while the switch goes
    // on.
    if (ConfirmRealPassword(account, result.situation) != 1)
        HideWaiting();
}

void CBullionTraderDlg::OnBindCustomerResult(const RealSwitchResult* pResult) {
    // A null result carries nothing to report, so the waiting window is closed without a message.
    if (!pResult) {
        HideWaiting();
        return;
    }
    const RealSwitchResult& result = *pResult;
    if (result.result != 0) {
        HideWaiting();
        // The error text is chosen by what the reply holds: code and message together first, then
        // the text of a failed post, and last whatever there is of code or message, even if one of
        // them is empty.
        if (!result.errorCode.empty() && !result.errorMessage.empty())
            ShowMessageBox(logic::GetErrorText(result.errorCode, result.errorMessage));
        else if (!result.postFailText.empty())
            ShowMessageBox(
                logic::GetHttpErrorText("NOT JSON FORMAT DATA", result.resultText + " " + result.postFailText));
        else
            ShowMessageBox(logic::GetErrorText(result.errorCode, result.errorMessage));
        return;
    }
    logic* pLogic = logic::GetInstance();
    const CustomerAccount* first = result.accounts.empty() ? nullptr : &result.accounts.front();
    // The customer number of the first listed account is preferred; the account field of the reply
    // is the fallback for an empty list.
    const CString relatedAccount = first ? AnsiToCString(first->customerNumber) : AnsiToCString(result.account);
    // Status 0: the customer has a related real account.
    if (result.status != 0) {
        if (first && first->matchPassword && IsPasswordAccepted(result.situation)) {
            const CString password = result.password.empty() ? pLogic->GetPassword() : AnsiToCString(result.password);
            SwitchLoginEx(true, relatedAccount, password);
        } else if (ConfirmRealPassword(relatedAccount, result.situation) != 1) {
            HideWaiting();
        }
        return;
    }
    // An account number is known but its password did not match, so the trader has to type it.
    // This comes before the message and phone checks, which deal with replies that give no such
    // account.
    if (first && !first->customerNumber.empty() && !first->matchPassword) {
        if (ConfirmRealPassword(relatedAccount, result.situation) != 1)
            HideWaiting();
        return;
    }
    if (!result.errorMessage.empty()) {
        HideWaiting();
        CString text;
        text.Format(u"%s%s", AnsiToCString(result.errorCode).GetString(),
                    AnsiToCString(result.errorMessage).GetString());
        ShowMessageBox(text);
        return;
    }
    // A phone or a uuid is enough to open the web page, except with service code 4109. For
    // example, a phone with code 4108 goes to the page, while the same phone with 4109 falls
    // through to the binding below.
    if ((!result.phone.empty() || !result.uuid.empty()) && result.situation != kServicePasswordToConfirm) {
        _HandlerNoRealAccount(AnsiToCString(result.phone), AnsiToCString(result.uuid), result.openReal);
        return;
    }
    // The login account is bound to the customer first; its reply (WM_USER+4302) opens the add-real-account page.
    pLogic->m_bNoRealAccount = 1;
    // The flag and the ask value must be in place before StartBind, because OnBindReplyForwarded
    // reads them when the reply arrives: the flag makes it open the page instead of switching
    // accounts, and the ask value decides whether the trader is asked first.
    pLogic->m_nNoRealAccountAsk = result.openReal;
    pLogic->StartBind(pLogic->GetAccount(), pLogic->GetPassword(), 0, m_hWnd);
}

// Opens the page for adding a real account. With nAsk 0 the trader must first agree in a yes/no
// box; any other value opens the page at once. An empty phone is replaced by the one of the login,
// and a phone or uuid that is still empty is logged but does not stop the page.
void CBullionTraderDlg::_HandlerNoRealAccount(const CString& strPhone, const CString& strUuid, int nAsk) {
    HideWaiting();
    logic* pLogic = logic::GetInstance();
    const CString phone = strPhone.IsEmpty() ? pLogic->GetPhone() : strPhone;
    if (phone.IsEmpty() || strUuid.IsEmpty())
        WriteLog(2, u"_HandlerNoRealAccount: phone %s null, uuid %s null", phone.IsEmpty() ? u"is" : u"not",
                 strUuid.IsEmpty() ? u"is" : u"not");
    if (nAsk == 0) {
        CTextRes* texts = CTextRes::GetInstance();
        if (ShowMessageBox(texts->LoadStringW(kTextNoRealAccount), MB_YESNO, texts->LoadStringW(kTextNoRealCaption)) !=
            MSGBOX_FIRST)
            return;
    }
    const CString url = CClientConfig::GetInstance()->GetPhoneAddInfoUrl() +
                        pLogic->BuildWebPageParams(pLogic->m_nCompanyId, pLogic->GetAccount(), phone, u"86", strUuid);
    ShellExecute(nullptr, u"open", url.GetString(), nullptr, nullptr, SW_SHOWNORMAL);
}

// Asks for the password of the real account, with the current login shown as the demo account. The
// result is the dialog's own, and the callers treat 1 as confirmed and everything else as given
// up.
INT_PTR CBullionTraderDlg::ConfirmRealPassword(const CString& strReal, int nSituation) {
    CDlgConfirmPwd dlg(this);
    dlg.SetRealAccount(strReal);
    dlg.SetDemoAccount(logic::GetInstance()->GetAccount());
    // The box asks for the real account's password: that account is bound with it, in the real environment, and the
    // session then logs in to it.
    dlg.m_nSituation = nSituation;
    dlg.m_bRealFirst = 1;
    dlg.m_bLoginReal = 1;
    dlg.SetPrompt(kPromptRealAccount);
    return dlg.DoModal();
}

// Turns the direction into the kind SwitchAccount expects: real is 0, demo is 1. The pending flag
// is set after a successful return, so a refused account name leaves no switch waiting for its
// end.
void CBullionTraderDlg::SwitchLoginEx(bool bReal, const CString& strAccount, const CString& strPassword) {
    WriteLog(1, u"SwitchLoginEx: . bReal=%d, account=%s", bReal ? 1 : 0, strAccount);
    logic::GetInstance();
    if (SwitchAccount(bReal ? 0 : 1, strAccount, strPassword))
        m_bSwitchPending = true;
}

// Replaces the session: nKind 1 goes to the demo environment, any other value to the real one. The
// order is the point: check the name, log out, drop the channels and the feed, then set the
// environment, the login data, the server list and the database. False means the name was refused
// and the old session is untouched; true means the change-over was prepared, not that the new
// login succeeded.
bool CBullionTraderDlg::SwitchAccount(int nKind, const CString& strAccount, const CString& strPassword) {
    // The name may come from a web reply and becomes a folder and database name: checked before anything goes.
    if (!IsSafeFolderName(strAccount)) {
        WriteLog(1, u"SwitchAccount: account name refused, the session stays");
        ShowMessageBox(CTextRes::GetInstance()->LoadStringW(kTextAccountRefused));
        return false;
    }
    CTradeData* store = CTradeData::GetInstance();
    // The logout comes before Reset and before the channels go down, and its arguments still
    // describe the old account. Without a session there is nothing to log out and the step is
    // skipped.
    if (CQdConSession* session = GetSession()) {
        CConfig::GetInstance()->Clear();
        session->LogOut2(store->HasAccount(GetAccountId()), store->GetLoginCompanyId());
    }
    CState* state = CState::GetInstance();
    state->SetLoginInfo(0);
    // The flag is down during the whole teardown and goes up again near the end, once the
    // environment, the server list and the credentials belong to the new account.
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
    // The market data is cleared after the feed is gone, so no late callback can put prices of the
    // old session back into it. The feed pointer above must not be used from here on, since its
    // object was deleted.
    CData::GetInstance()->Clear();
    // The market data went with the old session: every chart asks again once the new session has its dictionary and
    // its trade-side data server, as after a reconnection (a chart no list links to is given its product by nothing
    // else).
    state->BeginNewSession();

    const bool bDemo = nKind == 1;
    const CString environment = bDemo ? CString(u"Demo") : CString(u"Real");
    // Some callers set this flag themselves, but handlernewdemo and OnBindReplyForwarded do not,
    // so this line is what makes it right for every route. For nKind 0 it becomes 0 and the
    // environment "Real"; SetLoginInfo below takes the opposite sense and gets 1.
    CConfig::GetInstance()->m_bDemo = bDemo ? 1 : 0;
    SetEnvironment(environment);
    logic* pLogic = logic::GetInstance();
    pLogic->SetLoginInfo(pLogic->GetPhone(), strAccount, strPassword, bDemo ? 0 : 1, 0);
    // The new environment's back office knows the account by its own login, as a login from the login window does:
    // with the old account's token its watch lists would not load, and the hand-over would warn of a network fault.
    CBackOfficeApi::GetInstance()->Login(CStringToAnsi(strAccount), CStringToAnsi(strPassword), 1);
    // The configuration receives the password encrypted, while the back office and the login
    // dialog are given the plain text they log in with.
    CConfig::GetInstance()->SetLoginAccount(strAccount, EncryptString(strPassword), 0);
    // The server lists are the new environment's: the old account's own list names the other environment's servers.
    CConfig::GetInstance()->m_bAccountServerList = 0;
    LoadServerList();
    if (CLoginDlg* login = GetTradeLoginDlg())
        login->SetCredentials(strAccount, strPassword);
    m_bSwitching = 1;
    // The local database is kept per account and opened under the account's name, so the old one
    // is closed first. This is one reason the name is checked at the top.
    CRudevaVidov::GetInstance()->CloseDb();
    CRudevaVidov::GetInstance()->OpenDb(strAccount);
    if (CDlgLogin* loginWindow = CLoginWndManager::GetInstance()->GetLoginDlg())
        loginWindow->OnTypeStates(0);
    return true;
}

void CBullionTraderDlg::CompleteAccountSwitch() {
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    int theme = habit->m_nTheme, chartMode = habit->m_nChartMode, colourMode = habit->m_nUpDownColorMode;
    // The three locals start from the stored habits, and the defaults may replace them just when a
    // chart mode is stored. They are then written back through the setters, so both cases take the
    // same path.
    if (habit->HasChartMode())
        habit->GetDefaultModes(theme, chartMode, colourMode);
    habit->SetTheme(theme);
    habit->SetChartMode(chartMode);
    habit->SetUpDownColorMode(colourMode);
    CConfig* config = CConfig::GetInstance();
    // The theme is reduced to 0 or 1 for the style and the colour manager: a theme of 2 gives 1 in
    // both places, while the habit keeps the 2.
    config->m_nStyle = theme != 0 ? 1 : 0;
    CColorManager::GetInstance()->m_nTheme = theme != 0 ? 1 : 0;
    // The page's charts stay as the trader left them: a chart mode arranges them only when the trader chooses it.
    habit->LoadRiskNoticeFlag();
    habit->GetDefaultModes(habit->m_nTheme, habit->m_nChartMode, habit->m_nUpDownColorMode);
    config->LoadAll();
    config->LoadHotKeys();
    m_bReconnectArmed = FALSE;
    // The reconnect flag is lowered first, then channel 1 goes through its loss handling, and the
    // message channel is connected last, so keep the three steps in this order.
    OnChannelLost(1, 0);
    ConnectMessageChannel();
    // The web messages of the old account go with every successful login (ClearWebMessages).
}

// Ends the switch begun by SwitchLoginEx or handlernewdemo and brings the windows over to the new
// account. Settings are loaded before the views that show them are refreshed, and each window is
// tested for its handle first, since any of them may not have been created.
void CBullionTraderDlg::OnSwitchAccountDone() {
    m_bSwitchPending = false;
    FrameBars::RebuildToolBar();
    CWnd* main = AfxGetMainWnd();
    if (main && main->m_hWnd && main != this)
        main->PostMessage(WM_USER + 1, kCodeTextsChanged, 0);
    IMainFrame* frame = IMainFrame::Get();
    // The view is kept only if both the frame and the view itself have a window; otherwise it is
    // null. The later steps therefore need no more than a null test.
    IMainView* view = frame && frame->GetFrameWnd()->m_hWnd ? frame->GetView() : nullptr;
    if (view && !view->GetViewWnd()->m_hWnd)
        view = nullptr;
    if (view) {
        view->LoadLangMainMenu();
        view->RefreshFrameLayout();
    }
    CConfig::GetInstance()->LoadTradeServers();
    // The cast gives null both when there is no mini-mode window and when the window is of another
    // class, so one test covers both.
    if (auto* mini = dynamic_cast<CDlgMiniMode*>(TradeModule::GetInstance()->m_pMiniModeWnd)) {
        mini->NotifySwitchAccount();
        mini->RefreshCustomProductList();
    }
    CTradeData::GetInstance()->LoadTradeSetting();
    if (m_pDlgIndent && m_pDlgIndent->m_hWnd)
        m_pDlgIndent->Invalidate();
    if (view) {
        view->RefreshSymbolViews();
        // Sent rather than posted, so the command is handled before the time zone and the trade
        // dialogs below are updated.
        view->GetViewWnd()->SendMessage(WM_COMMAND, kCmdRefreshCharts, 0);
    }
    // The status bar's zone follows the new user's stored zone.
    if (frame && frame->GetFrameWnd()->m_hWnd) {
        CTradeComboboxEx& zones = frame->GetZoneBox();
        if (zones.m_hWnd) {
            LoadUserTimeZone();
            FrameBars::SyncTimeZone();
            // The selection is read after the stored zone was loaded and synchronised into the
            // combo, or the old user's zone would be saved for the new one. Item 20, for example,
            // gives 20 - 12 = 8, which is GMT+8.
            const int zone = zones.GetCurSel() - kZoneComboOffset;
            SetDisplayTimeZone(zone);
            CUserUsageHabit::GetInstance()->SetTimeZone(zone);
        }
    }
    RefreshAllTradeDialogs();
    // The ticket's product list named the old account's products.
    if (m_pDlgOdd && m_pDlgOdd->m_hWnd && m_pDlgOdd->m_comboProduct.m_hWnd)
        m_pDlgOdd->m_comboProduct.ResetContent();
    const CState* state = CState::GetInstance();
    auto connected = [](int s) { return s == NET_STATE_CONNECTED || s == NET_STATE_RECONNECTED ? 1 : 0; };
    WriteLog(1, u"switch account success. realquoteconnect=%d, klinequoteconnect=%d",
             connected(state->m_nMarketState.load()), connected(state->m_nTradeDataState.load()));
    FirstReqTick();
}

// Turns the mini mode on or off. False means nothing was changed, either because the controller
// has no window or because a message box is open while turning it on; turning it off is not held
// up by open boxes.
bool CBullionTraderDlg::SwitchMiniMode(int bOn) {
    if (!m_hWnd)
        return false;
    if (bOn && GetOpenMessageBoxCount() > 0) {
        ShowMessageBox(CTextRes::GetInstance()->LoadStringW(kTextCloseBoxesFirst), MB_ICONQUESTION,
                       CTextRes::GetInstance()->LoadStringW(kTextCaption));
        return false;
    }
    TradeModule* module = TradeModule::GetInstance();
    module->m_bMiniMode = bOn ? TRUE : FALSE;
    const CWnd* insertAfter = bOn ? &CWnd::wndTopMost : &CWnd::wndNoTopMost;
    // The same z-order change is applied to the controller and the trade windows so that they stay
    // in front together. The flags keep position and size, so the zeros are ignored, and windows
    // that do not exist are passed over.
    for (CWnd* w : std::initializer_list<CWnd*>{this, m_pDlgOdd, m_pDlgIndent, m_pDlgPingCang, m_pDlgAccount,
                                                m_pDlgIntrest, m_pDlgStopLoseWin, m_pDlgLiveRoom})
        if (w && w->m_hWnd)
            w->SetWindowPos(insertAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    CWnd* main = AfxGetMainWnd();
    // The main window may be the controller itself. Without the last test, entering the mini mode
    // would then hide the very window that was just raised.
    if (main && main->m_hWnd && main != this) {
        main->ShowWindow(bOn ? SW_HIDE : SW_SHOW);
        main->PostMessage(WM_USER + 446, bOn ? 0 : 1, 0);
    }
    if (module->m_pMiniModeWnd && module->m_pMiniModeWnd->m_hWnd)
        module->m_pMiniModeWnd->ShowWindow(bOn ? SW_SHOW : SW_HIDE);
    Invalidate();
    return true;
}

// ---- starting a switch ---------------------------------------------------------------------------------------------

void CBullionTraderDlg::ShowWaiting() {
    if (m_pDlgWaiting && m_pDlgWaiting->m_hWnd)
        m_pDlgWaiting->ShowWindow(SW_SHOW);
}

// The window is hidden, not destroyed, so ShowWaiting can bring it back. Calling this twice or
// before the window exists does no harm, which lets every error path call it without checking.
void CBullionTraderDlg::HideWaiting() {
    if (m_pDlgWaiting && m_pDlgWaiting->m_hWnd)
        m_pDlgWaiting->ShowWindow(SW_HIDE);
}

// Asks the config centre about the account typed in the login dialog; bReal tells which kind of
// account the session now has. The answer goes to _handlerloginconfigcenterresult, with nReply and
// nQueryType telling it who asked. If there is no login dialog, both credentials go out empty.
void CBullionTraderDlg::RequestConfigCentre(int bReal, UINT nReply, int nQueryType) {
    CString account, password;
    if (CLoginDlg* login = GetTradeLoginDlg()) {
        login->ReadCredentials();
        account = login->m_strAccount;
        password = login->m_strPassword;
    }
    logic* pLogic = logic::GetInstance();
    pLogic->StartDownload(pLogic->generanalloginconfigcenterurl(account, password, bReal), m_hWnd,
                          static_cast<int>(nReply), nQueryType);
}

void CBullionTraderDlg::switchdemo2real() {
    ShowWaiting();
    RequestConfigCentre(0, WM_CONFIG_DOWNLOAD_DEMO_TO_REAL, kQueryDemoToReal);
}

// Makes the same request as switchdemo2real but under its own reply message and query kind. The
// difference shows when the request fails: this one opens the registration page where the other
// shows an error.
void CBullionTraderDlg::toolbarClickRegisterRealAccount() {
    ShowWaiting();
    RequestConfigCentre(0, WM_CONFIG_DOWNLOAD_OPEN_REAL, kQueryOpenReal);
}

void CBullionTraderDlg::StartSwitchRealToDemo() {
    ShowWaiting();
    const CString phone = CTradeData::GetInstance()->GetUser().GetPhoneText();
    // With the customer's phone at hand the bound-account query can start directly. Without it,
    // the config centre is asked first, and its answer supplies the phone for the same query.
    if (!phone.IsEmpty()) {
        CString password;
        if (CLoginDlg* login = GetTradeLoginDlg()) {
            login->ReadCredentials();
            password = login->m_strPassword;
        }
        querybindaccount(phone, password, kQueryRealToDemo, m_hWnd);
        return;
    }
    WriteLog(1, u"[realdemo] maindlg:: userinfo.phone is NULL!");
    RequestConfigCentre(1, WM_CONFIG_DOWNLOAD_REAL_TO_DEMO, kQueryRealToDemo);
}

// ---- the login-config-centre answer --------------------------------------------------------------------------------

void CBullionTraderDlg::_handlerloginconfigcenterresult(const DownloadResult& result, UINT nReply) {
    WriteLog(1, u"[realdemo] maindlg::_handlerloginconfigcenterresult ret=%d,querytype=%d,errmsg=%s", result.status,
             result.queryType, u"");
    Json::Value root;
    if (!ParseJsonObject(result.data, root, u"login config centre")) {
        HideWaiting();
        WriteLog(1, u"[realdemo] maindlg::_handlerloginconfigcenterresult parse json error[%s]!",
                 Utf8ToCString(result.data).GetString());
        ShowMessageBox(logic::GetHttpErrorText("NOT JSON FORMAT DATA", result.data));
        return;
    }
    // The phone is tested before the HTTP status, because an error reply can also be valid JSON
    // and its own error text says more than the status. A phone that is not a string counts as
    // absent.
    const Json::Value& phoneValue = root["mobilePhone"];
    const std::string phone = phoneValue.isString() ? phoneValue.asString() : std::string();
    if (phone.empty()) {
        HideWaiting();
        WriteLog(1, u"[realdemo] maindlg::_handlerloginconfigcenterresult mobilePhone is NULL!");
        std::string code, message;
        const Json::Value& list = root["errors"];
        if (list.isArray() && !list.empty() && list[0].isObject()) {
            const Json::Value& first = list[0];
            // The code may arrive as a number or as text: 4001 and "4001" both become the string
            // "4001". The type tests keep a value of another shape from raising an exception in
            // asString.
            code = first["code"].isConvertibleTo(Json::stringValue) ? first["code"].asString() : std::string();
            message = first["message"].isString() ? first["message"].asString() : std::string();
        }
        // This text decides which message is shown. If it is empty, the fixed texts are used; if
        // it is present and the code is a nonzero number, the code and message are translated;
        // otherwise the text itself is shown.
        const std::string error = root["error"].isString() ? root["error"].asString() : std::string();
        CString text;
        // No phone and no reason: an account no customer's phone names, which no switch can reach; the trader is
        // told the way that is left.
        if (error.empty())
            text = CTextRes::GetInstance()->LoadStringW(kTextConfigCentreFailed) + u"\n" +
                   CTextRes::GetInstance()->LoadStringW(kTextNoPhoneToSwitch);
        else if (std::atoi(code.c_str()) != 0)
            text = logic::GetHttpErrorText(code, message);
        else
            text = Utf8ToCString(error);
        ShowMessageBox(text);
        return;
    }
    // Zero stands for no related demo account, and the comparison further down is then skipped.
    std::uint32_t relatedDemo = 0;
    const Json::Value& related = root["relatedCustomer"];
    if (related.isObject())
        relatedDemo = JsonUInt(related["demoCustomerNumber"], "relatedCustomer.demoCustomerNumber");
    const bool toReal = result.queryType == kQueryDemoToReal || result.queryType == kQueryOpenReal;
    // The user record's account is its login name (the account number of an account login); its id is the
    // platform's own number of the user, which no customer record names.
    const std::uint32_t ownAccount = static_cast<std::uint32_t>(
        std::strtoul(CStringToAnsi(CTradeData::GetInstance()->GetUser().GetLoginNameText()).c_str(), nullptr, 10));
    if (toReal && relatedDemo != 0 && relatedDemo != ownAccount) {
        // The demo account of the customer is another one: the user logs in again from the login window.
        HideWaiting();
        if (ShowMessageBox(CTextRes::GetInstance()->LoadStringW(kTextOtherDemoAccount), MB_OKCANCEL) == MSGBOX_FIRST)
            ReturnToLogin();
        return;
    }
    if (result.status == kHttpOk) {
        CString password;
        if (CLoginDlg* login = GetTradeLoginDlg()) {
            login->ReadCredentials();
            password = login->m_strPassword;
        }
        // The query kind is handed on unchanged, so the answer to the bound-account query is still
        // handled in the direction the trader chose.
        querybindaccount(Utf8ToCString(phone), password, result.queryType, m_hWnd);
        return;
    }
    HideWaiting();
    if (nReply == WM_CONFIG_DOWNLOAD_OPEN_REAL)
        ShellExecute(nullptr, u"open", CClientConfig::GetInstance()->GetUrl(kUrlRegisterReal).GetString(), nullptr,
                     nullptr, SW_SHOWNORMAL);
    else
        ShowMessageBox(logic::GetHttpErrorText(std::to_string(result.status), std::string()));
}

// Ends the session with a teardown like that of SwitchAccount, but chooses no new account or
// environment: the login dialog goes back to mode 0 and the trader is asked to log in again. The
// logout again precedes Reset and the closing of the channels.
void CBullionTraderDlg::ReturnToLogin() {
    CTradeData* store = CTradeData::GetInstance();
    if (CQdConSession* session = GetSession()) {
        CConfig::GetInstance()->Clear();
        session->LogOut2(store->HasAccount(store->GetUser().nID), store->GetLoginCompanyId());
    }
    CState::GetInstance()->SetLoginInfo(0);
    m_bSwitching = 0;
    if (CLoginDlg* login = GetTradeLoginDlg())
        login->SetLoginMode(0);
    ReportLoginState(-1, kLoginStateIdle, 0);
    Reset();
    KillTimer(kConnectCountdownTimer);
    DisconnectChannel(0);
    DisconnectChannel(1);
    CDataInterface::GetInstance()->InformExit();
    CData::GetInstance()->Clear();
    PromptReLogin(CString());
}

// ---- the real-to-demo answer ---------------------------------------------------------------------------------------

void CBullionTraderDlg::handlerswitchreal2demo(const DemoSwitchResult& result) {
    WriteLog(1, u"[realdemo] maindlg::'real->demo' end: status=%d,demoacc=%s,uuid=%s", result.status,
             AnsiToCString(result.account).GetString(), AnsiToCString(result.uuid).GetString());
    if (result.result != 0) {
        HideWaiting();
        // Either a code or a message is enough here, whereas OnBindCustomerResult wants both
        // before it shows them. With neither, the raw result and the post error are shown.
        if (!result.errorCode.empty() || !result.errorMessage.empty())
            ShowMessageBox(logic::GetErrorText(result.errorCode, result.errorMessage));
        else
            ShowMessageBox(
                logic::GetHttpErrorText("NOT JSON FORMAT DATA", result.resultText + " " + result.postFailText));
        return;
    }
    const CString account = AnsiToCString(result.account);
    const CString login = logic::GetInstance()->GetAccount();
    switch (result.status) {
    case kDemoStatusNone: {
        WriteLog(1, u"[realdemo] maindlg::handlerswitchreal2demo new one demoaccount: uuid=%s",
                 AnsiToCString(result.uuid).GetString());
        const TradeAccountExt& user = CTradeData::GetInstance()->GetUser();
        // There is no demo account to log in to yet, so this branch keeps the uuid, the real login
        // and the phone and starts no switch.
        logic::GetInstance()->StoreSwitchTexts(AnsiToCString(result.uuid), login, user.GetPhoneText());
        return;
    }
    case kDemoStatusSeveral: {
        WriteLog(1, u"[realdemo] maindlg::handlerswitchreal2demo show bind one demo dlg: democount=%d",
                 static_cast<int>(result.accounts.size()));
        CDLgBindDemoAccount dlg(this);
        dlg.SetAccounts(std::list<CustomerAccount>(result.accounts.begin(), result.accounts.end()));
        dlg.m_strRealAccount = login;
        dlg.m_nSituation = result.situation;
        dlg.DoModal();
        HideWaiting();
        return;
    }
    case kStatusOneDemoAccount:
        WriteLog(1, u"[realdemo] maindlg::handlerswitchreal2demo start login demo: acc=%s", account.GetString());
        // The demo account is entered with the password of the current login, so a match and an
        // accepted service code are both required; otherwise the trader types the password.
        if (result.matchPassword && IsPasswordAccepted(result.situation)) {
            CConfig::GetInstance()->m_bDemo = 1;
            SwitchLoginEx(false, account, logic::GetInstance()->GetPassword());
            return;
        }
        if (ConfirmDemoPassword(login, account, result.situation) != 1)
            HideWaiting();
        return;
    case kDemoStatusRelated:
    case kDemoStatusRelatedOther:
        WriteLog(1, u"[realdemo] maindlg::handlerswitchreal2demo confirm pwd related : demoacc=%s",
                 account.GetString());
        ConfirmDemoPassword(login, account, result.situation);
        HideWaiting();
        return;
    case kDemoStatusError:
        WriteLog(1, u"[realdemo] maindlg::handlerswitchreal2demo ERROR!");
        HideWaiting();
        return;
    default:
        return;
    }
}

// Counterpart of ConfirmRealPassword for the other direction. It uses the demo prompt and leaves
// the two flags that put the real account first as the dialog sets them.
INT_PTR CBullionTraderDlg::ConfirmDemoPassword(const CString& strReal, const CString& strDemo, int nSituation) {
    CDlgConfirmPwd dlg(this);
    dlg.SetRealAccount(strReal);
    dlg.SetDemoAccount(strDemo);
    dlg.m_nSituation = nSituation;
    dlg.SetPrompt(kPromptDemoAccount);
    return dlg.DoModal();
}

// ---- a new demo account and the binding dialogs' replies ----------------------------------------------------------

void CBullionTraderDlg::handlernewdemo(const NewDemoResult& result) {
    const CString account = AnsiToCString(result.demoAccount);
    WriteLog(1, u"[realdemo] maindlg::handlernewdemo code=%d, demoacc=%d, errcode=%s, errmsg=%s", result.status,
             std::atoi(result.demoAccount.c_str()), AnsiToCString(result.errorCode).GetString(),
             AnsiToCString(result.errorMessage).GetString());
    // The trader gets one general text for every failure; the code and message of the reply are
    // found in the log line above.
    if (result.status != 0) {
        HideWaiting();
        ShowMessageBox(CTextRes::GetInstance()->LoadStringW(kTextNewDemoFailed));
        return;
    }
    WriteLog(1, u"SwitchLoginEx: . bReal=%d, account=%s", 0, account.GetString());
    // Does what SwitchLoginEx does for a demo account: kind 1, and the pending flag raised only if
    // the name was accepted. The password is the one delivered with the new account.
    if (SwitchAccount(1, account, AnsiToCString(result.password)))
        m_bSwitchPending = true;
}

void CBullionTraderDlg::OnBindReplyForwarded(UINT nMessage, const BindResult& result) {
    logic* pLogic = logic::GetInstance();
    // A demo binding reply that finds this flag set answers the binding started in
    // OnBindCustomerResult, so it leads to the real-account page and not to a login. The flag is
    // cleared at once, so that the next demo binding is treated as an ordinary one.
    if (nMessage == WM_BIND_DEMO_RESULT && pLogic->m_bNoRealAccount) {
        pLogic->m_bNoRealAccount = 0;
        pLogic->m_bDemoBindPending = 0;
        _HandlerNoRealAccount(AnsiToCString(result.mobilePhone), AnsiToCString(result.uuid),
                              pLogic->m_nNoRealAccountAsk);
        pLogic->m_nNoRealAccountAsk = 0;
        return;
    }
    // Any other reply names the account that was bound, and the session moves to it; isReal
    // chooses the environment. The pending flag of the matching kind is cleared afterwards,
    // whether or not the switch was accepted.
    SwitchLoginEx(result.isReal != 0, AnsiToCString(result.customerNumber), AnsiToCString(result.password));
    (nMessage == WM_BIND_REAL_RESULT ? pLogic->m_bRealBindPending : pLogic->m_bDemoBindPending) = 0;
}
