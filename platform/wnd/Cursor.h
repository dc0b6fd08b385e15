#pragma once

// Mouse cursors: the standard shapes, cursors read from .cur files (hot spot included), the cursor of the
// window under the mouse (SetCursor, normally from a WM_SETCURSOR handler), and the cursor clip.

#include "platform/Types.h"

struct HCURSOR__;
typedef HCURSOR__* HCURSOR;
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;

// Resource names given by number (standard cursor ids, resource numbers).
inline LPCTSTR MAKEINTRESOURCE(std::uintptr_t id) {
    return reinterpret_cast<LPCTSTR>(id);
}
inline bool IS_INTRESOURCE(LPCTSTR p) {
    return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0;
}

// Standard cursor ids for LoadCursor(NULL, ...).
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)

// A standard cursor (hInstance null, lpCursorName an IDC_ id). Standard cursors are shared; never destroyed.
HCURSOR LoadCursor(HINSTANCE hInstance, LPCTSTR lpCursorName);
// A cursor read from a .cur file (the first image; its hot spot). Null with a log line when the file is
// missing or malformed.
HCURSOR LoadCursorFromFile(LPCTSTR lpFileName);
// Frees a cursor loaded from a file; standard cursors are left alone.
BOOL DestroyCursor(HCURSOR hCursor);
// The hot spot of a cursor (0, 0 for standard ones); FALSE for a null cursor.
BOOL GetCursorHotSpot(HCURSOR hCursor, POINT* pHotSpot);

// Shows the cursor over the window under the mouse; returns the previous one.
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();

// The mouse position in screen coordinates (clipped by ClipCursor while a window holds the capture).
BOOL GetCursorPos(POINT* lpPoint);
BOOL SetCursorPos(int X, int Y);

// Confines the positions the capturing window receives to the rectangle (screen coordinates); null
// releases the clip. A desktop cannot be asked to confine the real pointer, so the layer clamps the
// positions it hands to the window that holds the capture, and GetCursorPos.
BOOL ClipCursor(const RECT* lpRect);
BOOL GetClipCursor(RECT* lpRect);
