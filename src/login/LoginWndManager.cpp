/*
 * Makes the login phase's windows on demand and destroys them together. Each getter returns the
 * window in its slot or creates one, and fills the slot only after creation succeeded, so a later
 * call can try again after a failure. DestroyInstance closes the windows, deletes the holder and
 * sets the flag that stops GetInstance from making another.
 */
#include "login/LoginWndManager.h"

#include "core/LogWriter.h"
#include "login/DlgLogin.h"
#include "login/DlgLoginSM.h"
#include "login/DlgNetTip.h"
#include "platform/WinApp.h"

namespace {

CLoginWndManager* g_pHolder = nullptr;
bool g_bDestroyed = false;

// The native window goes first, while its C++ object still exists to handle the messages of its
// destruction. An empty slot is left alone, so repeated calls do no harm.
void DestroySlot(CWnd*& pWnd) {
    if (!pWnd)
        return;
    if (pWnd->m_hWnd)
        pWnd->DestroyWindow();
    delete pWnd;
    pWnd = nullptr;
}

} // namespace

CLoginWndManager* CLoginWndManager::GetInstance() {
    if (!g_pHolder && !g_bDestroyed)
        g_pHolder = new CLoginWndManager;
    return g_pHolder;
}

void CLoginWndManager::DestroyInstance() {
    if (!g_pHolder)
        return;
    g_pHolder->DestroyAll();
    delete g_pHolder;
    g_pHolder = nullptr;
    g_bDestroyed = true;
}

bool CLoginWndManager::IsDestroyed() {
    return g_bDestroyed;
}

// After DestroyInstance the slots are already empty and this call does nothing.
CLoginWndManager::~CLoginWndManager() {
    DestroyAll();
}

CDlgLogin* CLoginWndManager::GetLoginDlg() {
    if (m_pLoginDlg)
        return m_pLoginDlg;
    auto* pDlg = new CDlgLogin;
    if (!pDlg->Create(CDlgLogin::IDD, nullptr)) {
        WriteLog(1, u"login window: template %d could not be made", static_cast<int>(CDlgLogin::IDD));
        delete pDlg;
        return nullptr;
    }
    m_pLoginDlg = pDlg;
    return m_pLoginDlg;
}

CDlgLoginSM* CLoginWndManager::GetLoginSM() {
    if (m_pDisclaimer)
        return m_pDisclaimer;
    auto* pDlg = new CDlgLoginSM;
    if (!pDlg->Create(CDlgLoginSM::IDD, nullptr)) {
        WriteLog(1, u"disclaimer: template %d could not be made", static_cast<int>(CDlgLoginSM::IDD));
        delete pDlg;
        return nullptr;
    }
    m_pDisclaimer = pDlg;
    return m_pDisclaimer;
}

CDlgNetTip* CLoginWndManager::GetNetTip() {
    if (m_pNetTip)
        return m_pNetTip;
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->m_hWnd)
        return nullptr;
    auto* pTip = new CDlgNetTip;
    if (!pTip->CreateTip(main)) {
        WriteLog(1, u"connection tip: the window could not be made");
        delete pTip;
        return nullptr;
    }
    m_pNetTip = pTip;
    return m_pNetTip;
}

void CLoginWndManager::DestroyAll() {
    // The member is cleared before the window is destroyed, so code running during the destruction
    // does not get the dying window from PeekLoginDlg. The local is also needed because
    // DestroySlot takes a reference to a CWnd pointer.
    CWnd* pDisclaimer = m_pDisclaimer;
    m_pDisclaimer = nullptr;
    DestroySlot(pDisclaimer);
    CWnd* pLogin = m_pLoginDlg;
    m_pLoginDlg = nullptr;
    DestroySlot(pLogin);
    DestroySlot(m_pReserved);
    CWnd* pTip = m_pNetTip;
    m_pNetTip = nullptr;
    DestroySlot(pTip);
}
