#pragma once

// CLoginWndManager: the holder of the login phase's windows, so that every part of the program reaches the same
// instances and the exit can destroy them. Four slots in this order: the disclaimer, the login window, a
// reserved one and the connection tip; each window is made on its first request. Once DestroyAll has run and
// the holder was deleted, GetInstance answers null for the rest of the process and no login-phase window is made
// again. Interface thread only.

#include "platform/Wnd.h"

class CDlgLogin;
class CDlgLoginSM;
class CDlgNetTip;

class CLoginWndManager {
public:
    // The holder, made empty on the first call; null once it was destroyed.
    static CLoginWndManager* GetInstance();
    // DestroyAll, then the holder goes and the destroyed flag is set.
    static void DestroyInstance();
    static bool IsDestroyed();

    // The login window, made modeless from template 231 on the first call; null when it cannot be made.
    CDlgLogin* GetLoginDlg();
    // The login window when it exists (nothing is made).
    CDlgLogin* PeekLoginDlg() const { return m_pLoginDlg; }
    // The disclaimer, made modeless from template 232 on the first call; null when it cannot be made.
    CDlgLoginSM* GetLoginSM();
    // The connection tip, made on the first call once the application has a main window (its owner); null
    // before that.
    CDlgNetTip* GetNetTip();
    // Destroys and deletes each window present, in slot order, and empties the slots.
    void DestroyAll();

private:
    CLoginWndManager() = default;
    ~CLoginWndManager();

    CDlgLoginSM* m_pDisclaimer = nullptr;
    CDlgLogin* m_pLoginDlg = nullptr;
    CWnd* m_pReserved = nullptr; // stays empty in this program
    CDlgNetTip* m_pNetTip = nullptr;
};
