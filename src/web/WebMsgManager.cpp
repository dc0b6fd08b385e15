#include "web/WebMsgManager.h"

#include "web/WebPageDlg.h"
#include "web/WebPageDlg1.h"

CWebPageDlg1* g_pWebPageDlg1 = nullptr;

namespace {
MessageCentreOpener g_opener = nullptr;
} // namespace

CWebMsgManager::CWebMsgManager() {
    // Both live until the process ends: closing them only hides them.
    auto* latest = new CWebPageDlg;
    latest->Create(CWebPageDlg::IDD, nullptr);
    latest->CenterWindow();
    latest->ShowWindow(SW_HIDE);
    g_pWebPageDlg = latest;
    auto* centre = new CWebPageDlg1;
    centre->Create(CWebPageDlg1::IDD, nullptr);
    centre->CenterWindow();
    centre->ShowWindow(SW_HIDE);
    g_pWebPageDlg1 = centre;
}

void RefreshWebMsgDialogs() {
    if (g_pWebPageDlg && g_pWebPageDlg->m_hWnd && g_pWebPageDlg->IsWindowVisible())
        g_pWebPageDlg->RefreshLanguage();
    // The message window takes its new caption hidden too: it is made once and shown later.
    if (g_pWebPageDlg1 && g_pWebPageDlg1->m_hWnd)
        g_pWebPageDlg1->RefreshLanguage();
}

void SetMessageCentreOpener(MessageCentreOpener opener) {
    g_opener = opener;
}

void OpenMessageCentreAt(int nMsgId) {
    if (g_opener)
        g_opener(nMsgId);
}
