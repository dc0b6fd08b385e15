#include "login/DlgLogin.h"

#include "core/BehaviorStats.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/CoreMessages.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/UserUsageHabit.h"
#include "localdb/RudevaVidov.h"
#include "login/AdPictureFetch.h"
#include "login/DlgLoginSM.h"
#include "login/Logic.h"
#include "login/LogicMessages.h"
#include "login/LoginWndManager.h"
#include "login/VersionCheck.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/ServerClock.h"
#include "marketdata/State.h"
#include "platform/WinApp.h"
#include "prefs/DlgDefaultSetting.h"
#include "layout/MainWindows.h"
#include "trading/FrameBars.h"
#include "trading/TradeModule.h"
#include "ui/skin/DlgMessage.h"
#include "ui/skin/GifImage.h"
#include "ui/skin/NewComboBox.h"
#include "ui/skin/PngButton2.h"
#include "ui/skin/PopMenuWnd.h"
#include "ui/skin/SkinButtonEx.h"

namespace {

constexpr UINT kTextConnecting = 33656;
constexpr UINT kTextMarketFailed = 33659;
constexpr UINT kTextTradeListExhausted = 33661;
constexpr UINT kTextDictionaryTimeout = 33799;
constexpr UINT kTextMarketTimeout = 10171; // from the text library
constexpr UINT kTextMarketLoginFailed = 50130;
constexpr UINT kTextNetBreak = 33730;
constexpr COLORREF kColourKey = RGB(255, 0, 255);
constexpr WPARAM kCodeServerState = 18;
constexpr WPARAM kCodeMarketLoginFailed = 22;
constexpr WPARAM kCodeLanguage = 23;
constexpr WPARAM kCodeDictionary = 27;
constexpr WPARAM kCodeNetStateDone = 39;
constexpr LPARAM kMarketLoginRefusedA = -4147;
constexpr LPARAM kMarketLoginRefusedB = -4116;
constexpr UINT kFrameNetBreak = WM_USER + 445;
constexpr int kLayoutTypeUser = 1;
constexpr const char16_t* kWatchListWarning = u"网络问题，读取自选产品列表失败，\n对自选产品的有关操作或会受影响。";

} // namespace

CDlgLogin::CDlgLogin() = default;

CDlgLogin::~CDlgLogin() = default;

void CDlgLogin::DoDataExchange(CDataExchange* pDX) {
    DDX_CBString(pDX, IDC_ACCOUNT, m_strAccount);
    DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
}

// The three link statics stay hidden in both modes.
void CDlgLogin::HideLinkStatics() {
    for (UINT id = IDC_LINK_FIRST; id < IDC_LINK_FIRST + 3; ++id)
        if (CWnd* pStatic = GetDlgItem(static_cast<int>(id)))
            pStatic->ShowWindow(SW_HIDE);
}

void CDlgLogin::EnableLoginControls(int bBusy) {
    HideLinkStatics();
    if (bBusy) {
        if (m_pWaiting && m_pWaiting->GetSafeHwnd() && !m_bBusy)
            ::ShowWindow(m_pWaiting->GetSafeHwnd(), SW_SHOW);
        m_bBusy = 1;
    } else {
        if (m_pWaiting && m_pWaiting->GetSafeHwnd())
            ::ShowWindow(m_pWaiting->GetSafeHwnd(), SW_HIDE);
        m_bBusy = 0;
    }
    if (m_pBtnLogin && m_pBtnLogin->m_hWnd) {
        m_pBtnLogin->EnableWindow(!bBusy);
        // Its face follows at once, also when the change came while the window was hidden (the hand-over).
        m_pBtnLogin->Invalidate(FALSE);
    }
    if (m_pCmbAccount && m_pCmbAccount->m_hWnd)
        m_pCmbAccount->EnableWindow(!bBusy);
    if (m_editPassword.m_hWnd)
        m_editPassword.EnableWindow(!bBusy);
    if (m_hWnd)
        Invalidate();
}

void CDlgLogin::SetStatusText(const CString& strText, int) {
    m_strStatus = strText;
    if (!m_hWnd)
        return;
    InvalidateRegion(REGION_STATUS);
    if (m_pBtnLogin && m_pBtnLogin->m_hWnd)
        m_pBtnLogin->Invalidate();
}

void CDlgLogin::KillLoginTimers() {
    if (!m_hWnd)
        return;
    for (UINT id = TIMER_SHOW; id <= TIMER_MARKET; ++id)
        KillTimer(id);
}

void CDlgLogin::PrepareForShow() {
    if (!m_hWnd)
        return;
    ModifyStyleEx(0, WS_EX_LAYERED);
    SetLayeredWindowAttributes(kColourKey, 0, LWA_COLORKEY);
    KillTimer(TIMER_SHOW);
    GiveKeysToTheBoxToFill();
    // The last attempt's line ("connecting to the server") does not belong to the next one; a caller with a reason
    // to show sets it afterwards.
    m_strStatus.Empty();
    EnableLoginControls(0);
    CenterWindow();
}

void CDlgLogin::GiveKeysToTheBoxToFill() {
    if (!m_pCmbAccount || !m_pCmbAccount->m_hWnd)
        return;
    CString account;
    m_pCmbAccount->GetWindowText(account);
    account.Trim();
    if (account.IsEmpty() || !m_editPassword.m_hWnd) {
        m_pCmbAccount->SetFocus();
        return;
    }
    m_editPassword.SetFocus();
    // A remembered password is typed over, not added to.
    m_editPassword.SetSel(0, -1);
}

void CDlgLogin::ResetMainData() {
    if (IMainFrame* pFrame = IMainFrame::Get())
        pFrame->ResetData();
}

int CDlgLogin::OnTypeStates(int nState, int) {
    switch (nState) {
    case LS_START_TRADE: {
        if (m_nStartServer > m_nServerCount)
            break;
        SetStatusText(LoadResText(kTextConnecting));
        EnableLoginControls(1);
        logic* pLogic = logic::GetInstance();
        const CString account = pLogic->GetAccount();
        const CString phone = pLogic->GetPhone();
        const int byPhone = pLogic->m_nLoginByPhone;
        WriteLog(1, u"[login]: OnTypeStates StartLinkSrv BullionTrade::start acc=%s,phone=%s,bloginbyphone=%d\n",
                 account.GetString(), phone.GetString(), byPhone);
        TradeModule::GetInstance()->Start(this, account, pLogic->GetPassword(), AfxGetMainWnd(), 1);
        break;
    }
    case LS_MARKET_CONNECT_FAILED:
        EnableLoginControls(0);
        KillTimer(TIMER_MARKET);
        SetStatusText(LoadResText(kTextMarketFailed));
        WriteLog(4, u"ERR: connect market server.");
        ResetMainData();
        break;
    case LS_MARKET_CONNECTED:
        WriteLog(1, u"Success connect market server, start get init information...");
        KillTimer(TIMER_MARKET);
        SetTimer(TIMER_DICTIONARY, kDictionaryTimeoutMs, nullptr);
        break;
    case LS_MARKET_CONNECT_TIMEOUT:
        EnableLoginControls(0);
        KillTimer(TIMER_MARKET);
        ResetMainData();
        SetStatusText(LoadLangText(kTextMarketTimeout));
        WriteLog(1, u"ERR: connect market server timeout.");
        break;
    case LS_DICTIONARY_TIMEOUT:
        EnableLoginControls(0);
        KillTimer(TIMER_DICTIONARY);
        SetStatusText(LoadResText(kTextDictionaryTimeout));
        WriteLog(1, u"ERR: load dictionary timeout.");
        ResetMainData();
        break;
    case LS_TRADE_LIST_EXHAUSTED:
        SetStatusText(LoadResText(kTextTradeListExhausted));
        EnableLoginControls(0);
        break;
    case LS_START_FAILED:
    case LS_TRADE_TIMEOUT:
    case LS_TRADE_BROKEN:
    case LS_MARKET_BROKEN:
    case LS_RESTART_TRADE:
        // Reported by the trading module's own progress window only.
        WriteLog(1, u"[login]: state %d is not handled by the login window", nState);
        break;
    default: // the progress steps and numbers beyond the vocabulary
        break;
    }
    return 1;
}

LRESULT CDlgLogin::OnDataNotify(WPARAM nCode, LPARAM lArgument) {
    CState* state = CState::GetInstance();
    switch (nCode) {
    case kCodeServerState:
        if (!IsWindowVisible())
            break;
        if (state->m_nMarketState == NET_STATE_FAILED)
            OnTypeStates(LS_MARKET_CONNECT_FAILED);
        else if (state->m_nMarketState == NET_STATE_CONNECTED)
            OnTypeStates(LS_MARKET_CONNECTED);
        break;
    case kCodeMarketLoginFailed:
        if (lArgument == kMarketLoginRefusedA || lArgument == kMarketLoginRefusedB) {
            WriteLog(4, u"ERR: login market server.");
            CString text;
            text.Format(u"%s-%x)", LoadResText(kTextMarketLoginFailed).GetString(),
                        static_cast<unsigned>(-static_cast<long long>(lArgument)));
            SetStatusText(text);
            EnableLoginControls(0);
            ResetMainData();
        }
        break;
    case kCodeLanguage:
        m_strStatus.Empty();
        RelabelTexts();
        break;
    case kCodeDictionary:
        CData::GetInstance()->Init();
        m_bDictionaryLoaded = 1;
        OnLoginFinished();
        break;
    case kCodeNetStateDone: {
        CDataInterface* feed = CDataInterface::GetInstance();
        if (state->m_nMarketState == NET_STATE_RECONNECTED)
            feed->SendSubscription(false);
        else if (state->m_nMarketState == NET_STATE_CONNECTED && !feed->GetSubscriptionSet().GetActiveCodes().empty())
            feed->SendSubscription(false);
        break;
    }
    default:
        break;
    }
    return 1;
}

LRESULT CDlgLogin::OnLoginProgress(WPARAM nCode, LPARAM lArgument, const CString* pText) {
    CState* state = CState::GetInstance();
    switch (nCode) {
    case 0:
        break; // the text is the platform's payload: nothing to keep
    case 1:
        EnableLoginControls(0);
        SetStatusText(pText ? *pText : CString());
        break;
    case 2: {
        // A trade login while the main window trades on a connected market server is a reconnect, also when a failed
        // attempt before it took the mark: a new quote-server test would time out after 120 s and reset the session,
        // and a failed attempt must not reset the main window's data.
        const int market = state->m_nMarketState;
        const bool trading = CConfig::GetInstance()->m_bMainWindowEntered != 0 &&
                             (market == NET_STATE_CONNECTED || market == NET_STATE_RECONNECTED);
        if (trading && IsWindowVisible() && m_bBusy) {
            // The user logged in from this window while the main window kept its session (a visitor's ticket
            // brings it up): the market data is up already, so the trade login's answer ends the attempt.
            state->m_nTradeReconnect = 0;
            if (lArgument != 0) {
                KillTimer(TIMER_DICTIONARY);
                HandOver();
            } else {
                EnableLoginControls(0);
            }
            break;
        }
        if (state->m_nTradeReconnect || trading) {
            state->m_nTradeReconnect = 0;
            break;
        }
        if (lArgument != 0) {
            WriteLog(1, u"Start test market server....");
            SetTimer(TIMER_MARKET, kMarketTimeoutMs, nullptr);
            m_bQuoteTestStarted = 1;
            if (IMainFrame* frame = IMainFrame::Get())
                frame->StartLoginQuoteSpeedTest(0);
        } else {
            EnableLoginControls(0);
            ResetMainData();
            m_bRememberMark = 0;
            m_bTyping = 0;
            RepaintInputs();
        }
        break;
    }
    case 3:
        if (lArgument == 0) {
            WriteLog(1, u"Set trade server reconnect state!!!");
            state->m_nTradeReconnect = 1;
        }
        state->SetLoginInfo(static_cast<int>(lArgument));
        break;
    default:
        break;
    }
    return 0;
}

void CDlgLogin::RetryLogin() {
    if (m_nRetryCount < kMaxRetries) {
        OnTypeStates(LS_START_TRADE);
        ++m_nRetryCount;
        return;
    }
    CState::GetInstance()->m_nTradeReconnect = 0;
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(kFrameNetBreak, kTextNetBreak, 0);
}

void CDlgLogin::OnLoginFinished() {
    CState* state = CState::GetInstance();
    const int market = state->m_nMarketState;
    if (market != NET_STATE_CONNECTED && market != NET_STATE_RECONNECTED)
        return;
    KillTimer(TIMER_DICTIONARY);
    if (state->m_nTradeReconnect == 1 || market == NET_STATE_RECONNECTED) {
        state->m_nTradeReconnect = 0;
        return;
    }
    HandOver();
}

void CDlgLogin::HandOver() {
    CState* state = CState::GetInstance();
    // The market came up and its dictionary is filed: the attempt's time-outs end here too. A login this window does
    // not show (an account switch) never hears the market connect, and the quote test's time-out would end the new
    // session's market data two minutes later.
    KillTimer(TIMER_MARKET);
    KillTimer(TIMER_DICTIONARY);
    // A login that reaches the main window starts the automatic retries afresh: a later network break gets
    // its eleven retries again.
    m_nRetryCount = 0;

    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    habit->LoadRiskNoticeFlag();
    // Read into the settings object: the frame's theme pass after every trade login writes its theme back, and
    // would otherwise store the default over the user's choice.
    habit->GetDefaultModes(habit->m_nTheme, habit->m_nChartMode, habit->m_nUpDownColorMode);
    CConfig* config = CConfig::GetInstance();
    const int watchListsLoaded = config->LoadAll();
    CData::GetInstance()->m_zixuan.RefreshFromDictionary();

    IMainFrame* frame = IMainFrame::Get();
    IMainView* view = frame ? frame->GetView() : nullptr;
    if (view) {
        view->LoadPageList();
        view->LocalizeLatestPageName();
        view->ReloadMainMenu();
    }
    config->NotifyIndicatorsChanged();
    config->NotifyCode17();
    config->NotifyCode16();

    ShowWindow(SW_HIDE);
    EnableLoginControls(0);

    // The first-run choice of the default modes, asked once before the main window is first shown.
    bool themeApplied = false;
    if (frame && !frame->GetFrameWnd()->IsWindowVisible() && habit->GetDisclaimerState()) {
        frame->SetFirstRunDialog(TRUE);
        CDlgDefaultSettingFirst firstRun(frame->GetFrameWnd());
        firstRun.m_bFirstRun = 1;
        firstRun.DoModal();
        frame->SetFirstRunDialog(FALSE);
        // Applied whether or not the frame shows yet: the login information's own theme timer may have fired
        // while the choice was open, and the choice alone switches only the colour manager's theme, which left
        // the frame half in the old theme and half in the chosen one.
        frame->ApplyUserTheme();
        themeApplied = true;
    }

    if (frame && !frame->GetFrameWnd()->IsWindowVisible()) {
        // The main window comes in the user's skin from its first paint.
        if (!themeApplied)
            frame->ApplyUserTheme();
        const CString user = config->GetUserName();
        const bool notShowAgain = habit->GetDisclaimerNotShowAgain();
        const int loginKind = state->m_bVisitorLogin;
        if ((!notShowAgain && loginKind == 0 && !frame->IsLoggedIn()) || IsWindowVisible()) {
            if (CDlgLoginSM* disclaimer = CLoginWndManager::GetInstance()->GetLoginSM())
                disclaimer->ShowDisclaimer();
        } else {
            habit->UpdateDisclaimerTime();
            if (IMainApp* app = IMainApp::Get())
                app->EnterMainWindow();
        }
    } else if (frame) {
        // A login over a session that kept its main window (from a visitor's ticket): the window takes this account's
        // theme instead of keeping the last account's. The page's charts stay as the trader left them: a chart mode
        // arranges them only when the trader chooses it.
        WriteLog(1, u"[login]: over the running session; chart mode %d", habit->m_nChartMode);
        frame->ApplyUserTheme();
    }

    LoadUserTimeZone();
    FrameBars::SyncTimeZone();

    IMainApp* app = IMainApp::Get();
    const bool remember = m_bNewSkin ? m_bRememberMark != 0 : m_chkRemember.m_hWnd && m_chkRemember.GetCheck() != 0;
    const CString remembered = remember ? config->GetUserName() : CString();
    if (config->m_bDemo)
        config->SetLastDemoAccount(remembered);
    else
        config->SetLastRealAccount(remembered);

    if (app)
        app->SetLoginDone();
    RequestAccountServerList();
    CBehaviorStats::GetInstance()->Report(STATS_CATEGORY_MAIN, STATS_ACTION_LOGIN, std::string(), std::string());
    if (!watchListsLoaded) {
        if (m_pfnShowMessage)
            m_pfnShowMessage(kWatchListWarning);
        else
            ShowMessageBox(kWatchListWarning);
    }
}

void CDlgLogin::OnTimer(UINT_PTR nIDEvent) {
    switch (nIDEvent) {
    case TIMER_DICTIONARY:
        if (m_bQuoteTestStarted)
            OnTypeStates(LS_DICTIONARY_TIMEOUT);
        return;
    case TIMER_MARKET:
        if (m_bQuoteTestStarted)
            OnTypeStates(LS_MARKET_CONNECT_TIMEOUT);
        return;
    case TIMER_RETRY:
        KillTimer(TIMER_RETRY);
        RetryLogin();
        return;
    case TIMER_START_REPORT:
        KillTimer(TIMER_START_REPORT);
        if (m_pVersionCheck)
            m_pVersionCheck->PostStartReport();
        return;
    case TIMER_VERSION_RETRY:
        KillTimer(TIMER_VERSION_RETRY);
        if (m_pVersionCheck)
            m_pVersionCheck->Start(m_hWnd);
        return;
    default:
        break;
    }
    CDialog::OnTimer(nIDEvent);
}

void CDlgLogin::OnOK() {
    OnLoginClick(0);
}

void CDlgLogin::OnCancel() {
    IMainFrame* pFrame = IMainFrame::Get();
    // Opened over a session that keeps running (a visitor's ticket brings it up, from the main window or from the mini
    // window that stands for it): cancel goes back to that session's window. Otherwise the program ends through the
    // main frame's close handling, as an exit.
    CWnd* session = nullptr;
    if (pFrame && CConfig::GetInstance()->m_bMainWindowEntered != 0) {
        CWnd* frame = pFrame->GetFrameWnd();
        CWnd* mini = TradeModule::GetInstance()->m_pMiniModeWnd;
        if (frame && frame->IsWindowVisible())
            session = frame;
        else if (mini && ::IsWindow(mini->m_hWnd) && mini->IsWindowVisible())
            session = mini;
    }
    if (session) {
        WriteLog(1, u"[login]: cancelled over the running session");
        KillLoginTimers();
        ShowWindow(SW_HIDE);
        EnableLoginControls(0);
        SetStatusText(CString());
        session->SetForegroundWindow();
        return;
    }
    if (pFrame)
        pFrame->PostExitClose();
}

LRESULT CDlgLogin::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_USER + 1:
        return OnDataNotify(wParam, lParam);
    case WM_SHOWWINDOW:
        // Whoever shows the window fills or empties its boxes first (a login again keeps the account, a visitor's
        // ticket empties it): the keys follow what the boxes hold then.
        if (wParam)
            PostMessage(WM_LOGIN_GIVE_KEYS, 0, 0);
        break;
    case WM_LOGIN_GIVE_KEYS:
        if (IsWindowVisible() && !m_bBusy)
            GiveKeysToTheBoxToFill();
        return 0;
    case WM_LOGIN_CONTROL:
        if (wParam == LOGIN_CONTROL_START_MARKET)
            return OnInitMarketData();
        if (wParam == LOGIN_CONTROL_HAND_OVER)
            OnLoginFinished();
        return 0;
    case WM_LOGIN_CLICK:
        return OnLoginClick(wParam);
    case WM_DOWNLOAD_COMPLETE:
        if (m_pAdFetch && m_pAdFetch->OnDownloadComplete(m_hWnd, wParam, lParam))
            return 0;
        return m_pVersionCheck ? m_pVersionCheck->OnUpdateCheck(this, lParam) : 0;
    case WM_LOGIN_CANCEL:
        OnCancel();
        return 0;
    case WM_LOGIN_LANGUAGE:
        OnLanguageChosen(static_cast<int>(wParam));
        return 0;
    case WM_LOGIN_RETRY:
        SetTimer(TIMER_RETRY, kRetryDelayMs, nullptr);
        return 0;
    case WM_LOGIN_PROGRESS:
        return OnLoginProgress(wParam, lParam,
                               (wParam == 0 || wParam == 1) ? reinterpret_cast<const CString*>(lParam) : nullptr);
    case WM_PHONE_LOGIN_RESULT:
        executelogin(reinterpret_cast<const PhoneLoginResult*>(lParam));
        return 0;
    case WM_BIND_REAL_RESULT:
    case WM_BIND_DEMO_RESULT:
        OnBindResult(wParam, reinterpret_cast<const BindResult*>(lParam));
        return 0;
    case WM_LOGIN_TRADE_LIST:
        return OnTradeServerList(reinterpret_cast<const ServerListReply*>(lParam));
    case WM_LOGIN_MARKET_LIST:
        return OnMarketServerList(reinterpret_cast<const ServerListReply*>(lParam));
    case WM_LOGIN_ACCOUNT_TRADE_LIST:
        return OnAccountTradeServerList(reinterpret_cast<const ServerListReply*>(lParam));
    case WM_LOGIN_DELETE_ACCOUNT:
        OnDeleteAccount(static_cast<int>(wParam));
        return 0;
    case WM_LOGIN_ACCOUNT_SELECTED:
        OnAccountSelected();
        return 0;
    case WM_LOGIN_AD_PICTURE:
        if (wParam == kLoginAdPosition) {
            AdPictureStore::GetInstance().GetLocalPicturePath(kLoginAdPosition, CConfig::GetInstance()->m_bDemo,
                                                              m_strAdTitle, m_strAdLink, m_strAdFile);
            InvalidateRegion(REGION_AD);
        }
        return 0;
    case WM_LOGIN_RESTORE_INPUTS:
        if (CWnd* list = GetDlgItem(static_cast<int>(IDC_HIDDEN_LIST)))
            list->ShowWindow(SW_HIDE);
        if (m_pCmbAccount && m_pCmbAccount->m_hWnd)
            m_pCmbAccount->ShowWindow(SW_SHOW);
        if (m_editPassword.m_hWnd)
            m_editPassword.ShowWindow(SW_SHOW);
        HideLinkStatics();
        Invalidate();
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_ACCOUNT && HIWORD(wParam) == CBN_SELCHANGE) {
            OnAccountSelected();
            return 0;
        }
        if (LOWORD(wParam) == IDC_ACCOUNT && HIWORD(wParam) == CBN_EDITCHANGE) {
            OnAccountEdited();
            return 0;
        }
        if (LOWORD(wParam) == IDC_REMEMBER && HIWORD(wParam) == BN_CLICKED) {
            OnRememberClicked();
            return 0;
        }
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
