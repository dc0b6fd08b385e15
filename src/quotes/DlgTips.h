#pragma once

// CDlgTips: the small note the tile host shows over a tile for one second: a plain coloured box with one
// centred line of text. Each show restarts the second; when it runs out the note hides and, when asked to,
// posts WM_USER+1 with code 128 to its parent. Made from dialog template 454 as a hidden child window.
// Interface thread only.

#include "platform/Dialog.h"
#include "platform/String.h"

class CDlgTips : public CDialog {
public:
    static constexpr UINT kTemplateId = 454;
    static constexpr UINT_PTR kHideTimer = 100;
    static constexpr UINT kHideTimerMs = 1000;
    static constexpr WPARAM kHiddenCode = 128;
    static constexpr COLORREF kBackColor = RGB(231, 216, 160);

    // Creates the hidden note under the parent.
    BOOL Create(CWnd* pParent);
    // Shows the text (restarting the second and taking the notify flag) or hides the note.
    void ShowTip(int bShow, const CString& text, int bNotify);
    const CString& GetText() const { return m_strText; }

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnTimer(UINT_PTR nIDEvent) override;

private:
    CString m_strText;
    int m_bNotify = 0;
};
