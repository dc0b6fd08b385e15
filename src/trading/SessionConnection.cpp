// The session controller's connection logic: server lists, the trade and message channels, fail-over to the next
// server and to the backup list, reconnect countdowns, keep-alive and the timers.

#include <cstdlib>
#include <ctime>
#include <memory>

#include "core/AppDir.h"
#include "core/BehaviorStats.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/HttpRequest.h"
#include "core/LogWriter.h"
#include "layout/MainWindows.h"
#include "login/DlgLogin.h"
#include "login/Logic.h"
#include "login/LoginDlg.h"
#include "login/LoginWndManager.h"
#include "marketdata/ServerClock.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/SystemTime.h"
#include "prefs/ProxySetting.h"
#include "session/Commands.h"
#include "session/QdConSession.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgIndent.h"
#include "tradedata/InterfaceSymbol.h"
#include "tradedata/TradeData.h"
#include "trading/BullionTraderDlg.h"
#include "trading/FrameBars.h"
#include "trading/SessionHelpers.h"
#include "trading/TradeEntryHelpers.h"
#include "trading/TradeMessages.h"
#include "trading/TradeModule.h"
#include "ui/skin/DlgMessage.h"
#include "ui/skin/SkinButton.h"

namespace {

// Channel 0 is the trade channel and channel 1 the message channel. SectionOf maps them to these
// two sections of the server files.
constexpr const char16_t* kTradeSection = u"QDGAMESVR";
constexpr const char16_t* kMessageSection = u"QDMARKETSVR";
// Stands in when a host key is missing. Together with port 0 it marks an entry that must not be
// dialled, so a gap in the numbering counts as a failed server and does not stop the search.
constexpr const char16_t* kNoHost = u"0.0.0.0";

constexpr UINT kTextRetrying = 12021;
constexpr UINT kTextCountdown = 12024;
constexpr UINT kTextLoggedOut = 12027;
// OnKickOut picks among these three: codes 1 and 2 give the first, code 3 the second, any other
// code the third.
constexpr UINT kTextKickedSameAccount = 26012;
constexpr UINT kTextKickedDisabled = 62576;
constexpr UINT kTextKickedOther = 60027;
constexpr UINT kTextTradeWindowsClosed = 65303;

// Result codes of the login with a path of their own.
constexpr int kResultLoggedElsewhere = 14;
// This refusal disarms the automatic reconnect in OnLoginResult, so no countdown follows it.
constexpr int kResultNoReconnect = 36;

constexpr int kLoginInfoLength = 1177; // logged with the login reply, as the record's length
// Slept on the calling thread before Disconnect when a login is pending or complete; after a trade
// login it lies between the logout and the disconnect.
constexpr DWORD kDisconnectPauseMs = 20;
constexpr UINT kDeviceReportDelayMs = 10;
// OnLoginResult starts this timer and its first tick kills it, so it gives one extra position
// request about three seconds after login.
constexpr UINT kPositionRefreshMs = 3000;
constexpr UINT kApplyUserThemeDelayMs = 300; // after the top bar took the new login

// Progress states of the login window.
enum {
    // The values go unchanged to ReportLoginState, so the login side must agree with them; a
    // renumbering here has to be matched there.
    PROGRESS_START = 0,
    PROGRESS_RESET = 1,
    PROGRESS_CONNECTING = 2,
    PROGRESS_CONNECTED = 3,
    PROGRESS_FAILED = 4,
    PROGRESS_LOGIN_SENT = 5,
    PROGRESS_LOGGED_IN = 6,
    PROGRESS_REFUSED = 7,
    PROGRESS_TIMEOUT = 9,
    PROGRESS_KICKED = 11,
    PROGRESS_WAITING = 13
};

// Any channel other than 0 reads the message section.
const char16_t* SectionOf(int nChannel) {
    return nChannel == 0 ? kTradeSection : kMessageSection;
}

// The server count of a section: a missing key counts as 1, anything below 0 as 0 (no server).
int ReadCount(const char16_t* section, const CString& strFile) {
    const int count = static_cast<int>(GetPrivateProfileInt(section, u"count", 1, strFile));
    return count < 0 ? 0 : count;
}

struct ServerEntry {
    CString strHost;
    std::uint16_t nPort = 0;
    bool IsEmpty() const { return strHost == kNoHost && nPort == 0; }
};

// Keys are numbered from 1, so index 2 reads host2 and port2. Nothing here checks the index
// against the count; a number without keys comes back as an empty entry.
ServerEntry ReadEntry(int nChannel, const CString& strFile, int nIndex) {
    ServerEntry entry;
    CString key;
    key.Format(u"host%d", nIndex);
    entry.strHost = GetPrivateProfileString(SectionOf(nChannel), key, kNoHost, strFile);
    key.Format(u"port%d", nIndex);
    // For a message server, a missing port and a port written as 0 look the same, and both fall
    // back to the shared key.
    int port = static_cast<int>(GetPrivateProfileInt(SectionOf(nChannel), key, 0, strFile));
    // The message servers share one "port" key.
    if (port == 0 && nChannel == 1)
        port = static_cast<int>(GetPrivateProfileInt(kMessageSection, u"port", 0, strFile));
    // The port has to fit 16 bits, since the cast keeps just the low half of a larger number.
    entry.nPort = static_cast<std::uint16_t>(port);
    return entry;
}

// Channel -1 is used for a report that concerns the whole login and not one channel.
void Progress(int nChannel, int nState, int nCode = 0) {
    WriteLog(3, u"login progress: channel %d, state %d, code %d", nChannel, nState, nCode);
    ReportLoginState(nChannel, nState, nCode);
}

CString Text(UINT nId) {
    return CTextRes::GetInstance()->LoadStringW(nId);
}

} // namespace

// ---- server lists -------------------------------------------------------------------------------------------------

CString CBullionTraderDlg::GetEnvironmentServerFile() const {
    // With the environment "Demo" the path is config/qdsvrDemo.ini under the program directory.
    // The name may be filled in by OnTradeConnected, so the same call can give another file after
    // the first connection than before it.
    if (m_strEnvironment.IsEmpty())
        return CConfig::GetInstance()->GetServerIniPath();
    CString file = GetAppDir();
    file += u"config/qdsvr";
    file += m_strEnvironment;
    file += u".ini";
    return file;
}

CString CBullionTraderDlg::GetServerListFile() const {
    CConfig* pConfig = CConfig::GetInstance();
    // The account's own list counts only until the backup list is switched on. From then on the
    // trade servers come from the environment file, which is how the fail-over in
    // OnAllTradeServersFailed changes lists by setting one flag.
    if (!pConfig->m_bUseBackupTradeList && pConfig->m_bAccountServerList) {
        CString file = GetAppDir();
        file += u"config/";
        file += pConfig->GetUserName();
        file += u"/qdsvr.ini";
        return file;
    }
    return GetEnvironmentServerFile();
}

void CBullionTraderDlg::OpenSession() {
    // The session object is created once and kept for later calls, while the login state below
    // starts over each time. Nothing is connected yet: this ends with the lists loaded and both
    // channels idle.
    if (!m_pSession)
        m_pSession.reset(CQdConSession::Open(this));
    m_pSession->SetTradeData(CTradeData::GetInstance());
    m_nLoginMode = 0;
    m_bReconnectArmed = FALSE;
    m_bKicked = FALSE;
    m_nKickKind = 0;
    LoadServerList();
}

void CBullionTraderDlg::LoadServerList() {
    // The path is remembered because later fail-over steps must index the same file that the count
    // and the start index were taken from.
    m_strTradeListFile = GetServerListFile();
    for (int ch = 0; ch < 2; ++ch) {
        // The states are set to idle without disconnecting anything, so a caller with an open
        // trade connection has to close it first, as ReconnectNow does through Reset.
        m_nState[ch] = CHANNEL_IDLE;
        m_nIndex[ch] = 1;
        m_nTries[ch] = 0;
        m_nCount[ch] = ReadCount(SectionOf(ch), m_strTradeListFile);
    }
    std::srand(GetTickCount());
    // Replaces the message count the loop took from the trade list: message servers are dialled
    // from the environment file, and an account's own list may hold a different number of them.
    m_nCount[1] = ReadCount(kMessageSection, GetEnvironmentServerFile());
    // Starts at a random message server, numbered from 1. With 3 servers and a random value of 7,
    // 7 % 3 + 1 gives server 2.
    m_nIndex[1] = m_nCount[1] > 0 ? std::rand() % m_nCount[1] + 1 : 1;
    // Comes after srand, because the search falls back on a random index when the configured
    // server is not in the list.
    m_nIndex[0] = FindServerIndex(m_strTradeListFile, m_nCount[0]);
}

int CBullionTraderDlg::FindServerIndex(const CString& strListFile, int nCount) {
    // An empty list still gives 1, which keeps the index in its 1-based range; callers check the
    // count before they dial.
    if (nCount <= 0)
        return 1;
    CConfig* pConfig = CConfig::GetInstance();
    for (int i = 1; i <= nCount; ++i) {
        const ServerEntry entry = ReadEntry(0, strListFile, i);
        // Host and port must both match the configured server. The first match wins, so a
        // duplicate further down is never chosen here.
        if (entry.strHost == pConfig->GetTradeServerIp() && entry.nPort == pConfig->m_nTradeServerPort)
            return i;
    }
    return std::rand() % nCount + 1;
}

// ---- connecting ---------------------------------------------------------------------------------------------------

bool CBullionTraderDlg::ConnectEntry(int nChannel, const CString& strFile, int nIndex) {
    const ServerEntry entry = ReadEntry(nChannel, strFile, nIndex);
    // Returns false with the channel state untouched and nothing dialled. No connect result will
    // arrive for such an entry, so the caller has to move on by itself.
    if (entry.IsEmpty())
        return false;
    // Set before Connect, since OnConnectResult drops any result that finds the channel in another
    // state.
    m_nState[nChannel] = CHANNEL_CONNECTING;
    ProxySetting proxy;
    proxy.LoadFrom(GetEnvironmentServerFile());
    // A proxy type outside 0 to 2 in the file is treated as 0.
    const int proxyType = proxy.nType >= 0 && proxy.nType <= 2 ? proxy.nType : 0;
    WriteLog(1, u"Connect IP:%s Port:%d!", entry.strHost.GetString(), static_cast<int>(entry.nPort));
    m_pSession->Connect(nChannel, entry.strHost, entry.nPort, proxyType, proxy.Addr,
                        static_cast<std::uint16_t>(proxy.Port), proxy.Name, proxy.Password);
    if (nChannel == 0)
        Progress(0, PROGRESS_CONNECTING);
    return true;
}

void CBullionTraderDlg::SetLoginModeOfWindow() {
    // DisconnectAll puts the mode back to 0, so a call right after Reset shows mode 0 in the login
    // window. Without a login window the mode is just kept in the member.
    if (m_nLoginMode >= 0 && m_nLoginMode <= 3 && GetTradeLoginDlg())
        GetTradeLoginDlg()->SetLoginMode(m_nLoginMode);
}

LRESULT CBullionTraderDlg::OnStartConnect(WPARAM wParam, LPARAM) {
    // A wParam of 1 asks for a full stop, which also disarms the reconnect; any other value asks
    // for a start.
    if (wParam == 1) {
        Progress(-1, PROGRESS_RESET);
        Reset();
        m_bReconnectArmed = FALSE;
        KillTimer(TIMER_TRADE_COUNTDOWN);
        SetLoginModeOfWindow();
        return 0;
    }
    // A start is taken only from idle. A second request, or a countdown that ends while a connect
    // or login is under way, therefore cannot open another connection.
    if (m_nState[0] != CHANNEL_IDLE)
        return 0;
    ConnectTradeServer();
    return 0;
}

void CBullionTraderDlg::ResetTrade() {
    // Reset comes first because it closes the connection and hides the trade windows; the timer
    // and the login window then follow the idle state.
    Reset();
    m_bReconnectArmed = FALSE;
    KillTimer(TIMER_TRADE_COUNTDOWN);
    if (CLoginDlg* login = GetTradeLoginDlg())
        login->SetLoginMode(0);
    ReportLoginState(-1, 0, 0);
}

void CBullionTraderDlg::ReconnectNow() {
    // Reset closes the channels before LoadServerList marks them idle, and OnStartConnect needs
    // that idle state to go ahead. The lists are read again, so a server chosen in the
    // configuration since the last login is picked up.
    Reset();
    m_bReconnectArmed = FALSE;
    KillTimer(TIMER_TRADE_COUNTDOWN);
    SetLoginModeOfWindow();
    LoadServerList();
    OnStartConnect(0, 0);
}

void CBullionTraderDlg::ConnectTradeServer() {
    m_bKicked = FALSE;
    m_nKickKind = 0;
    // Both countdowns stop here, so neither fires in the middle of the connect that starts now.
    KillTimer(TIMER_TRADE_COUNTDOWN);
    KillTimer(TIMER_MSG_COUNTDOWN);
    if (m_pStatusButton && m_pStatusButton->m_hWnd)
        m_pStatusButton->ShowWindow(SW_HIDE);
    m_nLoginMode = 1;
    if (GetTradeLoginDlg())
        GetTradeLoginDlg()->SetLoginMode(1);
    Progress(0, PROGRESS_START);
    // The server about to be dialled counts as the first try. The fail-over loops raise the number
    // before comparing it with the count, so a list of 3 gets 3 tries in all.
    m_nTries[0] = 1;
    m_nState[0] = CHANNEL_CONNECTING;
    // A list without servers, or an entry "0.0.0.0":0, fails like a refused connect and moves on.
    if (m_nCount[0] <= 0) {
        // Back to idle before the failure path, which may post a new start that OnStartConnect
        // would otherwise ignore.
        m_nState[0] = CHANNEL_IDLE;
        OnAllTradeServersFailed();
        return;
    }
    // An empty entry is handed to the same fail-over that a refused connect takes, and the rest of
    // the list is tried from there.
    if (!ConnectEntry(0, m_strTradeListFile, m_nIndex[0]))
        OnConnectFailed(0);
}

LRESULT CBullionTraderDlg::OnConnectResult(WPARAM wParam, LPARAM lParam) {
    const int ch = static_cast<int>(wParam) & 1;
    // A result that arrives after the channel was stopped, or after it moved on to the login, is
    // dropped. Without this test a late failure would tear down a newer state.
    if (m_nState[ch] != CHANNEL_CONNECTING)
        return 0;
    WriteLog(3, u"OnConnect socket=%d, nCode=%d", ch, static_cast<int>(lParam));
    // An lParam of 0 means connected; anything else starts the fail-over.
    if (lParam != 0)
        OnConnectFailed(ch);
    else if (ch == 0)
        OnTradeConnected();
    else
        OnMessageConnected();
    return 0;
}

void CBullionTraderDlg::OnTradeConnected() {
    Progress(0, PROGRESS_CONNECTED);
    // OnTradeLoginTimeout moves to the next server only from this state, and DisconnectChannel
    // uses it to know that the login timer has to be killed.
    m_nState[0] = CHANNEL_LOGIN_SENT;
    CLoginDlg* pLoginDlg = GetTradeLoginDlg();
    if (pLoginDlg)
        pLoginDlg->ReadCredentials();
    // An environment not yet chosen is fixed from the demo setting at the first connection. Later
    // calls of GetEnvironmentServerFile then use the file of that name.
    CConfig* pConfig = CConfig::GetInstance();
    if (m_strEnvironment.IsEmpty())
        m_strEnvironment = pConfig->m_bDemo ? u"Demo" : u"Real";
    logic* pLogic = logic::GetInstance();
    const bool bPhone = pLogic && pLogic->m_nLoginByPhone;
    CString strName = pLoginDlg ? pLoginDlg->m_strAccount : CString();
    const CString strPassword = pLoginDlg ? pLoginDlg->m_strPassword : CString();
    if (bPhone) {
        // The stored login name carries the prefix 86, while the phone login itself is given the
        // bare number. The message login later sends the stored, prefixed name.
        strName = u"86";
        strName += pLogic->GetPhone();
    }
    CTradeData* pData = CTradeData::GetInstance();
    // Name, password and company are stored before the login goes out, since SendMessageLogin and
    // SendDeviceReport read the login name back from the store.
    pData->SetLoginName(strName);
    pData->SetLoginPassword(strPassword);
    const int companyId = std::atoi(CStringToAnsi(pConfig->GetCompanyId()).c_str());
    if (pLogic)
        pLogic->m_nCompanyId = companyId;
    pData->SetLoginCompanyId(static_cast<std::uint32_t>(companyId));
    m_bListVersionMode = 0;
    m_bSymbolListComplete = 0;
    m_bTradeTimeListComplete = 0;

    ZEP4_USERLOGIN login;
    if (bPhone)
        login.SetPhoneLogin(pLogic->GetPhone(), strPassword);
    else
        login.SetAccountLogin(strName, strPassword);
    char mac[32] = {};
    // A result other than 0 leaves the address field as the record was built; the login goes out
    // all the same.
    if (ReadAdapterAddress(mac, sizeof mac) == 0)
        login.Mac = AnsiToCString(mac);
    login.CompanyId = static_cast<std::uint32_t>(companyId);
    login.LocalTime = static_cast<std::int64_t>(std::time(nullptr));
    m_pSession->Login2(login);
    // Limits the wait for an answer. Both reply handlers kill this timer, and OnTradeLoginTimeout
    // takes over if it fires first.
    SetTimer(TIMER_TRADE_LOGIN, kTradeLoginTimeoutMs);
    Progress(0, PROGRESS_LOGIN_SENT);
}

void CBullionTraderDlg::OnMessageConnected() {
    m_nState[1] = CHANNEL_LOGIN_SENT;
    int webTime[2] = {0, 0};
    CConfig* pConfig = CConfig::GetInstance();
    const CString sid = pConfig->GetWebSid();
    pConfig->GetWebToken(webTime);
    // The message login needs the web session id. While it is empty, a one-second timer looks for
    // it again and sends the login as soon as it is there.
    if (!sid.IsEmpty())
        SendMessageLogin();
    else
        SetTimer(TIMER_MSG_WEB_SESSION, 1000);
    SetTimer(TIMER_MSG_LOGIN, kTradeLoginTimeoutMs);
    KillTimer(TIMER_MSG_COUNTDOWN);
}

void CBullionTraderDlg::SendMessageLogin() {
    CConfig* pConfig = CConfig::GetInstance();
    int webTime[2] = {0, 0};
    pConfig->GetWebToken(webTime);
    // The first element is the low half and the second the high half: {5, 1} gives 4294967301.
    // Both go through an unsigned 32-bit type first, because a negative low half would otherwise
    // be sign-extended and overwrite the high half with ones.
    const std::int64_t loginTime =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(webTime[1])) << 32) |
                                  static_cast<std::uint32_t>(webTime[0]));
    // The message login takes its company id from the client configuration, with 1 as default, and
    // not from the CConfig value used by the trade login.
    const int companyId = CClientConfig::GetInstance()->GetIniInt(u"CONFIGVALUE", u"login-companyid", 1);
    CString company;
    company.Format(u"%d", companyId);
    m_pSession->LoginMsgSvr(1, loginTime, CStringToAnsi(pConfig->GetWebSid()),
                            CStringToAnsi(CTradeData::GetInstance()->GetLoginName()), CStringToAnsi(company),
                            pConfig->m_bDemo ? "demo" : "real");
}

void CBullionTraderDlg::OnConnectFailed(int nChannel) {
    WriteLog(1, u"OnConnect Fail! socket=%d", nChannel);
    // Frees the failed connection and puts the channel back to idle before another server is
    // dialled on it.
    DisconnectChannel(nChannel);
    // The file has to be the one the channel's count was read from: the remembered trade list, or
    // the environment file for the message servers.
    const CString file = nChannel == 0 ? m_strTradeListFile : GetEnvironmentServerFile();
    for (;;) {
        // The index runs round the list from 1. With 3 servers and a start at 2, failures lead to
        // 3, then 1; the next one raises the try count to 4 and ends the loop with the index back
        // at 2.
        m_nIndex[nChannel] = m_nCount[nChannel] > 0 ? m_nIndex[nChannel] % m_nCount[nChannel] + 1 : 1;
        ++m_nTries[nChannel];
        if (m_nTries[nChannel] > m_nCount[nChannel])
            break;
        // An entry "0.0.0.0":0 counts as one more failed server.
        if (ConnectEntry(nChannel, file, m_nIndex[nChannel]))
            return;
    }
    if (nChannel == 1) {
        // The message channel never gives up: it waits for its countdown, and
        // ConnectMessageChannel then starts a new round.
        m_nState[1] = CHANNEL_IDLE;
        m_nMessageCountdown = kMessageCountdownSeconds;
        m_nTries[1] = 0;
        SetTimer(TIMER_MSG_COUNTDOWN, 1000);
        return;
    }
    OnAllTradeServersFailed();
}

void CBullionTraderDlg::OnAllTradeServersFailed() {
    CConfig* pConfig = CConfig::GetInstance();
    // Marked before the cases split, so the flag is set whichever way the login goes on.
    pConfig->m_bTradeListExhausted = 1;
    if (pConfig->m_bUseBackupTradeList) {
        // Reset kills the countdown timer through DisconnectAll, so StartCountdown has to come
        // after it.
        Reset();
        SetLoginModeOfWindow();
        if (m_bReconnectArmed)
            StartCountdown();
        else
            Progress(0, PROGRESS_FAILED, 1); // the backup list failed as well: the user is told
    } else if (pConfig->m_bLoginFromBackup) {
        // The flag must be set before LoadServerList, which chooses the file by it. It also keeps
        // this branch from running twice: when the backup list fails as well, the branch above is
        // taken.
        pConfig->m_bUseBackupTradeList = 1;
        LoadServerList();
        WriteLog(1, u"Login With backini!");
        // The login window restarts connect and login; without one the module connects itself.
        CLoginWndManager* pManager = CLoginWndManager::GetInstance();
        // The login window is looked up without requiring that one exists; a window object without
        // a handle counts as none.
        if (CDlgLogin* pLogin = pManager ? pManager->PeekLoginDlg() : nullptr; pLogin && pLogin->m_hWnd)
            pLogin->OnTypeStates(0);
        else
            PostMessage(WM_TRADE_CONNECT, 0, 0);
    } else if (!m_bReconnectArmed) {
        // No login has completed that could be restored, so the attempt ends here and the failure
        // is reported in place of a countdown.
        Reset();
        SetLoginModeOfWindow();
        Progress(0, PROGRESS_FAILED, 1);
    } else {
        StartCountdown();
    }
}

void CBullionTraderDlg::StartCountdown() {
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    // The cursor position joins the tick count in the seed, so terminals that lose the server
    // together tend to draw different waiting times.
    std::srand(GetTickCount() + cursor.x + cursor.y);
    // Gives 5 to 20 seconds: a random value of 35 leaves 3 after the division by 16, and 5 more
    // make 8.
    m_nTradeCountdown = std::rand() % 16 + 5;
    SetTimer(TIMER_TRADE_COUNTDOWN, 1000);
    if (m_pStatusButton && m_pStatusButton->m_hWnd) {
        m_pStatusButton->SetText(Text(kTextCountdown));
        m_pStatusButton->ShowWindow(SW_SHOW);
    }
    Progress(0, PROGRESS_WAITING);
    Invalidate();
}

void CBullionTraderDlg::StartRetryCountdown() {
    // After a refused or unanswered login the wait is fixed, unlike the random one after a lost
    // connection. The button's text changes here but its visibility does not.
    m_nTradeCountdown = kTradeRetryCountdownSeconds;
    SetTimer(TIMER_TRADE_COUNTDOWN, 1000);
    if (m_pStatusButton && m_pStatusButton->m_hWnd)
        m_pStatusButton->SetText(Text(kTextRetrying));
    Progress(0, PROGRESS_WAITING);
}

// ---- login replies ------------------------------------------------------------------------------------------------

LRESULT CBullionTraderDlg::OnLoginReply(WPARAM wParam, LPARAM lParam) {
    // For the message channel lParam is a plain result code, for the trade channel a pointer to
    // the login record. The channel must be told apart before lParam is read.
    if (wParam == 1) {
        KillTimer(TIMER_MSG_LOGIN);
        if (lParam == 0) {
            m_nState[1] = CHANNEL_LOGGED_IN;
            SetTimer(TIMER_MSG_KEEPALIVE, kKeepAlivePeriodMs);
        } else {
            // The server index is left alone here, so the connect after the countdown goes back to
            // the same message server.
            DisconnectChannel(1);
            m_nState[1] = CHANNEL_IDLE;
            m_nTries[1] = 0;
            m_nMessageCountdown = kMessageCountdownSeconds;
            SetTimer(TIMER_MSG_COUNTDOWN, 1000);
        }
        return 0;
    }
    // The reply is an owned payload, freed by the layer after this returns.
    const auto* pInfo = reinterpret_cast<const LoginUserInfo*>(lParam);
    if (!pInfo)
        return 0;
    const std::uint32_t id = pInfo->id;
    const int result = pInfo->result;
    CTradeData* pData = CTradeData::GetInstance();
    // User and account are stored whatever the result says; a refusal is sorted out further down.
    pData->SetUserFromItem(pInfo->user);
    pData->SetAccountFromItem(pInfo->account);
    KillTimer(TIMER_TRADE_LOGIN);
    if (result == 0) {
        m_nState[0] = CHANNEL_LOGGED_IN;
        SetTimer(TIMER_TRADE_KEEPALIVE, kKeepAlivePeriodMs);
        Progress(0, PROGRESS_LOGGED_IN);
        WriteLog(2, u"OnLogin id(%u) ret(%d) len(%d)", id, result, kLoginInfoLength);
        CInterfaceSymbol::GetInstance()->Clear();
        // KeepMarketLots stays ahead of ClearProducts, because the products are gone from the
        // store afterwards.
        KeepMarketLots();
        pData->ClearProducts();
        // Called once the old symbols and products are cleared, so that nothing it brings in is
        // wiped by that clearing.
        m_pSession->InitLoginInfo();
        return 0;
    }
    // The refusal is reported before Reset closes the connection. The retry countdown below must
    // follow Reset, which would kill its timer.
    Progress(0, PROGRESS_REFUSED, result);
    Reset();
    SetLoginModeOfWindow();
    if (m_bReconnectArmed) {
        StartRetryCountdown();
    } else if (m_pStatusButton && m_pStatusButton->m_hWnd) {
        m_pStatusButton->SetText(Text(kTextLoggedOut));
    }
    Invalidate();
    return 0;
}

void CBullionTraderDlg::OnLoginResult(int nResult, const ZEP4_USERLOGININFO* pInfo) {
    CTradeData* pData = CTradeData::GetInstance();
    // Refusals that come as a simple response carry no account record. The token and account id
    // then keep the values they had.
    if (pInfo) {
        m_strToken = CString(pInfo->token.c_str()).Left(32);
        m_uAccountId = pInfo->AccID;
        m_uLoginGroupId = pInfo->GroupID;
        pData->SetAccountSessionId(m_strToken);
        CBehaviorStats::GetInstance()->SetAccountSession(CStringToAnsi(m_strToken));
        logic* pLogic = logic::GetInstance();
        if (pLogic && pLogic->GetPhone().IsEmpty()) {
            CString phone(pInfo->phone.c_str());
            // Drops leading 8 and 6 characters up to the first other one, so "86139" becomes
            // "139". This runs only when no phone number is held yet.
            while (!phone.IsEmpty() && (phone[0] == u'8' || phone[0] == u'6'))
                phone = phone.Mid(1);
            pLogic->m_strPhone = phone;
        }
        CString account;
        account.Format(u"%u", pInfo->AccID);
        WriteLog(1, u"logininfo : account=%s, token=***", account.GetString());
        if (m_pDlgIndent && m_pDlgIndent->m_hWnd)
            m_pDlgIndent->ClearPane();
        // The ticker's last message belongs to the account logged in before.
        FrameBars::ClearMessageText();
        // The switch is completed only now that the new account's token and id are in place.
        if (m_bSwitching)
            CompleteAccountSwitch();
        if (IMainFrame* frame = IMainFrame::Get(); frame && frame->GetFrameWnd()->m_hWnd) {
            frame->UpdateAccountSwitchText();
            SetTimer(TIMER_APPLY_USER_THEME, kApplyUserThemeDelayMs);
        }
    } else {
        // A refused login ends a pending account switch. The flag is cleared before the message is
        // shown, so nothing handled meanwhile takes the switch as still running.
        if (m_bSwitching) {
            m_bSwitching = 0;
            ShowMessageBox(GetServerRetText(nResult));
        }
    }
    KillTimer(TIMER_TRADE_LOGIN);
    if (nResult != 0) {
        // The logout is sent while the connection is still open. Reset would not send one for a
        // login still awaiting its answer, since DisconnectChannel logs out only from the
        // logged-in state.
        if (nResult == kResultLoggedElsewhere && pData->HasAccount(m_uAccountId))
            m_pSession->LogOut2(m_uAccountId, pData->GetLoginCompanyId());
        Progress(0, PROGRESS_REFUSED, nResult);
        Reset();
        if (nResult == kResultNoReconnect) {
            // Disarmed so that neither this refusal nor a later loss starts a countdown; the user
            // has to log in again.
            m_bReconnectArmed = FALSE;
            m_pSession->LogOut2(pData->HasAccount(m_uAccountId), pData->GetLoginCompanyId());
            m_bKicked = FALSE;
            m_nKickKind = 0;
            SetLoginModeOfWindow();
        } else {
            SetLoginModeOfWindow();
            // Checked after Reset, which ends with the countdown timer killed. An armed session
            // tries again, any other shows the logged-out text.
            if (m_bReconnectArmed)
                StartRetryCountdown();
            else if (m_pStatusButton && m_pStatusButton->m_hWnd)
                m_pStatusButton->SetText(Text(kTextLoggedOut));
        }
        Invalidate();
        return;
    }
    m_nState[0] = CHANNEL_LOGGED_IN;
    SetTimer(TIMER_TRADE_KEEPALIVE, kKeepAlivePeriodMs);
    Progress(0, PROGRESS_LOGGED_IN);
    KeepMarketLots();
    pData->ClearProducts();
    CInterfaceSymbol::GetInstance()->Clear();
    pData->Reset();
    // The flags start over with each completed login, so lists received for an earlier login do
    // not count as loaded.
    m_bSymbolsLoaded = m_bPositionsLoaded = m_bOrdersLoaded = m_bDealsLoaded = m_bMainShown = false;
    SetTimer(TIMER_POSITION_REFRESH, kPositionRefreshMs);
    m_pSession->GetOrderList(0, m_uAccountId, 0);
    m_pSession->GetPositionList(0, m_uAccountId, 0);
    m_pSession->KeepLive(pData->GetUser().nID, 0);
    // From here on a lost trade connection leads to a countdown and a new login. Before this point
    // it leads to the next server in the list.
    m_bReconnectArmed = TRUE;
    ClearWebMessages();
}

// ---- losses and forced logout -------------------------------------------------------------------------------------

LRESULT CBullionTraderDlg::OnChannelLost(WPARAM wParam, LPARAM) {
    const int ch = static_cast<int>(wParam) & 1;
    if (ch == 1) {
        DisconnectChannel(1);
        m_nState[1] = CHANNEL_IDLE;
        m_nMessageCountdown = kMessageCountdownSeconds;
        m_nTries[1] = 0;
        KillTimer(TIMER_MSG_COUNTDOWN);
        // The message channel is brought back only while the trade channel is logged in; otherwise
        // it stays idle with no countdown.
        if (m_nState[0] == CHANNEL_LOGGED_IN)
            SetTimer(TIMER_MSG_COUNTDOWN, 1000);
        return 0;
    }
    WriteLog(1, u"CBullionTraderDlg::OnDisconnect!");
    // The paging state of these lists belongs to the lost connection. It is cleared so that a
    // half-received list is not continued with pages from the next one.
    zep4::CGroupSymbolListAckCmd::ResetPaging();
    zep4::CGroupTradeTimeListAckCmd::ResetPaging();
    if (m_bReconnectArmed) {
        // The connection is gone, so no logout is sent: it would make the session library drop the unanswered
        // orders it sends again after the login back.
        if (m_nState[0] == CHANNEL_LOGGED_IN) {
            // Moving the state back to connecting makes DisconnectChannel, called through Reset,
            // take the branch that disconnects without a logout. That branch does not kill the
            // keep-alive timer, so it is killed here.
            KillTimer(TIMER_TRADE_KEEPALIVE);
            m_nState[0] = CHANNEL_CONNECTING;
        }
        // The reset closes the trade windows, a figure typed into one (the ticket, the close or the stop window)
        // with them: the trader hears why once the reset is done. A window on its result page holds nothing typed.
        // A window whose order is on its way is not lost: the session sends it again after the login back, and the
        // next trade entry brings that window back with its answer.
        const auto typedInto = [](const auto* pDlg) {
            return pDlg && pDlg->m_hWnd && pDlg->IsWindowVisible() && pDlg->m_nState == TICKET_STATE_INPUT;
        };
        // Has to be worked out before Reset, which hides the windows being looked at.
        const bool bTradeWindowShown =
            (typedInto(m_pDlgOdd) || typedInto(m_pDlgPingCang) || typedInto(m_pDlgStopLoseWin)) && NoTradeDialogBusy();
        Reset();
        SetLoginModeOfWindow();
        StartCountdown();
        if (bTradeWindowShown)
            PostMessage(WM_TRADE_WINDOWS_CLOSED, 0, 0);
        return 0;
    }
    // Lost before a login completed: the next server.
    DisconnectChannel(0);
    // The same walk round the list as in OnConnectFailed: an empty entry uses up a try, and the
    // loop ends when the tries exceed the server count.
    for (;;) {
        m_nIndex[0] = m_nCount[0] > 0 ? m_nIndex[0] % m_nCount[0] + 1 : 1;
        ++m_nTries[0];
        if (m_nTries[0] > m_nCount[0])
            break;
        if (ConnectEntry(0, m_strTradeListFile, m_nIndex[0]))
            return 0;
    }
    CConfig* pConfig = CConfig::GetInstance();
    pConfig->m_bTradeListExhausted = 1;
    // The attempt ends here if the backup list is already in use or not allowed. In the remaining
    // case OnAllTradeServersFailed switches to the backup list and starts again.
    if (pConfig->m_bUseBackupTradeList || !pConfig->m_bLoginFromBackup) {
        Reset();
        SetLoginModeOfWindow();
        Progress(0, PROGRESS_FAILED, 1);
    } else {
        OnAllTradeServersFailed();
    }
    return 0;
}

void CBullionTraderDlg::OnKickOut(int nKind, int nCode) {
    WriteLog(1, u"Notify KickOut .code=%d, token=%s", nCode, u"***");
    if (nKind != 1)
        Progress(nKind, PROGRESS_KICKED);
    // Reset clears the kick flag and kind through DisconnectAll, so both must be set after it. The
    // reconnect is disarmed as well, so the terminal does not log itself back in.
    Reset();
    m_bReconnectArmed = FALSE;
    m_bKicked = TRUE;
    m_nKickKind = nCode != 0 ? 2 : 0;
    SetLoginModeOfWindow();
    if (m_pStatusButton && m_pStatusButton->m_hWnd) {
        m_pStatusButton->SetText(Text(kTextLoggedOut));
        m_pStatusButton->ShowWindow(SW_SHOW);
    }
    const UINT text = (nCode == 1 || nCode == 2) ? kTextKickedSameAccount
                      : nCode == 3               ? kTextKickedDisabled
                                                 : kTextKickedOther;
    // The prompt is kept in a member as well as shown at once.
    m_strReLoginPrompt = Text(text);
    WriteLog(1, u"re-login prompt %u", text);
    PromptReLogin(m_strReLoginPrompt);
}

LRESULT CBullionTraderDlg::OnTradeWindowsClosed(WPARAM, LPARAM) {
    TradeModule* module = TradeModule::GetInstance();
    IMainFrame* frame = IMainFrame::Get();
    // In mini mode the mini window is the owner if there is one, otherwise the main frame's
    // window, or none when there is no frame.
    CWnd* working = module->m_bMiniMode && module->m_pMiniModeWnd ? module->m_pMiniModeWnd
                    : frame                                       ? frame->GetFrameWnd()
                                                                  : nullptr;
    // A hidden window is not used as the owner; the message then opens without one.
    const HWND hWorking = working && working->m_hWnd && working->IsWindowVisible() ? working->m_hWnd : nullptr;
    WriteLog(1, u"trade windows closed by the trade drop: the trader is told");
    ShowMessageBox(Text(kTextTradeWindowsClosed), 0, hWorking);
    // The handle is tested again because the window may have been closed or hidden while the
    // message was up. Focus goes back to it only if it is still visible.
    if (CWnd* shown = CWnd::FromHandle(hWorking); hWorking && ::IsWindow(hWorking) && shown->IsWindowVisible()) {
        shown->SetForegroundWindow();
        shown->SetActiveWindow();
    }
    return 0;
}

// ---- disconnecting ------------------------------------------------------------------------------------------------

void CBullionTraderDlg::DisconnectChannel(int nChannel) {
    const int ch = nChannel & 1;
    // Each active state is set to idle before Disconnect, so a connect result that still arrives
    // is ignored. An idle channel skips the switch, but its leftover messages are dropped below
    // all the same.
    switch (m_nState[ch]) {
    case CHANNEL_CONNECTING:
        m_nState[ch] = CHANNEL_IDLE;
        m_pSession->Disconnect(ch);
        break;
    case CHANNEL_LOGIN_SENT:
        // The message channel's timer is reached by adding 1 to the trade channel's id, here and
        // for the keep-alive timers. The ids of each pair must stay consecutive.
        KillTimer(TIMER_TRADE_LOGIN + ch);
        m_nState[ch] = CHANNEL_IDLE;
        ::Sleep(kDisconnectPauseMs);
        m_pSession->Disconnect(ch);
        break;
    case CHANNEL_LOGGED_IN: {
        KillTimer(TIMER_TRADE_KEEPALIVE + ch);
        m_nState[ch] = CHANNEL_IDLE;
        if (ch == 0) {
            CTradeData* pData = CTradeData::GetInstance();
            // The logout needs the open connection, so it comes before the pause and the
            // disconnect. The message channel has no logout.
            m_pSession->LogOut2(pData->HasAccount(m_uAccountId), pData->GetLoginCompanyId());
        }
        ::Sleep(kDisconnectPauseMs);
        m_pSession->Disconnect(ch);
        break;
    }
    default:
        break;
    }
    // What the library posted for this channel before the disconnect is dropped.
    const UINT first = ch == 0 ? WM_TRADE_CHANNEL0_FIRST : WM_TRADE_CHANNEL1_FIRST;
    // The two channels have separate message ranges, so stopping one leaves the other's pending
    // messages in the queue.
    const UINT last = ch == 0 ? WM_TRADE_CHANNEL0_LAST : WM_TRADE_CHANNEL1_LAST;
    MSG msg;
    while (::PeekMessage(&msg, m_hWnd, first, last, PM_REMOVE)) {
    }
    // So are the trade channel's commands still queued in the store (the library queues none of the disconnected
    // connection's after Disconnect): dispatched later, a login's account information arriving just before a stop
    // read as the next start's login, left the channel logged in to no connection and kept that start from
    // connecting.
    if (ch == 0)
        for (zep4::CCmdBase* stale; (stale = CTradeData::GetInstance()->PopCommand()) != nullptr;)
            delete stale;
}

void CBullionTraderDlg::DisconnectAll() {
    // The position refresh of this connection too: asked on the next connection before its login, the server
    // refuses it, and that refusal would fail the next login.
    for (UINT_PTR id : {TIMER_TRADE_SERVER_CLOCK, TIMER_SESSION_CLOCK, TIMER_GET_SERVER_TIME, TIMER_MSG_COUNTDOWN,
                        TIMER_TRADE_COUNTDOWN, TIMER_HOST_VISIBLE, TIMER_POSITION_REFRESH})
        KillTimer(id);
    // Callers run SetLoginModeOfWindow after this to bring the login window to the same mode.
    m_nLoginMode = 0;
    DisconnectChannel(0);
    DisconnectChannel(1);
    m_nTries[0] = m_nTries[1] = 0;
    // Whoever wants to record a kick has to do so after this call, as OnKickOut does.
    m_bKicked = FALSE;
    m_nKickKind = 0;
}

void CBullionTraderDlg::CloseSession() {
    for (UINT_PTR id : {TIMER_TRADE_SERVER_CLOCK, TIMER_SESSION_CLOCK, TIMER_GET_SERVER_TIME})
        KillTimer(id);
    // Without a session there is no channel to close, and DisconnectChannel would have nothing to
    // call on. After Close the object stays held, and OpenSession would use it again.
    if (!m_pSession)
        return;
    DisconnectChannel(0);
    DisconnectChannel(1);
    m_pSession->Close();
}

void CBullionTraderDlg::ConnectMessageChannel() {
    // Counts the first server of a new round, so that OnConnectFailed can walk through the rest of
    // the list.
    m_nTries[1] = 1;
    if (m_nCount[1] <= 0 || !ConnectEntry(1, GetEnvironmentServerFile(), m_nIndex[1])) {
        // No message server to try: wait for the next countdown.
        m_nState[1] = CHANNEL_IDLE;
        m_nMessageCountdown = kMessageCountdownSeconds;
        SetTimer(TIMER_MSG_COUNTDOWN, 1000);
    }
}

void CBullionTraderDlg::Reset() {
    WriteLog(1, u"Reset.");
    HideTradeWindows();
    // Runs before ResetSessionData, since the logout inside still reads the account and the
    // company id. The reconnect flag is left to the callers: those that want no new login clear it
    // themselves.
    DisconnectAll();
    ResetSessionData();
    // The charts' trade lines go with the store's lists (a line held on the pointer is let go); the next login's
    // lists draw them again.
    RebuildChartTradeLines();
}

// ---- keep-alive and timers ----------------------------------------------------------------------------------------

LRESULT CBullionTraderDlg::OnKeepAliveAnswer(WPARAM wParam, LPARAM) {
    const int ch = static_cast<int>(wParam) & 1;
    // SendKeepAlive measures the silence of the channel from this tick.
    m_dwKeepAliveTick[ch] = GetTickCount();
    if (ch == 1)
        m_nMessageCountdown = kMessageCountdownSeconds;
    return 0;
}

void CBullionTraderDlg::SendKeepAlive(int nChannel) {
    if (nChannel == 0)
        m_pSession->KeepLive(CTradeData::GetInstance()->GetUser().nID, 0);
    else
        m_pSession->Keepalive(1);
    // An answer never received (tick 0) never times out.
    const DWORD last = m_dwKeepAliveTick[nChannel];
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 milliseconds.
    if (last != 0 && GetTickCount() - last > kKeepAliveLostMs) {
        WriteLog(4, u"KEEPALIVE timeout DestroySocket");
        // Posted and not called, so the loss is handled after the timer handler has returned.
        PostMessage(nChannel == 0 ? WM_TRADE_LOST : WM_MSG_LOST, nChannel, 0);
    }
}

void CBullionTraderDlg::OnTradeLoginTimeout() {
    if (m_nState[0] == CHANNEL_LOGIN_SENT) {
        // A login without an answer counts against the server like a failed connect, with the same
        // step round the list.
        m_nIndex[0] = m_nCount[0] > 0 ? m_nIndex[0] % m_nCount[0] + 1 : 1;
        ++m_nTries[0];
        if (m_nTries[0] <= m_nCount[0]) {
            // The swallowed login's connection goes; the next server is tried while the timer keeps running.
            DisconnectChannel(0);
            // DisconnectChannel has just killed this timer, so it is set again to cover the next
            // connect. If that connect is still pending when the timer fires, the state is no
            // longer login-sent and the attempt ends as a timeout.
            SetTimer(TIMER_TRADE_LOGIN, kTradeLoginTimeoutMs);
            if (ConnectEntry(0, m_strTradeListFile, m_nIndex[0]))
                return;
        }
    }
    WriteLog(4, u" CBullionTraderDlg::OnTimer DestroySocket");
    DisconnectChannel(0);
    KillTimer(TIMER_TRADE_LOGIN);
    Progress(0, PROGRESS_TIMEOUT);
    // A session that was logged in before tries again after the fixed wait. A first login stops
    // here with the timeout shown.
    if (m_bReconnectArmed) {
        StartRetryCountdown();
        Invalidate();
    }
}

void CBullionTraderDlg::SendDeviceReport() {
    CString base = GetPrivateProfileString(u"log", u"Url", u"", GetAppDir() + u"config/qdclt.ini");
    const std::string url = CStringToAnsi(base) + "/public/app/updateImei";
    const CString version = GetAppDir() + u"config/qdsvr.ini";
    CString versionText;
    // The three numbers are joined without separators, so 1, 2 and 3 give "123". A missing key
    // adds a 0.
    versionText.Format(u"%d%d%d", static_cast<int>(GetPrivateProfileInt(u"Version", u"Major", 0, version)),
                       static_cast<int>(GetPrivateProfileInt(u"Version", u"Minor", 0, version)),
                       static_cast<int>(GetPrivateProfileInt(u"Version", u"ThirdVer", 0, version)));
    const TradeAccountExt& user = CTradeData::GetInstance()->GetUser();
    CString body;
    body.Format(u"{\"phone\":\"%s\",\"loginname\":\"%s\",\"appName\" : \"%s\",\"appVersion\" : \"%s\","
                u"\"deviceType\" : \"Wkst\"}",
                user.GetPhoneText().GetString(), CTradeData::GetInstance()->GetLoginName().GetString(),
                u"zov.oz.eredez", versionText.GetString());
    std::string reply;
    int replyLength = 0;
    // Without a configured base address nothing is sent and -1 is logged. The result goes to the
    // log alone, so a failed report does not disturb the login.
    const int result =
        base.IsEmpty() ? -1
                       : HttpPostJson(nullptr, url.c_str(), CStringToUtf8(body).c_str(), reply, replyLength, 1, 1, 1);
    WriteLog(1, u"Login last log (%d)", result);
}

void CBullionTraderDlg::OnTimer(UINT_PTR nIDEvent) {
    switch (nIDEvent) {
    case TIMER_TRADE_SERVER_CLOCK:
        break;
    case TIMER_GET_SERVER_TIME:
        m_pSession->GetServerTime(0);
        break;
    case TIMER_SESSION_CLOCK:
        // The server time is in seconds here, the session clock takes milliseconds.
        SetSessionClockMs(GetServerTime() * 1000);
        break;
    case TIMER_TRADE_LOGIN:
        OnTradeLoginTimeout();
        break;
    case TIMER_TRADE_COUNTDOWN:
        // The countdown stands still while the trade channel is busy, and ends only from idle, the
        // state OnStartConnect requires.
        if (m_nState[0] != CHANNEL_IDLE)
            break;
        // The value is compared before it is lowered, so a countdown of 5 connects on its fifth
        // tick. The timer is killed first, because the connect may set it again for a new
        // countdown.
        if (m_nTradeCountdown-- == 1) {
            KillTimer(TIMER_TRADE_COUNTDOWN);
            OnStartConnect(0, 0);
        }
        Invalidate();
        break;
    case TIMER_TRADE_KEEPALIVE:
        SendKeepAlive(0);
        break;
    case TIMER_MSG_KEEPALIVE:
        SendKeepAlive(1);
        break;
    case TIMER_MSG_COUNTDOWN:
        --m_nMessageCountdown;
        WriteLog(1, u"### reconnect %d", m_nMessageCountdown);
        if (m_nMessageCountdown <= 0) {
            // Killed before the connect, which sets the same timer again when there is no server
            // to try.
            KillTimer(TIMER_MSG_COUNTDOWN);
            ConnectMessageChannel();
            Invalidate();
        }
        break;
    case TIMER_MSG_WEB_SESSION:
        if (!CConfig::GetInstance()->GetWebSid().IsEmpty()) {
            SendMessageLogin();
            KillTimer(TIMER_MSG_WEB_SESSION);
        }
        break;
    case TIMER_APPLY_USER_THEME:
        // Timers repeat until killed, so this one-time task ends its own timer first.
        KillTimer(TIMER_APPLY_USER_THEME);
        if (IMainFrame* frame = IMainFrame::Get(); frame && frame->GetFrameWnd()->m_hWnd)
            frame->ApplyUserTheme();
        break;
    case TIMER_DEVICE_REPORT:
        KillTimer(TIMER_DEVICE_REPORT);
        SendDeviceReport();
        break;
    case TIMER_HOST_VISIBLE:
        // Polls until the host window exists and is visible, then stops.
        if (GetTradeHostWnd() && ::IsWindowVisible(GetTradeHostWnd()))
            KillTimer(TIMER_HOST_VISIBLE);
        break;
    case TIMER_LIVE_REMINDER:
        OnLiveReminderTimer();
        break;
    case TIMER_POSITION_REFRESH:
        // One request is enough, and DisconnectAll kills this timer too if the connection goes
        // before it fires.
        KillTimer(TIMER_POSITION_REFRESH);
        m_pSession->GetPositionList(0, m_uAccountId, 0);
        break;
    default:
        CDialog::OnTimer(nIDEvent);
        break;
    }
}
