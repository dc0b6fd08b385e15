/*
 * Edits the proxy settings: ProxySetting supplies the stored values, the controls hold them while
 * the dialog is open, and SaveSettings checks them and writes them back under the same section.
 * The index in the type list is itself the stored type, so the order in which LoadTexts fills the
 * list is part of the file format. The list has to be filled before LoadSettings selects in it,
 * and the base OnInitDialog has to run before both, because it attaches the control members.
 */
#include "prefs/DlgSetWeb.h"

#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "platform/Profile.h"
#include "prefs/ProxySetting.h"
#include "ui/skin/DlgMessage.h"

namespace {

constexpr const char16_t* kSection = u"SetWeb";

constexpr UINT kTextCaption = 7978;
constexpr UINT kTextBrowser = 7981;
constexpr UINT kTextCustom = 7984;
constexpr UINT kTextNoProxy = 7987;
constexpr UINT kTextHttp = 8012;
constexpr UINT kTextSocks5 = 7990;
constexpr UINT kTextType = 8015;
constexpr UINT kTextAddr = 7996;
constexpr UINT kTextPort = 7999;
constexpr UINT kTextUser = 8002;
constexpr UINT kTextPassword = 8005;
constexpr UINT kTextOk = 7730;
constexpr UINT kTextCancel = 7956;
constexpr UINT kTextApply = 8009;

constexpr int kMaxPort = 65535;

// Takes the text by value and removes every space in it, not just those at the ends: "O K" becomes
// "OK".
CString WithoutBlanks(CString text) {
    text.Remove(u' ');
    return text;
}

} // namespace

CDlgSetWeb::CDlgSetWeb(CWnd* pParent) : CDialog(IDD, pParent) {}

void CDlgSetWeb::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_TYPE, m_cmbType);
    DDX_Control(pDX, IDC_ADDR, m_editAddr);
    DDX_Control(pDX, IDC_PORT, m_editPort);
    DDX_Control(pDX, IDC_USER, m_editUser);
    DDX_Control(pDX, IDC_PASSWORD, m_editPassword);
    // Maps the radio group that starts at IDC_RADIO_BROWSER to an index, so m_nWebType is the
    // position of the checked button.
    DDX_Radio(pDX, IDC_RADIO_BROWSER, m_nWebType);
}

BOOL CDlgSetWeb::OnInitDialog() {
    CDialog::OnInitDialog();
    LoadTexts();
    LoadSettings();
    return TRUE;
}

void CDlgSetWeb::LoadTexts() {
    SetWindowText(LoadResText(kTextCaption));
    SetDlgItemText(IDC_RADIO_BROWSER, LoadResText(kTextBrowser));
    SetDlgItemText(IDC_RADIO_CUSTOM, LoadResText(kTextCustom));
    SetDlgItemText(IDC_TYPE_LABEL, LoadResText(kTextType));
    SetDlgItemText(IDC_ADDR_LABEL, LoadResText(kTextAddr));
    SetDlgItemText(IDC_PORT_LABEL, LoadResText(kTextPort));
    SetDlgItemText(IDC_USER_LABEL, LoadResText(kTextUser));
    SetDlgItemText(IDC_PASSWORD_LABEL, LoadResText(kTextPassword));
    SetDlgItemText(IDC_OK, WithoutBlanks(LoadResText(kTextOk)));
    SetDlgItemText(IDC_CANCEL, WithoutBlanks(LoadResText(kTextCancel)));
    SetDlgItemText(IDC_APPLY, LoadResText(kTextApply));
    m_cmbType.ResetContent();
    // The position is the value saved as nType: 0 no proxy, 1 HTTP, 2 SOCKS5. New types belong at
    // the end, and CheckProxyFields must learn about them.
    m_cmbType.AddString(LoadResText(kTextNoProxy));
    m_cmbType.AddString(LoadResText(kTextHttp));
    m_cmbType.AddString(LoadResText(kTextSocks5));
    // Limits typing only; a text set by the program can be longer, which is one reason why
    // CheckProxyFields tests the length again.
    m_editPort.LimitText(kPortMaxChars);
}

void CDlgSetWeb::LoadSettings() {
    ProxySetting proxy;
    proxy.Load();
    m_nWebType = proxy.loaded;
    // The custom button is checked whatever was loaded, and both radios are then hidden. The user
    // cannot change the choice, so the UpdateData in SaveSettings reads the custom index back.
    CheckRadioButton(IDC_RADIO_BROWSER, IDC_RADIO_CUSTOM, IDC_RADIO_CUSTOM);
    for (UINT id : {IDC_RADIO_BROWSER, IDC_RADIO_CUSTOM})
        if (CWnd* radio = GetDlgItem(static_cast<int>(id)))
            radio->ShowWindow(SW_HIDE);
    m_cmbType.EnableWindow(TRUE);
    UpdateProxyFields();
    // A stored type the list does not have leaves the list without a selection.
    m_cmbType.SetCurSel(proxy.nType >= 0 && proxy.nType < m_cmbType.GetCount() ? proxy.nType : -1);
    // Selecting from code sends no CBN_SELCHANGE, so the edits have to be brought in line with the
    // new selection by hand.
    UpdateProxyFields();
    m_editAddr.SetWindowText(proxy.Addr);
    CString port;
    port.Format(u"%d", proxy.Port);
    m_editPort.SetWindowText(port);
    m_editUser.SetWindowText(proxy.Name);
    m_editPassword.SetWindowText(proxy.Password);
}

void CDlgSetWeb::UpdateProxyFields() {
    // An empty selection is -1, not 0, and so leaves the edits enabled.
    const BOOL enable = m_cmbType.GetCurSel() != 0;
    for (CEdit* edit : {&m_editAddr, &m_editPort, &m_editUser, &m_editPassword})
        edit->EnableWindow(enable);
}

UINT CDlgSetWeb::CheckProxyFields(int nType, const CString& strAddr, const CString& strPort) {
    // No type chosen (a stored type the list lacks) connects directly, as "no proxy" does.
    if (nType != 1 && nType != 2)
        return 0;
    CString addr = strAddr;
    addr.Trim();
    if (addr.IsEmpty())
        return kTextNoAddress;
    CString port = strPort;
    port.Trim();
    // At most five characters get past this test, so the sum below stays at or under 99999 and
    // cannot overflow an int.
    if (port.IsEmpty() || port.GetLength() > kPortMaxChars)
        return kTextBadPort;
    int value = 0;
    for (int i = 0; i < port.GetLength(); ++i) {
        // Accepts only the digits 0 to 9, which also refuses a sign or a blank inside the number.
        // "08080" passes as 8080, while "0" and "65536" fail the range test at the end.
        if (port[i] < u'0' || port[i] > u'9')
            return kTextBadPort;
        value = value * 10 + (port[i] - u'0');
    }
    return value >= 1 && value <= kMaxPort ? 0 : kTextBadPort;
}

BOOL CDlgSetWeb::SaveSettings() {
    // Fetches the radio index into m_nWebType; the four texts and the type are read straight from
    // their controls below.
    UpdateData(TRUE);
    CString addr, port, user, password;
    m_editAddr.GetWindowText(addr);
    m_editPort.GetWindowText(port);
    m_editUser.GetWindowText(user);
    m_editPassword.GetWindowText(password);
    const int nType = m_cmbType.GetCurSel();
    // The check comes before the first write, so a refusal leaves both files as they were. The
    // nonzero result is also the number of the message text.
    if (const UINT refusal = CheckProxyFields(nType, addr, port)) {
        WriteLog(2, u"proxy settings refused (type %d): %s", nType,
                 refusal == kTextNoAddress ? u"no address" : u"port");
        ShowMessageBox(LoadResText(refusal), MB_ICONWARNING, m_hWnd);
        (refusal == kTextNoAddress ? m_editAddr : m_editPort).SetFocus();
        return FALSE;
    }
    // The dialog is opened before a login, whose environment the account decides only at the click: the proxy is
    // the one of both environments' connections.
    const CString stored = ProxySetting::EncodePassword(password);
    for (const bool bDemo : {true, false}) {
        const CString file = CConfig::GetServerIniPathOf(bDemo);
        CString number;
        number.Format(u"%d", m_nWebType);
        WritePrivateProfileString(kSection, u"nWebType", number, file);
        number.Format(u"%d", nType);
        WritePrivateProfileString(kSection, u"nType", number, file);
        WritePrivateProfileString(kSection, u"Addr", addr, file);
        WritePrivateProfileString(kSection, u"Port", port, file);
        WritePrivateProfileString(kSection, u"Name", user, file);
        WritePrivateProfileString(kSection, u"Password", stored, file);
    }
    return TRUE;
}

BOOL CDlgSetWeb::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // The edits follow the list at once, without waiting for OK or Apply.
    if (id == IDC_TYPE && code == CBN_SELCHANGE) {
        UpdateProxyFields();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        // IDC_OK and IDC_CANCEL are ids of this dialog, not the standard IDOK and IDCANCEL, so the
        // base class would not close the dialog for them.
        case IDC_OK:
            if (SaveSettings())
                EndDialog(IDOK);
            return TRUE;
        case IDC_APPLY:
            // The result is not needed: a refusal has already shown its message and moved the
            // focus, and the dialog stays open either way.
            SaveSettings();
            return TRUE;
        case IDC_CANCEL:
            EndDialog(IDCANCEL);
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CDlgSetWeb::PreTranslateMessage(MSG* pMsg) {
    // Returning before the base call skips the dialog's own key handling, so the key is dispatched
    // to the focused control as an ordinary message. Other keys, such as Tab, still go through the
    // base class.
    if (pMsg && pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
        return FALSE;
    return CDialog::PreTranslateMessage(pMsg);
}
