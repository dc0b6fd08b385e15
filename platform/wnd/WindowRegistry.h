#pragma once

// Platform-internal: the registry that turns window handles into window objects, and the hooks through
// which the message queue reaches the window classes. No Qt here.

#include "platform/Messages.h"

class CWnd;

namespace wndimpl {

// Gives the window a fresh handle (interface thread). Handles are never reused.
HWND RegisterWindow(CWnd* pWnd);
// Kills the handle: IsWindow is FALSE from here on, messages still queued for it are dropped (interface thread).
void UnregisterWindow(HWND hWnd);
// The window object of a live handle, or null (interface thread).
CWnd* LookupWindow(HWND hWnd);

// Handles of windows of another instance of the program (found by class name): marked by a high bit.
bool IsRemoteHandle(HWND hWnd);
// Delivery to such a window, over the instance socket (SingleInstance.cpp).
BOOL PostRemoteMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendRemoteMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Defined by the window classes: run the window procedure, and the application's pre-translation of a
// queued message (TRUE when it consumed the message).
LRESULT CallWindowProcOf(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PreTranslateQueuedMessage(MSG* pMsg);

// Defined by the tool tips: a mouse message about to reach a window whose tool tip subclasses it.
void RelayToSubclassingTips(const MSG& msg);

// Message queue life: started with the platform, stopped at shut-down (waiting senders give up).
void StartMessageQueue();
void BeginShutdown();

// Milliseconds since an arbitrary start, the clock of message times.
DWORD MessageClock();

// The message being handled on the interface thread (its time and cursor position).
void PushCurrentMessage(const MSG& msg);
void PopCurrentMessage();

} // namespace wndimpl
