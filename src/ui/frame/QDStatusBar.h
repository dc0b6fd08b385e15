#pragma once

// CQDStatusBar: the main frame's status bar along the bottom (control id 59393). This far it holds its four panes
// (the stretching message area, the connection icon, the clock and the time-zone box) and the name of the current
// layout page (WM_USER+10); the message area, the connection light, the clock and the time-zone box come with the
// status bar's own work.

#include "platform/CommandBars.h"

constexpr UINT WM_STATUSBAR_PAGE_NAME = WM_USER + 10; // lParam: the page name (LPCTSTR)

class CQDStatusBar : public CStatusBar {
public:
    static constexpr int kHeight = 22;
    static constexpr int kIconPaneWidth = 20;
    static constexpr int kZonePaneWidth = 132;

    // The panes; FALSE when the bar has no window.
    BOOL Init();
    // The current layout page's name (the latest page under its text of the language).
    const CString& GetPageName() const { return m_strPageName; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CString m_strPageName;
};
