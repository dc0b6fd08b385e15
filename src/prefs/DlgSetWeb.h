#pragma once

// CDlgSetWeb: the proxy dialog (template 1577). It shows [SetWeb] of the environment's server file (ProxySetting)
// and writes it to the server files of both environments on OK (which then ends with IDOK) or Apply (which stays
// open): it is opened from the login window, before the login's account decides its environment. Cancel ends with
// IDCANCEL and writes nothing more. Choosing "no proxy" disables the four edits and keeps their texts.
//
// With a proxy type chosen, OK and Apply refuse an empty address or a port outside 1-65535 (the connection takes
// a 16-bit port) with a message and the focus on the field, and write nothing. The password edit is masked.
// Enter and Esc are left to the focused control: neither presses OK nor closes the dialog.
//
// Modal, on its caller's stack; interface thread only.

#include "platform/Dialog.h"

class CDlgSetWeb : public CDialog {
public:
    static constexpr UINT IDD = 1577;
    enum : UINT {
        IDC_TYPE = 993,
        IDC_USER = 986,
        IDC_ADDR = 1310,
        IDC_PORT = 1312,
        IDC_PASSWORD = 1313,
        IDC_OK = 1314,
        IDC_CANCEL = 1315,
        IDC_APPLY = 1316,
        IDC_RADIO_BROWSER = 1317,
        IDC_RADIO_CUSTOM = 1318,
        IDC_TYPE_LABEL = 1319,
        IDC_ADDR_LABEL = 1320,
        IDC_PORT_LABEL = 1321,
        IDC_USER_LABEL = 1051,
        IDC_PASSWORD_LABEL = 1323,
    };
    static constexpr int kPortMaxChars = 5;

    explicit CDlgSetWeb(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* pDX) override;

    void LoadTexts();
    void LoadSettings();
    // Checks the fields and writes the six keys; FALSE (nothing written) when a field is refused.
    BOOL SaveSettings();
    void UpdateProxyFields();

    // The text of a refused field: 0 when the fields may be saved, else the text number shown. Only the two proxy
    // types (1 and 2) are checked.
    static UINT CheckProxyFields(int nType, const CString& strAddr, const CString& strPort);

    CComboBox m_cmbType;
    CEdit m_editAddr;
    CEdit m_editPort;
    CEdit m_editUser;
    CEdit m_editPassword;
    int m_nWebType = 0; // the radio group of 1317: 0 the browser's settings, 1 custom settings

    static constexpr UINT kTextNoAddress = 64740;
    static constexpr UINT kTextBadPort = 64741;
};
