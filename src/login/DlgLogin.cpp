#include "login/DlgLogin.h"

#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "login/Logic.h"
#include "platform/WindowDC.h"
#include "trading/TradeModule.h"
#include "ui/frame/MainFrame.h"
#include "ui/skin/SkinButtonEx.h"

namespace {

constexpr UINT kTextConnecting = 33656;
constexpr UINT kTextMarketFailed = 33659;
constexpr UINT kTextTradeListExhausted = 33661;
constexpr UINT kTextDictionaryTimeout = 33799;
constexpr UINT kTextMarketTimeout = 10171; // from the text library
constexpr UINT kTextCancel = 33646;
constexpr const char16_t* kLoginCaption = u"登录";
constexpr COLORREF kColourKey = RGB(255, 0, 255);
constexpr COLORREF kStatusColour = RGB(255, 80, 80);
// Where the status line and the buttons sit under the input fields (client pixels).
constexpr int kStatusTop = 152;
constexpr int kStatusHeight = 18;
constexpr int kButtonTop = 176;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 28;

} // namespace

CDlgLogin::CDlgLogin() = default;

CDlgLogin::~CDlgLogin() {
    delete m_pBtnCancel;
}

void CDlgLogin::DoDataExchange(CDataExchange* pDX) {
    DDX_CBString(pDX, IDC_ACCOUNT, m_strAccount);
    DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
}

BOOL CDlgLogin::OnInitDialog() {
    CDialog::OnInitDialog();
    m_cmbAccount.SubclassDlgItem(IDC_ACCOUNT, this);
    m_editPassword.SubclassDlgItem(IDC_PASSWORD, this);
    m_fontStatus.CreateFont(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"宋体");

    CRect rc;
    GetClientRect(&rc);
    const int gap = 16;
    const int left = rc.Width() / 2 - kButtonWidth - gap / 2;
    m_btnLogin.Create(kLoginCaption, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                      CRect(left, kButtonTop, left + kButtonWidth, kButtonTop + kButtonHeight), this, IDC_LOGIN_BUTTON);
    m_pBtnCancel = new CSkinButtonEx;
    const int cancelLeft = left + kButtonWidth + gap;
    m_pBtnCancel->Create(LoadResText(kTextCancel),
                         CRect(cancelLeft, kButtonTop, cancelLeft + kButtonWidth, kButtonTop + kButtonHeight), this);
    ShowLinkStatics();
    EnableLoginControls(0);
    return TRUE;
}

// The three link statics stay hidden in both modes.
void CDlgLogin::ShowLinkStatics() {
    for (UINT id = IDC_LINK_FIRST; id < IDC_LINK_FIRST + 3; ++id)
        if (CWnd* pStatic = GetDlgItem(id))
            pStatic->ShowWindow(SW_HIDE);
}

void CDlgLogin::EnableLoginControls(int bBusy) {
    ShowLinkStatics();
    if (bBusy) {
        m_bAnimating = TRUE;
        m_bBusy = 1;
    } else {
        m_bAnimating = FALSE;
        m_bBusy = 0;
    }
    if (m_btnLogin.m_hWnd)
        m_btnLogin.EnableWindow(!bBusy);
    if (m_cmbAccount.m_hWnd)
        m_cmbAccount.EnableWindow(!bBusy);
    if (m_editPassword.m_hWnd)
        m_editPassword.EnableWindow(!bBusy);
    if (m_hWnd)
        Invalidate();
}

CRect CDlgLogin::GetStatusRect() const {
    CRect rc;
    GetClientRect(&rc);
    return CRect(rc.left + 8, kStatusTop, rc.right - 8, kStatusTop + kStatusHeight);
}

void CDlgLogin::SetStatusText(const CString& strText, int) {
    m_strStatus = strText;
    if (!m_hWnd)
        return;
    const CRect rc = GetStatusRect();
    InvalidateRect(&rc);
    if (m_btnLogin.m_hWnd)
        m_btnLogin.Invalidate();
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
    if (m_cmbAccount.m_hWnd)
        m_cmbAccount.SetFocus();
    EnableLoginControls(0);
    CenterWindow();
}

void CDlgLogin::ResetMainData() {
    if (CMainFrame* pFrame = CMainFrame::GetMainFrame())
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
        const int byPhone = phone.IsEmpty() ? 0 : 1;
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
    default: // progress steps and states nothing in this program sends here
        break;
    }
    return 1;
}

void CDlgLogin::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == TIMER_DICTIONARY) {
        if (m_bQuoteTestStarted)
            OnTypeStates(LS_DICTIONARY_TIMEOUT);
        return;
    }
    if (nIDEvent == TIMER_MARKET) {
        if (m_bQuoteTestStarted)
            OnTypeStates(LS_MARKET_CONNECT_TIMEOUT);
        return;
    }
    CDialog::OnTimer(nIDEvent);
}

void CDlgLogin::OnCancel() {
    // The program ends through the main frame's close handling, as an exit.
    if (CMainFrame* pFrame = CMainFrame::GetMainFrame()) {
        pFrame->m_bExitApp = TRUE;
        pFrame->PostMessage(WM_CLOSE);
    }
}

LRESULT CDlgLogin::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LOGIN_CANCEL:
        OnCancel();
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_LOGIN_BUTTON) {
            PostMessage(WM_LOGIN_CLICK, 0, 0);
            return 0;
        }
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CDlgLogin::OnPaint() {
    CPaintDC dc(this);
    if (m_strStatus.IsEmpty())
        return;
    CRect rc = GetStatusRect();
    CFont* pOld = dc.SelectObject(&m_fontStatus);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kStatusColour);
    dc.DrawText(m_strStatus, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    dc.SelectObject(pOld);
}
