#pragma once

// CDlgAd: the picture pop-up (template 143). The session controller creates it hidden with its other windows and
// destroys it with itself; nothing fills its picture or texts or shows it.

#include "platform/Dialog.h"
#include "platform/String.h"

class CDlgAd : public CDialog {
public:
    static constexpr UINT IDD = 143;

    CDlgAd() : CDialog(IDD) {}

    CString m_strText1;
    CString m_strText2;
};
