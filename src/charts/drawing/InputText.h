#pragma once

// CInputText: the text entry of the charts' text tool (template 271): one line of text with its font and
// colour. The caller sets the three members and runs it modally; after IDOK they hold what the user chose. The
// font button opens the font dialog preset with the font and the colour and takes both back on OK. Its face follows
// the skin.

#include "platform/Dialog.h"
#include "platform/Gdi.h"

class CInputText : public CDialog {
public:
    static constexpr UINT IDD = 271;
    static constexpr UINT IDC_TEXT = 1000;
    static constexpr UINT IDC_FONT = 1001;

    explicit CInputText(CWnd* pParent = nullptr);

    CString m_strText;
    LOGFONTW m_logFont{};
    COLORREF m_crColor = RGB(255, 0, 0);

    BOOL OnInitDialog() override;

protected:
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The face and the labels in the skin's colours.
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

private:
    CBrush m_brBack;
};
