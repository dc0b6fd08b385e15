// The login window's click, its input checks, the three kinds of login and the replies of the account centre.

#include <cstdlib>
#include <ctime>

#include "login/SpeedTestInterface.h"
#include "core/AppDir.h"
#include "core/Cipher.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/IniFile.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "marketdata/StockPublic.h"
#include "localdb/RudevaVidov.h"
#include "login/BackOfficeApi.h"
#include "login/DlgConfirmPwd.h"
#include "login/DlgLogin.h"
#include "login/Logic.h"
#include "marketdata/Data.h"
#include "marketdata/State.h"
#include "platform/Desktop.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "platform/WinApp.h"
#include "speedtest/TestServerPerformance.h"
#include "tradedata/TradeData.h"
#include "ui/skin/ChoiceBox.h"
#include "ui/skin/DlgMessage.h"
#include "ui/skin/NewComboBox.h"

namespace {

constexpr UINT kTextEmptyAccount = 59998;
constexpr UINT kTextEmptyPassword = 59995;
constexpr UINT kTextChoiceMessage = 64651;
constexpr UINT kTextChoiceSecond = 43126;
constexpr UINT kTextChoiceReal = 7160;
constexpr UINT kTextChoiceDemo = 7163;
constexpr UINT kTextAccountRefused = 64678;
constexpr UINT kTextStatus2048 = 26060;
constexpr UINT kTextStatus512 = 64654;
constexpr const char16_t* kWatchBlock = u"自选板块";
constexpr const char16_t* kVisitorFile = u"config/visitor.ini";

std::string Ansi(const CString& text) {
    return CStringToAnsi(text);
}

} // namespace

// Read from visitor.ini under the application folder at each call. CheckData treats an empty
// result as no visitor account, and LoadRememberedAccounts uses the name to keep that account out
// of the list.
CString GetVisitorAccount() {
    return IniReadString(GetAppDir() + kVisitorFile, u"Visitor", u"Account");
}

CString GetVisitorPassword() {
    return IniReadString(GetAppDir() + kVisitorFile, u"Visitor", u"Password");
}

// Returns 1 only when the trimmed account and password are both non-empty and the account passes
// IsSafeFolderName. A typed visitor account returns 0 with no status text, since that login enters
// through OnLoginClick's visitor branch, which skips this method.
int CDlgLogin::CheckData() {
    const CString visitor = GetVisitorAccount();
    if (!visitor.IsEmpty() && m_strAccount == visitor)
        return 0;
    // Clears what an earlier visitor click set, so an ordinary login is not taken for a visitor's.
    CState::GetInstance()->m_bVisitorLogin = 0;
    m_strAccount.Trim();
    if (m_strAccount.IsEmpty()) {
        SetStatusText(LoadLangText(kTextEmptyAccount));
        EnableLoginControls(0);
        if (m_pCmbAccount && m_pCmbAccount->m_hWnd)
            m_pCmbAccount->SetFocus();
        return 0;
    }
    // The account becomes a folder, file and database name: a name the shared check refuses stops here.
    if (!IsSafeFolderName(m_strAccount)) {
        WriteLog(1, u"Login CheckData: account name refused (not usable as a folder name)");
        SetStatusText(LoadLangText(kTextEmptyAccount));
        EnableLoginControls(0);
        return 0;
    }
    m_strPassword.Trim();
    if (m_strPassword.IsEmpty()) {
        CString text = LoadLangText(kTextEmptyPassword);
        // New skin only: every CR LF pair becomes one blank, so "a\r\nb" reads "a b" on the single
        // status line.
        if (m_bNewSkin)
            text.Replace(u"\r\n", u" ");
        SetStatusText(text);
        EnableLoginControls(0);
        if (m_editPassword.m_hWnd)
            m_editPassword.SetFocus();
        return 0;
    }
    return 1;
}

// Settles account, environment and start server, prepares the user database, then takes one of two
// ways. A mobile number is sent to the account centre and executelogin goes on from the reply;
// another name goes through _startlogin at once, followed by BeginLogin.
LRESULT CDlgLogin::OnLoginClick(WPARAM wParam) {
    CConfig* config = CConfig::GetInstance();
    config->LoadTradeServers();
    config->GetBarfeedLogLevel();
    g_nLogLevel = config->m_nClientLogLevel;
    WriteLog(1, u"[login]: OnLoginClick begin");
    // A click during a running login ends here, before the fields are read, a server is drawn or a
    // database is opened.
    if (m_bBusy)
        return 0;
    DWORD major = 0, minor = 0;
    GetKernelVersion(&major, &minor);
    WriteLog(1, u"LocalInfo: osver=%d.%d.%d.%d[%s], CurDir=[%s]", static_cast<int>(major), static_cast<int>(minor), 0,
             2, u"", GetAppDir().GetString());

    UpdateData(TRUE);
    if (m_pCmbAccount && m_pCmbAccount->m_hWnd)
        m_pCmbAccount->GetWindowText(m_strAccount);
    if (wParam == LOGIN_CLICK_VISITOR) {
        // The one place a visitor login is marked; every reader (trading, panes, tickets, the market login name,
        // the hand-over) looks at this flag.
        CState::GetInstance()->m_bVisitorLogin = 1;
        m_strAccount = GetVisitorAccount();
        m_strPassword = GetVisitorPassword();
        m_bDemo = 1;
    } else if (!CheckData()) {
        WriteLog(1, u"Login CheckData return!");
        return 0;
    }
    SetStatusText(CString());

    // A first value from the window's own choice. For an account number it is replaced below by
    // what IsDemoAccountNumber answers; for a mobile number it stands until the reply is handled.
    config->m_bDemo = static_cast<BYTE>(m_bDemo ? 1 : 0);
    if (g_pTestServerPerformance)
        g_pTestServerPerformance->SetDemo(m_bDemo ? 1 : 0);

    CStockPublic::GetInstance()->LoadColumnTitles();
    CData::GetInstance()->m_zixuan.AddBlock(kWatchBlock);

    m_nServerCount = config->m_nTradeServerCount;
    if (m_nServerCount > 1) {
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        // The start server counts from 1: with 3 servers the remainder 0 to 2 becomes 1 to 3. One
        // server or none gives 1.
        m_nStartServer = std::rand() % m_nServerCount + 1;
    } else {
        m_nStartServer = 1;
    }
    m_bQuoteTestStarted = 0;
    config->m_bUseBackupTradeList = 0;
    config->m_nSchemeId = 0;

    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, 0, 0);
    CState::GetInstance()->m_nTradeReconnect = 0;

    // A mobile number is not the account's own name, so no database is opened under it here;
    // executelogin opens one once the reply has named the account.
    const bool isMobile = IsMobileNumber(m_strAccount);
    CTradeData::GetInstance()->LoadTradeSetting();
    CRudevaVidov* db = CRudevaVidov::GetInstance();
    if (!m_strAccount.IsEmpty() && !isMobile && db)
        db->OpenDb(m_strAccount);
    // A true answer means the database is outdated. The order is close, delete, open again, then
    // write the version under 105, and the write happens only if the opening succeeded.
    if (!isMobile && db && config->CheckUserDbVersion()) {
        db->CloseDb();
        db->DelUserDb();
        // A fresh database takes the outdated one's place at once, marked with the current version: without it
        // every write of the session would fail and the next login would discard the database again.
        const std::vector<unsigned char> version = IntToBlob(config->m_nUserDbVersion);
        if (db->OpenDb(m_strAccount))
            db->SavUserConfigParamBlobInfo(105, version.data(), static_cast<int>(version.size()));
    }

    logic* pLogic = logic::GetInstance();
    // Keeps the low byte: 1 stays 1, 257 becomes 1 and 256 becomes 0. A missing setting gives 1.
    pLogic->m_nCompanyId = CClientConfig::GetInstance()->GetIniInt(u"CONFIGVALUE", u"login-companyid", 1) & 0xFF;
    if (!CState::GetInstance()->m_bVisitorLogin)
        pLogic->m_strEnteredName = Ansi(m_strAccount);
    CBackOfficeApi::GetInstance()->LoadAddresses();

    if (isMobile) {
        pLogic->SetLoginInfo(m_strAccount, CString(), m_strPassword, 1, 1);
        EnableLoginControls(1);
        WriteLog(1, u"[realdemo] login::IsPhoneNumber %s", m_strAccount.GetString());
        pLogic->BeginLogin(Ansi(m_strAccount), Ansi(m_strPassword), m_hWnd);
        return 0;
    }
    const bool demo = IsDemoAccountNumber(m_strAccount);
    WriteLog(1, u"[realdemo] login::IsAccountNumber %s, env=%s", m_strAccount.GetString(), demo ? u"demo" : u"real");
    config->m_bDemo = static_cast<BYTE>(demo ? 1 : 0);
    if (g_pTestServerPerformance)
        g_pTestServerPerformance->SetDemo(demo ? 1 : 0);
    pLogic->SetLoginMode(0, pLogic->GetPhone());
    pLogic->SetLoginInfo(CString(), m_strAccount, m_strPassword, demo ? 0 : 1, 0);
    // Copies are needed because _startlogin takes references and assigns m_strAccount and
    // m_strPassword itself. Passing the members would let its new name replace the account that
    // BeginLogin sends afterwards.
    const CString account = m_strAccount, password = m_strPassword;
    _startlogin(demo ? 0 : 1, account, password);
    pLogic->BeginLogin(Ansi(account), Ansi(password), m_hWnd);
    WriteLog(1, u"[login]: OnLoginClick end");
    return 0;
}

// The common last step of OnLoginClick, executelogin and OnBindResult. Each calls SetLoginMode
// beforehand, and m_nLoginByPhone decides here whether the phone number or the given account
// becomes the login name. Controls, members and configuration are filled before the state moves to
// LS_START_TRADE.
void CDlgLogin::_startlogin(int bReal, const CString& strAccount, const CString& strPassword) {
    WriteLog(1, u"[realdemo] login::_startlogin breal=%d, account=%s", bReal, strAccount.GetString());
    logic* pLogic = logic::GetInstance();
    const CString name = pLogic->m_nLoginByPhone ? pLogic->GetPhone() : strAccount;
    if (m_pCmbAccount && m_pCmbAccount->m_hWnd)
        m_pCmbAccount->SetWindowText(name);
    if (m_editPassword.m_hWnd)
        m_editPassword.SetWindowText(strPassword);
    m_strAccount = name;
    m_strPassword = strPassword;
    CConfig* config = CConfig::GetInstance();
    config->m_bDemo = static_cast<BYTE>(bReal ? 0 : 1);
    // The new skin takes the painted mark; the classic skin takes the check box, or 0 when that
    // has no window.
    const int remember = m_bNewSkin ? m_bRememberMark : (m_chkRemember.m_hWnd ? m_chkRemember.GetCheck() : 0);
    if (config->SetLoginAccount(name, EncryptString(strPassword), remember) != LOGIN_ACCOUNT_SET) {
        // Nothing of this name is opened or written.
        SetStatusText(LoadLangText(kTextEmptyAccount));
        EnableLoginControls(0);
        return;
    }
    config->LoadDefaultServers();
    CTradeData::GetInstance()->LoadTradeSetting();
    config->m_bLoginFromBackup = 0;
    OnTypeStates(LS_START_TRADE);
}

// Handles a reply in three stages: a non-zero result, then the situation code, then the status. A
// login starts only when no stage has returned or refused; a null reply just releases the
// controls.
void CDlgLogin::executelogin(const PhoneLoginResult* pResult) {
    if (!pResult) {
        EnableLoginControls(0);
        return;
    }
    const PhoneLoginResult& r = *pResult;
    const CString account = AnsiToCString(r.account);
    const CString password = AnsiToCString(r.password);
    WriteLog(1, u"[realdemo] login::executelogin status=%d", r.status);
    logic* pLogic = logic::GetInstance();
    CConfig* config = CConfig::GetInstance();

    if (r.result != 0) {
        const CString phone = pLogic->GetPhone();
        CString text;
        if (!r.errorCode.empty())
            text = logic::GetErrorText(r.errorCode, r.errorMessage);
        if (!text.IsEmpty()) {
            EnableLoginControls(0);
            ShowMessageBox(text);
            return;
        }
        // Reached when no error text was found, so the user picks the environment. Choice 1 is
        // real and 2 is demo: choice 2 gives real 0 and m_bDemo 1. Any other answer ends the
        // attempt.
        const int choice = ShowChoiceBox(LoadLangText(kTextChoiceMessage), LoadLangText(kTextChoiceSecond), this,
                                         LoadLangText(kTextChoiceReal), LoadLangText(kTextChoiceDemo));
        if (choice == 1 || choice == 2) {
            const int real = choice == 1 ? 1 : 0;
            config->m_bDemo = static_cast<BYTE>(real ? 0 : 1);
            pLogic->SetLoginInfo(phone, account, password, real, 1);
            pLogic->SetLoginMode(1, phone);
            _startlogin(real, phone, password);
        } else {
            EnableLoginControls(0);
        }
        return;
    }

    int real = r.envReal;
    switch (r.situation) {
    case 4103:
    case 4105:
    case 4107:
        // Unless both accounts match, the confirm dialog is shown and this method returns without
        // starting a login, whichever button closed it. Only a cancelled dialog releases the
        // controls here.
        if (!(r.realMatch && r.demoMatch)) {
            if (!ConfirmPassword(r.situation, AnsiToCString(r.realAccount), AnsiToCString(r.demoAccount))) {
                EnableLoginControls(0);
                SetStatusText(CString());
            }
            return;
        }
        break;
    case 4108:
    case 4114:
        if (r.realMatch && r.demoMatch) {
            // With both matches the real environment is used, whatever envReal said.
            real = 1;
            break;
        }
        EnableLoginControls(0);
        ShowMessageBox(LoadLangText(kTextAccountRefused), MB_ICONWARNING, m_hWnd);
        return;
    case 4110:
    case 4112:
    case 4113:
        EnableLoginControls(0);
        ShowMessageBox(LoadLangText(kTextAccountRefused), MB_ICONWARNING, m_hWnd);
        return;
    default:
        break;
    }

    switch (r.status) {
    case 2048: {
        EnableLoginControls(0);
        CString text;
        text.Format(u"%s %s", LoadLangText(kTextStatus2048).GetString(), AnsiToCString(r.errorCode).GetString());
        SetStatusText(text);
        break;
    }
    case 4096:
        EnableLoginControls(0);
        ShowMessageBox(LoadLangText(kTextAccountRefused), MB_ICONWARNING, m_hWnd);
        break;
    case 512:
        EnableLoginControls(0);
        SetStatusText(LoadLangText(kTextStatus512));
        break;
    default: {
        const CString phone = pLogic->GetPhone();
        pLogic->SetLoginInfo(phone, account, password, real, r.byPhone);
        // Mode 0 is set before _startlogin. The database is opened for a phone login because
        // OnLoginClick skipped that step for a mobile number.
        pLogic->SetLoginMode(0, phone);
        if (r.byPhone)
            if (CRudevaVidov* db = CRudevaVidov::GetInstance())
                db->OpenDb(account);
        _startlogin(real, account, password);
        break;
    }
    }
}

// Starts the login only for wParam 0 with a result. A failure shows the message followed directly
// by its code; without a result the status line stays as it was.
void CDlgLogin::OnBindResult(WPARAM wParam, const BindResult* pResult) {
    if (wParam == 0 && pResult) {
        logic* pLogic = logic::GetInstance();
        const CString phone = pLogic->GetPhone();
        const CString customer = AnsiToCString(pResult->customerNumber);
        const CString password = AnsiToCString(pResult->password);
        pLogic->SetLoginInfo(phone, customer, password, pResult->isReal, 1);
        pLogic->SetLoginMode(0, phone);
        _startlogin(pResult->isReal, customer, password);
        return;
    }
    EnableLoginControls(0);
    if (pResult)
        SetStatusText(AnsiToCString(pResult->errorMessage) + AnsiToCString(pResult->errorCode));
}

// Only fills in the window; no login is started. A language other than zh_CN selects type 1, and
// passing false takes SetLanguage instead of ChooseLanguage.
void CDlgLogin::ApplyUrlSchemeLogin(const CString& strLanguage, const CString&, const CString& strAccount,
                                    const CString& strPassword) {
    OnLanguageChosen(strLanguage == u"zh_CN" ? 0 : 1, false);
    if (m_pCmbAccount && m_pCmbAccount->m_hWnd)
        m_pCmbAccount->SetWindowText(strAccount);
    if (m_editPassword.m_hWnd)
        m_editPassword.SetWindowText(strPassword);
    m_strAccount = strAccount;
    m_strPassword = strPassword;
}

// TRUE only when the dialog closes with OK. The real account comes first except in situation 4107.
BOOL CDlgLogin::ConfirmPassword(int nSituation, const CString& strRealAccount, const CString& strDemoAccount) {
    CDlgConfirmPwd dlg(this);
    dlg.SetRealAccount(strRealAccount);
    dlg.SetDemoAccount(strDemoAccount);
    dlg.m_nSituation = nSituation;
    dlg.SetPrompt(0);
    dlg.m_bRealFirst = nSituation == 4107 ? 0 : 1;
    dlg.m_bLoginReal = 1;
    return dlg.DoModal() == IDOK;
}
