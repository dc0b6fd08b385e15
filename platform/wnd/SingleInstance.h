#pragma once

// One running instance per user, and messages from other processes.
//
// The first instance claims a lock file named after its main window class and listens on a local socket
// of the same name, in the user's private runtime folder. A later instance fails the claim; it then finds
// the first instance's main window with FindWindow (the handle it gets stands for a window of the other
// process) and posts to it, or sends it WM_COPYDATA. The listening side accepts connections only from
// processes of the same user, and acts only on the commands registered below; everything else is refused
// with a log line.

#include "platform/Messages.h"

// TRUE when this process is now the one instance for the class (and listens for the others); FALSE when
// another instance holds it. Either way FindWindow uses this class's socket to reach the other instance.
BOOL AfxClaimSingleInstance(LPCTSTR lpszMainWndClass);

// Accepts PostMessage(message, wParam) from another instance (its lParam arrives as 0).
void AfxAllowRemoteMessage(UINT message, WPARAM wParam);
// Accepts WM_COPYDATA with this command number (COPYDATASTRUCT::dwData) from another instance.
void AfxAllowRemoteCopyData(ULONG_PTR dwData);
