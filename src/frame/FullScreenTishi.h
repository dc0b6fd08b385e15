#pragma once

// CFullScreenTishi: the hint shown before full-screen mode (template 218), modal. It names the key that leaves
// full screen (the hot key of function 40, "F11" when there is none) and asks whether to show the hint again;
// OK stores that choice as the user's "fullscreen" layout blob of type 6 ("1" or "0" in 128 bytes). The
// template's buttons are hidden behind two image buttons of the user's theme; the hint is drawn over the theme's
// background with the question picture at the hidden static 1062 and the key in red.

#include "platform/Dialog.h"
#include "tradectrl/ImageObj.h"
#include "ui/skin/PngButtonEx.h"

class CFullScreenTishi : public CDialog {
public:
    static constexpr UINT IDD = 218;
    static constexpr int kBlobType = 6;
    static constexpr int kBlobBytes = 128;

    explicit CFullScreenTishi(CWnd* pParent = nullptr);

    // Whether the hint is to be shown: the stored choice, "1" when none can be read.
    static BOOL IsHintWanted();

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

    int m_bAlwaysShow = 1;
    CString m_strKey = u"F11";
    CPngButtonEx m_btnOk;
    CPngButtonEx m_btnCancel;

protected:
    void OnPaint() override;

private:
    // "Press", the key and the rest of the sentence one after the other, a space apart, as one sentence.
    void LayOutSentence();

    CFont m_fontButton;
    CImageObj m_picture;
    CBrush m_brBack; // colour entry 48
};
