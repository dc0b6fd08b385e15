#pragma once

// CWebMsgManager: made once by the session controller, it creates the latest-notice dialog and the message centre
// hidden and centred and keeps them for the process's life in g_pWebPageDlg and g_pWebPageDlg1. The controller
// registers its opener of the message centre here, which the centre itself and the notice pop-up call. Interface thread
// only.

class CWebPageDlg1;

class CWebMsgManager {
public:
    CWebMsgManager();
};

// The message centre; null until the manager is made, never reset.
extern CWebPageDlg1* g_pWebPageDlg1;

// After a language switch: each dialog redoes its texts when it is shown; the message centre takes its caption
// hidden too.
void RefreshWebMsgDialogs();

// The session controller's opener of the message centre at a message (0: none), set while it holds the manager.
using MessageCentreOpener = void (*)(int nMsgId);
void SetMessageCentreOpener(MessageCentreOpener opener);
// Opens the centre through the opener; nothing without one.
void OpenMessageCentreAt(int nMsgId);
