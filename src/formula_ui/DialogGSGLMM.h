#pragma once

// CDialogGSGLMM: the modal question for the password of a protected indicator definition (template 154),
// asked before the formula editor opens on it. The caller sets m_strPassword; the dialog ends with IDOK only
// when the typed text equals it exactly (letter case counts), IDCANCEL on Cancel. A wrong password says so
// and the dialog stays open for another try. The edit masks what it shows; the password is only compared,
// never shown, copied out or logged.

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/String.h"

class CDialogGSGLMM : public CDialog {
public:
    static constexpr UINT IDD = 154;
    static constexpr int IDC_PASSWORD = 1000;
    static constexpr int IDC_LABEL = 2049;

    explicit CDialogGSGLMM(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_strPassword; // the definition's password, set by the caller
    CString m_strTyped;    // what was typed into the edit
};
