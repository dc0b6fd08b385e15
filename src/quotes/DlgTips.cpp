/*
 * Shows one line of text until a timer or a call with bShow 0 hides it. The hide timer is dropped
 * and set anew at each show, so the latest text gets its full time.
 */
#include "quotes/DlgTips.h"

#include "ui/skin/PublicDraw.h"
#include "core/DataBase.h"
#include "platform/WindowDC.h"
#include "ui/skin/MemDCLy.h"

namespace {
constexpr int kTipFontId = 1;
constexpr int kTextBandHeight = 20;
} // namespace

BOOL CDlgTips::Create(CWnd* pParent) {
    if (!CDialog::Create(kTemplateId, pParent))
        return FALSE;
    ShowWindow(SW_HIDE);
    return TRUE;
}

void CDlgTips::ShowTip(int bShow, const CString& text, int bNotify) {
    m_strText = text;
    if (!GetSafeHwnd())
        return;
    // Hiding early also stops the timer, so the parent then gets no notice.
    KillTimer(kHideTimer);
    if (bShow) {
        Invalidate(TRUE);
        SetTimer(kHideTimer, kHideTimerMs);
        ShowWindow(SW_SHOW);
        m_bNotify = bNotify;
    } else {
        ShowWindow(SW_HIDE);
    }
}

void CDlgTips::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kHideTimer) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    if (m_bNotify)
        if (CWnd* parent = GetParent())
            parent->PostMessage(WM_DATA_NOTIFY, kHiddenCode, 0);
    ShowWindow(SW_HIDE);
    // Windows timers repeat; without this the note would post its notice again every second.
    KillTimer(kHideTimer);
}

void CDlgTips::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    if (rc.IsRectEmpty())
        return;
    CMemDCLy mem(&dc, rc);
    mem.FillSolidRect(&rc, kBackColor);
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextColor(RGB(0, 0, 0));
    CFont* old = mem.SelectObject(CPublicDraw::GetInstance()->GetFont(nullptr, kTipFontId));
    // A 20-pixel band around the middle: a client height of 40 gives 10 to 30.
    CRect band(rc.left, rc.Height() / 2 - kTextBandHeight / 2, rc.right, rc.Height() / 2 + kTextBandHeight / 2);
    mem.DrawText(m_strText, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The font is put back before the memory DC is destroyed.
    if (old)
        mem.SelectObject(old);
}
