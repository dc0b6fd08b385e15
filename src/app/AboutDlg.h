#pragma once

// The About dialog (dialog 100): the client version from config/qdsvr.ini [Version] and a second line, drawn on
// the theme's background, with the skinned OK button at its top right; its words follow the interface language.

#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "ui/skin/PngButtonEx.h"

class CAboutDlg : public CDialog {
public:
    static constexpr UINT IDD = 100;
    CAboutDlg();

    BOOL OnInitDialog() override;
    void OnPaint() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CPngButtonEx m_okButton;
    CString m_strVersion;
    CString m_strSecondLine;
    CFont m_font;
};

// The version line in the interface language, with the number of config/qdsvr.ini [Version] Major, Minor and
// ThirdVer (each 1 when missing).
CString AboutVersionText();
