/*
 * Sizes and centres the pop-up once, but leaves the animation's window to the first paint, which
 * takes its size from the client area.
 */
#include "prefs/DlgWaiting.h"

#include "core/AppDir.h"
#include "platform/WindowDC.h"

BOOL CDlgWaiting::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowPos(nullptr, 0, 0, kSize, kSize, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_gif.LoadImage(GetAppDir() + m_strPicture);
    if (m_gif.GetSafeHwnd())
        ::SetWindowPos(m_gif.GetSafeHwnd(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
    return TRUE;
}

void CDlgWaiting::OnPaint() {
    CPaintDC dc(this);
    // Once the animation has its window this test fails, so later paints create nothing.
    if (!m_gif.GetSafeHwnd() && m_gif.GetImage()) {
        CRect rc;
        GetClientRect(&rc);
        m_gif.Create(this, 0, 0, rc.Width(), rc.Height());
    }
}

void CDlgWaiting::OnOK() {
    ShowWindow(SW_HIDE);
}

void CDlgWaiting::OnCancel() {
    ShowWindow(SW_HIDE);
}
