/*
 * Reaches the main frame and application by dynamic_cast; the re-login prompt marks the data
 * source disconnected even when no main frame exists.
 */
#include "layout/MainWindows.h"

#include "marketdata/State.h"
#include "platform/WinApp.h"

IMainFrame* IMainFrame::Get() {
    return dynamic_cast<IMainFrame*>(AfxGetMainWnd());
}

IMainApp* IMainApp::Get() {
    return dynamic_cast<IMainApp*>(AfxGetApp());
}

void PromptReLogin(const CString& strText) {
    CState::GetInstance()->m_bDataSourceConnected = false;
    if (IMainFrame* frame = IMainFrame::Get())
        frame->ShowReLoginDlg(strText);
}
