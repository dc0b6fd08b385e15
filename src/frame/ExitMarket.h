#pragma once

// CExitMarket: the exit confirmation (template 322), modal. DoModal answers IDOK for the confirm button and
// IDCANCEL for the cancel button and for the window's close box. The template's buttons are hidden behind two
// image buttons of the user's theme; the question is drawn beside picture 695 over the theme's background.

#include "platform/Dialog.h"
#include "tradectrl/ImageObj.h"
#include "ui/skin/PngButtonEx.h"

class CExitMarket : public CDialog {
public:
    static constexpr UINT IDD = 322;

    explicit CExitMarket(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CPngButtonEx m_btnOk;
    CPngButtonEx m_btnCancel;
    CFont m_fontText;   // 14 px
    CFont m_fontButton; // 13 px
    CImageObj m_picture;
    // Where the picture was drawn last (client coordinates).
    CRect m_rcPicture;

protected:
    void OnPaint() override;
};
