#pragma once

// The main frame and the main view as the windows of the subsystems reach them, without the frame's classes:
// CMainFrame implements IMainFrame and CMainView implements IMainView. The frame is found as the application's
// main window, the main view as the frame's view or as a business window's parent. Interface thread only.

#include "platform/String.h"
#include "platform/Types.h"

class CBusinessWndTree;
class CTradeComboboxEx;
class CWnd;

class IMainView {
public:
    virtual CWnd* GetViewWnd() = 0;
    virtual CBusinessWndTree& GetTree() = 0;
    // The product nCodeId in the view's windows (bKeepList: the quote list keeps its page).
    virtual void ShowSymbol(int nCodeId, int bKeepList) = 0;
    // The windows that show products' names take the current name mode.
    virtual void RefreshSymbolViews() = 0;
    virtual BOOL LoadLangMainMenu() = 0;
    virtual void RefreshFrameLayout() = 0;

protected:
    ~IMainView() = default;
};

class IMainFrame {
public:
    // The application's main window when it is the main frame; null otherwise.
    static IMainFrame* Get();

    virtual CWnd* GetFrameWnd() = 0;
    // The main view; null before the frame made it.
    virtual IMainView* GetView() = 0;
    virtual void ApplyUserTheme() = 0;
    virtual void ApplyChartMode() = 0;
    virtual void ShowReLoginDlg(const CString& strText) = 0;
    // The title bar's account-switch text again, when the bar has its window.
    virtual void UpdateAccountSwitchText() = 0;
    // The status bar's time-zone box.
    virtual CTradeComboboxEx& GetZoneBox() = 0;

protected:
    ~IMainFrame() = default;
};

// The session controller ended the session: the login window comes back with the text.
void PromptReLogin(const CString& strText);
